/*
 * Compares CString and CStringA operations with literal results, from printf formatting through
 * editing and comparison to code pages and string resources. Wide formatting mostly goes through
 * Fmt, which hands its variable arguments to FormatV and returns the text. The Korean locale test
 * and the resource test change settings that outlive a string, the thread locale and the resource
 * handle, and restore them afterwards. The resource test also depends on the string table of the
 * test program, which must hold 101, 102 and 117 but not 103.
 */
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/StringConversion.h"

#include <gtest/gtest.h>

namespace {

// A format and the text it must give for the one value -42.
struct FormatCase
{
    const wchar_t* format;
    const wchar_t* expected;
};

// The arguments are untyped, so a caller must match them to the placeholders, as with an explicit
// LL for a 64-bit one.
CString Fmt(const wchar_t* f, ...)
{
    va_list args;
    va_start(args, f);
    CString s;
    s.FormatV(f, args);
    va_end(args);
    return s;
}

TEST(CStringFormat, IntegerPlaceholders)
{
    // Unsigned forms show the 32-bit pattern: 4294967296 - 42 is 4294967254, also for %lu, since
    // long has 32 bits on Windows. The sign counts towards the width, so %04d gives "-042".
    const FormatCase cases[] = {
        {L"%d", L"-42"},        {L"%5d|", L"  -42|"},    {L"%-5d|", L"-42  |"},   {L"%04d", L"-042"},
        {L"%02d", L"-42"},      {L"%u", L"4294967254"},  {L"%ld", L"-42"},        {L"%lu", L"4294967254"},
        {L"%02X", L"FFFFFFD6"}, {L"%x", L"ffffffd6"},    {L"%08lX", L"FFFFFFD6"}, {L"% d", L"-42"},
        {L"%i", L"-42"},        {L"%o", L"37777777726"}, {L"%+d", L"-42"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Fmt(c.format, -42).GetString(), c.expected) << c.format;
    EXPECT_STREQ(Fmt(L"%06d %03d %010d", 7, 12, 1234).GetString(), L"000007 012 0000001234");
    EXPECT_STREQ(Fmt(L"%02X%02X%02X", 0x0A, 0xFF, 0x00).GetString(), L"0AFF00");
    EXPECT_STREQ(Fmt(L"%08X", 0x1234).GetString(), L"00001234");
    // The space flag holds the place of a plus sign and has no effect on an unsigned value.
    EXPECT_STREQ(Fmt(L"% i|% u", 5, 6u).GetString(), L" 5|6");
    EXPECT_STREQ(Fmt(L"%I64d %lld %llu", -1234567890123LL, 9000000000LL, 18446744073709551615ULL).GetString(),
                 L"-1234567890123 9000000000 18446744073709551615");
    // The h prefix keeps the low 16 bits: 70000 - 65536 is 4464.
    EXPECT_STREQ(Fmt(L"%hd %hu", 70000, 70000).GetString(), L"4464 4464");
    // Each '*' takes its width from the arguments, ahead of the value it applies to.
    EXPECT_STREQ(Fmt(L"%*d|%-*d|", 4, 1, 3, 2).GetString(), L"   1|2  |");
    EXPECT_STREQ(Fmt(L"100%% done").GetString(), L"100% done");
}

TEST(CStringFormat, FloatPlaceholders)
{
    // 2.25 is exactly halfway in binary and goes to the even digit, 2.2.
    EXPECT_STREQ(Fmt(L"%.1f %.2f %0.2f %0.1f %.1lf", 2.25, 3.14159, 0.5, 10.04, 1.96).GetString(),
                 L"2.2 3.14 0.50 10.0 2.0");
    // The double nearest to 0.0005 lies slightly above it, so three decimals round to -0.001 and
    // not to zero.
    EXPECT_STREQ(Fmt(L"%f|%.3f|%.4f|%.5f", 1.5, -0.0005, 2.0, 1.0 / 3).GetString(),
                 L"1.500000|-0.001|2.0000|0.33333");
    // %g drops trailing zeros and changes to an exponent for 1e20, which exceeds its six
    // significant digits.
    EXPECT_STREQ(Fmt(L"%g %g %E", 0.5, 1e20, 12345.678).GetString(), L"0.5 1e+20 1.234568E+04");
    EXPECT_STREQ(Fmt(L"%8.2f|", 3.14159).GetString(), L"    3.14|");
}

TEST(CStringFormat, StringsAndCharacters)
{
    // In a wide string %s and %c are wide, %S, %hs and %C are narrow, %ls and %ws wide.
    EXPECT_STREQ(Fmt(L"[%s][%S][%hs][%ls][%ws]", L"w1", "n1", "n2", L"w2", L"w3").GetString(),
                 L"[w1][n1][n2][w2][w3]");
    // The expected text is split because b and c are hex digits and would otherwise be read as
    // part of the \x escape.
    EXPECT_STREQ(Fmt(L"%c%C%c", L'\xAC00', 'b', L'c').GetString(), L"\xAC00"
                                                                   L"bc");
    // A width pads and a '-' moves the padding to the right; a precision cuts the text instead.
    EXPECT_STREQ(Fmt(L"[%5s][%-5s][%.2s]", L"ab", L"ab", L"abcdef").GetString(), L"[   ab][ab   ][ab]");
    EXPECT_STREQ(Fmt(L"%s", (const wchar_t*)nullptr).GetString(), L"(null)");
    EXPECT_STREQ(Fmt(L"%s%s%s%s", L"C:\\", L"dir\\", L"name", L".data").GetString(), L"C:\\dir\\name.data");

    CStringA narrow;
    // In a narrow format the roles swap: %s takes narrow text and %S wide.
    narrow.Format("%s|%S|%c|%d", "abc", L"wide", 'x', 5);
    EXPECT_STREQ(narrow.GetString(), "abc|wide|x|5");
}

TEST(CStringFormat, PointersAndUnknownDirectives)
{
    void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1234ABCD));
    // A pointer prints as 16 upper-case digits with leading zeros, the width of a 64-bit address.
    EXPECT_STREQ(Fmt(L"%p", p).GetString(), L"000000001234ABCD");
    int count = 123;
    EXPECT_STREQ(Fmt(L"a%nb", &count).GetString(), L"ab");
    EXPECT_EQ(count, 123);  // %n never writes
    // With a width in between, the second '%' is no longer the "%%" escape, and the text comes
    // back as written.
    EXPECT_STREQ(Fmt(L"%95%").GetString(), L"%95%");
    CString appended(L"x=");
    appended.AppendFormat(L"%d", 3);
    EXPECT_STREQ(appended.GetString(), L"x=3");
}

TEST(CStringText, Extraction)
{
    CString s(L"Hello, World");
    EXPECT_STREQ(s.Mid(7).GetString(), L"World");
    EXPECT_STREQ(s.Mid(7, 3).GetString(), L"Wor");
    EXPECT_STREQ(s.Mid(50).GetString(), L"");
    // A negative start counts as 0 and the count stays 2, so the result is "He".
    EXPECT_STREQ(s.Mid(-3, 2).GetString(), L"He");
    EXPECT_STREQ(s.Left(5).GetString(), L"Hello");
    EXPECT_STREQ(s.Left(99).GetString(), L"Hello, World");
    EXPECT_STREQ(s.Right(5).GetString(), L"World");
    EXPECT_EQ(s.Find(L'o'), 4);
    // The search includes the start position but reports an index from the beginning of the
    // string.
    EXPECT_EQ(s.Find(L'o', 5), 8);
    EXPECT_EQ(s.Find(L"World"), 7);
    EXPECT_EQ(s.Find(L"xyz"), -1);
    EXPECT_EQ(s.Find(L"o", 99), -1);
    EXPECT_EQ(s.ReverseFind(L'o'), 8);
    EXPECT_EQ(s.ReverseFind(L'z'), -1);
    // The comma at 5 comes before the W at 7; the order within the set does not matter.
    EXPECT_EQ(s.FindOneOf(L",W"), 5);
    EXPECT_STREQ(s.SpanExcluding(L",").GetString(), L"Hello");
    EXPECT_EQ(s.GetAt(1), L'e');
    EXPECT_EQ(s[0], L'H');
}

TEST(CStringText, Editing)
{
    CString s(L"a-b-c-d");
    // Replace and Remove return how many matches they handled. The steps up to Delete build on one
    // another, so changing one alters what the later ones expect.
    EXPECT_EQ(s.Replace(L'-', L'+'), 3);
    EXPECT_STREQ(s.GetString(), L"a+b+c+d");
    EXPECT_EQ(s.Replace(L"+", L"::"), 3);
    EXPECT_STREQ(s.GetString(), L"a::b::c::d");
    EXPECT_EQ(s.Replace(L"::", L""), 3);
    EXPECT_STREQ(s.GetString(), L"abcd");
    EXPECT_EQ(s.Remove(L'b'), 1);
    EXPECT_STREQ(s.GetString(), L"acd");
    s.Insert(1, L"XY");
    EXPECT_STREQ(s.GetString(), L"aXYcd");
    s.Delete(1, 2);
    EXPECT_STREQ(s.GetString(), L"acd");

    // U+3000, the ideographic space, counts as white space along with tabs and line ends.
    CString t(L" \t\r\n text \x3000\r\n");
    t.Trim();
    EXPECT_STREQ(t.GetString(), L"text");
    CString u(L";; a;b ;;");
    // The argument is a set of characters, not a prefix. Only the ends are trimmed, so the inner
    // ';' stays.
    u.Trim(L"; ");
    EXPECT_STREQ(u.GetString(), L"a;b");
    CString v(L"xxabcxx");
    v.TrimLeft(L'x');
    EXPECT_STREQ(v.GetString(), L"abcxx");
    v.TrimRight(L'x');
    EXPECT_STREQ(v.GetString(), L"abc");

    // Hangul has no case, so the syllable must come through both conversions unchanged.
    CString w(L"Mixed \xC778 Case");
    w.MakeUpper();
    EXPECT_STREQ(w.GetString(), L"MIXED \xC778 CASE");
    w.MakeLower();
    EXPECT_STREQ(w.GetString(), L"mixed \xC778 case");
    w.MakeReverse();
    EXPECT_STREQ(w.GetString(), L"esac \xC778 dexim");
}

TEST(CStringText, Tokenize)
{
    CString s(L"&a=1&&b=2&");
    int pos = 0;
    std::vector<CString> tokens;
    // The end is signalled by pos becoming -1, not by an empty token. Leading, doubled and
    // trailing separators yield no tokens, which leaves two.
    for (CString t = s.Tokenize(L"&", pos); pos != -1; t = s.Tokenize(L"&", pos))
        tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_STREQ(tokens[0].GetString(), L"a=1");
    EXPECT_STREQ(tokens[1].GetString(), L"b=2");
}

TEST(CStringText, BufferAccess)
{
    CString s;
    wchar_t* p = s.GetBuffer(10);
    wcscpy(p, L"abc");
    // Without an argument the length is found from the terminator that wcscpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    // A larger buffer keeps the old text: "abc" becomes "aZc", and the explicit length 2 then cuts
    // it to "aZ".
    p = s.GetBuffer(100);
    p[1] = L'Z';
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s.GetString(), L"aZ");
    // The length becomes 4 at once with the first two characters kept, so only positions 2 and 3
    // need filling.
    p = s.GetBufferSetLength(4);
    p[2] = L'c';
    p[3] = L'd';
    s.ReleaseBuffer();
    EXPECT_STREQ(s.GetString(), L"aZcd");

    // The caller owns a BSTR from AllocSysString and has to free it. The narrow class also returns
    // wide text.
    BSTR b = s.AllocSysString();
    EXPECT_EQ(SysStringLen(b), 4u);
    EXPECT_STREQ(b, L"aZcd");
    SysFreeString(b);
    BSTR nb = CStringA("narrow").AllocSysString();
    EXPECT_STREQ(nb, L"narrow");
    SysFreeString(nb);
}

TEST(CStringText, CopiesAreIndependent)
{
    CString a(L"one");
    CString b = a;
    b += L" two";
    EXPECT_STREQ(a.GetString(), L"one");
    EXPECT_STREQ(b.GetString(), L"one two");
    // The target is also an operand, so the right side must be complete before a is replaced.
    a = a + L"|" + a;
    EXPECT_STREQ(a.GetString(), L"one|one");
    // Source and destination are the same string, so growing the buffer must not lose the text
    // being appended.
    a += a;
    EXPECT_STREQ(a.GetString(), L"one|oneone|one");
    EXPECT_TRUE(CString(L"x") == L"x");
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    CString big;
    for (int i = 0; i < 10000; ++i)
        big += L'x';
    EXPECT_EQ(big.GetLength(), 10000);
}

TEST(CStringCompare, OrdinalAndCaseInsensitive)
{
    EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
    EXPECT_GT(CString(L"b").Compare(L"abc"), 0);
    EXPECT_EQ(CString(L"same").Compare(L"same"), 0);
    // Plain Compare goes by code value, where 'A' (0x41) comes before 'a' (0x61).
    EXPECT_LT(CString(L"ABC").Compare(L"abc"), 0);
    EXPECT_EQ(CString(L"HTTP://X").CompareNoCase(L"http://x"), 0);
    // Letters fold to lower case, so "A" sorts after "_" (0x5F) as "a" does.
    EXPECT_GT(CString(L"A").CompareNoCase(L"_"), 0);
    EXPECT_LT(CString(L"_").CompareNoCase(L"a"), 0);
}

TEST(CStringCompare, KoreanLocale)
{
    // The locale belongs to the thread and would carry over into later tests, so it is restored at
    // the end.
    LCID saved = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), SORT_DEFAULT)));
    EXPECT_EQ(CString(L"Talk\xD1A1 ID").CompareNoCase(L"tALK\xD1A1 id"), 0);
    EXPECT_LT(CString(L"\xAC00").CompareNoCase(L"\xB098"), 0);  // syllables compare by code
    EXPECT_NE(CString(L"\xAC00").CompareNoCase(L"\xAC01"), 0);
    EXPECT_EQ(CString(L"\xFF21\xFF22").CompareNoCase(L"\xFF41\xFF42"), 0);  // full-width letters fold too
    EXPECT_EQ(CString(L"\xAC00").CollateNoCase(L"\xAC00"), 0);
    EXPECT_LT(CString(L"\xAC00").Collate(L"\xD7A3"), 0);

    // Narrow text keeps its double-byte characters intact.
    CStringA a("\xB0\xA1"
               "Ab"),
        b("\xB0\xA1"
          "aB");
    EXPECT_EQ(a.CompareNoCase(b), 0);
    a.MakeLower();
    EXPECT_STREQ(a.GetString(), "\xB0\xA1"
                                "ab");
    SetThreadLocale(saved);
}

TEST(CStringConversion, Utf8AndCodePages)
{
    const char utf8[] = "\xED\x95\x9C\xEA\xB8\x80 A";  // 한글 A
    // The converter holds its result only while it exists, so the text is copied into a string
    // within the same statement.
    CString wide(CA2W(utf8, CP_UTF8));
    EXPECT_STREQ(wide.GetString(), L"\xD55C\xAE00 A");
    CStringA back(CW2A(wide, CP_UTF8));
    EXPECT_STREQ(back.GetString(), utf8);

    // Code page 949 uses two bytes for each of these syllables, where UTF-8 uses three.
    CStringA euckr(CW2A(L"\xD55C\xAE00", 949));
    EXPECT_STREQ(euckr.GetString(), "\xC7\xD1\xB1\xDB");
    EXPECT_STREQ(CString(CA2W(euckr, 949)).GetString(), L"\xD55C\xAE00");

    // Between the two string types the thread's ANSI code page applies.
    CStringA ascii(L"plain");
    EXPECT_STREQ(ascii.GetString(), "plain");
    CString fromNarrow("plain");
    EXPECT_STREQ(fromNarrow.GetString(), L"plain");
    CString fromNarrowString(ascii);
    EXPECT_STREQ(fromNarrowString.GetString(), L"plain");
}

TEST(CStringResources, LoadsFromTheResourceModule)
{
    CString s;
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_STREQ(s.GetString(), L"Hello from the table");
    EXPECT_TRUE(s.LoadString(117));
    EXPECT_STREQ(s.GetString(), L"\xD55C\xAE00 text");
    // A failed load clears the string, which still held the text of 117.
    EXPECT_FALSE(s.LoadString(103));
    EXPECT_TRUE(s.IsEmpty());
    // The pointer carries a resource number instead of text, and the constructor loads that entry.
    CString byId(MAKEINTRESOURCEW(101));
    EXPECT_STREQ(byId.GetString(), L"Hello from the table");
    CString formatted;
    // With a number as first argument, the format itself comes from the string table.
    formatted.Format(102, 3, L"book");
    EXPECT_STREQ(formatted.GetString(), L"3 pages of book");

    // A resource library without the entry takes over, then the program again.
    HINSTANCE saved = AfxGetResourceHandle();
    AfxSetResourceHandle(GetModuleHandleW(L"kernel32.dll"));
    EXPECT_FALSE(s.LoadString(101));
    AfxSetResourceHandle(saved);
    // Naming the module looks there directly, whatever the current resource handle is.
    EXPECT_TRUE(s.LoadString(GetModuleHandleW(nullptr), 101));
    CStringA narrow;
    EXPECT_TRUE(narrow.LoadString(101));
    EXPECT_STREQ(narrow.GetString(), "Hello from the table");
}

}  // namespace
