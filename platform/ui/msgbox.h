#pragma once
// Modal message boxes with Polish captions and button texts. Results are the
// old modal-result numbers callers compare against. Tests switch the helper
// to scripted mode: nothing is shown, each box is recorded and answered from
// a queue.
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace msg {

enum Result { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
enum class Kind { Warning, Error, Information, Confirmation };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };

int show(QWidget* parent, const QString& text, Kind kind, Buttons buttons);
// Windows-1250 text from the logic.
int show(QWidget* parent, const std::string& text, Kind kind, Buttons buttons);

inline int error(QWidget* p, const std::string& t)
{
    return show(p, t, Kind::Error, Buttons::Ok);
}
inline int info(QWidget* p, const std::string& t)
{
    return show(p, t, Kind::Information, Buttons::Ok);
}
inline int warning(QWidget* p, const std::string& t)
{
    return show(p, t, Kind::Warning, Buttons::Ok);
}
// Yes/No question; true on Yes.
inline bool ask(QWidget* p, const std::string& t)
{
    return show(p, t, Kind::Confirmation, Buttons::YesNo) == Yes;
}

// Told true before any box waits for the user and false once it is
// answered; boxes in scripted mode are told too, around their answer.
void setWaitListener(std::function<void(bool waits)> listener);

// The text of an exception for the user. Our own texts are Windows-1250;
// some carry UTF-8 from outside (file names, SQLite), told apart by being
// well-formed UTF-8.
QString exceptionText(std::string_view what);
inline QString exceptionText(const std::exception& e)
{
    return exceptionText(std::string_view(e.what()));
}
inline int error(QWidget* p, const std::exception& e)
{
    return show(p, exceptionText(e), Kind::Error, Buttons::Ok);
}

// `text` with every hyphen inside a word made non-breaking, so a box never
// breaks a line inside a word such as "off-line", nor inside the program's name.
QString bezDzielenia(QString text);

// The caption of a kind: "Ostrzeżenie", "Błąd", "Informacja", "Potwierdzenie".
QString caption(Kind kind);

// ---- test hook ----
struct Shown
{
    Kind kind;
    Buttons buttons;
    QString text;
};
// Enter scripted mode with these answers; a box with no answer left gets the
// first button (OK or Yes).
void scriptForTests(std::deque<int> answers);
void addAnswerForTests(int answer);
// Leave scripted mode and forget the record.
void endScriptForTests();
const std::vector<Shown>& shownForTests();
void clearShownForTests();
// Called with each box recorded in scripted mode, while it counts as waiting.
void onShownForTests(std::function<void(const Shown&)> fn);

} // namespace msg
