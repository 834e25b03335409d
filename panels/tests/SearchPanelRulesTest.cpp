// The search panel's plain rules: the search text, the status and row texts, item data,
// columns, scripts, the snippet's context over line ranges and over real page text (Latin,
// Hangul, Chinese, Hebrew and Arabic).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "panels/SearchPanelRules.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

using namespace kv::panels;

TEST(SearchPanelRules, SearchTextIsTrimmedOfBlanksAtBothEnds) {
  // The blank between the two words stays; only the ends are cut.
  EXPECT_EQ(trimSearchText(L" \t\r\nphoto synthesis \n\t "), L"photo synthesis");
  EXPECT_EQ(trimSearchText(L" \t \r\n "), L"");
  EXPECT_EQ(trimSearchText(L""), L"");
  // The ideographic space counts as white space in many libraries, so a trim built on a general
  // test could remove it.
  EXPECT_EQ(trimSearchText(L"\x3000word"), L"\x3000word");  // only the four blanks go
}

TEST(SearchPanelRules, StatusTexts) {
  const SearchStrings s;
  // The page counter in front appears only while searching and only once the list has rows. With
  // nothing found, a running search still reports 0 pages, whereas a finished or stopped one says
  // that no word matched.
  struct Case {
    SearchPhase phase;
    int found;
    bool rows;
    int last, count;
    const wchar_t* expected;
  } cases[] = {
      {SearchPhase::Searching, 0, false, 0, 300, L"Searching - 0 pages found"},
      {SearchPhase::Searching, 3, true, 12, 300, L"12/300 Searching - 3 pages found"},
      {SearchPhase::Completed, 2, true, 300, 300, L"Completed - 2 pages found"},
      {SearchPhase::Completed, 0, false, 300, 300, L"Completed - No matching word"},
      {SearchPhase::Stopped, 1, true, 5, 300, L"Stoped - 1 pages found"},
      {SearchPhase::Stopped, 0, false, 5, 300, L"Stoped - No matching word"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(searchStatusText(s, c.phase, c.found, c.rows, c.last, c.count), c.expected) << c.expected;
}

TEST(SearchPanelRules, RowTextsAndTemplates) {
  EXPECT_EQ(searchPageText(3, L""), L"  p.3");
  EXPECT_EQ(searchPageText(12, L"xii"), L"  p.xii");
  // Ten characters of buffer hold nine of the label and the terminator, so the text ends at i.
  EXPECT_EQ(searchPageText(1, L"abcdefghijklmnop"), L"  p.abcdefghi");  // the 10-character buffer
  // The string's %d becomes the marker %1, so the default text and a skin's template are filled by
  // the same replacement.
  const std::wstring count = defaultCountTemplate(L"%d words");
  EXPECT_EQ(count, L"%1 words");
  EXPECT_EQ(searchPageColumn1(count, 2), L"2 words");
  // With the outline off its title is ignored, even though one is passed.
  EXPECT_EQ(searchPageColumn0(L"%1", L"  p.3", false, L"Unused"), L"  p.3");
  // With the outline shown: " - %2 " is appended to a template without "%2".
  EXPECT_EQ(searchPageColumn0(L"%1", L"  p.3", true, L"Cells"), L"  p.3 - Cells ");
  // A template that names %2 itself gets nothing appended. The three blanks are the template's one
  // and the two that begin the page text.
  EXPECT_EQ(searchPageColumn0(L"[%2] %1", L"  p.3", true, L"Cells"), L"[Cells]   p.3");
  // An empty title still leaves the appended separator, hence the two blanks after the dash.
  EXPECT_EQ(searchPageColumn0(L"%1", L"  p.9", true, L""), L"  p.9 -  ");
  // A skin's template may use a marker more than once; a value holding a marker is not refilled.
  EXPECT_EQ(replaceAll(L"%1 and %1", L"%1", L"%1x"), L"%1x and %1x");
  EXPECT_EQ(formatCount(L"Searching - %d pages found", 4), L"Searching - 4 pages found");
}

TEST(SearchPanelRules, ItemDataAndColumns) {
  // The low 16 bits hold the hit and the high 16 the range. 0xFFFF in the high half marks a page
  // row, which reads back as range -1.
  EXPECT_EQ(searchPageRowData(7), 0xFFFF0007u);
  EXPECT_EQ(searchRowHit(searchPageRowData(7)), 7);
  EXPECT_EQ(searchRowRange(searchPageRowData(7)), -1);
  // Range 2 shifted up by 16 gives 0x00020000, and hit 7 fills the low half.
  EXPECT_EQ(searchHitRowData(7, 2), 0x00020007u);
  EXPECT_EQ(searchRowHit(searchHitRowData(7, 2)), 7);
  EXPECT_EQ(searchRowRange(searchHitRowData(7, 2)), 2);
  EXPECT_EQ(searchColumn0Width(40), 82);
  // The column is the text width plus 2 but at least 82: 79 would give 81 and is raised, 80 meets
  // the limit exactly, and 95 gives 97.
  EXPECT_EQ(searchColumn0Width(79), 82);
  EXPECT_EQ(searchColumn0Width(80), 82);
  EXPECT_EQ(searchColumn0Width(95), 97);
  // The second column takes what the first leaves, 300 - 82, unless the third argument asks for
  // more, as 400 does below.
  EXPECT_EQ(searchColumn1Width(300, 82, 0), 218);
  EXPECT_EQ(searchColumn1Width(300, 82, 400), 400);
  // INT_MIN - INT_MAX does not fit an int, so the difference has to be taken in a wider type and
  // cut to INT_MIN.
  EXPECT_EQ(searchColumn1Width(INT_MIN, INT_MAX, INT_MIN), INT_MIN);  // no overflow
}

TEST(SearchPanelRules, Scripts) {
  // Hangul counts as spaced as syllables (0xD55C), as jamo (0x1100) and as compatibility jamo
  // (0x3131). The last block lies next to Bopomofo, whose 0x3105 is expected on the other side
  // below.
  for (uint32_t c : {0x41u, 0xE9u, 0xD55Cu, 0x1100u, 0x3131u, 0x0410u, 0x05D0u})
    EXPECT_TRUE(isSpacedScript(c)) << std::hex << c;
  // The fullwidth letter 0xFF21 belongs here too: although it is Latin, it goes with the unspaced
  // scripts.
  for (uint32_t c : {0x4E2Du, 0x3400u, 0xF900u, 0x3042u, 0x30A2u, 0x3105u, 0xA000u, 0xFF21u, 0xFF71u})
    EXPECT_FALSE(isSpacedScript(c)) << std::hex << c;
  // One right-to-left character anywhere is enough. The presentation forms 0xFB1D and 0xFEFC lie
  // far from the basic Hebrew and Arabic blocks and need ranges of their own.
  EXPECT_TRUE(hasRightToLeft(L"abc \x05D0"));
  EXPECT_TRUE(hasRightToLeft(L"\x0627\x0644"));
  EXPECT_TRUE(hasRightToLeft(L"\xFB1D"));
  EXPECT_TRUE(hasRightToLeft(L"\xFEFC"));
  EXPECT_FALSE(hasRightToLeft(L"plain \xD55C\x4E2D"));
  const uint16_t lines[] = {'a', '\r', '\n', 'b', '\n', 'c'};
  // Each line-end character becomes one blank, so \r\n gives two. The length stays the same, and
  // offsets counted before the replacement still fit the text.
  EXPECT_EQ(snippetLineText(lines, 6), L"a  b c");
  EXPECT_EQ(snippetLineText(nullptr, 3), L"");
}

TEST(SearchPanelRules, ContextRangeFromLines) {
  // Three lines: words 0-3, 4-6, 7-9.
  const std::vector<SnippetRange> lines = {{{0, 0}, {3, 5}}, {{4, 0}, {6, 4}}, {{7, 0}, {9, 3}}};
  struct Case {
    SnippetRange hit;
    bool spaced;
    SnippetRange expected;
  } cases[] = {
      // A spaced match inside a line: from the previous word to the next line's end.
      {{{2, 0}, {2, 4}}, true, {{1, 0}, {6, 4}}},
      // A match that opens its line starts the snippet at the line's start.
      {{{4, 0}, {4, 3}}, true, {{4, 0}, {9, 3}}},
      // In the last line the snippet ends with it.
      {{{8, 1}, {9, 2}}, true, {{7, 0}, {9, 3}}},
      // Unspaced scripts: one character earlier, or the word's start.
      {{{5, 3}, {5, 5}}, false, {{5, 2}, {9, 3}}},
      {{{5, 0}, {5, 2}}, false, {{5, 0}, {9, 3}}},
  };
  for (const Case& c : cases) {
    // In the first row the match is in word 2 of the first line, so the start steps back to word 1
    // and the end is that of the second line, {6, 4}. In the second row, word 4 opens its line,
    // and stepping back would land in the line above, so the start stays.
    const SnippetRange got = snippetContextRange(c.hit, lines, c.spaced);
    EXPECT_EQ(compareSnippetPlaces(got.start, c.expected.start), 0)
        << c.hit.start.word << " " << got.start.word;
    EXPECT_EQ(compareSnippetPlaces(got.end, c.expected.end), 0) << c.hit.start.word << " " << got.end.word;
  }
  // Without lines, or past them: the previous word to ten words on, in 64 bits.
  SnippetRange far = snippetContextRange({{INT_MAX - 1, 0}, {INT_MAX - 1, 3}}, lines, true);
  EXPECT_EQ(far.start.word, INT_MAX - 2);
  // INT_MAX - 1 plus ten words would wrap in an int, so the sum is taken wider and cut to INT_MAX.
  EXPECT_EQ(far.end.word, INT_MAX);
  // An end character of INT_MAX lies beyond the text of a word, so the last word is taken whole.
  EXPECT_EQ(far.end.ch, INT_MAX);
  SnippetRange first = snippetContextRange({{0, 2}, {0, 4}}, {}, true);
  // Word 0 has none before it, so the start stays at 0 instead of going to -1; ten words on gives
  // the end.
  EXPECT_EQ(first.start.word, 0);
  EXPECT_EQ(first.end.word, 10);
}

TEST(SearchPanelRules, SpanIsPlainWhenTheMatchCannotBePlaced) {
  // The offset is in the low 16 bits and the length in the high 16. A placed match has a length of
  // at least 1, so its span is never 0, and 0 is free to mean that no match is marked.
  EXPECT_EQ(snippetSpan(5, 4, 20), 5u | (4u << 16));
  // A match that ends exactly at the text's end still fits, 0 + 3 = 3; below, 18 + 4 passes 20 and
  // gives 0.
  EXPECT_EQ(snippetSpan(0, 3, 3), 3u << 16);
  EXPECT_EQ(snippetSpan(-1, 3, 20), 0u);
  EXPECT_EQ(snippetSpan(18, 4, 20), 0u);
  // 0x10000 does not fit in 16 bits. Packed anyway, the offset would spill into the length, so the
  // match is given up even though the text is long enough.
  EXPECT_EQ(snippetSpan(0x10000, 4, 0x20000), 0u);
  EXPECT_EQ(snippetSpan(1, 0x10000, 0x20000), 0u);
  EXPECT_EQ(snippetSpan(2, 0, 20), 0u);
}

namespace {

// A page font whose two-byte codes are the Unicode values themselves, every glyph 1000 wide.
std::string unicodeFontObjects(std::vector<std::string>& objects) {
  std::string ranges;
  // This has to equal the number of range lines written, because it is printed before
  // beginbfrange: 5 + 82 + 44 = 131.
  int count = 0;
  char buf[64];
  // Each line covers the 256 codes under one high byte and maps them to themselves. A character
  // whose high byte is in none of the three loops has no Unicode value in this font.
  for (int h : {0x00, 0x05, 0x06, 0x11, 0x30}) {
    snprintf(buf, sizeof buf, "<%02X00> <%02XFF> <%02X00>\n", h, h, h);
    ranges += buf;
    ++count;
  }
  for (int h = 0x4E; h <= 0x9F; ++h, ++count) {
    snprintf(buf, sizeof buf, "<%02X00> <%02XFF> <%02X00>\n", h, h, h);
    ranges += buf;
  }
  for (int h = 0xAC; h <= 0xD7; ++h, ++count) {
    snprintf(buf, sizeof buf, "<%02X00> <%02XFF> <%02X00>\n", h, h, h);
    ranges += buf;
  }
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /KvUnicode def "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
      std::to_string(count) + " beginbfrange\n" + ranges +
      "endbfrange endcmap CMapName currentdict /CMap defineresource pop end end\n";
  // The references 5, 6 and 7 are fixed, so exactly three objects must be in the list before this
  // function adds its four.
  objects.push_back(
      "<< /Type /Font /Subtype /Type0 /BaseFont /KvUnicode /Encoding /Identity-H "
      "/DescendantFonts [5 0 R] /ToUnicode 6 0 R >>");  // 4
  objects.push_back(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /KvUnicode /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 1000 "
      "/CIDToGIDMap /Identity >>");  // 5
  objects.push_back("<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap +
                    "\nendstream");  // 6
  objects.push_back(
      "<< /Type /FontDescriptor /FontName /KvUnicode /Flags 4 /FontBBox [0 -120 1000 880] "
      "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>");  // 7
  return "";
}

std::string showLine(double y, const std::u32string& text) {
  std::string hex;
  char buf[8];
  for (char32_t c : text) {
    // Four hex digits make one two-byte code. A character above 0xFFFF would give five digits and
    // shift every code after it, so the lines must stay in the basic plane.
    snprintf(buf, sizeof buf, "%04X", unsigned(c));
    hex += buf;
  }
  return "BT /K1 12 Tf 40 " + std::to_string(int(y)) + " Td <" + hex + "> Tj ET\n";
}

// A one-page document of lines in the Unicode font, opened with a text service.
struct SnippetDoc {
  explicit SnippetDoc(const std::vector<std::u32string>& lines) {
    // An object's number is its position in this list: catalog 1, page tree 2, resources 3, the
    // font's four 4 to 7, the page 8 and its content 9. The references are written as fixed
    // numbers, so the order of the pushes must not change.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [8 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
                                        "<< /Font << /K1 4 0 R >> >>"};
    unicodeFontObjects(objects);
    std::string content;
    // The lines start at 700 and go down by 30 points, well over the 12-point type, so each is
    // read as a line of its own.
    for (size_t i = 0; i < lines.size(); ++i) content += showLine(700 - 30.0 * i, lines[i]);
    objects.push_back("<< /Type /Page /Parent 2 0 R /Contents 9 0 R /Resources 3 0 R >>");  // 8
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");  // 9
    file = std::make_unique<TempFile>(makePdf(objects));
    doc = std::make_unique<PdfDocument>(new ByteString(file->path.c_str()), nullptr);
    // A document that does not open leaves the service null, which is why the tests assert it
    // before they call find.
    if (doc->isOk()) service = std::make_unique<CTextService>(doc.get());
  }
  ~SnippetDoc() {
    // The service works on the document's raw pointer and must go before it. The file is a member
    // released after this body, so it outlasts the document.
    service.reset();
    doc.reset();
  }
  // The first hit's snippet of the word on page 1.
  Snippet find(const std::u16string& word) {
    std::vector<uint16_t> text(word.begin(), word.end());
    // FindText gets only a pointer and no length, so the text needs its closing zero.
    text.push_back(0);
    std::unique_ptr<CTextSelection> hits(service->FindText(1, text.data(), false, false, 0, false));
    if (!hits || hits->GetRangeCount() == 0) return Snippet();
    const TextRange* r = hits->GetRange(0);
    // The places are copied out of the hit, since the selection that owns it is freed on return.
    return buildSnippet(service.get(), 1, {{r->startWord, r->startChar}, {r->endWord, r->endChar}},
                        snippetPageLines(service.get(), 1));
  }
  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
  std::unique_ptr<CTextService> service;
};

// Characters are converted one by one, which holds for the basic plane also where wchar_t has 16
// bits.
std::wstring W(const std::u32string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

TEST(SearchPanelSnippets, ScriptsPlaceTheirMatchInTheSnippet) {
  fonttest::ConfiguredSettings settings{""};
  SnippetDoc doc({U"alpha beta gamma delta", U"epsilon zeta",
                  U"\uD55C\uAD6D\uC5B4 \uBB38\uC7A5 \uAC80\uC0C9 \uC2DC\uD5D8",
                  U"\u6211\u4EEC\u5B66\u4E60\u4E2D\u6587\u5B57\u7B26", U"last line here"});
  ASSERT_TRUE(doc.service);

  // Latin: from the previous word to the end of the next line.
  Snippet latin = doc.find(u"gamma");
  ASSERT_TRUE(latin.ok);
  EXPECT_EQ(latin.match, L"gamma");
  EXPECT_EQ(latin.text.substr(0, 16), L"beta gamma delta");
  // How two lines are joined is not fixed here, so the second line is searched for rather than
  // compared at an offset.
  EXPECT_NE(latin.text.find(L"epsilon zeta"), std::wstring::npos);
  EXPECT_EQ(latin.text.find(L"last"), std::wstring::npos);
  EXPECT_EQ(latin.span & 0xFFFF, 5u);  // "beta "
  EXPECT_EQ(latin.span >> 16, 5u);
  EXPECT_FALSE(latin.rightToLeft);

  // A match that opens its line starts the snippet.
  Snippet opening = doc.find(u"epsilon");
  ASSERT_TRUE(opening.ok);
  // The word opens its line, so delta from the line above is not taken as its previous word and
  // the match is at offset 0.
  EXPECT_EQ(opening.span & 0xFFFF, 0u);
  EXPECT_EQ(opening.text.substr(0, 12), L"epsilon zeta");

  // Hangul: the previous word.
  Snippet hangul = doc.find(u"\uAC80\uC0C9");
  ASSERT_TRUE(hangul.ok);
  EXPECT_EQ(hangul.text.substr(0, 5), std::wstring(L"\uBB38\uC7A5 \uAC80\uC0C9"));
  // The previous word has two syllables and a blank follows, so the match is at 3 with a length of
  // 2.
  EXPECT_EQ(hangul.span, 3u | (2u << 16));

  // The page's snippets built at once are the same as one by one.
  {
    std::vector<SnippetRange> ranges;
    // These words include ones found several times and in the middle of a word, so the ranges of
    // one call cover many places on the page.
    for (std::u16string word : {u"a", u"\uAC80", u"\u4E2D\u6587", u"line"}) {
      std::vector<uint16_t> text(word.begin(), word.end());
      text.push_back(0);
      std::unique_ptr<CTextSelection> hits(doc.service->FindText(1, text.data(), false, false, 0, false));
      ASSERT_TRUE(hits && hits->GetRangeCount() > 0);
      for (int i = 0; i < hits->GetRangeCount(); ++i) {
        const TextRange* r = hits->GetRange(i);
        ranges.push_back({{r->startWord, r->startChar}, {r->endWord, r->endChar}});
      }
    }
    // Ranges that begin at a word's end and end at a word's start.
    const size_t madeUp = ranges.size();
    ranges.push_back({{0, 5}, {2, 0}});
    // This range runs backwards, with its end in an earlier word than its start.
    ranges.push_back({{3, 0}, {1, 2}});
    ranges.push_back({{500, 0}, {501, 0}});
    const std::vector<Snippet> page = buildPageSnippets(doc.service.get(), 1, ranges);
    // There is one result for each range, in the same order, including those that select nothing;
    // the comparison by index below relies on it.
    ASSERT_EQ(page.size(), ranges.size());
    const std::vector<SnippetRange> lines = snippetPageLines(doc.service.get(), 1);
    for (size_t i = 0; i < ranges.size(); ++i) {
      const Snippet one = buildSnippet(doc.service.get(), 1, ranges[i], lines);
      EXPECT_EQ(page[i].ok, one.ok) << i;
      EXPECT_EQ(page[i].text, one.text) << i;
      // The found hits' spans agree; of the made-up ranges (a start at a word's end) only the
      // cut one places its match, where the lead's selection clamps its end into the word.
      if (i + 3 < ranges.size()) {
        // The three made-up ranges come last and are left out here; their ok flag and text are
        // still compared above.
        EXPECT_EQ(page[i].span, one.span) << i;
      }
    }
    EXPECT_FALSE(page.back().ok);
    // The range goes from the end of alpha to the start of gamma, so only beta is left between
    // them.
    EXPECT_EQ(page[madeUp].match, L"beta");
    EXPECT_EQ(page[madeUp].text.substr(page[madeUp].span & 0xFFFF, page[madeUp].span >> 16), L"beta");
    // A page the document does not have still gives an entry for the range, with empty text.
    EXPECT_TRUE(buildPageSnippets(doc.service.get(), 99, ranges).front().text.empty());
  }

  // Chinese: one character before the match.
  Snippet chinese = doc.find(u"\u4E2D\u6587");
  ASSERT_TRUE(chinese.ok);
  EXPECT_EQ(chinese.text.substr(0, 3), W(U"\u4E60\u4E2D\u6587"));
  // One character of lead puts the match at offset 1, with a length of 2.
  EXPECT_EQ(chinese.span, 1u | (2u << 16));
  EXPECT_FALSE(chinese.rightToLeft);
}

TEST(SearchPanelSnippets, RightToLeftMatchesAreFlagged) {
  fonttest::ConfiguredSettings settings{""};
  SnippetDoc doc({U"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
                  U"\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645", U"plain text"});
  ASSERT_TRUE(doc.service);
  // The page's own text tells the word as it was extracted.
  std::unique_ptr<CTextSelection> all(doc.service->SelectPage(1));
  ASSERT_TRUE(all);
  // Word 0 is selected from its first character to INT_MAX, so its length need not be known.
  std::unique_ptr<CTextSelection> first(doc.service->SelectText(1, true, false, 0, 0, 0, INT_MAX));
  ASSERT_TRUE(first && first->textLength > 0);
  // The selection carries its own length, so the string is built from both ends rather than up to
  // a zero.
  std::u16string hebrew(first->text, first->text + first->textLength);
  Snippet s = doc.find(hebrew);
  ASSERT_TRUE(s.ok);
  EXPECT_TRUE(s.rightToLeft);
  // The first line holds words 0 and 1, so word 2 is the first Arabic one.
  std::unique_ptr<CTextSelection> arabicWord(doc.service->SelectText(1, true, false, 2, 0, 2, INT_MAX));
  ASSERT_TRUE(arabicWord && arabicWord->textLength > 0);
  Snippet a = doc.find(std::u16string(arabicWord->text, arabicWord->text + arabicWord->textLength));
  ASSERT_TRUE(a.ok);
  EXPECT_TRUE(a.rightToLeft);
  // This match opens the last line, so its snippet takes in none of the right-to-left words above
  // it. The flag belongs to the snippet, not to the page.
  EXPECT_FALSE(doc.find(u"plain").rightToLeft);
}

TEST(SearchPanelSnippets, RangesOutsideThePageAddNoRowOrAPlainOne) {
  fonttest::ConfiguredSettings settings{""};
  SnippetDoc doc({U"alpha beta gamma"});
  ASSERT_TRUE(doc.service);
  const std::vector<SnippetRange> lines = snippetPageLines(doc.service.get(), 1);
  ASSERT_EQ(lines.size(), 1u);
  // Nothing to select: no row.
  EXPECT_FALSE(buildSnippet(doc.service.get(), 1, {{500, 0}, {501, 0}}, lines).ok);
  // The range is good but the page does not exist; in the next call there is no service to ask.
  EXPECT_FALSE(buildSnippet(doc.service.get(), 9, {{0, 0}, {0, 3}}, lines).ok);
  EXPECT_FALSE(buildSnippet(nullptr, 1, {{0, 0}, {0, 3}}, lines).ok);
  // A hit whose end runs past the words, or whose numbers are extreme, never reads out of range.
  for (SnippetRange hit :
       {SnippetRange{{2, 1}, {INT_MAX, INT_MAX}}, SnippetRange{{INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}},
        SnippetRange{{-5, -5}, {1, 2}}}) {
    Snippet s = buildSnippet(doc.service.get(), 1, hit, lines);
    // A refused hit, or one with span 0, has no position to check. A span that is set must stay
    // inside the text, because callers cut the text by these two numbers.
    if (s.ok && s.span) {
      EXPECT_LE((s.span & 0xFFFF) + (s.span >> 16), s.text.size());
    }
  }
}

TEST(SearchPanelSnippets, CorpusPagesAreCutAsTheirSelectionsRead) {
  const char* corpus = std::getenv("KAVIRO_CORPUS");
  // An empty variable counts as unset, so the default folder is used then too.
  const std::string file =
      std::string(corpus && *corpus ? corpus : "/var/cache/kaviro/corpus-dev") + "/r--R-intro.pdf";
  // The file is opened only to learn whether it exists. The skip leaves the test, so the code
  // below can rely on the file.
  if (FILE* f = fopen(file.c_str(), "rb")) {
    fclose(f);
  } else {
    GTEST_SKIP() << "no corpus file " << file;
  }
  fonttest::ConfiguredSettings settings{""};
  PdfDocument doc(new ByteString(file.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  CTextService service(&doc);
  int compared = 0;
  for (int page = 1; page <= 40 && page <= service.pageCount; ++page) {
    for (std::u16string word : {u"the", u"a", u"-"}) {
      std::vector<uint16_t> text(word.begin(), word.end());
      text.push_back(0);
      std::unique_ptr<CTextSelection> hits(service.FindText(page, text.data(), false, false, 0, false));
      if (!hits) continue;
      std::vector<SnippetRange> ranges;
      for (int i = 0; i < hits->GetRangeCount(); ++i) {
        const TextRange* r = hits->GetRange(i);
        ranges.push_back({{r->startWord, r->startChar}, {r->endWord, r->endChar}});
      }
      // The two ways are set against each other: cut takes all the page's snippets in one call,
      // read builds each one on its own from the page's lines.
      const std::vector<Snippet> cut = buildPageSnippets(&service, page, ranges);
      const std::vector<SnippetRange> lines = snippetPageLines(&service, page);
      for (size_t i = 0; i < ranges.size(); ++i) {
        const Snippet read = buildSnippet(&service, page, ranges[i], lines);
        EXPECT_EQ(cut[i].ok, read.ok) << page << " " << i;
        EXPECT_EQ(cut[i].text, read.text) << page << " " << i;
        EXPECT_EQ(cut[i].span, read.span) << page << " " << i;
        ++compared;
      }
    }
  }
  // With few or no hits the loops above would pass without testing much, so a minimum of
  // comparisons is required.
  EXPECT_GT(compared, 500);

  // The worker's kept snippets are the ones the panel would cut; each is taken once, and what
  // waits is counted and dropped with the results.
  CTextFindTool tool(&service), plain(&service);
  // The maker has to be set before the first SearchPage, since the snippets are made while a page
  // is being searched.
  tool.pageExtraMaker = makeCachedSnippets;
  std::vector<uint16_t> the = {'t', 'h', 'e', 0};
  const int pages = std::min(40, service.pageCount);
  for (int page = 1; page <= pages; ++page) {
    EXPECT_EQ(tool.SearchPage(page, the.data()), plain.SearchPage(page, the.data())) << page;
  }
  // The lock is held from here to the end of the test, over the reads of hits and the calls to
  // ExtraBytes and TakeExtra. A std::mutex cannot be taken twice by one thread, so those two must
  // not lock it themselves.
  std::lock_guard<std::mutex> guard(tool.lock);
  ASSERT_EQ(tool.hits.size(), plain.hits.size());
  ASSERT_GT(tool.hits.size(), 10u);
  EXPECT_GT(tool.ExtraBytes(), 0u);
  size_t kept = 0;
  for (size_t i = 0; i < tool.hits.size(); ++i) {
    CTextSelection* hit = tool.hits[i];
    std::vector<SnippetRange> ranges;
    for (int j = 0; j < hit->GetRangeCount(); ++j) {
      const TextRange* r = hit->GetRange(j);
      ranges.push_back({{r->startWord, r->startChar}, {r->endWord, r->endChar}});
    }
    // The caller owns what it takes, hence the unique_ptr. The second take of the same index below
    // must give null.
    std::unique_ptr<CTextFindTool::PageExtra> extra(tool.TakeExtra(i));
    auto* cached = dynamic_cast<CachedPageSnippets*>(extra.get());
    // The cast gives null both for a missing extra and for one of another type, so this check
    // covers the two.
    ASSERT_TRUE(cached) << i;
    EXPECT_EQ(tool.TakeExtra(i), nullptr);
    EXPECT_EQ(cached->pageNumber, hit->pageNumber);
    const std::vector<Snippet> read = buildPageSnippets(&service, hit->pageNumber, ranges);
    ASSERT_EQ(cached->snippets.size(), read.size()) << i;
    for (size_t j = 0; j < read.size(); ++j) {
      EXPECT_EQ(cached->snippets[j].ok, read[j].ok) << i << " " << j;
      EXPECT_EQ(cached->snippets[j].text, read[j].text) << i << " " << j;
      EXPECT_EQ(cached->snippets[j].span, read[j].span) << i << " " << j;
      EXPECT_EQ(cached->snippets[j].rightToLeft, read[j].rightToLeft) << i << " " << j;
      ++kept;
    }
  }
  // Every extra has been taken by now, so the count of waiting bytes must be back at 0.
  EXPECT_EQ(tool.ExtraBytes(), 0u);
  EXPECT_GT(kept, 100u);
}

TEST(SearchPanelSnippets, KeptSnippetsStayWithinTheirBudgetAndGoWithTheResults) {
  fonttest::ConfiguredSettings settings{""};
  SnippetDoc doc({U"alpha beta alpha", U"gamma alpha"});
  ASSERT_TRUE(doc.service);
  std::vector<uint16_t> alpha = {'a', 'l', 'p', 'h', 'a', 0};
  // The page searched twice: past the budget a page's hits are kept without their snippets.
  struct Case {
    bool on;
    size_t budget;
    size_t kept;
  };
  // The budgets show that the bytes already waiting are compared before a page is added. With 1,
  // the first page finds 0 waiting and is kept whatever its size, and the second is then over the
  // limit; with 0 not even the first is kept. The last case turns the snippets off under a large
  // budget.
  for (const Case& c : {Case{true, size_t(32) << 20, 2}, Case{true, 1, 1}, Case{true, 0, 0},
                        Case{false, size_t(32) << 20, 0}}) {
    CTextFindTool tool(doc.service.get());
    tool.pageExtraMaker = makeCachedSnippets;
    tool.extraBudget = c.budget;
    tool.cachedSnippets = c.on;
    // The page holds alpha three times and is searched twice, so 6 are counted in every case, with
    // or without snippets.
    EXPECT_EQ(tool.SearchPage(1, alpha.data()) + tool.SearchPage(1, alpha.data()), 6);
    {
      // The braces end this lock before ClearResults is called; it is taken again afterwards to
      // read the counters.
      std::lock_guard<std::mutex> guard(tool.lock);
      ASSERT_EQ(tool.hits.size(), 2u);
      std::unique_ptr<CTextFindTool::PageExtra> second(tool.TakeExtra(1));
      // The second page's extra is taken first, so bytes still waiting can only belong to the
      // first page. The sum is therefore the number of pages kept, 0 to 2.
      const size_t kept = (second ? 1 : 0) + (tool.ExtraBytes() > 0 ? 1 : 0);
      EXPECT_EQ(kept, c.kept) << c.on << " " << c.budget;
      if (auto* cached = dynamic_cast<CachedPageSnippets*>(second.get())) {
        ASSERT_EQ(cached->snippets.size(), 3u);
        // The third match is in the second line, after gamma, so its offset is read from the span
        // and not assumed.
        EXPECT_EQ(cached->snippets[2].text.substr(cached->snippets[2].span & 0xFFFF, 5), L"alpha");
      }
    }
    // What waits is dropped with the results (and with the tool, under the leak checker).
    tool.ClearResults();
    std::lock_guard<std::mutex> guard(tool.lock);
    EXPECT_EQ(tool.ExtraBytes(), 0u);
    // After clearing there is no result 0, and asking for it must give null instead of reading
    // past the end.
    EXPECT_EQ(tool.TakeExtra(0), nullptr);
  }
}
