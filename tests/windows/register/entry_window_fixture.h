#pragma once
// A program folder with the three tables, the orders table's before-post
// running the validation as the main window does, and the entry and
// counterparties windows over them. The clock stands on 16 March 2015;
// message boxes are scripted.
#include "core/app_state.h"
#include "core/settings_file.h"
#include "core/tables.h"
#include "core/validation.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/register/counterparties_window.h"
#include "windows/register/entry_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace entrytest {

class EntryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        resetAppStateForTests();
        paths::setProgramFolder(m_dir.path());
        clk::setForTests(QDateTime(QDate(2015, 3, 16), QTime(10, 0)));
        msg::scriptForTests({});
        m_t = std::make_unique<Tabele>(m_dir.path());
        UtworzTabeleRach(*m_t);
        UtworzTabeleBazagl(*m_t);
        UtworzTabeleKontrah(*m_t);
        ustawTabele(m_t.get());
        m_rach1 = dodajRachunek("Konto bie\xBF\xB9"
                                "ce");
        m_rach2 = dodajRachunek("Konto VAT");
        // The main window's before-post: the validation, fed by the entry window.
        m_t->Bazad.setHandler(db::Event::BeforePost, [this](db::Table& b) {
            TPrzelew p = CzytajPrzelew(b);
            const std::optional<EntryContext> ctx = m_okno ? m_okno->KontekstWalidacji() : std::nullopt;
            const OrderValidation v = BazadBeforePost(p, ctx ? &*ctx : nullptr);
            ZapiszPrzelew(b, p);
            if (v.notice)
                msg::show(nullptr, v.notice->text, msg::Kind::Information, msg::Buttons::Ok);
        });
        m_okno = std::make_unique<TForm2>(*m_t);
        // Modal as the main window shows it, so its buttons' results close it.
        m_okno->setModal(true);
        m_okno->rachunekGlowny = [this] { return m_glowny; };
        m_kontr = std::make_unique<TForm21>(*m_t);
    }

    void TearDown() override
    {
        m_kontr.reset();
        m_okno.reset();
        ustawTabele(nullptr);
        m_t.reset();
        msg::endScriptForTests();
        clk::setForTests(std::nullopt);
        resetAppStateForTests();
    }

    int dodajRachunek(const std::string& opis)
    {
        auto& r = m_t->Rachunki;
        r.append();
        r.field("Nr_rach").setAsString("61 1090 1014 0000 0712 1981 2874");
        r.field("Opis").setAsString(opis);
        r.field("Zapis").setAsString("T");
        r.post();
        return static_cast<int>(r.field("Nr_r").asInt());
    }

    void ustawienia(int typ, bool referencje = false)
    {
        TUstawienia u;
        u.TypPrzelewu = typ;
        u.ParamiWNMA = referencje;
        ASSERT_TRUE(ZapiszPlikUstawien(u));
    }

    // The main window's "Dodaj" and "Modyfikuj", without the modal loop.
    void nowy()
    {
        m_t->Bazad.append();
        otworz();
    }
    void edytuj()
    {
        m_t->Bazad.edit();
        otworz();
    }
    void otworz()
    {
        m_okno->PrzygotujFormularzPrzelewu();
        m_okno->show();
        QApplication::setActiveWindow(m_okno.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_okno.get()));
    }

    template <class W> W* w(const char* nazwa) const
    {
        W* x = m_okno->findChild<W*>(QLatin1String(nazwa));
        EXPECT_NE(x, nullptr) << nazwa;
        return x;
    }
    QLineEdit* e(const char* n) const { return w<QLineEdit>(n); }
    QComboBox* c(const char* n) const { return w<QComboBox>(n); }

    // Types into a control that has the focus, as the keyboard would.
    static void wpisz(QWidget* pole, const QString& tekst)
    {
        pole->setFocus(Qt::MouseFocusReason);
        for (const QChar ch : tekst)
            QTest::sendKeyEvent(QTest::Click, pole, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Leaves the focused control for `cel` of the same window.
    static void przejdz(QWidget* cel) { cel->setFocus(Qt::TabFocusReason); }
    // Picks item `i` from a combo's drop-down list with the mouse.
    static void wybierz(QComboBox* combo, int i)
    {
        combo->showPopup();
        QAbstractItemView* v = combo->view();
        const QModelIndex mi = v->model()->index(i, combo->modelColumn(), v->rootIndex());
        v->scrollTo(mi);
        const QRect r = v->visualRect(mi);
        // A narrow popup may be narrower than its items.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          QPoint(std::min(r.center().x(), v->viewport()->width() / 2), r.center().y()));
        EXPECT_EQ(combo->currentIndex(), i) << combo->objectName().toStdString();
    }
    static void wybierzTekst(QComboBox* combo, const QString& t)
    {
        const int i = combo->findText(t);
        ASSERT_GE(i, 0) << t.toStdString();
        wybierz(combo, i);
    }
    void kliknij(const char* przycisk) { QTest::mouseClick(w<TToolbarButton>(przycisk), Qt::LeftButton); }

    // A button's caption, whether it is a flat button or one of Qt's.
    static QString podpis(const QWidget* b)
    {
        if (const auto* t = qobject_cast<const TToolbarButton*>(b))
            return t->text();
        if (const auto* q = qobject_cast<const QAbstractButton*>(b))
            return q->text();
        return {};
    }

    static bool wymagane(QWidget* x) { return x->palette().color(QPalette::Base) == QColor(255, 221, 221); }

    // The stored values of the current row.
    TPrzelew zapisany() { return CzytajPrzelew(m_t->Bazad); }

    static std::vector<QString> komunikaty()
    {
        std::vector<QString> v;
        for (const auto& s : msg::shownForTests())
            v.push_back(s.text);
        return v;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Tabele> m_t;
    std::unique_ptr<TForm2> m_okno;
    std::unique_ptr<TForm21> m_kontr;
    std::optional<int> m_glowny;
    int m_rach1 = 0;
    int m_rach2 = 0;
};

} // namespace entrytest
