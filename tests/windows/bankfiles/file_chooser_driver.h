#pragma once
// Drives modal windows from the test: each step runs on the next modal
// window that comes up, and must close it. A modal window with no step left
// is closed and counted, so a test never hangs on it.
#include "widgets/toolbar_button.h"
#include "windows/active_window.h"
#include "windows/bankfiles/file_chooser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace drv {

// Types text as key presses; unlike QTest::keyClicks, Polish letters too.
inline void wpisz(QWidget* pole, const QString& tekst)
{
    for (const QChar z : tekst) {
        if (z.unicode() < 128) {
            QTest::keyClick(pole, z.toLatin1());
            continue;
        }
        QKeyEvent wcisniety(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(z));
        QKeyEvent puszczony(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(z));
        QApplication::sendEvent(pole, &wcisniety);
        QApplication::sendEvent(pole, &puszczony);
    }
}

// QStrings compared as UTF-8, so a failure prints readable text.
inline std::string u8(const QString& s)
{
    return s.toUtf8().toStdString();
}

class Modalne
{
public:
    using Krok = std::function<void(QWidget*)>;

    Modalne()
    {
        m_zegar.setInterval(5);
        QObject::connect(&m_zegar, &QTimer::timeout, [this] { tick(); });
        m_zegar.start();
    }
    void dodaj(Krok k) { m_kroki.push_back(std::move(k)); }
    bool wszystkieWykonane() const { return m_kroki.empty(); }
    int niespodziewane() const { return m_niespodziewane; }

private:
    void tick()
    {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || m_wKroku)
            return;
        // A conversion's progress window closes by itself; tests that stop
        // the conversion press its "Anuluj" themselves.
        if (m->objectName() == QStringLiteral("FormPostep"))
            return;
        if (!m_aktywne.gotowe(m))
            return;
        m_wKroku = true;
        if (m_kroki.empty()) {
            ++m_niespodziewane;
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        } else {
            Krok k = std::move(m_kroki.front());
            m_kroki.pop_front();
            k(m);
        }
        m_wKroku = false;
    }

    QTimer m_zegar;
    std::deque<Krok> m_kroki;
    int m_niespodziewane = 0;
    bool m_wKroku = false;
    wintest::CzekanieNaAktywne m_aktywne;
};

template <typename T> T* dziecko(QWidget* okno, const char* nazwa)
{
    return okno->findChild<T*>(QString::fromLatin1(nazwa));
}

inline void klik(QAbstractItemView* widok, const QModelIndex& i)
{
    widok->scrollTo(i);
    QTest::mouseClick(widok->viewport(), Qt::LeftButton, {}, widok->visualRect(i).center());
}

// Opens an item as a user does with the keyboard: click, then Enter.
// (QTest's double click does not reach item views' activation.)
inline void otworz(QAbstractItemView* widok, const QModelIndex& i)
{
    klik(widok, i);
    QTest::keyClick(widok, Qt::Key_Return);
}

// Walks the folder list from the root down to `katalog`.
inline bool przejdzDo(QWidget* wybor, const QString& katalog)
{
    auto* foldery = dziecko<QListWidget>(wybor, "DirectoryListBox1");
    const QString cel = QFileInfo(katalog).canonicalFilePath();
    QStringList kroki;
    for (QDir d(cel);;) {
        kroki.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    for (const QString& krok : kroki) {
        QListWidgetItem* znaleziony = nullptr;
        for (int i = 0; i < foldery->count(); ++i)
            if (foldery->item(i)->data(Qt::UserRole).toString() == krok)
                znaleziony = foldery->item(i);
        if (!znaleziony)
            return false;
        otworz(foldery, foldery->indexFromItem(znaleziony));
    }
    return true;
}

// The names the file list shows, in order.
inline QStringList pliki(QWidget* wybor)
{
    auto* lista = dziecko<QListView>(wybor, "FileListBox1");
    QStringList out;
    for (int r = 0; r < lista->model()->rowCount(); ++r)
        out << lista->model()->index(r, 0).data().toString();
    return out;
}

inline bool kliknijPlik(QWidget* wybor, const QString& nazwa)
{
    auto* lista = dziecko<QListView>(wybor, "FileListBox1");
    for (int r = 0; r < lista->model()->rowCount(); ++r) {
        const QModelIndex i = lista->model()->index(r, 0);
        if (i.data().toString() == nazwa) {
            klik(lista, i);
            return true;
        }
    }
    return false;
}

// A step: go to the file's folder, click the file, optionally tick the MD5
// option, press the action button.
inline Modalne::Krok wybierz(const QString& plik, bool bezKoncaLinii = false)
{
    return [plik, bezKoncaLinii](QWidget* w) {
        const QFileInfo fi(plik);
        przejdzDo(w, fi.absolutePath());
        kliknijPlik(w, fi.fileName());
        auto* opcja = dziecko<QCheckBox>(w, "CheckBox1");
        if (opcja->isVisible() && opcja->isChecked() != bezKoncaLinii)
            QTest::mouseClick(opcja, Qt::LeftButton, {}, QPoint(5, opcja->height() / 2));
        auto* przycisk = dziecko<TToolbarButton>(w, "BitBtn1");
        if (przycisk->isEnabled())
            QTest::mouseClick(przycisk, Qt::LeftButton);
        else
            static_cast<QDialog*>(w)->reject();
    };
}

// Any button by name: a push button or a flat button.
inline Modalne::Krok kliknij(const char* przycisk)
{
    return [przycisk](QWidget* w) { QTest::mouseClick(dziecko<QWidget>(w, przycisk), Qt::LeftButton); };
}

// A step for the code-page dialog: notes the item it preselects (-1 for
// none) in `strona`, then leaves it by `dalej`.
inline Modalne::Krok stronaKodowa(int& strona, Modalne::Krok dalej = kliknij("BitBtn3"))
{
    return [&strona, dalej](QWidget* w) {
        strona = dziecko<QComboBox>(w, "std_pl")->currentIndex();
        dalej(w);
    };
}

// A step that closes a dialog as Escape would (the conversion result window).
inline Modalne::Krok zamknij()
{
    return [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
}

} // namespace drv
