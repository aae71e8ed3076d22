#pragma once
// A small read-only XML DOM on libxml2: the document node, elements with
// their qualified names, children in document order, and element text as
// the program's Windows-1250 bytes. Documents declared UTF-8, UTF-16,
// Windows-1250 or ISO-8859-2 are decoded once, by the parser. Nothing is ever
// fetched: no external DTD or entity is loaded, from disk or network.
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlNode;
struct _xmlDoc;

namespace xmldom {

// What went wrong, so that the user can be told in Polish.
enum class BladXml {
    Inny, // not well-formed in another way
    Odczyt, // the file cannot be read
    PetlaEncji, // entities that expand into themselves or without end
    Kodowanie, // bytes not in the declared encoding, or an unknown one
    NiedomknietyElement, // an element left open (a cut file) or closed wrongly
    EncjaZewnetrzna, // a reference to an external entity (never fetched)
    Odwolanie, // a reference to an entity the reader does not expand
    NadmiarTresci, // elements or comments where text should be
    SprzeczneKodowanie, // a byte order mark (or UTF-16) and a declaration of another encoding
    ZnakNul, // a NUL, which XML never holds (a damaged file, or one filled up with zeros)
};

// The parser's English text, its kind and the line it names (0: none).
class XmlError : public std::runtime_error
{
public:
    explicit XmlError(const std::string& message, BladXml rodzaj = BladXml::Inny, int wiersz = 0)
        : std::runtime_error(message)
        , m_rodzaj(rodzaj)
        , m_wiersz(wiersz)
    {
    }
    // The encoding the file's first bytes show and the one its declaration
    // names, when they disagree.
    XmlError(const std::string& message, std::string poczatek, std::string deklaracja)
        : std::runtime_error(message)
        , m_rodzaj(BladXml::SprzeczneKodowanie)
        , m_wiersz(0)
        , m_poczatek(std::move(poczatek))
        , m_deklaracja(std::move(deklaracja))
    {
    }
    BladXml rodzaj() const { return m_rodzaj; }
    int wiersz() const { return m_wiersz; }
    const std::string& kodowaniePoczatku() const { return m_poczatek; }
    const std::string& kodowanieDeklaracji() const { return m_deklaracja; }

private:
    BladXml m_rodzaj;
    int m_wiersz;
    std::string m_poczatek;
    std::string m_deklaracja;
};

// Refuses a file whose byte order mark, or UTF-16 without one, disagrees
// with the encoding its declaration names ("UTF-8" mark, "ISO-8859-2"
// declared): the parser would take the declaration and read every letter
// wrong. `poczatek` is the file's first 4096 bytes, or all of a shorter one.
void SprawdzKodowaniePoczatku(std::string_view poczatek);

class Node
{
public:
    Node() = default;
    explicit Node(_xmlNode* n)
        : m_n(n)
    {
    }
    explicit operator bool() const { return m_n != nullptr; }
    bool isElement() const;
    // Qualified name as written ("p:przelewy"), UTF-8; empty for non-elements.
    std::string name() const;
    Node firstChild() const;
    Node nextSibling() const;
    // The first child element named exactly `name`.
    Node childElement(std::string_view name) const;
    // Text of an element holding at most one piece of text: "" without
    // children; XmlError for child elements, comments or entity references.
    // Windows-1250; a character it lacks is its plain letter ("ø" -> "o")
    // or sign, or else a blank.
    std::string text() const;

private:
    _xmlNode* m_n = nullptr;
};

class Document
{
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Replaces what the document held. XmlError with the parser's message
    // when the file cannot be read or is not well-formed XML.
    void load(const QString& path);
    void loadBytes(std::string_view bytes);
    void release();
    // The document node: its children are comments, processing
    // instructions, the document type and the root element.
    Node node() const;

private:
    _xmlDoc* m_doc = nullptr;
};

// Reads the file in pieces and hands every element named `child` directly
// under a root element named `root` to `element`, with the bytes of the file
// read so far and its size. The node holds only during the call: what was
// read before it is dropped, so memory stays that of one such element
// whatever the file's size. `element` returning false stops the reading.
// XmlError as Document::load, also from `element`.
void forEachChild(const QString& path, std::string_view root, std::string_view child,
                  const std::function<bool(Node element, qint64 read, qint64 size)>& element);

} // namespace xmldom
