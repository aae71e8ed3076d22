#pragma once
// The export wizard on a temporary program folder: the own-accounts and
// orders tables, wirgo.ini with a payer, a stopped clock (12 March 2015,
// 14:03:27) and a temporary target folder; driven as a user drives it.
#include "bankfiles/export_fixture.h"
#include "core/app_state.h"
#include "core/settings_file.h"
#include "core/tables.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "reports/device.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/export_wizard.h"
#include "windows/register/settings_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace ewx {

inline std::string bytesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toStdString() + ">";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// md5sum of `bytes`, upper-cased.
inline std::string md5sum(const std::string& bytes)
{
    QProcess p;
    p.start(QStringLiteral("md5sum"), {});
    p.write(bytes.data(), static_cast<qint64>(bytes.size()));
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.readAllStandardOutput().left(32).toUpper().toStdString();
}

// md5sum of the file without its last line (GNU head as the peer).
inline std::string md5sumWithoutLastLine(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("head -n -1 \"$1\" | md5sum"), QStringLiteral("sh"), path});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().left(32).toUpper().toStdString();
}

inline std::string crlf(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(target.isValid());
        resetAppStateForTests();
        paths::setProgramFolder(program.path());
        clk::setForTests(efx::chwila());
        msg::scriptForTests({});
        TForm9::drukarkiDlaTestow(true);
        // The report prints to a PDF file: 600 dots per inch, 100-dot offsets.
        auto drukarka = std::make_unique<QPrinter>(QPrinter::HighResolution);
        drukarka->setOutputFormat(QPrinter::PdfFormat);
        drukarka->setOutputFileName(pdf());
        drukarka->setResolution(600);
        drukarka->setPageSize(QPageSize(QPageSize::A4));
        drukarka->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Point);
        ZastapAlPrinter(std::make_unique<TAlPrinter>(std::move(drukarka)));
        tables = std::make_unique<Tabele>(program.path());
        UtworzTabeleRach(*tables);
        UtworzTabeleBazagl(*tables);
        ustawTabele(tables.get());
        settingsWindow = std::make_unique<TForm4>();
        settings.Edit1 = efx::parametry().NazwaZleceniodawcy;
        settings.Edit4 = efx::parametry().UlicaZleceniodawcy;
        settings.Edit5 = efx::parametry().MiejscowoscZleceniodawcy;
        writeSettings();
    }

    void TearDown() override
    {
        wizard.reset();
        settingsWindow.reset();
        ustawTabele(nullptr);
        tables.reset();
        atomicfile::failAfterForTests(-1);
        TForm9::drukarkiDlaTestow(std::nullopt);
        ZastapAlPrinter(nullptr);
        msg::endScriptForTests();
        clk::setForTests(std::nullopt);
        paths::setProgramFolder(QString());
        resetAppStateForTests();
    }

    // wirgo.ini as the program left it, loaded into the settings window at start.
    void writeSettings()
    {
        ASSERT_TRUE(ZapiszPlikUstawien(settings));
        WczytajUstawienia();
    }
    TUstawienia storedSettings() const { return WczytajPlikUstawien().ustawienia; }

    int64_t addAccount(const TRachunekWlasny& r)
    {
        db::Table& t = tables->Rachunki;
        t.append();
        ZapiszRachunek(t, r);
        t.post();
        return t.bookmark();
    }

    int64_t addOrder(const TPrzelew& z)
    {
        db::Table& t = tables->Bazad;
        t.append();
        ZapiszPrzelew(t, z);
        t.post();
        return t.bookmark();
    }

    // The orders' names left in the table, by key.
    std::vector<int64_t> orderKeys() const
    {
        std::vector<int64_t> out;
        tables->Bazad.scan(1, [&](const db::Row& r) {
            out.push_back(r.key());
            return true;
        });
        std::sort(out.begin(), out.end());
        return out;
    }

    // What the build makes of the tables as they stand (the builder's own bytes).
    std::string builderBytes(const ParametryEksportu& p, bool plikUS)
    {
        std::vector<TRachunekWlasny> acc;
        tables->Rachunki.scan(1, [&](const db::Row& r) {
            acc.push_back(CzytajRachunek(r));
            return true;
        });
        std::vector<TPrzelew> orders;
        tables->Bazad.scan(1, [&](const db::Row& r) {
            orders.push_back(CzytajPrzelew(r));
            return true;
        });
        return crlf(BudujEksport(acc, orders, p, plikUS, efx::chwila()).linie);
    }

    TForm9& open()
    {
        if (!wizard)
            wizard = std::make_unique<TForm9>();
        wizard->show();
        return *wizard;
    }

    template <class W> W* w(const char* name)
    {
        W* c = wizard->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    void click(const char* name)
    {
        auto* b = w<QWidget>(name);
        ASSERT_TRUE(b->isVisible()) << name << " is not visible";
        ASSERT_TRUE(b->isEnabled()) << name << " is disabled";
        // Radio buttons and check boxes take clicks on their mark and text only.
        const bool mark = qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, mark ? QPoint(6, b->height() / 2) : b->rect().center());
    }

    int page() { return w<QStackedWidget>("PageControl1")->currentIndex() + 1; }
    QString text(const char* label) { return w<QLabel>(label)->text(); }

    // Page 1: the kind (0 ordinary, 1 tax office), or none when it is preset; "&Dalej".
    void build(int kind = -1)
    {
        if (kind == 0)
            click("Rodzaj0");
        else if (kind == 1)
            click("Rodzaj1");
        click("BitBtn3");
    }

    // Page 2 without printing, then a folder on page 3.
    void toFolderPage()
    {
        ASSERT_EQ(page(), 2);
        click(w<QRadioButton>("RadioButton1")->isChecked() ? "BitBtn5" : "BitBtn6");
        ASSERT_EQ(page(), 3);
    }

    // Chooses a folder in the tree with the mouse.
    void chooseFolder(const QString& folder)
    {
        auto* tree = w<QTreeView>("DirectoryListBox1");
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex i = model->index(folder);
        ASSERT_TRUE(i.isValid()) << folder.toStdString();
        tree->scrollTo(i);
        const QRect r = tree->visualRect(i);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(text("DirLabel1"), folder);
    }

    // Pages 2 and 3 into `folder`; returns the written file's path.
    QString writeInto(const QString& folder)
    {
        toFolderPage();
        chooseFolder(folder);
        click("BitBtn1");
        return QDir(folder).filePath(QStringLiteral("A0312INT.140327"));
    }

    std::vector<QString> boxes() const
    {
        std::vector<QString> out;
        for (const auto& s : msg::shownForTests())
            out.push_back(s.text);
        return out;
    }

    // The file the report is printed to.
    QString pdf() const { return printed.filePath(QStringLiteral("raport.pdf")); }

    QTemporaryDir program;
    QTemporaryDir target;
    QTemporaryDir printed;
    TUstawienia settings;
    std::unique_ptr<Tabele> tables;
    std::unique_ptr<TForm4> settingsWindow;
    std::unique_ptr<TForm9> wizard;
};

} // namespace ewx
