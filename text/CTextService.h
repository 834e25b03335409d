#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "text/CTextPageCache.h"
#include "text/TextBlockLayout.h"

class ArticleList;
class CTextSelection;
class PageWord;
class PdfDocument;
class TextOutputDev;
struct TextPosition;
struct TextRange;

// Is the point inside the word's quadrilateral (its character boxes along the whole baseline)?
bool PointInsideWordQuad(const PageWord* word, double x, double y);

// A book's page text: extracts the words of a page on demand through one text device, keeps
// the most recently used pages with their layout, and serialises every use with one
// re-entrant lock. Text operations lock a page's entry, work on it, and unlock.
class CTextService {
public:
  PdfDocument* document;  // not owned
  int pageCount;
  TextOutputDev* device;  // made on the first extraction
  CTextPageCache* cache;  // made on the first cached extraction
  std::recursive_mutex* lock;
  CTextPageCacheEntry* uncachedEntry;
  ArticleList* articles;  // the document's article threads, not owned; null when none
  bool splitLinesByBead;
  bool recordOperatorLists;

  explicit CTextService(PdfDocument* document);
  ~CTextService();
  CTextService(const CTextService&) = delete;
  CTextService& operator=(const CTextService&) = delete;

  void Release();
  int Reset();
  // The page's entry with the lock held (also when it answers null, except for a page out of
  // range). The entry stays valid until UnlockPageText.
  CTextPageCacheEntry* LockPageText(int page, bool cache, bool layout, bool removeDuplicates);
  int UnlockPageText();
  // A fresh entry with its lines, owned by the caller; the lock is not held on return.
  CTextPageCacheEntry* ExtractPageText(int page);
  int InvalidatePage(int page);

  // Line starts in content order, marking WordLineEnd; null without words. With article
  // threads it also gives every word its bead (the entry's articleIds).
  std::vector<int>* BuildLines(int page, CTextPageCacheEntry* entry);
  // Paragraph blocks, groups and reading order: renumbers the entry's words and fills its block
  // lists; null without words or lines.
  PtrList* BuildBlocks(CTextPageCacheEntry* entry);

  // Selections (every returned selection belongs to the caller). Text is UTF-16 with CR LF
  // between lines and single spaces between words.
  CTextSelection* SelectText(int page, bool withText, bool firstLineOnly, int startWord, int startChar,
                             int endWord, int endChar);
  // On an entry the caller holds (under the lock, or its own copy).
  CTextSelection* SelectRange(CTextPageCacheEntry* entry, bool withText, bool firstLineOnly, int startWord,
                              int startChar, int endWord, int endChar);
  // The quads of every range of a selection over the entry's words; null when a range adds none.
  CTextSelection* RebuildSelection(CTextPageCacheEntry* entry, CTextSelection* selection);
  CTextSelection* RefreshSelection(CTextSelection* selection);
  // One range per text line, no quads, no text.
  CTextSelection* SelectPage(int page);
  // Adds the words of a range to a selection (quads, and text when asked); the number of words.
  int BuildSelection(int page, PtrList* words, CTextSelection* selection, bool withText, bool startNewLine,
                     bool blocksAvailable, bool firstLineOnly, TextRange range);
  // The quads of characters [from, to) of a word, mapped to PDF space.
  void AddWordQuads(CTextSelection* selection, const double* cropBox, int rotate, PageWord* word, int from,
                    int to, bool noMerge);

  // Find on a page. The search text is UTF-16, NUL-terminated; mode 0 phrase, 1 any token,
  // 2 all tokens. HasMatch answers 1 or 0; FindText gives one range per hit in reading order.
  int HasMatch(int page, const uint16_t* text, bool matchCase, bool wholeWord, int mode,
               bool matchAcrossLines);
  CTextSelection* FindText(int page, const uint16_t* text, bool matchCase, bool wholeWord, int mode,
                           bool matchAcrossLines);
  // FindText that also hands the laid-out page and its hits to `withPage` while the page's text
  // is still locked, so that a caller cuts what it needs from the same read (not called for a
  // page without hits).
  CTextSelection* FindText(int page, const uint16_t* text, bool matchCase, bool wholeWord, int mode,
                           bool matchAcrossLines,
                           const std::function<void(CTextPageCacheEntry*, const CTextSelection*)>& withPage);
  // Web and mail addresses of the page (a PtrList of CTextSelection*, each with its quads and
  // the address to open as text); null when none. Null patterns: the default markers.
  PtrList* FindWebAddresses(int page, const uint16_t* patterns);

  // Text positions and the caret line (x1, y1, x2, y2 in PDF space, top then bottom).
  bool HitTestTextPosition(int page, TextPosition* position, double* caret, double x, double y);
  int GetCaretRect(int page, TextPosition* position, double* caret);
  // dx +-1 a character, +-2 a word; dy +-1 a line. -1 or 2147483647 when the move left the page.
  int MoveTextPosition(int page, TextPosition* position, double* caret, int dx, int dy);
  int NearestPositionOnLine(int page, int line, TextPosition* position, double* caret);

private:
  // The beads of the document's threads on the page, in text space, in thread order.
  std::vector<PageBead> pageBeads(int page);
  // The page's crop box (from the catalog, or from the page's attributes) and rotation.
  bool pageGeometry(int page, bool catalogBox, double* box, int* rotate);
  void caretLine(const double* box, int rotate, const PageWord* word, int ch, double* caret);
  int nearestOnLine(CTextPageCacheEntry* entry, int page, int line, TextPosition* position, double* caret);
  CTextPageCacheEntry* extract(int page, int opListMode, bool removeDuplicates);
  void buildLayout(CTextPageCacheEntry* entry);
};
