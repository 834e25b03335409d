#include "reader/skin/CVulBitButton.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "reader/rules/PopupRules.h"
#include "reader/rules/SkinPictureCheck.h"
#include "reader/skin/SkinFiles.h"

BEGIN_MESSAGE_MAP(CVulBitButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

// "Gulim", the buttons' face.
const wchar_t kBitButtonFace[] = L"\uAD74\uB9BC";

// A blank cell of that size with the part of the strip that lies inside it: a 32-bit section,
// which keeps the strip's colours whatever the screen's depth, and from which the window region is
// read where it lies.
HBITMAP CutStripCell(HDC screen, HBITMAP strip, int stripWidth, int stripHeight, int cell, int cellWidth,
                     int cellHeight) {
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), cellWidth, -cellHeight, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP out = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!out) return nullptr;
  HDC to = ::CreateCompatibleDC(screen);
  HGDIOBJ oldTo = ::SelectObject(to, out);
  ::PatBlt(to, 0, 0, cellWidth, cellHeight, BLACKNESS);
  if (strip) {
    if (const auto source =
            kv::reader::StripCellSource(cell, cellWidth, cellHeight, stripWidth, stripHeight)) {
      HDC from = ::CreateCompatibleDC(screen);
      HGDIOBJ oldFrom = ::SelectObject(from, strip);
      ::BitBlt(to, 0, 0, source->right - source->left, source->bottom - source->top, from, source->left,
               source->top, SRCCOPY);
      ::SelectObject(from, oldFrom);
      ::DeleteDC(from);
    }
  }
  ::SelectObject(to, oldTo);
  ::DeleteDC(to);
  return out;
}

void DrawStripCell(HDC dc, const RECT& rc, CBitmap& image, int cellWidth, int cellHeight,
                   COLORREF transparent) {
  HDC source = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(source, image.GetSafeHandle());
  ::TransparentBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, source, 0, 0, cellWidth,
                   cellHeight, transparent);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

}  // namespace

CVulBitButton::CVulBitButton() : m_textColor(::GetSysColor(COLOR_BTNTEXT)) {}

CVulBitButton::~CVulBitButton() {
  if (m_region) ::DeleteObject(m_region);
  if (m_tooltip.m_hWnd) m_tooltip.DestroyWindow();
}

void CVulBitButton::PreSubclassWindow() {
  m_kind = kv::reader::BitButtonKind(GetStyle());
  ModifyStyle(0, BS_OWNERDRAW);
  CButton::PreSubclassWindow();
}

void CVulBitButton::LoadBitmapResource(UINT resourceId) {
  HBITMAP strip =
      HBITMAP(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, 0));
  if (!strip) return;
  SetBitmaps(strip, 30, 30, TRUE, RGB(0, 0, 0));
  ::DeleteObject(strip);
}

void CVulBitButton::LoadBitmapFile(const CString& path, int cellWidth, int cellHeight, BOOL threeState,
                                   COLORREF transparent) {
  HBITMAP strip = nullptr;
  if (CheckPictureFileHeader(path))
    strip = HBITMAP(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  SetBitmaps(strip, cellWidth, cellHeight, threeState, transparent);
  if (strip) ::DeleteObject(strip);
}

void CVulBitButton::SetBitmaps(HBITMAP strip, int cellWidth, int cellHeight, BOOL threeState,
                               COLORREF transparent) {
  if (!kv::reader::BitButtonCellSizeFits(cellWidth, cellHeight)) return;
  m_cellWidth = cellWidth;
  m_cellHeight = cellHeight;
  // The strip's real size bounds every copy.
  BITMAP info = {};
  int stripWidth = 0, stripHeight = 0;
  if (strip && ::GetObjectW(strip, sizeof(info), &info)) {
    stripWidth = info.bmWidth;
    stripHeight = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  }
  m_normal.DeleteObject();
  m_hover.DeleteObject();
  m_pressed.DeleteObject();
  m_disabled.DeleteObject();
  m_focus.DeleteObject();
  HDC screen = ::GetDC(nullptr);
  const int pressedCell = kv::reader::BitButtonPressedCell(threeState != FALSE, m_checked);
  m_normal.Attach(CutStripCell(screen, strip, stripWidth, stripHeight, 0, cellWidth, cellHeight));
  m_hover.Attach(CutStripCell(screen, strip, stripWidth, stripHeight, 1, cellWidth, cellHeight));
  m_pressed.Attach(CutStripCell(screen, strip, stripWidth, stripHeight, pressedCell, cellWidth, cellHeight));
  m_disabled.Attach(CutStripCell(screen, strip, stripWidth, stripHeight, 0, cellWidth, cellHeight));
  m_focus.Attach(CutStripCell(screen, strip, stripWidth, stripHeight, 0, cellWidth, cellHeight));
  ::ReleaseDC(nullptr, screen);
  m_transparent = transparent;

  if (m_region) ::DeleteObject(m_region);
  m_region = CreateRegionFromBitmap(HBITMAP(m_normal.GetSafeHandle()), transparent);
  if (m_hWnd) {
    if (m_region) {
      // The window takes its own copy; ours stays for the button's life.
      HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
      ::CombineRgn(copy, m_region, nullptr, RGN_COPY);
      if (!SetWindowRgn(copy, TRUE)) ::DeleteObject(copy);
    }
    SetWindowPos(nullptr, 0, 0, cellWidth, cellHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

namespace {

// The region of rectangles in the system's banded order (rows alike already joined into bands).
// The system adds rectangles to a region one at a time, which under Wine costs time that grows
// with the square of their count: pieces of at most 16 are made whole and joined two by two.
HRGN RegionOfBands(const kv::reader::SkinRect* runs, size_t count) {
  constexpr size_t kPiece = 16;
  if (count > kPiece) {
    HRGN first = RegionOfBands(runs, count / 2);
    HRGN second = first ? RegionOfBands(runs + count / 2, count - count / 2) : nullptr;
    const bool joined = second && ::CombineRgn(first, first, second, RGN_OR) != ERROR;
    if (second) ::DeleteObject(second);
    if (joined) return first;
    if (first) ::DeleteObject(first);
    return nullptr;
  }
  struct {
    RGNDATAHEADER header;
    RECT rects[kPiece];
  } data = {};
  data.header.dwSize = sizeof(RGNDATAHEADER);
  data.header.iType = RDH_RECTANGLES;
  data.header.nCount = DWORD(count);
  data.header.nRgnSize = DWORD(count * sizeof(RECT));
  RECT bound = {runs[0].left, runs[0].top, runs[0].right, runs[0].bottom};
  for (size_t i = 0; i < count; ++i) {
    data.rects[i] = RECT{runs[i].left, runs[i].top, runs[i].right, runs[i].bottom};
    ::UnionRect(&bound, &bound, &data.rects[i]);
  }
  data.header.rcBound = bound;
  return ::ExtCreateRegion(nullptr, DWORD(sizeof(RGNDATAHEADER) + count * sizeof(RECT)),
                           reinterpret_cast<const RGNDATA*>(&data));
}

// Which way up the rows of a 32-bit section of w x h pixels lie at bits (the system does not tell
// it everywhere): the first row that differs from its mirror row is compared with the system's own
// top-down copy of the rows down to it. A picture whose rows read the same both ways up may be
// taken either way. Nothing when the copy cannot be had.
std::optional<bool> SectionRowsTopDown(HBITMAP bitmap, const uint32_t* bits, int w, int h) {
  const size_t row = size_t(w);
  for (int i = 0; i < h - 1 - i; ++i) {
    const uint32_t* upper = bits + size_t(i) * row;
    if (std::memcmp(upper, bits + size_t(h - 1 - i) * row, row * sizeof(uint32_t)) == 0) continue;
    std::vector<uint32_t> top(size_t(i + 1) * row);
    const LONG bytes = LONG(top.size() * sizeof(uint32_t));
    if (::GetBitmapBits(bitmap, bytes, top.data()) != bytes) return std::nullopt;
    return std::memcmp(top.data() + size_t(i) * row, upper, row * sizeof(uint32_t)) == 0;
  }
  return true;
}

}  // namespace

HRGN CVulBitButton::CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent) {
  BITMAP info = {};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return nullptr;
  const int w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  if (!kv::reader::BitButtonCellSizeFits(w, h)) return nullptr;
  std::vector<kv::reader::SkinRect> runs;
  DIBSECTION section = {};
  std::optional<bool> topDown;
  if (::GetObjectW(bitmap, sizeof(section), &section) == int(sizeof(section)) && section.dsBm.bmBits &&
      section.dsBmih.biBitCount == 32 && section.dsBmih.biCompression == BI_RGB &&
      section.dsBm.bmWidthBytes == w * 4) {
    ::GdiFlush();
    topDown = SectionRowsTopDown(bitmap, static_cast<const uint32_t*>(section.dsBm.bmBits), w, h);
  }
  if (topDown) {
    // A 32-bit section is read where it lies.
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    if (*topDown)
      runs = kv::reader::OpaqueBands(bits, w, h, w, transparent);
    else
      runs = kv::reader::OpaqueBands(bits + size_t(h - 1) * size_t(w), w, h, -ptrdiff_t(w), transparent);
  } else {
    // Any other bitmap is read out as 32-bit rows. The pixels' buffer stays for the next picture
    // (buttons are loaded by the dozen), unless it was a large one.
    static std::vector<uint32_t> kept;
    std::vector<uint32_t> pixels;
    pixels.swap(kept);
    pixels.resize(size_t(w) * size_t(h));
    struct Keep {
      std::vector<uint32_t>& from;
      ~Keep() {
        if (from.size() <= (size_t(1) << 20)) kept.swap(from);
      }
    } keep{pixels};
    const LONG bytes = LONG(pixels.size() * sizeof(uint32_t));
    if (info.bmBitsPixel == 32 && info.bmPlanes == 1 && info.bmWidthBytes == w * 4) {
      // A 32-bit bitmap gives its rows top-down as they are, without a device context (making
      // one costs more than the copy).
      if (::GetBitmapBits(bitmap, bytes, pixels.data()) != bytes) return nullptr;
    } else {
      BITMAPINFO bi = {};
      bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
      // A memory context: the screen's costs a round trip to the display each time.
      HDC memory = ::CreateCompatibleDC(nullptr);
      const int rows =
          memory ? ::GetDIBits(memory, bitmap, 0, UINT(h), pixels.data(), &bi, DIB_RGB_COLORS) : 0;
      if (memory) ::DeleteDC(memory);
      if (rows != h) return nullptr;
    }
    runs = kv::reader::OpaqueBands(pixels.data(), w, h, w, transparent);
  }
  if (runs.empty()) return ::CreateRectRgn(0, 0, 0, 0);
  return RegionOfBands(runs.data(), runs.size());
}

void CVulBitButton::SetTooltipText(const CString& text) {
  if (!m_hWnd) return;
  if (m_tooltip.m_hWnd) {
    m_tooltip.UpdateTipText(text, this, 0);
    return;
  }
  if (!m_tooltip.Create(this)) return;
  m_tooltip.SetDelayTime(TTDT_AUTOPOP, 3000);
  RECT margins = {3, 3, 3, 3};
  m_tooltip.SendMessage(TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
  if (m_tooltip.AddTool(this, text, nullptr, 0)) m_tooltip.Activate(TRUE);
}

void CVulBitButton::SetCheck(BOOL check) {
  m_checked = check != FALSE;
  if (m_hWnd) Invalidate();
}

BOOL CVulBitButton::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_hWnd) {
    SendMessage(BM_CLICK);
    return TRUE;
  }
  return CButton::PreTranslateMessage(msg);
}

bool CVulBitButton::CursorOver() const {
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(m_hWnd, &p);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  return ::PtInRect(&rc, p) != FALSE;
}

void CVulBitButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  // While a press is dragged, the pushed look follows the cursor; the state change repaints.
  if (m_pressing && ::GetCapture() == m_hWnd) {
    const bool over = CursorOver();
    const bool pushed = (GetState() & BST_PUSHED) != 0;
    if (over && !pushed) {
      SetState(TRUE);
      return;
    }
    if (!over && pushed) {
      SetState(FALSE);
      return;
    }
  }
  HDC dc = dis->hDC;
  const RECT item = dis->rcItem;
  RECT textRect = {item.left + 22, item.top, item.right - 2, item.bottom};
  const bool selected = (dis->itemState & ODS_SELECTED) != 0 || m_checked;
  const bool bold = selected || (m_hovering && m_hover.GetSafeHandle());
  HFONT font =
      ::CreateFontW(-12, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kBitButtonFace);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);

  auto paint = [&](CBitmap& image) {
    if (image.GetSafeHandle())
      DrawStripCell(dc, item, image, m_cellWidth, m_cellHeight, m_transparent);
    else
      ::FillRect(dc, &item, ::GetSysColorBrush(COLOR_BTNFACE));
  };
  CString text;
  GetWindowText(text);
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  if (dis->itemState & ODS_DISABLED) {
    paint(m_disabled);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawTextW(dc, text, text.GetLength(), &textRect, format);
    ::OffsetRect(&textRect, -1, -1);
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  } else if (selected) {
    paint(m_pressed);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::OffsetRect(&textRect, 1, 1);
  } else {
    ::SetTextColor(dc, m_textColor);
    if (m_hovering && m_hover.GetSafeHandle())
      paint(m_hover);
    else if ((dis->itemState & ODS_FOCUS) && m_focus.GetSafeHandle())
      paint(m_focus);
    else
      paint(m_normal);
  }
  ::DrawTextW(dc, text, text.GetLength(), &textRect, format);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
}

void CVulBitButton::Relay(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_tooltip.m_hWnd) return;
  MSG msg = {m_hWnd,
             message,
             wParam,
             lParam,
             DWORD(::GetMessageTime()),
             {short(LOWORD(lParam)), short(HIWORD(lParam))}};
  m_tooltip.RelayEvent(&msg);
}

void CVulBitButton::OnMouseMove(UINT, CPoint point) {
  const MSG* current = GetCurrentMessage();
  Relay(WM_MOUSEMOVE, current->wParam, current->lParam);
  if (m_pressing && ::GetCapture() == m_hWnd) {
    RECT rc;
    GetClientRect(&rc);
    const bool over = ::PtInRect(&rc, point) != FALSE;
    if (over != ((GetState() & BST_PUSHED) != 0)) SetState(over);
  } else if (!m_hovering) {
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
    if (::TrackMouseEvent(&tme)) {
      m_hovering = true;
      Invalidate(FALSE);
    }
  }
  Default();
}

void CVulBitButton::OnMouseLeave() {
  m_hovering = false;
  Invalidate(FALSE);
  Default();
}

void CVulBitButton::OnLButtonDown(UINT, CPoint) {
  if (m_hovering) {
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_CANCEL | TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
    m_hovering = false;
  }
  m_pressing = true;
  Default();
}

void CVulBitButton::OnLButtonDblClk(UINT flags, CPoint point) {
  // A double click is a second press.
  SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CVulBitButton::OnLButtonUp(UINT, CPoint point) {
  if (m_kind == 2 || m_kind == 4) {
    RECT rc;
    GetClientRect(&rc);
    const bool checked =
        kv::reader::BitButtonCheckAfterRelease(m_kind, m_checked, ::PtInRect(&rc, point) != FALSE);
    if (checked != m_checked) {
      m_checked = checked;
      Invalidate();
    }
  }
  const MSG* current = GetCurrentMessage();
  Relay(WM_LBUTTONUP, current->wParam, current->lParam);
  m_pressing = false;
  Default();
}

void CVulBitButton::OnKeyDown(UINT key, UINT, UINT) {
  if (key == VK_SPACE && (m_kind == 2 || m_kind == 4)) {
    m_checked = kv::reader::BitButtonCheckAfterSpace(m_kind, m_checked);
    Invalidate();
  }
  Default();
}

void CVulBitButton::OnKillFocus(CWnd*) {
  if (::GetCapture() == m_hWnd) {
    ::ReleaseCapture();
    m_pressing = false;
  }
  Default();
}
