#include "convert/xml_dom.h"

#include "platform/codepage.h"

#include <QFile>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace xmldom {

namespace {

void quietGeneric(void*, const char*, ...) { }
void quietStructured(void*, xmlErrorPtr) { }

// Refuses every external DTD and entity, whatever its address.
xmlParserInputPtr noExternal(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

std::string trimmedMessage(const char* m)
{
    std::string s = m ? m : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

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

std::string Node::text() const
{
    if (!m_n || !m_n->children)
        return {};
    const _xmlNode* c = m_n->children;
    if (c->next || (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE))
        throw XmlError("Element \"" + name() + "\" holds more than a single piece of text");
    return cp::utf8ToCp1250(c->content ? reinterpret_cast<const char*>(c->content) : "");
}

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
        throw XmlError(cp::w(f.errorString()));
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        release();
        throw XmlError(cp::w(f.errorString()));
    }
    loadBytes(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void Document::loadBytes(std::string_view bytes)
{
    release();
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, quietGeneric);
    xmlSetStructuredErrorFunc(nullptr, quietStructured);
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(noExternal);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        xmlSetExternalEntityLoader(previous);
        throw XmlError("Out of memory");
    }
    // No entity substitution and no DTD loading: external entities stay
    // unresolved references, which text() refuses.
    const int options = XML_PARSE_NONET | XML_PARSE_NOCDATA;
    if (bytes.size() > size_t(INT32_MAX)) {
        xmlFreeParserCtxt(ctxt);
        xmlSetExternalEntityLoader(previous);
        throw XmlError("File is too large");
    }
    m_doc = xmlCtxtReadMemory(ctxt, bytes.data(), int(bytes.size()), nullptr, nullptr, options);
    std::string message;
    if (!m_doc || !ctxt->wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        message = e && e->message ? trimmedMessage(e->message) : "XML document is not well-formed";
        if (e && e->line > 0)
            message += " (line " + std::to_string(e->line) + ")";
        release();
    }
    xmlFreeParserCtxt(ctxt);
    xmlSetExternalEntityLoader(previous);
    if (!message.empty())
        throw XmlError(message);
}

Node Document::node() const
{
    return Node(reinterpret_cast<_xmlNode*>(m_doc));
}

} // namespace xmldom
