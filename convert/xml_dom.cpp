#include "convert/xml_dom.h"

#include "convert/input_encoding.h"
#include "platform/codepage.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

namespace xmldom {

namespace {

void quietGeneric(void*, const char*, ...) { }
void quietStructured(void*, xmlErrorPtr) { }

// Refuses every external DTD and entity, whatever its address.
xmlParserInputPtr noExternal(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

BladXml rodzaj(const xmlError* e)
{
    if (!e)
        return BladXml::Inny;
    switch (e->code) {
    case XML_ERR_ENTITY_LOOP:
        return BladXml::PetlaEncji;
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_ENCODING_NAME:
    case XML_ERR_MISSING_ENCODING:
    case XML_I18N_NO_NAME:
    case XML_I18N_NO_HANDLER:
    case XML_I18N_EXCESS_HANDLER:
    case XML_I18N_CONV_FAILED:
    case XML_I18N_NO_OUTPUT:
        return BladXml::Kodowanie;
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_TAG_NAME_MISMATCH:
    case XML_ERR_LTSLASH_REQUIRED:
        return BladXml::NiedomknietyElement;
    case XML_ERR_ENTITY_IS_EXTERNAL:
        return BladXml::EncjaZewnetrzna;
    case XML_ERR_INVALID_CHAR: {
        // The parser reports bytes that are not UTF-8 as a bad character.
        const std::string m = e->message ? e->message : "";
        if (m.find("UTF-8") != std::string::npos || m.find("encoding") != std::string::npos)
            return BladXml::Kodowanie;
        return BladXml::Inny;
    }
    default:
        return BladXml::Inny;
    }
}

std::string trimmedMessage(const char* m)
{
    std::string s = m ? m : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

constexpr size_t kPoczatek = 4096;

// The encoding's name in the declaration at the start of `tekst` (ASCII
// already), or "" when there is none.
std::string zadeklarowane(std::string_view tekst, bool calyPoczatek)
{
    if (tekst.substr(0, 5) != "<?xml" || tekst.size() < 6 || !isspace(static_cast<unsigned char>(tekst[5])))
        return {};
    const size_t koniec = tekst.find("?>");
    if (koniec == std::string_view::npos) {
        // Not one real file has a declaration this long; unchecked, it could
        // still name another encoding.
        if (calyPoczatek)
            throw XmlError("The XML declaration does not end within the file's first " + std::to_string(kPoczatek)
                               + " bytes",
                           BladXml::Kodowanie);
        return {};
    }
    const std::string_view deklaracja = tekst.substr(0, koniec);
    size_t p = deklaracja.find("encoding");
    if (p == std::string_view::npos)
        return {};
    p += 8;
    auto odstep = [&] {
        while (p < deklaracja.size() && isspace(static_cast<unsigned char>(deklaracja[p])))
            ++p;
    };
    odstep();
    if (p >= deklaracja.size() || deklaracja[p] != '=')
        return {};
    ++p;
    odstep();
    if (p >= deklaracja.size() || (deklaracja[p] != '"' && deklaracja[p] != '\''))
        return {};
    const char cudzyslow = deklaracja[p++];
    const size_t zamkniecie = deklaracja.find(cudzyslow, p);
    if (zamkniecie == std::string_view::npos)
        return {};
    const std::string_view nazwa = deklaracja.substr(p, zamkniecie - p);
    // Not a name at all: the parser refuses it.
    if (nazwa.empty() || nazwa.size() > 40 || std::any_of(nazwa.begin(), nazwa.end(), [](char z) {
            return !isalnum(static_cast<unsigned char>(z)) && z != '.' && z != '_' && z != '-';
        }))
        return {};
    return std::string(nazwa);
}

std::string wielkie(std::string s)
{
    for (char& z : s)
        z = static_cast<char>(toupper(static_cast<unsigned char>(z)));
    return s;
}

} // namespace

void SprawdzKodowaniePoczatku(std::string_view b)
{
    // What the first bytes show: a mark, or "<?" in UTF-16 without one.
    std::string poczatek;
    size_t od = 0;
    int utf16 = 0; // 1 little-endian, 2 big-endian
    if (b.substr(0, 3) == "\xEF\xBB\xBF") {
        poczatek = "UTF-8 (BOM)";
        od = 3;
    } else if (b.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)
               || b.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) {
        return; // UTF-32: the parser's own affair
    } else if (b.substr(0, 2) == "\xFF\xFE") {
        poczatek = "UTF-16LE (BOM)";
        od = 2;
        utf16 = 1;
    } else if (b.substr(0, 2) == "\xFE\xFF") {
        poczatek = "UTF-16BE (BOM)";
        od = 2;
        utf16 = 2;
    } else if (b.substr(0, 4) == std::string_view("<\0?\0", 4)) {
        poczatek = "UTF-16LE";
        utf16 = 1;
    } else if (b.substr(0, 4) == std::string_view("\0<\0?", 4)) {
        poczatek = "UTF-16BE";
        utf16 = 2;
    } else {
        return; // 8-bit or UTF-8 as declared
    }
    // The declaration is ASCII whatever the encoding.
    std::string tekst;
    bool caly = true; // the head read holds only declaration characters
    for (size_t i = od; i < b.size();) {
        unsigned kod;
        if (utf16) {
            if (i + 1 >= b.size())
                break;
            const auto lo = static_cast<unsigned char>(b[utf16 == 1 ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(b[utf16 == 1 ? i + 1 : i]);
            kod = hi << 8 | lo;
            i += 2;
        } else {
            kod = static_cast<unsigned char>(b[i++]);
        }
        if (kod == 0 || kod > 0x7E) {
            caly = false;
            break;
        }
        tekst += static_cast<char>(kod);
    }
    const std::string nazwa = zadeklarowane(tekst, caly && b.size() >= kPoczatek);
    if (nazwa.empty())
        return; // no declaration of an encoding: the mark decides
    const std::string n = wielkie(nazwa);
    const bool zgodne = utf16 == 0 ? n == "UTF-8" || n == "UTF8"
                                   : n == "UTF-16" || n == "UTF16" || n == (utf16 == 1 ? "UTF-16LE" : "UTF-16BE");
    if (!zgodne)
        throw XmlError("The file begins as " + poczatek + " but its declaration names the encoding \"" + nazwa + "\"",
                       poczatek, nazwa);
}

bool Node::isElement() const
{
    return m_n && m_n->type == XML_ELEMENT_NODE;
}

std::string Node::name() const
{
    if (!isElement() || !m_n->name)
        return {};
    std::string s;
    if (m_n->ns && m_n->ns->prefix) {
        s = reinterpret_cast<const char*>(m_n->ns->prefix);
        s += ':';
    }
    s += reinterpret_cast<const char*>(m_n->name);
    return s;
}

Node Node::firstChild() const
{
    return Node(m_n ? m_n->children : nullptr);
}

Node Node::nextSibling() const
{
    return Node(m_n ? m_n->next : nullptr);
}

Node Node::childElement(std::string_view want) const
{
    for (Node c = firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.name() == want)
            return c;
    return Node();
}

namespace {

const xmlEntity* encja(const _xmlNode* ref)
{
    return ref->doc ? xmlGetDocEntity(ref->doc, ref->name) : nullptr;
}

bool zewnetrzna(const xmlEntity* e)
{
    return e && (e->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY || e->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY);
}

// The first reference among the nodes to an external entity, also through
// the entities they refer to (the parser has refused loops).
const _xmlNode* odwolanieZewnetrzne(const _xmlNode* n, int glebokosc)
{
    if (glebokosc > 40)
        return nullptr;
    for (; n; n = n->next) {
        if (n->type != XML_ENTITY_REF_NODE)
            continue;
        const xmlEntity* e = encja(n);
        if (zewnetrzna(e))
            return n;
        if (e && odwolanieZewnetrzne(e->children, glebokosc + 1))
            return n;
    }
    return nullptr;
}

} // namespace

std::string Node::text() const
{
    if (!m_n || !m_n->children)
        return {};
    const _xmlNode* c = m_n->children;
    const int wiersz = static_cast<int>(xmlGetLineNo(m_n));
    // An entity the reader does not expand says so, beside text or alone.
    if (const _xmlNode* ref = odwolanieZewnetrzne(c, 0)) {
        const std::string nazwa = ref->name ? reinterpret_cast<const char*>(ref->name) : "";
        const xmlEntity* e = encja(ref);
        const char* adres = e && e->SystemID ? reinterpret_cast<const char*>(e->SystemID) : "";
        throw XmlError("Element \"" + name() + "\" refers to the external entity \"" + nazwa + "\""
                           + (*adres ? " (" + std::string(adres) + ")" : std::string()) + ", not read",
                       BladXml::EncjaZewnetrzna, wiersz);
    }
    for (const _xmlNode* n = c; n; n = n->next)
        if (n->type == XML_ENTITY_REF_NODE) {
            const std::string nazwa = n->name ? reinterpret_cast<const char*>(n->name) : "";
            throw XmlError("Element \"" + name() + "\" refers to the entity \"" + nazwa + "\"", BladXml::Odwolanie,
                           wiersz);
        }
    if (c->next || (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE))
        throw XmlError("Element \"" + name() + "\" holds more than a single piece of text", BladXml::NadmiarTresci,
                       wiersz);
    // What Windows-1250 lacks becomes its plain letter or a blank, as in the
    // text exports: "Søren", never "S?ren".
    return Utf8NaStrone(c->content ? reinterpret_cast<const char*>(c->content) : "", cp::Page::Cp1250);
}

namespace {

struct Input
{
    QFile file;
    qint64 read = 0;
};

int readInput(void* context, char* buffer, int length)
{
    auto* in = static_cast<Input*>(context);
    const qint64 n = in->file.read(buffer, length);
    if (n < 0)
        return -1;
    in->read += n;
    return static_cast<int>(n);
}

int closeInput(void*)
{
    return 0;
}

// The error the parser stopped on, as Document::load words it.
struct ParseError
{
    std::string message;
    int line = 0;
    BladXml kind = BladXml::Inny;
    bool seen = false;
};

void keepError(void* context, xmlErrorPtr e)
{
    if (!e || e->level < XML_ERR_ERROR || (e->level == XML_ERR_ERROR && e->domain != XML_FROM_PARSER))
        return;
    auto* p = static_cast<ParseError*>(context);
    // The first fault is the one the parse stopped on; what follows comes
    // of reading on past it.
    if (p->seen)
        return;
    p->seen = true;
    p->message = e->message ? trimmedMessage(e->message) : std::string();
    p->line = e->line;
    p->kind = rodzaj(e);
    // Where the parser stands tells more than its words: a NUL it is
    // looking at, or elements still open when the file ended ("extra
    // content at the end" to a parser fed in pieces).
    const auto* ctxt = e->domain == XML_FROM_PARSER ? static_cast<const xmlParserCtxt*>(e->ctxt) : nullptr;
    if (!ctxt)
        return;
    const xmlParserInput* in = ctxt->input;
    if (in && in->cur && in->end && in->cur < in->end && *in->cur == 0)
        p->kind = BladXml::ZnakNul;
    else if (e->code == XML_ERR_DOCUMENT_END && ctxt->nameNr > 0)
        p->kind = BladXml::NiedomknietyElement;
}

// The loader of external entities is the library's one global: put back on
// every way out.
class NoExternalLoader
{
public:
    NoExternalLoader()
        : m_previous(xmlGetExternalEntityLoader())
    {
        xmlSetExternalEntityLoader(noExternal);
    }
    ~NoExternalLoader() { xmlSetExternalEntityLoader(m_previous); }
    NoExternalLoader(const NoExternalLoader&) = delete;
    NoExternalLoader& operator=(const NoExternalLoader&) = delete;

private:
    xmlExternalEntityLoader m_previous;
};

struct FreeReader
{
    void operator()(xmlTextReaderPtr r) const { xmlFreeTextReader(r); }
};

struct FreeContext
{
    void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

// Sends every error of the library to `error` while it lives.
class ErrorSink
{
public:
    explicit ErrorSink(ParseError* error) { xmlSetStructuredErrorFunc(error, keepError); }
    ~ErrorSink() { xmlSetStructuredErrorFunc(nullptr, quietStructured); }
    ErrorSink(const ErrorSink&) = delete;
    ErrorSink& operator=(const ErrorSink&) = delete;
};

// The error the parse stopped on, as the user is told it.
[[noreturn]] void zglos(const ParseError& error)
{
    std::string message = error.message.empty() ? "XML document is not well-formed" : error.message;
    if (error.line > 0)
        message += " (line " + std::to_string(error.line) + ")";
    throw XmlError(message, error.kind, error.line);
}

} // namespace

Document::Document() = default;

Document::~Document()
{
    release();
}

void Document::release()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
    m_doc = nullptr;
}

void Document::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        release();
        throw XmlError(cp::w(f.errorString()), BladXml::Odczyt);
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        release();
        throw XmlError(cp::w(f.errorString()), BladXml::Odczyt);
    }
    loadBytes(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void Document::loadBytes(std::string_view bytes)
{
    release();
    SprawdzKodowaniePoczatku(bytes.substr(0, kPoczatek));
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, quietGeneric);
    const NoExternalLoader loader;
    // Fed in pieces, as the streamed reader is: read in one block, the
    // library takes NUL bytes after the root for the end of the file, and
    // refuses a long name that crosses the edge of its decoded buffer.
    std::unique_ptr<xmlParserCtxt, FreeContext> ctxt(xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr));
    if (!ctxt)
        throw XmlError("Out of memory");
    // No entity substitution and no DTD loading: external entities stay
    // unresolved references, which text() refuses.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOCDATA);
    ParseError error;
    {
        // Errors of decoding come without the parser's context: all go here.
        const ErrorSink sink(&error);
        constexpr size_t kKawalek = 1 << 16;
        for (size_t od = 0; od < bytes.size() && !error.seen; od += kKawalek) {
            const std::string_view kawalek = bytes.substr(od, kKawalek);
            xmlParseChunk(ctxt.get(), kawalek.data(), static_cast<int>(kawalek.size()), 0);
        }
        if (!error.seen)
            xmlParseChunk(ctxt.get(), nullptr, 0, 1);
    }
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    if (doc && ctxt->wellFormed && !error.seen) {
        m_doc = doc;
        return;
    }
    if (doc)
        xmlFreeDoc(doc);
    zglos(error);
}

void forEachChild(const QString& path, std::string_view root, std::string_view child,
                  const std::function<bool(Node, qint64, qint64)>& element)
{
    Input in;
    in.file.setFileName(path);
    if (!in.file.open(QIODevice::ReadOnly))
        throw XmlError(cp::w(in.file.errorString()), BladXml::Odczyt);
    const qint64 size = in.file.size();
    const QByteArray poczatek = in.file.peek(static_cast<qint64>(kPoczatek));
    SprawdzKodowaniePoczatku(std::string_view(poczatek.constData(), size_t(poczatek.size())));
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, quietGeneric);
    const NoExternalLoader loader;
    ParseError error;
    // Errors of decoding come without the reader: all go to `error`.
    const ErrorSink sink(&error);
    // The options of Document::load: no entity substitution, no DTD loading.
    std::unique_ptr<xmlTextReader, FreeReader> reader(
        xmlReaderForIO(readInput, closeInput, &in, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOCDATA));
    if (!reader)
        throw XmlError("Out of memory");
    xmlTextReaderSetStructuredErrorHandler(reader.get(), keepError, &error);
    bool inRoot = false;
    int ret = xmlTextReaderRead(reader.get());
    while (ret == 1 && !error.seen) {
        const int type = xmlTextReaderNodeType(reader.get());
        if (type == XML_READER_TYPE_ELEMENT) {
            const auto* n = reinterpret_cast<const char*>(xmlTextReaderConstName(reader.get()));
            const std::string_view name = n ? n : "";
            const int depth = xmlTextReaderDepth(reader.get());
            if (depth == 0) {
                inRoot = name == root;
            } else if (depth == 1 && inRoot && name == child) {
                _xmlNode* node = xmlTextReaderExpand(reader.get());
                if (!node) {
                    ret = -1;
                    break;
                }
                if (!element(Node(node), in.read, size))
                    return;
            }
            // Elements that are not wanted are passed over whole (still
            // parsed, so a fault inside them is found).
            if (depth >= 1 || !inRoot) {
                ret = xmlTextReaderNext(reader.get());
                continue;
            }
        }
        ret = xmlTextReaderRead(reader.get());
    }
    if (ret < 0 || error.seen) {
        if (in.file.error() != QFileDevice::NoError)
            throw XmlError(cp::w(in.file.errorString()), BladXml::Odczyt);
        zglos(error);
    }
}

Node Document::node() const
{
    return Node(reinterpret_cast<_xmlNode*>(m_doc));
}

} // namespace xmldom
