// Qt's file dialog lists dates and sizes in Polish, as every number and
// date of the program reads, whatever the system's locale.
#include "platform/ui/qt_polish.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// m_stary is built before SetUp runs, so it holds the default locale from before the test.
// TearDown puts that default back, so later tests are not left in Polish.
class PolishDefault : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void TearDown() override { QLocale::setDefault(m_stary); }
    QLocale m_stary;
};

TEST_F(PolishDefault, FileDialogShowsDatesAndSizesInPolishAndKeepsTheProposedName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file has 2560 bytes: 2560 / 1024 = 2.5, which Polish writes as "2,50 KiB". The time set
    // below should read "16.03.2015 14:03".
    QFile f(dir.filePath(QStringLiteral("A0312INT.123")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(QByteArray(2560, 'x')), 2560);
    // The flush comes before setFileTime, so no buffered write lands after the time is set and
    // moves it again.
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2015, 3, 16), QTime(14, 3)), QFileDevice::FileModificationTime));
    f.close();

    // The object is made before the dialog exists, and the unique_ptr keeps it until the test
    // ends.
    const std::unique_ptr<QObject> obserwator(PolskieOknaPlikow(*qobject_cast<QApplication*>(qApp)));
    QFileDialog d(nullptr, QStringLiteral("Zapisz"), dir.path());
    // Only the Qt widget dialog has the tree view and line edit that the test finds by object
    // name.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.show();
    auto* widok = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(widok, nullptr);
    // Columns left narrow by an earlier folder.
    widok->setColumnWidth(1, 20);
    widok->setColumnWidth(3, 20);
    // The proposed name does not exist yet. The test later checks that listing the folder leaves
    // it in the name field.
    d.selectFile(dir.filePath(QStringLiteral("A0312INT.123_raport.txt")));
    // The model fills in rows while it reads the folder, so the row is searched for again on each
    // call. It returns -1 until the file is listed.
    const auto wiersz = [&]() -> int {
        const QAbstractItemModel* m = widok->model();
        for (int i = 0; i < m->rowCount(widok->rootIndex()); ++i)
            if (m->index(i, 0, widok->rootIndex()).data().toString() == QLatin1String("A0312INT.123"))
                return i;
        return -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return wiersz() >= 0; }, 20000)) << "the folder was never listed";
    const QAbstractItemModel* m = widok->model();
    // In this model column 1 holds the size and column 3 holds the date.
    EXPECT_EQ(m->index(wiersz(), 3, widok->rootIndex()).data().toString(), QStringLiteral("16.03.2015 14:03"));
    EXPECT_EQ(m->index(wiersz(), 1, widok->rootIndex()).data().toString(), QStringLiteral("2,50 KiB"));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
              QStringLiteral("A0312INT.123_raport.txt"));
    // Sizes and dates show whole (an item's text stands 3 pixels in from
    // each side of its cell).
    const QFontMetrics fm = widok->fontMetrics();
    // The columns may widen only after the rows arrive, so the test waits for this. The 6 is the
    // 3-pixel inset on each side of the cell.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return widok->columnWidth(3) >= fm.horizontalAdvance(QStringLiteral("16.03.2015 14:03")) + 6; }, 10000));
    EXPECT_GE(widok->columnWidth(1), fm.horizontalAdvance(QStringLiteral("2,50 KiB")) + 6);
}

// The dialogs open, or grow, wide enough to show every column whole side by
// side: the size, the file type and the date of every file listed, and every
// title, when the folder is read and when another filter lists more files.
struct KolumnyCase
{
    // With more than one filter, the test starts on the first filter and then moves to the next.
    const char* name;
    QFileDialog::AcceptMode tryb;
    QStringList filtry;
};

// gtest prints only the case name rather than the bytes of the struct.
void PrintTo(const KolumnyCase& c, std::ostream* os)
{
    *os << c.name;
}

// The Polish locale fixture is combined with the parameter rows.
class FileDialogColumns : public PolishDefault, public ::testing::WithParamInterface<KolumnyCase>
{
};

// What is cut in the detail list: "" when every column is whole and fits.
std::string uciete(QTreeView* widok)
{
    // Every column title is checked against its header section. Each cell of every column except 0
    // is checked against the column width, with 6 pixels for the insets, so file names are never
    // checked. A sideways scroll range above 0 means the columns do not fit side by side.
    const QAbstractItemModel* m = widok->model();
    const QFontMetrics fm = widok->fontMetrics();
    const QHeaderView* h = widok->header();
    std::string out;
    for (int c = 0; c < m->columnCount(widok->rootIndex()); ++c) {
        const QString tytul = m->headerData(c, Qt::Horizontal).toString();
        if (h->sectionSize(c) < fm.horizontalAdvance(tytul) + 6)
            out += "title " + tytul.toStdString() + "; ";
        if (c == 0)
            continue;
        for (int r = 0; r < m->rowCount(widok->rootIndex()); ++r) {
            const QString t = m->index(r, c, widok->rootIndex()).data().toString();
            if (widok->columnWidth(c) < fm.horizontalAdvance(t) + 6)
                out += "column " + std::to_string(c) + " " + t.toStdString() + "; ";
        }
    }
    if (widok->horizontalScrollBar()->maximum() > 0)
        out += "scrolls sideways";
    return out;
}

TEST_P(FileDialogColumns, EveryColumnShowsWhole)
{
    const auto& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // All three files hold 7 bytes each. Only the "_raport.txt" file matches "*.txt".
    for (const char* nazwa : {"A1213INT.123629", "A1213INT.123629_raport.txt", "bazagl.sqlite-journal"}) {
        QFile f(dir.filePath(QLatin1String(nazwa)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("tekst\r\n");
    }
    const std::unique_ptr<QObject> obserwator(PolskieOknaPlikow(*qobject_cast<QApplication*>(qApp)));
    QWidget rodzic;
    rodzic.resize(700, 500);
    rodzic.show();
    // The parent is shown at 700 by 500, and the dialog opens over it.
    QFileDialog d(&rodzic, QStringLiteral("Wybierz plik"), dir.path());
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(c.tryb);
    d.setNameFilters(c.filtry);
    d.setViewMode(QFileDialog::Detail);
    d.show();
    auto* widok = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(widok, nullptr);
    const auto wiersze = [&] { return widok->model()->rowCount(widok->rootIndex()); };
    if (c.filtry.size() > 1) {
        // Only the report matches the first filter; the user picks the next one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wiersze() == 1; }, 20000));
        auto* rodzaj = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(rodzaj, nullptr);
        rodzaj->setFocus();
        // Down on the focused combo picks the next filter, "Wszystkie pliki (*)", so all three
        // files get listed.
        QTest::keyClick(rodzaj, Qt::Key_Down);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return wiersze() == 3; }, 20000)) << "the folder was never listed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return uciete(widok).empty(); }, 10000)) << uciete(widok);
    // The dialog may grow to fit its columns, but its frame must not be wider than the screen's
    // available area.
    const QRect ekran = d.screen()->availableGeometry();
    EXPECT_LE(d.frameGeometry().width(), ekran.width());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FileDialogColumns,
    ::testing::Values(KolumnyCase{"open", QFileDialog::AcceptOpen, {QStringLiteral("Wszystkie pliki (*)")}},
                      KolumnyCase{"saveThenAllFiles",
                                  QFileDialog::AcceptSave,
                                  {QStringLiteral("Pliki tekstowe (*.txt)"), QStringLiteral("Wszystkie pliki (*)")}}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
