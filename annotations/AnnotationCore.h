// The platform-free part of a viewer annotation: every field of the common model with its
// default, the capability operations that code handling any annotation asks instead of testing
// the type, and the operations on the border, line ends, box and properties. The viewer's
// annotation class (CTavroAnnotation, windows build) adds drawing, hit testing and the XML
// element over it; each annotation class replaces the capability operations it changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "annotations/AnnotKeyRecords.h"

// AnnotTypeCode: the type of a viewer annotation. Where the typewriter variant of the free
// text must be told apart, code + 1000 x typewriter flag.
enum AnnotTypeCode {
  kAnnotTypeOther = 0,
  kAnnotTypeHighlight = 1,
  kAnnotTypeStickyNote = 2,
  kAnnotTypeLine = 3,
  kAnnotTypePolyline = 4,
  kAnnotTypeUnderline = 5,
  kAnnotTypeRectangle = 6,
  kAnnotTypeEllipse = 7,
  kAnnotTypeInk = 8,
  kAnnotTypeStrikeOut = 9,
  kAnnotTypeFreeText = 10,
  kAnnotTypeStamp = 11,
  kAnnotTypeFileAttach = 12,
  kAnnotTypeRedact = 13,
  kAnnotTypeTypewriter = 1010
};

// The flag bits the annotation code tests: the low 12 are the PDF /F flags, the others the
// program's own (never written to the document).
enum AnnotFlagBit : uint32_t {
  kAnnotFlagHidden = 0x02,
  kAnnotFlagPrint = 0x04,
  kAnnotFlagNoZoom = 0x08,
  kAnnotFlagNoView = 0x20,
  kAnnotFlagReadOnly = 0x40,
  kAnnotFlagLocked = 0x80,
  kAnnotFlagFilteredOut = 0x10000
};

// At most this many dash lengths count.
constexpr int kMaxDashCount = 10;

class AnnotationCore {
public:
  // The defaults of a new annotation: Print flag, version 1, black, fully opaque, no fill,
  // created and changed now, no author.
  AnnotationCore();
  virtual ~AnnotationCore();
  AnnotationCore(const AnnotationCore&) = delete;
  AnnotationCore& operator=(const AnnotationCore&) = delete;

  // --- capabilities (each class answers for itself) ---
  virtual int IsResizable() { return 0; }
  virtual void SetInnerRect(double x0, double y0, double x1, double y1) {}
  // The box, unless the class keeps an inner rectangle.
  virtual void GetInnerRect(double* rect);
  virtual int HasOverlayText() { return 0; }
  virtual int HasAttachedFile() { return 0; }
  virtual int HasTextStyle() { return 0; }
  virtual int HasFillColor() { return 0; }
  virtual int HasLineStyle() { return 0; }
  virtual int HasLineEndings() { return 0; }
  // Classes without a line width answer 0 and ignore a new one.
  virtual double GetLineWidth() { return 0.0; }
  virtual void SetLineWidth(double width) {}
  // The stored defaults of a type given to a new annotation: colour, opacity, line width (only
  // between classes that keep one), fill colour (only into a class that has one), subject,
  // contents, the dash preset (a pattern that is no preset arrives solid) and the line-ending
  // names. A null source changes nothing. 1.
  virtual int CopyProperties(AnnotationCore* source);
  // Neither ReadOnly nor Locked.
  virtual bool CanMove();
  virtual bool CanResize() { return IsResizable() && CanMove(); }
  virtual int IsLineShape() { return 0; }
  // Moves the box by (dx, dy) points when the annotation can move; whether it could.
  virtual int MoveBy(double dx, double dy);
  virtual int IsTypewriter() { return 0; }

  // --- plain operations ---
  // A null text gives the empty text.
  void SetAuthor(const wchar_t* text);
  void SetSubject(const wchar_t* text);
  void SetContents(const wchar_t* text);
  void SetTalkId(const wchar_t* text);
  void GetBBox(double* rect) const;
  // Keeps the box with x0 <= x1 and y0 <= y1.
  void SetBBox(double x0, double y0, double x1, double y1);
  // Clears all ten lengths, then keeps the first count (at most ten) of lengths.
  void SetDashArray(const double* lengths, int count);
  // Copies the lengths that count; their number.
  int GetDashArray(double* lengths) const;
  // Presets 1 to 6 make the border dashed with their lengths; any other number makes it solid
  // (the lengths stay but no longer count).
  void SetDashStyle(int style);
  // 0 solid, the preset the lengths match exactly, or -1 for another pattern.
  int GetDashStyle() const;
  // which: 0 start, 1 end; n: 0 (none) to 9. Anything else changes nothing.
  void SetLineEnding(int which, int n);
  // The style of the stored name (letter case ignored; 0 when empty or unknown), -1 for which
  // above 1.
  int GetLineEnding(int which) const;
  // "[author][YYYY-MM-DD HH:MM]" with the modification time in local time.
  std::wstring CaptionText() const;
  bool IsFixedSize() const { return (flags & kAnnotFlagNoZoom) != 0; }

  // --- fields ---
  std::wstring talkId;
  uint32_t flags = kAnnotFlagPrint;
  int type = kAnnotTypeOther;
  int version = 1;
  int page = 0;
  // Windows colour references: red in the low byte, then green, then blue; -1 none.
  int32_t color = 0;
  int opacity = 100;
  int32_t fillColor = -1;
  // x0, y0, x1, y1 in points of the page.
  double box[4] = {0, 0, 0, 0};
  int64_t creationTime = 0;
  int64_t modificationTime = 0;
  std::wstring author;
  std::wstring subject;
  std::wstring contents;
  std::wstring markedText;
  int borderStyle = 0;  // 0 solid, 1 dashed (loaded: 2 beveled, 3 inset, 4 underline)
  double dashArray[kMaxDashCount] = {};
  int dashCount = 0;
  std::wstring startLineEnding;
  std::wstring endLineEnding;
  int popupShown = 0;
  double popupLeft = 0, popupTop = 0;   // points
  int popupWidth = 0, popupHeight = 0;  // pixels
  int objNum = 0;
  std::wstring subtypeText;
  std::unique_ptr<ToggleLayerInfo> toggleLayer;
  std::unique_ptr<DragDropInfo> dragDrop;
  std::unique_ptr<PosterImageInfo> posterImages;
  int linkedDuration = 1;
  std::vector<int> concurrentList;
  std::vector<int> nextList;
  int viewerDrawn = 0;
  // Set while the annotation layer's last tooltip request found this annotation.
  int hoverMark = 0;
};
