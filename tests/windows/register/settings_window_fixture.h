#pragma once
// Shared ground of the settings, yes/no, login and change-password window
// tests: a program folder and a user configuration folder of their own, fresh
// mode flags, scripted message boxes, and modal windows answered as a user would.
#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "windows/active_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace wintest {

inline std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

inline void writeFile(const QString& path, std::string_view bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Types `text` into `w` key by key; letters outside ASCII arrive as a
// keyboard layout delivers them, as text on an unnamed key.
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, static_cast<char>(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Answers the modal windows opened from now on, one step per window, in
// order: each step gets the window once it is on screen. Steps left over
// when the object dies fail the test.
class ModalScript
{
public:
    using Step = std::function<void(QWidget*)>;
    ModalScript()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    ~ModalScript() { EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " modal window(s) never opened"; }
    void then(Step s)
    {
        m_steps.push_back(std::move(s));
        m_timer.start();
    }
    int answered() const { return m_answered; }
    // Forgets the steps not taken yet: for a window that must not open.
    void cancelPending()
    {
        m_steps.clear();
        m_timer.stop();
    }

private:
    void tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == m_last || m_steps.empty()) {
            if (m_steps.empty())
                m_timer.stop();
            if (!w)
                m_last = nullptr;
            return;
        }
        if (!m_aktywne.gotowe(w))
            return;
        m_last = w;
        Step s = std::move(m_steps.front());
        m_steps.pop_front();
        ++m_answered;
        s(w);
        // The same window may be shown again at once (the login loop does).
        if (!w->isVisible())
            m_last = nullptr;
    }
    QTimer m_timer;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_last;
    wintest::CzekanieNaAktywne m_aktywne;
    int m_answered = 0;
};

class WindowEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        resetAppStateForTests();
        msg::scriptForTests({});
        m_hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        QDir().mkpath(programFolder());
        paths::setProgramFolder(programFolder());
    }
    void TearDown() override
    {
        atomicfile::failAfterForTests(-1);
        msg::endScriptForTests();
        if (m_hadXdg)
            qputenv("XDG_CONFIG_HOME", m_oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
        paths::setProgramFolder(QString());
        resetAppStateForTests();
    }

    QString programFolder() const { return m_dir.filePath(QStringLiteral("prog")); }
    QString inProgram(const char* name) const { return QDir(programFolder()).filePath(QString::fromLatin1(name)); }
    QString userRegistry() const { return m_dir.filePath(QStringLiteral("config/wirgo/registry.ini")); }

    // Texts of the message boxes shown so far, Windows-1250 as the logic wrote them.
    static std::vector<std::string> boxes()
    {
        std::vector<std::string> out;
        for (const auto& s : msg::shownForTests())
            out.push_back(cp::w(s.text));
        return out;
    }

    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    bool m_hadXdg = false;
};

template <class T> T* child(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << "no control " << name;
    return w;
}

} // namespace wintest
