/*
 * Implements TqzDBF, a table over a DBF file held open through a POSIX descriptor. Open checks the
 * header and field descriptors against the file size. ReadRecord copies one record into m_buf
 * through a read-ahead cache, the field getters and setters work on that buffer, and WriteRecord,
 * Append and Delete write it back while byte 14 of the header is set as a lock, then stamp the
 * header date. Companion index files and the .DBT attachment store are rewritten or appended
 * beside the table, and Pack rebuilds all three. The On... callbacks let the owner confirm, cancel
 * or observe each step, and Error throws DbfError when OnError is not set.
 */
#include "convert/dbf.h"

#include "platform/clock.h"

#include <QDate>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// ReadRecord reads up to this many bytes of consecutive records at once, and never less than one
// record.
constexpr int64_t kCacheSize = 1 << 20;
// 4 + 3 + 1 + 4 + 8 = 20 bytes, followed directly by the attachment's data bytes.
constexpr size_t kMemoEntry = 20; // u32 record, 3 ext, live byte, u32 length, f64 date

// Little-endian: bytes 01 02 00 00 give 0x0201 = 513.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The inverse of le32: the low byte goes first.
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Only a-z are folded, so bytes above 0x7F (code-page letters) stay as they are.
std::string upperAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return r;
}

// Trims blanks and NULs: foreign writers pad with either.
std::string_view trimBlanks(std::string_view s)
{
    // Only space and NUL count here, unlike bajty::Przytniete, which also strips every control
    // byte.
    auto pad = [](char c) { return c == ' ' || c == '\0'; };
    while (!s.empty() && pad(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && pad(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string sysText()
{
    // Reads errno when called, so it has to come straight after the failing call, before anything
    // else can change errno.
    return std::strerror(errno);
}

// A file of that name in the folder, found regardless of letter case.
std::string findInFolder(const fs::path& folder, const std::string& name)
{
    // Errors from exists and from the directory scan are swallowed through ec. With no match, the
    // exact path is returned anyway, so a caller that creates the file gets the name in the case
    // it asked for.
    std::error_code ec;
    const fs::path exact = folder / name;
    if (fs::exists(exact, ec))
        return exact.string();
    const std::string want = upperAscii(name);
    // An empty parent (a bare file name) means the current directory.
    for (const auto& e : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec))
        if (upperAscii(e.path().filename().string()) == want)
            return e.path().string();
    return exact.string();
}

// Writes a whole file beside its target and renames it into place.
bool replaceFile(const std::string& path, const std::string& tempPath, std::string_view bytes)
{
    // The target is untouched until the final rename, so a failed write leaves the old file whole
    // and only the temporary is removed.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A zero-byte write counts as a failure, so the loop cannot spin forever.
        if (w <= 0) {
            ::close(fd);
            ::unlink(tempPath.c_str());
            return false;
        }
        done += size_t(w);
    }
    // fsync runs before the rename so the new name never points at data that is not yet on disk.
    const bool ok = ::fsync(fd) == 0 && ::close(fd) == 0;
    if (!ok || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    return true;
}

bool readWhole(const std::string& path, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On a read error, out may keep the bytes read so far while the function returns false.
    out.clear();
    char b[65536];
    for (;;) {
        const ssize_t r = ::read(fd, b, sizeof b);
        if (r < 0) {
            ::close(fd);
            return false;
        }
        if (r == 0)
            break;
        out.append(b, size_t(r));
    }
    ::close(fd);
    return true;
}

bool plainFileName(std::string_view s)
{
    // Printable ASCII with no slash of either kind; an empty string passes, which is how "no
    // index" is accepted.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '/' && c != '\\'; });
}

bool goodField(std::string_view name, char type, int length, int places, std::string_view idx)
{
    // Lengths and places must fit the single descriptor byte each (1..255 and 0..255).
    return plainFileName(idx) && !name.empty() && length > 0 && length <= 255 && places >= 0 && places <= 255
        && type != '\0' && std::string_view("CDFLMNT").find(type) != std::string_view::npos;
}

// Days since 1899-12-30, the date numbering of the attachment store.
double dayCount(time_t t)
{
    // 25569 is the day count of 1970-01-01, so t = 86400 (one day after the Unix epoch) gives
    // 25570.0.
    return double(t) / 86400.0 + 25569.0;
}
// A stored day count outside the years 1900..9999 (or no number at all)
// gives no date.
std::optional<time_t> fromDayCount(double d)
{
    // The negated form makes NaN fail as well, because every comparison with NaN is false.
    if (!(d >= 0.0 && d <= 2958465.0))
        return std::nullopt;
    return time_t((d - 25569.0) * 86400.0);
}

} // namespace

TqzDBF::TqzDBF() = default;

TqzDBF::~TqzDBF()
{
    // Close can throw. Any exception is swallowed here, since an exception leaving a destructor
    // would terminate the program.
    if (FileIsOpen()) {
        try {
            Close();
        } catch (...) {
        }
    }
}

void TqzDBF::SetFileName(const std::string& name)
{
    // Closing first keeps the new name from being paired with the old file's descriptor.
    if (FileIsOpen())
        Close();
    m_fileName = name;
    if (OnAsSigned)
        OnAsSigned(*this, m_fileName);
    // The name keeps its case: Linux names are case-sensitive.
    std::error_code ec;
    // m_exists is refreshed for DropMdx, which acts on a closed table only when the file is there.
    m_exists = fs::is_regular_file(m_fileName, ec);
}

std::string TqzDBF::Password() const
{
    // Returns a lower-cased copy. Open compares against the stored m_password as given, not
    // against this.
    std::string p = m_password;
    for (char& c : p)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return p;
}

void TqzDBF::Error(const std::string& msg)
{
    // With a handler the error is only reported and the caller goes on to its own false return.
    // Without one, DbfError is thrown and that return is never reached.
    if (OnError)
        OnError(*this, msg);
    else
        throw DbfError(msg);
}

void TqzDBF::Warn(const std::string& msg)
{
    // Warnings never throw. The text stays readable in LastWarning after the handler runs.
    LastWarning = msg;
    if (OnWarn)
        OnWarn(*this, msg);
}

uint8_t TqzDBF::LanguageByte(int codePage)
{
    // The header's language byte (offset 29) for a code page. 852 gives 0x64 and 1250 gives 0xC8,
    // the bytes StronaBajtuJezyka reads back; any page not listed gives 0.
    switch (codePage) {
    case 437:
        return 0x01;
    case 850:
        return 0x02;
    case 852:
        return 0x64;
    case 865:
        return 0x66;
    case 866:
        return 0x65;
    case 895:
        return 0x68;
    case 1250:
        return 0xC8;
    case 1251:
        return 0xC9;
    case 1252:
        return 0x03;
    default:
        return 0x00;
    }
}

int64_t TqzDBF::fileSize() const
{
    struct stat st;
    // Throws rather than returning a size, so Open's try block turns a failed fstat into a refused
    // table.
    if (::fstat(m_fd, &st) != 0)
        throw DbfError(sysText());
    return st.st_size;
}

void TqzDBF::readAt(int64_t pos, void* data, size_t n, size_t* got)
{
    // EINTR is retried. If got is given, a short read at end of file is reported through it;
    // without got, a short read throws.
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(m_fd, static_cast<char*>(data) + done, n - done, pos + int64_t(done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw DbfError(sysText());
        }
        if (r == 0)
            break;
        done += size_t(r);
    }
    if (got)
        *got = done;
    else if (done != n)
        throw DbfError("Read beyond end of file");
}

void TqzDBF::writeAt(int64_t pos, const void* data, size_t n)
{
    // Any write may overlap the cached window, so the cache is dropped before the bytes change.
    m_cachePos = -1;
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::pwrite(m_fd, static_cast<const char*>(data) + done, n - done, pos + int64_t(done));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            throw DbfError(sysText());
        }
        done += size_t(w);
    }
    // m_written tells Close to add the end mark and stamp the date. Lock and Unlock restore it
    // afterwards, so a lock alone does not count as a change.
    m_written = true;
}

void TqzDBF::stampDate()
{
    const QDate d = clk::today();
    // The year is kept as two digits: a year ending in 07 is stored as 7.
    m_header[1] = uint8_t(d.year() % 100);
    m_header[2] = uint8_t(d.month());
    m_header[3] = uint8_t(d.day());
    writeAt(1, &m_header[1], 3);
}

bool TqzDBF::Open()
{
    // Reopening the same table resets its state from the file each time.
    if (FileIsOpen())
        Close();
    std::error_code ec;
    m_exists = fs::is_regular_file(m_fileName, ec);
    if (!m_exists)
        return false;
    std::string pass;
    // OnPassword fills pass. With no handler pass stays empty, so a table with a password set is
    // refused.
    if (OnPassword)
        OnPassword(*this, pass);
    if (!m_password.empty() && pass != m_password) {
        Error("No password match");
        return false;
    }
    // A ReadOnly table is opened O_RDONLY, and every later write to it fails in writeAt.
    m_fd = ::open(m_fileName.c_str(), (ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (m_fd < 0) {
        Error("Cannot open DBF file");
        return false;
    }
    m_written = false;
    m_cachePos = -1;
    m_fields.clear();
    m_current = 0;
    // Every size in the header is checked against the file before use, so a
    // damaged or foreign file is refused instead of read past its end.
    bool good = false;
    try {
        const int64_t size = fileSize();
        size_t got = 0;
        readAt(0, m_header.data(), 32, &got);
        if (got == 32) {
            // The header keeps the record count at 4, the header length at 8 and the record length
            // at 10, all little-endian.
            m_count = le32(&m_header[4]);
            m_headerLen = m_header[8] | m_header[9] << 8;
            m_recLen = m_header[10] | m_header[11] << 8;
            // Each record needs at least its deletion-mark byte.
            good = m_recLen >= 1;
            int64_t pos = 32;
            // Field offsets start at 1 because byte 0 of every record is the deletion mark (' '
            // live, '*' deleted).
            int offset = 1;
            bool ended = false;
            while (good && !ended) {
                uint8_t d[32];
                readAt(pos, d, 32, &got);
                // The 0x0D terminator is tested before the 32-byte check, so a terminator in a
                // short last read still ends the list.
                if (got >= 1 && d[0] == 0x0D) {
                    ended = true;
                    break;
                }
                // Each descriptor plus the terminator must fit inside the header. For one field
                // the header length is 65: the descriptor at 32 passes (64 < 65), and the
                // terminator is then found at 64.
                if (got < 32 || int(m_fields.size()) == kMaxFields || pos + 32 >= m_headerLen) {
                    good = false;
                    break;
                }
                TDbfField f;
                const char* nm = reinterpret_cast<const char*>(d);
                f.Name = std::string(trimBlanks(std::string_view(nm, strnlen(nm, 11))));
                f.Type = char(d[11]);
                f.Length = d[16];
                f.Places = d[17];
                // Byte 18 nonzero means duplicate keys are allowed; zero means the index must stay
                // unique.
                f.Req = d[18] ? TFieldReq::dbfDuplicates : TFieldReq::dbfUnique;
                f.Sort = d[19] == 1 ? TSortByIndex::dbfDescending
                                    : (d[19] == 2 ? TSortByIndex::dbfAlternative : TSortByIndex::dbfAscending);
                std::string idx(reinterpret_cast<const char*>(d + 21), 11);
                idx = std::string(trimBlanks(idx));
                // Only a plain file name beside the table is an index: other
                // writers keep flags there, and a path would let a table from
                // outside have files written anywhere.
                f.IdxName = plainFileName(idx) ? idx : std::string();
                f.Offset = offset;
                offset += f.Length;
                m_fields.push_back(f);
                pos += 32;
            }
            // For example, header length 65, record length 11 and count 3 need at least 65 + 33 =
            // 98 bytes of file. The field lengths must also fit within the record.
            good = good && ended && pos + 1 <= m_headerLen && offset <= m_recLen
                && m_headerLen + m_count * m_recLen <= size;
        }
    } catch (const DbfError&) {
        good = false;
    }
    if (!good) {
        ::close(m_fd);
        m_fd = -1;
        m_fields.clear();
        m_count = 0;
        Error("Cannot open DBF file");
        return false;
    }
    // A blank buffer of full record length gives an empty table something for SetFieldByName and
    // Append to fill.
    m_buf.assign(size_t(m_recLen), ' ');
    if (m_count > 0)
        ReadRecord(0);
    if (OnOpened)
        OnOpened(*this, true);
    return true;
}

void TqzDBF::Close()
{
    if (!FileIsOpen())
        return;
    try {
        const int64_t size = fileSize();
        // An empty file counts as lacking the end mark, since last stays 0.
        uint8_t last = 0;
        if (size > 0)
            readAt(size - 1, &last, 1);
        // A table locked on disk is not written at all. This covers a lock left behind or one held
        // elsewhere.
        if (last != 0x1A && !ReadOnly) {
            if (IsLocked())
                Warn("Missing EOF mark");
            else if (SaveOnClose || m_written) {
                if (SaveOnClose && m_count > 0)
                    WriteRecord(m_current);
                const uint8_t eof = 0x1A;
                // The mark goes where the header's count says the records end, not at the current
                // file size.
                writeAt(m_headerLen + m_count * m_recLen, &eof, 1);
            }
        }
        // A table that was only read keeps its bytes, date included.
        if (m_written && !ReadOnly)
            stampDate();
    } catch (...) {
        ::close(m_fd);
        m_fd = -1;
        m_buf.clear();
        throw;
    }
    ::close(m_fd);
    m_fd = -1;
    if (OnClosed)
        OnClosed(*this);
    m_buf.clear();
    m_cachePos = -1;
}

void TqzDBF::ReadRecord(int64_t n)
{
    if (!FileIsOpen() || n < 0)
        return;
    // m_current moves even past the last record. Next beyond the end leaves m_buf holding the
    // previous record and m_current equal to the count, so callers must check m_current against
    // the count.
    m_current = n;
    // Only records the header counts are read: bytes past them are not records.
    if (n >= m_count)
        return;
    const int64_t pos = m_headerLen + n * m_recLen;
    // The cache is reused only when the whole record lies inside the cached window.
    if (m_cachePos < 0 || pos < m_cachePos || pos + m_recLen > m_cachePos + int64_t(m_cache.size())) {
        const int64_t end = m_headerLen + m_count * m_recLen;
        // The window runs from this record to the end of the counted records, capped at
        // kCacheSize: with 100-byte records and 50 left, 5000 bytes are read.
        const int64_t len = std::max(m_recLen, std::min(kCacheSize, end - pos));
        m_cache.resize(size_t(len));
        size_t got = 0;
        readAt(pos, m_cache.data(), m_cache.size(), &got);
        m_cache.resize(got);
        m_cachePos = pos;
        // A short read drops the cache and leaves m_buf unchanged, and OnLoaded is not called.
        if (int64_t(got) < m_recLen) {
            m_cachePos = -1;
            return;
        }
    }
    m_buf.assign(m_cache, size_t(pos - m_cachePos), size_t(m_recLen));
    if (OnLoaded)
        OnLoaded(*this);
}

void TqzDBF::First()
{
    ReadRecord(0);
    if (OnNavigate)
        OnNavigate(*this, 0);
}

void TqzDBF::Next()
{
    // Works from m_current, so it continues from wherever ReadRecord, Find or WriteRecord last
    // left the table.
    ReadRecord(m_current + 1);
    if (OnNavigate)
        OnNavigate(*this, m_current);
}

const TDbfField* TqzDBF::findField(std::string_view name) const
{
    // The stored name must equal the given one in upper case; compared in
    // place, as this runs for every field of every record read.
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    // Names from the file are only trimmed, not folded, so a field stored in lower case never
    // matches. With duplicate names, the first one wins.
    for (const auto& f : m_fields) {
        if (f.Name.size() != name.size())
            continue;
        size_t i = 0;
        while (i < name.size() && f.Name[i] == up(name[i]))
            ++i;
        if (i == name.size())
            return &f;
    }
    return nullptr;
}

std::string TqzDBF::GetFieldValue(std::string_view name) const
{
    const TDbfField* f = findField(name);
    // An unknown field, or an m_buf shorter than the field (after Close), gives an empty string.
    if (!f || m_buf.size() < size_t(f->Offset + f->Length))
        return {};
    // The bytes come raw, padding included. GetFieldByName gives the trimmed form.
    return m_buf.substr(size_t(f->Offset), size_t(f->Length));
}

std::string TqzDBF::GetFieldByName(std::string_view name) const
{
    const TDbfField* f = findField(name);
    if (!f || m_buf.size() < size_t(f->Offset + f->Length))
        return {};
    std::string v(trimBlanks(std::string_view(m_buf).substr(size_t(f->Offset), size_t(f->Length))));
    if (v.size() > 255)
        v.resize(255);
    return v;
}

void TqzDBF::SetFieldByName(std::string_view name, std::string_view text)
{
    const TDbfField* f = findField(name);
    if (!f || m_buf.size() < size_t(f->Offset + f->Length))
        return;
    // Text longer than the field is cut. Only m_buf changes; WriteRecord, Post or Append puts it
    // on disk.
    std::string v(text.substr(0, size_t(f->Length)));
    const size_t pad = size_t(f->Length) - v.size();
    switch (f->Type) {
    case 'F':
    case 'M':
    case 'N':
        // Numeric and memo fields are right-aligned: "42" in an N field of length 5 becomes "
        // 42".
        v.insert(0, pad, ' ');
        break;
    case 'D':
    case 'T':
        // Date fields get no padding, so a shorter text leaves the rest of the old bytes in place.
        break;
    default:
        v.append(pad, ' ');
    }
    m_buf.replace(size_t(f->Offset), v.size(), v);
}

bool TqzDBF::GetFieldDescriptor(int number, TDbfField& out)
{
    // Field numbers are 1-based, matching CreateTable's OnMakeFields numbering.
    if (number < 1 || number > FieldCount()) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "Field with number %d not present", number);
        Error(msg);
        return false;
    }
    out = m_fields[size_t(number - 1)];
    return true;
}

bool TqzDBF::IsLocked()
{
    if (!FileIsOpen())
        return false;
    uint8_t b = 0;
    // Byte 14 is read from disk on each call, so a lock set through another handle is seen.
    readAt(14, &b, 1);
    return b == 1;
}

bool TqzDBF::Lock()
{
    if (!writable() || IsLocked())
        return false;
    const uint8_t one = 1;
    // The lock byte is not a data change, so m_written is put back as it was.
    const bool written = m_written;
    writeAt(14, &one, 1);
    m_written = written;
    return true;
}

void TqzDBF::Unlock()
{
    if (!writable())
        return;
    const uint8_t zero = 0;
    const bool written = m_written;
    writeAt(14, &zero, 1);
    m_written = written;
}

int TqzDBF::WriteRecord(int64_t n)
{
    // Return codes: 0 written, 1 lock already held, 2 cancelled by OnChange, 3 not writable, out
    // of range or index failure.
    if (!writable() || n < 0 || n >= m_count)
        return 3;
    if (!Lock())
        return 1;
    bool cancel = false;
    if (OnChange)
        OnChange(*this, cancel);
    if (cancel) {
        Unlock();
        return 2;
    }
    m_current = n;
    // Indexes are updated before the record is written, so a duplicate key in a unique index
    // leaves the record on disk unchanged.
    if (!UpdateIndexes(n)) {
        Unlock();
        return 3;
    }
    // Writing byte 0 as ' ' stores the record as live, even when it carried a deletion mark.
    m_buf[0] = ' ';
    writeAt(m_headerLen + n * m_recLen, m_buf.data(), m_buf.size());
    stampDate();
    if (OnChanged)
        OnChanged(*this);
    Unlock();
    return 0;
}

bool TqzDBF::Append()
{
    if (!writable())
        return false;
    if (!Lock())
        return false;
    if (OnActualize)
        OnActualize(*this, TPostAct::dbfNew);
    // The record and its end mark go in first; the count follows, so a
    // failure never leaves the header counting a record that is not there.
    const int64_t n = m_count;
    m_buf[0] = ' ';
    std::string rec = m_buf;
    rec += '\x1A';
    writeAt(m_headerLen + n * m_recLen, rec.data(), rec.size());
    uint8_t cnt[4];
    // The count is re-read from disk rather than taken from m_count, and the cached header is kept
    // in step.
    readAt(4, cnt, 4);
    put32(cnt, le32(cnt) + 1);
    writeAt(4, cnt, 4);
    std::memcpy(&m_header[4], cnt, 4);
    m_count = le32(cnt);
    stampDate();
    m_current = n;
    // Here a failed index update does not undo the append; its result is not checked.
    if (StoreByIndex)
        UpdateIndexes(n);
    ReadRecord(n);
    if (OnAdded)
        OnAdded(*this);
    Unlock();
    return true;
}

int TqzDBF::Delete(int64_t n)
{
    // Codes as in WriteRecord, except that a refusal from OnDelete also gives 1.
    if (!writable() || n < 0 || n >= m_count)
        return 3;
    if (!Lock())
        return 1;
    bool confirm = true;
    if (OnDelete)
        OnDelete(*this, confirm);
    if (!confirm) {
        Unlock();
        return 1;
    }
    const char star = '*';
    // Only the mark is written: the record keeps its bytes and its number until Pack.
    writeAt(m_headerLen + n * m_recLen, &star, 1);
    if (n == m_current && !m_buf.empty())
        m_buf[0] = '*';
    DeleteFromIndexes(n);
    stampDate();
    if (OnDeleted)
        OnDeleted(*this);
    Unlock();
    return 0;
}

void TqzDBF::Post()
{
    // The WriteRecord result is not checked. The re-read then reloads m_buf from disk, so a
    // refused write shows the stored record again.
    if (OnActualize)
        OnActualize(*this, TPostAct::dbfUpdate);
    WriteRecord(m_current);
    ReadRecord(m_current);
}

bool TqzDBF::DefineField(int number, const std::string& name, char type, int length, int places,
                         const std::string& idxFile, TSortByIndex sort, TFieldReq req)
{
    const char t = char(upperAscii(std::string(1, type))[0]);
    if (!goodField(name, t, length, places, idxFile) || number < 1 || number > kMaxFields) {
        Error("Bad field definition");
        return false;
    }
    // Slots left between definitions stay default, with empty names, so CreateTable refuses a
    // table built from them.
    if (m_defs.size() < size_t(number))
        m_defs.resize(size_t(number));
    TDbfField& f = m_defs[size_t(number - 1)];
    // Names are cut to 10 bytes, since byte 10 of the descriptor must stay NUL for Open's
    // strnlen(…, 11).
    f.Name = upperAscii(name.substr(0, 10));
    f.Type = t;
    f.Length = length;
    f.Places = places;
    f.IdxName = idxFile;
    f.Sort = sort;
    f.Req = req;
    return true;
}

bool TqzDBF::CreateTable(const std::string& fileName, int dataLength, int codePage, int fieldCount)
{
    if (FileIsOpen())
        Close();
    if (fieldCount < 1 || fieldCount > kMaxFields) {
        Error("Bad field definition");
        return false;
    }
    std::vector<TDbfField> defs;
    int sum = 0;
    for (int i = 1; i <= fieldCount; ++i) {
        TDbfField f;
        // OnMakeFields, when set, supplies every field and m_defs is ignored. Without either, the
        // field stays default and is refused below.
        if (OnMakeFields) {
            std::string nm, idx;
            char what = '\0';
            int len = 0, places = 0;
            TFieldReq req = TFieldReq::dbfUnique;
            TSortByIndex sort = TSortByIndex::dbfAscending;
            OnMakeFields(*this, i, nm, what, len, places, idx, req, sort);
            f.Name = upperAscii(nm.substr(0, 10));
            f.Type = upperAscii(std::string(1, what))[0];
            f.Length = len;
            f.Places = places;
            f.IdxName = idx;
            f.Req = req;
            f.Sort = sort;
        } else if (size_t(i) <= m_defs.size()) {
            f = m_defs[size_t(i - 1)];
        }
        if (!goodField(f.Name, f.Type, f.Length, f.Places, f.IdxName)) {
            Error("Bad field definition");
            return false;
        }
        sum += f.Length;
        defs.push_back(f);
    }
    // A record shorter than its fields would overlap the next one; a longer
    // one than the header's two bytes can hold would be misread.
    if (dataLength < sum)
        dataLength = sum;
    if (dataLength + 1 > 0xFFFF) {
        Error("Bad field definition");
        return false;
    }
    // The file is the header (32 bytes, 32 per field, one terminator) followed by the 0x1A end
    // mark, with zero records.
    std::string bytes(size_t(32 * fieldCount + 34), '\0');
    auto* h = reinterpret_cast<uint8_t*>(bytes.data());
    const QDate d = clk::today();
    h[0] = 3;
    h[1] = uint8_t(d.year() % 100);
    h[2] = uint8_t(d.month());
    h[3] = uint8_t(d.day());
    const int hl = 32 * fieldCount + 33;
    h[8] = uint8_t(hl);
    h[9] = uint8_t(hl >> 8);
    h[10] = uint8_t((dataLength + 1));
    h[11] = uint8_t((dataLength + 1) >> 8);
    h[29] = LanguageByte(codePage);
    for (int i = 0; i < fieldCount; ++i) {
        uint8_t* p = h + 32 + 32 * i;
        const TDbfField& f = defs[size_t(i)];
        // Bytes not written stay zero from the buffer's fill, so the name ends with NUL padding.
        std::memcpy(p, f.Name.data(), std::min<size_t>(f.Name.size(), 10));
        p[11] = uint8_t(f.Type);
        p[16] = uint8_t(f.Length);
        p[17] = uint8_t(f.Places);
        p[18] = f.Req == TFieldReq::dbfDuplicates ? 1 : 0;
        p[19] = uint8_t(f.Sort);
        if (!f.IdxName.empty()) {
            // "NAME    EXT": the name blank-padded to 8, the extension to 3, no dot.
            std::string nm = upperAscii(f.IdxName), ext;
            if (const auto dot = nm.rfind('.'); dot != std::string::npos) {
                ext = nm.substr(dot + 1);
                nm.resize(dot);
            }
            nm.resize(8, ' ');
            ext.resize(3, ' ');
            std::memcpy(p + 21, (nm.substr(0, 8) + ext.substr(0, 3)).data(), 11);
        }
    }
    bytes[size_t(hl - 1)] = '\x0D';
    bytes[size_t(hl)] = '\x1A';
    // The new file is only written, not opened as the table; Open has to follow.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    if (ok) {
        ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        ok = ::close(fd) == 0 && ok;
    }
    if (!ok) {
        Error("Cannot create new DBF file");
        return false;
    }
    return true;
}

void TqzDBF::DropMdx()
{
    // A table opened only for reading keeps its index and the flag naming it.
    if (ReadOnly || m_fileName.empty())
        return;
    if (FileIsOpen()) {
        // The flag is byte 28 of the header, cleared in the cached header and on disk together.
        if (m_header[28] != 0) {
            m_header[28] = 0;
            writeAt(28, &m_header[28], 1);
        }
    } else if (m_exists) {
        const int fd = ::open(m_fileName.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            throw DbfError(sysText());
        uint8_t flag = 0;
        const ssize_t got = ::pread(fd, &flag, 1, 28);
        bool ok = got == 1;
        // The message is chosen before any write: a failed read gives the system's text, a missing
        // byte gives the generic one.
        std::string err = got < 0 ? sysText() : "Cannot open DBF file";
        if (ok && flag != 0) {
            const uint8_t zero = 0;
            ok = ::pwrite(fd, &zero, 1, 28) == 1;
            err = sysText();
        }
        ::close(fd);
        if (!ok)
            throw DbfError(err);
    }
    // The index goes only once no flag asks for it any more.
    fs::path p(m_fileName);
    // The .mdx with the table's stem is removed in any letter case. A missing file is ignored
    // through ec.
    const std::string mdx = findInFolder(p.parent_path(), p.stem().string() + ".mdx");
    std::error_code ec;
    fs::remove(mdx, ec);
}

// ---- index files ----

std::string TqzDBF::companion(const std::string& storedIdx) const
{
    // Stored as "NAME    EXT" or given as "name.ext"; no extension is ".IDX".
    std::string base = storedIdx, ext;
    // "CLIENTS NDX" gives CLIENTS.NDX, "a.b" stays a.b, and "SHORT" becomes SHORT.IDX, all looked
    // up beside the table.
    if (const auto dot = base.rfind('.'); dot != std::string::npos) {
        ext = base.substr(dot + 1);
        base.resize(dot);
    } else if (base.size() > 8) {
        ext = std::string(trimBlanks(base.substr(8)));
        base = std::string(trimBlanks(base.substr(0, 8)));
    }
    if (ext.empty())
        ext = "IDX";
    return findInFolder(fs::path(m_fileName).parent_path(), base + "." + ext);
}

std::string TqzDBF::keyOf(const TDbfField& f) const
{
    // Keys are the field's raw padded bytes from m_buf, so the current record must be loaded
    // first.
    return m_buf.substr(size_t(f.Offset), size_t(f.Length));
}

std::vector<std::pair<std::string, uint32_t>> TqzDBF::readIndex(const std::string& path, int keyLen, bool& ok)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    std::string bytes;
    ok = true;
    std::error_code ec;
    // A missing index is an empty list with ok true, so the first update creates the file.
    if (!fs::exists(path, ec))
        return out;
    if (!readWhole(path, bytes)) {
        Error("Cannot open IDX \"" + fs::path(path).filename().string() + "\"");
        ok = false;
        return out;
    }
    // Each entry is a 4-byte little-endian record number followed by the key. A size that is not a
    // whole number of entries is refused.
    const size_t entry = size_t(keyLen) + 4;
    if (bytes.size() % entry != 0) {
        Error("Error of reading IDX \"" + fs::path(path).filename().string() + "\"");
        ok = false;
        return out;
    }
    for (size_t i = 0; i < bytes.size(); i += entry)
        out.emplace_back(bytes.substr(i + 4, size_t(keyLen)), le32(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
    return out;
}

bool TqzDBF::writeIndex(const std::string& path, const std::vector<std::pair<std::string, uint32_t>>& entries,
                        int keyLen)
{
    std::string bytes;
    bytes.reserve(entries.size() * size_t(keyLen + 4));
    for (const auto& [key, rec] : entries) {
        uint8_t n[4];
        put32(n, rec);
        bytes.append(reinterpret_cast<const char*>(n), 4);
        std::string k = key;
        // Keys are padded with blanks or cut to the field length, keeping every entry the same
        // size.
        k.resize(size_t(keyLen), ' ');
        bytes += k;
    }
    const fs::path p(path);
    // The temporary is the index's stem with ".$$$" in the same folder, so the rename stays on one
    // file system.
    return replaceFile(path, (p.parent_path() / (p.stem().string() + ".$$$")).string(), bytes);
}

namespace {
void sortEntries(TqzDBF& t, const TDbfField& f, std::vector<std::pair<std::string, uint32_t>>& e)
{
    // For the alternative order each key carries its 4-byte record number at its end. OnAltSort
    // may reorder or drop strings, and any string shorter than 4 bytes is dropped.
    if (f.Sort == TSortByIndex::dbfAlternative && t.OnAltSort) {
        std::vector<std::string> list;
        for (const auto& [k, r] : e) {
            std::string s = k;
            uint8_t n[4];
            put32(n, r);
            s.append(reinterpret_cast<const char*>(n), 4);
            list.push_back(std::move(s));
        }
        t.OnAltSort(t, list);
        e.clear();
        for (const auto& s : list)
            if (s.size() >= 4)
                e.emplace_back(s.substr(0, s.size() - 4),
                               le32(reinterpret_cast<const uint8_t*>(s.data() + s.size() - 4)));
        return;
    }
    // A bytewise comparison. The stable sort keeps entries with equal keys in their previous
    // order.
    std::stable_sort(e.begin(), e.end(), [&](const auto& a, const auto& b) {
        return f.Sort == TSortByIndex::dbfDescending ? b.first < a.first : a.first < b.first;
    });
}
} // namespace

// Each indexed field's file is read, the record's old entry removed, uniqueness checked, the new
// key added, sorted and rewritten. The first failure stops the loop, and the indexes already
// rewritten keep their new contents.
bool TqzDBF::UpdateIndexes(int64_t n)
{
    if (!StoreByIndex)
        return true;
    for (const auto& f : m_fields) {
        if (f.IdxName.empty())
            continue;
        const std::string path = companion(f.IdxName);
        bool ok = false;
        auto entries = readIndex(path, f.Length, ok);
        if (!ok)
            return false;
        const std::string key = keyOf(f);
        std::erase_if(entries, [&](const auto& e) { return e.second == uint32_t(n); });
        if (f.Req == TFieldReq::dbfUnique
            && std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; })) {
            Error("Duplicate in Unique");
            return false;
        }
        entries.emplace_back(key, uint32_t(n));
        sortEntries(*this, f, entries);
        if (!writeIndex(path, entries, f.Length)) {
            Error("Cannot create IDX");
            return false;
        }
    }
    return true;
}

void TqzDBF::DeleteFromIndexes(int64_t n)
{
    for (const auto& f : m_fields) {
        if (f.IdxName.empty())
            continue;
        const std::string path = companion(f.IdxName);
        std::error_code ec;
        // A missing or unreadable index is skipped, and a failed rewrite only warns, so a deletion
        // never fails on its indexes.
        if (!fs::exists(path, ec))
            continue;
        bool ok = false;
        auto entries = readIndex(path, f.Length, ok);
        if (!ok)
            continue;
        std::erase_if(entries, [&](const auto& e) { return e.second == uint32_t(n); });
        if (!writeIndex(path, entries, f.Length))
            Warn("Cannot create IDX");
    }
}

bool TqzDBF::MakeIndex(const std::string& idxFile, const std::string& fieldName)
{
    const TDbfField* f = findField(fieldName);
    if (!FileIsOpen() || !f) {
        Warn("Index field \"" + fieldName + "\" not found");
        return false;
    }
    std::vector<std::pair<std::string, uint32_t>> entries;
    // Every record is read through m_buf, so the current record and its number are saved and put
    // back afterwards.
    const std::string keep = m_buf;
    const int64_t cur = m_current;
    // Records marked deleted are read as well, since ReadRecord does not skip them.
    for (int64_t i = 0; i < m_count; ++i) {
        ReadRecord(i);
        entries.emplace_back(keyOf(*f), uint32_t(i));
    }
    m_buf = keep;
    m_current = cur;
    if (OnProgress)
        OnProgress(*this, "Make index sort", 0);
    sortEntries(*this, *f, entries);
    if (OnProgress)
        OnProgress(*this, "Make index sort", 100);
    // Duplicates are found by comparing neighbours after the sort.
    if (f->Req == TFieldReq::dbfUnique)
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i].first == entries[i - 1].first) {
                Error("Duplicate in Unique");
                return false;
            }
    if (OnProgress)
        OnProgress(*this, "Write indes sort", 0);
    if (!writeIndex(companion(idxFile), entries, f->Length)) {
        Error("Cannot create IDX");
        return false;
    }
    if (OnProgress)
        OnProgress(*this, "Write indes sort", 100);
    return true;
}

void TqzDBF::Find(const std::string& idxName, const std::string& fieldName)
{
    // Without both OnQuery and OnFound there is no one to decide or receive, so nothing is read.
    if (!FileIsOpen() || m_count < 1 || !OnQuery || !OnFound)
        return;
    const TDbfField* f = findField(fieldName);
    if (!f) {
        Warn("Index field \"" + fieldName + "\" not found");
        return;
    }
    const std::string path = companion(idxName);
    std::string bytes;
    if (!readWhole(path, bytes)) {
        Error("Cannot open IDX \"" + idxName + "\"");
        return;
    }
    const size_t entry = size_t(f->Length) + 4;
    if (bytes.size() % entry != 0) {
        Error("Error of reading IDX \"" + idxName + "\"");
        return;
    }
    const size_t total = bytes.size() / entry;
    int lastPct = -1;
    // The index is walked in stored order. OnQuery sees the trimmed key and may accept it, which
    // loads that record and calls OnFound, or cancel it, which ends the walk at 100 percent.
    for (size_t i = 0; i < total; ++i) {
        const char* e = bytes.data() + i * entry;
        const std::string key(trimBlanks(std::string_view(e + 4, size_t(f->Length))));
        bool accept = false, cancel = false;
        OnQuery(*this, idxName, fieldName, key, accept, cancel);
        if (accept) {
            ReadRecord(le32(reinterpret_cast<const uint8_t*>(e)));
            OnFound(*this);
        }
        if (cancel) {
            if (OnProgress)
                OnProgress(*this, "Search by key", 100);
            return;
        }
        // Progress is reported only when the percentage changes: with 3 entries, 33, 66 and 100.
        const int pct = int((i + 1) * 100 / total);
        if (pct != lastPct && OnProgress)
            OnProgress(*this, "Search by key", pct);
        lastPct = pct;
    }
}

void TqzDBF::ReIndex()
{
    // One lock covers the whole rebuild, since MakeIndex itself does not lock.
    if (!writable() || IsLocked() || !Lock())
        return;
    const std::vector<TDbfField> fields = m_fields;
    try {
        for (const auto& f : fields)
            if (!f.IdxName.empty())
                MakeIndex(f.IdxName, f.Name);
    } catch (...) {
        // The lock byte is cleared even when a rebuild throws.
        Unlock();
        throw;
    }
    Unlock();
}

// ---- attachment store ----

std::string TqzDBF::memoPath() const
{
    fs::path p(m_fileName);
    // The store is the table's stem with .DBT, found in any letter case.
    return findInFolder(p.parent_path(), p.stem().string() + ".DBT");
}

bool TqzDBF::StoreMemoFile(int64_t n, const std::string& file)
{
    std::string data;
    if (!readWhole(file, data))
        return false;
    struct stat st;
    // The date is the source file's modification time as a day count, or 0 when stat fails.
    const double date = ::stat(file.c_str(), &st) == 0 ? dayCount(st.st_mtime) : 0.0;
    uint8_t e[kMemoEntry] = {};
    put32(e, uint32_t(n));
    std::string ext = fs::path(file).extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    ext.resize(3, ' ');
    std::memcpy(e + 4, ext.data(), 3);
    // Byte 7 is the live flag, which DeleteMemoFile clears in place.
    e[7] = 1;
    put32(e + 8, uint32_t(data.size()));
    // The double is copied as raw bytes in host order, and memoEntries reads it back the same way.
    std::memcpy(e + 12, &date, 8);
    // Entries are only ever appended. An earlier entry for the same record stays, and extraction
    // takes the last live one.
    const int fd = ::open(memoPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::string rec(reinterpret_cast<const char*>(e), kMemoEntry);
    rec += data;
    const bool ok = ::write(fd, rec.data(), rec.size()) == ssize_t(rec.size());
    return ::close(fd) == 0 && ok;
}

namespace {
struct MemoEntry
{
    size_t at; // offset of the entry
    uint32_t rec;
    std::string ext;
    bool live;
    uint32_t len;
    double date;
};
std::vector<MemoEntry> memoEntries(const std::string& bytes)
{
    std::vector<MemoEntry> out;
    size_t pos = 0;
    while (pos + kMemoEntry <= bytes.size()) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + pos);
        // The stored extension is trimmed of blanks and NULs.
        MemoEntry e{pos, le32(p), std::string(trimBlanks(bytes.substr(pos + 4, 3))), p[7] != 0, le32(p + 8), 0};
        std::memcpy(&e.date, p + 12, 8);
        // A length running past the end of the file stops the walk, so a cut-off tail hides its
        // own entry and everything after it.
        if (bytes.size() - pos - kMemoEntry < e.len)
            break;
        out.push_back(e);
        pos += kMemoEntry + e.len;
    }
    return out;
}
} // namespace

bool TqzDBF::ExtractMemoFile(int64_t n, const std::string& target)
{
    std::string bytes;
    if (!readWhole(memoPath(), bytes))
        return false;
    const MemoEntry* found = nullptr;
    const auto entries = memoEntries(bytes);
    // The loop keeps overwriting found, so the last live entry for the record is the one
    // extracted.
    for (const auto& e : entries)
        if (e.live && e.rec == uint32_t(n))
            found = &e;
    if (!found)
        return false;
    // The stored extension names a file beside the target, never a path.
    fs::path out(target);
    const bool plainExt = !found->ext.empty() && plainFileName(found->ext);
    // The target's own extension is replaced by the stored one, or removed when none is usable.
    out.replace_extension(plainExt ? "." + found->ext : "");
    if (!replaceFile(out.string(), out.string() + ".$$$", bytes.substr(found->at + kMemoEntry, found->len)))
        return false;
    if (const auto t = fromDayCount(found->date)) {
        // Both access and modification times get the stored date. A failure here is ignored, as
        // the file itself is already written.
        struct timespec ts[2] = {{*t, 0}, {*t, 0}};
        ::utimensat(AT_FDCWD, out.c_str(), ts, 0);
    }
    return true;
}

bool TqzDBF::DeleteMemoFile(int64_t n)
{
    const std::string path = memoPath();
    std::string bytes;
    if (!readWhole(path, bytes))
        return false;
    // Opened without O_APPEND so the flag bytes can be overwritten where they stand.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool any = false;
    for (const auto& e : memoEntries(bytes))
        if (e.live && e.rec == uint32_t(n)) {
            const uint8_t zero = 0;
            // Each matching live entry is cleared, but its data stays in the store. True means at
            // least one flag was cleared.
            any = ::pwrite(fd, &zero, 1, off_t(e.at + 7)) == 1 || any;
        }
    ::close(fd);
    return any;
}

// ---- pack ----

bool TqzDBF::Pack()
{
    if (!writable())
        return false;
    bool confirm = true;
    if (OnErase)
        OnErase(*this, m_fileName, confirm);
    if (!confirm)
        return false;
    // The records are copied byte for byte into a new file that replaces the
    // table only once it is complete on disk.
    std::string out(reinterpret_cast<const char*>(m_header.data()), 32);
    std::string desc(size_t(m_headerLen - 32), '\0');
    readAt(32, desc.data(), desc.size());
    out += desc;
    // renumber maps each old record number to its new one, or -1 for a record that is dropped.
    std::vector<int64_t> renumber(size_t(m_count), -1);
    int64_t kept = 0;
    std::string rec(size_t(m_recLen), '\0');
    for (int64_t i = 0; i < m_count; ++i) {
        readAt(m_headerLen + i * m_recLen, rec.data(), rec.size());
        // Only records marked '*' are dropped; all others are copied unchanged.
        if (rec[0] == '*')
            continue;
        renumber[size_t(i)] = kept++;
        out += rec;
    }
    out += '\x1A';
    auto* h = reinterpret_cast<uint8_t*>(out.data());
    put32(h + 4, uint32_t(kept));
    const QDate d = clk::today();
    h[1] = uint8_t(d.year() % 100);
    h[2] = uint8_t(d.month());
    h[3] = uint8_t(d.day());
    // The copy starts unlocked, whatever byte 14 held.
    h[14] = 0;
    const fs::path p(m_fileName);
    const std::string temp = (p.parent_path() / "_temp_pack.dbf").string();

    // The attachment store is keyed by record number: renumber it alongside.
    std::string memo;
    const std::string memoFile = memoPath();
    std::error_code ec;
    const bool hasMemo = fs::exists(memoFile, ec) && readWhole(memoFile, memo);
    std::string memoOut;
    if (hasMemo) {
        for (const auto& e : memoEntries(memo)) {
            // Attachments of dropped or out-of-range records are left out. Entries whose live flag
            // is cleared are still copied, under their new number.
            if (e.rec >= renumber.size() || renumber[e.rec] < 0)
                continue;
            std::string entry = memo.substr(e.at, kMemoEntry + e.len);
            put32(reinterpret_cast<uint8_t*>(entry.data()), uint32_t(renumber[e.rec]));
            memoOut += entry;
        }
    }
    const std::string name = m_fileName;
    ::close(m_fd);
    m_fd = -1;
    m_buf.clear();
    if (!replaceFile(name, temp, out)) {
        Error("Cannot create new DBF file");
        // On failure the old table is reopened, so the object stays usable.
        SetFileName(name);
        Open();
        return false;
    }
    if (hasMemo)
        replaceFile(memoFile, memoFile + ".$$$", memoOut);
    if (OnErased)
        OnErased(*this);
    SetFileName(name);
    if (!Open())
        return false;
    // Record numbers have changed, so every index is rebuilt from the packed table.
    ReIndex();
    return true;
}
