// The arithmetic of the popup dialogs and the skinned controls, free of windows: the popup's
// 46-pixel title bar (its rectangles, frames, button pictures and hit codes), the size a popup
// takes at its first showing on any screen density, the message box's and the open-or-save
// question's layout, the window region of a bitmap button cut from its picture, the cells of a
// button strip, the check state of bitmap check boxes, the leading part a command edit box
// selects, the colour picker's recent colours and layout, the lines of a multi-line tree item, the
// buffered drawing context's buffer and copy-back, and the configuration root's name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/rules/SkinValueParsers.h"

namespace kv::reader {

// ---- The popup's title bar ----------------------------------------------------------------

constexpr int kPopupTitleHeight = 46;
constexpr int kPopupCell = 30;      // one button picture, one title icon
constexpr int kPopupNoIcon = 255;   // the title icon index meaning none
constexpr int kPopupCloseFlag = 1;  // button flags
constexpr int kPopupHelpFlag = 4;

// The parts a title-bar point falls on (also the hot and pressed part).
enum PopupPart { kPopupPartNone = 0, kPopupPartClose = 1, kPopupPartTitle = 2, kPopupPartHelp = 4 };

// The title bar's rectangles in window coordinates for a window width: the whole bar
// (0, 0, width, 47), the close button (width - 40, 8, width - 10, 38) with the close flag, the help
// button 38 pixels left of it with both flags (never without the close button), the title icon
// (8, 8, 38, 38) unless the index is 255, and the title text from 44 (20 without icon) to 4 pixels
// before the leftmost button (10 before the right edge without buttons), 8 to 38 high. Absent
// parts are all zero.
struct PopupTitleLayout {
  SkinRect title, close, help, icon, text;
};
PopupTitleLayout PopupTitleBar(int windowWidth, int buttonFlags, int iconIndex);

bool RectHas(const SkinRect& r, int x, int y);  // left and top inclusive, right and bottom not

// The part under a title-bar point: close, then help, then the bar (2 when draggable, else 0).
int PopupTitleHitPart(const PopupTitleLayout& layout, bool draggable, int x, int y);

// A client point in title-bar (window) coordinates: x + the dialog frame, y + border + 46.
void PopupClientToTitle(int& x, int& y, int dialogFrame, int border);

// The non-client hit test's answer: HTNOWHERE (0) off the parts of a fixed-size dialog; the part
// code itself while the dialog holds the capture and the part is not the hot one; otherwise the
// system's own answer.
int PopupNcHitResult(int part, bool resizable, bool hasCapture, int hotPart, int defaultResult);

// The picture of a title-bar button: 1 (hot or pressed) when the hot or the pressed part is that
// button, else 0.
int PopupButtonImage(int buttonPart, int hotPart, int pressedPart);

// The frames around a window of width x height: the outer one and the one below the title bar in
// the title colour (the first two), then for a resizable dialog frameSize - 2 more, each one
// pixel inside the previous, in the background colour.
std::vector<SkinRect> PopupFrameRects(int width, int height, bool resizable, int frameSize);

// The pixels the non-client top grows by: 46 less the system's caption and border.
int PopupExtraTop(int captionHeight, int borderHeight);

// The window size at the first showing. With scaling on and a density other than 96, f = dpi / 96:
// width / f wide and extraTop + 46 + (height + extraTop - 46) / f high, truncated toward zero;
// otherwise the width stays and the height grows by extraTop. A density of 0 or less is taken
// as 96; sizes stay within 0 to 2^20.
struct PopupSize {
  int width = 0, height = 0;
};
PopupSize PopupInitialSize(int width, int height, int extraTop, int dpi, bool scaling);

// ---- The message box and the open-or-save question ---------------------------------------

constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;

// The answers of the message box's two buttons: Yes and No for type 4, else OK and Cancel.
int CommonMessageOkResult(int type);
int CommonMessageCancelResult(int type);

// The two pictures of both buttons as full paths, and the width they are shown at. Types 0 and 1:
// the custom paths where set, else the resources folder's OK and Cancel pictures, at buttonWidth;
// type 4: always the Yes and No pictures at 82; other types: none (skinned false).
struct CommonMessagePictures {
  bool skinned = false;
  std::wstring okNormal, okPressed, cancelNormal, cancelPressed;
  int width = 0;
};
CommonMessagePictures CommonMessageButtonPictures(int type, const std::wstring& resourcesFolder,
                                                  const std::wstring& okNormal, const std::wstring& okPressed,
                                                  const std::wstring& cancelNormal,
                                                  const std::wstring& cancelPressed, int buttonWidth);

// The message box's layout in a client area of width x height with an OK button of okWidth x
// okHeight and a text control whose template rectangle starts at (textLeft, textTop): the buttons'
// top (height - okHeight - 16); type 0 centres OK and hides Cancel, types 1 and 4 put them side
// by side 8 pixels apart around the centre, other types move neither; the text rectangle moves up
// by the offset and ends 2 pixels above the buttons.
struct CommonMessageLayout {
  bool moveButtons = false;
  bool cancelShown = true;
  int buttonsTop = 0, okX = 0, cancelX = 0;
  SkinRect text;
};
CommonMessageLayout CommonMessageBoxLayout(int type, int width, int height, int okWidth, int okHeight,
                                           int textLeft, int textTop, int textOffset);

// The open-or-save question's buttons: Open at width / 2 - 87, Save at width / 2 + 5, both at 70.
constexpr int kZipButtonsTop = 70;
int ZipOpenButtonX(int clientWidth);
int ZipSaveButtonX(int clientWidth);

// ---- Bitmap buttons ------------------------------------------------------------------------

// The opaque runs of a 32-bit picture (rows top-down, stride pixels apart, 0x00RRGGBB with any
// alpha byte ignored): each maximal run of pixels of another colour than transparent (0x00BBGGRR,
// as the system gives colours) as a rectangle one pixel high, row after row, left to right.
std::vector<SkinRect> OpaqueRuns(const uint32_t* pixels, int width, int height, int stride,
                                 uint32_t transparentColorRef);

// The runs of OpaqueRuns with rows of the same runs one above the other joined into one taller
// rectangle each: the same region in the banded order the system keeps, in far fewer rectangles.
std::vector<SkinRect> JoinEqualRows(const std::vector<SkinRect>& runs);

// JoinEqualRows(OpaqueRuns(...)) in one pass, for the window region of a picture in place: the
// rows start at firstRow and lie stride pixels apart, negative for a picture stored bottom-up (a
// stride of less than width either way gives nothing). A row whose bytes equal the one above has
// its runs without a scan; the others are scanned a block of pixels at a time.
std::vector<SkinRect> OpaqueBands(const uint32_t* firstRow, int width, int height, ptrdiff_t stride,
                                  uint32_t transparentColorRef);

// The kind of a bitmap button from its button style: 2 check box when both bits of the automatic
// check box (3) are set, else 4 radio button with both bits of the automatic radio button (9),
// else 0 push button.
int BitButtonKind(uint32_t style);

// The strip cell the pressed picture comes from: 2 with the three-state option or when checked,
// else 0 (the normal cell again).
int BitButtonPressedCell(bool threeState, bool checked);

// The part of a strip of stripWidth x stripHeight that cell index (cellWidth x cellHeight)
// copies; nothing when none of it lies inside the strip (the cell stays blank). Cells beyond the
// skin pictures' side cap are refused (nothing), so a hostile size never becomes a bitmap.
std::optional<SkinRect> StripCellSource(int cellIndex, int cellWidth, int cellHeight, int stripWidth,
                                        int stripHeight);
bool BitButtonCellSizeFits(int cellWidth, int cellHeight);

// The check state after a left-button release (over: on the button) or a Space key: a check box
// toggles, a radio button becomes checked, a push button and a release outside change nothing.
bool BitButtonCheckAfterRelease(int kind, bool checked, bool over);
bool BitButtonCheckAfterSpace(int kind, bool checked);

// The end of the selection a command edit box makes when it takes the focus: up to the first stop
// character when that lies at index 1 or later, else the whole text (its length). Without stop
// characters nothing is selected (-1).
int StopCharSelectionEnd(const std::wstring& text, const std::wstring& stopChars);

// ---- The colour picker --------------------------------------------------------------------

constexpr uint32_t kNoColor = 0xFFFFFFFFu;

// The eight recently chosen colours, oldest first; empty entries hold kNoColor. A completed
// colour already listed changes nothing; else it takes the first empty entry, or, with none, the
// entries move towards the front (the oldest drops) and it becomes the last.
class RecentColors {
public:
  RecentColors() { entries_.fill(kNoColor); }
  bool Contains(uint32_t color) const;
  void Complete(uint32_t color);
  const std::array<uint32_t, 8>& Entries() const { return entries_; }

private:
  std::array<uint32_t, 8> entries_;
};

// Where the next picker opens: the remembered corner when it lies on one of the monitors
// (rectangles of the virtual screen), else (200, 200).
constexpr int kPickerDefaultX = 200, kPickerDefaultY = 200;
void PickerOpenPosition(int& x, int& y, const std::vector<SkinRect>& monitors);

// The picker's layout from the colour field's client size (fieldWidth x fieldHeight), the
// luminance bar's width and the dialog's client width.
struct ColorPickerLayout {
  int windowWidth = 0, windowHeight = 0;
  int fieldX = 0, fieldY = 0, barX = 0, barY = 0;
  SkinRect line6101, band6081, swatch, line6103, line6099, band6082, completion;
  std::array<int, 8> recentX{}, recentY{};
};
ColorPickerLayout ColorPickerDialogLayout(int fieldWidth, int fieldHeight, int barWidth, int clientWidth,
                                          int clientHeight);

// ---- The multi-line tree, the buffered drawing context, the configuration root ----------------

// The lines of a tree item's text: split at each CR LF, each line trimmed of blanks (spaces, tabs,
// CR and LF) at both ends, empty lines dropped.
std::vector<std::wstring> TreeItemLines(const std::wstring& text);
// Band i of n equal bands (integer division of the height) of a text rectangle.
SkinRect TreeLineBand(const SkinRect& rect, int index, int count);

// The buffer the buffered drawing context works in for a clip box of needWidth x needHeight
// (device pixels) when the shared buffer has haveWidth x haveHeight: draw directly when the clip
// box is larger than the virtual screen (or empty); keep the buffer when it covers the clip box;
// else grow it to cover both (it never shrinks).
struct BufferPlan {
  bool direct = false;
  bool replace = false;
  int width = 0, height = 0;
};
BufferPlan QBufferPlan(int needWidth, int needHeight, int haveWidth, int haveHeight, int screenWidth,
                       int screenHeight);
// What the copy back covers: the drawn bounds (any corner order) within the clip box, grown by 2
// pixels when the map mode is not the text mode; nothing when nothing drawn lies in the clip box.
std::optional<SkinRect> QBufferCopyRect(const SkinRect& bounds, const SkinRect& clip, bool textMapMode);

// The configuration root from the Windows folder: its drive ("D:") and "\DorvanConfig\"; a folder
// that doesn't start with a drive letter gives drive C.
std::wstring ConfigRootFromWindowsFolder(const std::wstring& windowsFolder);

}  // namespace kv::reader
