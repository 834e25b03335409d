// The plain rules of the article and bookmark layers: how article reading walks the beads of the
// book's article threads (which page commands it takes over, where each leads, how the slide show
// steps), which view command ends reading, and the bookmark events of book notification 7 with
// the names of the bookmark files and what the automatic save does.
#pragma once

#include <string>
#include <vector>

namespace kv::layers {

// Where article reading stands: an article of the list and a bead of it, -1 for none.
struct BeadPosition {
  int article = -1;
  int bead = -1;
  bool operator==(const BeadPosition& o) const { return article == o.article && bead == o.bead; }
};

// The page commands reading takes over (the classic ids and the reader's).
enum class BeadCommand { None, Previous, Next, FirstOfPrevious, FirstOfNext };
// 32771 and 313 previous, 32772 and 314 next, 32796 and 312 the previous article, 32797 and 315
// the next article; None for any other id.
BeadCommand BeadCommandOf(int id);

// The bead counts of the book's articles, in list order.
using BeadCounts = std::vector<int>;

// Whether the position names a bead that exists.
bool BeadExists(const BeadPosition& at, const BeadCounts& counts);
// Whether the command may run at the position (its menu item enabled).
bool BeadCommandEnabled(BeadCommand command, const BeadPosition& at, const BeadCounts& counts);
// Where the command leads; the position itself when it may not run.
BeadPosition BeadCommandTarget(BeadCommand command, const BeadPosition& at, const BeadCounts& counts);

// Reading: the book without a view mode (0) and a current article and bead.
bool IsReading(int viewMode, const BeadPosition& at);
// The slide show may start: reading, in an article of more than one bead.
bool SlideShowAvailable(int viewMode, const BeadPosition& at, const BeadCounts& counts);
// One tick of the slide show: the next bead of the same article; past the last one bead 0 when
// it repeats, else the show ends (false). It never moves on to another article.
bool SlideShowStep(const BeadPosition& at, const BeadCounts& counts, bool repeat, BeadPosition* next);

// Where Read Article starts: the remembered position, each index at least 0.
BeadPosition ReadingStart(const BeadPosition& at);
// The view command that ends reading in the remembered view mode: 2 -> 32804, 3 -> 32859,
// 4 -> 32860, any other -> 32803 (single page).
int ViewCommandOfMode(int viewMode);
// The view mode a book gets back when it closes or fails to open while reading (1 for 0).
int ModeAfterReading(int remembered);
// A bead the zoom can fit: its width and height are finite and above 0; another is shown at fit
// page.
bool BeadFitsZoom(const double* rect);

// --- bookmarks ---

// The value of notification 7: the kind in the high bits, a tag index in the low 16.
const unsigned int kTagShowPage = 0x100000;
const unsigned int kTagsAdded = 0x200000;
const unsigned int kTagsRemoved = 0x300000;
const unsigned int kTagsChanged = 0x400000;
const unsigned int kTagClicked = 0x500000;
const unsigned int kTagsReloaded = 0x600000;
const unsigned int kNoTagIndex = 0xFFFF;
inline unsigned int TagEventKind(unsigned int value) { return value & 0xFFFF0000u; }
inline unsigned int TagEventIndex(unsigned int value) { return value & 0xFFFFu; }
// The kinds after which the side file is written again.
bool TagEventRewritesSideFile(unsigned int value);
// A click on a tag's tab: the kind with the tag's index, kNoTagIndex when it is not in the list.
unsigned int TagClickValue(int index);

// The side file's name: the document file's name without its folder and extension, then
// ".bookmark.bmk"; empty for a path without a name.
std::wstring SideFileName(const std::wstring& documentPath);
// The file of a document opened from an address, in the annotation folder: folder + "\" + the
// document key + ".bmk".
std::wstring UrlBookmarkPath(const std::wstring& annotationFolder, const std::wstring& documentKey);

// What the automatic save does after a tag change (and the annotation layer's after an
// annotation change).
enum class TagAutoSave { None, SaveDocument, SaveUrlFile };
// A local document (no source address) outside protected mode is saved in place unless its file
// is read-only; a document from an address writes its file in the annotation folder.
TagAutoSave TagAutoSaveOf(bool enabled, bool tagsModified, bool hasSourceUrl, bool protectedMode,
                          bool fileReadOnly);

// The tooltip's rectangle of a tab: 100 x 100 around the point (left, top, right, bottom).
struct TipRect {
  int left, top, right, bottom;
};
TipRect TagTipRect(int x, int y);

}  // namespace kv::layers
