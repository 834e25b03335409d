/*
 * Draws a slider from picture files and turns mouse and key input into positions. The setters load
 * pictures and sizes; Geometry hands these to the shared slider rules, through which Pixel and
 * PositionOf convert between a position and the thumb's centre. Pressing and moving the mouse both
 * run HandleMove, which goes through SetPos to store the position and mark what must be repainted,
 * then posts a message to the parent. Paint works from m_nPos and, for a horizontal slider,
 * records where it put the thumb; HandleMove uses that place for the tooltip, so it depends on an
 * earlier paint.
 */
#include "reader/skin/CBitmapSlider.h"

#include <algorithm>

#include "platform/mfc/gdi/CImage.h"
#include "platform/mfc/window/CPaintDC.h"
#include "reader/skin/CMyMemDC.h"
#include "reader/skin/CSliderTooltip.h"

namespace {

// A picture file as a bitmap the caller owns, with its size; null when it can't be loaded.
HBITMAP LoadPicture(LPCWSTR path, int* width, int* height) {
  if (!path || !*path) return nullptr;
  CImage image;
  if (FAILED(image.Load(path)) || image.IsNull()) return nullptr;
  if (width) *width = image.GetWidth();
  if (height) *height = image.GetHeight();
  return image.Detach();
}

// Clears the caller's handle as well, so a second release does nothing. That matters because both
// OnDestroy and the destructor release the pictures.
void DeleteBitmap(HBITMAP& bitmap) {
  if (bitmap) ::DeleteObject(bitmap);
  bitmap = nullptr;
}

// Copies the part (sx, sy, w, h) of the bitmap to (x, y) through a memory DC of the caller.
void CopyPart(HDC target, HDC source, HBITMAP bitmap, int x, int y, int w, int h, int sx, int sy) {
  // An empty part is normal here: with the thumb's centre at 0, the active stretch before it has
  // no width.
  if (!bitmap || !source || w <= 0 || h <= 0) return;
  // The former bitmap is selected back after the copy, since a bitmap still selected into a DC
  // can't be deleted or selected into another one.
  HGDIOBJ old = ::SelectObject(source, bitmap);
  ::BitBlt(target, x, y, w, h, source, sx, sy, SRCCOPY);
  ::SelectObject(source, old);
}

}  // namespace

BEGIN_MESSAGE_MAP(CBitmapSlider, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CBitmapSlider::CBitmapSlider() = default;

CBitmapSlider::~CBitmapSlider() {
  ReleaseChannel();
  ReleaseThumb();
}

void CBitmapSlider::ReleaseChannel() {
  DeleteBitmap(m_channel);
  DeleteBitmap(m_channelActive);
}

// The saved background has the size of the old thumb, so it goes along with the pictures; -1 marks
// that none is saved.
void CBitmapSlider::ReleaseThumb() {
  DeleteBitmap(m_thumb);
  DeleteBitmap(m_thumbActive);
  DeleteBitmap(m_thumbBackground);
  m_nThumbBgX = m_nThumbBgY = -1;
}

// Loads the new pictures before releasing the old, so a failed call leaves the slider as it was.
BOOL CBitmapSlider::SetBitmapChannel(LPCWSTR normal, LPCWSTR active) {
  if (!normal || !*normal) {
    ReleaseChannel();
    m_bChannelSet = FALSE;
    m_bChannelActive = FALSE;
    return TRUE;
  }
  int width = 0, height = 0;
  HBITMAP picture = LoadPicture(normal, &width, &height);
  if (!picture) return FALSE;
  HBITMAP activePicture = nullptr;
  if (active && *active) {
    // The active picture's size is not asked for: it is drawn with the normal picture's measures
    // and should match them.
    activePicture = LoadPicture(active, nullptr, nullptr);
    // One missing picture fails the whole call, and the normal one just loaded is deleted because
    // no member owns it yet.
    if (!activePicture) {
      ::DeleteObject(picture);
      return FALSE;
    }
  }
  ReleaseChannel();
  m_channel = picture;
  m_channelActive = activePicture;
  m_nChannelWidth = width;
  m_nChannelHeight = height;
  if (m_hWnd) GetClientRect(&m_rcClient);
  m_bChannelSet = TRUE;
  m_bChannelActive = activePicture != nullptr;
  return TRUE;
}

// Works like SetBitmapChannel: the old thumb stays until the new pictures are loaded.
BOOL CBitmapSlider::SetBitmapThumb(LPCWSTR normal, LPCWSTR active) {
  if (!normal || !*normal) {
    ReleaseThumb();
    m_bThumbSet = FALSE;
    m_bThumbActive = FALSE;
    return TRUE;
  }
  int width = 0, height = 0;
  HBITMAP picture = LoadPicture(normal, &width, &height);
  if (!picture) return FALSE;
  HBITMAP activePicture = nullptr;
  if (active && *active) {
    activePicture = LoadPicture(active, nullptr, nullptr);
    if (!activePicture) {
      ::DeleteObject(picture);
      return FALSE;
    }
  }
  ReleaseThumb();
  m_thumb = picture;
  m_thumbActive = activePicture;
  m_nThumbWidth = width;
  m_nThumbHeight = height;
  // The track spans the client area. Its pictures, set before, stay and are drawn over it, so
  // the order in which the bar sets track and handle makes no difference.
  if (m_hWnd) GetClientRect(&m_rcClient);
  // Before the window exists m_rcClient is still all zeros, so the track has no length until a
  // call made with a window.
  m_nChannelWidth = m_rcClient.right - m_rcClient.left;
  m_nChannelHeight = m_rcClient.bottom - m_rcClient.top;
  m_bThumbSet = TRUE;
  m_bThumbActive = activePicture != nullptr;
  return TRUE;
}

// The margins come from the shared rules by way of a temporary geometry, which keeps the numbers
// in one place.
void CBitmapSlider::SetMargin(int, int, int, int) {
  kv::reader::SliderGeometry g;
  kv::reader::SetSliderMargins(g);
  m_nMarginLeft = g.leftMargin;
  m_nMarginRight = g.rightMargin;
  m_nMarginTop = g.topMargin;
  m_nMarginBottom = g.bottomMargin;
}

// Stores the position even without a window; just the repaint needs one. It does not tell the
// parent: the input handlers post their messages themselves, so a position set by the program
// raises none.
void CBitmapSlider::SetPos(int position) {
  const int before = m_nPos;
  m_nPos = kv::reader::ClampSliderPosition(position, m_nMin, m_nMax);
  if (!m_hWnd) return;
  // Along the track only the thumb's old and new places and the active part between them change.
  if (m_bChannelSet && m_bThumbSet && !m_bVertical && !m_thumbBackground && !m_bFocusRect) {
    // For a thumb 11 wide moving from centre 50 to 80 the strip runs from 50 - 5 - 1 = 44 to 80 +
    // 11 - 5 + 1 = 87. The thumb itself covers 45 to 56 before and 75 to 86 after, which leaves a
    // spare pixel at both ends.
    const int a = Pixel(before), b = Pixel(m_nPos);
    RECT changed = {std::min(a, b) - m_nThumbWidth / 2 - 1, 0,
                    std::max(a, b) + m_nThumbWidth - m_nThumbWidth / 2 + 1,
                    std::max(m_nChannelHeight, m_nThumbHeight)};
    InvalidateRect(&changed, TRUE);
  } else {
    Invalidate(TRUE);
  }
}

// Built afresh on each call, because the fields behind it are public and may change between two
// calls.
kv::reader::SliderGeometry CBitmapSlider::Geometry() const {
  kv::reader::SliderGeometry g;
  g.minimum = m_nMin;
  g.maximum = m_nMax;
  g.channelWidth = m_nChannelWidth;
  g.channelHeight = m_nChannelHeight;
  g.thumbWidth = m_nThumbWidth;
  g.thumbHeight = m_nThumbHeight;
  g.leftMargin = m_nMarginLeft;
  g.rightMargin = m_nMarginRight;
  g.topMargin = m_nMarginTop;
  g.bottomMargin = m_nMarginBottom;
  g.vertical = m_bVertical != FALSE;
  g.scaled = m_bScaled != FALSE;
  return g;
}

int CBitmapSlider::Pixel(int position) const {
  return kv::reader::SliderPixelOfPosition(Geometry(), position);
}

int CBitmapSlider::PositionOf(int pixel) const {
  return kv::reader::SliderPositionOfPixel(Geometry(), pixel);
}

void CBitmapSlider::Paint(HDC dc) {
  RECT client;
  GetClientRect(&client);
  if (m_bFocusRect && !m_bChannelSet) {
    ::DrawFocusRect(dc, &client);
    m_bFocusRect = FALSE;
  }
  const int centre = Pixel(m_nPos);
  HDC source = ::CreateCompatibleDC(dc);
  if (m_bChannelSet) {
    // The channel picture's own size, never more than the track.
    const int w = m_nChannelWidth, h = m_nChannelHeight;
    // The two pictures meet at the thumb's centre: on a track of 200 with the centre at 60,
    // columns 0..59 are active and 60..199 normal. Source and target offsets are equal, so the
    // pattern runs on across the joint. A disabled slider shows the normal picture throughout.
    if (m_bChannelActive && m_bEnable && m_channelActive) {
      if (m_bVertical) {
        CopyPart(dc, source, m_channelActive, 0, 0, w, centre, 0, 0);
        CopyPart(dc, source, m_channel, 0, centre, w, h - centre, 0, centre);
      } else {
        CopyPart(dc, source, m_channelActive, 0, 0, centre, h, 0, 0);
        CopyPart(dc, source, m_channel, centre, 0, w - centre, h, centre, 0);
      }
    } else {
      CopyPart(dc, source, m_channel, 0, 0, w, h, 0, 0);
    }
  }
  if (m_thumbBackground && m_nThumbBgX >= 0) {
    CopyPart(dc, source, m_thumbBackground, m_nThumbBgX, m_nThumbBgY, m_nThumbWidth, m_nThumbHeight, 0, 0);
    DeleteBitmap(m_thumbBackground);
    m_nThumbBgX = m_nThumbBgY = -1;
  }
  if (m_bThumbSet && m_bEnable) {
    // The active thumb shows during a drag, if there is one; otherwise the normal picture is used.
    HBITMAP picture = m_bThumbActive && m_bDragging && m_thumbActive ? m_thumbActive : m_thumb;
    // Keeps the pixels under the thumb, so it has to run before the thumb is copied. With track
    // pictures it does nothing, since the track is drawn anew beneath the thumb.
    const auto save = [&](int x, int y) {
      if (m_bChannelSet || m_nThumbWidth <= 0 || m_nThumbHeight <= 0) return;
      m_thumbBackground = ::CreateCompatibleBitmap(dc, m_nThumbWidth, m_nThumbHeight);
      if (!m_thumbBackground) return;
      HDC copy = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(copy, m_thumbBackground);
      ::BitBlt(copy, 0, 0, m_nThumbWidth, m_nThumbHeight, dc, x, y, SRCCOPY);
      ::SelectObject(copy, old);
      ::DeleteDC(copy);
      m_nThumbBgX = x;
      m_nThumbBgY = y;
    };
    if (m_bVertical) {
      const int y = centre - m_nThumbHeight / 2;
      save(m_nMarginLeft, y);
      CopyPart(dc, source, picture, m_nMarginLeft, y, m_nThumbWidth, m_nThumbHeight, 0, 0);
    } else {
      const int x = centre - m_nThumbWidth / 2;
      save(x, m_nMarginTop);
      CopyPart(dc, source, picture, x, m_nMarginTop - 3, m_nThumbWidth, m_nThumbHeight, 0, 0);
      // Remembered for HandleMove, which tests the mouse against this place and hangs the tooltip
      // over it.
      m_nThumbX = x;
      m_nThumbY = m_nMarginTop - 3;
    }
  }
  ::DeleteDC(source);
  if (m_bDrawFocusRect && m_bFocus && m_bEnable) {
    ::DrawFocusRect(dc, &client);
    m_bFocusRect = TRUE;
  }
}

void CBitmapSlider::OnPaint() {
  // Created before the early return below: BeginPaint clears the update region, and without it
  // Windows would go on sending WM_PAINT.
  CPaintDC paint(this);
  RECT client, area;
  GetClientRect(&client);
  // Only the part to paint is buffered. The track covers it; without one it starts from the
  // background colour (reading the screen back would cost more than the whole paint).
  if (!::IntersectRect(&area, &client, &paint.m_ps.rcPaint)) return;
  // Declared after paint and therefore destroyed before it, while the DC it was built on still
  // exists.
  CMemDCEx buffer(&paint, &area, false);
  Paint(buffer.GetSafeHdc());
}

// Claims the erase without drawing, so no bare background flashes up before the buffered paint.
BOOL CBitmapSlider::OnEraseBkgnd(CDC*) { return TRUE; }

void CBitmapSlider::OnLButtonDown(UINT flags, CPoint point) {
  if (!m_bEnable) return;
  // With the capture, moves and the release arrive even when the pointer leaves the control.
  SetCapture();
  SetFocus();
  m_bDragging = TRUE;
  const int centre = Pixel(m_nPos);
  const int along = m_bVertical ? point.y : point.x;
  const int half = m_bVertical ? m_nThumbHeight / 2 : m_nThumbWidth / 2;
  // A press on the thumb keeps its distance from the centre, so the thumb doesn't jump: centre 60,
  // half 5, click at 63 gives 3. A click at 100 misses the thumb and gives 0, which brings the
  // centre to the pointer.
  m_nClickOffset = std::abs(along - centre) > half ? 0 : along - centre;
  // Needs m_bDragging and m_nClickOffset set first; it then moves the thumb at once for a click on
  // the bare track.
  HandleMove(point.x, point.y);
  Invalidate();
  Default();
}

// Serves two purposes: showing, filling or hiding the value tip whatever the buttons do, and then
// moving the thumb if a drag is on.
void CBitmapSlider::HandleMove(int x, int y) {
  const RECT thumb = {m_nThumbX, m_nThumbY, m_nThumbX + m_nThumbWidth, m_nThumbY + m_nThumbHeight};
  const POINT at = {x, y};
  // The picture does not depend on the hover: a move repaints nothing by itself (a drag step
  // repaints only the strip SetPos marks).
  if (::PtInRect(&thumb, at)) {
    m_bMouseOverThumb = TRUE;
    if (m_pTooltip && m_pTooltip->GetSafeHwnd()) {
      std::vector<std::wstring> labels;
      for (INT_PTR i = 0; i < m_labels.GetSize(); ++i) labels.emplace_back(static_cast<LPCWSTR>(m_labels[i]));
      const kv::reader::SliderTipText tip =
          kv::reader::SliderTipTexts(m_nPos, m_nMax, m_nDisplayOffset, labels);
      m_pTooltip->SetText(tip.first.c_str(), tip.second.c_str());
      // Middle of the thumb at the top of the client area, converted to screen coordinates for
      // placing the tip.
      POINT anchor = {m_nThumbX + m_nThumbWidth / 2, 0};
      ::ClientToScreen(m_hWnd, &anchor);
      MoveTooltipWindow(m_pTooltip, anchor.x, anchor.y);
      // Shown without activation, so the focus stays where it is during a drag.
      if (!(m_pTooltip->GetStyle() & WS_VISIBLE)) m_pTooltip->ShowWindow(SW_SHOWNOACTIVATE);
    }
  } else {
    m_bMouseOverThumb = FALSE;
    if (m_pTooltip && m_pTooltip->GetSafeHwnd() && (m_pTooltip->GetStyle() & WS_VISIBLE))
      m_pTooltip->ShowWindow(SW_HIDE);
  }
  if (!m_bDragging || !m_bEnable) return;
  const kv::reader::SliderGeometry g = Geometry();
  const int along = m_bVertical ? y : x;
  // Limits the centre before converting it, so a pointer dragged past the end leaves the thumb at
  // the end.
  const int target =
      std::max(kv::reader::SliderDragLow(g), std::min(along - m_nClickOffset, kv::reader::SliderDragHigh(g)));
  // A move across the track, or beyond its end, leaves the centre alone and posts nothing.
  if (target == Pixel(m_nPos)) return;
  m_nMouseX = x;
  m_nMouseY = y;
  SetPos(PositionOf(target));
  // Posted, so the parent reacts after this handler has returned. Where several pixels share a
  // position it can receive the same value more than once.
  if (CWnd* parent = GetParent()) parent->PostMessage(kDragMessage, GetDlgCtrlID(), m_nPos);
}

void CBitmapSlider::OnMouseMove(UINT, CPoint point) {
  HandleMove(point.x, point.y);
  Default();
}

// Posts the final position even if the press did not change it, so a plain click on the thumb also
// reaches the parent. The drag flag is cleared before the repaint so that Paint picks the normal
// thumb.
void CBitmapSlider::OnLButtonUp(UINT, CPoint) {
  if (!m_bEnable) return;
  ::ReleaseCapture();
  m_bDragging = FALSE;
  Invalidate();
  if (CWnd* parent = GetParent()) parent->PostMessage(kChangedMessage, GetDlgCtrlID(), m_nPos);
  Default();
}

void CBitmapSlider::OnKeyDown(UINT key, UINT, UINT) {
  if (m_bEnable) {
    const std::optional<int> next = kv::reader::SliderKeyPosition(key, m_nPos, m_nMin, m_nMax, m_nPage);
    // No value means the key is not one the slider uses. Otherwise the message is posted without
    // comparing old and new position.
    if (next) {
      SetPos(*next);
      if (CWnd* parent = GetParent()) parent->PostMessage(kChangedMessage, GetDlgCtrlID(), m_nPos);
    }
  }
  Default();
}

// Asks the dialog for the arrow and other navigation keys, except while Tab is down (a negative
// key state), so Tab can still leave the slider.
UINT CBitmapSlider::OnGetDlgCode() {
  if (::GetKeyState(VK_TAB) < 0) return UINT(Default());
  return DLGC_WANTALLKEYS;
}

void CBitmapSlider::OnSetFocus(CWnd*) {
  m_bFocus = TRUE;
  Invalidate();
}

void CBitmapSlider::OnKillFocus(CWnd*) {
  m_bFocus = FALSE;
  Invalidate();
}

// The set flags are cleared along with the handles, as Paint decides by them what to draw.
void CBitmapSlider::OnDestroy() {
  ReleaseChannel();
  ReleaseThumb();
  m_bChannelSet = m_bThumbSet = FALSE;
  CStatic::OnDestroy();
}
