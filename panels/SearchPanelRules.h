// The search panel's plain rules, built and tested in both builds: the search text's trimming,
// the status and row texts, the rows' item data, the column widths, the script tests and the
// context range of a hit's snippet, the snippet itself over a page's text, and the addresses of
// the web-search popup's services. Texts are UTF-16 units held in wchar_t (on Linux one unit
// per wchar_t as well).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/CTextFindTool.h"

class CTextPageCacheEntry;
class CTextService;

namespace kv::panels {

// The search edit's text without tabs, carriage returns, line feeds and spaces at either end.
std::wstring trimSearchText(const std::wstring& text);

// "%d" (the first one) of a string resource filled with the number.
std::wstring formatCount(const std::wstring& format, long long value);
// Every "%1" (or another marker) of a template replaced by the value.
std::wstring replaceAll(std::wstring text, const std::wstring& marker, const std::wstring& value);

// The panel's texts as the string table gives them; the defaults are the English ones.
struct SearchStrings {
  std::wstring words = L"%d words";                              // 2611
  std::wstring completedNone = L"Completed - No matching word";  // 2612
  std::wstring stoppedNone = L"Stoped - No matching word";       // 2618
  std::wstring stopped = L"Stoped - %d pages found";             // 2619
  std::wstring completed = L"Completed - %d pages found";        // 2620
  std::wstring searching = L"Searching - %d pages found";        // 2621
};

enum class SearchPhase { Searching, Completed, Stopped };
// The status line: while searching the pages found so far, prefixed with "last/count " once a
// page has been searched (lastPage >= 1); at the end the pages found, or the no-match text when
// the list has no rows.
std::wstring searchStatusText(const SearchStrings& strings, SearchPhase phase, int pagesFound,
                              bool listHasRows, int lastPage, int pageCount);

// A page row's page text: "  p." and the label (at most 9 characters, as the label buffer holds
// them) when the book has one, else "  p." and the number.
std::wstring searchPageText(int page, const std::wstring& label);
// Message1's default: string 2611 with its "%d" made "%1".
std::wstring defaultCountTemplate(const std::wstring& words);
// Column 0 of a page row: Message0 with "%1" the page text; with the outline shown, "%2" the
// outline title (" - %2 " appended first when the template has no "%2").
std::wstring searchPageColumn0(const std::wstring& message0, const std::wstring& pageText, bool withOutline,
                               const std::wstring& outlineTitle);
// Column 1 of a page row: Message1 with "%1" the number of hits on the page.
std::wstring searchPageColumn1(const std::wstring& message1, int hits);

// Rows' item data: the hit's index in the low word; 0xFFFF for a page row in the high word,
// else the range's index on the page.
uint32_t searchPageRowData(int hit);
uint32_t searchHitRowData(int hit, int range);
int searchRowHit(uint32_t data);
// -1 for a page row.
int searchRowRange(uint32_t data);

// Column 0's width from the list's width of "M 9999 ": 82 below 80, else the width and 2.
int searchColumn0Width(int sampleWidth);
// Column 1 fills the rest of the client width; a width from the skin is kept when wider.
int searchColumn1Width(int clientWidth, int column0, int skinWidth);

// Scripts of a match: CJK ideographs, kana, bopomofo, Yi and the half- and full-width forms
// are written without spaces; Latin (below U+0100), Hangul and everything else with spaces.
bool isSpacedScript(uint32_t first);
bool isRightToLeftChar(uint32_t c);
bool hasRightToLeft(const std::wstring& text);
// Line breaks become spaces, one each, so that a CR LF pair is two spaces and positions in the
// text stay as they were.
std::wstring snippetLineText(const uint16_t* text, int length);

// A place in a page's text (word, character edge) and a range of them, end exclusive.
struct SnippetPlace {
  int word;
  int ch;
};
struct SnippetRange {
  SnippetPlace start;
  SnippetPlace end;
};
int compareSnippetPlaces(SnippetPlace a, SnippetPlace b);
// The range whose text a hit's snippet shows: from the previous word (spaced scripts; the
// line's start when the hit opens its line) or one character before the hit (other scripts)
// to the end of the line after the hit's last one. Without the page's lines, from the previous
// word to ten words after the hit. Sums are taken in 64 bits and kept within int.
SnippetRange snippetContextRange(SnippetRange hit, const std::vector<SnippetRange>& lines, bool spaced);

// The match's place in its snippet: characters before it and its length. Zero (a plain row)
// when the match does not lie inside the snippet or either number exceeds a word.
uint32_t snippetSpan(long long before, long long matchLength, long long snippetLength);

// One hit range's snippet, read from the page through the text service: the snippet text, the
// span (0 when the match could not be placed), the right-to-left flag. Null selections (a
// range whose text cannot be selected) answer ok = false and add no row. The page's line
// ranges are read once by the caller (SelectPage) and shared by the page's hits.
struct Snippet {
  bool ok = false;
  std::wstring text;
  std::wstring match;
  uint32_t span = 0;
  bool rightToLeft = false;
};
std::vector<SnippetRange> snippetPageLines(CTextService* service, int page);
Snippet buildSnippet(CTextService* service, int page, SnippetRange hit,
                     const std::vector<SnippetRange>& lines);
// The snippets of all of a page's hits, the page's text locked once for them.
std::vector<Snippet> buildPageSnippets(CTextService* service, int page,
                                       const std::vector<SnippetRange>& hits);
// The same cut from a page's laid-out text that the caller holds locked (no snippet for a page
// not laid out).
std::vector<Snippet> buildEntrySnippets(CTextPageCacheEntry* entry, const std::vector<SnippetRange>& hits);

// A page's snippets cut by the search worker from the page it searched, kept beside its hits
// until the panel takes them (the find tool's page extra).
class CachedPageSnippets : public CTextFindTool::PageExtra {
public:
  int pageNumber = 0;
  std::vector<Snippet> snippets;  // one per hit range, in the ranges' order
  size_t Bytes() const override;
};
// The find tool's page-extra maker for the panel (called by the worker, the page locked).
CTextFindTool::PageExtra* makeCachedSnippets(CTextPageCacheEntry* entry, const CTextSelection* hits);

}  // namespace kv::panels
