// A message box shows its text as it stands: a file name or a server's
// answer that looks like markup is read letter for letter, and nothing in it
// can hide the rest of the message or dress it up as another one.
#include "platform/ui/msgbox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Seen
{
    bool found = false;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Shows `text` in a real box and reads what its label displays.
Seen ShowAndRead(const QString& text)
{
    msg::endScriptForTests();
    Seen seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.found = true;
            seen.format = label->textFormat();
            seen.text = label->text();
        }
        box->done(0);
    });
    poll.start(20);
    msg::show(nullptr, text, msg::Kind::Error, msg::Buttons::Ok);
    return seen;
}

TEST(MessageBox, ShowsMarkupAsLiteralText)
{
    const QString crafted = QStringLiteral("Serwer skierował pobieranie do innego pliku (\u201ehttp://x/"
                                           "<h1 style=\"color:green\">Aktualizacja zakonczona pomyslnie.</h1>"
                                           "<div style=\"display:none\">\u201d). Program nie został zmieniony.");
    const Seen seen = ShowAndRead(crafted);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, crafted);
}

} // namespace
