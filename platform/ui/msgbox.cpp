/*
 * Shows modal message boxes with Polish captions and buttons, and returns the old numeric results.
 * A single static Script decides the mode. When it is active, each call is recorded, passed to
 * onShown, and answered from a queue instead of opening a dialog. A Waiting object tells the
 * registered listener about every box, scripted or real, both before it waits and after it is
 * answered. Text shown in a real box is plain text with hyphens inside words made non-breaking.
 */
#include "platform/ui/msgbox.h"

#include "platform/codepage.h"

#include <QMessageBox>
#include <QPushButton>
#include <functional>

namespace msg {
namespace {
// The scripted-mode state shared by all boxes. It holds the on/off flag, the queued answers taken
// from the front, each box shown in order, and an optional callback.
struct Script
{
    bool active = false;
    std::deque<int> answers;
    std::vector<Shown> shown;
    std::function<void(const Shown&)> onShown;
};
Script& script()
{
    static Script s;
    return s;
}

// The result a scripted box gives when no answer is queued: Ok for Ok and OkCancel, Yes for YesNo
// and YesNoCancel.
int firstButton(Buttons b)
{
    return b == Buttons::Ok || b == Buttons::OkCancel ? Ok : Yes;
}

std::function<void(bool)>& waitListener()
{
    static std::function<void(bool)> f;
    return f;
}

// The listener told of one box for as long as it waits for the user.
class Waiting
{
public:
    Waiting()
    {
        if (waitListener())
            waitListener()(true);
    }
    // A destructor is noexcept by default, so a listener throwing here would terminate the
    // program. Any exception is swallowed instead.
    ~Waiting()
    {
        try {
            if (waitListener())
                waitListener()(false);
        } catch (...) {
        }
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};
} // namespace

void setWaitListener(std::function<void(bool)> listener)
{
    waitListener() = std::move(listener);
}

QString bezDzielenia(QString text)
{
    // The loop starts at the second character and stops before the last, so both neighbours exist.
    // In "off-line" the hyphen between two letters becomes U+2011. A leading hyphen, a trailing
    // hyphen, or " - " stays as it is.
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char('-') && text[i - 1].isLetterOrNumber() && text[i + 1].isLetterOrNumber())
            text[i] = QChar(0x2011);
    // The program's name is one word to the reader.
    text.replace(QStringLiteral("Portalo off\u2011line"), QStringLiteral("Portalo\u00A0off\u2011line"));
    return text;
}

QString caption(Kind kind)
{
    switch (kind) {
    case Kind::Warning:
        return QStringLiteral("Ostrzeżenie");
    case Kind::Error:
        return QStringLiteral("Błąd");
    case Kind::Information:
        return QStringLiteral("Informacja");
    case Kind::Confirmation:
        return QStringLiteral("Potwierdzenie");
    }
    return {};
}

int show(QWidget* parent, const QString& text, Kind kind, Buttons buttons)
{
    // Constructed first, so the listener hears true before anything is recorded or shown. It hears
    // false on every return path, both scripted and real.
    const Waiting waiting;
    Script& s = script();
    if (s.active) {
        s.shown.push_back({kind, buttons, text});
        if (s.onShown)
            s.onShown(s.shown.back());
        // With the queue empty, the box returns the first button's result, as a user pressing
        // Enter would.
        if (s.answers.empty())
            return firstButton(buttons);
        const int a = s.answers.front();
        s.answers.pop_front();
        return a;
    }

    QMessageBox box(parent);
    box.setWindowTitle(caption(kind));
    // Texts carry file names and what servers answered: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(bezDzielenia(text));
    switch (kind) {
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // Pairs each added button with the result it returns. The first button added is OK or Tak and
    // becomes the default.
    std::vector<std::pair<QAbstractButton*, int>> map;
    auto add = [&](const QString& label, QMessageBox::ButtonRole role, int result) {
        map.emplace_back(box.addButton(label, role), result);
    };
    switch (buttons) {
    case Buttons::Ok:
        add(QStringLiteral("OK"), QMessageBox::AcceptRole, Ok);
        break;
    case Buttons::OkCancel:
        add(QStringLiteral("OK"), QMessageBox::AcceptRole, Ok);
        add(QStringLiteral("Anuluj"), QMessageBox::RejectRole, Cancel);
        break;
    case Buttons::YesNo:
        add(QStringLiteral("&Tak"), QMessageBox::YesRole, Yes);
        add(QStringLiteral("&Nie"), QMessageBox::NoRole, No);
        break;
    case Buttons::YesNoCancel:
        add(QStringLiteral("&Tak"), QMessageBox::YesRole, Yes);
        add(QStringLiteral("&Nie"), QMessageBox::NoRole, No);
        add(QStringLiteral("Anuluj"), QMessageBox::RejectRole, Cancel);
        break;
    }
    box.setDefaultButton(qobject_cast<QPushButton*>(map.front().first));
    box.exec();
    // A click on a button returns that button's result. Closing the box by other means gives Ok
    // for Ok, No for YesNo, and Cancel for OkCancel and YesNoCancel.
    for (const auto& [button, result] : map)
        if (box.clickedButton() == button)
            return result;
    // Closed with Escape or the title bar.
    return buttons == Buttons::Ok ? Ok : (buttons == Buttons::YesNo ? No : Cancel);
}

int show(QWidget* parent, const std::string& text, Kind kind, Buttons buttons)
{
    // Converts the std::string with cp::q before showing it.
    return show(parent, cp::q(text), kind, buttons);
}

QString exceptionText(std::string_view t)
{
    // Text that is well-formed UTF-8 is decoded as UTF-8; anything else goes through cp::q. Pure
    // ASCII decodes the same either way.
    return cp::isValidUtf8(t) ? QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())) : cp::q(t);
}

void scriptForTests(std::deque<int> answers)
{
    script().active = true;
    script().answers = std::move(answers);
}
void addAnswerForTests(int answer)
{
    script().answers.push_back(answer);
}
void endScriptForTests()
{
    // Replaces the whole state, which turns scripted mode off and drops the queue, the record and
    // the onShown callback.
    script() = Script{};
}
const std::vector<Shown>& shownForTests()
{
    return script().shown;
}
void clearShownForTests()
{
    script().shown.clear();
}
void onShownForTests(std::function<void(const Shown&)> fn)
{
    script().onShown = std::move(fn);
}

} // namespace msg
