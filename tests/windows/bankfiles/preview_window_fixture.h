#pragma once
// Fixture for the preview window tests: a temporary folder holding copies of
// the verifier's sample files, and one preview window.
#include "windows/bankfiles/file_chooser_driver.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "windows/bankfiles/preview_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>
#include <string>

namespace pv {

inline std::string czytaj(const QString& p)
{
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

inline QString dane(const char* nazwa)
{
    return QStringLiteral(WIRGO_TEST_DATA "/verifier/") + QString::fromLatin1(nazwa);
}

// Test texts are UTF-8; files are Windows-1250 (or ISO-8859-2).
inline std::string w(std::string_view utf8)
{
    return cp::utf8ToCp1250(utf8);
}

class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        msg::scriptForTests({});
        okno = std::make_unique<TForm20>();
    }
    void TearDown() override
    {
        okno.reset();
        msg::endScriptForTests();
        atomicfile::failAfterForTests(-1);
        TForm20::dialogZapisuDlaTestow({});
        TForm20::drukujDoPlikuDlaTestow({});
    }

    QString zapisz(const char* nazwa, std::string_view bajty)
    {
        const QString p = dir.filePath(QString::fromLatin1(nazwa));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bajty.data(), static_cast<qint64>(bajty.size()));
        return p;
    }
    // A copy of a sample file in the temporary folder.
    QString kopia(const char* nazwa) { return zapisz(nazwa, czytaj(dane(nazwa))); }

    template <typename T> T* c(const char* n) { return drv::dziecko<T>(okno.get(), n); }
    // The boxes' text as shown: toPlainText() would turn the amounts'
    // non-breaking spaces into blanks.
    QString tekst(const char* pole)
    {
        QString t = c<QPlainTextEdit>(pole)->document()->toRawText();
        t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return t;
    }
    QString raport() { return tekst("RichEdit1"); }
    QString zawartosc() { return tekst("RichEdit2"); }

    QTemporaryDir dir;
    std::unique_ptr<TForm20> okno;
};

} // namespace pv
