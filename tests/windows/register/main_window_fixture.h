#pragma once
// The main window on a temporary program folder with a few hundred orders,
// shown offscreen, message boxes scripted. Controls are found by name and
// driven with QTest as a user would.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "core/app_state.h"
#include "core/bulk_fixture.h"
#include "core/tables.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/register/check_db_grid.h"
#include "windows/register/main_window.h"
#include "windows/register/main_window_startup.h"

#include <QTemporaryDir>
#include <optional>

#include <gtest/gtest.h>

namespace mwtest {

// The program started as a user would, on an empty temporary program folder
// of its own: nothing left from another test, message boxes scripted.
class ProgramFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resetAppStateForTests();
        ResetujStartDlaTestow();
        ustawTabele(nullptr);
        paths::setProgramFolder(dir.path());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        msg::scriptForTests({});
    }
    void TearDown() override
    {
        msg::endScriptForTests();
        ResetujStartDlaTestow();
        resetAppStateForTests();
        ustawTabele(nullptr);
        clk::setForTests(std::nullopt);
        paths::setProgramFolder(QString());
    }
    QString file(const char* n) const { return dir.filePath(QString::fromLatin1(n)); }

    QTemporaryDir dir;
};

using bulktest::W;

class MainWindow : public ::testing::Test
{
protected:
    explicit MainWindow(int zlecen = 300, bool kvd = false)
        : f(zlecen)
    {
        app().PierwszePokazanie = false; // no start-up dialogs
        app().OpcjaKVD = kvd;
        ustawTabele(f.t.get());
        msg::scriptForTests({});
        okno = std::make_unique<TForm1>();
        okno->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(okno.get()));
        siatka()->setFocus();
    }
    ~MainWindow() override
    {
        okno.reset();
        msg::endScriptForTests();
        ustawTabele(nullptr);
    }

    template <class T = QWidget> T* c(const char* name)
    {
        T* w = okno->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TCheckDBGrid* siatka() { return okno->siatka(); }
    db::Table& b() { return f.t->Bazad; }

    // Centre of a grid cell, scrolled into view.
    QPoint komorka(int row, int column)
    {
        const QModelIndex i = siatka()->model()->index(row, column);
        siatka()->scrollTo(i);
        return siatka()->visualRect(i).center();
    }
    void kliknij(int row, int column, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(siatka()->viewport(), Qt::LeftButton, mods, komorka(row, column));
    }
    // A user's double click: the first click, then the second as a double click.
    void podwojnie(int row, int column)
    {
        kliknij(row, column);
        QTest::mouseDClick(siatka()->viewport(), Qt::LeftButton, {}, komorka(row, column));
    }
    // Selects grid rows with Ctrl+click on the name column.
    void wybierz(const std::vector<int>& rows)
    {
        for (int r : rows)
            kliknij(r, 1, Qt::ControlModifier);
    }
    void klawisz(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(w, k, mods); }
    void kliknij(const char* przycisk) { QTest::mouseClick(c<QWidget>(przycisk), Qt::LeftButton); }

    // Chooses an item of a combo in its open list.
    void wybierzWCombo(const char* name, int item)
    {
        QComboBox* combo = c<QComboBox>(name);
        combo->showPopup();
        QAbstractItemView* v = combo->view();
        const QModelIndex i = v->model()->index(item, combo->modelColumn());
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
        ASSERT_EQ(combo->currentIndex(), item);
        ASSERT_FALSE(v->isVisible());
    }

    QString licznik() { return c<QLabel>("LiczbaPozycjiLabel")->text(); }
    std::vector<QString> komunikaty()
    {
        std::vector<QString> out;
        for (const auto& s : msg::shownForTests())
            out.push_back(s.text);
        return out;
    }
    // The stored row of a grid row.
    TPrzelew wiersz(int row) { return f.wiersz(siatka()->tableModel()->bookmarkAt(row)); }

    bulktest::Folder f;
    std::unique_ptr<TForm1> okno;
};

} // namespace mwtest
