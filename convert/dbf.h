#pragma once
// TqzDBF: our own reader and writer of version-3 DBF tables (header, field
// descriptors, fixed-length records with a deletion flag), with the header's
// lock byte, packing, per-field index files and the component's own
// attachment store. Values are the table's bytes, uninterpreted.
//
// Errors go to OnError / OnWarn; without a handler an error is thrown as
// DbfError and a warning is kept in LastWarning. Input/output failures of
// reads and writes are thrown as DbfError with the system's text.
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class DbfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class TSortByIndex { dbfAscending = 0, dbfDescending = 1, dbfAlternative = 2 };
// As stored in the descriptor: 0 a unique index, 1 one that allows repeated keys.
enum class TFieldReq { dbfUnique = 0, dbfDuplicates = 1 };
enum class TPostAct { dbfNew, dbfUpdate };

// One 32-byte field descriptor as stored.
struct TDbfField
{
    std::string Name; // upper case, at most 11 characters
    char Type = 'C'; // C D F L M N T
    int Length = 0; // 1..255
    int Places = 0;
    TFieldReq Req = TFieldReq::dbfUnique;
    TSortByIndex Sort = TSortByIndex::dbfAscending;
    std::string IdxName; // "NAME    EXT" as stored (blank-padded, no dot; no extension is "IDX"), or empty
    int Offset = 0; // position in the record, after the deletion flag
};

class TqzDBF
{
public:
    static constexpr int kMaxFields = 128;

    TqzDBF();
    ~TqzDBF();
    TqzDBF(const TqzDBF&) = delete;
    TqzDBF& operator=(const TqzDBF&) = delete;

    // Properties.
    void SetFileName(const std::string& name);
    const std::string& FileName() const { return m_fileName; }
    bool ReadOnly = false;
    bool SaveOnClose = false;
    bool StoreByIndex = false;
    bool ByIndex = false;
    void SetPassword(const std::string& p) { m_password = p; }
    std::string Password() const;
    bool FileIsOpen() const { return m_fd >= 0; }
    bool FileIsExist() const { return m_exists; }
    bool CurrentRecDeleted() const { return !m_buf.empty() && m_buf[0] == '*'; }
    std::string LastWarning;

    // Events.
    std::function<void(TqzDBF&, const std::string&)> OnError, OnWarn;
    std::function<void(TqzDBF&, int posit, std::string& name, char& what, int& len, int& places, std::string& idx,
                       TFieldReq& req, TSortByIndex& sort)>
        OnMakeFields;
    std::function<void(TqzDBF&, const std::string&fname, bool&confirm)> OnErase, OnOverwrite;
    std::function<void(TqzDBF&, std::vector<std::string>& entries)> OnAltSort;
    std::function<void(TqzDBF&, bool& cancel)> OnChange;
    std::function<void(TqzDBF&, bool& confirm)> OnDelete;
    std::function<void(TqzDBF&, std::string& pass)> OnPassword;
    std::function<void(TqzDBF&, bool isOpened)> OnOpened;
    std::function<void(TqzDBF&, std::string& fname)> OnAsSigned;
    std::function<void(TqzDBF&, int64_t position)> OnNavigate;
    std::function<void(TqzDBF&, const std::string& operation, int progress)> OnProgress;
    std::function<void(TqzDBF&, TPostAct status)> OnActualize;
    std::function<void(TqzDBF&, const std::string& idxName, const std::string& idxField, const std::string& key,
                       bool& accept, bool& cancel)>
        OnQuery;
    std::function<void(TqzDBF&)> OnAdded, OnChanged, OnDeleted, OnFound, OnErased, OnUpdate, OnClosed, OnLoaded;

    // Table.
    bool Open();
    void Close();
    void First();
    void Next();
    void ReadRecord(int64_t n);
    // 0 written, 1 locked by another writer, 2 cancelled, 3 not writable.
    int WriteRecord(int64_t n);
    bool Append();
    // 0 deleted, 1 locked or refused, 3 not writable.
    int Delete(int64_t n);
    void Post();
    int64_t GetRecordCount() const { return m_count; }
    int64_t CurrentRecord() const { return m_current; }
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    bool HasField(std::string_view name) const { return findField(name) != nullptr; }

    // Fields of the record buffer.
    std::string GetFieldValue(std::string_view name) const;
    std::string GetFieldByName(std::string_view name) const;
    void SetFieldByName(std::string_view name, std::string_view text);
    bool GetFieldDescriptor(int number, TDbfField& out);

    // Creating.
    bool DefineField(int number, const std::string& name, char type, int length, int places,
                     const std::string& idxFile = {}, TSortByIndex sort = TSortByIndex::dbfAscending,
                     TFieldReq req = TFieldReq::dbfUnique);
    // `codePage` as a number (852, 1250, ...), written as the language byte.
    bool CreateTable(const std::string& fileName, int dataLength, int codePage, int fieldCount);

    // Header lock byte.
    bool Lock();
    void Unlock();
    bool IsLocked();
    void DropMdx();

    // Index files.
    bool UpdateIndexes(int64_t n);
    void DeleteFromIndexes(int64_t n);
    bool MakeIndex(const std::string& idxFile, const std::string& fieldName);
    void Find(const std::string& idxName, const std::string& fieldName);
    void ReIndex();

    // Attachment store "<table>.DBT".
    bool StoreMemoFile(int64_t n, const std::string& file);
    bool ExtractMemoFile(int64_t n, const std::string& target);
    bool DeleteMemoFile(int64_t n);

    bool Pack();

    void Error(const std::string& msg);
    void Warn(const std::string& msg);

    static uint8_t LanguageByte(int codePage);

private:
    const TDbfField* findField(std::string_view name) const;
    bool writable() const { return FileIsOpen() && !ReadOnly; }
    void readAt(int64_t pos, void* data, size_t n, size_t* got = nullptr);
    void writeAt(int64_t pos, const void* data, size_t n);
    void stampDate();
    int64_t fileSize() const;
    std::string companion(const std::string& storedIdx) const;
    std::string memoPath() const;
    std::vector<std::pair<std::string, uint32_t>> readIndex(const std::string& path, int keyLen, bool& ok);
    bool writeIndex(const std::string& path, const std::vector<std::pair<std::string, uint32_t>>& entries, int keyLen);
    std::string keyOf(const TDbfField& f) const;

    std::string m_fileName;
    std::string m_password;
    bool m_exists = false;
    int m_fd = -1;
    bool m_written = false;
    std::array<uint8_t, 32> m_header{};
    int64_t m_headerLen = 0;
    int64_t m_recLen = 0;
    int64_t m_count = 0;
    int64_t m_current = 0;
    std::vector<TDbfField> m_fields;
    std::string m_buf; // the record buffer, flag byte first

    // Read-ahead window over the records, so reading is not a call per record.
    std::string m_cache;
    int64_t m_cachePos = -1;

    std::vector<TDbfField> m_defs; // DefineField's descriptors for CreateTable
};
