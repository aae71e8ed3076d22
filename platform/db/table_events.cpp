// Listeners and handlers of a table: subscriptions, the held-back
// notifications while views are suspended, and the handler guard.
#include "platform/db/table_impl.h"

#include <algorithm>

namespace db {
namespace {

// Removes each entry whose id is `id`; an id no longer present, as after a second removal, leaves
// the list unchanged.
template <class List> void eraseId(List& l, int id)
{
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& p) { return p.first == id; }), l.end());
}

// Adds `fn` to one of the listener lists; the subscription removes it again.
template <class Fn>
Subscription subscribe(const std::shared_ptr<Listeners>& l, std::vector<std::pair<int, Fn>> Listeners::*list, Fn fn)
{
    // One counter serves all five lists and only grows, so each id names a single entry in a
    // single list.
    const int id = l->nextId++;
    ((*l).*list).emplace_back(id, std::move(fn));
    // The removal holds a weak pointer, the list's member pointer and the id: once the Listeners
    // are gone the lock fails and removal does nothing.
    std::weak_ptr<Listeners> w = l;
    return Subscription(w, [w, id, list] {
        if (auto locked = w.lock())
            eraseId((*locked).*list, id);
    });
}

// Runs each listener of a copy, so listeners may unsubscribe while called.
template <class List, class... Args> void callAll(const List& l, Args... args)
{
    // Iterating the live list would break when a listener unsubscribes during its call; with the
    // copy, a listener removed by an earlier one still runs this round.
    const List copy = l;
    for (const auto& p : copy)
        p.second(args...);
}

} // namespace

void TableImpl::notifyState()
{
    callAll(listeners->state, state);
}

void TableImpl::notifyData(int field)
{
    // While views are suspended only the flag is kept; the field number is dropped.
    if (disabled) {
        pendingData = true;
        return;
    }
    callAll(listeners->data, field);
}

void TableImpl::notifyReset()
{
    if (disabled) {
        pendingReset = true;
        return;
    }
    callAll(listeners->view);
}

void TableImpl::notifyRow(int recNo)
{
    // A row change while suspended becomes a pending reset, so its row number is dropped.
    if (disabled) {
        pendingReset = true;
        return;
    }
    callAll(listeners->row, recNo);
}

void TableImpl::notifyUpdate()
{
    callAll(listeners->update);
}

void TableImpl::fire(Event e)
{
    // The handler is copied first, so one that replaces its own slot is not destroyed while it
    // runs; an empty slot is skipped.
    const Handler h = handlers[static_cast<size_t>(e)];
    if (h)
        h(*q);
}

Subscription::Subscription(std::weak_ptr<void> owner, std::function<void()> remove)
    : m_owner(std::move(owner))
    , m_remove(std::move(remove))
{
}

Subscription::Subscription(Subscription&& o) noexcept
    : m_owner(std::move(o.m_owner))
    , m_remove(std::move(o.m_remove))
{
    o.m_remove = nullptr;
}

Subscription& Subscription::operator=(Subscription&& o) noexcept
{
    if (this != &o) {
        reset();
        m_owner = std::move(o.m_owner);
        m_remove = std::move(o.m_remove);
        o.m_remove = nullptr;
    }
    return *this;
}

Subscription::~Subscription()
{
    reset();
}

void Subscription::reset() noexcept
{
    // Afterwards both members are empty, so a second reset or the destructor does nothing.
    if (m_remove && m_owner.lock())
        m_remove();
    m_remove = nullptr;
    m_owner.reset();
}

void Table::setHandler(Event e, Handler h)
{
    d->handlers[static_cast<size_t>(e)] = std::move(h);
}

const Handler& Table::handler(Event e) const
{
    return d->handlers[static_cast<size_t>(e)];
}

Subscription Table::onStateChanged(std::function<void(State)> fn)
{
    return subscribe(d->listeners, &Listeners::state, std::move(fn));
}

Subscription Table::onDataChanged(std::function<void(int)> fn)
{
    return subscribe(d->listeners, &Listeners::data, std::move(fn));
}

Subscription Table::onViewReset(std::function<void()> fn)
{
    return subscribe(d->listeners, &Listeners::view, std::move(fn));
}

Subscription Table::onRowChanged(std::function<void(int)> fn)
{
    return subscribe(d->listeners, &Listeners::row, std::move(fn));
}

Subscription Table::onUpdateRecord(std::function<void()> fn)
{
    return subscribe(d->listeners, &Listeners::update, std::move(fn));
}

HandlerGuard::HandlerGuard(Table& table, Event e, Handler replacement)
    : m_table(table)
    , m_event(e)
    , m_saved(table.handler(e))
{
    // Guards on one event restore in reverse order: A saves h0 and sets hA, B saves hA and sets
    // hB; B's end restores hA, A's restores h0.
    m_table.setHandler(e, std::move(replacement));
}

HandlerGuard::~HandlerGuard()
{
    m_table.setHandler(m_event, std::move(m_saved));
}

} // namespace db
