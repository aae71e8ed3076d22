// "Narzędzia → Szablony" in the main window: the template window takes the
// main window's place on screen and gives it back when closed; for a task of
// the start window it runs modally and closing it ends the program.
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser_driver.h"
#include "windows/convert/template_window.h"
#include "windows/forms.h"
#include "windows/register/main_window_fixture.h"

#include <QAction>
#include <QMenu>

namespace {

class MenuSzablony : public mwtest::MainWindow
{
protected:
    ~MenuSzablony() override { delete forms().Form14; }
    void szablony() { okno->findChild<QAction*>(QStringLiteral("SzablonyItem"))->trigger(); }
};

TEST_F(MenuSzablony, TemplateWindowReplacesTheMainWindowUntilClosed)
{
    szablony();
    TForm14* t = forms().Form14;
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isVisible());
    EXPECT_FALSE(t->isModal());
    EXPECT_FALSE(okno->isVisible());
    // Opened in the compact view: nothing can be edited there. It is 235
    // high, or higher where the fonts need it for the output group.
    EXPECT_GE(t->height(), 235);
    EXPECT_LT(t->height(), 400);
    EXPECT_FALSE(t->findChild<QWidget*>(QStringLiteral("Panel1"))->isEnabled());
    EXPECT_EQ(t->BitBtn7->text(), QStringLiteral("&Edycja  "));
    QTest::mouseClick(t->BitBtn7, Qt::LeftButton);
    EXPECT_TRUE(t->findChild<QWidget*>(QStringLiteral("Panel1"))->isEnabled());
    EXPECT_EQ(t->BitBtn7->text(), QStringLiteral("&Przegląd"));
    QTest::mouseClick(t->BitBtn5, Qt::LeftButton);
    EXPECT_FALSE(t->isVisible());
    EXPECT_TRUE(okno->isVisible());
    // Opened again, it is compact again.
    szablony();
    EXPECT_EQ(t->BitBtn7->text(), QStringLiteral("&Edycja  "));
    t->close();
}

TEST_F(MenuSzablony, EscapeClosesItAndBringsTheMainWindowBack)
{
    szablony();
    TForm14* t = forms().Form14;
    ASSERT_NE(t, nullptr);
    QTest::keyClick(t, Qt::Key_Escape);
    EXPECT_FALSE(t->isVisible());
    EXPECT_TRUE(okno->isVisible());
}

TEST_F(MenuSzablony, StartWindowTaskRunsModallyAndClosingEndsTheProgram)
{
    app().ZadanieZMenuStartowego = true;
    drv::Modalne modalne;
    bool modalny = false;
    modalne.dodaj([&](QWidget* w) {
        modalny = w->objectName() == QStringLiteral("Form14") && static_cast<QDialog*>(w)->isModal();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    szablony();
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_TRUE(modalny);
    EXPECT_FALSE(okno->isVisible());
    app().ZadanieZMenuStartowego = false;
}

} // namespace
