/*
 * Checks the exact UTF-8 text that XmlTextWriter produces and which names IsXmlName accepts. Calls
 * follow the document's order: Start, then Attribute while the start tag is open, then content,
 * then End. Comparing the whole result also shows when the writer closes a tag.
 */
#include "talk/rules/TalkXmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kv::talk::IsXmlName;
using kv::talk::XmlTextWriter;

TEST(TalkXmlText, ElementsAttributesAndTexts) {
  XmlTextWriter w;
  w.Declaration();
  w.Start(L"Talks");
  w.Start(L"docId");
  w.Text(L"a<b>&c \"q\"");
  w.End();
  w.Start(L"uci");
  w.End();  // nothing inside: an empty-element tag
  w.Start(L"Talk");
  // Tab and line ends go out as character references, because an XML parser would turn the bare
  // characters into blanks in an attribute.
  w.Attribute(L"talkId", L"x\"&<>\t\r\n");
  w.Start(L"note");
  // The first section ends after "]]" and the second begins with ">", so neither holds the closing
  // mark.
  w.CData(L"one]]>two");
  w.End();
  w.End();
  w.End();
  w.End();             // one too many: nothing
  w.Text(L"outside");  // after the root: nothing
  EXPECT_EQ(
      w.Result(),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Talks><docId>a&lt;b&gt;&amp;c \"q\"</docId><uci/>"
      "<Talk talkId=\"x&quot;&amp;&lt;&gt;&#9;&#13;&#10;\"><note><![CDATA[one]]]]><![CDATA[>two]]></note>"
      "</Talk></Talks>");
}

TEST(TalkXmlText, TextIsUtf8AndCharactersXmlCannotCarryAreReplaced) {
  XmlTextWriter w;
  w.Start(L"t");
  std::wstring text = L"\xD55C";    // a Hangul syllable: three bytes
  text += static_cast<wchar_t>(1);  // a control character XML cannot carry
  text += static_cast<wchar_t>(0xFFFF);
  w.Text(text);
  w.CData(std::wstring(1, static_cast<wchar_t>(0x1F)));
  w.End();
  EXPECT_EQ(w.Result(), "<t>\xED\x95\x9C\xEF\xBF\xBD\xEF\xBF\xBD<![CDATA[\xEF\xBF\xBD]]></t>");
  // Only a two-byte wchar_t needs surrogate pairs: D83D DE00 joins into U+1F600, four UTF-8 bytes.
  if (sizeof(wchar_t) == 2) {
    XmlTextWriter pair;
    pair.Start(L"t");
    std::wstring emoji;
    emoji += static_cast<wchar_t>(0xD83D);
    emoji += static_cast<wchar_t>(0xDE00);
    emoji += static_cast<wchar_t>(0xD83D);  // a lone high half at the end
    pair.Text(emoji);
    pair.End();
    EXPECT_EQ(pair.Result(), "<t>\xF0\x9F\x98\x80\xEF\xBF\xBD</t>");
  }
}

TEST(TalkXmlText, XmlNames) {
  for (const wchar_t* name : {L"note", L"_a", L"a-b.c", L"ns:x", L"\xB0B4\xC6A9", L"x1"})
    EXPECT_TRUE(IsXmlName(name));
  for (const wchar_t* name : {L"", L"1a", L"-a", L".a", L"a b", L"a<", L"a&b", L"a\"", L"a=b"})
    EXPECT_FALSE(IsXmlName(name));
}

}  // namespace
