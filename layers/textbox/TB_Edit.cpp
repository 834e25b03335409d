/*
 * Puts an editable, scalable and rotatable text into a child window. Keyboard, IME and clipboard
 * handlers pass their input to the core, which changes the text and answers with a step; the step
 * then drives repainting, the scroll bar and the caret. Geometry converts between content units
 * and window pixels for painting, hit tests and the caret. A box without a background brush shows
 * its parent through, so the parent's area is redrawn along with it. Losing the focus completes a
 * running composition, removes the caret and scroll bar, and notifies the parent.
 */
#include "layers/textbox/TB_Edit.h"

#include <imm.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "layers/textbox/TB_Keys.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CRectTracker.h"
#include "shell/AppFolders.h"

namespace {

const wchar_t editorClass[] = L"TB_TextEdit";

RECT toRECT(const TB_Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// GetKeyState sets the high bit of a short for a pressed key, which makes the value negative. The
// state belongs to the message being handled, not to the moment of the call.
bool keyDown(int vk) { return ::GetKeyState(vk) < 0; }

}  // namespace

// The edit commands arrive as WM_COMMAND messages to the editor's own window, so key routing,
// double clicks and the drop-down box share the same handlers.
BEGIN_MESSAGE_MAP(TB_Edit, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_NCHITTEST()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(WM_IME_STARTCOMPOSITION, OnImeStartComposition)
ON_MESSAGE(WM_IME_CONTROL, OnImeStartComposition)
ON_MESSAGE(WM_IME_COMPOSITION, OnImeComposition)
ON_MESSAGE(WM_IME_ENDCOMPOSITION, OnImeEndComposition)
ON_MESSAGE(WM_IME_NOTIFY, OnImePassOn)
ON_MESSAGE(WM_IME_KEYDOWN, OnImePassOn)
ON_MESSAGE(WM_IME_COMPOSITIONFULL, OnImePassOn)
ON_COMMAND(TB_CMD_COPY, OnCopy)
ON_COMMAND(TB_CMD_CUT, OnCut)
ON_COMMAND(TB_CMD_PASTE, OnPaste)
ON_COMMAND(TB_CMD_SELECT_ALL, OnSelectAll)
ON_COMMAND(TB_CMD_UNDO, OnUndo)
ON_COMMAND(TB_CMD_REDO, OnRedo)
ON_COMMAND(TB_CMD_COLLAPSE, OnCollapse)
END_MESSAGE_MAP()

TB_Edit::TB_Edit(const TB_FontDesc* font, uint32_t flags)
    : core(&measurer, font, flags), content(core.content.get()) {
  geometry.pageRect = {0, 0, 200, 300};
  // The editor's own faces for its GDI+ drawing; a file that is missing is simply not there.
  fontCollection = new Gdiplus::PrivateFontCollection();
  const CString folder = GetResourcesFolder();
  for (const wchar_t* file : {L"NanumGothic.TTF", L"NanumMyeongjo.TTF"})
    if (fontCollection) fontCollection->AddFontFile((folder + file).GetString());
}

TB_Edit::~TB_Edit() {
  // The window goes first, while the members its handlers use still exist. The scroll bar windows
  // are its children and go with it, which leaves just their objects to delete.
  if (m_hWnd) DestroyWindow();
  delete horzScrollBar;
  delete vertScrollBar;
  if (backBrush) ::DeleteObject(backBrush);
  delete fontCollection;
}

// Answers the loaded family whose name matches the content's face, ignoring case, else the first
// one with a readable name. An empty string means that the private collection offers nothing, and
// the caller turns to the system's fonts.
std::wstring TB_Edit::GdiplusFamilyName() const {
  if (!fontCollection) return std::wstring();
  const int count = fontCollection->GetFamilyCount();
  if (count <= 0) return std::wstring();
  std::vector<Gdiplus::FontFamily> families((size_t)count);
  int found = 0;
  if (fontCollection->GetFamilies(count, families.data(), &found) != Gdiplus::Ok || found <= 0)
    return std::wstring();
  const std::wstring wanted(content->logFont.face.begin(), content->logFont.face.end());
  std::wstring first;
  for (int i = 0; i < found; ++i) {
    wchar_t name[LF_FACESIZE] = {};
    if (families[(size_t)i].GetFamilyName(name) != Gdiplus::Ok) continue;
    if (first.empty()) first = name;
    if (!wanted.empty() && ::lstrcmpiW(name, wanted.c_str()) == 0) return name;
  }
  return first;
}

void TB_Edit::PaintGdiplus(HDC dc) {
  Gdiplus::Graphics graphics(dc);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
  Gdiplus::SolidBrush brush(Gdiplus::Color((BYTE)std::clamp(alpha, 0, 255), GetRValue(textColor),
                                           GetGValue(textColor), GetBValue(textColor)));
  // The nominal height, in points of the graphics' resolution; the face from the editor's own
  // fonts, or the system's face of that name when the collection has none.
  const float dpi = graphics.GetDpiY() > 0 ? graphics.GetDpiY() : 96.0f;
  // Pixels become points at the surface's resolution: a height of -16 at 96 dpi gives 16 * 72 / 96
  // = 12. The sign is dropped because LOGFONT heights can be negative.
  const float em =
      (float)std::abs(content->logFont.height ? content->logFont.height : content->NominalSize()) * 72.0f /
      dpi;
  const std::wstring own = GdiplusFamilyName();
  const std::wstring face =
      own.empty() ? std::wstring(content->logFont.face.begin(), content->logFont.face.end()) : own;
  // The collection is passed just for a name that came from it; with nullptr GDI+ searches the
  // installed fonts.
  Gdiplus::FontFamily family(face.c_str(), own.empty() ? nullptr : fontCollection);
  const Gdiplus::FontFamily* use = &family;
  std::unique_ptr<Gdiplus::FontFamily> fallback;
  if (family.GetLastStatus() != Gdiplus::Ok) {
    // GenericSansSerif returns an object shared by the whole process, so the unique_ptr must own a
    // clone of it.
    fallback.reset(Gdiplus::FontFamily::GenericSansSerif()->Clone());
    use = fallback.get();
  }
  Gdiplus::Font font(use, em > 0 ? em : 1.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPoint);
  const TB_Metrics& m = content->metrics;
  // The internal leading is scaled from the metrics' height to the layout size: 4 of 32 at size 24
  // gives 3. The 64-bit product keeps large sizes from overflowing.
  const int shift = m.height > 0 ? (int)((int64_t)m.internalLeading * content->size / m.height) : 0;
  if (font.GetLastStatus() == Gdiplus::Ok)
    TB_TextPainter::PaintGdiplus(graphics, font, brush, *content, (float)-shift, (float)-geometry.scrollY);
}

BOOL TB_Edit::CreateEditor(CWnd* parent, const RECT& rect, LPCWSTR name, UINT id) {
  return Create(nullptr, name, WS_CHILD, rect, parent, id);
}

BOOL TB_Edit::PreCreateWindow(CREATESTRUCTW& cs) {
  WNDCLASSW wc = {};
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The first editor registers the class and later ones find it. CS_DBLCLKS is required for
  // OnLButtonDblClk to be reached at all.
  if (!::GetClassInfoW(instance, editorClass, &wc)) {
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = editorClass;
    if (!::RegisterClassW(&wc)) return FALSE;
  }
  cs.lpszClass = editorClass;
  cs.style = (cs.style & ~WS_BORDER) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  // An editor starts without a background; WS_EX_TRANSPARENT makes the siblings beneath it paint
  // first. SetBackColor removes the style once there is a brush.
  cs.dwExStyle = (cs.dwExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_TRANSPARENT;
  return TRUE;
}

int TB_Edit::SetText(const std::u16string& text) {
  // The caret is hidden before the content changes and shown again by UpdateCaret. The system
  // draws it by inverting pixels, so painting under a visible caret would leave traces.
  if (m_hWnd) ::HideCaret(m_hWnd);
  int length = core.SetText(text);
  RefreshAfterEdit(TB_CHANGED_ALL, 0);
  UpdateCaret(FALSE);
  return length;
}

void TB_Edit::SetFontName(const TB_FontDesc& font) {
  if (m_hWnd) ::HideCaret(m_hWnd);
  content->SetFont(&font);
  RefreshAfterEdit(TB_CHANGED_ALL, 0);
  UpdateCaret(FALSE);
}

void TB_Edit::SetAlignment(uint32_t flags) {
  if (m_hWnd) ::HideCaret(m_hWnd);
  content->flags = flags;
  content->Layout();
  // The transform is updated after the line layout because it is computed from the content as it
  // now stands.
  geometry.UpdateTransform(*content);
  RefreshAfterEdit(TB_CHANGED_ALL, 0);
  UpdateCaret(FALSE);
}

COLORREF TB_Edit::SetTextColor(COLORREF colour) {
  COLORREF old = textColor;
  if (colour != old) {
    textColor = colour;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  return old;
}

COLORREF TB_Edit::SetBackColor(COLORREF colour) {
  COLORREF old = backColor;
  if (colour == old) return old;
  backColor = colour;
  if (backBrush) ::DeleteObject(backBrush);
  // The brush doubles as the mark of an opaque box: painting and invalidation test backBrush, not
  // the colour. The value -1 means no background and leaves it null.
  backBrush = colour == (COLORREF)-1 ? nullptr : ::CreateSolidBrush(colour);
  if (m_hWnd) {
    LONG_PTR ex = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    // The window style must agree with the brush, otherwise the siblings below would be painted in
    // the wrong order.
    ex = backBrush ? (ex & ~WS_EX_TRANSPARENT) : (ex | WS_EX_TRANSPARENT);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ex);
    if (backBrush)
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
    else
      InvalidateArea(2, 2, FALSE, nullptr);
  }
  return old;
}

void TB_Edit::Layout(const RECT& contentRect) {
  // A layout into an explicit rectangle switches both frame modes off. SetPageRect and SetRotation
  // come through here too, so they have the same effect.
  showFrame = fitFrameToText = FALSE;
  bool visible = m_hWnd && ::IsWindowVisible(m_hWnd);
  if (visible) ::HideCaret(m_hWnd);
  int code =
      geometry.Layout({contentRect.left, contentRect.top, contentRect.right, contentRect.bottom}, *content);
  RefreshAfterEdit(code, 0);
  if (visible) UpdateCaret(FALSE);
}

void TB_Edit::SetPageRect(const RECT& rect) {
  geometry.pageRect = {rect.left, rect.top, rect.right, rect.bottom};
  // The current layout rectangle is fed back in, so the text is fitted to the new page rectangle
  // without a change of its own area.
  Layout(toRECT(content->layoutRect));
}

void TB_Edit::SetRotation(int degrees) {
  geometry.SetRotation(degrees);
  Layout(toRECT(content->layoutRect));
}

TB_Rect TB_Edit::GetTextFrameRect() const {
  return geometry.ContentToWindow(content->GetBounds(showFrame != FALSE, fitFrameToText != FALSE));
}

int TB_Edit::GetTextLength() { return content->GetLength(); }

std::u16string TB_Edit::GetText() { return core.GetText(); }

// Invalidates the editor together with the part of the parent behind it, which has to be redrawn
// where the box is transparent. The rectangle is in client coordinates, and null means the whole
// box. With updateNow the parent is painted before the call returns.
void TB_Edit::InvalidateArea(int dx, int dy, BOOL updateNow, const RECT* rect) {
  if (!m_hWnd) return;
  // A visible frame reaches beyond the text, so the area grows by twice the border width on each
  // side.
  if (showFrame || fitFrameToText) {
    dx += 2 * borderWidth;
    dy += 2 * borderWidth;
  }
  RECT area;
  if (rect) {
    area = *rect;
    ::InflateRect(&area, dx, dy);
    ::InvalidateRect(m_hWnd, &area, TRUE);
    ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), (POINT*)&area, 2);
  } else {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    // The page rectangle is already in the parent's coordinates, so it is not mapped as the client
    // rectangle above is.
    area = toRECT(geometry.pageRect);
    ::InflateRect(&area, dx, dy);
  }
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  ::InvalidateRect(parent, &area, TRUE);
  if (updateNow) ::UpdateWindow(parent);
}

// Redraws as much as the change code asks for: everything from TB_CHANGED_ALL upwards, the
// rectangle that the content reports for a smaller positive code, and nothing for 0. The scroll
// bar is checked in all three cases, but a hidden editor or parent ends the call early.
void TB_Edit::RefreshAfterEdit(int code, int index) {
  if (!m_hWnd) return;
  HWND parent = ::GetParent(m_hWnd);
  if (!parent || !::IsWindowVisible(m_hWnd) || !::IsWindowVisible(parent)) return;
  // A frame that follows the text can change its size with any edit, so a partial redraw would not
  // be enough.
  if (code >= TB_CHANGED_ALL || fitFrameToText) {
    if (backBrush) {
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      ::UpdateWindow(m_hWnd);
    } else {
      InvalidateArea(2, 2, TRUE, nullptr);
    }
  } else if (code > 0) {
    RECT r = toRECT(geometry.ContentToWindow(content->GetUpdateRect(code, index)));
    if (backBrush) {
      ::InflateRect(&r, 2, 2);
      ::InvalidateRect(m_hWnd, &r, TRUE);
      ::UpdateWindow(m_hWnd);
    } else {
      InvalidateArea(2, 2, TRUE, &r);
    }
  }
  UpdateScrollBar();
}

void TB_Edit::OnPaint() {
  CPaintDC dc(this);
  PaintContent(&dc);
}

BOOL TB_Edit::OnEraseBkgnd(CDC* dc) {
  // TRUE tells the system that erasing is done; without a brush, what the parent has drawn stays
  // visible.
  if (!eraseEnabled || !backBrush) return TRUE;
  RECT r;
  if (showFrame || fitFrameToText)
    r = toRECT(GetTextFrameRect());
  else
    ::GetClientRect(m_hWnd, &r);
  ::FillRect(dc->m_hDC, &r, backBrush);
  return TRUE;
}

void TB_Edit::PaintContent(CDC* cdc) {
  HDC dc = cdc->m_hDC;
  bool visible = ::IsWindowVisible(m_hWnd);
  if (visible) ::HideCaret(m_hWnd);
  int saved = 0;
  POINT oldOrigin = {};
  const CXForm& t = geometry.transform;
  // Without scaling or rotation a shift of the window origin is enough. The sign is reversed
  // because the origin names the logical point at device 0: with eDx = 10 the origin is -10, and
  // logical 0 lands on pixel 10.
  if (geometry.scale == 1.0 && geometry.quarterTurns == 0) {
    ::SetWindowOrgEx(dc, -TB_Truncate(t.eDx), -TB_Truncate(t.eDy), &oldOrigin);
  } else {
    // Saving the whole DC lets one RestoreDC undo both the graphics mode and the world transform.
    // A saved value of 0 later selects the other way of restoring.
    saved = ::SaveDC(dc);
    ::SetGraphicsMode(dc, GM_ADVANCED);
    XFORM xf = {t.eM11, t.eM12, t.eM21, t.eM22, t.eDx, t.eDy};
    ::SetWorldTransform(dc, &xf);
  }
  if (useGdiplus) {
    PaintGdiplus(dc);
    // The selection is drawn after the text, under the same transform and scroll offset, so that
    // both stay aligned.
    painter.DrawSelection(dc, *content, 0, -geometry.scrollY);
  } else {
    COLORREF oldColour = ::SetTextColor(dc, textColor);
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    painter.Paint(dc, *content, 0, -geometry.scrollY);
    painter.DrawSelection(dc, *content, 0, -geometry.scrollY);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
  }
  if (saved)
    ::RestoreDC(dc, saved);
  else
    ::SetWindowOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  if (visible) UpdateCaret(FALSE);
}

void TB_Edit::UpdateCaret(BOOL scroll) {
  // A caret height of 0 marks an editor without the focus, as OnKillFocus leaves it; no caret may
  // be created then.
  if (!m_hWnd || !::IsWindowVisible(m_hWnd) || caretHeight <= 0) return;
  TB_Rect r;
  if (!scroll) {
    r = geometry.CaretRect(*content);
  } else {
    TB_Rect c = content->CharRect(content->caret);
    // The caret is the left edge of the character's cell, so the rectangle has no width until it
    // is widened below.
    c.right = c.left;
    int H = content->layoutRect.Height();
    int gap = 2 * content->size / 10;
    if (!(content->flags & (TBF_SINGLELINE | TBF_FIT)) && content->extent > H && activeScrollBar &&
        (c.top < geometry.scrollY || c.bottom > geometry.scrollY + H)) {
      int offset = c.top < geometry.scrollY ? c.top - gap : c.bottom + gap - H;
      int limit = std::max(content->extent - H, 0);
      int q = geometry.quarterTurns;
      // At one and two quarter turns the bar runs against the text: with a limit of 100, an offset
      // of 30 becomes bar position 70, and scrollY is turned back into 30.
      int position = std::clamp(q == 1 || q == 2 ? limit - offset : offset, 0, limit);
      if (position != activeScrollBar->GetScrollPos()) {
        activeScrollBar->SetScrollPos(position, TRUE);
        geometry.scrollY = q == 1 || q == 2 ? limit - position : position;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::UpdateWindow(m_hWnd);
      }
    }
    r = geometry.ContentToWindow(c);
    // The collapsed side becomes two pixels wide around its position: 50 turns into 49 to 51. At
    // odd quarter turns the collapsed side is the height, which the second branch handles.
    if (r.right - r.left < 2) {
      r.left -= 1;
      r.right = r.left + 2;
    } else if (r.bottom - r.top < 2) {
      r.top -= 1;
      r.bottom = r.top + 2;
    }
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  int w = r.right - r.left, h = r.bottom - r.top;
  // The caret is pushed back inside the client area along its thin side, keeping its size, so it
  // stays visible at the edge of the text.
  if (w < h) {
    if (r.left < client.left) r.left = client.left, r.right = r.left + w;
    if (r.right > client.right) r.right = client.right, r.left = r.right - w;
  } else {
    if (r.top < client.top) r.top = client.top, r.bottom = r.top + h;
    if (r.bottom > client.bottom) r.bottom = client.bottom, r.top = r.bottom - h;
  }
  // A system caret has a fixed size, so a new size needs a new caret; otherwise moving it is
  // enough.
  if (w != caretWidth || h != caretHeight) {
    caretWidth = w;
    caretHeight = h;
    ::DestroyCaret();
    ::CreateCaret(m_hWnd, nullptr, w, h);
  }
  ::SetCaretPos(r.left, r.top);
  ::ShowCaret(m_hWnd);
}

// Shows, places or removes the scroll bar to suit the text height. Answers 1 with a bar in place,
// 0 when one has just been removed and -1 when there was none to remove or no window.
int TB_Edit::UpdateScrollBar() {
  if (!m_hWnd) return -1;
  int H = content->layoutRect.Height();
  RECT page = toRECT(geometry.pageRect);
  int pw = page.right - page.left, ph = page.bottom - page.top;
  // A caret size of 0 x 0 means no focus, so the bar exists just while the box is being edited.
  // Single-line and fitted texts do without one.
  if ((content->flags & (TBF_SINGLELINE | TBF_FIT)) || H >= content->extent ||
      (caretWidth == 0 && caretHeight == 0)) {
    if (activeScrollBar && ::IsWindowVisible(activeScrollBar->m_hWnd)) {
      ::MoveWindow(m_hWnd, page.left, page.top, pw, ph, TRUE);
      activeScrollBar->ShowScrollBar(FALSE);
      activeScrollBar = nullptr;
      geometry.scrollY = 0;
      return 0;
    }
    return -1;
  }
  int q = geometry.quarterTurns;
  CScrollBar** bar;
  RECT place;
  // At odd quarter turns the lines are stacked sideways, so scrolling needs the horizontal bar
  // below the text instead of the vertical one on the right.
  if (q % 2 == 0) {
    if (horzScrollBar && ::IsWindowVisible(horzScrollBar->m_hWnd)) horzScrollBar->ShowScrollBar(FALSE);
    int cx = ::GetSystemMetrics(SM_CXVSCROLL);
    ::MoveWindow(m_hWnd, page.left, page.top, pw + cx, ph, TRUE);
    // The window grows by the thickness of the bar, so the text area keeps its size: a 200 x 300
    // page with a 17 pixel bar becomes 217 x 300, with the bar from 200 to 217.
    place = {pw, 0, pw + cx, ph};
    bar = &vertScrollBar;
  } else {
    if (vertScrollBar && ::IsWindowVisible(vertScrollBar->m_hWnd)) vertScrollBar->ShowScrollBar(FALSE);
    int cy = ::GetSystemMetrics(SM_CYHSCROLL);
    ::MoveWindow(m_hWnd, page.left, page.top, pw, ph + cy, TRUE);
    place = {0, ph, pw, ph + cy};
    bar = &horzScrollBar;
  }
  // A bar is created when first needed and then kept hidden for reuse until the destructor deletes
  // it.
  if (!*bar) {
    *bar = new CScrollBar();
    (*bar)->Create(WS_CHILD | WS_VISIBLE | (q % 2 == 0 ? SBS_VERT : SBS_HORZ), place, this,
                   q % 2 == 0 ? 1 : 0);
  } else {
    ::MoveWindow((*bar)->m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 TRUE);
  }
  activeScrollBar = *bar;
  // With a page size set, the furthest thumb position is max - page + 1. An extent of 500 and a
  // height of 200 give 499 - 200 + 1 = 300, the same as the limit below.
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE, 0, content->extent - 1, (UINT)std::max(H, 0), 0, 0};
  if (!activeScrollBar->SetScrollInfo(&info, TRUE))
    activeScrollBar->SetScrollRange(0, content->extent - H - 1, TRUE);
  int limit = std::max(content->extent - H, 0);
  // When the text has shrunk, the old offset may lie beyond the new limit; clamping brings it
  // back, and the window is redrawn if the bar or the offset changed.
  int position = std::clamp(q == 1 || q == 2 ? limit - geometry.scrollY : geometry.scrollY, 0, limit);
  int offset = q == 1 || q == 2 ? limit - position : position;
  if (position != activeScrollBar->GetScrollPos() || offset != geometry.scrollY) {
    activeScrollBar->SetScrollPos(position, TRUE);
    geometry.scrollY = offset;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  activeScrollBar->ShowScrollBar(TRUE);
  return 1;
}

// Takes a position of the bar, not a content offset; the two run in opposite directions at one and
// two quarter turns. FALSE means that nothing moved and nothing was redrawn.
BOOL TB_Edit::ScrollTo(int position) {
  if (!activeScrollBar) return FALSE;
  int limit = std::max(content->extent - content->layoutRect.Height(), 0);
  position = std::clamp(position, 0, limit);
  if (position == activeScrollBar->GetScrollPos()) return FALSE;
  activeScrollBar->SetScrollPos(position, TRUE);
  int q = geometry.quarterTurns;
  geometry.scrollY = q == 1 || q == 2 ? limit - position : position;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_hWnd);
  return TRUE;
}

void TB_Edit::ScrollBy(int code, int trackPos) {
  if (!activeScrollBar) return;
  int position = activeScrollBar->GetScrollPos();
  // A line step equals the layout's line pitch, so size 12 scrolls by 14 units. Steps may
  // overshoot at either end, because ScrollTo clamps the result.
  int line = content->size + 2 * content->size / 10, page = content->layoutRect.Height();
  switch (code) {
    case SB_LINEUP:
      position -= line;
      break;
    case SB_LINEDOWN:
      position += line;
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_THUMBTRACK:
      position = trackPos;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      // The largest int stands for the end of the text and is cut down to the limit by ScrollTo.
      position = INT_MAX;
      break;
  }
  ScrollTo(position);
}

void TB_Edit::OnVScroll(UINT code, UINT pos, CScrollBar*) { ScrollBy((int)code, (int)pos); }
void TB_Edit::OnHScroll(UINT code, UINT pos, CScrollBar*) { ScrollBy((int)code, (int)pos); }

BOOL TB_Edit::OnMouseWheel(UINT, short delta, CPoint) {
  if (!activeScrollBar || (content->flags & (TBF_SINGLELINE | TBF_FIT)) ||
      content->extent <= content->layoutRect.Height())
    return TRUE;
  // Three lines per notch apply if the system setting cannot be read.
  UINT wheelLines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
  // One notch is 120: a delta of -240 at 3 lines gives -6, and subtracting it below moves the text
  // 6 lines on.
  int lines = ::MulDiv(delta, (int)wheelLines, 120);
  ScrollTo(activeScrollBar->GetScrollPos() - lines * (content->size + 2 * content->size / 10));
  return TRUE;
}

// In the frame modes the window can be larger than what should react to the mouse. HTTRANSPARENT
// hands the point to the window beneath it in the same thread.
LRESULT TB_Edit::OnNcHitTest(CPoint point) {
  if (!showFrame && !fitFrameToText) return Default();
  POINT p = {point.x, point.y};
  ::ScreenToClient(m_hWnd, &p);
  RECT frame = frameRect;
  ::InflateRect(&frame, 2 * borderWidth, 2 * borderWidth);
  if (::PtInRect(&frame, p)) return HTCLIENT;
  int x = p.x, y = p.y;
  geometry.WindowToContent(&x, &y);
  TB_Rect b = content->GetBounds(showFrame != FALSE, fitFrameToText != FALSE);
  // The margin is converted to content units: a border of 3 pixels at scale 2 gives 2 * 3 / 2 = 3
  // units. A scale of 0 would divide by zero and gives no margin.
  int grow = geometry.scale > 0 ? TB_Truncate(2 * borderWidth / geometry.scale) : 0;
  b = {b.left - grow, b.top - grow, b.right + grow, b.bottom + grow};
  if (!showFrame) return HTTRANSPARENT;
  if (fitFrameToText)
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom ? HTCLIENT : HTTRANSPARENT;
  // With the frame alone, just the height counts, so the box reacts over its full width beside the
  // text.
  return y >= b.top && y <= b.bottom ? HTCLIENT : HTTRANSPARENT;
}

void TB_Edit::OnSetFocus(CWnd*) {
  Default();
  if (tracking) {
    ::ReleaseCapture();
    tracking = FALSE;
  }
  TB_Rect r = geometry.CaretRect(*content);
  // The caret size must be set before UpdateScrollBar runs, which reads 0 x 0 as an editor without
  // focus and would show no bar.
  caretWidth = r.right - r.left;
  caretHeight = r.bottom - r.top;
  ::CreateCaret(m_hWnd, nullptr, caretWidth, caretHeight);
  ::SetCaretPos(r.left, r.top);
  ::ShowCaret(m_hWnd);
  UpdateScrollBar();
  EnableErase(TRUE);
  if (showFrame || fitFrameToText) InvalidateArea(6, 6, FALSE, nullptr);
}

void TB_Edit::OnKillFocus(CWnd*) {
  // A running composition is completed first, so its text is part of the content when the parent
  // is told that editing ended.
  if (core.composing) ime->Complete(m_hWnd);
  Default();
  if (tracking) {
    ::ReleaseCapture();
    tracking = FALSE;
  }
  if (content->HasSelection()) {
    content->MoveCaret(0, 0, false);
    InvalidateArea(2, 2, FALSE, nullptr);
  }
  ::DestroyCaret();
  // Zeroing the size makes the next call remove the scroll bar and keeps UpdateCaret from creating
  // a caret for an unfocused window.
  caretWidth = caretHeight = 0;
  UpdateScrollBar();
  // The notification comes last, so the parent's handler finds the state settled and nothing here
  // runs after it.
  NotifyParent();
}

void TB_Edit::NotifyParent() {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  // The message is sent, so the parent has finished handling it when this returns; the editor
  // itself travels in lParam.
  if (parent) ::SendMessageW(parent, kTextBoxNotify, kTextBoxEditEnded, (LPARAM)this);
}

// Takes the editing keys before the base class can treat them as accelerators or dialog keys.
// Answering TRUE also keeps the message from being translated, so no WM_CHAR follows for a key
// handled here.
BOOL TB_Edit::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd != m_hWnd) return CWnd::PreTranslateMessage(msg);
  if (msg->message == WM_KEYDOWN) {
    TB_KeyRoute route = TB_RouteKey((int)msg->wParam, keyDown(VK_CONTROL), keyDown(VK_SHIFT));
    switch (route.route) {
      case TB_Route::Command:
        ::PostMessageW(m_hWnd, WM_COMMAND, route.command, 0);
        // The command was posted rather than sent, so it runs after the handling of this key is
        // over.
        return TRUE;
      case TB_Route::KeyDown:
        ::SendMessageW(m_hWnd, WM_KEYDOWN, msg->wParam, msg->lParam);
        return TRUE;
      // The key code is passed on as the character, which works for Enter because VK_RETURN and
      // the carriage return are both 13.
      case TB_Route::AsChar:
        ::SendMessageW(m_hWnd, SendsEnterAsChar() ? WM_CHAR : WM_KEYDOWN, msg->wParam, msg->lParam);
        return TRUE;
      case TB_Route::Default:
        break;
    }
  } else if (msg->message == WM_CHAR) {
    ::SendMessageW(m_hWnd, WM_CHAR, msg->wParam, msg->lParam);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

// Brings the window in line with a step of the core. The caret is placed last because the refresh
// can move the scroll offset; scrollCaret decides whether the text is scrolled to show it.
void TB_Edit::Apply(const TB_EditStep& step, BOOL scrollCaret) {
  if (m_hWnd) ::HideCaret(m_hWnd);
  if (step.code) RefreshAfterEdit(step.code, step.index);
  // The highlight follows the selection: the page below is drawn again with the editor.
  if (step.moved && !step.code) InvalidateArea(2, 2, TRUE, nullptr);
  UpdateCaret(scrollCaret);
}

void TB_Edit::OnKeyDown(UINT key, UINT, UINT) {
  // The answers are tested in order: a command is posted back to this window, Tab goes to the
  // parent, and a key the core did not handle goes to the default processing.
  TB_EditStep step = core.KeyDown((int)key, keyDown(VK_CONTROL), keyDown(VK_SHIFT));
  if (step.command) {
    ::PostMessageW(m_hWnd, WM_COMMAND, step.command, 0);
    return;
  }
  if (step.tabToParent) {
    HWND parent = ::GetParent(m_hWnd);
    if (parent) ::SendMessageW(parent, WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  if (!step.handled) {
    Default();
    return;
  }
  // In a read-only box a handled key is consumed without any redraw or caret update.
  if (!core.readOnly) Apply(step, TRUE);
}

void TB_Edit::OnChar(UINT c, UINT, UINT) {
  // Typing ends a running mouse drag, so later mouse moves cannot change the selection under the
  // new text.
  if (tracking) {
    ::ReleaseCapture();
    tracking = FALSE;
  }
  TB_EditStep step = core.Char((char16_t)c);
  // A character that ends the edit just notifies the parent; no redraw or default processing
  // follows.
  if (step.endEdit) {
    NotifyParent();
    return;
  }
  if (step.recorded) Apply(step, TRUE);
  if (!step.handled) Default();
}

void TB_Edit::DeleteChar(int key) {
  TB_EditStep step = core.DeleteChar(key);
  if (step.recorded) Apply(step, TRUE);
}

// Takes a client point and converts its own copies of the coordinates; a negative answer means
// that no character was found there.
int TB_Edit::HitTestChar(int x, int y) const {
  geometry.WindowToContent(&x, &y);
  return content->CharAt(x, y);
}

void TB_Edit::SelectAt(CPoint point, int anchor) {
  int c = HitTestChar(point.x, point.y);
  // An unchanged selection is left alone, which avoids a repaint for each small mouse move.
  if (c < 0 || (c == content->caret && anchor == content->anchor)) return;
  content->caret = c;
  // A negative anchor gives an empty selection at the character.
  content->anchor = anchor < 0 ? c : anchor;
  InvalidateArea(2, 2, TRUE, nullptr);
}

// The selection while the mouse is dragged: a rubber-band tracking loop that draws no band and
// moves the caret to the character under the moving corner, the anchor staying where the press
// put it (or where it was, for Shift+click).
class TB_BoxSelectTracker : public CRectTracker {
public:
  TB_BoxSelectTracker(TB_Edit* owner, CPoint point) : editor(owner), content(owner->content) {
    const int c = editor->HitTestChar(point.x, point.y);
    // With Shift held the old anchor stays, so the selection is extended from there; otherwise it
    // starts at the pressed character.
    anchor = keyDown(VK_SHIFT) ? content->anchor : c;
    if (c < 0 || (c == content->caret && anchor == content->anchor)) return;
    Select(c);
  }
  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect&) override {
    const int c = editor->HitTestChar(m_rect.right, m_rect.bottom);
    if (c >= 0 && c != content->caret) Select(c);
  }

  int anchor = -1;

private:
  void Select(int c) {
    content->caret = c;
    content->anchor = anchor < 0 ? c : anchor;
    editor->InvalidateArea(2, 2, TRUE, nullptr);
  }

  TB_Edit* editor;
  TB_Text* content;
};

void TB_Edit::OnLButtonDown(UINT, CPoint point) {
  // The focus is taken before tracking is set, because OnSetFocus creates the caret and would
  // clear the flag again.
  if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  tracking = TRUE;
  ::HideCaret(m_hWnd);
  TB_BoxSelectTracker tracker(this, point);
  // This call runs its own message loop and returns when the drag is over. TRUE lets the moving
  // corner pass to the left of or above the press, which backward selection needs.
  tracker.TrackRubberBand(this, point, TRUE);
  dragAnchor = tracker.anchor;
  UpdateCaret(TRUE);
  tracking = FALSE;
}

void TB_Edit::OnMouseMove(UINT, CPoint point) {
  if (!tracking) {
    Default();
    return;
  }
  ::HideCaret(m_hWnd);
  int c = HitTestChar(point.x, point.y);
  if (c >= 0 && c != content->caret) SelectAt(point, dragAnchor);
  UpdateCaret(TRUE);
}

void TB_Edit::OnLButtonUp(UINT flags, CPoint point) {
  if (!tracking) {
    Default();
    return;
  }
  // The release point is taken as a last move while tracking is still on; afterwards OnMouseMove
  // would ignore it.
  OnMouseMove(flags, point);
  tracking = FALSE;
  ::ReleaseCapture();
}

void TB_Edit::OnLButtonDblClk(UINT, CPoint) {
  Default();
  ::SendMessageW(m_hWnd, WM_COMMAND, TB_CMD_SELECT_ALL, 0);
}

// Not calling the default handler suppresses the system's composition window, since the
// composition is shown within the text itself.
LRESULT TB_Edit::OnImeStartComposition(WPARAM, LPARAM) { return core.readOnly ? 0 : TRUE; }

LRESULT TB_Edit::OnImePassOn(WPARAM, LPARAM) { return core.readOnly ? 0 : Default(); }

// One message can carry a finished result and the start of the next composition, as when a Hangul
// syllable is completed by the first letter of the following one. The result is therefore entered
// first and the new composition after it.
LRESULT TB_Edit::OnImeComposition(WPARAM, LPARAM flags) {
  if (core.readOnly) return 0;
  std::u16string result, composition;
  bool hasResult = (flags & GCS_RESULTSTR) && ime->Read(m_hWnd, GCS_RESULTSTR, &result) && !result.empty();
  bool hasComposition = (flags & GCS_COMPSTR) != 0;
  if (hasComposition) ime->Read(m_hWnd, GCS_COMPSTR, &composition);
  TB_EditStep step;
  if (flags & GCS_RESULTSTR) {
    if (hasResult) {
      step = core.ImeComposition(&result, nullptr);
    } else {
      // A result flag without text means that nothing was committed, so the composition simply
      // ends.
      core.composing = false;
    }
  }
  if (hasComposition) {
    TB_EditStep comp = core.ImeComposition(nullptr, &composition);
    if (comp.code) step.code = comp.code;
  }
  if (step.code) {
    ::HideCaret(m_hWnd);
    RefreshAfterEdit(step.code, step.index);
    UpdateCaret(TRUE);
  }
  // Messages with neither string, such as a mere cursor change, go to the default handler.
  if (!(flags & (GCS_RESULTSTR | GCS_COMPSTR))) return Default();
  // Skipping the default handler for a result keeps the system from sending the same characters
  // again as WM_CHAR.
  return 1;
}

LRESULT TB_Edit::OnImeEndComposition(WPARAM, LPARAM) {
  if (core.readOnly) return 0;
  // Nothing is left to finish when the result has already ended the composition.
  if (!core.composing) return 1;
  std::u16string result;
  bool hasResult = ime->Read(m_hWnd, GCS_RESULTSTR, &result) && !result.empty();
  TB_EditStep step = core.ImeEndComposition(hasResult);
  ::HideCaret(m_hWnd);
  if (step.code) RefreshAfterEdit(step.code, step.index);
  UpdateCaret(TRUE);
  return 1;
}

// Answers the number of UTF-16 units copied, or 0 if nothing was selected or a clipboard step
// failed. OnCut relies on this and deletes the selection just after a successful copy.
int TB_Edit::CopySelection() {
  std::u16string s = core.SelectedText();
  if (s.empty()) return 0;
  // One extra unit holds the terminating NUL: three characters need 8 bytes.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, (s.size() + 1) * 2);
  if (!block) return 0;
  auto* p = (wchar_t*)::GlobalLock(block);
  memcpy(p, s.data(), s.size() * 2);
  p[s.size()] = 0;
  ::GlobalUnlock(block);
  if (!::OpenClipboard(m_hWnd)) {
    ::GlobalFree(block);
    return 0;
  }
  // After a successful SetClipboardData the system owns the block, so it is freed here on the
  // failure paths alone.
  if (!::EmptyClipboard() || !::SetClipboardData(CF_UNICODETEXT, block)) {
    ::GlobalFree(block);
    ::CloseClipboard();
    return 0;
  }
  ::CloseClipboard();
  return (int)s.size();
}

void TB_Edit::OnCopy() { CopySelection(); }

void TB_Edit::OnCut() {
  if (core.readOnly) return;
  if (CopySelection() > 0) {
    ::HideCaret(m_hWnd);
    DeleteChar(TB_VK_DELETE);
    UpdateCaret(TRUE);
  }
}

void TB_Edit::OnPaste() {
  if (core.readOnly || !::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(m_hWnd)) return;
  std::u16string text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = (const char16_t*)::GlobalLock(data)) {
      // The text ends at its NUL or at the end of the block, whichever comes first.
      size_t units = ::GlobalSize(data) / 2;
      size_t n = 0;
      while (n < units && p[n]) ++n;
      text.assign(p, n);
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  // The clipboard is closed before the text changes, so other programs are not kept waiting during
  // layout and painting.
  TB_EditStep step = core.Paste(text);
  if (step.recorded) Apply(step, FALSE);
}

void TB_Edit::OnSelectAll() {
  core.SelectAll();
  // The text itself is unchanged, so there is no change code to pass on; the whole box is redrawn
  // for the highlight.
  InvalidateArea(2, 2, TRUE, nullptr);
  UpdateCaret(FALSE);
}

void TB_Edit::OnUndo() {
  TB_EditStep step = core.Undo();
  // A code of 0 means that there was nothing to undo, and the window stays untouched.
  if (step.code) Apply(step, FALSE);
}

void TB_Edit::OnRedo() {
  TB_EditStep step = core.Redo();
  if (step.code) Apply(step, FALSE);
}

// The drop-down box sends this command after selecting all when it is read-only.
void TB_Edit::OnCollapse() {
  core.Collapse();
  InvalidateArea(2, 2, TRUE, nullptr);
}
