// What the looks' element painters share: guarded fills and frames, lines with a pen made
// and freed per call, the DC's text state kept for one scope, and the glyphs the painters
// draw their arrows and chevrons with.
#pragma once

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/gdi/CPen.h"
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"

namespace kv::toolkit::paint {

// Not empty (nor inverted) and inside the DC's clip area.
bool IsDrawable(CDC& dc, const CRect& rect);
// Fills and frames that skip empty and inverted rectangles.
void FillRect(CDC& dc, const CRect& rect, COLORREF clr);
void Frame(CDC& dc, const CRect& rect, COLORREF clr);
void Frame3d(CDC& dc, const CRect& rect, COLORREF clrTopLeft, COLORREF clrBottomRight);
// A one-pixel line, the end point excluded.
void Line(CDC& dc, int x1, int y1, int x2, int y2, COLORREF clr);

// Selects a font (null: keeps the DC's), sets the text colour and a transparent
// background, and puts all three back when it goes.
class SavedText {
public:
  SavedText(CDC& dc, HFONT hFont, COLORREF clrText);
  ~SavedText();
  SavedText(const SavedText&) = delete;
  SavedText& operator=(const SavedText&) = delete;

private:
  CDC& m_dc;
  HGDIOBJ m_hOldFont;
  COLORREF m_clrOld;
  int m_nOldMode;
};

// The system's icon-title font at the given weight (face and height replaced when given).
bool MakeIconTitleFont(CFont& font, LONG nWeight, LPCWSTR lpszFace = nullptr, LONG nHeight = 0);
// The text measured on one line and drawn from the point that centres it in the area, to the
// area's bottom-right, with an ellipsis when it does not fit (tabs expanded).
void DrawCentredText(CDC& dc, const CRect& area, LPCWSTR lpszText, COLORREF clrText);

// A copy of a glyph turned clockwise (empty when the copy cannot be made).
struct TurnedGlyph {
  TurnedGlyph(const CSolPaintManagerGlyph& source, int degrees);
  CSolPaintManagerGlyph glyph;
};

// Glyphs of the toolkit's set: the 9 x 9 scroll arrows (0 left, 1 right, 2 up, 3 down), the
// 5 x 3 drop-down arrow, the 5 x 8 double chevron pointing down and the 7 x 12 tool-bar
// expand glyph.
const CSolPaintManagerGlyph& ScrollArrowGlyph(int nDirection);
const CSolPaintManagerGlyph& DropDownGlyph();
const CSolPaintManagerGlyph& ExpandGlyphDown();
const CSolPaintManagerGlyph& BarExpandGlyph();
// The 9 x 9 close cross and question mark of the system commands.
const CSolPaintManagerGlyph* CloseGlyph();
const CSolPaintManagerGlyph* HelpGlyph();

}  // namespace kv::toolkit::paint

class CObject;

namespace kv::toolkit::paint {

// The popup menu's own reading direction; left-to-right for any other object.
bool IsPopupRightToLeft(CObject* pObject);
// The icon-column width of the popup menu's last item; 0 for another object or no items.
int PopupLastItemIconWidth(CObject* pObject);

}  // namespace kv::toolkit::paint
