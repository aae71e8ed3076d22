/*
 * Maps between code page numbers and MIME charset names through one fixed table. Each row holds a
 * code page, its blank-separated MIME names and a description. Row 0 stands for the system's ANSI
 * code page and carries no usable name. Lookups by code page or by name skip row 0 first, so a
 * named row with the same code page is the one returned.
 */
#include "update/net/net_charset.h"

#include "update/net/net_library.h"

#include <sstream>

namespace {

// The array is sized by CharsetCount, so adding a row needs that constant raised as well. Where
// two rows could share a name, the lookups return the one nearer the top.
const TCharsetEntry table[CharsetCount] = {
    {NetAnsiCodePage, "dummy", "System default"},
    {65001, "utf-8", "Unicode (UTF-8)"},
    {1200, "utf-16le utf-16", "Unicode (UTF-16LE)"},
    {1201, "utf-16be unicodefffe", "Unicode (UTF-16BE)"},
    {12000, "utf-32le utf-32", "Unicode (UTF-32LE)"},
    {12001, "utf-32be", "Unicode (UTF-32BE)"},
    {65000, "utf-7 csunicode11utf7", "Unicode (UTF-7)"},
    {1250, "windows-1250 cp1250 x-cp1250", "Central European (Windows)"},
    {1251, "windows-1251 cp1251 x-cp1251", "Cyrillic (Windows)"},
    {1252, "windows-1252 cp1252 x-ansi", "Western European (Windows)"},
    {1253, "windows-1253 cp1253", "Greek (Windows)"},
    {1254, "windows-1254 cp1254", "Turkish (Windows)"},
    {1255, "windows-1255 cp1255", "Hebrew (Windows)"},
    {1256, "windows-1256 cp1256", "Arabic (Windows)"},
    {1257, "windows-1257 cp1257", "Baltic (Windows)"},
    {1258, "windows-1258 cp1258", "Vietnamese (Windows)"},
    {874, "windows-874 dos-874 tis-620", "Thai (Windows)"},
    {28591, "iso-8859-1 iso_8859-1:1987 iso-ir-100 iso_8859-1 latin1 l1 ibm819 cp819 csisolatin1",
     "Western European (ISO)"},
    {28592, "iso-8859-2 iso_8859-2:1987 iso-ir-101 iso_8859-2 latin2 l2 csisolatin2", "Central European (ISO)"},
    {28593, "iso-8859-3 iso_8859-3:1988 iso-ir-109 iso_8859-3 latin3 l3 csisolatin3", "Latin 3 (ISO)"},
    {28594, "iso-8859-4 iso_8859-4:1988 iso-ir-110 iso_8859-4 latin4 l4 csisolatin4", "Baltic (ISO)"},
    {28595, "iso-8859-5 iso_8859-5:1988 iso-ir-144 iso_8859-5 cyrillic csisolatincyrillic", "Cyrillic (ISO)"},
    {28596, "iso-8859-6 iso_8859-6:1987 iso-ir-127 iso_8859-6 ecma-114 asmo-708 arabic csisolatinarabic",
     "Arabic (ISO)"},
    {28597, "iso-8859-7 iso_8859-7:1987 iso-ir-126 iso_8859-7 elot_928 ecma-118 greek greek8 csisolatingreek",
     "Greek (ISO)"},
    {28598, "iso-8859-8 iso_8859-8:1988 iso-ir-138 iso_8859-8 hebrew csisolatinhebrew", "Hebrew (ISO-Visual)"},
    {38598, "iso-8859-8-i iso_8859-8-i csiso88598i", "Hebrew (ISO-Logical)"},
    {28599, "iso-8859-9 iso_8859-9:1989 iso-ir-148 iso_8859-9 latin5 l5 csisolatin5", "Turkish (ISO)"},
    {28603, "iso-8859-13 iso_8859-13", "Estonian (ISO)"},
    {28605, "iso-8859-15 iso_8859-15 latin-9", "Latin 9 (ISO)"},
    {20866, "koi8-r cskoi8r", "Cyrillic (KOI8-R)"},
    {21866, "koi8-u", "Cyrillic (KOI8-U)"},
    {437, "ibm437 437 cp437 cspc8codepage437", "OEM United States"},
    {737, "ibm737 cp737", "Greek (DOS)"},
    {775, "ibm775 775 cp775 cspc775baltic", "Baltic (DOS)"},
    {850, "ibm850 850 cp850 cspc850multilingual", "Western European (DOS)"},
    {852, "ibm852 852 cp852 cspcp852", "Central European (DOS)"},
    {855, "ibm855 855 cp855 csibm855", "OEM Cyrillic"},
    {857, "ibm857 857 cp857 csibm857", "Turkish (DOS)"},
    {858, "ibm00858 ccsid00858 cp00858 pc-multilingual-850+euro", "OEM Multilingual Latin I"},
    {860, "ibm860 860 cp860 csibm860", "Portuguese (DOS)"},
    {861, "ibm861 861 cp861 cp-is csibm861", "Icelandic (DOS)"},
    {862, "ibm862 862 cp862 dos-862 cspc862latinhebrew", "Hebrew (DOS)"},
    {863, "ibm863 863 cp863 csibm863", "French Canadian (DOS)"},
    {864, "ibm864 864 cp864 csibm864", "Arabic (864)"},
    {865, "ibm865 865 cp865 csibm865", "Nordic (DOS)"},
    {866, "ibm866 866 cp866 csibm866", "Cyrillic (DOS)"},
    {869, "ibm869 869 cp869 cp-gr csibm869", "Greek, Modern (DOS)"},
    {932, "shift_jis ms_kanji csshiftjis x-sjis", "Japanese (Shift-JIS)"},
    {936, "gbk cp936 ms936 windows-936", "Chinese Simplified (GBK)"},
    {949, "ks_c_5601-1987 iso-ir-149 ks_c_5601-1989 ksc_5601 korean csksc56011987", "Korean"},
    {950, "big5 csbig5 x-x-big5", "Chinese Traditional (Big5)"},
    {20932, "euc-jp cseucpkdfmtjapanese x-euc-jp", "Japanese (EUC)"},
    {51949, "euc-kr cseuckr", "Korean (EUC)"},
    {54936, "gb18030", "Chinese Simplified (GB18030)"},
    {52936, "hz-gb-2312", "Chinese Simplified (HZ)"},
    {50220, "iso-2022-jp csiso2022jp", "Japanese (JIS)"},
    {50225, "iso-2022-kr csiso2022kr", "Korean (ISO)"},
    {20127, "us-ascii ansi_x3.4-1968 iso-ir-6 ansi_x3.4-1986 iso_646.irv:1991 ascii iso646-us us ibm367 cp367 csascii",
     "US-ASCII"},
    {10000, "macintosh mac csmacintosh", "Western European (Mac)"},
    {10029, "x-mac-ce", "Central European (Mac)"},
    {10007, "x-mac-cyrillic", "Cyrillic (Mac)"},
    {10006, "x-mac-greek", "Greek (Mac)"},
    {10081, "x-mac-turkish", "Turkish (Mac)"},
    {10004, "x-mac-arabic", "Arabic (Mac)"},
    {10005, "x-mac-hebrew", "Hebrew (Mac)"},
    {10001, "x-mac-japanese", "Japanese (Mac)"},
    {10008, "x-mac-chinesesimp", "Chinese Simplified (Mac)"},
    {10002, "x-mac-chinesetrad", "Chinese Traditional (Mac)"},
    {10003, "x-mac-korean", "Korean (Mac)"},
    {10010, "x-mac-romanian", "Romanian (Mac)"},
    {10017, "x-mac-ukrainian", "Ukrainian (Mac)"},
    {10021, "x-mac-thai", "Thai (Mac)"},
    {10079, "x-mac-icelandic", "Icelandic (Mac)"},
    {10082, "x-mac-croatian", "Croatian (Mac)"},
    {20880, "ibm880 cp880 ebcdic-cyrillic csibm880", "IBM EBCDIC (Cyrillic Russian)"},
    {37, "ibm037 cp037 ebcdic-cp-us ebcdic-cp-ca csibm037", "IBM EBCDIC (US-Canada)"},
    {500, "ibm500 cp500 ebcdic-cp-be ebcdic-cp-ch csibm500", "IBM EBCDIC (International)"},
    {870, "ibm870 cp870 ebcdic-cp-roece ebcdic-cp-yu csibm870", "IBM EBCDIC (Multilingual Latin-2)"},
    {1026, "ibm1026 cp1026 csibm1026", "IBM EBCDIC (Turkish Latin-5)"},
    {20273, "ibm273 cp273 csibm273", "IBM EBCDIC (Germany)"},
};

} // namespace

const TCharsetEntry& CharsetEntry(int index)
{
    // An index out of range falls back to row 0: both CharsetEntry(-1) and CharsetEntry(80) return
    // the system default row.
    return table[(index >= 0 && index < CharsetCount) ? index : 0];
}

int CodePageToCharset(int codePage)
{
    // The named entries come before the system's own "dummy" one.
    for (int i = 1; i < CharsetCount; ++i)
        if (table[i].CodePage == codePage)
            return i;
    // CodePageToCharset(1250) returns 7, the "windows-1250" row, not 0. An unknown number such as
    // 99999 finds no row and returns -1.
    return codePage == table[0].CodePage ? 0 : -1;
}

int MimeCharsetToCodePage(const std::string& name)
{
    // The name is normalized with netlib::trim and netlib::lower, so " Latin1 " becomes "latin1".
    const std::string want = netlib::lower(netlib::trim(name));
    for (int i = 1; i < CharsetCount; ++i) {
        std::istringstream names(table[i].MimeNames);
        std::string n;
        // The names are split on whitespace and compared as whole tokens, so "latin1" returns
        // 28591 but "latin" matches nothing. The search starts at row 1, so "dummy" is never found
        // and gives 0.
        while (names >> n)
            if (n == want)
                return table[i].CodePage;
    }
    return 0;
}
