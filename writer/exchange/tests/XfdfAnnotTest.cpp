/*
 * Checks how annotation records become XFDF elements and come back again. Export tests build a
 * tree with createRoot, write it to a temporary file and compare what xmllint and a small Python
 * script make of it with expected lines, so the file is judged by readers independent of this
 * code. Import tests feed hand-made trees to readRoot or readElement and check the defaults and
 * limits for odd input. The round trip joins both and compares the serialized text of two exports.
 */
#include "writer/exchange/XfdfAnnot.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/exchange/XfdfDocument.h"
#include "writer/exchange/tests/XfdfTestRecords.h"
#include "writer/exchange/tests/XfdfTestTree.h"

using namespace kv::xfdf;
using namespace kv::xfdf::testing;

namespace {

std::shared_ptr<TreeNode> newRoot() {
  auto root = std::make_shared<TreeNode>();
  root->name = L"xfdf";
  return root;
}

// serialize yields the root element alone, so the XML declaration that names the encoding is put
// in front of it.
std::string fileText(const TreeNode& root) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + serialize(root) + "\n";
}

// Python's reading of a file: per element of "annots" a line "tag|attr=value|..." (attributes
// sorted, tags without namespace), then "  child|text" lines for its children.
std::string pythonRead(const std::string& path) {
  // ElementTree names look like {namespace}tag, and local keeps what follows the brace. Sorting
  // the attributes makes the lines independent of the order in which they were written. The
  // innermost loop is there for the gestures inside an inklist, which sit one level deeper than
  // other children.
  const char* script =
      "import sys, xml.etree.ElementTree as ET\n"
      "root = ET.parse(sys.argv[1]).getroot()\n"
      "local = lambda t: t.split('}')[-1]\n"
      "print(local(root.tag), root.attrib.get('{http://www.w3.org/XML/1998/namespace}space'))\n"
      "for e in root:\n"
      "  if local(e.tag) != 'annots':\n"
      "    print(local(e.tag) + ''.join('|%s=%s' % kv for kv in sorted(e.attrib.items())))\n"
      "    continue\n"
      "  for a in e:\n"
      "    print(local(a.tag) + ''.join('|%s=%s' % kv for kv in sorted(a.attrib.items())))\n"
      "    for c in a:\n"
      "      print('  ' + local(c.tag) + '|' + (c.text or '') + ''.join('|%s=%s' % kv for kv in "
      "sorted(c.attrib.items())))\n"
      "      for g in c:\n"
      "        print('    ' + local(g.tag) + '|' + (g.text or ''))\n";
  TestTempDir dir;
  const std::string scriptPath = dir.write("read.py", script);
  std::string out;
  EXPECT_TRUE(runCommand("/usr/bin/python3 " + shellQuote(scriptPath) + " " + shellQuote(path), &out)) << out;
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(XfdfAnnot, AnEmptyExportHasTheRootHeaderAndPassesXmllint) {
  if (!haveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
  XfdfDocument doc;
  auto root = newRoot();
  TreeElement element(root);
  doc.createRoot(element, true, false);
  TestTempDir dir;
  const std::string path = dir.write("empty.xfdf", fileText(*root));
  std::string out;
  EXPECT_TRUE(runCommand("xmllint --noout " + shellQuote(path) + " 2>&1", &out)) << out;
  EXPECT_EQ(lines(pythonRead(path)),
            (std::vector<std::string>{"xfdf preserve", "f|href=", "ids|modified=|original="}));
  // The script strips namespaces from the tags, so the default namespace is looked for in the raw
  // text.
  EXPECT_NE(readWholeFile(path).find("<xfdf xmlns=\"http://ns.adobe.com/xfdf/\""), std::string::npos);
}

TEST(XfdfAnnot, AttributesAsPythonReadsThem) {
  if (!haveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
  XfdfDocument doc;
  fillNineTypes(doc);
  auto root = newRoot();
  TreeElement element(root);
  doc.createRoot(element, true, false);
  TestTempDir dir;
  const std::string path = dir.write("nine.xfdf", fileText(*root));
  std::string out;
  EXPECT_TRUE(runCommand("xmllint --noout " + shellQuote(path) + " 2>&1", &out)) << out;
  const std::string common = "|creationdate=D:20261213120000+09'00'|date=D:20261213130000+09'00'";
  const std::string contents = "  contents|" + utf8(kKorean);
  const std::string title = "|title=" + utf8(kAuthor);
  const std::string rect = "|rect=10.000000,20.500000,110.000000,80.250000";
  // Builds the line of an element whose attributes are sorted by name. extraBefore goes between
  // date and name, where interior-color belongs; extraAfter goes between rect and subject, where
  // style belongs. Highlight, line and freetext need attributes in other places, so their lines
  // are spelled out below.
  auto head = [&](const std::string& tag, const std::string& extraBefore, const std::string& name,
                  const std::string& extraAfter) {
    return tag + "|color=#FF0000" + common + extraBefore + "|name=" + name + "|opacity=0.500|page=2" + rect +
           extraAfter + "|subject=subj" + title + "|width=1.500";
  };
  // Elements come in the order of the records. The children of an element follow its line, so a
  // popup or inklist stands after contents, while a free text has its defaultstyle and
  // defaultappearance before contents.
  const std::vector<std::string> expected = {
      "xfdf preserve",
      "f|href=",
      "ids|modified=|original=",
      // coords: 16 numbers for two quadrilaterals; flags in the table's order.
      "highlight|color=#FF0000|coords=10.000000,80.000000,110.000000,80.000000,10.000000,60.000000,110."
      "000000,"
      "60.000000,10.000000,50.000000,90.000000,50.000000,10.000000,30.000000,90.000000,30.000000" +
          common + "|flags=print,readonly|name=nm-1|opacity=0.500|page=2" + rect +
          "|style=solid|subject=subj" + title + "|width=1.500",
      contents,
      head("text", "", "nm-2", "|style=solid"),
      contents,
      "  popup||flags=nozoom,norotate|open=yes|rect=120.000000,20.000000,300.000000,140.000000",
      head("text", "", "nm-2", "|style=solid"),
      contents,
      std::string("line|color=#FF0000|creationdate=D:20261213120000+09'00'|dashes=3.000000,1.500000") +
          "|date=D:20261213130000+09'00'|end=110.000000,80.250000|name=nm-3" + "|opacity=0.500|page=2" +
          rect + "|start=10.000000,20.500000|style=dash|subject=subj" + title + "|width=1.500",
      contents,
      head("underline", "", "nm-5", "|style=solid"),
      contents,
      head("square", "|interior-color=#80FF00", "nm-6", "|style=inset"),
      contents,
      head("circle", "", "nm-7", "|style=solid"),
      contents,
      head("ink", "", "nm-8", "|style=solid"),
      contents,
      "  inklist|",
      "    gesture|10.000000,20.000000;30.000000,40.000000;50.000000,60.000000",
      "    gesture|70.000000,80.000000;90.000000,100.000000",
      head("strikeout", "", "nm-9", "|style=solid"),
      contents,
      "freetext" + common + "|intent=FreeTextCallout|name=nm-10|opacity=0.500|page=2" + rect +
          "|style=solid|subject=subj" + title + "|width=1.500",
      "  defaultstyle|font: Helvetica 12pt; text-align:left; color:#FF0000",
      "  defaultappearance|1 0 0 rg /Helv 12 Tf",
      contents,
  };
  EXPECT_EQ(lines(pythonRead(path)), expected);
}

TEST(XfdfAnnot, RecordsRoundTripThroughTheirElements) {
  XfdfDocument doc;
  fillNineTypes(doc);
  // A record read from a file always has a dash pattern (3 when the file gives none).
  for (auto& a : *doc.annots)
    if (a->dashes.empty()) a->dashes = {2};
  auto first = newRoot();
  TreeElement firstElement(first);
  doc.createRoot(firstElement, true, true);
  XfdfDocument back;
  // Nine types with a second note; the rectangle scrap has no element.
  EXPECT_EQ(back.readRoot(firstElement), 10);
  ASSERT_EQ(back.annots->size(), 10u);
  EXPECT_EQ((*back.annots)[0]->points.size(), 16u);
  // 0x44 is print (0x04) with readonly (0x40).
  EXPECT_EQ((*back.annots)[0]->flags, 0x44);
  EXPECT_EQ((*back.annots)[1]->popupOpen, 1);
  EXPECT_EQ((*back.annots)[2]->popupOpen, 0);
  EXPECT_EQ((*back.annots)[5]->interiorColor, 0x00FF80);
  EXPECT_EQ((*back.annots)[7]->inkList.size(), 2u);
  EXPECT_EQ((*back.annots)[1]->contents, kKorean);
  auto second = newRoot();
  TreeElement secondElement(second);
  back.createRoot(secondElement, true, true);
  // Comparing the whole text also covers the attributes that no line above checks, as a value lost
  // in reading would be missing from the second export.
  EXPECT_EQ(serialize(*second), serialize(*first));
}

TEST(XfdfAnnot, AnotherProducersFileReadsAsTheRulesSay) {
  auto root = newRoot();
  root->set(L"xmlns:x", L"urn:other");
  TreeNode* annots = root->add(L"annots");
  annots->addText(L"\n");
  annots->add(L"text")->set(L"page", L"0")->set(L"flags", L"readonly,print")->set(L"color", L"#FF0000");
  annots->add(L"text")->set(L"flags", L"togglenovie")->set(L"color", L"#FFF");
  annots->add(L"x:square")->set(L"page", L"3")->set(L"flags", L"xnoviewx")->set(L"dashes", L" 2 , ,4 ");
  annots->add(L"stamp")->set(L"page", L"1");
  annots->add(L"Square")->set(L"page", L"1");  // names are case-sensitive
  annots->add(L"line")
      ->set(L"page", L"abc")
      ->set(L"rect", L"1,2,3")
      ->set(L"opacity", L"nan")
      ->set(L"start", L"1,inf");
  XfdfDocument doc;
  // Four records: two notes, the prefixed square and the line. The stamp and the capitalised
  // Square give none, and the text node is passed over.
  EXPECT_EQ(doc.readRoot(TreeElement(root)), 4);
  const auto& a = *doc.annots;
  // Page 0 becomes 1, while the 3 of the square below stays 3, so zero is replaced and nothing is
  // shifted.
  EXPECT_EQ(a[0]->page, 1);
  EXPECT_EQ(a[0]->flags, 0x44);
  EXPECT_EQ(a[0]->color, 0x0000FF);
  EXPECT_EQ(a[0]->dashes, (std::vector<double>{3}));
  EXPECT_EQ(a[1]->page, 1);
  EXPECT_EQ(a[1]->flags, 0x200);
  // A colour that is present but not seven characters long reads as 0, whereas the missing
  // interior colour reads as kNoColor.
  EXPECT_EQ(a[1]->color, 0);
  EXPECT_EQ(a[1]->interiorColor, kNoColor);
  EXPECT_EQ(a[2]->type, annotSquare);
  EXPECT_EQ(a[2]->page, 3);
  EXPECT_EQ(a[2]->flags, 0x20);
  EXPECT_EQ(a[2]->dashes, (std::vector<double>{2, 4}));
  // What does not parse counts as absent.
  EXPECT_EQ(a[3]->page, 1);
  // One missing or non-finite number rejects a whole tuple: 1,2,3 leaves the rectangle at 0, and
  // the 1 before inf is not taken for the line's start.
  EXPECT_EQ(a[3]->x2, 0);
  EXPECT_EQ(a[3]->opacity, 1.0);
  EXPECT_EQ(a[3]->lineStart[0], 0);
  EXPECT_TRUE(doc.href.empty());
  EXPECT_EQ(doc.fields, nullptr);
}

// A fraction is cut off, so 2.7 gives page 2. Zero and empty text give 1; a negative page and one
// too large, such as 1e12, give -1.
TEST(XfdfAnnot, PopupsAndPagesFromText) {
  const struct {
    const wchar_t* page;
    int expected;
  } pages[] = {{L"0", 1}, {L"3", 3}, {L"-2", -1}, {L"1e12", -1}, {L"2.7", 2}, {L"", 1}};
  for (const auto& p : pages) {
    auto node = std::make_shared<TreeNode>();
    node->name = L"circle";
    node->set(L"page", p.page);
    TreeNode* popup = node->add(L"popup");
    // The popup's flags are read from the popup element into popupFlags, where hidden is 0x2; the
    // third number of its rectangle is popupX2.
    popup->set(L"open", L"true")->set(L"rect", L"1,2,3,4")->set(L"flags", L"hidden");
    XfdfAnnot a;
    a.readElement(TreeElement(node));
    EXPECT_EQ(a.page, p.expected) << std::wstring(p.page).size();
    EXPECT_EQ(a.popupOpen, 1);
    EXPECT_EQ(a.popupX2, 3);
    EXPECT_EQ(a.popupFlags, 0x2);
  }
}
