/*
 * Checks the platform-free rules with plain calls, mostly from tables of inputs and expected
 * results, without touching files or GDI+. For document keys the text to be hashed and its digest
 * are tested separately, so a failure shows which of the two steps changed. The splitting tests
 * fill their output strings with "old" first, which exposes a function that leaves one of them
 * unassigned.
 */
#include "services/files/FileRules.h"

#include <gtest/gtest.h>

using namespace kv::files;

// Expected keys were computed independently: Python's hashlib.md5 over the text encoded
// as UTF-16LE, hex digest in upper case.
TEST(FileRules, DocumentKeyMatchesAnIndependentDigest)
{
    // The time fits in 32 signed bits, so the hashed text is the path followed by -1700000000.
    EXPECT_EQ(documentKeyDigest(documentKeySource(L"C:\\books\\a.pdf", int64_t{1700000000})),
              L"A9C3CAE68CA16EAE7E6FA2FE5CA59BEB");
    // A time is passed, but a URL doesn't take it, so this is the digest of the bare URL.
    EXPECT_EQ(documentKeyDigest(documentKeySource(L"http://example.com/book.pdf", int64_t{1700000000})),
              L"220C1E78EAE22E8A8A0FE23616DD3C06");
    // Long paths hash their first 1000 characters and never get the time.
    const std::wstring longPath(1500, L'x');
    // The 5 must not show up: 1500 characters is over the limit of 260 for a time, and the cut to
    // 1000 leaves no suffix.
    EXPECT_EQ(documentKeySource(longPath, int64_t{5}), std::wstring(1000, L'x'));
    EXPECT_EQ(documentKeyDigest(documentKeySource(longPath, int64_t{5})),
              L"9EDD3C9D394F1C966A682C62218D9916");
}

// The suffix is a dash and a signed number, so a negative number shows two dashes: 0x180000000
// keeps 0x80000000 in its low 32 bits, which reads as -2147483648.
TEST(FileRules, DocumentKeyTimeSuffix)
{
    EXPECT_EQ(documentKeySource(L"a.pdf", std::nullopt), L"a.pdf");
    EXPECT_EQ(documentKeySource(L"a.pdf", int64_t{42}), L"a.pdf-42");
    // The low 32 bits of the time, read as a signed number.
    EXPECT_EQ(documentKeySource(L"a.pdf", int64_t{0x180000000}), L"a.pdf--2147483648");
    EXPECT_EQ(documentKeySource(L"HTTPS://h/a.pdf", int64_t{42}), L"HTTPS://h/a.pdf");
    // Both sides of the limit: 259 characters is the longest local path that still gets a time.
    EXPECT_TRUE(documentKeyWantsTime(std::wstring(259, L'p')));
    EXPECT_FALSE(documentKeyWantsTime(std::wstring(260, L'p')));
}

TEST(FileRules, HttpURLs)
{
    EXPECT_TRUE(isHttpURL(L"HTTPS://host/x"));
    // Only the prefix counts, so a URL without a host passes, while a single slash is not enough.
    EXPECT_TRUE(isHttpURL(L"http://"));
    EXPECT_FALSE(isHttpURL(L"ftp://host/x"));
    EXPECT_FALSE(isHttpURL(L"http:/"));
    EXPECT_FALSE(isHttpURL(L""));
}

TEST(FileRules, ParseURLTable)
{
    struct Case
    {
        const wchar_t* url;
        bool ok;
        const wchar_t *scheme, *host, *path;
    } cases[] = {
        {L"http://books.example:8080/shelf/book.pdf", true, L"http", L"books.example:8080",
         L"/shelf/book.pdf"},
        {L"https://host", false, L"https", L"host", L""},
        {L"https://", false, L"https", L"", L""},
        {L"://host/path", false, L"", L"", L""},
        {L"no scheme at all", false, L"", L"", L""},
        {L"http:///path", false, L"http", L"/path", L""},
        {L"file://h/", true, L"file", L"h", L"/"},
    };
    for (const Case& c : cases) {
        std::wstring scheme = L"old", host = L"old", path = L"old";
        EXPECT_EQ(parseURL(c.url, scheme, host, path), c.ok);
        EXPECT_EQ(scheme, c.scheme);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(path, c.path);
    }
}

TEST(FileRules, SplitStringTable)
{
    // The delimiters form a set of characters, and the whole run at the split point is dropped:
    // "name = value" loses space, equals sign and space. Later delimiters stay, so a,,,b,c gives a
    // and b,c.
    struct Case
    {
        const wchar_t *text, *delims, *head, *tail;
    } cases[] = {
        {L"name = value", L" =", L"name", L"value"},
        {L"nodelimiter", L" =", L"nodelimiter", L""},
        {L"a,,,b,c", L",", L"a", L"b,c"},
        {L",lead", L",", L"", L"lead"},
        {L"trail,,", L",", L"trail", L""},
        {L"", L",", L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring head = L"old", tail = L"old";
        splitString(c.text, head, tail, c.delims);
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(tail, c.tail);
    }
}

TEST(FileRules, SkinPathsAndTempSuffixes)
{
    EXPECT_EQ(makeSkinPath(L"C:\\content", L"/skin/a/logo.png"), L"C:\\content\\skin\\a\\logo.png");
    // No separator is inserted; a relative path has to bring its own leading slash.
    EXPECT_EQ(makeSkinPath(L"C:\\content", L"x"), L"C:\\contentx");
    // Both ids are padded to 8 digits, so 0xABC becomes 00000ABC and the two numbers can be told
    // apart without a separator.
    EXPECT_EQ(tempNameSuffix(0xABCu, 0xDEF12u), L"-00000ABC000def12");
}

// DeleteFolderTree relies on this answer to spare whole volumes. A ".." above the root stays at
// the root, so C:\x\..\..\.. counts as one, while three dots are an ordinary name and C:\... does
// not.
TEST(FileRules, VolumeRootsInEverySpelling)
{
    struct Case
    {
        const wchar_t* path;
        bool root;
    } cases[] = {
        {L"C:", true},
        {L"C:\\", true},
        {L"c:/", true},
        {L"C:\\\\\\", true},
        {L"C:\\.\\", true},
        {L"C:\\x\\..", true},
        {L"C:\\x\\..\\..\\..", true},
        {L"\\\\?\\C:\\", true},
        {L"\\\\.\\C:", true},
        {L"\\", true},
        {L"/", true},
        {L"", true},
        {L"\\\\server\\share\\", true},
        {L"\\\\server\\share\\x\\..", true},
        {L"\\\\?\\UNC\\server\\share", true},
        {L"//server/share", true},
        {L"C:\\x", false},
        {L"C:\\x\\y\\..", false},
        {L"\\\\?\\C:\\Temp", false},
        {L"\\\\server\\share\\x", false},
        {L"\\\\?\\UNC\\server\\share\\x", false},
        {L"folder", false},
        {L"C:\\...", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVolumeRoot(c.path), c.root) << c.path;
}

TEST(FileRules, RotatedCorners)
{
    Point p[3];
    EXPECT_FALSE(rotatedCorners(0, 1, 2, 10, 20, p));
    EXPECT_FALSE(rotatedCorners(720, 1, 2, 10, 20, p));
    // The target spans x 1 to 11 and y 2 to 22. At 90 degrees the image's upper-left corner lands
    // at the target's upper right, (11, 2), and its upper-right corner at the lower right, (11,
    // 22). 450 equals 90 and -90 equals 270; 45 returns true with the corners unturned.
    struct Case
    {
        int degrees;
        Point ul, ur, ll;
    } cases[] = {
        {90, {11, 2}, {11, 22}, {1, 2}},  {450, {11, 2}, {11, 22}, {1, 2}}, {180, {11, 22}, {1, 22}, {11, 2}},
        {270, {1, 22}, {1, 2}, {11, 22}}, {-90, {1, 22}, {1, 2}, {11, 22}}, {45, {1, 2}, {11, 2}, {1, 22}},
    };
    for (const Case& c : cases) {
        // Stops the test on false, since p then holds no corners worth comparing for this row.
        ASSERT_TRUE(rotatedCorners(c.degrees, 1, 2, 10, 20, p)) << c.degrees;
        const Point want[3] = {c.ul, c.ur, c.ll};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p[i].x, want[i].x) << c.degrees << " corner " << i;
            EXPECT_EQ(p[i].y, want[i].y) << c.degrees << " corner " << i;
        }
    }
}
