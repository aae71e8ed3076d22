// The utility unit against independent peers: python-stdnum (run by
// tests/peer/stdnum_check.py under /usr/bin/python3) on thousands of
// generated numbers, and iconv for the code pages. Where our rules differ
// from stdnum on purpose, our side is asserted and the corpus is shown to
// hold such cases.
#include "../peer/iconv_peer.h"
#include "core/brumo_tools.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>

namespace {

// The interpreter that runs the peer script. When this path does not exist, the peer tests skip
// rather than fail, both in the fixture's SetUp and in the upper-casing test.
const char* const kPython = "/usr/bin/python3";

// Lower-case hex, two characters per byte with no separator, so "\x01z" becomes "017a". It carries
// inputs to the script, so blanks, line breaks and high bytes cannot break the one-line-per-input
// format. It also turns byte strings into comparable text, so a fact compared with its output,
// such as the formatted account, must be lower-case hex too.
std::string toHex(std::string_view s)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    // Iterating as unsigned char keeps bytes above 0x7F from sign-extending, so c >> 4 stays
    // within 0-15 and indexes the table.
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Returns true for the empty string, since all_of over no elements holds. Callers that branch on
// it treat "" as a bare number.
bool allDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Failure messages quote an input only when every byte is in 32-126. Anything else, a tab or a
// high byte, is shown as hex so the report stays readable.
std::string shown(const std::string& s)
{
    // The cast rejects bytes from 0x80 up, which a signed char would see as negative and let pass
    // the c < 127 test.
    const bool printable
        = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 32 && c < 127; });
    return printable ? "\"" + s + "\"" : "hex " + toHex(s);
}

std::string qbytes(const QByteArray& b)
{
    // Copies with the explicit size, so embedded NUL bytes in the script's output or error text
    // are kept.
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Collects disagreements and reports the first few with their inputs.
class Mismatches
{
public:
    // Every failing check is counted, but only the first twelve get a line of text. A rule broken
    // by thousands of generated inputs still yields a short report.
    void expect(bool ok, const std::string& what, const std::string& input)
    {
        if (ok)
            return;
        if (m_count < 12)
            m_text += "  " + what + " for " + shown(input) + "\n";
        ++m_count;
    }
    // One EXPECT per rule, whose failure shows the total count and the kept lines, instead of one
    // gtest failure per input.
    void report(const char* rule) const { EXPECT_EQ(m_count, 0) << rule << ":\n" << m_text; }

private:
    int m_count = 0;
    std::string m_text;
};

// One input with the peer's answers for it; facts are the space-separated fields of the script's
// matching output line.
struct Row
{
    std::string input;
    std::vector<std::string> facts;
    // A fact counts as true only when its field is exactly "1". at() throws when the script gave
    // fewer fields, which gtest reports as a failure of the running test.
    bool fact(size_t i) const { return facts.at(i) == "1"; }
};

// ---- the corpus ----

class Corpus
{
public:
    // Kept in generation order: runStdnum pairs the i-th line of the script's output with the i-th
    // item, so this order must be the order written to the corpus file.
    std::vector<std::pair<std::string, std::string>> items; // kind, input

    // Kinds are generated in a fixed order from one generator, so each kind's inputs depend on how
    // many random numbers the kinds before it drew.
    Corpus()
    {
        nip();
        pesel();
        regon();
        nrb();
    }

private:
    // With a fixed seed, the corpus is the same on each run with the same standard library, so a
    // reported mismatch can be reproduced.
    std::mt19937 m_rng{20240611};

    // Gives n random decimal characters. n = 0 gives the empty string, which the random-length
    // loops use to cover empty input.
    std::string digits(int n)
    {
        std::uniform_int_distribution<int> d(0, 9);
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + d(m_rng));
        return s;
    }
    // Uniform in [0, n-1]. n must be at least 1, and every caller passes a positive constant.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    void add(const char* kind, const std::string& s) { items.emplace_back(kind, s); }

    // Every last digit after a prefix: one or none of them is valid.
    template <class F> void allLast(const std::string& prefix, F&& use)
    {
        for (char c = '0'; c <= '9'; ++c)
            use(prefix + c);
    }

    // 400 random nine-digit prefixes, each with all ten last digits, give 4000 bare inputs. For
    // each completion, the first 40 prefixes also add a hyphenated form, a slashed form and one
    // randomly decorated form: 1200 more.
    void nip()
    {
        // Prefixes and suffixes put around the bare digits, such as a label, a lower-case prefix,
        // a trailing X or a slash. They supply texts that SprawdzNIP and fact 1 may judge
        // differently.
        static const char* const deco[][2]
            = {{"PL ", ""}, {"pl", ""}, {" ", " "}, {"NIP: ", ""}, {"", "X"}, {"", "-"}, {"", "/"}};
        for (int p = 0; p < 400; ++p)
            allLast(digits(9), [&](const std::string& n) {
                add("nip", n);
                if (p < 40) {
                    // Groups the digits 3-3-2-2: "8567346215" becomes "856-734-62-15".
                    add("nip", n.substr(0, 3) + "-" + n.substr(3, 3) + "-" + n.substr(6, 2) + "-" + n.substr(8));
                    add("nip", n.substr(0, 3) + "/" + n.substr(3, 3) + "/" + n.substr(6, 2) + "/" + n.substr(8));
                    const auto& d = deco[below(7)];
                    add("nip", d[0] + n + d[1]);
                }
            });
        // Random lengths 0 to 12 add empty, short and overlong strings.
        for (int i = 0; i < 100; ++i)
            add("nip", digits(below(13)));
    }

    // 300 date-like prefixes, each completed with all ten last digits, give 3000 eleven-digit
    // inputs. The first 20 prefixes also give a form with a blank after the sixth digit.
    void pesel()
    {
        for (int p = 0; p < 300; ++p) {
            // months 1-12 plus the century shifts, and impossible ones; days 0-32
            const int month = below(100);
            const int day = below(33);
            // Two year digits, two month digits, two day digits and the terminator need 7 bytes.
            // Month and day stay two digits because below() keeps them under 100 and 33.
            char date[16];
            std::snprintf(date, sizeof date, "%s%02d%02d", digits(2).c_str(), month, day);
            // Six date characters plus four random digits make the ten-digit prefix; allLast adds
            // the eleventh.
            allLast(date + digits(4), [&](const std::string& n) {
                add("pesel", n);
                if (p < 20)
                    add("pesel", n.substr(0, 6) + " " + n.substr(6));
            });
        }
        // Random lengths 0 to 13 cover wrong lengths on both sides of eleven.
        for (int i = 0; i < 100; ++i)
            add("pesel", digits(below(14)));
    }

    void regon()
    {
        // Every REGON input goes to both kinds, so the full check and the nine-digit check are
        // judged on the same texts.
        const auto both = [&](const std::string& s) {
            add("regon", s);
            add("regon9", s);
        };
        // 300 eight-digit prefixes times ten last digits give 3000 nine-digit numbers.
        for (int p = 0; p < 300; ++p)
            allLast(digits(8), [&](const std::string& n) {
                both(n);
                if (p < 20) {
                    both(n.substr(0, 3) + "-" + n.substr(3, 3) + "-" + n.substr(6));
                    both(n.substr(0, 3) + " " + n.substr(3, 3) + " " + n.substr(6));
                    // One of the first nine characters becomes ':', '/', 'X' or 'a'. Since ':'
                    // follows '9' in ASCII, code that takes c - '0' unchecked would read it as 10.
                    std::string bad = n;
                    bad[below(9)] = ":/Xa"[below(4)];
                    both(bad);
                }
            });
        // 14 digits: valid and invalid ninth digit against valid and invalid last
        for (int p = 0; p < 20; ++p) {
            const std::string head = digits(8);
            const std::string mid = digits(4);
            // For each of the 20 heads, all ten ninth digits times all ten last digits give 100
            // fourteen-digit inputs. A wrong ninth digit beside a right last one is therefore
            // certain to occur.
            for (char ninth = '0'; ninth <= '9'; ++ninth)
                allLast(head + ninth + mid, both);
        }
        for (int p = 0; p < 30; ++p)
            allLast(digits(8), [&](const std::string& n) { both(n + digits(4)); }); // 13 digits
        // Random lengths 0 to 16.
        for (int i = 0; i < 200; ++i)
            both(digits(below(17)));
    }

    void nrb()
    {
        // Puts each of the hundred pairs 00-99 in front of the tail, so whatever check digits the
        // tail needs are among them.
        const auto pairs = [&](const std::string& tail, auto&& use) {
            for (int c = 0; c < 100; ++c) {
                char two[3];
                std::snprintf(two, sizeof two, "%02d", c);
                use(two + tail);
            }
        };
        // Seed numbers for the variants below. Valid ones found in the random batch are appended
        // until there are twelve.
        std::vector<std::string> valid
            = {"83101010230000261395100000", "68101010230000261395400000", "58101010240000261395100000"};
        // 60 random 24-digit tails with all hundred pairs give 6000 twenty-six-digit inputs.
        for (int p = 0; p < 60; ++p)
            pairs(digits(24), [&](const std::string& n) {
                add("nrb", n);
                if (valid.size() < 12 && SprawdzNRB(n))
                    valid.push_back(n); // only to pick inputs; stdnum judges them
            });
        // Near misses of each valid number: every single-digit change (26 × 9 = 234) and every
        // swap of two unequal neighbours, plus the prefixed and spaced forms below.
        for (const std::string& v : valid) {
            for (size_t i = 0; i < v.size(); ++i) {
                for (char c = '0'; c <= '9'; ++c)
                    if (c != v[i]) {
                        std::string m = v;
                        m[i] = c;
                        add("nrb", m);
                    }
                if (i + 1 < v.size() && v[i] != v[i + 1]) {
                    std::string t = v;
                    std::swap(t[i], t[i + 1]);
                    add("nrb", t);
                }
            }
            // Two check digits, then six groups of four: "83101010230000261395100000" becomes "83
            // 1010 1023 0000 2613 9510 0000".
            std::string grouped = v.substr(0, 2);
            for (size_t i = 2; i < v.size(); i += 4)
                grouped += " " + v.substr(i, 4);
            // Both cases of the PL prefix, a foreign prefix, grouped with and without PL, a
            // dropped first digit behind a blank, a blank in place of the fourteenth digit, and PL
            // followed by a blank.
            for (const std::string& s : {"PL" + v, "pl" + v, "DE" + v, grouped, "PL" + grouped, " " + v.substr(1),
                                         v.substr(0, 13) + " " + v.substr(14), "PL " + v})
                add("nrb", s);
        }
        // Every length from 2 to 30 with all hundred leading pairs, so valid numbers of lengths
        // other than 26 appear; the NRB test requires more than ten of them.
        for (int len = 2; len <= 30; ++len)
            pairs(digits(len - 2), [&](const std::string& n) {
                if (n.size() == static_cast<size_t>(len))
                    add("nrb", n);
            });
        // Random lengths 0 to 30.
        for (int i = 0; i < 500; ++i)
            add("nrb", digits(below(31)));
    }
};

// ---- running the peer ----

struct PeerResult
{
    // Set only when the interpreter is missing, and tests then skip. Any other problem is reported
    // through error.
    bool noPython = false;
    std::string error;
    // Rows grouped by kind; within a kind they keep corpus order.
    std::map<std::string, std::vector<Row>> rows;
};

// Writes "kind hex" lines to a temporary file, runs the script on it and reads back one line of
// space-separated facts per input, in the same order. Any failure leaves rows empty and error set.
PeerResult runStdnum(const std::vector<std::pair<std::string, std::string>>& items)
{
    PeerResult r;
    if (!QFileInfo::exists(QString::fromLatin1(kPython))) {
        r.noPython = true;
        return r;
    }
    // The temporary file lives until this function returns, which is after the process has
    // finished reading it.
    QTemporaryFile corpus;
    if (!corpus.open()) {
        r.error = "cannot write the corpus";
        return r;
    }
    for (const auto& [kind, input] : items)
        corpus.write(QByteArray::fromStdString(kind + " " + toHex(input) + "\n"));
    // Flushed before the process starts, so the script reads the whole corpus rather than only
    // what left the buffer.
    corpus.flush();

    QProcess p;
    // The script path is built by string-literal concatenation, so WIRGO_SOURCE_DIR must be a
    // string literal supplied by the build.
    p.start(QString::fromLatin1(kPython),
            {QStringLiteral(WIRGO_SOURCE_DIR "/tests/peer/stdnum_check.py"), corpus.fileName()});
    // Waits up to 120000 ms, two minutes, for the whole corpus. A script that cannot start or does
    // not finish in time is an error, not a skip.
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        r.error = "the peer script did not run";
        return r;
    }
    // A crash or non-zero exit is reported with the script's error output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.error = "the peer script failed (exit " + std::to_string(p.exitCode())
            + "); python3-stdnum is required: " + qbytes(p.readAllStandardError());
        return r;
    }
    // Output ending in a newline splits into one more, empty element than there are lines: three
    // answers "a\nb\nc\n" give four elements. Hence only too few elements is an error, and
    // anything past the last input is ignored.
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    if (lines.size() < static_cast<qsizetype>(items.size())) {
        r.error = "the peer script answered " + std::to_string(lines.size()) + " lines for "
            + std::to_string(items.size()) + " inputs";
        return r;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // The row keeps the raw input, not its hex form, so tests call the routines on the same
        // bytes the script judged.
        Row row{items[i].second, {}};
        for (const QByteArray& f : lines[static_cast<qsizetype>(i)].split(' '))
            row.facts.push_back(qbytes(f));
        r.rows[items[i].first].push_back(std::move(row));
    }
    return r;
}

class StdnumPeer : public ::testing::Test
{
protected:
    // A function-local static: the corpus is built and the script run once, on the first test of
    // the fixture, and every later test reads the same result.
    static const PeerResult& peer()
    {
        static const PeerResult result = runStdnum(Corpus().items);
        return result;
    }
    // at() throws for a kind with no rows, which happens only when the run failed; SetUp stops the
    // test before that.
    static const std::vector<Row>& rows(const char* kind) { return peer().rows.at(kind); }

    // Skips every peer test when Python is absent. A fatal assertion here keeps the test body from
    // running after a failed run.
    void SetUp() override
    {
        if (peer().noPython)
            GTEST_SKIP() << kPython << " is not installed";
        ASSERT_EQ(peer().error, "");
    }
};

// Fact 0 must equal SprawdzNIP on every input, and fact 1 only on ten bare digits. On any other
// text the relation is one-way: whatever fact 1 accepts, SprawdzNIP must accept.
TEST_F(StdnumPeer, NipAgreesOnDigitsAndCleansMore)
{
    Mismatches same, cleaning;
    bool cleanedMore = false;
    for (const Row& r : rows("nip")) {
        const bool ours = SprawdzNIP(r.input);
        same.expect(ours == r.fact(0), "SprawdzNIP != nip.is_valid(digits)", r.input);
        if (r.input.size() == 10 && allDigits(r.input))
            same.expect(ours == r.fact(1), "SprawdzNIP != nip.is_valid", r.input);
        // stdnum drops only blanks, hyphens and "PL"; we keep the digits of any text
        cleaning.expect(!r.fact(1) || ours, "stdnum valid, SprawdzNIP not", r.input);
        // Records an input SprawdzNIP accepts and fact 1 rejects; the decorated forms are there to
        // supply one.
        cleanedMore = cleanedMore || (ours && !r.fact(1));
    }
    same.report("same rule");
    cleaning.report("cleaning");
    EXPECT_TRUE(cleanedMore) << "the corpus should hold texts only our cleaning accepts";
}

// Fact 0 must equal SprawdzPESEL everywhere. Facts 1 and 2 may reject what SprawdzPESEL accepts,
// but never the reverse. The corpus's months 0-99 and days 0-32 give the inputs that make dateOnly
// true.
TEST_F(StdnumPeer, PeselAgreesOnCheckDigitButNotOnDates)
{
    Mismatches m;
    bool dateOnly = false;
    for (const Row& r : rows("pesel")) {
        const bool ours = SprawdzPESEL(r.input);
        m.expect(ours == r.fact(0), "SprawdzPESEL != check digit", r.input);
        m.expect(!r.fact(1) || ours, "pesel.is_valid(digits), SprawdzPESEL not", r.input);
        m.expect(!r.fact(2) || ours, "pesel.is_valid, SprawdzPESEL not", r.input);
        dateOnly = dateOnly || (ours && !r.fact(1));
    }
    m.report("PESEL");
    EXPECT_TRUE(dateOnly) << "the corpus should hold impossible birth dates";
}

// Fact 0 must equal SprawdzREGON on every input. For bare digits, fact 1 must imply ours, with
// equality at nine digits; empty input counts as bare digits here. Any other text must be rejected
// by SprawdzREGON, and separators records that fact 1 accepted at least one such text.
TEST_F(StdnumPeer, RegonAgreesOnCheckDigitWithoutCleaningOrPrefixCheck)
{
    Mismatches m;
    bool prefixOnly = false, separators = false;
    for (const Row& r : rows("regon")) {
        const bool ours = SprawdzREGON(r.input);
        m.expect(ours == r.fact(0), "SprawdzREGON != last check digit", r.input);
        if (allDigits(r.input)) {
            m.expect(!r.fact(1) || ours, "regon.is_valid, SprawdzREGON not", r.input);
            if (r.input.size() == 9)
                m.expect(ours == r.fact(1), "SprawdzREGON != regon.is_valid", r.input);
        } else {
            m.expect(!ours, "SprawdzREGON accepts a non-digit", r.input);
            separators = separators || r.fact(1);
        }
        // Set by a 14-digit number that SprawdzREGON accepts and fact 1 rejects, which the loop
        // over every ninth digit supplies.
        prefixOnly = prefixOnly || (ours && !r.fact(1) && r.input.size() == 14);
    }
    m.report("REGON");
    EXPECT_TRUE(prefixOnly) << "the corpus should hold 14 digits with a wrong ninth digit";
    EXPECT_TRUE(separators) << "the corpus should hold numbers with separators";
}

// SprawdzREGON9 must equal fact 0 on every input of the shared REGON corpus, including separators
// and 13- and 14-digit forms.
TEST_F(StdnumPeer, Regon9AgreesOnTheFirstNineDigits)
{
    Mismatches m;
    for (const Row& r : rows("regon9"))
        m.expect(SprawdzREGON9(r.input) == r.fact(0), "SprawdzREGON9 != regon.is_valid(first nine digits)", r.input);
    m.report("REGON9");
}

// Fact 0 must equal SprawdzNRB everywhere, and fact 1 wherever exactly 26 digits remain. Fact 2
// may only accept what SprawdzNRB accepts. SprawdzRachunek without the flag must equal fact 1 on
// every input.
TEST_F(StdnumPeer, NrbAgreesWithMod97AndPolishIban)
{
    Mismatches m;
    int valid26 = 0, validOther = 0;
    for (const Row& r : rows("nrb")) {
        const std::string& s = r.input;
        // Keeps digits only; the false flag also drops hyphens, as TylkoCyfry("a1-2 3", false)
        // gives "123".
        const std::string d = TylkoCyfry(s, false);
        const bool nrb = SprawdzNRB(s);
        m.expect(nrb == r.fact(0), "SprawdzNRB != mod_97_10", s);
        if (d.size() == 26)
            m.expect(nrb == r.fact(1), "SprawdzNRB != iban.is_valid(PL+digits)", s);
        m.expect(!r.fact(2) || nrb, "iban.is_valid, SprawdzNRB not", s);
        m.expect(SprawdzRachunek(s, false) == r.fact(1), "SprawdzRachunek(s, false) != iban.is_valid(PL+digits)", s);
        // with the PL flag only the compact forms count; stdnum also takes blanks and "pl"
        const bool shape = (s.size() == 28 && s.starts_with("PL")) || s.size() == 26;
        // For example, "PL " followed by 26 digits is 29 bytes long, so with the flag it is
        // rejected even when fact 0 accepts its digits.
        m.expect(SprawdzRachunek(s, true) == (r.fact(0) && shape), "SprawdzRachunek(s, true)", s);
        if (s.size() == 28 && s.starts_with("PL") && allDigits(s.substr(2)))
            m.expect(SprawdzRachunek(s, true) == r.fact(2), "SprawdzRachunek(s, true) != iban.is_valid", s);
        // Empty text and hyphenated old-style numbers get their own codes, so only other texts are
        // held to 0 for valid and 1 for invalid. Valid ones must normalize to their digits, and
        // invalid ones come back unchanged.
        if (!s.empty() && s.find('-') == std::string::npos) {
            m.expect(KodBleduRachunku(s) == (r.fact(0) ? 0 : 1), "KodBleduRachunku", s);
            m.expect(NormalizujRachunek(s) == (r.fact(0) ? d : s), "NormalizujRachunek", s);
        }
        // Formatting is compared only for bare 26-digit numbers that fact 1 accepts; fact 3 is the
        // peer's formatted text in hex.
        if (r.fact(1) && s == d)
            m.expect(toHex(FormatujRachunek(s)) == r.facts.at(3), "FormatujRachunek != iban.format", s);
        // Each bool adds 0 or 1.
        valid26 += r.fact(1);
        validOther += r.fact(0) && d.size() != 26;
    }
    m.report("NRB");
    // Floors that prove the corpus reached enough valid numbers, so agreement is not only about
    // rejections.
    EXPECT_GT(valid26, 50);
    EXPECT_GT(validOther, 10) << "the corpus should hold valid numbers of other lengths";
}

// Each of 2000 random seven-digit codes is tried with all ten last digits. The flag true takes
// bare digits, and false takes a hyphen after the fourth digit.
TEST(SortCodePeer, EqualsTheSubtractiveForm)
{
    // 7 1 3 9 7 11 3 with "sum mod 10" is, mod 10, the negative of 3 9 7 1 3 9 7
    // with "(10 - sum mod 10) mod 10".
    static constexpr int wagi[] = {3, 9, 7, 1, 3, 9, 7};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> dig(0, 9);
    int valid = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string code;
        int sum = 0;
        for (int k = 0; k < 7; ++k) {
            const int d = dig(rng);
            sum += d * wagi[k];
            code += static_cast<char>('0' + d);
        }
        for (char last = '0'; last <= '9'; ++last) {
            // For each code exactly one last digit matches, since last - '0' runs over 0-9 once;
            // hence valid must end at 2000.
            const bool peer = (10 - sum % 10) % 10 == last - '0';
            // The bare form with the digits-only flag, then a hyphenated form with the flag off;
            // both must agree with the formula.
            ASSERT_EQ(SprawdzNumerBanku(code + last, true), peer) << code + last;
            ASSERT_EQ(SprawdzNumerBanku(code.substr(0, 4) + "-" + code.substr(4) + last, false), peer);
            valid += peer;
        }
    }
    EXPECT_EQ(valid, 2000);
}

// ---- upper-casing against Python's cp1250 ----

const std::string kLitery = "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";

// Printable ASCII 32-126, followed by the 18 bytes of kLitery.
std::string alphabetCp1250()
{
    std::string s;
    for (char c = 32; c < 127; ++c)
        s += c;
    return s + kLitery;
}

// Sends a single "upper" item. The script answers with the upper-cased text as hex in fact 0,
// which is compared with DuzeLitery over the same bytes. This plain test checks for Python itself
// because it does not use the fixture.
TEST(PythonPeer, DuzeLiteryEqualsPythonUpperOnPolishAlphabet)
{
    if (!QFileInfo::exists(QString::fromLatin1(kPython)))
        GTEST_SKIP() << kPython << " is not installed";
    const PeerResult r = runStdnum({{"upper", alphabetCp1250()}});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(toHex(DuzeLitery(alphabetCp1250())), r.rows.at("upper").at(0).facts.at(0));
}

// ---- code pages against iconv ----

using peer::iconv;

// The index is the page number passed to KonwertujKodowanie and expected from WykryjKodowanie, so
// these tests fix which encoding each number means; index 0 is not used by them.
const char* const kIconvNames[] = {"", "ISO-8859-2", "CP1250", "CP852", "UTF-8"};

// Printable ASCII and the 18 letters, as UTF-8.
std::string alphabetUtf8()
{
    std::string s;
    for (char c = 32; c < 127; ++c)
        s += c;
    return s
        + "\xC4\x84\xC4\x86\xC4\x98\xC5\x81\xC5\x83\xC3\x93\xC5\x9A\xC5\xB9\xC5\xBB"
          "\xC4\x85\xC4\x87\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC";
}

// The parameter is a (from, to) pair of page numbers 1-4.
class ConvertVsIconv : public ::testing::TestWithParam<std::pair<int, int>>
{
};

// The source text is the UTF-8 alphabet encoded into the from page by iconv. The expected bytes
// are iconv's conversion of that text to the to page, compared as hex.
TEST_P(ConvertVsIconv, PolishAlphabet)
{
    const auto [from, to] = GetParam();
    const auto input = iconv("UTF-8", kIconvNames[from], alphabetUtf8());
    // Fails when iconv cannot put the alphabet into that page.
    ASSERT_TRUE(input);
    const auto expected = iconv(kIconvNames[from], kIconvNames[to], *input);
    ASSERT_TRUE(expected);
    EXPECT_EQ(toHex(KonwertujKodowanie(*input, from, to)), toHex(*expected));
}

// All 16 ordered pairs of pages 1-4, same page included.
std::vector<std::pair<int, int>> everyPair()
{
    std::vector<std::pair<int, int>> v;
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b)
            v.emplace_back(a, b);
    return v;
}

// Names such as "from2to3" keep each pair's result apart.
INSTANTIATE_TEST_SUITE_P(Pages, ConvertVsIconv, ::testing::ValuesIn(everyPair()), [](const auto& row) {
    return "from" + std::to_string(row.param.first) + "to" + std::to_string(row.param.second);
});

// The six-letter swap must agree with iconv in both directions on printable ASCII and the 18
// letters.
TEST(SwapVsIconv, PolishAlphabet)
{
    const auto win = iconv("UTF-8", "CP1250", alphabetUtf8());
    const auto iso = iconv("UTF-8", "ISO-8859-2", alphabetUtf8());
    ASSERT_TRUE(win && iso);
    EXPECT_EQ(toHex(WinNaIso(*win)), toHex(*iso));
    EXPECT_EQ(toHex(IsoNaWin(*iso)), toHex(*win));
}

// The text of the bank's files: every Windows-1250 character that
// ISO-8859-2 has goes to its place there as iconv puts it, and comes back to
// where it was; every other one becomes a plain sign or a blank, never a byte
// 0x80-0x9F. Read back, every ISO-8859-2 character goes where iconv puts it
// in Windows-1250, and 0x80-0x9F, where earlier files held Windows-1250's
// signs, stay. Below 0x80 a control byte becomes a blank, read back as one.
TEST(BankTextVsIconv, EveryByteOfBothPages)
{
    // Bytes 0x00-0x1F and 0x7F become a blank going to the bank. Reading back leaves every byte
    // below 0x80 alone.
    for (int b = 0; b < 0x80; ++b) {
        SCOPED_TRACE(b);
        const std::string ascii(1, static_cast<char>(b));
        const bool steruj = b < 0x20 || b == 0x7F;
        EXPECT_EQ(WinNaIsoDoBanku(ascii), steruj ? std::string(" ") : ascii);
        EXPECT_EQ(IsoNaWinZBanku(ascii), ascii);
    }
    // Each high byte is tried twice: as Windows-1250 sent to the bank, and as ISO-8859-2 read back
    // from it.
    for (int b = 0x80; b < 0x100; ++b) {
        SCOPED_TRACE(b);
        const std::string win(1, static_cast<char>(b));
        const std::string doBanku = WinNaIsoDoBanku(win);
        // Bank text is byte for byte: one byte in, one byte out.
        ASSERT_EQ(doBanku.size(), 1u);
        const auto z = static_cast<unsigned char>(doBanku[0]);
        EXPECT_FALSE(z >= 0x80 && z < 0xA0);
        const auto iso = iconv("CP1250", "ISO-8859-2", win);
        // When iconv cannot convert the character to ISO-8859-2, the replacement must lie below
        // 0x80.
        if (iso) {
            EXPECT_EQ(toHex(doBanku), toHex(*iso));
            EXPECT_EQ(toHex(IsoNaWinZBanku(*iso)), toHex(win));
        } else {
            EXPECT_LT(z, 0x80);
        }
        const std::string isoBajt(1, static_cast<char>(b));
        // Bytes 0x80-0x9F come back unchanged; from 0xA0 up, iconv decides.
        if (b < 0xA0) {
            EXPECT_EQ(IsoNaWinZBanku(isoBajt), isoBajt);
        } else {
            const auto naWin = iconv("ISO-8859-2", "CP1250", isoBajt);
            ASSERT_TRUE(naWin);
            EXPECT_EQ(toHex(IsoNaWinZBanku(isoBajt)), toHex(*naWin));
        }
    }
    // Worked by hand: „Škoda” – Ľubomír, ±1.
    EXPECT_EQ(toHex(WinNaIsoDoBanku("\x84\x8Akoda\x94 \x96 \xBCubom\xEDr, \xB1"
                                    "1")),
              toHex(" \xA9koda  - \xA5ubom\xEDr,  1"));
}

// Gives the expected page for each encoding of the sentence; 0 means no page was detected.
struct SentenceCase
{
    const char* name;
    const char* utf8;
    int expected[5]; // by page 1-4; [0] unused
};

class DetectVsIconv : public ::testing::TestWithParam<SentenceCase>
{
};

// Each sentence is encoded into pages 1-4 by iconv and then detected. The result must equal the
// listed page for that encoding, which need not be the page it was encoded in.
TEST_P(DetectVsIconv, EncodedSentence)
{
    const auto& c = GetParam();
    for (int page = 1; page <= 4; ++page) {
        const auto text = iconv("UTF-8", kIconvNames[page], c.utf8);
        ASSERT_TRUE(text);
        EXPECT_EQ(WykryjKodowanie(*text), c.expected[page]) << kIconvNames[page];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, DetectVsIconv,
    ::testing::Values(SentenceCase{"pangram",
                                   "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84",
                                   {0, 1, 2, 3, 4}},
                      SentenceCase{"capitals",
                                   "\xC5\x9AWI\xC4\x98TOKRZYSKIE \xC5\xB9R\xC3\x93"
                                   "D\xC5\x81O",
                                   {0, 1, 2, 3, 4}},
                      // only letters shared by ISO-8859-2 and Windows-1250
                      SentenceCase{"sharedOnly", "\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", {0, 0, 0, 3, 4}},
                      SentenceCase{"asciiOnly", "Przelew za fakture 12/2024", {0, 0, 0, 0, 0}},
                      // a neighbour's letter only: UTF-8 says so, no 8-bit page has a Polish letter
                      // (CP852's ü, 81, rules out ISO-8859-2 and ties the others at none)
                      SentenceCase{"foreignOnly", "Hans M\xC3\xBCller, Z\xC3\xBCrich", {0, 0, 0, 0, 4}},
                      SentenceCase{"blank", " \t ", {0, 0, 0, 0, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
