/*
 * Draws and drives a page scroll bar in a child window, while the kv::reader rules do the geometry
 * and tracking arithmetic. SetRange turns a total and a page into a geometry for the current
 * client length and has the channel and thumb cut from the picture; SetPos then moves the thumb
 * within it. Presses, drags and timer ticks run through Track, the wheel calls SetPos directly,
 * and both routes end in Notify. The direction has to be chosen before SetRange, because the
 * length and the images depend on it.
 */
#include "reader/CFullScreenScrollBar.h"

// clang-format off
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/mfc/window/CPaintDC.h"
#include "reader/skin/CDialogSK.h"

using kv::reader::ScrollTrackMode;

BEGIN_MESSAGE_MAP(CFullScreenScrollBar, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_MOUSEWHEEL()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {

// A picture the pieces can be cut from: decoded, and big enough to hold every piece.
bool Usable(Gdiplus::Bitmap* picture) {
  return picture && picture->GetLastStatus() == Gdiplus::Ok &&
         kv::reader::ScrollPictureUsable(int(picture->GetWidth()), int(picture->GetHeight()));
}

// The picture's pixels (32-bit ARGB, rows top down); empty when they cannot be read.
std::vector<uint32_t> PixelsOf(Gdiplus::Bitmap* picture) {
  const int w = int(picture->GetWidth()), h = int(picture->GetHeight());
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  Gdiplus::BitmapData data = {};
  data.Width = UINT(w);
  data.Height = UINT(h);
  data.Stride = w * 4;
  data.PixelFormat = PixelFormat32bppARGB;
  // With ImageLockModeUserInputBuf GDI+ converts into this buffer instead of one of its own, so
  // the size, stride and format given here must match the vector.
  data.Scan0 = pixels.data();
  Gdiplus::Rect all(0, 0, w, h);
  if (picture->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                        PixelFormat32bppARGB, &data) != Gdiplus::Ok)
    return {};
  picture->UnlockBits(&data);
  return pixels;
}

// Copies the pieces row by row (each destination row takes its nearest source row, turned over for
// a flipped piece) into a new w x length image.
Gdiplus::Bitmap* Assemble(const std::vector<uint32_t>& source, int width, int height,
                          const std::vector<kv::reader::ScrollSlice>& slices, int length) {
  // Pixels that could not be read arrive as an empty vector, fail the size test and give no image.
  // The test also keeps the row copies inside the source.
  if (slices.empty() || width <= 0 || length <= 0 || source.size() != size_t(width) * size_t(height))
    return nullptr;
  std::vector<uint32_t> pixels(size_t(width) * size_t(length), 0);
  for (const kv::reader::ScrollSlice& s : slices) {
    for (int r = 0; r < s.dstHeight; ++r) {
      const int y = s.dstY + r;
      if (y < 0 || y >= length) continue;
      // A slice of 10 source rows stretched to 20 takes offset 2 at r = 5 (5 * 10 / 20); flipped,
      // it takes 10 - 1 - 2 = 7.
      int offset = int(int64_t(r) * s.srcHeight / s.dstHeight);
      if (s.flip) offset = s.srcHeight - 1 - offset;
      const int from = s.srcY + offset;
      if (from < 0 || from >= height) continue;
      std::copy_n(source.begin() + ptrdiff_t(from) * width, width, pixels.begin() + ptrdiff_t(y) * width);
    }
  }
  auto* image = new Gdiplus::Bitmap(width, length, PixelFormat32bppARGB);
  Gdiplus::BitmapData data = {};
  data.Width = UINT(width);
  data.Height = UINT(length);
  data.Stride = width * 4;
  data.PixelFormat = PixelFormat32bppARGB;
  // The bitmap takes its content from this buffer when UnlockBits runs, so pixels has to outlive
  // the lock.
  data.Scan0 = pixels.data();
  Gdiplus::Rect all(0, 0, width, length);
  if (image->GetLastStatus() != Gdiplus::Ok ||
      image->LockBits(&all, Gdiplus::ImageLockModeWrite | Gdiplus::ImageLockModeUserInputBuf,
                      PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
    delete image;
    return nullptr;
  }
  image->UnlockBits(&data);
  return image;
}

template <class T>
void Drop(T*& p) {
  delete p;
  p = nullptr;
}

}  // namespace

CFullScreenScrollBar::CFullScreenScrollBar(CWnd* owner) : m_owner(owner) {
  SetPicture(LoadPngResource(kScrollBarPicture, ::GetModuleHandleW(nullptr)));
}

CFullScreenScrollBar::~CFullScreenScrollBar() {
  Drop(m_source);
  Drop(m_thumbImage);
  Drop(m_channelImage);
}

// Takes ownership in every case: an unusable picture is deleted here. Only m_barWidth changes; a
// window that already exists is not resized.
void CFullScreenScrollBar::SetPicture(Gdiplus::Bitmap* picture) {
  Drop(m_source);
  if (Usable(picture))
    m_source = picture;
  else
    delete picture;
  m_barWidth = m_source ? int(m_source->GetWidth()) : 16;
  RebuildImages();
}

BOOL CFullScreenScrollBar::CreateBar(CWnd* frame, UINT id) {
  if (!frame || !frame->m_hWnd) return FALSE;
  return CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, m_barWidth, 100),
                  frame, id);
}

BOOL CFullScreenScrollBar::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.style &= ~WS_BORDER;
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

int CFullScreenScrollBar::ClientLength() const {
  if (!m_hWnd) return 0;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  return m_vertical ? client.bottom - client.top : client.right - client.left;
}

// The rule compares the new total and page with the stored ones. Unchanged keeps position and
// images, disable leaves the old geometry in place, and apply starts over at position 0. The owner
// is not told of that reset, so a caller that wants another position calls SetPos afterwards.
int CFullScreenScrollBar::SetRange(int total, int page, int) {
  using kv::reader::ScrollRangeAction;
  switch (kv::reader::ScrollRangeActionFor(m_total, m_page, total, page)) {
    case ScrollRangeAction::kUnchanged:
      return 0;
    case ScrollRangeAction::kDisable:
      if (m_hWnd) EnableWindow(FALSE);
      return 0;
    case ScrollRangeAction::kApply:
      break;
  }
  // A bar disabled for a range without scrolling takes part again.
  if (m_hWnd && !IsWindowEnabled()) EnableWindow(TRUE);
  m_geometry = kv::reader::ScrollBarGeometryFor(total, page, ClientLength());
  m_total = m_geometry.total;
  m_page = m_geometry.page;
  m_maximum = m_geometry.maximum;
  m_line = kv::reader::kScrollBarLineSize;
  m_position = 0;
  m_thumb = 0;
  RebuildImages();
  if (m_hWnd) Invalidate(FALSE);
  return 0;
}

// Runs after a picture or range change. The pieces are assembled upright, so a picture 16 wide and
// a track of 300 give a 16 x 300 channel, which a horizontal bar turns to 300 x 16. Without a
// picture or range both images stay null.
void CFullScreenScrollBar::RebuildImages() {
  Drop(m_thumbImage);
  Drop(m_channelImage);
  m_thumbPixels = Pixels();
  m_channelPixels = Pixels();
  if (!m_source || m_geometry.total <= 0) return;
  const int w = int(m_source->GetWidth()), h = int(m_source->GetHeight());
  const std::vector<uint32_t> pixels = PixelsOf(m_source);
  m_thumbImage = Assemble(pixels, w, h, kv::reader::ScrollThumbSlices(w, m_geometry.thumbLength),
                          m_geometry.thumbLength);
  m_channelImage =
      Assemble(pixels, w, h, kv::reader::ScrollChannelSlices(w, h, m_geometry.trackLength, caps != 0),
               m_geometry.trackLength);
  if (!m_vertical) {
    if (m_thumbImage) m_thumbImage->RotateFlip(Gdiplus::Rotate90FlipNone);
    if (m_channelImage) m_channelImage->RotateFlip(Gdiplus::Rotate90FlipNone);
  }
  for (auto [image, pixels] :
       {std::pair{m_thumbImage, &m_thumbPixels}, std::pair{m_channelImage, &m_channelPixels}}) {
    if (!image) continue;
    pixels->width = int(image->GetWidth());
    pixels->height = int(image->GetHeight());
    pixels->argb = PixelsOf(image);
    if (pixels->argb.empty()) pixels->width = pixels->height = 0;
  }
}

int CFullScreenScrollBar::SetPos(int position) {
  if (position == m_position) return position;
  if (m_total <= 0) return 0;
  m_position = kv::reader::ScrollClampPosition(m_geometry, position);
  m_thumb = kv::reader::ScrollThumbFor(m_geometry, m_position);
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
  }
  return m_position;
}

// SendMessage returns only after the owner has handled the change. Position 70000 arrives in the
// message as 4464 (70000 - 65536), while GetPos() still gives 70000.
void CFullScreenScrollBar::Notify() {
  if (!m_owner || !m_owner->m_hWnd) return;
  const UINT message = m_vertical ? WM_VSCROLL : WM_HSCROLL;
  m_owner->SendMessage(message, MAKEWPARAM(SB_THUMBTRACK, WORD(m_position)),
                       reinterpret_cast<LPARAM>(m_hWnd));
}

// SetPos comes before Notify so that the owner finds the new position in GetPos(). It is told even
// when the position did not change.
int CFullScreenScrollBar::Track(int cursor) {
  if (m_mode == ScrollTrackMode::kNone) return m_thumb;
  SetPos(kv::reader::ScrollTrackPosition(m_geometry, m_mode, m_thumb, cursor, m_dragThumb, m_dragCursor));
  Notify();
  return m_thumb;
}

// --- painting

BOOL CFullScreenScrollBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CFullScreenScrollBar::OnPaint() {
  // Made before any return: BeginPaint validates the update region, and without that Windows would
  // keep sending WM_PAINT.
  CPaintDC paint(this);
  RECT client;
  GetClientRect(&client);
  // A range set for another length is not drawn.
  if (ClientLength() != m_geometry.trackLength || client.right <= 0 || client.bottom <= 0) return;
  const int width = client.right, height = client.bottom;
  // COLORREF holds 0x00BBGGRR and the DIB 0x00RRGGBB, so red and blue change places: RGB(0x12,
  // 0x34, 0x56) is 0x563412 and becomes 0x123456.
  std::vector<uint32_t> out(size_t(width) * size_t(height), (uint32_t(GetRValue(color)) << 16) |
                                                                (uint32_t(GetGValue(color)) << 8) |
                                                                GetBValue(color));
  // Blends an image stretched over (x0, y0, w, h), nearest pixel, clipped to the client area.
  const auto blend = [&](const Pixels& image, int x0, int y0, int w, int h) {
    if (image.width <= 0 || image.height <= 0 || w <= 0 || h <= 0) return;
    for (int y = std::max(y0, 0); y < std::min(y0 + h, height); ++y) {
      // Sampling counts from y0, not from the clipped start, so a cut-off image does not shift. An
      // image 300 high drawn at h = 100 takes row 30 for y - y0 = 10.
      const int sy = int(int64_t(y - y0) * image.height / h);
      const uint32_t* row = image.argb.data() + size_t(sy) * size_t(image.width);
      uint32_t* target = out.data() + size_t(y) * size_t(width);
      for (int x = std::max(x0, 0); x < std::min(x0 + w, width); ++x) {
        const uint32_t s = row[int64_t(x - x0) * image.width / w];
        const uint32_t a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
          target[x] = s & 0xFFFFFF;
          continue;
        }
        const uint32_t d = target[x];
        // Straight alpha per channel: source 200 over 100 at alpha 128 gives (200 * 128 + 100 *
        // 127) / 255 = 150.
        uint32_t mixed = 0;
        for (int shift = 0; shift <= 16; shift += 8)
          mixed |= ((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) / 255) << shift;
        target[x] = mixed;
      }
    }
  };
  blend(m_channelPixels, 0, 0, width, height);
  if (m_geometry.thumbLength > 0) {
    if (m_vertical)
      blend(m_thumbPixels, 0, m_thumb, width, m_geometry.thumbLength);
    else
      blend(m_thumbPixels, m_thumb, 0, m_geometry.thumbLength, height);
  }
  // A modal window over the frame dims the bar with it: black at alpha 0xB2 over everything.
  CWnd* frame = GetParent();
  if (frame && frame->m_hWnd && !frame->IsWindowEnabled())
    for (uint32_t& p : out) {
      // 0xB2 is 178, so white keeps 255 * 77 / 255 = 77 per channel and becomes 0x4D4D4D.
      uint32_t dimmed = 0;
      for (int shift = 0; shift <= 16; shift += 8)
        dimmed |= (((p >> shift) & 0xFF) * (255 - 0xB2) / 255) << shift;
      p = dimmed;
    }
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  // A negative height marks the rows as top down, the order in which out is filled.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  ::SetDIBitsToDevice(paint.GetSafeHdc(), 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height),
                      out.data(), &bi, DIB_RGB_COLORS);
}

// --- the mouse

void CFullScreenScrollBar::OnLButtonDown(UINT, CPoint point) {
  if (m_geometry.travel <= 0 || m_total <= 0) return;
  // With the capture, moves and the release still arrive here when the cursor leaves the narrow
  // bar.
  SetCapture();
  const int c = Along(point);
  m_mode = kv::reader::ScrollPressMode(m_geometry, m_thumb, c);
  if (m_mode != ScrollTrackMode::kDrag) {
    m_timer = SetTimer(kScrollBarRepeatTimer, 250, nullptr);
  }
  // The start point is stored before Track, which hands it to the tracking rule. Calling Track
  // here makes the first step at once, not after the first timer tick.
  m_dragThumb = m_thumb;
  m_dragCursor = c;
  Track(c);
}

void CFullScreenScrollBar::OnMouseMove(UINT, CPoint point) {
  if (m_mode == ScrollTrackMode::kDrag) Track(Along(point));
}

void CFullScreenScrollBar::OnLButtonUp(UINT, CPoint) {
  // A WM_TIMER already in the queue survives KillTimer; with the mode at kNone, Track ignores it.
  m_mode = ScrollTrackMode::kNone;
  if (m_timer) KillTimer(kScrollBarRepeatTimer);
  m_timer = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CFullScreenScrollBar::OnTimer(UINT_PTR id) {
  if (id != kScrollBarRepeatTimer) {
    CWnd::OnTimer(id);
    return;
  }
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(m_hWnd, &cursor);
  RECT client;
  GetClientRect(&client);
  // Off the bar the tick is skipped but the timer runs on, so the repeat resumes when the cursor
  // returns.
  if (!::PtInRect(&client, cursor)) return;
  const kv::reader::ScrollRepeat tick =
      kv::reader::ScrollRepeatTick(m_geometry, m_mode, m_thumb, Along(cursor));
  if (tick.step) Track(Along(cursor));
  // The end is tested after Track, because the step has just changed m_position.
  if (tick.stop || (tick.step && kv::reader::ScrollRepeatAtEnd(m_geometry, m_mode, m_position))) {
    KillTimer(kScrollBarRepeatTimer);
    m_timer = 0;
  }
}

BOOL CFullScreenScrollBar::OnMouseWheel(UINT flags, short delta, CPoint) {
  // Ctrl+wheel is the parent's (zoom).
  if (flags & MK_CONTROL) {
    Default();
    return FALSE;
  }
  // Three lines stay in force if the setting cannot be read. The whole-page setting,
  // WHEEL_PAGESCROLL, is UINT_MAX and reaches the rule as -1.
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const std::optional<int> position = kv::reader::ScrollWheelPosition(m_geometry, m_thumb, delta, int(lines));
  if (position) {
    SetPos(*position);
    Notify();
  }
  return TRUE;
}

BOOL CFullScreenScrollBar::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}
