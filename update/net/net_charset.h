#pragma once
// MIME charset names and the Windows code pages they stand for.
#include <string>

struct TCharsetEntry
{
    int CodePage;
    const char* MimeNames; // blank-separated, the preferred name first
    const char* Description;
};

constexpr int CharsetCount = 80;
// Entry 0 is the system's ANSI code page (1250 here), named "dummy".
const TCharsetEntry& CharsetEntry(int index);
// The index of the entry for a code page, -1 when the table has none.
int CodePageToCharset(int codePage);
// The code page of a MIME name or alias (any case), 0 when unknown.
int MimeCharsetToCodePage(const std::string& name);
// The system's ANSI code page: the program's texts are Windows-1250.
constexpr int NetAnsiCodePage = 1250;
