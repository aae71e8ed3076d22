// A message box shows its text as it stands: a file name or a server's
// answer that looks like markup is read letter for letter, and nothing in it
// can hide the rest of the message or dress it up as another one. Whoever
// listens is told while a box waits for the user, and only then.
#include "platform/ui/msgbox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// A real box and a scripted one alike: the listener hears "waits" before the
// box is up and "no longer" once it is answered.
TEST(MessageBox, TellsTheListenerWhileItWaitsForTheUser)
{
    std::vector<std::string> heard;
    bool upWhileWaiting = false;
    msg::setWaitListener([&](bool waits) { heard.push_back(waits ? "waits" : "answered"); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            upWhileWaiting = heard == std::vector<std::string>{"waits"};
            box->done(0);
        }
    });
    poll.start(20);
    msg::endScriptForTests();
    msg::show(nullptr, QStringLiteral("Pytanie"), msg::Kind::Warning, msg::Buttons::Ok);
    poll.stop();
    EXPECT_TRUE(upWhileWaiting);
    EXPECT_EQ(heard, (std::vector<std::string>{"waits", "answered"}));

    heard.clear();
    msg::scriptForTests({msg::No});
    msg::onShownForTests([&](const msg::Shown&) { heard.push_back("shown"); });
    EXPECT_EQ(msg::show(nullptr, QStringLiteral("Pytanie"), msg::Kind::Confirmation, msg::Buttons::YesNo), msg::No);
    msg::endScriptForTests();
    msg::setWaitListener({});
    EXPECT_EQ(heard, (std::vector<std::string>{"waits", "shown", "answered"}));
}

} // namespace
