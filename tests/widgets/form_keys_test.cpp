// Keys a window with flat buttons answers when its focused control leaves
// them: Enter, Escape and the underlined letters, typed as a user would.
#include "widgets/form_keys.h"

#include "widgets/hook_hub.h"
#include "widgets/toolbar_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

namespace {

// Builds a dialog with a line edit, a check box and two flat buttons. ok is the default button and
// answers Z; cancel is the cancel button and answers A. Each click appends the clicked button's
// caption to clicks, so a test can read which buttons a key reached and in what order.
class FormKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The probe makes IsApplicationActive answer true whatever the platform reports. TearDown
        // clears it again, so tests that follow see the real answer.
        SetApplicationActiveProbe([] { return true; });
        form = std::make_unique<QDialog>();
        form->resize(320, 120);
        edit = new QLineEdit(form.get());
        edit->setGeometry(10, 10, 150, 22);
        check = new QCheckBox(QStringLiteral("Eksport"), form.get());
        check->setGeometry(10, 40, 150, 22);
        // The ampersand marks the letter each button answers: Z for ok and A for cancel. The
        // letter rows below rely on these two letters.
        ok = button("&Zapisz", 10);
        cancel = button("&Anuluj", 110);
        ok->setDefault(true);
        cancel->setCancel(true);
    }
    void TearDown() override { SetApplicationActiveProbe({}); }

    // Every button made here belongs to form and sits on the bottom row at x. Its clicked signal
    // appends the whole text, ampersand included, which is why the expected click strings keep the
    // "&".
    TToolbarButton* button(const char* caption, int x)
    {
        auto* b = new TToolbarButton(QString::fromUtf8(caption), form.get());
        b->setGeometry(x, 80, 90, 25);
        // The lambda holds b by value; the button lives as long as form, which outlives every key
        // sent in a test.
        QObject::connect(b, &TToolbarButton::clicked, [this, b] { clicks += b->text(); });
        return b;
    }
    // The window is shown and made active before focus is set, so QApplication::focusWidget, which
    // the parameterised test sends its key to, is w. processEvents delivers the focus change
    // before any key goes out.
    void showWithFocusOn(QWidget* w)
    {
        form->show();
        form->activateWindow();
        // ASSERT inside a helper returns only from the helper. The failure is recorded, but the
        // calling test body goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        w->setFocus();
        QApplication::processEvents();
    }

    // form owns every child created in SetUp and in button, so the raw pointers below stay valid
    // until the fixture is destroyed.
    std::unique_ptr<QDialog> form;
    QLineEdit* edit = nullptr;
    QCheckBox* check = nullptr;
    TToolbarButton* ok = nullptr;
    TToolbarButton* cancel = nullptr;
    QString clicks;
};

// One row gives where focus starts, the key and its modifiers, and then what must follow: the
// click log and the edit's text.
struct KeyCase
{
    std::string name;
    bool focusInEdit;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* clicked; // captions of the buttons the key clicked
    const char* typed; // what the line edit holds afterwards
};

class FormKeyCases : public FormKeysTest, public ::testing::WithParamInterface<KeyCase>
{
};

// The key goes to whichever widget has focus, as a user's keystroke would. None of these buttons
// has a modal result, so the form must still be visible afterwards.
TEST_P(FormKeyCases, KeyReachesTheRightButton)
{
    const KeyCase& c = GetParam();
    showWithFocusOn(c.focusInEdit ? static_cast<QWidget*>(edit) : check);
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    EXPECT_EQ(clicks.toStdString(), c.clicked);
    EXPECT_EQ(edit->text().toStdString(), c.typed);
    EXPECT_TRUE(form->isVisible()) << "no button here closes the form";
}

// The rows cover several cases. Return and keypad Enter go to the default button and Escape to the
// cancel button, while Shift or Ctrl stops them. Alt with a letter works even from the edit. A
// plain letter is typed into the edit but acts as a button's letter from the check box, with or
// without Shift. Q and Space match no button.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormKeyCases,
    ::testing::Values(KeyCase{"EnterInAFieldClicksDefault", true, Qt::Key_Return, Qt::NoModifier, "&Zapisz", ""},
                      KeyCase{"KeypadEnterClicksDefault", true, Qt::Key_Enter, Qt::KeypadModifier, "&Zapisz", ""},
                      KeyCase{"EscapeInAFieldClicksCancel", true, Qt::Key_Escape, Qt::NoModifier, "&Anuluj", ""},
                      KeyCase{"ShiftEnterClicksNothing", true, Qt::Key_Return, Qt::ShiftModifier, "", ""},
                      KeyCase{"CtrlEscapeClicksNothing", false, Qt::Key_Escape, Qt::ControlModifier, "", ""},
                      KeyCase{"AltLetterClicksEvenFromAField", true, Qt::Key_Z, Qt::AltModifier, "&Zapisz", ""},
                      KeyCase{"LetterInAFieldIsTyped", true, Qt::Key_Z, Qt::NoModifier, "", "z"},
                      KeyCase{"LetterOnACheckBoxClicks", false, Qt::Key_A, Qt::NoModifier, "&Anuluj", ""},
                      KeyCase{"CapitalLetterClicksToo", false, Qt::Key_A, Qt::ShiftModifier, "&Anuluj", ""},
                      KeyCase{"OtherLetterClicksNothing", false, Qt::Key_Q, Qt::NoModifier, "", ""},
                      KeyCase{"SpaceClicksNoButton", false, Qt::Key_Space, Qt::NoModifier, "", ""}),
    [](const auto& row) { return row.param.name; });

// ok is disabled, so Return reaches the second default button, which is the first one that can
// click. Once that one is hidden as well, Return clicks nothing.
TEST_F(FormKeysTest, DisabledHiddenAndGlyphOnlyButtonsIgnoreKeys)
{
    auto* second = button("Drugi", 210);
    second->setDefault(true);
    ok->setEnabled(false);
    showWithFocusOn(edit);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicks, QStringLiteral("Drugi")) << "the first default button that can click";

    clicks.clear();
    second->hide();
    QTest::keyClick(edit, Qt::Key_Return);
    // Z is ok's letter, and ok is still disabled, so sending it from the check box must add
    // nothing to the log.
    QTest::keyClick(check, Qt::Key_Z);
    EXPECT_EQ(clicks, QString());

    // In glyph-only mode cancel loses its letter A but keeps its role as the cancel button.
    cancel->setDisplayMode(dmGlyphOnly);
    check->setFocus();
    QTest::keyClick(check, Qt::Key_A);
    EXPECT_EQ(clicks, QString()) << "a glyph-only button has no accelerator";
    QTest::keyClick(check, Qt::Key_Escape);
    EXPECT_EQ(clicks, QStringLiteral("&Anuluj")) << "but Escape still reaches a cancel button";
}

// With no cancel button, Escape neither closes the dialog nor changes its result. 0 is QDialog's
// result before anything calls done.
TEST_F(FormKeysTest, EscapeWithoutCancelButtonLeavesTheDialogOpen)
{
    cancel->setCancel(false);
    showWithFocusOn(edit);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(clicks, QString());
}

// exec runs its own event loop, so the key is sent from a zero-delay timer that fires inside that
// loop. The second timer ends the loop with -1 after a second, so a failure shows up as -1 and the
// test does not hang.
TEST_F(FormKeysTest, EscapeEndsAModalFormWithTheCancelResult)
{
    cancel->setModalResult(2);
    QTimer::singleShot(0, form.get(), [this] {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    QTimer::singleShot(1000, form.get(), [this] {
        if (form->isVisible())
            form->done(-1);
    });
    EXPECT_EQ(form->exec(), 2);
}

// ok stops being a default button first, so only the button created after the form was shown can
// take Return.
TEST_F(FormKeysTest, ButtonAddedToAShownFormAnswers)
{
    showWithFocusOn(edit);
    ok->setDefault(false);
    auto* late = button("&Dalej", 210);
    late->setDefault(true);
    late->show();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicks, QStringLiteral("&Dalej"));
}

} // namespace
