// The table events the main window owns: validation before every post of an
// order or own account, and the entry window opened when the orders table
// goes to edit or insert.
#include "core/app_state.h"
#include "core/validation.h"
#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "windows/forms.h"
#include "windows/register/check_db_grid.h"
#include "windows/register/entry_window.h"
#include "windows/register/main_window.h"

#include <QComboBox>

namespace {
msg::Kind rodzaj(NoticeKind k)
{
    switch (k) {
    case NoticeKind::Error:
        return msg::Kind::Error;
    case NoticeKind::Warning:
        return msg::Kind::Warning;
    case NoticeKind::Information:
        return msg::Kind::Information;
    }
    return msg::Kind::Information;
}

// Lines of a composed message are joined with "\r".
QString tekstKomunikatu(const std::string& t)
{
    QString s = cp::q(t);
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}
} // namespace

void TForm1::pokazKomunikatWalidacji(int kind, const std::string& tekst)
{
    // The int is cast back to NoticeKind, and every validation message gets a single OK button.
    msg::show(this, tekstKomunikatu(tekst), rodzaj(static_cast<NoticeKind>(kind)), msg::Buttons::Ok);
}

void TForm1::PodlaczZdarzenia(Tabele& t)
{
    // Each post of an order reads the row into a TPrzelew, validates it and writes it back with
    // ZapiszPrzelew whatever was found, so a change BazadBeforePost makes to p reaches the row;
    // any notice shows only after that write.
    t.Bazad.setHandler(db::Event::BeforePost, [this](db::Table& tab) {
        TPrzelew p = CzytajPrzelew(tab);
        // The entry window's controls count only while it is the one posting.
        const std::optional<EntryContext> okno
            = forms().Form2 ? forms().Form2->KontekstWalidacji() : std::optional<EntryContext>();
        // A null pointer stands for no entry window, so only the order's own fields are passed.
        const OrderValidation v = BazadBeforePost(p, okno ? &*okno : nullptr);
        ZapiszPrzelew(tab, p);
        if (v.notice)
            pokazKomunikatWalidacji(static_cast<int>(v.notice->kind), v.notice->text);
    });
    // An own account can come back with several notices; each is shown in turn, after the row has
    // been written.
    t.Rachunki.setHandler(db::Event::BeforePost, [this](db::Table& tab) {
        TRachunekWlasny r = CzytajRachunek(tab);
        const AccountValidation v = RachunkiBeforePost(r);
        ZapiszRachunek(tab, r);
        for (const Notice& n : v.notices)
            pokazKomunikatWalidacji(static_cast<int>(n.kind), n.text);
    });
    // A fresh account row goes through RachunkiAfterInsert by the same read, change and write
    // steps before the user types into it.
    t.Rachunki.setHandler(db::Event::AfterInsert, [](db::Table& tab) {
        TRachunekWlasny r = CzytajRachunek(tab);
        RachunkiAfterInsert(r);
        ZapiszRachunek(tab, r);
    });
    // Each move to another account hands the entry window that account's RF field, or an empty
    // string when the table has no rows, so no field of a missing record is read.
    t.Rachunki.setHandler(db::Event::AfterScroll, [](db::Table& tab) {
        if (TForm2* f = forms().Form2)
            f->UstawReferencjeWlasne(tab.isEmpty() ? std::string() : tab.field("RF").asString());
    });
}

// The account id is the chosen combo item's data; with no item chosen the index is -1 and there is
// none.
std::optional<int> TForm1::wybranyRachunek() const
{
    if (RachunekCombo->currentIndex() < 0)
        return std::nullopt;
    return static_cast<int>(RachunekCombo->currentData().toLongLong());
}

// An account belongs to the view only while the orders table is filtered and its filter text names
// Nr_r.
std::optional<int> TForm1::rachunekWidoku() const
{
    const db::Table* t = bazad();
    if (!t || !t->filtered() || t->filter().find("Nr_r") == std::string::npos)
        return std::nullopt;
    return wybranyRachunek();
}

// A second call while the entry window is visible does nothing. The callbacks read the combo and
// repaint the orders grid at each call.
void TForm1::OtworzOknoWprowadzania()
{
    TForm2* f = forms().Form2;
    if (!f || f->isVisible())
        return;
    f->rachunekGlowny = [this] { return wybranyRachunek(); };
    f->odswiezSiatke = [this] { BazadGrid->viewport()->update(); };
    f->Pokaz(this);
}
