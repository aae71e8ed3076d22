/*
 * Builds the dataset layer's exception messages and turns any caught exception into Polish text
 * for the user. reasonOf tries the exception types one by one with dynamic_cast, most specific
 * first, and maps each to a fixed Polish reason. SQLite result codes go through codeReason, which
 * falls back to a numbered text marked general. polishFailure puts the failed action before that
 * reason and, only for a general reason, adds SQLite's English message.
 */
#include "platform/db/errors.h"

#include "platform/codepage.h"

#include <new>
#include <sqlite3.h>

namespace db {

// what() adds the statement in brackets only when one is given, e.g. "disk I/O error [INSERT
// ...]", while message() keeps SQLite's text alone for polishFailure to show.
DbError::DbError(int code, int extendedCode, const std::string& message, std::string sql)
    : Error(sql.empty() ? message : message + " [" + sql + "]")
    , m_code(code)
    , m_extended(extendedCode)
    , m_message(message)
    , m_sql(std::move(sql))
{
}

// No statement is passed, so what() is just the message; the codes stay 0 when no SQLite call
// reported one.
OpenError::OpenError(OpenErrorKind kind, const std::string& message, int code, int extendedCode)
    : DbError(code, extendedCode, message)
    , m_kind(kind)
{
}

IndexMissing::IndexMissing(const std::string& indexName)
    : Error("Index not found: " + indexName)
    , m_index(indexName)
{
}

FieldMissing::FieldMissing(const std::string& fieldName)
    : Error("Field not found: " + fieldName)
    , m_field(fieldName)
{
}

ConversionError::ConversionError(const std::string& fieldName, const std::string& text)
    : Error("'" + text + "' is not a valid value for field " + fieldName)
    , m_field(fieldName)
    , m_text(text)
{
}

namespace {

// The Polish text of a SQLite result code; empty for a code without one.
std::string reasonOfCode(int code)
{
    // Masking keeps the primary code, so an extended code such as SQLITE_IOERR_READ (266) falls
    // into case SQLITE_IOERR (10).
    switch (code & 0xff) {
    case SQLITE_FULL:
        return "brak miejsca na dysku";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "brak dostępu do zapisu (plik lub folder tylko do odczytu)";
    case SQLITE_CANTOPEN:
        return "nie można otworzyć pliku (brak dostępu lub folder tylko do odczytu)";
    case SQLITE_IOERR:
        return "błąd odczytu lub zapisu dysku";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "plik tabeli jest uszkodzony";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "tabela jest używana przez inny program";
    case SQLITE_NOMEM:
        return "brak pamięci";
    case SQLITE_CONSTRAINT:
        return "naruszone ograniczenie tabeli";
    default:
        return {};
    }
}

struct Reason
{
    std::string text;
    // Set only for a fallback reason, which tells polishFailure to add the original English
    // message.
    bool general = false; // says little: the English text says more
};

Reason codeReason(int code)
{
    std::string r = reasonOfCode(code);
    // A code without its own text still names its number, e.g. "błąd bazy danych (kod 21)".
    if (r.empty())
        return {"błąd bazy danych (kod " + std::to_string(code) + ")", true};
    return {std::move(r)};
}

Reason reasonOf(const std::exception& e)
{
    // OpenError derives from DbError, so it must be tested first; otherwise its kind would be lost
    // to the plain code mapping.
    if (const auto* o = dynamic_cast<const OpenError*>(&e)) {
        switch (o->kind()) {
        case OpenErrorKind::Missing:
            return {"brak pliku tabeli"};
        case OpenErrorKind::Busy:
            return {"tabela jest używana przez inny program"};
        case OpenErrorKind::NotOurFile:
            return {"plik nie jest tabelą programu"};
        case OpenErrorKind::Corrupt:
            return {"plik tabeli jest uszkodzony"};
        case OpenErrorKind::Schema:
            return {"w pliku brak tabeli programu"};
        case OpenErrorKind::EngineMismatch:
            return {"biblioteka SQLite jest zbyt stara"};
        case OpenErrorKind::Newer:
            return {"tabela pochodzi z nowszej wersji programu"};
        case OpenErrorKind::Io:
            // An Io failure with a SQLite code gets that code's reason, e.g. full disk; with code
            // 0 it gets the generic disk text.
            return o->code() ? codeReason(o->code()) : Reason{"błąd odczytu lub zapisu dysku"};
        }
    }
    // The extended trigger code is checked before the primary code, which alone would only say
    // that a constraint was broken.
    if (const auto* d = dynamic_cast<const DbError*>(&e)) {
        // A trigger another tool added to the file refused or dropped a row's write.
        if (d->extendedCode() == SQLITE_CONSTRAINT_TRIGGER)
            return {"plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)"};
        return codeReason(d->code());
    }
    if (dynamic_cast<const FilterError*>(&e))
        return {e.what()}; // already Polish
    if (const auto* i = dynamic_cast<const IndexMissing*>(&e))
        return {"brak indeksu " + i->indexName()};
    if (const auto* f = dynamic_cast<const FieldMissing*>(&e))
        return {"brak pola " + f->fieldName()};
    if (const auto* c = dynamic_cast<const ConversionError*>(&e))
        return {"niepoprawna wartość pola " + c->fieldName()};
    // e is any std::exception, so failures from outside db::Error, such as allocation, are mapped
    // here too.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return {"brak pamięci"};
    // Everything not matched above lands here, StateError among them, and is marked general.
    return {"błąd wewnętrzny tabeli", true};
}

} // namespace

std::string polishReason(const std::exception& e)
{
    return reasonOf(e).text;
}

std::string polishFailure(std::string_view whatFailed, const std::exception& e)
{
    // These already hold the whole Polish sentence, so they are returned without the `whatFailed`
    // prefix.
    if (dynamic_cast<const PolishError*>(&e) || dynamic_cast<const FilterError*>(&e))
        return e.what();
    const Reason r = reasonOf(e);
    // E.g. "Nie usunięto pozycji" with SQLITE_FULL gives "Nie usunięto pozycji: brak miejsca na
    // dysku.".
    std::string s = std::string(whatFailed) + ": " + r.text + ".";
    if (r.general) {
        // SQLite's message without the statement: the statement tells a user nothing.
        const auto* d = dynamic_cast<const DbError*>(&e);
        // For a DbError, message() leaves out the SQL that what() appends.
        const std::string detail = d ? d->message() : std::string(e.what());
        // An empty message, or one whose bytes are not UTF-8, adds nothing, so the sentence stays
        // UTF-8.
        if (!detail.empty() && cp::isValidUtf8(detail))
            s += "\n\nOryginalny komunikat:\n" + detail;
    }
    return s;
}

} // namespace db
