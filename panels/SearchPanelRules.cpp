/*
 * Builds the texts, item data, column widths and script tests of a search result list, and cuts a
 * snippet of context around each hit. Snippets come by two paths: one asks the text service for up
 * to three selections per hit, the other flattens a page into a single text map and cuts all its
 * hits from that. Both read the match first, let its first character choose the context rule, read
 * the context, then pack the match's offset and length into a span. The span is kept only if the
 * match really stands at that offset in the snippet. Offsets hold because line breaks are replaced
 * one unit for one.
 */
#include "panels/SearchPanelRules.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "text/CTextPageCache.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageWord.h"

namespace kv::panels {

namespace {

bool isSearchBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Callers do their sums in 64 bits and narrow them here, so a place near INT_MAX stops at the
// limit instead of overflowing.
int clampSearchInt(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The code point at the start of UTF-16 units held in wchar_t (a pair of surrogates joined).
uint32_t firstSearchCodePoint(const std::wstring& text) {
  if (text.empty()) return 0;
  const uint32_t c = static_cast<uint32_t>(text[0]);
  if (c >= 0xD800 && c < 0xDC00 && text.size() > 1) {
    const uint32_t low = static_cast<uint32_t>(text[1]);
    // For example, D840 DC00 gives 0x10000 + (0x40 << 10) + 0 = 0x20000. A surrogate without its
    // partner is returned as it stands.
    if (low >= 0xDC00 && low < 0xE000) return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
  }
  return c;
}

bool inCodeRange(uint32_t c, uint32_t first, uint32_t last) { return c >= first && c <= last; }

// Both ends count, so a hit that ends exactly where a line ends still finds that line. When two
// lines share an edge, the callers take the first.
bool lineContains(const SnippetRange& range, SnippetPlace place) {
  return compareSnippetPlaces(range.start, place) <= 0 && compareSnippetPlaces(place, range.end) <= 0;
}

// A selection's text with its line breaks made spaces; empty for none.
std::wstring snippetSelectionText(const CTextSelection* selection) {
  if (!selection || !selection->text || selection->textLength <= 0) return std::wstring();
  return snippetLineText(selection->text, selection->textLength);
}

}  // namespace

// For text that is all blanks, first runs up to last and the result is empty.
std::wstring trimSearchText(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && isSearchBlank(text[first])) ++first;
  while (last > first && isSearchBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::wstring formatCount(const std::wstring& format, long long value) {
  return replaceAll(format, L"%d", std::to_wstring(value));
}

std::wstring replaceAll(std::wstring text, const std::wstring& marker, const std::wstring& value) {
  // An empty marker would be found again at each position, and the loop below would not end.
  if (marker.empty()) return text;
  // The search resumes after the inserted value, so a value that itself contains the marker is not
  // expanded again.
  for (size_t at = text.find(marker); at != std::wstring::npos; at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
  return text;
}

std::wstring searchStatusText(const SearchStrings& strings, SearchPhase phase, int pagesFound,
                              bool listHasRows, int lastPage, int pageCount) {
  switch (phase) {
    // The list having rows, not the page count, decides between the counted text and the no-match
    // text.
    case SearchPhase::Completed:
      return listHasRows ? formatCount(strings.completed, pagesFound) : strings.completedNone;
    case SearchPhase::Stopped:
      return listHasRows ? formatCount(strings.stopped, pagesFound) : strings.stoppedNone;
    case SearchPhase::Searching:
    default: {
      std::wstring prefix;
      // With lastPage 3 and pageCount 120 the prefix is "3/120 ".
      if (lastPage >= 1) prefix = std::to_wstring(lastPage) + L"/" + std::to_wstring(pageCount) + L" ";
      return prefix + formatCount(strings.searching, pagesFound);
    }
  }
}

std::wstring searchPageText(int page, const std::wstring& label) {
  if (label.empty()) return L"  p." + std::to_wstring(page);
  // The label ends at its first null character. Without one, find gives npos and the label's size
  // is the limit instead; "Appendix-12" is cut to the 9 characters "Appendix-".
  const size_t end = label.find(L'\0');
  return L"  p." + label.substr(0, std::min<size_t>(std::min(end, label.size()), 9));
}

std::wstring defaultCountTemplate(const std::wstring& words) { return replaceAll(words, L"%d", L"%1"); }

std::wstring searchPageColumn0(const std::wstring& message0, const std::wstring& pageText, bool withOutline,
                               const std::wstring& outlineTitle) {
  std::wstring text = message0;
  if (withOutline) {
    // With the template "%1", page text "  p.5" and title "Intro", the row reads "  p.5 - Intro ".
    if (text.find(L"%2") == std::wstring::npos) text += L" - %2 ";
    text = replaceAll(text, L"%2", outlineTitle);
  }
  return replaceAll(text, L"%1", pageText);
}

std::wstring searchPageColumn1(const std::wstring& message1, int hits) {
  return replaceAll(message1, L"%1", std::to_wstring(hits));
}

// Hit 5 becomes 0xFFFF0005. Only the low 16 bits of the index are kept.
uint32_t searchPageRowData(int hit) { return 0xFFFF0000u | (static_cast<uint32_t>(hit) & 0xFFFFu); }

// Hit 5, range 2 becomes 0x00020005. Ranges 0 to 0xFFFE read back unchanged, while 0xFFFF in the
// high word is the page row's mark and reads back as -1.
uint32_t searchHitRowData(int hit, int range) {
  return ((static_cast<uint32_t>(range) & 0xFFFFu) << 16) | (static_cast<uint32_t>(hit) & 0xFFFFu);
}

int searchRowHit(uint32_t data) { return static_cast<int>(data & 0xFFFFu); }

int searchRowRange(uint32_t data) {
  const uint32_t high = data >> 16;
  return high == 0xFFFFu ? -1 : static_cast<int>(high);
}

// The result is at least 82: widths 79 and 80 both give 82, and 81 gives 83.
int searchColumn0Width(int sampleWidth) { return sampleWidth < 80 ? 82 : sampleWidth + 2; }

int searchColumn1Width(int clientWidth, int column0, int skinWidth) {
  // A column 0 wider than the client area makes the rest negative, and then skinWidth wins. With
  // client width 300 and column 0 at 82, the rest is 218.
  const int rest = clampSearchInt(static_cast<long long>(clientWidth) - column0);
  return std::max(rest, skinWidth);
}

bool isSpacedScript(uint32_t c) {
  if (c < 0x100) return true;
  if (inCodeRange(c, 0xAC00, 0xD7AF) || inCodeRange(c, 0x1100, 0x11FF) || inCodeRange(c, 0x3130, 0x318F))
    return true;
  // Both numbers of a pair belong to the block. A code point in none of them falls through to
  // spaced, so a new unspaced script needs a row here.
  static const uint32_t unspaced[][2] = {
      {0x4E00, 0x9FCF}, {0x3400, 0x4DBF}, {0xF900, 0xFAFF}, {0x3190, 0x319F}, {0x2E80, 0x2EFF},
      {0x2F00, 0x2FDF}, {0x31C0, 0x31EF}, {0x2FF0, 0x2FFF}, {0x3100, 0x312F}, {0x31A0, 0x31BF},
      {0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x31F0, 0x31FF}, {0xFF66, 0xFFEF}, {0xA000, 0xA48F},
      {0xA490, 0xA4CF}, {0xFF00, 0xFFEF}};
  for (const auto& r : unspaced)
    if (inCodeRange(c, r[0], r[1])) return false;
  return true;
}

bool isRightToLeftChar(uint32_t c) {
  return inCodeRange(c, 0x0590, 0x05FF) || inCodeRange(c, 0xFB1D, 0xFB4F) || inCodeRange(c, 0x0600, 0x06FF) ||
         inCodeRange(c, 0x0750, 0x077F) || inCodeRange(c, 0x08A0, 0x08FF) || inCodeRange(c, 0xFB50, 0xFDFF) ||
         inCodeRange(c, 0xFE70, 0xFEFF);
}

// One right-to-left unit is enough. Testing unit by unit works because the ranges all lie below
// 0x10000 and none overlaps the surrogates.
bool hasRightToLeft(const std::wstring& text) {
  for (wchar_t c : text)
    if (isRightToLeftChar(static_cast<uint32_t>(c))) return true;
  return false;
}

std::wstring snippetLineText(const uint16_t* text, int length) {
  std::wstring out;
  if (!text || length <= 0) return out;
  out.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    const wchar_t c = static_cast<wchar_t>(text[i]);
    out += (c == L'\r' || c == L'\n') ? L' ' : c;
  }
  return out;
}

// The word decides first and the character only within the same word; the result is -1, 0 or 1.
int compareSnippetPlaces(SnippetPlace a, SnippetPlace b) {
  if (a.word != b.word) return a.word < b.word ? -1 : 1;
  if (a.ch != b.ch) return a.ch < b.ch ? -1 : 1;
  return 0;
}

SnippetRange snippetContextRange(SnippetRange hit, const std::vector<SnippetRange>& lines, bool spaced) {
  const int w0 = hit.start.word, c0 = hit.start.ch;
  // This is the fallback when no line holds the hit. INT_MAX stands for the end of the tenth word
  // after the hit; rangeText later clamps it to a real place.
  SnippetRange context = {{std::max(0, clampSearchInt(static_cast<long long>(w0) - 1)), 0},
                          {clampSearchInt(static_cast<long long>(hit.end.word) + 10), INT_MAX}};
  // Left at lines.size() when no line holds the hit's start, which skips the second loop and keeps
  // the fallback end.
  size_t from = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lineContains(lines[i], hit.start)) continue;
    // In a spaced script a hit inside its line keeps the previous word as the start. Only a hit in
    // the line's first word is moved, to the line's start, so the snippet does not reach back into
    // the line above.
    if (!spaced)
      context.start = {w0, c0 > 0 ? c0 - 1 : 0};
    else if (w0 == lines[i].start.word)
      context.start = lines[i].start;
    from = i;
    break;
  }
  // The hit's end cannot lie before its start, so the search goes on from the start's line; a hit
  // may run over several lines.
  for (size_t i = from; i < lines.size(); ++i) {
    if (!lineContains(lines[i], hit.end)) continue;
    // With lines (0,0)-(9,4) and (10,0)-(19,5), a hit in words 3 to 4 gets a context ending at
    // (19,5). A hit in the last line ends with that line.
    context.end = i + 1 < lines.size() ? lines[i + 1].end : lines[i].end;
    break;
  }
  return context;
}

uint32_t snippetSpan(long long before, long long matchLength, long long snippetLength) {
  // A valid match length is above zero, so a real span is never 0 and 0 is free to mean that there
  // is none. The limits keep each number within its 16 bits.
  if (before < 0 || matchLength <= 0 || before > 0xFFFF || matchLength > 0xFFFF) return 0;
  if (before + matchLength > snippetLength) return 0;
  // The offset goes in the low word and the length in the high word: 4 before and a length of 6
  // give 0x00060004.
  return static_cast<uint32_t>(before) | (static_cast<uint32_t>(matchLength) << 16);
}

namespace {

// Selections of one page's text: through the service (each locks the page) or over an entry
// the caller holds.
template <class Select>
Snippet snippetOf(SnippetRange hit, const std::vector<SnippetRange>& lines, Select select) {
  Snippet snippet;
  std::unique_ptr<CTextSelection> match(select(hit.start.word, hit.start.ch, hit.end.word, hit.end.ch));
  snippet.match = snippetSelectionText(match.get());
  // Returning here leaves ok false, which tells the caller that this hit has no snippet.
  if (snippet.match.empty()) return snippet;
  snippet.ok = true;
  snippet.rightToLeft = hasRightToLeft(snippet.match);
  const SnippetRange context =
      snippetContextRange(hit, lines, isSpacedScript(firstSearchCodePoint(snippet.match)));
  std::unique_ptr<CTextSelection> around(
      select(context.start.word, context.start.ch, context.end.word, context.end.ch));
  snippet.text = snippetSelectionText(around.get());
  if (snippet.text.empty()) {
    // The match alone, shown as a plain row.
    snippet.text = snippet.match;
    return snippet;
  }
  if (!snippet.rightToLeft) snippet.rightToLeft = hasRightToLeft(snippet.text);
  // The lead runs one character into the match, so it takes in the space or break before it and is
  // not empty when the match opens the context. For "the cat" with a hit on "cat", the lead is
  // "the c", 5 units, and 4 stand before the match.
  const int upTo = clampSearchInt(static_cast<long long>(hit.start.ch) + 1);
  std::unique_ptr<CTextSelection> lead(select(context.start.word, context.start.ch, hit.start.word, upTo));
  // Without a lead the length is 0 and the offset -1, which snippetSpan turns into no span.
  const long long leadLength = lead && lead->text ? lead->textLength : 0;
  const long long before = leadLength - 1;
  snippet.span = snippetSpan(before, static_cast<long long>(snippet.match.size()),
                             static_cast<long long>(snippet.text.size()));
  // The snippet must show the match where the span puts it; otherwise the row stays plain.
  if (snippet.span &&
      snippet.text.compare(static_cast<size_t>(before), snippet.match.size(), snippet.match) != 0)
    snippet.span = 0;
  return snippet;
}

std::vector<SnippetRange> linesOf(CTextSelection* all) {
  std::vector<SnippetRange> lines;
  if (!all) return lines;
  lines.reserve(static_cast<size_t>(all->GetRangeCount()));
  // Null ranges can be dropped here because lines are found by place, not by index; rangesOf has
  // to keep its slots.
  for (int i = 0; i < all->GetRangeCount(); ++i)
    if (const TextRange* r = all->GetRange(i))
      lines.push_back({{r->startWord, r->startChar}, {r->endWord, r->endChar}});
  return lines;
}

}  // namespace

std::vector<SnippetRange> snippetPageLines(CTextService* service, int page) {
  if (!service) return {};
  std::unique_ptr<CTextSelection> all(service->SelectPage(page));
  return linesOf(all.get());
}

Snippet buildSnippet(CTextService* service, int page, SnippetRange hit,
                     const std::vector<SnippetRange>& lines) {
  if (!service) return Snippet();
  return snippetOf(hit, lines, [&](int w0, int c0, int w1, int c1) {
    return service->SelectText(page, true, false, w0, c0, w1, c1);
  });
}

namespace {

// A page's whole text as copied text reads it, with where each word's characters start and
// end in it: a range's text is then a piece of it, as a selection of the range would read.
struct PageTextMap {
  // The breaks and spaces between words are in the text but belong to no word's units.
  std::vector<uint16_t> text;
  std::vector<int> start;  // of each word's first unit (after the break or space before it)
  std::vector<int> units;  // the word's units in the text
  // Places count these characters, and a word can have more of them than units when its final
  // hyphen was dropped.
  std::vector<int> chars;  // the word's characters
};

PageTextMap mapPageText(CTextPageCacheEntry* entry) {
  PageTextMap map;
  // A missing entry or word list gives an empty map, and rangeText answers an empty map with empty
  // text.
  PtrList* words = entry && entry->words ? entry->words->words : nullptr;
  if (!words || words->length <= 0) return map;
  const bool blocks = entry->blocks != nullptr;
  const size_t n = static_cast<size_t>(words->length);
  map.start.resize(n);
  map.units.resize(n);
  map.chars.resize(n);
  std::vector<uint16_t> scratch(1000);
  const PageWord* previous = nullptr;
  for (size_t i = 0; i < n; ++i) {
    const PageWord* w = static_cast<const PageWord*>(words->items[i]);
    // The separator follows from the previous word's flags and is added only once another word
    // comes, so the text does not end in a break.
    if (previous) {
      // The flags that count as a break depend on whether the page has blocks. A break takes
      // precedence over a space.
      const int breaks =
          blocks ? (previous->flags & (WordLineBreak | WordParagraphEnd)) : (previous->flags & WordLineEnd);
      if (breaks) {
        map.text.push_back(13);
        map.text.push_back(10);
      } else if (previous->flags & WordSpaceAfter) {
        map.text.push_back(32);
      }
    }
    const int length = w->length;
    const int copied = w->getText(scratch.data(), static_cast<int>(scratch.size()) - 1);
    int b = std::min(length, copied);
    // Here b is the number of units to keep. A one-character word keeps its hyphen because that is
    // all it has. For "exam-" before "ple", 4 units are kept while chars stays 5, so places after
    // the hyphen remain valid.
    if (length > 1 && b > 0 && scratch[static_cast<size_t>(b - 1)] == 0x00AD) {
      --b;
    } else if (length > 1 && b == length && scratch[static_cast<size_t>(length - 1)] == '-' &&
               IsAlphabeticLetter(w->chars[length - 2]) && (w->flags & WordLineEnd) &&
               !(w->flags & WordSpaceAfter) && i + 1 < n &&
               static_cast<const PageWord*>(words->items[i + 1])->length > 0 &&
               IsAlphabeticLetter(static_cast<const PageWord*>(words->items[i + 1])->chars[0])) {
      // A word hyphenated at the end of its line is joined again.
      --b;
    }
    // A negative count would make the insert below run backwards.
    b = std::max(b, 0);
    map.start[i] = static_cast<int>(map.text.size());
    map.units[i] = b;
    map.chars[i] = length;
    map.text.insert(map.text.end(), scratch.begin(), scratch.begin() + b);
    previous = w;
  }
  return map;
}

SnippetPlace clampPlace(const PageTextMap& map, SnippetPlace p) {
  // The map must hold at least one word, which rangeText checks before calling. The word is
  // clamped first because the character's limit depends on it.
  const int last = static_cast<int>(map.start.size()) - 1;
  p.word = std::min(std::max(p.word, 0), last);
  p.ch = std::min(std::max(p.ch, 0), map.chars[static_cast<size_t>(p.word)]);
  return p;
}

// The text of a range (ends clamped into the words and put in order), as a selection reads it:
// a start at the end of its word begins with the next word, an end at the start of its word
// ends with the word before, neither with the break between them.
std::wstring rangeText(const PageTextMap& map, SnippetPlace from, SnippetPlace to, int* startOffset) {
  if (map.start.empty()) return std::wstring();
  from = clampPlace(map, from);
  to = clampPlace(map, to);
  if (compareSnippetPlaces(to, from) < 0) std::swap(from, to);
  if (compareSnippetPlaces(from, to) == 0) return std::wstring();
  const size_t fw = static_cast<size_t>(from.word), tw = static_cast<size_t>(to.word);
  // The character is limited to the word's units, since a place may lie past a dropped hyphen.
  int a = map.start[fw] + std::min(from.ch, map.units[fw]);
  // With "the" at 0 and "cat" at 4, the range (0,3)-(1,2) starts at 4 rather than 3 and reads "ca"
  // without the space.
  if (from.word != to.word && from.ch >= map.chars[fw] && fw + 1 < map.start.size()) a = map.start[fw + 1];
  int b = map.start[tw] + std::min(to.ch, map.units[tw]);
  if (from.word != to.word && to.ch == 0 && tw > 0) b = map.start[tw - 1] + map.units[tw - 1];
  // A range from the end of one word to the start of the next covers only the separator; the two
  // moves above put b before a, and the text is empty.
  if (b <= a) return std::wstring();
  // Written only for a non-empty text, so callers must set their own starting value.
  if (startOffset) *startOffset = a;
  return snippetLineText(map.text.data() + a, b - a);
}

}  // namespace

namespace {

// The snippets of the hits cut from a page's text map and lines.
std::vector<Snippet> cutSnippets(const PageTextMap& map, const std::vector<SnippetRange>& lines,
                                 const std::vector<SnippetRange>& hits) {
  // One snippet per hit in the same order. A hit without text keeps its default entry with ok
  // false, so indexes still match the hits.
  std::vector<Snippet> snippets(hits.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    Snippet& snippet = snippets[i];
    const SnippetRange& hit = hits[i];
    int matchAt = 0, contextAt = 0;
    snippet.match = rangeText(map, hit.start, hit.end, &matchAt);
    if (snippet.match.empty()) continue;
    snippet.ok = true;
    snippet.rightToLeft = hasRightToLeft(snippet.match);
    const SnippetRange context =
        snippetContextRange(hit, lines, isSpacedScript(firstSearchCodePoint(snippet.match)));
    snippet.text = rangeText(map, context.start, context.end, &contextAt);
    if (snippet.text.empty()) {
      snippet.text = snippet.match;
      continue;
    }
    if (!snippet.rightToLeft) snippet.rightToLeft = hasRightToLeft(snippet.text);
    // Both offsets count from the start of the page's text, so 120 for the match and 115 for the
    // context leave 5 units before it. A context that starts after the match gives a negative
    // number and no span.
    const long long before = static_cast<long long>(matchAt) - contextAt;
    snippet.span = snippetSpan(before, static_cast<long long>(snippet.match.size()),
                               static_cast<long long>(snippet.text.size()));
    // The span must be tested first: a nonzero one proves that the offset lies inside the text,
    // and compare throws for a position past the end.
    if (snippet.span &&
        snippet.text.compare(static_cast<size_t>(before), snippet.match.size(), snippet.match) != 0)
      snippet.span = 0;
  }
  return snippets;
}

std::vector<SnippetRange> rangesOf(const CTextSelection* hits) {
  std::vector<SnippetRange> ranges;
  if (!hits) return ranges;
  const int count = hits->GetRangeCount();
  ranges.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int j = 0; j < count; ++j) {
    const TextRange* r = hits->GetRange(j);
    // A null range becomes an empty one at the page's start, which yields a snippet with ok false
    // and keeps later indexes in step.
    ranges.push_back(r ? SnippetRange{{r->startWord, r->startChar}, {r->endWord, r->endChar}}
                       : SnippetRange{{0, 0}, {0, 0}});
  }
  return ranges;
}

}  // namespace

std::vector<Snippet> buildPageSnippets(CTextService* service, int page,
                                       const std::vector<SnippetRange>& hits) {
  // Pages count from 1. The result has one entry per hit even when nothing can be read.
  if (!service || page < 1 || page > service->pageCount || hits.empty())
    return std::vector<Snippet>(hits.size());
  // The page's text is read once, under the service's lock; the snippets are cut from it after.
  // A page the cache does not hold is extracted for this alone: it records no operator lists and
  // pushes none of the pages the view reads out of the cache.
  PageTextMap map;
  std::vector<SnippetRange> lines;
  CTextPageCacheEntry* entry = service->LockPageText(page, false, true, true);
  if (entry) {
    // The map and lines are copies, so nothing points into the entry once the page is unlocked.
    map = mapPageText(entry);
    std::unique_ptr<CTextSelection> all(entry->SelectAll());
    lines = linesOf(all.get());
  }
  // Called for a null entry too, so each LockPageText here is matched by one unlock. The map is
  // then empty and the snippets all have ok false.
  service->UnlockPageText();
  return cutSnippets(map, lines, hits);
}

std::vector<Snippet> buildEntrySnippets(CTextPageCacheEntry* entry, const std::vector<SnippetRange>& hits) {
  if (!entry || !entry->blocks) return std::vector<Snippet>(hits.size());
  const PageTextMap map = mapPageText(entry);
  std::unique_ptr<CTextSelection> all(entry->SelectAll());
  return cutSnippets(map, linesOf(all.get()), hits);
}

size_t CachedPageSnippets::Bytes() const {
  // Capacities are counted rather than sizes, since reserved memory is held whether or not it is
  // filled.
  size_t bytes = sizeof(*this) + snippets.capacity() * sizeof(Snippet);
  for (const Snippet& s : snippets) bytes += (s.text.capacity() + s.match.capacity()) * sizeof(wchar_t);
  return bytes;
}

// The caller takes ownership of the returned object; null means that no snippets are kept for the
// page.
CTextFindTool::PageExtra* makeCachedSnippets(CTextPageCacheEntry* entry, const CTextSelection* hits) {
  // Only a laid-out page reads as the panel's own read would; anything else is left to it.
  if (!entry || !entry->blocks || !hits) return nullptr;
  auto* kept = new CachedPageSnippets();
  kept->pageNumber = hits->pageNumber;
  kept->snippets = buildEntrySnippets(entry, rangesOf(hits));
  return kept;
}

}  // namespace kv::panels
