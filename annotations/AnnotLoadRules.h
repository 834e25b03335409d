// What the loader of a page's PDF annotations reads of each engine annotation, as plain
// records: its classification (skipped, or the viewer class it becomes), the common fields,
// the geometry of its class, the program's keys (toggle layer, drag-and-drop item, poster
// icons, media play settings, linked lists), its pop-up and its reply chain. The manager of
// the windows build builds its annotation objects and talk records from them; everything here
// is portable and runs on the editor's locked page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "annotations/AnnotKeyRecords.h"

class CPDFAnnotEditor;

namespace kv::annot {

// The book's mode as the loader sees it.
enum AnnotLoadMode { kLoadNeither = 0, kLoadPlayer = 1, kLoadClear = 2 };
// "ZADIRIDIZ_ORODAR" player, "TAVROBOOK_CLEAR" clear, anything else neither.
AnnotLoadMode LoadModeOfText(const std::string& mode);

// The pages a load covers: a page of the document alone, anything else (0, negative, beyond
// the count) every page. first > last when the document has no pages.
void LoadPageRange(int page, int pageCount, int* first, int* last);

// Pixel size, bits per pixel of an image object; false when it is no image. The book answers
// from its document (under its own lock: the loader releases the document lock around it).
class AnnotImageSizes {
public:
  virtual ~AnnotImageSizes() = default;
  virtual bool GetImageInfo(int objNum, int* width, int* height, int* bits) = 0;
};

// A text quad: origin on the baseline's start, v up the height, h along the baseline.
struct AnnotQuadRecord {
  double ox, oy, vx, vy, hx, hy;
};
struct AnnotSegmentRecord {
  double x0, y0, x1, y1;
};

struct PdfAnnotRecord {
  int objNum = 0;
  std::string subtype;
  int typeCode = 0;  // AnnotTypeCode of the class it becomes
  uint32_t flags = 0;
  double rect[4] = {0, 0, 0, 0};
  // The geometry bounds inside the border (Square, Circle, FreeText, Stamp).
  bool hasInnerRect = false;
  double innerRect[4] = {0, 0, 0, 0};
  double lineWidth = 0;
  int borderStyle = 0;       // 0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline
  std::vector<double> dash;  // at most 10
  int opacity = 100;
  // Windows colour references (red in the low byte); -1 when none was read.
  int32_t color = -1, fillColor = -1;
  bool colorRead = false, fillRead = false;
  // A program stamp in player mode starts without a colour (-1) unless /C gives one.
  bool colorCleared = false;
  // Free text.
  bool typewriter = false;
  int32_t textColor = -1;
  bool textColorRead = false;
  double fontSize = 0;
  std::string fontName;
  // Line: end points and ending names.
  bool hasLine = false;
  double line[4] = {0, 0, 0, 0};
  std::wstring startEnding, endEnding;
  // Ink: the strokes as x, y pairs.
  std::vector<std::vector<double>> inkPaths;
  // Text markup.
  std::vector<AnnotQuadRecord> quads;
  std::vector<AnnotSegmentRecord> markLines;
  // Stamp image name, redaction overlay text.
  std::wstring imageName, overlayText;
  // Texts; the author is always replaced (empty without /T).
  std::wstring subject, contents, author;
  bool hasCreation = false, hasModification = false;
  int64_t creationTime = 0, modificationTime = 0;
  // The program's records and roles.
  int dragKind = kDragDropNone;
  bool toggleSwitch = false;
  std::unique_ptr<ToggleLayerInfo> toggleLayer;
  std::unique_ptr<DragDropInfo> dragDrop;
  std::unique_ptr<PosterImageInfo> posterImages;
  int viewerDrawn = 0;
  // Player mode: the concurrent list's duration and the concurrent and next lists.
  bool hasLinkedLists = false;
  int linkedDuration = 1;
  std::vector<int> concurrentList, nextList;
  // Pop-up and talk: only for annotations that are no media or link annotations and carry no
  // toggle-layer or drag-and-drop record.
  bool takesPopupAndTalk = false;
  int popupShown = 0;
  bool hasPopup = false;
  double popupLeft = 0, popupTop = 0;
  int popupWidth = 0, popupHeight = 0;
  std::wstring uniqueName;  // /NM
  bool isFileAttachment() const { return typeCode == 12; }
};

// Reads the locked page's annotation at index. True when it becomes a viewer annotation (out
// filled); false when the loader skips it. Side effects on the engine annotation, as the
// viewer needs them: linked lists and media settings stored, mouse-over play and stop actions
// put in front of a Link's or Screen's actions, and the engine copy of a viewer-drawn
// annotation marked removed. The document lock is taken here and released around image size
// queries and around moving the page lock (the shared settings of a rendition on another
// page), so that the page lock is never taken while the document lock is held. sizes may be
// null (no poster images then).
bool ReadPdfAnnotRecord(CPDFAnnotEditor* editor, int index, AnnotLoadMode mode, AnnotImageSizes* sizes,
                        PdfAnnotRecord* out);

// One reply of a reply chain with its own replies. A chain that comes back to an annotation
// already in it (an /IRT cycle) stops there.
struct AnnotReplyRecord {
  int objNum = 0;
  std::wstring uniqueName, contents, author;
  int64_t date = 0;  // /M, else /CreationDate, else 0
  std::vector<AnnotReplyRecord> replies;
};
// The replies (/IRT) of the locked page's annotation at index, depth-first.
void ReadReplyRecords(CPDFAnnotEditor* editor, int index, std::vector<AnnotReplyRecord>* out);

// A pop-up's size in pixels from its rectangle in points: the width and height at least 150 and
// 120, compared in floating point and capped, so that no rectangle overflows or makes a huge
// window.
void PopupSizeFromRect(double x0, double y0, double x1, double y1, int* width, int* height);
constexpr int kMaxPopupPixels = 4096;
// A length in points as pixels at dpi, rounded (a fixed-size annotation's size on screen);
// capped at 32767, 0 for anything not positive or not finite.
int PointsToPixels(double points, double dpi);
// A colour component (0 to 1) as a byte; NaN and out-of-range values clamped.
int ColorByte(double component);

}  // namespace kv::annot
