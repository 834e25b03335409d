/*
 * Checks how the chapter list of one document is scanned out of an XML text, comparing the result
 * code and the nodes. The first test holds texts the scan settles itself, with a list found or
 * none; the second holds texts it must hand over, leaving the node list empty; the third checks
 * the limit on kept nodes. The calls share one helper that fixes the document's name, and the
 * nodes are flattened into a single string so that a whole list, its order included, is compared
 * at once.
 */
#include "reader/rules/ConfigTocScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::reader {
namespace {

// Nodes as "name[label|page]" with '-' for an absent value, one space between nodes.
std::wstring Shown(const std::vector<TocNode>& nodes) {
  std::wstring out;
  for (const TocNode& n : nodes) {
    // The space goes only before a node that follows another, so no nodes give an empty string,
    // which is what the rows without nodes expect.
    if (!out.empty()) out += L' ';
    // An absent value and an empty one print differently, "toc[-|-]" against "toc[|]", so a
    // comparison tells nullopt from an empty string.
    out += n.name + L"[" + (n.label ? *n.label : L"-") + L"|" + (n.page ? *n.page : L"-") + L"]";
  }
  return out;
}

// The name is given as Book.pdf while some rows write book.PDF or BOOK.PDF; those rows pass only
// if the scan ignores case in file names. The default limit of 100 lies far above the chapters of
// any row, so only calls passing 2 reach it.
TocScan Scan(const std::string& xml, std::vector<TocNode>* nodes, size_t limit = 100) {
  return ScanConfigToc(xml, L"Book.pdf", limit, nodes);
}

TEST(ConfigTocScan, ReadsTheDocumentsListAsTheParserGivesIt) {
  // In the second row the note shows without its inner toc, since only direct children become
  // nodes; the instruction named toc has no label and so ends the walk before "After". In the
  // third row a raw line end turns into a space, but one written as &#10; stays a line feed, as
  // XML's attribute rules demand. The last row is broken after its root tag and still gives kNone:
  // a foreign root settles the answer before the rest is read.
  const struct {
    const char* name;
    std::string xml;
    TocScan result;
    const wchar_t* nodes;
  } cases[] = {
      {"declaration, mark, quotes and spaces",
       "\xEF\xBB\xBF<?xml version='1.0' encoding=\"UTF-8\" standalone='yes' ?>\n<dorvan>\n"
       " <toc_list filename = 'book.PDF' >\n  <toc label='One' page=\"1\"/>\n  <toc label=\"Two\" page='4' "
       "/>\n"
       " </toc_list>\n</dorvan>\n<!-- after -->\n",
       TocScan::kFound, L"toc[One|1] toc[Two|4]"},
      {"comments, character data and text left out; elements and instructions kept (a \"toc\" one ends)",
       "<dorvan><toc_list filename=\"Book.pdf\">text<!-- a - b --><![CDATA[<x>]]>"
       "<note page=\"2\"><toc label=\"inner\"/></note><?toc data?><toc label=\"After\"/></toc_list></dorvan>",
       TocScan::kFound, L"note[-|2] toc[-|-]"},
      {"references replaced, line ends and tabs one space each",
       "<dorvan><toc_list filename=\"Book.pdf\"><toc label=\"a\r\nb\tc\rd\ne\" "
       "page=\"&lt;&amp;&#10;&#x41;&quot;&apos;&gt;\"/></toc_list></dorvan>",
       TocScan::kFound, L"toc[a b c d e|<&\nA\"'>]"},
      {"UTF-8 beyond ASCII",
       "<dorvan><toc_list filename=\"Book.pdf\"><toc label=\"\xEB\x8B\xA8\xEC\x9B\x90 1\"/>"
       "</toc_list></dorvan>",
       TocScan::kFound, L"toc[\xB2E8\xC6D0 1|-]"},
      {"only the first list naming the document, only the root's lists",
       "<dorvan><x><toc_list filename=\"Book.pdf\"><toc label=\"deep\"/></toc_list></x>"
       "<toc_list filename=\"other.pdf\"><toc label=\"other\"/></toc_list>"
       "<toc_list filename=\"BOOK.PDF\"><toc label=\"first\"/></toc_list>"
       "<toc_list filename=\"Book.pdf\"><toc label=\"second\"/></toc_list></dorvan>",
       TocScan::kFound, L"toc[first|-]"},
      {"an empty list", "<dorvan><toc_list filename=\"Book.pdf\"/></dorvan>", TocScan::kFound, L""},
      {"no list for the document", "<dorvan><toc_list filename=\"other.pdf\"/><toc_list/></dorvan>",
       TocScan::kNone, L""},
      {"an empty root", "<?xml version=\"1.0\"?><dorvan/>", TocScan::kNone, L""},
      {"another root, whatever follows", "<config><toc_list filename=\"Book.pdf\"></config><<<",
       TocScan::kNone, L""},
  };
  for (const auto& c : cases) {
    std::vector<TocNode> nodes;
    // EXPECT and not ASSERT, so that one failing row does not hide the rows after it; the row's
    // name tells which one failed.
    EXPECT_EQ(Scan(c.xml, &nodes), c.result) << c.name;
    EXPECT_EQ(Shown(nodes), c.nodes) << c.name;
  }
  // A letter beyond the basic plane is a pair of UTF-16 units where wchar_t has 16 bits.
  std::vector<TocNode> nodes;
  // ASSERT stops the test here on failure, because the last check takes the first node and
  // dereferences its label.
  ASSERT_EQ(
      Scan("<dorvan><toc_list filename=\"Book.pdf\"><toc label=\"\xF0\x9F\x98\x80\"/></toc_list></dorvan>",
           &nodes),
      TocScan::kFound);
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00. Where wchar_t has 32 bits the letter is a single unit.
  const std::wstring expected = sizeof(wchar_t) == 2 ? std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}
                                                     : std::wstring(1, wchar_t(0x1F600));
  EXPECT_EQ(*nodes.at(0).label, expected);
}

TEST(ConfigTocScan, WhatItDoesNotReadOrWhatIsNoXmlGoesToTheParser) {
  // This list alone inside a dorvan root would be found, so in the rows built around it the one
  // added oddity must be what causes kDeferred.
  const std::string list = "<toc_list filename=\"Book.pdf\"><toc label=\"A\" page=\"1\"/></toc_list>";
  // The UTF-16 row gives its length of 6 because the literal contains zero bytes, at which the
  // plain constructor would stop. The row with a fault after the list shows that finding the list
  // is not enough: the scan has to reach the end of the text before it may answer kFound.
  const struct {
    const char* name;
    std::string xml;
  } cases[] = {
      {"document type", "<!DOCTYPE dorvan><dorvan>" + list + "</dorvan>"},
      {"another encoding", "<?xml version=\"1.0\" encoding=\"euc-kr\"?><dorvan>" + list + "</dorvan>"},
      {"UTF-16", std::string("\xFF\xFE<\0d\0", 6)},
      {"version 1.1", "<?xml version=\"1.1\"?><dorvan>" + list + "</dorvan>"},
      {"declaration not first", " <?xml version=\"1.0\"?><dorvan>" + list + "</dorvan>"},
      {"a prefix", "<dorvan><a:toc_list filename=\"Book.pdf\"/></dorvan>"},
      {"a namespace", "<dorvan xmlns=\"urn:x\">" + list + "</dorvan>"},
      {"a name beyond ASCII", "<dorvan><\xEB\x8B\xA8/>" + list + "</dorvan>"},
      {"the same attribute twice", "<dorvan><toc_list filename=\"Book.pdf\" filename=\"x\"/></dorvan>"},
      {"'<' in a value", "<dorvan><toc_list filename=\"Book<.pdf\"/></dorvan>"},
      {"an undeclared entity", "<dorvan>&nbsp;" + list + "</dorvan>"},
      {"character 0 by reference", "<dorvan><toc_list filename=\"&#0;\"/></dorvan>"},
      {"a control character", "<dorvan>\x01" + list + "</dorvan>"},
      {"bytes that are no UTF-8", "<dorvan><toc_list filename=\"\xC0\xAF\"/></dorvan>"},
      {"a surrogate in UTF-8", "<dorvan>\xED\xA0\x80" + list + "</dorvan>"},
      {"\"--\" in a comment", "<dorvan><!-- a -- b -->" + list + "</dorvan>"},
      {"\"]]>\" in text", "<dorvan>]]>" + list + "</dorvan>"},
      {"an instruction named xml", "<dorvan><?XML x?>" + list + "</dorvan>"},
      {"mismatched end", "<dorvan>" + list + "</dorvn>"},
      {"cut", "<dorvan>" + list},
      {"text after the root", "<dorvan>" + list + "</dorvan>x"},
      {"a fault after the list", "<dorvan>" + list + "<a></b></dorvan>"},
      {"no XML", "not < xml"},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    // The vector starts with a stale node, so the emptiness check proves that a deferring scan
    // clears its output and does not merely add nothing.
    std::vector<TocNode> nodes = {TocNode{L"stale", std::nullopt, std::nullopt}};
    EXPECT_EQ(Scan(c.xml, &nodes), TocScan::kDeferred) << c.name;
    EXPECT_TRUE(nodes.empty()) << c.name;
  }
  // Nesting deeper than the scan goes is the parser's too.
  std::string deep = "<dorvan>";
  // The 300 levels are closed again properly, so depth is the only thing that can make the scan
  // give up. The text has no list, so a scan that went all the way down would answer kNone.
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  std::vector<TocNode> nodes;
  EXPECT_EQ(Scan(deep + "</dorvan>", &nodes), TocScan::kDeferred);
}

TEST(ConfigTocScan, KeepsNoMoreNodesThanTheTableTakesButChecksTheRest) {
  // With a limit of 2 the result holds three toc nodes, one more than the limit, and the three
  // notes before them are kept without being counted.
  std::string xml = "<dorvan><toc_list filename=\"Book.pdf\">";
  for (int i = 0; i < 3; ++i) xml += "<note page=\"1\"/>";  // no chapters: they do not count
  for (int i = 1; i <= 5; ++i)
    xml += "<toc label=\"" + std::to_string(i) + "\" page=\"" + std::to_string(i) + "\"/>";
  xml += "</toc_list></dorvan>";
  std::vector<TocNode> nodes;
  EXPECT_EQ(Scan(xml, &nodes, 2), TocScan::kFound);
  EXPECT_EQ(Shown(nodes), L"note[-|1] note[-|1] note[-|1] toc[1|1] toc[2|2] toc[3|3]");
  // A "toc" without a label ends the walk.
  EXPECT_EQ(
      Scan("<dorvan><toc_list filename=\"Book.pdf\"><toc page=\"1\"/><toc label=\"x\"/></toc_list></dorvan>",
           &nodes),
      TocScan::kFound);
  // The vector still held six nodes from the first scan; one node now shows that the scan replaces
  // the contents and does not append.
  EXPECT_EQ(Shown(nodes), L"toc[-|1]");
  // Past the kept nodes the file is still checked.
  EXPECT_EQ(Scan(xml.substr(0, xml.size() - 9) + "<a></dorvan>", &nodes, 2), TocScan::kDeferred);
}

}  // namespace
}  // namespace kv::reader
