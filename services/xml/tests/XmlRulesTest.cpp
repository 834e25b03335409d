/*
 * Checks the XML text rules on plain strings, without a parser or COM: which road a buffer takes,
 * how the declaration is written, replaced or stripped of its encoding, and how attribute values
 * are read. The last test compares the EUC-KR bytes with those the iconv tool makes.
 */
#include "services/xml/XmlRules.h"

#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

using namespace kv::xml;

// Only the all-lower and all-upper spellings pick a road of their own; "Utf-8" and whatever is not
// recognized fall to the parser's file road.
TEST(XmlRules, BufferRoadsFollowTheDeclaration)
{
    struct Case
    {
        std::string text;
        BufferRoad road;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", BufferRoad::Utf8},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", BufferRoad::Utf8},
        {"<?xml version=\"1.0\" encoding=\"euc-kr\"?><a/>", BufferRoad::Ansi},
        {"<?xml version=\"1.0\" encoding=\"EUC-KR\"?><a/>", BufferRoad::Ansi},
        {"<?xml version=\"1.0\" encoding=\"Utf-8\"?><a/>", BufferRoad::ParserFile},
        {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a/>", BufferRoad::ParserFile},
        {"<a>no declaration, utf-8</a>", BufferRoad::ParserFile},
        // A UTF-8 name after the declaration suppresses the EUC-KR road.
        {"<?xml version=\"1.0\" encoding=\"euc-kr\"?><a>utf-8</a>", BufferRoad::ParserFile},
        {"", BufferRoad::ParserFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseBufferRoad(c.text.data(), c.text.size()), c.road) << c.text;
    // The text ends at the first zero byte or at the length.
    const std::string cut("<?xml encoding=\"utf-8\"?>", 24);
    // The first ten bytes are "<?xml enco", so the encoding name lies beyond the given length and
    // must not be seen.
    EXPECT_EQ(chooseBufferRoad(cut.data(), 10), BufferRoad::ParserFile);
    // The byte after "<" is zero, so the text ends after one character and no declaration is
    // found.
    const char utf16[] = "<\0?\0x\0m\0l\0";
    EXPECT_EQ(chooseBufferRoad(utf16, sizeof utf16), BufferRoad::ParserFile);
    EXPECT_EQ(chooseBufferRoad(nullptr, 5), BufferRoad::ParserFile);
}

TEST(XmlRules, Utf8OutputHasOneDeclaration)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Leading white space and the old declaration go, the line break after it becomes one "\n",
    // and the trailing break is dropped. A text without a declaration, as in the next check, gets
    // no line break.
    EXPECT_EQ(withUtf8Declaration("\r\n <?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<a/>\r\n"),
              decl + "\n<a/>");
    EXPECT_EQ(withUtf8Declaration("<a/>"), decl + "<a/>");
    EXPECT_EQ(withUtf8Declaration(""), decl);
    EXPECT_EQ(withUtf8Declaration("<?xml ?>"), decl);
}

TEST(XmlRules, DeclarationDataAndAttributeValues)
{
    EXPECT_EQ(declarationData(L"EUC-KR"), L"version=\"1.0\" encoding=\"EUC-KR\"");
    const std::wstring longName(200, L'x');
    // 24 characters up to and including the opening quote, the 200 of the name, and the closing
    // quote: a long name is not cut.
    EXPECT_EQ(declarationData(longName).size(), 24u + 200u + 1u);
    for (const wchar_t* yes : {L"Y", L"TRUE", L"Yes", L"y"})
        EXPECT_TRUE(attributeBool(yes));
    // The whole value has to match, so "yess" is not taken for "yes".
    for (const wchar_t* no : {L"1", L"N", L"", L"yess"})
        EXPECT_FALSE(attributeBool(no));
    EXPECT_EQ(attributeDouble(L"  2.5mm"), 2.5);
    EXPECT_EQ(attributeDouble(L"x"), 0.0);
}

TEST(XmlRules, DroppingTheDeclaredEncoding)
{
    std::wstring out, name;
    // Blanks around "=" and single quotes are accepted. The blank before the attribute goes with
    // it, so just one is left between version and standalone.
    EXPECT_TRUE(dropDeclaredEncoding(L"<?xml version=\"1.0\" encoding = 'euc-kr' standalone=\"yes\"?><a/>",
                                     out, name));
    EXPECT_EQ(out, L"<?xml version=\"1.0\" standalone=\"yes\"?><a/>");
    EXPECT_EQ(name, L"euc-kr");
    EXPECT_TRUE(dropDeclaredEncoding(L"\xFEFF<?xml encoding=\"EUC-KR\"?><a/>", out, name));
    EXPECT_EQ(out, L"\xFEFF<?xml?><a/>");
    // Refused are a text without a declaration, an encoding that stands only in an element, a
    // value whose quote is not closed, and a name without "=".
    for (const wchar_t* text : {L"<a encoding=\"x\"/>", L"<?xml version=\"1.0\"?><a encoding=\"x\"/>",
                                L"<?xml encoding=\"x?>", L"<?xml encoding x?>"})
        EXPECT_FALSE(dropDeclaredEncoding(text, out, name)) << text;
}

// The EUC-KR bytes the Windows tests load are what iconv makes of the two syllables.
TEST(XmlRules, EucKrFixtureMatchesIconvPeer)
{
    if (!haveTool("iconv"))
        GTEST_SKIP() << "iconv is not there";
    std::string out;
    // The bytes are written in octal because POSIX printf defines octal escapes but not
    // hexadecimal ones; \355\225\234 is ED 95 9C.
    ASSERT_TRUE(runCommand("printf '\\355\\225\\234\\352\\270\\200' | iconv -f UTF-8 -t EUC-KR", &out));
    EXPECT_EQ(out, "\xC7\xD1\xB1\xDB");
}
