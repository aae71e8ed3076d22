// Building blocks of HTTP authentication against published test vectors.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <utility>

#include "update/net/net_des.h"
#include "update/net/net_digest.h"
#include "update/net/net_md4.h"
#include "update/net/net_mime.h"
#include "update/net/net_ntlm.h"

namespace {

// Turns the N bytes into lowercase hex, the form the expected digests and ciphertexts below are
// written in.
template <size_t N> std::string Hex(const std::array<uint8_t, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), N).toHex().toStdString();
}

// Turns a hex literal into raw bytes, so expected binary values can be written as hex.
std::string Bytes(const char* hex)
{
    return QByteArray::fromHex(hex).toStdString();
}

// Builds an 8-byte block from the first 8 decoded bytes; every caller here passes 16 hex digits.
std::array<uint8_t, 8> Block(const char* hex)
{
    std::array<uint8_t, 8> b{};
    const std::string s = Bytes(hex);
    std::memcpy(b.data(), s.data(), 8);
    return b;
}

// One MD4 row: a test name, the input, and its expected digest as lowercase hex.
struct Md4Row
{
    const char* name;
    std::string input;
    const char* digest;
};

class Md4Vectors : public testing::TestWithParam<Md4Row>
{
};

// Checks each input twice: first in one call to MD4Digest, then through a context fed in pieces.
TEST_P(Md4Vectors, Rfc1320)
{
    EXPECT_EQ(Hex(MD4Digest(GetParam().input)), GetParam().digest);
    // The same in pieces that straddle the 64-byte blocks.
    TMD4Context ctx;
    ctx.Init();
    const std::string& in = GetParam().input;
    // 13 does not divide 64, so pieces cross block boundaries; for the 80-byte Digits80 row the
    // piece at 52..64 ends inside the first block's last byte and the last piece is 78..79.
    for (size_t at = 0; at < in.size(); at += 13)
        ctx.Update(in.data() + at, std::min<size_t>(13, in.size() - at));
    EXPECT_EQ(Hex(ctx.Final()), GetParam().digest);
}

// Returns n copies of s; zero or a negative n gives an empty string.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    while (n-- > 0)
        out += s;
    return out;
}

// Each row's name becomes the test name through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Rows, Md4Vectors,
    testing::Values(Md4Row{"Empty", "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
                    Md4Row{"A", "a", "bde52cb31de33e46245e05fbdbd6fb24"},
                    Md4Row{"Abc", "abc", "a448017aaf21d8525fc10ae87aa6729d"},
                    Md4Row{"MessageDigest", "message digest", "d9130a8164549fe818874806e1c7014b"},
                    Md4Row{"Alphabet", "abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
                    Md4Row{"AlphaNumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                           "043f8582f241db351ce627e153e7f0e4"},
                    Md4Row{"Digits80", Repeat("1234567890", 8), "e33b4ddc9c38f2199c3e7b164fcc0536"}),
    [](const testing::TestParamInfo<Md4Row>& i) { return std::string(i.param.name); });

// Update before Init must throw MD4Exception with exactly this text, and a second Final must throw
// too, so a context cannot be reused without Init.
TEST(Md4, ContextUsedBeforeInitRaises)
{
    TMD4Context ctx;
    try {
        ctx.Update("x", 1);
        FAIL();
    } catch (const MD4Exception& e) {
        EXPECT_STREQ(e.what(), "MD4 not initialized");
    }
    ctx.Init();
    (void)ctx.Final();
    // The first Final succeeded; only the repeat is expected to throw.
    EXPECT_THROW(ctx.Final(), MD4Exception) << "a finished context must be set up again";
}

struct DesRow
{
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

class DesVectors : public testing::TestWithParam<DesRow>
{
};

// Key and plaintext are 16 hex digits each; the result is compared as lowercase hex.
TEST_P(DesVectors, KnownAnswers)
{
    EXPECT_EQ(Hex(DesEncryptBlock(Block(GetParam().key), Block(GetParam().plain))), GetParam().cipher);
}

// Textbook example, the all-zero result, and the first rows of the variable
// plaintext and variable key known-answer tables.
INSTANTIATE_TEST_SUITE_P(
    Rows, DesVectors,
    testing::Values(DesRow{"Textbook", "133457799BBCDFF1", "0123456789ABCDEF", "85e813540f0ab405"},
                    DesRow{"ZeroResult", "0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
                    DesRow{"VarPlain1", "0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
                    DesRow{"VarPlain2", "0101010101010101", "4000000000000000", "dd7f121ca5015619"},
                    DesRow{"VarKey1", "8001010101010101", "0000000000000000", "95a8d72813daa94d"},
                    DesRow{"VarKey2", "4001010101010101", "0000000000000000", "0eec1487dd8c26d5"}),
    [](const testing::TestParamInfo<DesRow>& i) { return std::string(i.param.name); });

// DesKeyFrom7 spreads 7 key bytes over 8, and each output byte must hold an odd number of set bits
// as well as match the expected key.
TEST(Des, SevenByteKeyGetsOddParity)
{
    const uint8_t k[7] = {0x53, 0x45, 0x43, 0x52, 0x45, 0x54, 0x30};
    const TDesBlock key = DesKeyFrom7(k);
    for (const uint8_t b : key)
        EXPECT_EQ(__builtin_popcount(b) % 2, 1);
    EXPECT_EQ(Hex(key), "52a2516b252a5161");
}

// The first seven rows are the RFC 4648 vectors and the last is a Basic credential; each row is
// checked in both directions.
TEST(Base64, Rfc4648AndBasicCredentials)
{
    const std::pair<const char*, const char*> rows[] = {{"", ""},
                                                        {"f", "Zg=="},
                                                        {"fo", "Zm8="},
                                                        {"foo", "Zm9v"},
                                                        {"foob", "Zm9vYg=="},
                                                        {"fooba", "Zm9vYmE="},
                                                        {"foobar", "Zm9vYmFy"},
                                                        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}};
    for (const auto& [plain, coded] : rows) {
        EXPECT_EQ(Base64Encode(plain), coded);
        EXPECT_EQ(Base64Decode(coded), plain);
    }
    // Bytes above 0x7f and zero bytes must survive a round trip.
    const std::string all = Bytes("00ff80fe7f01");
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
    // A CRLF inside the text is skipped, so a line-wrapped value decodes whole.
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(Base64Decode("Zm9v YmFy"), "foo") << "decoding stops at a foreign character";
}

struct NtlmRow
{
    const char* name;
    const char* password;
    const char* lmHash;
    const char* ntHash;
    const char* lmResponse;
    const char* ntResponse;
};

class NtlmVectors : public testing::TestWithParam<NtlmRow>
{
};

// Both hashes and both 24-byte responses are computed for one fixed 8-byte server challenge.
TEST_P(NtlmVectors, HashesAndResponses)
{
    const NtlmRow& r = GetParam();
    const auto challenge = Block("0123456789abcdef");
    EXPECT_EQ(Hex(NtlmLmHash(r.password)), r.lmHash);
    EXPECT_EQ(Hex(NtlmNtHash(r.password)), r.ntHash);
    EXPECT_EQ(Hex(NtlmResponse(NtlmLmHash(r.password), challenge)), r.lmResponse);
    EXPECT_EQ(Hex(NtlmResponse(NtlmNtHash(r.password), challenge)), r.ntResponse);
}

// Both rows use the same challenge; the MsNlmp row's responses appear again in the
// authenticate-message test below.
INSTANTIATE_TEST_SUITE_P(
    Rows, NtlmVectors,
    testing::Values(NtlmRow{"MsNlmp", "Password", "e50ad92fe673450930a80f8c0a5b027b",
                            "a4f49c406510bdcab6824ee7c30fd852", "98def7b87f88aa5dafe2df779688a172def11c7d5ccdef13",
                            "67c43011f30298a2ad35ece64f16331c44bdbed927841f94"},
                    NtlmRow{"SecREt01", "SecREt01", "ffb99a489e5a092e6c94ed0020378c6a",
                            "cd06ca7c7e10c99b1d33b7485a2ed808", "c337cd5cbd44fc9782a667af6d427c6de67c20c2d3e77c56",
                            "25a98c1c31e81847466b29b2df4680f39958fb8c213a9cc6"}),
    [](const testing::TestParamInfo<NtlmRow>& i) { return std::string(i.param.name); });

// Encodes negotiate messages and compares them byte for byte after decoding from base64.
TEST(Ntlm, NegotiateMessageLayout)
{
    // Signature, type 1, flags, two empty buffers pointing at the end.
    EXPECT_EQ(QByteArray::fromStdString(Base64Decode(NtlmGetMessage1("", ""))).toHex().toStdString(),
              "4e544c4d53535000"
              "01000000"
              "07820000"
              "0000000020000000"
              "0000000020000000");
    // With a host and a domain the flags change and both names are placed after the fixed header.
    const std::string m = Base64Decode(NtlmGetMessage1("ws", "dom"));
    EXPECT_EQ(QByteArray::fromStdString(m).toHex().toStdString(),
              "4e544c4d53535000"
              "01000000"
              "07b20000"
              "0300030022000000" // domain after the host
              "0200020020000000"
              "5753444f4d");
}

// Widens ASCII to UTF-16LE by following each character with a zero byte, the form NTLM carries
// names in.
std::string Utf16(const char* ascii)
{
    std::string out;
    for (const char* p = ascii; *p; ++p) {
        out += *p;
        out += '\0';
    }
    return out;
}

// Builds an authenticate message for the MsNlmp row's password and challenge, then reads each
// buffer back through its header.
TEST(Ntlm, AuthenticateMessageCarriesNamesAndResponses)
{
    const std::string m
        = Base64Decode(NtlmGetMessage3("Domain", "COMPUTER", "User", "Password", Block("0123456789abcdef")));
    // 64 header bytes plus domain 6×2, user 4×2, host 8×2, and two 24-byte responses gives 148.
    ASSERT_EQ(m.size(), 64u + 12 + 8 + 16 + 24 + 24);
    // Reads a header's 16-bit little-endian length at `header` and its offset at `header + 4`, and
    // returns that slice of the message.
    auto at = [&](size_t header) {
        const size_t len = uint8_t(m[header]) | uint8_t(m[header + 1]) << 8;
        const size_t off = uint8_t(m[header + 4]) | uint8_t(m[header + 5]) << 8;
        return m.substr(off, len);
    };
    EXPECT_EQ(m.substr(0, 12), std::string("NTLMSSP\0\3\0\0\0", 12));
    EXPECT_EQ(at(28), Utf16("Domain"));
    EXPECT_EQ(at(36), Utf16("User"));
    EXPECT_EQ(at(44), Utf16("COMPUTER"));
    // The LM and NT responses must equal the ones the NtlmVectors MsNlmp row computes for
    // "Password" with this challenge.
    EXPECT_EQ(at(12), Bytes("98def7b87f88aa5dafe2df779688a172def11c7d5ccdef13"));
    EXPECT_EQ(at(20), Bytes("67c43011f30298a2ad35ece64f16331c44bdbed927841f94"));
    // The buffer whose header is at 52 must be empty.
    EXPECT_EQ(at(52), "");
    // The four bytes at 60 are compared as the message's flags.
    EXPECT_EQ(m.substr(60, 4), Bytes("05820000"));
    // Payload in the order domain, user, host, LM, NT.
    EXPECT_EQ(m.substr(64, 12), Utf16("Domain"));
    // The NT response is the last buffer, so it fills the final 24 bytes.
    EXPECT_EQ(m.substr(m.size() - 24), Bytes("67c43011f30298a2ad35ece64f16331c44bdbed927841f94"));
}

// `m` with byte `at` set to `c`.
std::string withByte(std::string m, size_t at, char c)
{
    // Overwrites exactly one byte; `at` must lie inside the string.
    m.replace(at, 1, 1, c);
    return m;
}

// A challenge with target name "DOM" and the pairs computer "SRV", domain "DOM".
std::string Challenge()
{
    // The fixed part is 48 bytes, so the target name begins at 0x30 = 48 and, at 6 bytes, ends at
    // 0x36 = 54, where the pair list begins; the broken-name rows below edit bytes by these
    // positions.
    std::string m = Bytes("4e544c4d53535000"
                          "02000000"
                          "06000600"
                          "30000000"
                          "05820000"
                          "0123456789abcdef"
                          "0000000000000000"
                          "18001800"
                          "36000000");
    m += Utf16("DOM");
    // Each pair is a 2-byte id, a 2-byte length of 6 (three UTF-16 characters), then the name.
    m += Bytes("0100"
               "0600")
        + Utf16("SRV");
    m += Bytes("0200"
               "0600")
        + Utf16("DOM");
    // Four zero bytes end the pair list, making the message 78 bytes long.
    m += Bytes("00000000");
    return m;
}

// Decodes the built challenge and expects the 8-byte challenge, the target name and both pair
// names.
TEST(Ntlm, ChallengeDecodesTargetAndPairs)
{
    const TNTLM_Msg2_Info info = NtlmGetMessage2(Base64Encode(Challenge()));
    ASSERT_TRUE(info.Valid);
    EXPECT_EQ(Hex(info.Challenge), "0123456789abcdef");
    EXPECT_EQ(info.TargetName, QStringLiteral("DOM"));
    EXPECT_EQ(info.NetBiosComputerName, QStringLiteral("SRV"));
    EXPECT_EQ(info.NetBiosDomainName, QStringLiteral("DOM"));
    // Without target information (old servers) the message is still usable.
    std::string short40 = Challenge().substr(0, 40);
    short40[12] = short40[14] = 0;
    short40[16] = 40;
    const TNTLM_Msg2_Info old = NtlmGetMessage2(Base64Encode(short40));
    EXPECT_TRUE(old.Valid);
    EXPECT_EQ(old.TargetName, QString());
}

// One malformed challenge: a name and an edit applied to the good Challenge().
struct BadChallengeRow
{
    const char* name;
    std::function<std::string(std::string)> edit;
};

class NtlmBadChallenge : public testing::TestWithParam<BadChallengeRow>
{
};

TEST_P(NtlmBadChallenge, IsNotValid)
{
    // The edited message is base64-encoded first, as it would arrive in a header.
    EXPECT_FALSE(NtlmGetMessage2(Base64Encode(GetParam().edit(Challenge()))).Valid);
}

// ShortOfChallenge stops at 31 bytes, one short of the 8-byte challenge that ends at 32; WrongType
// sets the type byte at 8 to 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, NtlmBadChallenge,
    testing::Values(BadChallengeRow{"Empty", [](std::string) { return std::string(); }},
                    BadChallengeRow{"ShortOfChallenge", [](std::string m) { return m.substr(0, 31); }},
                    BadChallengeRow{"WrongSignature", [](std::string m) { return withByte(std::move(m), 0, 'X'); }},
                    BadChallengeRow{"WrongType", [](std::string m) { return withByte(std::move(m), 8, 3); }}),
    [](const testing::TestParamInfo<BadChallengeRow>& i) { return std::string(i.param.name); });

// One challenge whose name buffers are broken, with the target and computer names still expected
// after parsing.
struct BrokenNamesRow
{
    const char* name;
    std::function<std::string(std::string)> edit;
    const char* target;
    const char* computer;
};

class NtlmBrokenNames : public testing::TestWithParam<BrokenNamesRow>
{
};

// Names whose buffers break the message are dropped, never read past the
// end, and the server challenge is still answered.
TEST_P(NtlmBrokenNames, ChallengeKeptNamesDropped)
{
    // The message must stay valid, keep its server challenge, and report only the names that can
    // still be read.
    const TNTLM_Msg2_Info info = NtlmGetMessage2(Base64Encode(GetParam().edit(Challenge())));
    ASSERT_TRUE(info.Valid);
    EXPECT_EQ(Hex(info.Challenge), "0123456789abcdef");
    EXPECT_EQ(info.TargetName, QString::fromLatin1(GetParam().target));
    EXPECT_EQ(info.NetBiosComputerName, QString::fromLatin1(GetParam().computer));
}

// Byte 16 set to 0xf0 moves the target name to 240, past the 78-byte message; byte 19 set to 0xff
// makes its offset enormous; byte 40 set to 0x40 makes the pair list 64 bytes from 54; the first
// pair's length byte at 0x36 + 2 becomes 96; a 44-byte cut ends inside the header.
INSTANTIATE_TEST_SUITE_P(
    Rows, NtlmBrokenNames,
    testing::Values(BrokenNamesRow{"TargetNameBeyondEnd",
                                   [](std::string m) { return withByte(std::move(m), 16, char(0xf0)); }, "", "SRV"},
                    BrokenNamesRow{"TargetNameOffsetHuge",
                                   [](std::string m) { return withByte(std::move(m), 19, char(0xff)); }, "", "SRV"},
                    BrokenNamesRow{"TargetInfoLongerThanMessage",
                                   [](std::string m) { return withByte(std::move(m), 40, char(0x40)); }, "DOM", ""},
                    BrokenNamesRow{"PairLongerThanList",
                                   [](std::string m) { return withByte(std::move(m), 0x36 + 2, char(0x60)); }, "DOM",
                                   ""},
                    BrokenNamesRow{"CutInsideHeader", [](std::string m) { return m.substr(0, 44); }, "", ""},
                    // What squid's fake helper sends: junk offsets for both buffers.
                    BrokenNamesRow{"SquidFakeHelper",
                                   [](std::string) {
                                       // Taken as it arrives from the helper; the edit ignores the
                                       // built challenge.
                                       return Base64Decode(
                                           "TlRMTVNTUAACAAAACQAJAK6qqqoHggAAASNFZ4mrze8AAAAAAAA6AFdPUktHUk9VUA==");
                                   },
                                   "", ""}),
    [](const testing::TestParamInfo<BrokenNamesRow>& i) { return std::string(i.param.name); });

// One digest row: challenge text, password, client nonce, and the expected response hash.
struct DigestRow
{
    const char* name;
    const char* challenge;
    const char* password;
    const char* cnonce;
    const char* response;
};

class DigestVectors : public testing::TestWithParam<DigestRow>
{
};

// Every row uses user Mufasa, GET /dir/index.html and nonce count 1, and checks only the response
// field inside the built value.
TEST_P(DigestVectors, Response)
{
    TAuthDigestChallengeInfo info = DigestParseChallenge(GetParam().challenge);
    ASSERT_TRUE(DigestCheckChallenge(info));
    const std::string value
        = DigestBuildAuthorization("Mufasa", GetParam().password, "GET", "/dir/index.html", 1, info, GetParam().cnonce);
    EXPECT_NE(value.find(std::string("response=\"") + GetParam().response + "\""), std::string::npos) << value;
}

// The RFC 2069 row has no qop, so its client nonce is empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, DigestVectors,
    testing::Values(
        DigestRow{"Rfc2617",
                  "realm=\"testrealm@host.com\", qop=\"auth\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                  "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
                  "Circle Of Life", "0a4f113b", "6629fae49393a05397450978507c4ef1"},
        DigestRow{"Rfc7616Md5",
                  "realm=\"http-auth@example.org\", qop=\"auth\", algorithm=MD5, "
                  "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
                  "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"",
                  "Circle of Life", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ", "8ca523f5e9506fed4657c9700eebdbec"},
        DigestRow{"Rfc2069NoQop",
                  "realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                  "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
                  "CircleOfLife", "", "1949323746fe6a43ef61f9606e7febea"}),
    [](const testing::TestParamInfo<DigestRow>& i) { return std::string(i.param.name); });

// Checks the full value and its field order for the RFC 2617 example, plus stale=TRUE and MD5 as
// the algorithm when none is given.
TEST(Digest, AuthorizationValueInOrder)
{
    TAuthDigestChallengeInfo info = DigestParseChallenge(
        "realm=\"testrealm@host.com\", qop=\"auth\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
        "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\", stale=TRUE");
    EXPECT_TRUE(info.Stale);
    ASSERT_TRUE(DigestCheckChallenge(info));
    EXPECT_EQ(info.Algorithm, "MD5");
    EXPECT_EQ(DigestBuildAuthorization("Mufasa", "Circle Of Life", "GET", "/dir/index.html", 1, info, "0a4f113b"),
              "username=\"Mufasa\", realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
              "uri=\"/dir/index.html\", response=\"6629fae49393a05397450978507c4ef1\", "
              "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\", qop=auth, nc=00000001, cnonce=\"0a4f113b\"");
    // A drawn client nonce is 8 hexadecimal digits.
    const std::string drawn = DigestBuildAuthorization("u", "p", "GET", "/", 0x1a, info);
    // A nonce count of 0x1a is written as eight hex digits.
    EXPECT_NE(drawn.find(", nc=0000001a, cnonce=\""), std::string::npos);
    // From `cnonce="` to the end are 8 characters of prefix, 8 drawn digits and the closing quote:
    // 17.
    EXPECT_EQ(drawn.size() - drawn.find("cnonce=\""), 8u + 9);
}

// apache refuses an answer that carries an opaque its challenge never had.
TEST(Digest, OpaqueOnlyWhenTheChallengeHasOne)
{
    // A challenge without opaque, as the apache peer sends.
    TAuthDigestChallengeInfo info
        = DigestParseChallenge("realm=\"Bank\", nonce=\"6QxE=87\", algorithm=MD5, qop=\"auth\"");
    ASSERT_TRUE(DigestCheckChallenge(info));
    const std::string v = DigestBuildAuthorization("jan", "p", "GET", "/a", 1, info, "0a4f113b");
    EXPECT_EQ(v.find("opaque"), std::string::npos) << v;
    // qop follows the response directly, with no empty opaque between them.
    EXPECT_NE(v.find("\", qop=auth, nc=00000001, cnonce=\"0a4f113b\""), std::string::npos) << v;
}

// A quote and a backslash in the user name are escaped with a backslash; a CR or LF in the user
// name or password makes the builder return an empty string.
TEST(Digest, QuotesInCredentialsEscapedAndLineBreaksRefused)
{
    TAuthDigestChallengeInfo info = DigestParseChallenge("realm=\"r\", nonce=\"n\"");
    ASSERT_TRUE(DigestCheckChallenge(info));
    const std::string v = DigestBuildAuthorization("a\"b\\c", "p", "GET", "/", 1, info, "");
    EXPECT_EQ(v.substr(0, 20), "username=\"a\\\"b\\\\c\", ");
    EXPECT_EQ(DigestBuildAuthorization("a\r\nX-Injected: 1", "p", "GET", "/", 1, info, ""), "");
    EXPECT_EQ(DigestBuildAuthorization("a", "p\n", "GET", "/", 1, info, ""), "");
}

// Usable means MD5 or no algorithm, with qop absent or exactly auth; MD5-sess, SHA-256, auth-int
// in any form, and a missing realm are all refused.
TEST(Digest, OnlyMd5WithAuthOrNoQopIsAnswered)
{
    const std::pair<const char*, bool> rows[] = {
        {"realm=\"r\", nonce=\"n\"", true},
        {"realm=\"r\", nonce=\"n\", algorithm=\"MD5\"", true},
        {"realm=\"r\", nonce=\"n\", algorithm=MD5-sess", false},
        {"realm=\"r\", nonce=\"n\", algorithm=SHA-256", false},
        {"realm=\"r\", nonce=\"n\", qop=\"auth-int\"", false},
        {"realm=\"r\", nonce=\"n\", qop=\"auth,auth-int\"", false},
        {"nonce=\"n\"", false},
    };
    // The challenge text is added to any failure message so the failing row shows.
    for (const auto& [text, usable] : rows) {
        TAuthDigestChallengeInfo info = DigestParseChallenge(text);
        EXPECT_EQ(DigestCheckChallenge(info), usable) << text;
    }
}

// Quoted values are quoted-strings: a backslash takes the next character,
// and a parameter's name inside another's value is no parameter.
TEST(Digest, QuotedStringsReadWithTheirEscapes)
{
    struct Row
    {
        const char* challenge;
        const char* realm;
        const char* nonce;
        const char* opaque;
    };
    // Rows: an escaped quote, an escaped backslash, escapes of plain letters, a parameter name
    // inside a value, spaces around '=' with an unquoted value, upper-case names, a longer name
    // ending in realm plus a repeated realm where the first wins, and an unterminated value
    // keeping its final backslash.
    const Row rows[] = {
        {R"(realm="r\"x", nonce="n")", "r\"x", "n", ""},
        {R"(realm="a\\b", nonce="\n\o")", "a\\b", "no", ""},
        {R"(nonce="realm=\"fake\"", realm="true")", "true", "realm=\"fake\"", ""},
        {R"(opaque="x, realm=y", realm = "z" , nonce=abc)", "z", "abc", "x, realm=y"},
        {R"(REALM="Upper", Nonce="N")", "Upper", "N", ""},
        {R"(myrealm="no", realm="yes", realm="second")", "yes", "", ""},
        {R"(realm="unterminated\)", "unterminated\\", "", ""},
    };
    for (const Row& r : rows) {
        const TAuthDigestChallengeInfo info = DigestParseChallenge(r.challenge);
        EXPECT_EQ(info.Realm, r.realm) << r.challenge;
        EXPECT_EQ(info.Nonce, r.nonce) << r.challenge;
        EXPECT_EQ(info.Opaque, r.opaque) << r.challenge;
    }
    // Sent back escaped the same way.
    TAuthDigestChallengeInfo info = DigestParseChallenge(R"(realm="r\"x\\", nonce="n")");
    ASSERT_TRUE(DigestCheckChallenge(info));
    const std::string v = DigestBuildAuthorization("u", "p", "GET", "/", 1, info, "");
    EXPECT_NE(v.find(R"(, realm="r\"x\\", nonce="n", )"), std::string::npos) << v;
}

} // namespace
