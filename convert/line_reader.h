#pragma once
// Reads the lines of a text file in pieces of fixed size, so a file of any
// size takes the memory of one piece and of its longest line. A line ends at
// CR LF, LF or a lone CR (old exports end lines either way); a last line
// without an end counts, a UTF-8 byte-order mark before the first is dropped. Nothing here throws: a read error ends
// the lines and shows in blad().
#include <QIODevice>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Told after every piece of a conversion's input how many of its bytes were
// read; false stops the conversion, which then writes nothing.
using PostepKonwersji = std::function<bool(qint64 przeczytane, qint64 rozmiar)>;

class CzytnikLinii
{
public:
    static constexpr qint64 kKawalek = 256 * 1024;

    // The device stays the caller's; it must be open for reading.
    explicit CzytnikLinii(QIODevice& zrodlo, qint64 kawalek = kKawalek);

    // The next line without its end, valid until the next call; false at the
    // end of the input or on a read error.
    bool nastepna(std::string_view& linia);

    // Bytes taken from the device so far: the progress of a long read.
    qint64 przeczytane() const { return m_przeczytane; }
    bool blad() const { return m_blad; }
    QString bladTekst() const { return m_d.errorString(); }

private:
    bool doczytaj();

    QIODevice& m_d;
    qint64 m_kawalek;
    std::string m_bufor;
    size_t m_poz = 0;
    std::string m_linia; // a line that runs across pieces
    qint64 m_przeczytane = 0;
    bool m_koniec = false;
    bool m_blad = false;
    // The last piece ended with CR: an LF opening the next one belongs to it.
    bool m_poCR = false;
};

// A line of nothing but blanks and control codes (bytes up to 32), as many
// exports end with: no record of any line-based format.
bool PustaLinia(std::string_view linia);

// `KodowanieZnakow` of a file as WykryjKodowaniePliku gives it for its
// bytes (a byte-order mark means UTF-8), read in pieces; nullopt with the
// system's text when the file cannot be read.
std::optional<int> KodowaniePliku(const QString& plik, QString* blad = nullptr);
