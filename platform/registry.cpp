/*
 * Keeps one INI-style registry file in memory as an ordered list of keys, each holding an ordered
 * list of entries, with hash indexes from ASCII-folded names to positions in both lists. load
 * passes the file's bytes to fromBytes, which rebuilds everything through createKey and setValue;
 * save writes toBytes through atomicfile. Every lookup goes through find, which strips edge
 * backslashes and folds case. Any erase shifts positions, so the index of that list must then be
 * rebuilt. readValue and writeValue each wrap one load with a lookup, or with a set and a save.
 */
#include "platform/registry.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace registry {
namespace {

// Only A to Z are folded, so bytes above 127 keep their case and compare as different.
unsigned char lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Keys and names are looked up by their ASCII-folded form, so a file of many
// keys loads in linear time.
std::string folded(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(lower(static_cast<unsigned char>(c)));
    return out;
}

// emplace keeps the first position when two names fold alike.
template <class List, class NameOf> std::unordered_map<std::string, size_t> indexOf(const List& l, NameOf nameOf)
{
    std::unordered_map<std::string, size_t> m;
    m.reserve(l.size());
    for (size_t i = 0; i < l.size(); ++i)
        m.emplace(folded(nameOf(l[i])), i);
    return m;
}

// "\\Software\\X\\" becomes "Software\\X". Inner backslashes stay.
std::string_view normalizedKey(std::string_view key)
{
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return key;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // A trailing '\r' is stripped too, so lines ending in CRLF parse like lines ending in LF.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Keeps the file plain ASCII and every line's structure intact: control
// bytes, bytes above 127, '%' and edge blanks always; in keys and names also
// the characters the line syntax uses.
std::string escape(std::string_view s, bool keyOrName)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        // Both ends count as edges, so one byte is both first and last. Example: escape(" a=b",
        // true) gives "%20a%3Db", because the leading blank is an edge and '=' is syntax.
        const bool edge = i == 0 || i + 1 == s.size();
        // ';' and '#' matter only at the start, where fromBytes would take the line for a comment.
        // Values never begin a line, so they need neither.
        const bool syntax = keyOrName && (b == '=' || b == '[' || b == ']' || (i == 0 && (b == ';' || b == '#')));
        if (b < 0x20 || b >= 0x7F || b == '%' || (edge && (b == ' ' || b == '\t')) || syntax) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A '%' not followed by two hex digits stands for itself, so hand-edited
// files still load.
std::string unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must be present. Example: "%41%zz" gives "A%zz", and a "%4" at the end is
        // kept as it is.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hexDigit(s[i + 1]);
            const int lo = hexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

QString filePath(Root root)
{
    if (root == Root::LocalMachine)
        return paths::inProgramFolder(QStringLiteral("registry.ini"));
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir(base).filePath(QStringLiteral("wirgo/registry.ini"));
}

bool Store::load(const QString& path, QString* error)
{
    // The store is cleared first, so a missing file leaves it empty rather than holding what was
    // loaded before.
    m_keys.clear();
    m_byName.clear();
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // A read error after a successful open also fails, and the store stays empty.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    fromBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return true;
}

bool Store::save(const QString& path, QString* error) const
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create folder ") + folder;
        return false;
    }
    return atomicfile::write(path, toBytes(), error);
}

bool Store::load(Root root, QString* error)
{
    return load(filePath(root), error);
}

bool Store::save(Root root, QString* error) const
{
    const QString path = filePath(root);
    if (!save(path, error))
        return false;
    // The password lives here; other users have no business reading it.
    if (root == Root::CurrentUser)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

std::string Store::toBytes() const
{
    std::string out;
    for (const Key& k : m_keys) {
        // A blank line separates key sections. Every line ends with '\n', and an empty store gives
        // empty text.
        if (!out.empty())
            out += '\n';
        out += '[' + escape(k.name, true) + "]\n";
        for (const Entry& e : k.entries)
            out += escape(e.name, true) + '=' + escape(e.value, false) + '\n';
    }
    return out;
}

void Store::fromBytes(std::string_view bytes)
{
    m_keys.clear();
    m_byName.clear();
    std::optional<std::string> current;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        // The last line is read even without a final newline, because end then becomes the size.
        // pos then passes the end, which ends the loop.
        const std::string_view line = trimmed(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']') {
                // This existing comment also covers the rest: current stays empty until the next
                // good header.
                current.reset(); // values under a broken header belong nowhere
                continue;
            }
            current = unescape(trimmed(line.substr(1, line.size() - 2)));
            createKey(*current);
            continue;
        }
        // Only the first '=' splits the line, so a value may contain '='. Lines before any header,
        // or lines without '=', are skipped.
        const size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        setValue(*current, unescape(trimmed(line.substr(0, eq))), unescape(trimmed(line.substr(eq + 1))));
    }
}

Store::Key* Store::find(std::string_view key)
{
    // The returned pointer points into m_keys, so a later push_back in createKey can leave it
    // dangling.
    const auto it = m_byName.find(folded(normalizedKey(key)));
    return it == m_byName.end() ? nullptr : &m_keys[it->second];
}

const Store::Key* Store::find(std::string_view key) const
{
    // find changes nothing, so the const_cast only shares the lookup.
    return const_cast<Store*>(this)->find(key);
}

bool Store::hasKey(std::string_view key) const
{
    return find(key) != nullptr;
}

void Store::createKey(std::string_view key)
{
    if (find(key))
        return;
    // The key keeps the spelling it had when first created. Later spellings that differ only in
    // case find this key.
    m_keys.push_back(Key{std::string(normalizedKey(key)), {}, {}});
    m_byName.emplace(folded(m_keys.back().name), m_keys.size() - 1);
}

bool Store::removeKey(std::string_view key)
{
    const Key* k = find(key);
    if (!k)
        return false;
    // The pointer difference gives the index. Later keys then shift down one place, so the whole
    // map is rebuilt.
    m_keys.erase(m_keys.begin() + (k - m_keys.data()));
    m_byName = indexOf(m_keys, [](const Key& x) -> const std::string& { return x.name; });
    return true;
}

std::vector<std::string> Store::keys() const
{
    std::vector<std::string> out;
    for (const Key& k : m_keys)
        out.push_back(k.name);
    return out;
}

std::optional<std::string> Store::value(std::string_view key, std::string_view name) const
{
    if (const Key* k = find(key))
        if (const auto it = k->byName.find(folded(name)); it != k->byName.end())
            return k->entries[it->second].value;
    return std::nullopt;
}

void Store::setValue(std::string_view key, std::string_view name, std::string_view value)
{
    createKey(key);
    Key* k = find(key);
    // The next entry index is offered. When the folded name already exists, only the value is
    // replaced and the first spelling stays. Otherwise the entry is appended at that index.
    const auto [it, added] = k->byName.emplace(folded(name), k->entries.size());
    if (!added) {
        k->entries[it->second].value = std::string(value);
        return;
    }
    k->entries.push_back(Entry{std::string(name), std::string(value)});
}

bool Store::removeValue(std::string_view key, std::string_view name)
{
    Key* k = find(key);
    if (!k)
        return false;
    const auto it = k->byName.find(folded(name));
    if (it == k->byName.end())
        return false;
    // Erasing shifts the later entries, so byName is rebuilt from scratch.
    k->entries.erase(k->entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    k->byName = indexOf(k->entries, [](const Entry& e) -> const std::string& { return e.name; });
    return true;
}

std::vector<std::string> Store::valueNames(std::string_view key) const
{
    std::vector<std::string> out;
    if (const Key* k = find(key))
        for (const Entry& e : k->entries)
            out.push_back(e.name);
    return out;
}

std::optional<std::string> readValue(Root root, std::string_view key, std::string_view name)
{
    Store s;
    // A missing file loads as an empty store, so it also ends in nullopt, through value.
    if (!s.load(root))
        return std::nullopt;
    return s.value(key, name);
}

bool writeValue(Root root, std::string_view key, std::string_view name, std::string_view value, QString* error)
{
    Store s;
    // A file we cannot read is not overwritten: that would lose its other values.
    if (!s.load(root, error))
        return false;
    s.setValue(key, name, value);
    return s.save(root, error);
}

} // namespace registry
