// Qt's file dialog lists dates and sizes in Polish, as every number and
// date of the program reads, whatever the system's locale.
#include "platform/ui/qt_polish.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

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
    QFile f(dir.filePath(QStringLiteral("A0312INT.123")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(QByteArray(2560, 'x')), 2560);
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2015, 3, 16), QTime(14, 3)), QFileDevice::FileModificationTime));
    f.close();

    const std::unique_ptr<QObject> obserwator(PolskieOknaPlikow(*qobject_cast<QApplication*>(qApp)));
    QFileDialog d(nullptr, QStringLiteral("Zapisz"), dir.path());
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.show();
    auto* widok = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(widok, nullptr);
    // Columns left narrow by an earlier folder.
    widok->setColumnWidth(1, 20);
    widok->setColumnWidth(3, 20);
    d.selectFile(dir.filePath(QStringLiteral("A0312INT.123_raport.txt")));
    const auto wiersz = [&]() -> int {
        const QAbstractItemModel* m = widok->model();
        for (int i = 0; i < m->rowCount(widok->rootIndex()); ++i)
            if (m->index(i, 0, widok->rootIndex()).data().toString() == QLatin1String("A0312INT.123"))
                return i;
        return -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return wiersz() >= 0; }, 20000)) << "the folder was never listed";
    const QAbstractItemModel* m = widok->model();
    EXPECT_EQ(m->index(wiersz(), 3, widok->rootIndex()).data().toString(), QStringLiteral("16.03.2015 14:03"));
    EXPECT_EQ(m->index(wiersz(), 1, widok->rootIndex()).data().toString(), QStringLiteral("2,50 KiB"));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
              QStringLiteral("A0312INT.123_raport.txt"));
    // Sizes and dates show whole (an item's text stands 3 pixels in from
    // each side of its cell).
    const QFontMetrics fm = widok->fontMetrics();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return widok->columnWidth(3) >= fm.horizontalAdvance(QStringLiteral("16.03.2015 14:03")) + 6; }, 10000));
    EXPECT_GE(widok->columnWidth(1), fm.horizontalAdvance(QStringLiteral("2,50 KiB")) + 6);
}

} // namespace
