// The print dialog's plain rules: the page-range text and the page pairs it makes, the page
// sequence over those pairs, the printer's status text, the DEVNAMES block of a printer, the
// skin's duplex direction and the information message's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::panels {

// Page pairs: 1-based inclusive (from, to) page numbers, two entries a pair, in the order given.
using PagePairs = std::vector<int>;

// The key a page text is looked up by: leading blanks, tabs, CR and LF dropped; cut before the
// last "(" (or, without any "(", before the first "/") when that stands after the first
// character; leading blanks dropped again. "  12 (34)" gives "12 ".
std::wstring pageTextKey(const std::wstring& text);

// The page a key names: the book's label lookup (0 for a label it does not hold). Tests and
// documents without page labels use leadingPageNumber.
using PageLookup = std::function<int(const std::wstring& key)>;
// The number a key starts with after leading blanks; 0 without digits (capped, never overflows).
int leadingPageNumber(const std::wstring& key);

// Parses the Pages text into pairs for a document of pageCount pages: separators (tab, CR, LF,
// space) dropped, "," and "-" trimmed from both ends, tokens split at ",", each token at its
// first "-" or "~"; a start below 1 is 1, numbers beyond the count are cut to it, an end below
// the start is the start. normalised gets "%d" or "%d-%d" entries joined by ",". False when no
// pair results (pairs and normalised are then empty).
bool parsePageRanges(const std::wstring& text, int pageCount, const PageLookup& lookup, PagePairs* pairs,
                     std::wstring* normalised);
// The pairs as the Pages text shows them: "%d-%d" (from < to) or "%d", joined by ",".
std::wstring formatPageRanges(const PagePairs& pairs);

// The number of pages the pairs select (to - from + 1 summed, never negative a pair).
int totalSelectedPages(const PagePairs& pairs);
// The page of the n-th selected page (1-based); 0 when n is 0 or less or beyond the selection.
int pageAtSequence(const PagePairs& pairs, int n);
// The place of page in the selection: pages of earlier pairs plus page - from + 1 in the first
// pair that holds it; 0 when none does.
int sequenceOfPage(const PagePairs& pairs, int page);
// Copies the pairs into *out, stopping inside the pair where the running count reaches
// maximum, cut to end at the maximum-th page; answers maximum when reached, else the total.
int clipPageRanges(PagePairs* out, const PagePairs& pairs, int maximum);

// The printer's status word as text: 0 gives the "Ready" text; otherwise the text of every set
// flag in the table's order, joined by ";". text(id) answers the string table's entry, empty
// when it has none (the built-in fallback is used then).
using StringLookup = std::function<std::wstring(int id)>;
std::wstring printerStatusText(uint32_t status, const StringLookup& text);
// Item 1099: the status text, and when the status is not 0 the job count formatted with string
// 4099 ("%d Documents"), after "; " when the status text is not empty.
std::wstring printerStatusLine(uint32_t status, uint32_t jobs, const StringLookup& text);

// A DEVNAMES block for a printer: four words (driver offset 4, device offset, port offset, 0)
// then the three names, each ending in a zero; (lengths) x 2 + 14 bytes.
std::vector<uint8_t> buildDevNames(const std::wstring& driver, const std::wstring& device,
                                   const std::wstring& port);

// What the orientation rule reads of the printer's DEVMODE.
struct PrinterPaper {
  int orientation = 1;  // 1 portrait, 2 landscape
  bool userDefinedSize = false;
  int paperWidth = 0, paperLength = 0;  // tenths of a millimetre, for a user-defined size
};
// Whether the printer prints landscape: its orientation, except that a user-defined paper size
// decides by its own width and length.
bool printerIsLandscape(const PrinterPaper& paper);
// Whether the printer's orientation must flip to match page 1 (its crop box width and height,
// turned by its rotation).
bool mustFlipOrientation(const PrinterPaper& paper, double pageWidth, double pageHeight, int rotation);

// The skin's duplex direction: 2 (vertical) or 3 (horizontal); anything else is 2.
int duplexDirection(int value);

// The information message: each backslash followed by "n" becomes a line break.
std::wstring infoMessageText(const std::wstring& raw);
// Its number of lines: 1 + the line breaks.
int infoMessageLines(const std::wstring& message);

// The preview's arithmetic for one page on the sheet (client pixels).
struct PreviewRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};
struct PreviewInput {
  int clientWidth = 0, clientHeight = 0;
  // The printer: printable rectangle and physical size in device pixels, resolution.
  int printableLeft = 0, printableTop = 0, printableRight = 0, printableBottom = 0;
  int physicalWidth = 0, physicalHeight = 0;
  int dpiX = 0, dpiY = 0;
  // The page in points, already turned by its own rotation.
  double pageWidth = 0, pageHeight = 0;
  bool autoFit = false, autoRotate = false;
};
struct PreviewLayout {
  bool valid = false;
  PreviewRect paper, printable, page, overflow;
  bool rotated = false;
  double printScale = 1.0;
};
// Where the sheet, its printable area and the page lie in the preview; invalid without a paper
// size or a client area larger than the 20-pixel margins.
PreviewLayout layoutPreview(const PreviewInput& in);

}  // namespace kv::panels
