// The note window's plain rules, built and tested in both builds: its first size, the colour of
// its captions over the note's colour, where its edit, close box and captions lie, the corner
// squares that size it, how a dragged window is kept inside its parent, a talk's time stamp cut
// into its date parts, and the line a reply gets in the annotation list. Texts are UTF-16 units
// held in wchar_t.
#pragma once

#include <cstdint>
#include <string>

namespace kv::panels {

struct NoteRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const NoteRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct NoteSize {
  int width = 0, height = 0;
};

// The window's first size: 150 pixels and 4 more for each character of the author, 120 high.
// An author of any length gives a width no wider than the limit (the desktop's, at most).
NoteSize noteInitialSize(size_t authorChars, int widthLimit);
constexpr int kNoteMinTrackWidth = 150;
constexpr int kNoteMinTrackHeight = 120;

// Black (0x000000) captions over a light note colour, white (0xFFFFFF) over a dark one: black
// when the smallest of 255 - R, 255 - G and 255 - B is below 200. The colour is a Windows
// colour reference (red in the low byte).
uint32_t noteCaptionColor(uint32_t background);

// Where the window's parts lie in a client rectangle (origin at 0, 0): the edit keeps its top
// and fills the width less 8 on each side down to 8 above the bottom; the close box is 15 x 15
// with its right edge 4 left of the client's right and its top 4 down; the title caption ends 2
// left of the close box, the author caption at the middle, the date caption runs from the middle
// to 8 left of the right edge. Statics give the captions' other edges.
struct NoteLayout {
  NoteRect edit, closeBox, title, author, date;
};
NoteLayout noteLayout(int clientWidth, int clientHeight, int editTop, const NoteRect& titleStatic,
                      const NoteRect& authorStatic, const NoteRect& dateStatic, bool hasCloseBox);

// The corner a press at (x, y) sizes the window from: HTBOTTOMRIGHT (17) in the 20 x 20 square
// at the client's bottom-right corner, HTBOTTOMLEFT (16) at its bottom-left, else 0.
int noteSizingCorner(int clientWidth, int clientHeight, int x, int y);

// A dragged window's proposed rectangle kept inside the bounds: shifted left to end at the
// bounds' right when it passes it, else right to start at their left; the same vertically.
NoteRect keepNoteInside(const NoteRect& proposed, const NoteRect& bounds);

// The date parts of a talk's time stamp ("YYYYMMDDhhmm..."): the characters 0-3, 4-5, 6-7, 8-9
// and 10-11, each cut to what the stamp holds (a short or empty stamp gives empty parts).
struct StampParts {
  std::wstring year, month, day, hour, minute;
};
StampParts stampParts(const std::wstring& stamp);
// "%s-%s-%s %s:%s" of the parts.
std::wstring stampDateText(const std::wstring& stamp);

// A reply's line in the annotation list: "[nm] " when the talker has a name, then
// "[YYYY-MM-DD hh:mm]" from the stamp, then, when the talk's class has an input, " " and the
// value: cut before its first CR or LF with "..." after it when that break is not its first
// character.
std::wstring replyItemText(const std::wstring& talkerName, const std::wstring& stamp, bool hasInput,
                           const std::wstring& value);

// A note's text as an edit shows it: CR dropped, LF turned into CR LF; and back as stored: CR
// LF and a lone CR turned into LF.
std::wstring noteTextForEdit(const std::wstring& text);
std::wstring noteTextFromEdit(const std::wstring& text);

// The rectangle of the PDF pop-up of a note at (x, y) page space with a size in pixels taken as
// page units: x, y - height, x + width, y.
void notePopupRect(double x, double y, int width, int height, double out[4]);

}  // namespace kv::panels
