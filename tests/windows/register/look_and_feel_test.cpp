// Qt's own dialogs in Polish, and question boxes that break lines between
// words only.
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"
#include "windows/register/yes_no_window.h"

#include <QApplication>
#include <QLabel>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(QtDialogs, SpeakPolish)
{
    // WczytajTlumaczenieQt returns the installed translator, or null when Qt's Polish catalogue is
    // missing; the ASSERT stops here with the package hint.
    QTranslator* t = WczytajTlumaczenieQt(*QCoreApplication::instance());
    ASSERT_NE(t, nullptr) << "qt6-translations-l10n is not installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("Nazwa &pliku:"));
    // The translator is removed before it is deleted, so the application never holds a dangling
    // pointer and later tests run untranslated.
    QCoreApplication::removeTranslator(t);
    delete t;
}

TEST(QuestionBox, BreaksLinesBetweenWordsOnly)
{
    TForm3 pytanie;
    const std::string tekst = "Czy chcesz zako\xF1"
                              "czy\xE6 prac\xEA z programem Portalo off-line?";
    // Pytanie() returns the question unchanged, while the label gets a no-break space and a
    // non-breaking hyphen inside the name.
    pytanie.UstawPytanie(tekst);
    EXPECT_EQ(pytanie.Pytanie(), tekst) << "the question itself is kept";
    EXPECT_TRUE(pytanie.Label1->text().contains(QStringLiteral("Portalo\u00A0off\u2011line")))
        << "no break inside the program's name";
    pytanie.show();
    QCoreApplication::processEvents();
    // A label at least as wide as the text's horizontal advance keeps it on one line.
    EXPECT_GE(pytanie.Label1->width(), pytanie.Label1->fontMetrics().horizontalAdvance(pytanie.Label1->text()))
        << "a short question stays on one line";
    pytanie.hide();
    // A hyphen between letters or digits becomes U+2011, so "12-34" and "off-line" cannot break; "
    // - " with spaces around it stays as it is.
    EXPECT_EQ(msg::bezDzielenia(QStringLiteral("A - B, 12-34, off-line")),
              QStringLiteral("A - B, 12\u201134, off\u2011line"));
}

} // namespace
