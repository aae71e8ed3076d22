// The entry window's look in every layout: one size at every opening, the
// fields of all rows in one column, no list cutting the item chosen in it,
// the ZUS payee's name whole, and required drop-down lists painted light red.
#include "windows/register/entry_window_fixture.h"

#include "windows/cut_text.h"

#include <QImage>
#include <QStyle>
#include <QStyleOptionComboBox>

using namespace entrytest;

namespace {

struct Wariant
{
    const char* name;
    bool pa;
    bool kvd;
    bool referencje;
};

void PrintTo(const Wariant& w, std::ostream* os)
{
    *os << w.name;
}

class EntryLayout : public EntryFixture, public ::testing::WithParamInterface<Wariant>
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        app().OpcjaPA = GetParam().pa || GetParam().kvd;
        app().OpcjaKVD = GetParam().kvd;
        app().OpcjaNUSP = true; // the longest identifier list
    }

    std::vector<int> typy() const { return GetParam().kvd ? std::vector<int>{0} : std::vector<int>{0, 1, 2, 3}; }

    // A new order of type `typ`, chosen as the user does.
    void otworzTyp(int typ)
    {
        ustawienia(0, GetParam().referencje);
        nowy();
        if (typ != 0)
            wybierz(c("TypPrzelewu"), typ);
    }
    void zamknij()
    {
        kliknij("Anuluj");
        ASSERT_FALSE(m_okno->isVisible());
    }

    // Where the window's fields start and end, one entry per visible row.
    std::vector<int> lewe() const
    {
        std::vector<int> x;
        for (const char* n : {"TypPrzelewu", "DBLookupComboBox1", "DBEdit1", "DBEdit7", "DBEdit3", "DBEdit4", "DBEdit6",
                              "DBEdit5", "DBComboBox1", "TytPlatn", "NIP", "TypDokum", "NrDokum", "TypWpl",
                              "Deklaracja", "Deklaracja1", "DBEdit2", "SYmbol", "OKRok"}) {
            const QWidget* p = w<QWidget>(n);
            if (p->isVisible())
                x.push_back(p->mapTo(m_okno.get(), QPoint(0, 0)).x());
        }
        return x;
    }
    std::vector<int> prawe() const
    {
        std::vector<int> x;
        const auto prawa = [this](const QWidget* p) { return p->mapTo(m_okno.get(), QPoint(p->width(), 0)).x(); };
        for (const char* n : {"TypPrzelewu", "DBLookupComboBox1", "SpeedButton2", "DBEdit7", "DBEdit3", "DBEdit4",
                              "DBEdit5", "DBComboBox1", "TytPlatn", "NIP", "TypDokum", "NrDokum", "TypWpl",
                              "Deklaracja", "Deklaracja1", "DBEdit2", "SYmbol"}) {
            const QWidget* p = w<QWidget>(n);
            if (p->isVisible())
                x.push_back(prawa(p));
        }
        // Rows of several fields end with their last visible one.
        for (const auto& wiersz : {std::vector<const char*>{"PSp", "PARAM", "DBEdit6"},
                                   std::vector<const char*>{"OKre2", "OKre1", "OKTyp", "OKRok"}}) {
            for (const char* n : wiersz) {
                const QWidget* p = w<QWidget>(n);
                if (p->isVisible()) {
                    x.push_back(prawa(p));
                    break;
                }
            }
        }
        return x;
    }

    // The room a drop-down list gives its chosen item.
    static int miejsceNaTekst(const QComboBox* l)
    {
        QStyleOptionComboBox o;
        o.initFrom(l);
        o.editable = l->isEditable();
        o.frame = l->hasFrame();
        return l->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, l).width();
    }
    // Chooses every item of every visible list in turn; the items cut.
    QStringList uciete()
    {
        QStringList out;
        for (const char* n : {"TypPrzelewu", "TytPlatn", "TypDokum", "TypWpl", "OKTyp"}) {
            QComboBox* l = c(n);
            if (!l->isVisible() || !l->isEnabled())
                continue;
            for (int i = 0; i < l->count(); ++i) {
                if (n == std::string_view("TypPrzelewu"))
                    continue; // choosing it changes the layout under test
                wybierz(l, i);
                const int tekst = l->fontMetrics().horizontalAdvance(l->currentText());
                if (tekst + 2 > miejsceNaTekst(l))
                    out << QStringLiteral("%1 \"%2\": %3 > %4")
                               .arg(QLatin1String(n), l->currentText())
                               .arg(tekst + 2)
                               .arg(miejsceNaTekst(l));
            }
        }
        const QComboBox* typ = c("TypPrzelewu");
        for (int i = 0; i < typ->count(); ++i)
            if (typ->fontMetrics().horizontalAdvance(typ->itemText(i)) + 2 > miejsceNaTekst(typ))
                out << QStringLiteral("TypPrzelewu \"%1\"").arg(typ->itemText(i));
        return out;
    }
};

TEST_P(EntryLayout, OneSizeInEveryLayoutAndAtEveryOpening)
{
    std::optional<QSize> rozmiar;
    for (int raz = 0; raz < 2; ++raz) {
        for (int typ : typy()) {
            otworzTyp(typ);
            if (!rozmiar)
                rozmiar = m_okno->size();
            EXPECT_EQ(m_okno->size(), *rozmiar) << "type " << typ << ", opening " << raz + 1;
            EXPECT_GE(m_okno->width(), 630);
            EXPECT_GE(m_okno->height(), 500);
            zamknij();
        }
    }
}

TEST_P(EntryLayout, FieldsShareOneColumnAndNothingIsCut)
{
    for (int typ : typy()) {
        SCOPED_TRACE(typ);
        otworzTyp(typ);
        QStringList ciete = uciete();
        ciete << wintest::ucieteTeksty(m_okno.get());
        EXPECT_TRUE(ciete.isEmpty()) << ciete.join(QLatin1Char('\n')).toStdString();

        // Laid out as the user sees it. A list refilled for this layout fits
        // itself to its items on a short timer of its own, and the window's
        // layout stretches it again only after that: on a busy machine the
        // timer may fire just before the edges are read.
        const auto wJednejLinii = [](const std::vector<int>& v) {
            return !v.empty() && std::count(v.begin(), v.end(), v.front()) == static_cast<long>(v.size());
        };
        // The checks below say which edges differ if the wait runs out.
        (void)QTest::qWaitFor([&] { return wJednejLinii(lewe()) && wJednejLinii(prawe()); }, 10000);
        const std::vector<int> l = lewe();
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(std::count(l.begin(), l.end(), l.front()), static_cast<long>(l.size()))
            << "left edges differ in type " << typ << ": " << ::testing::PrintToString(l);
        const std::vector<int> p = prawe();
        EXPECT_EQ(std::count(p.begin(), p.end(), p.front()), static_cast<long>(p.size()))
            << "right edges differ in type " << typ << ": " << ::testing::PrintToString(p);
        for (const QWidget* pole : m_okno->findChildren<QWidget*>()) {
            // A list's own edit is sized by the list.
            if (qobject_cast<const QComboBox*>(pole->parentWidget()))
                continue;
            if (!pole->isVisible() || !(qobject_cast<const QLineEdit*>(pole) || qobject_cast<const QComboBox*>(pole)))
                continue;
            EXPECT_GE(pole->height(), pole->minimumSizeHint().height()) << pole->objectName().toStdString();
        }
        zamknij();
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, EntryLayout,
                         ::testing::Values(Wariant{"Plain", false, false, false}, Wariant{"Params", true, false, true},
                                           Wariant{"Kvd", false, true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

using EntryLook = EntryFixture;

// With large letters the window grows to hold its tallest layout, still one
// size for all of them.
TEST_F(EntryLook, LargeLettersGrowTheWindowAndSqueezeNoField)
{
    const QFont stara = QApplication::font();
    QFont duza = stara;
    duza.setPixelSize(22);
    QApplication::setFont(duza);
    m_okno = std::make_unique<TForm2>(*m_t);
    m_okno->setModal(true);
    ustawienia(0, true);
    std::optional<QSize> rozmiar;
    for (int typ : {0, 2, 3}) {
        nowy();
        if (typ != 0)
            wybierz(c("TypPrzelewu"), typ);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (!rozmiar)
            rozmiar = m_okno->size();
        EXPECT_EQ(m_okno->size(), *rozmiar) << typ;
        for (const QWidget* pole : m_okno->findChildren<QWidget*>()) {
            if (!pole->isVisible() || qobject_cast<const QComboBox*>(pole->parentWidget())
                || !(qobject_cast<const QLineEdit*>(pole) || qobject_cast<const QComboBox*>(pole)))
                continue;
            EXPECT_GE(pole->height(), pole->minimumSizeHint().height()) << typ << pole->objectName().toStdString();
        }
        kliknij("Anuluj");
    }
    EXPECT_GT(rozmiar->height(), 500);
    m_okno.reset();
    QApplication::setFont(stara);
}

QRect kursor(const QLineEdit* e)
{
    return e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
}

TEST_F(EntryLook, ZusPayeeNameShowsWhole)
{
    ustawienia(0);
    nowy();
    wybierz(c("TypPrzelewu"), 2);
    QLineEdit* nazwa = e("DBEdit1");
    ASSERT_EQ(cp::w(nazwa->text()),
              "Zak\xB3"
              "ad Ubezpiecze\xF1 Spo\xB3"
              "ecznych");
    // Moving the caret to the end scrolls the text only when it does not fit.
    nazwa->setCursorPosition(0);
    const int poczatek = kursor(nazwa).center().x();
    nazwa->setCursorPosition(static_cast<int>(nazwa->text().size()));
    const int koniec = kursor(nazwa).center().x();
    EXPECT_GE(koniec - poczatek, nazwa->fontMetrics().horizontalAdvance(nazwa->text()) - 1);
    EXPECT_LE(kursor(nazwa).right(), nazwa->contentsRect().right());
}

// Light red, as the user sees it: red well above green and blue, which stay
// alike (the fields are 255, 221, 221).
bool jasnoczerwony(QWidget* w)
{
    const QImage obraz = w->grab().toImage();
    const QColor k = obraz.pixelColor(obraz.width() / 3, obraz.height() / 2);
    return k.red() - k.green() >= 20 && std::abs(k.green() - k.blue()) < 8;
}

TEST_F(EntryLook, RequiredListsArePaintedLightRed)
{
    ustawienia(0);
    nowy();
    EXPECT_TRUE(jasnoczerwony(c("DBLookupComboBox1")));
    EXPECT_TRUE(jasnoczerwony(e("DBEdit4")));
    EXPECT_FALSE(jasnoczerwony(c("TypPrzelewu"))) << "optional";
    wybierz(c("TypPrzelewu"), 2);
    EXPECT_TRUE(jasnoczerwony(c("DBLookupComboBox1")));
    EXPECT_TRUE(jasnoczerwony(c("TytPlatn")));
    EXPECT_TRUE(jasnoczerwony(c("TypWpl")));
    EXPECT_FALSE(jasnoczerwony(c("TypDokum"))) << "optional for ZUS";
    wybierz(c("TypPrzelewu"), 3);
    EXPECT_TRUE(jasnoczerwony(c("DBLookupComboBox1")));
    EXPECT_TRUE(jasnoczerwony(c("TypDokum")));
}

} // namespace
