#include "windows/register/cell_painter.h"

#include "platform/amount.h"
#include "platform/codepage.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/table_model.h"
#include "platform/pl_locale.h"
#include "platform/ui/msgbox.h"
#include "windows/table_errors.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QPersistentModelIndex>
#include <algorithm>

namespace {
const char* const kZnaleziona = "wirgoZnalezionaKomorka";
}

QColor KolorTColor(unsigned tcolor)
{
    return QColor(static_cast<int>(tcolor & 0xFF), static_cast<int>((tcolor >> 8) & 0xFF),
                  static_cast<int>((tcolor >> 16) & 0xFF));
}

KoloryKomorki KolorKomorki(const StanKomorki& stan, int recNo)
{
    if (stan.wieleWierszy && stan.wierszZaznaczony)
        return {KolorTColor(kKolorZaznaczenia), false};
    if (stan.komorkaWybrana && (stan.siatkaMaFokus || stan.znaleziona))
        return {KolorTColor(kKolorZaznaczenia), true};
    return {KolorTColor(recNo % 2 != 0 ? kKolorNieparzysty : kKolorParzysty), true};
}

StanKomorki StanKomorkiSiatki(QAbstractItemView* grid, const QStyleOptionViewItem& opt, const QModelIndex& index)
{
    StanKomorki s;
    const auto mode = grid->selectionMode();
    s.wieleWierszy = mode == QAbstractItemView::ExtendedSelection || mode == QAbstractItemView::MultiSelection;
    s.wierszZaznaczony = grid->selectionModel() && grid->selectionModel()->isRowSelected(index.row(), index.parent());
    // Only the current cell: rows are selected as wholes, but the grids keep
    // a current column (the search shows the column it found).
    const bool current = grid->currentIndex().row() == index.row() && grid->currentIndex().column() == index.column();
    s.komorkaWybrana = current || (!s.wieleWierszy && (opt.state & QStyle::State_Selected));
    s.siatkaMaFokus = grid->hasFocus();
    if (current) {
        const QVariant z = grid->property(kZnaleziona);
        s.znaleziona = z.isValid() && z.value<QPersistentModelIndex>() == QPersistentModelIndex(index);
    }
    return s;
}

void RysujKomorke(QAbstractItemView* grid, QPainter* painter, QStyleOptionViewItem opt, const QModelIndex& index,
                  int recNo, const QStyledItemDelegate* delegate)
{
    const KoloryKomorki k = KolorKomorki(StanKomorkiSiatki(grid, opt, index), recNo);
    // The default painting takes its background brush from the model, so
    // the cell is filled here first.
    painter->fillRect(opt.rect, k.tlo);
    if (k.czarnyTekst) {
        opt.state &= ~QStyle::State_Selected;
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            opt.palette.setColor(group, QPalette::Text, Qt::black);
            opt.palette.setColor(group, QPalette::HighlightedText, Qt::black);
        }
    } else {
        opt.state |= QStyle::State_Selected;
        for (auto group : {QPalette::Active, QPalette::Inactive})
            opt.palette.setColor(group, QPalette::Highlight, k.tlo);
    }
    delegate->QStyledItemDelegate::paint(painter, opt, index);
}

int SzerokoscKolumny(const QAbstractItemView* grid, int width, const QString& title, const QString& sample)
{
    // Header: text plus its margins and the sort mark's room; cell: text plus the delegate's margins.
    const int naglowek = grid->fontMetrics().horizontalAdvance(title) + 18;
    const int komorka = sample.isEmpty() ? 0 : grid->fontMetrics().horizontalAdvance(sample) + 12;
    return std::max({width, naglowek, komorka});
}

void OznaczZnaleziona(QAbstractItemView* grid)
{
    grid->setProperty(kZnaleziona, QVariant::fromValue(QPersistentModelIndex(grid->currentIndex())));
    grid->viewport()->update();
}

TRysujKomorkeDelegate::TRysujKomorkeDelegate(QAbstractItemView* grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void TRysujKomorkeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    RysujKomorke(m_grid, painter, option, index, index.row() + 1, this);
}

QWidget* TRysujKomorkeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    auto* m = qobject_cast<db::TableModel*>(const_cast<QAbstractItemModel*>(index.model()));
    if (m && !zacznijZmiane(*m, index.row()))
        return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!editor || !m)
        return editor;
    // No more characters than the field holds. Set before the view fills the
    // editor and selects its text: set later it would drop the selection, and
    // a letter typed to open the cell would go after the old text, not over it.
    if (auto* e = qobject_cast<QLineEdit*>(editor); e && index.column() < static_cast<int>(m->columns().size())) {
        const auto& pola = m->table().fields();
        const int p = db::findFieldIndex(pola, m->columns()[static_cast<size_t>(index.column())].field);
        if (p >= 0 && pola[static_cast<size_t>(p)].type == db::FieldType::String
            && pola[static_cast<size_t>(p)].size > 0)
            e->setMaxLength(pola[static_cast<size_t>(p)].size);
    }
    auto* self = const_cast<TRysujKomorkeDelegate*>(this);
    m_editor = editor;
    // A button that takes no focus (Akceptuj, Zapisz) or a move to another
    // row stores the row while the editor is still open: its text belongs to
    // the row, and it must not be written later, into a stored row, when a
    // box of the post takes the focus away from it.
    m_updateSub = m->table().onUpdateRecord([self] { self->closeOpenEditor(true); });
    // A cancelled row leaves no editor behind to write into the next one.
    m_stateSub = m->table().onStateChanged([self](db::State s) {
        if (s != db::State::Edit && s != db::State::Insert)
            self->closeOpenEditor(false);
    });
    connect(editor, &QObject::destroyed, self, [self, editor] {
        if (!self->m_editor || self->m_editor.data() == editor) {
            self->m_updateSub.reset();
            self->m_stateSub.reset();
        }
    });
    return editor;
}

bool TRysujKomorkeDelegate::zacznijZmiane(db::TableModel& m, int row) const
{
    // A cell opened on a row being browsed (a letter typed, F2, a double
    // click) starts changing the row, as "Modyfikuj" does: whatever then
    // stores or drops the row stores or drops the editor's text with it.
    db::Table& t = m.table();
    if (!t.isOpen() || t.state() != db::State::Browse)
        return true;
    try {
        if (!m.setCurrentRow(row))
            return false;
        t.edit();
    } catch (const std::exception& e) {
        BladTabeli(m_grid->window(), CoSieNieStalo(t, "Nie zmieniono pozycji"), e);
        return false;
    }
    return true;
}

bool TRysujKomorkeDelegate::eventFilter(QObject* object, QEvent* event)
{
    const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && m_editor && object == m_editor.data();
    QPointer<QAbstractItemModel> model = escape ? m_grid->model() : nullptr;
    // Escape takes the cell's text back and closes the editor.
    const bool handled = QStyledItemDelegate::eventFilter(object, event);
    // A row it leaves unchanged is no longer being changed, as after "Porzuć".
    if (auto* m = qobject_cast<db::TableModel*>(model.data())) {
        db::Table& t = m->table();
        if (t.isOpen() && (t.state() == db::State::Edit || t.state() == db::State::Insert) && !t.modified()) {
            try {
                t.cancel();
            } catch (const std::exception& e) {
                BladTabeli(m_grid->window(), "Nie odczytano pozycji", e);
            }
        }
    }
    return handled;
}

bool TRysujKomorkeDelegate::closeOpenEditor(bool keepText)
{
    // A closed editor is hidden at once and deleted later.
    if (!m_editor || m_editor->isHidden())
        return true;
    QWidget* editor = m_editor;
    m_editor = nullptr;
    m_odrzucony = false;
    if (keepText)
        emit commitData(editor);
    const bool przyjety = !m_odrzucony;
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return przyjety;
}

void TRysujKomorkeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Checked before the model takes it: the layer's exception would unwind
    // through Qt's frames. The field keeps its value; the layer's text is English.
    const auto* m = qobject_cast<const db::TableModel*>(model);
    const QByteArray wlasciwosc = editor->metaObject()->userProperty().name();
    if (m && !wlasciwosc.isEmpty() && index.column() >= 0 && index.column() < static_cast<int>(m->columns().size())) {
        const auto& pola = m->table().fields();
        const int p = db::findFieldIndex(pola, m->columns()[static_cast<size_t>(index.column())].field);
        if (p >= 0) {
            const db::FieldDef& pole = pola[static_cast<size_t>(p)];
            const std::string tekst = cp::w(editor->property(wlasciwosc.constData()).toString());
            try {
                (void)db::coerce(db::Value(tekst), pole);
            } catch (const db::ConversionError&) {
                std::string komunikat;
                if (pole.type == db::FieldType::Currency) {
                    Amount::ParseError blad = Amount::ParseError::Malformed;
                    Amount::parse(tekst, &blad);
                    komunikat = pl::amountError(tekst, blad);
                } else {
                    komunikat = "\"" + tekst
                        + "\" nie jest poprawn\xB9 warto\x9C"
                          "ci\xB9 pola "
                        + pole.name + ".";
                }
                m_odrzucony = true;
                msg::error(m_grid->window(), komunikat);
                return;
            }
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
