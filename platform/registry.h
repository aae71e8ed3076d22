#pragma once
// Our stand-in for the system registry: keys holding named string values,
// kept in small INI-style files. The current user's file is
// $XDG_CONFIG_HOME/wirgo/registry.ini (~/.config when the variable is unset
// or not absolute); the local machine's is registry.ini in the program folder.
//
// Keys, value names and values are bytes: any of the 256 survives, because
// the file escapes everything outside plain printable ASCII as %HH. Keys and
// names compare without regard to ASCII case, as the system registry does;
// a key's leading and trailing backslashes do not matter.
//
// Failure shows as false plus a short system text in `error`; a failed save
// leaves the old file as it was.
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace registry {

enum class Root { CurrentUser, LocalMachine };

// Where the file of `root` lives (it may not exist yet).
QString filePath(Root root);

// One registry file in memory.
class Store
{
public:
    // Reads `path`. A missing file is an empty store; a file that exists but
    // cannot be read gives false. Lines that make no sense are skipped.
    bool load(const QString& path, QString* error = nullptr);
    // Writes the whole store to `path` through a temporary file, creating the
    // folder when missing.
    bool save(const QString& path, QString* error = nullptr) const;
    // The same on the file of `root`; the current user's file is kept private
    // to its owner.
    bool load(Root root, QString* error = nullptr);
    bool save(Root root, QString* error = nullptr) const;

    // The file's text, and back. Parsing never fails.
    std::string toBytes() const;
    void fromBytes(std::string_view bytes);

    bool hasKey(std::string_view key) const;
    // Makes the key exist even without values.
    void createKey(std::string_view key);
    // Removes the key and its values; false when there was none.
    bool removeKey(std::string_view key);
    // Keys in file order, as first spelled.
    std::vector<std::string> keys() const;

    std::optional<std::string> value(std::string_view key, std::string_view name) const;
    void setValue(std::string_view key, std::string_view name, std::string_view value);
    bool removeValue(std::string_view key, std::string_view name);
    std::vector<std::string> valueNames(std::string_view key) const;

private:
    struct Entry
    {
        std::string name;
        std::string value;
    };
    struct Key
    {
        std::string name;
        std::vector<Entry> entries;
        std::unordered_map<std::string, size_t> byName; // folded name -> entry
    };
    Key* find(std::string_view key);
    const Key* find(std::string_view key) const;
    std::vector<Key> m_keys;
    std::unordered_map<std::string, size_t> m_byName; // folded key -> m_keys
};

// One value of one root; nullopt when the file, the key or the value is missing
// or the file cannot be read.
std::optional<std::string> readValue(Root root, std::string_view key, std::string_view name);
// Sets one value, keeping everything else in the file.
bool writeValue(Root root, std::string_view key, std::string_view name, std::string_view value,
                QString* error = nullptr);

} // namespace registry
