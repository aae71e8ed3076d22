// The current row: field access to its buffer, the states Edit and
// Insert, post, cancel and delete, and batches of posts in one transaction.
#include "platform/db/collation.h"
#include "platform/db/table_impl.h"

#include <algorithm>
#include <sqlite3.h>

namespace db {

const std::string& Field::name() const
{
    return m_table->fields().at(static_cast<size_t>(m_index)).name;
}
FieldType Field::type() const
{
    return m_table->fields().at(static_cast<size_t>(m_index)).type;
}
int Field::size() const
{
    const auto& f = m_table->fields().at(static_cast<size_t>(m_index));
    return f.type == FieldType::String ? f.size : 0;
}
bool Field::readOnly() const
{
    return type() == FieldType::AutoInc;
}
bool Field::isNull() const
{
    return db::isNull(value());
}
void Field::clear()
{
    m_table->setBufferValue(m_index, Value());
}
std::string Field::asString() const
{
    return valueAsString(value());
}
void Field::setAsString(std::string_view text)
{
    m_table->setBufferText(m_index, text);
}
int64_t Field::asInt() const
{
    return valueAsInt(value(), m_table->fields().at(static_cast<size_t>(m_index)));
}
void Field::setAsInt(int64_t v)
{
    m_table->setBufferValue(m_index, Value(v));
}
Amount Field::asAmount() const
{
    return valueAsAmount(value(), m_table->fields().at(static_cast<size_t>(m_index)));
}
void Field::setAsAmount(Amount a)
{
    m_table->setBufferValue(m_index, Value(a));
}
QDate Field::asDate() const
{
    return valueAsDate(value(), m_table->fields().at(static_cast<size_t>(m_index)));
}
void Field::setAsDate(const QDate& d)
{
    m_table->setBufferValue(m_index, d.isValid() ? Value(d) : Value());
}
QTime Field::asTime() const
{
    return valueAsTime(value(), m_table->fields().at(static_cast<size_t>(m_index)));
}
void Field::setAsTime(const QTime& t)
{
    m_table->setBufferValue(m_index, t.isValid() ? Value(t) : Value());
}
const Value& Field::value() const
{
    return m_table->bufferValue(m_index);
}
void Field::setValue(const Value& v)
{
    m_table->setBufferValue(m_index, v);
}

void TableImpl::requireWritten(int64_t expected, const char* what) const
{
    const int64_t written = conn.changes();
    if (written != expected)
        throw DbError(SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_TRIGGER,
                      std::string(what) + " of " + name + ": " + std::to_string(written) + " of "
                          + std::to_string(expected) + " rows written");
}

namespace {
// A write outside a batch is a transaction of its own: a write found not to
// have reached its row (another tool's trigger dropped it, maybe after
// changing other rows) leaves the file as it was.
class OwnTransaction
{
public:
    explicit OwnTransaction(TableImpl& t)
        : m_t(t)
        , m_active(t.batchLevel == 0)
    {
        if (m_active)
            m_t.conn.exec("SAVEPOINT w");
    }
    ~OwnTransaction()
    {
        if (!m_active)
            return;
        try {
            m_t.conn.exec("ROLLBACK TO w");
            m_t.conn.exec("RELEASE w");
        } catch (...) {
        }
    }
    OwnTransaction(const OwnTransaction&) = delete;
    OwnTransaction& operator=(const OwnTransaction&) = delete;
    void commit()
    {
        if (m_active)
            m_t.conn.exec("RELEASE w");
        m_active = false;
    }

private:
    TableImpl& m_t;
    bool m_active;
};
} // namespace

State Table::state() const
{
    return d->state;
}

void Table::edit()
{
    d->requireOpen();
    d->requireIdle();
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    if (d->keys.empty()) {
        append();
        return;
    }
    d->beginChanges();
    d->modified = false;
    d->state = State::Edit;
    d->notifyState();
}

namespace {
void beginNew(TableImpl& t, bool atEnd)
{
    t.requireOpen();
    t.requireIdle();
    t.settle();
    t.savedCur = t.cur;
    t.insertAt = atEnd ? static_cast<int>(t.keys.size()) : std::max(t.cur, 0);
    t.buf.assign(t.fields->size(), Value());
    t.beginChanges();
    t.modified = false;
    t.state = State::Insert;
    t.notifyState();
    // A listener may already have finished the new row (a modal entry window).
    if (t.state != State::Insert)
        return;
    t.fire(Event::NewRecord);
    t.modified = false;
    t.notifyData(-1);
    t.fire(Event::AfterInsert);
    t.fire(Event::AfterScroll);
}
} // namespace

void Table::append()
{
    beginNew(*d, true);
}

void Table::insert()
{
    beginNew(*d, false);
}

void Table::post()
{
    d->requireOpen();
    d->requireIdle();
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    d->notifyUpdate();
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    struct Busy
    {
        bool& b;
        explicit Busy(bool& f)
            : b(f)
        {
            b = true;
        }
        ~Busy() { b = false; }
    };
    const bool inserting = d->state == State::Insert;
    Bookmark key = inserting ? 0 : d->currentKey();
    Columns& changed = d->changedScratch;
    changed.assign(d->fields->size(), false);
    bool queued = false;
    {
        Busy busy(d->busy);
        // The handler may change the buffer (field writes stay allowed);
        // what it leaves is what is stored.
        if (const Handler h = d->handlers[static_cast<size_t>(Event::BeforePost)])
            h(*this);
        const FieldList& fl = *d->fields;
        bool anyChanged = false;
        for (size_t i = 0; i < fl.size(); ++i) {
            changed[i]
                = fl[i].type != FieldType::AutoInc && i < d->kept.size() && d->kept[i] && !(d->buf[i] == d->orig[i]);
            anyChanged |= changed[i];
        }
        // An update that changes nothing writes nothing; in a walk, one that
        // needs no place found in a live view and nothing read back waits
        // to be written with the next ones.
        if (!inserting && anyChanged && (d->disabled || !d->touchesView(changed)))
            queued = d->tryQueue(key, changed);
        if (queued)
            ++d->changes;
        Statement* st = nullptr;
        if (inserting)
            st = &d->insertRow;
        else if (anyChanged && !queued)
            st = &d->updateFor(changed);
        if (st) {
            d->flush();
            if (!inserting)
                d->forgetAhead(key);
            st->reset();
            int n = 1;
            for (size_t i = 0; i < fl.size(); ++i) {
                if (fl[i].type == FieldType::AutoInc || (!inserting && !changed[i]))
                    continue;
                st->bindValue(n++, d->buf[i]);
            }
            for (const auto& [fi, col] : d->sortKeys)
                if (inserting || changed[static_cast<size_t>(fi)])
                    st->bindBlob(n++, plSortKey(valueAsString(d->buf[static_cast<size_t>(fi)])));
            if (!inserting)
                st->bindInt(n, key);
            OwnTransaction own(*d);
            try {
                st->step();
                d->requireWritten(1, inserting ? "insert" : "update");
            } catch (...) {
                st->reset();
                throw;
            }
            st->reset();
            own.commit();
            ++d->changes;
            if (inserting)
                key = d->conn.lastInsertRowid();
        }
    }

    // Place the stored row in the view. A live view finds the row's place
    // by a binary search over its keys, so a save costs the same at a
    // million rows as at a thousand; a frozen one keeps its order.
    bool viewChanged = false;
    bool rowOnly = false;
    const bool reload = d->dirty && !d->disabled; // left over from a resume during an edit
    if (inserting) {
        if (d->disabled) {
            const int at = std::clamp(d->insertAt, 0, static_cast<int>(d->keys.size()));
            d->keys.insert(at, key);
            d->cur = at;
            d->dirty = true;
        } else if (!reload) {
            d->place(key, d->savedCur);
        }
        viewChanged = true;
    } else {
        const bool orderTouched = d->touchesView(changed);
        if (orderTouched && d->disabled) {
            d->dirty = true;
            rowOnly = true;
        } else if (orderTouched) {
            if (!reload) {
                const int old = d->positionOf(key);
                if (old >= 0)
                    d->keys.erase(old);
                d->place(key, old >= 0 ? old : d->cur);
            }
            viewChanged = true;
        } else {
            rowOnly = true;
        }
    }
    if (reload) {
        const int old = d->cur;
        d->loadKeys();
        const int p = d->positionOf(key);
        d->cur = p >= 0 ? p : (d->keys.empty() ? -1 : std::clamp(old, 0, static_cast<int>(d->keys.size()) - 1));
        viewChanged = true;
    }
    d->eof = d->bof = d->keys.empty();
    d->setBrowse();
    if (!inserting && d->currentKey() == key) {
        // What the file may have changed on the way in is read back (a
        // queued row had nothing of the kind).
        for (size_t i = 0; i < changed.size(); ++i)
            changed[i] = changed[i] && !queued && !d->storedAsBuffered(i);
        d->reloadColumns(key, changed);
    } else
        d->loadCurrent();
    d->notifyState();
    if (viewChanged)
        d->notifyReset();
    else if (rowOnly)
        d->notifyRow(d->cur + 1);
    d->fire(Event::AfterPost);
    d->notifyData(-1);
}

void Table::cancel()
{
    d->requireOpen();
    d->requireIdle();
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    if (d->state == State::Insert && d->savedCur >= 0)
        d->cur = std::min(d->savedCur, static_cast<int>(d->keys.size()) - 1);
    d->setBrowse();
    const bool rebuilt = d->dirty && !d->disabled;
    if (rebuilt)
        d->rebuild(d->currentKey(), true);
    d->loadCurrent();
    d->notifyState();
    if (rebuilt)
        d->notifyReset();
    d->notifyData(-1);
}

void Table::remove()
{
    d->requireOpen();
    d->requireIdle();
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    if (d->keys.empty() || d->cur < 0)
        throw StateError("Cannot perform this operation on an empty dataset: " + d->name);
    const Bookmark key = d->currentKey();
    d->flush();
    d->forgetAhead(key);
    d->deleteRow.reset();
    d->deleteRow.bindInt(1, key);
    OwnTransaction own(*d);
    try {
        d->deleteRow.step();
        d->requireWritten(1, "delete");
    } catch (...) {
        d->deleteRow.reset();
        throw;
    }
    d->deleteRow.reset();
    own.commit();
    ++d->changes;
    const bool wasEditing = d->state == State::Edit;
    d->keys.erase(d->cur);
    const int n = static_cast<int>(d->keys.size());
    // The following row takes the place; deleting the last row leaves the
    // cursor on the new last row at the end of the view.
    d->bof = false;
    d->eof = d->cur >= n;
    if (d->cur >= n)
        d->cur = n - 1;
    if (n == 0)
        d->eof = d->bof = true;
    d->setBrowse();
    d->loadCurrent();
    if (wasEditing)
        d->notifyState();
    d->notifyReset();
    d->fire(Event::AfterDelete);
    d->scrolled();
}

bool Table::modified() const
{
    return d->modified;
}

const Value& Table::bufferValue(int i) const
{
    static const Value kNull;
    if (i < 0 || static_cast<size_t>(i) >= d->buf.size())
        return kNull;
    return d->buf[static_cast<size_t>(i)];
}

void Table::setBufferValue(int i, Value v)
{
    if (const auto* text = std::get_if<std::string>(&v);
        text && d->fields->at(static_cast<size_t>(i)).type == FieldType::String) {
        setBufferText(i, *text);
        return;
    }
    if (d->state != State::Edit && d->state != State::Insert)
        throw StateError("Dataset " + d->name + " not in edit or insert mode");
    const FieldDef& def = d->fields->at(static_cast<size_t>(i));
    if (def.type == FieldType::AutoInc)
        throw StateError("Field " + def.name + " cannot be modified");
    d->store(static_cast<size_t>(i), coerce(v, def));
    d->modified = true;
    d->notifyData(i);
}

void Table::setBufferText(int i, std::string_view text)
{
    if (d->state != State::Edit && d->state != State::Insert)
        throw StateError("Dataset " + d->name + " not in edit or insert mode");
    const FieldDef& def = d->fields->at(static_cast<size_t>(i));
    if (def.type != FieldType::String) {
        if (def.type == FieldType::AutoInc)
            throw StateError("Field " + def.name + " cannot be modified");
        d->store(static_cast<size_t>(i), coerce(Value(std::in_place_type<std::string>, text), def));
    } else {
        // Walks write every field of every row, mostly unchanged: the text is
        // cut to the field and copied only when it differs.
        if (def.size > 0 && text.size() > static_cast<size_t>(def.size))
            text = text.substr(0, static_cast<size_t>(def.size));
        const Value& slot = d->buf.at(static_cast<size_t>(i));
        const auto* old = std::get_if<std::string>(&slot);
        const bool same = text.empty() ? std::holds_alternative<std::monostate>(slot) : old && *old == text;
        if (!same)
            d->store(static_cast<size_t>(i), text.empty() ? Value() : Value(std::in_place_type<std::string>, text));
    }
    d->modified = true;
    d->notifyData(i);
}

Batch::Batch(Table& table, int cacheKiB)
    : m_table(table)
{
    auto& d = *table.d;
    d.requireOpen();
    d.flush(); // what an outer batch queued belongs before this one
    m_level = d.batchLevel + 1;
    d.conn.exec(m_level == 1 ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT b" + std::to_string(m_level));
    d.batchLevel = m_level;
    // A walk changes rows all over the file: with the default small cache
    // SQLite writes changed pages out (and syncs the journal) long before
    // the commit, again and again.
    if (m_level == 1) {
        d.batchCacheKiB = cacheKiB > 0 ? cacheKiB : TableImpl::kBatchCacheKiB;
        d.setCacheSize(d.batchCacheKiB);
    }
}

Batch::~Batch()
{
    if (m_done)
        return;
    auto& d = *m_table.d;
    d.dropQueued(); // never written: this batch is undone
    try {
        if (d.conn.valid()) {
            if (m_level == 1) {
                d.conn.exec("ROLLBACK");
            } else {
                d.conn.exec("ROLLBACK TO b" + std::to_string(m_level));
                d.conn.exec("RELEASE b" + std::to_string(m_level));
            }
        }
    } catch (...) {
    }
    d.batchLevel = m_level - 1;
    ++d.changes;
    if (m_level == 1)
        d.setCacheSize(TableImpl::kPlainCacheKiB);
    // Rows of the batch are gone: the view (even a frozen one) must forget them.
    try {
        if (m_table.isOpen() && !d.busy) {
            const bool editing = d.state == State::Edit || d.state == State::Insert;
            if (editing)
                d.setBrowse();
            d.rebuild(d.currentKey(), true);
            if (editing)
                d.notifyState();
            d.notifyReset();
            d.notifyData(-1);
        }
    } catch (...) {
    }
}

void Batch::commit()
{
    if (m_done)
        return;
    auto& d = *m_table.d;
    if (d.batchLevel != m_level)
        throw StateError("Batches must end in the reverse order of their start");
    d.flush();
    d.conn.exec(m_level == 1 ? std::string("COMMIT") : "RELEASE b" + std::to_string(m_level));
    d.batchLevel = m_level - 1;
    m_done = true;
    if (m_level == 1)
        d.setCacheSize(TableImpl::kPlainCacheKiB);
}

} // namespace db
