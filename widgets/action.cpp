/*
 * Keeps actions and their links pointing at each other: a link enters its action's list when set
 * and leaves it when reset or destroyed, and a dying action clears each link's pointer. Every
 * setter goes through update, which tells each link the new value before storing it and then runs
 * change, which calls each registered link's OnChange.
 */
#include "widgets/action.h"

#include <QPointer>

#include <algorithm>

TActionLink::~TActionLink()
{
    // Leaves the action's list, so no later change calls into this destroyed link.
    setAction(nullptr);
}

void TActionLink::setAction(TBasicAction* action)
{
    if (action == m_action)
        return;
    if (m_action) {
        auto& links = m_action->m_links;
        // Erase-remove drops this link from the old action's list before it joins the new one, so
        // a link sits in at most one list, once.
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    m_action = action;
    if (m_action)
        m_action->m_links.push_back(this);
}

bool TActionLink::Execute()
{
    return m_action && m_action->Execute();
}

TBasicAction::TBasicAction(QObject* parent)
    : QObject(parent)
{
}

TBasicAction::~TBasicAction()
{
    // The links outlive the action: they forget it.
    for (TActionLink* link : std::vector<TActionLink*>(m_links))
        link->m_action = nullptr;
}

template <typename T, typename Set> void TBasicAction::update(T& field, const T& value, Set passOn)
{
    // An equal value tells no link and does not run change().
    if (field == value)
        return;
    // The links see the old value still stored, so a control that shows it
    // follows; then every control hears of the change.
    for (TActionLink* link : std::vector<TActionLink*>(m_links))
        passOn(link);
    field = value;
    change();
}

void TBasicAction::setCaption(const QString& value)
{
    update(m_caption, value, [&value](TActionLink* l) { l->SetCaption(value); });
}

void TBasicAction::setChecked(bool value)
{
    update(m_checked, value, [value](TActionLink* l) { l->SetChecked(value); });
}

void TBasicAction::setEnabled(bool value)
{
    update(m_enabled, value, [value](TActionLink* l) { l->SetEnabled(value); });
}

void TBasicAction::setHelpContext(int value)
{
    update(m_helpContext, value, [value](TActionLink* l) { l->SetHelpContext(value); });
}

void TBasicAction::setHint(const QString& value)
{
    update(m_hint, value, [&value](TActionLink* l) { l->SetHint(value); });
}

void TBasicAction::setImageIndex(int value)
{
    update(m_imageIndex, value, [value](TActionLink* l) { l->SetImageIndex(value); });
}

void TBasicAction::setVisible(bool value)
{
    update(m_visible, value, [value](TActionLink* l) { l->SetVisible(value); });
}

void TBasicAction::change()
{
    // The guard ends the loop once an OnChange handler has destroyed this action. The find skips
    // links that an earlier handler took out of the list.
    QPointer<TBasicAction> self(this);
    for (TActionLink* link : std::vector<TActionLink*>(m_links)) {
        if (!self)
            return;
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end() && link->OnChange)
            link->OnChange(this);
    }
}

bool TBasicAction::Execute()
{
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}
