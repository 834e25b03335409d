/*
 * Draws a button from a strip of state pictures, and an animated translucent panel over a parent
 * window. The button's mouse handlers set the hover flag and invalidate, and DrawItem then picks
 * the picture from that flag and the item state. The loading window draws a frame when created and
 * another at each timer tick, composing it in memory and handing it to the system as a layered
 * window. The same tick looks for a marker file, and a marker that can be deleted closes the
 * window. The folder overrides are function statics, shared by all loading windows.
 */
#include "reader/skin/CHoverButton.h"

#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "reader/rules/SkinPictureCheck.h"
#include "reader/rules/SkinWindowRules.h"
#include "reader/skin/ConfigRootFolder.h"
#include "shell/AppFolders.h"

BEGIN_MESSAGE_MAP(CHoverButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

BOOL CHoverButton::LoadBitmap(UINT resourceId) {
  // A resource that does not load gives a null strip, which SetStrip accepts: the button then has
  // size 0 x 0 and draws nothing.
  HBITMAP strip = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId),
                                                    IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  SetStrip(strip);
  return TRUE;
}

// Takes ownership of the strip, deleting it if it can't be read as a bitmap. m_stateCount has to
// be right before the call, since one picture's width is worked out from it.
BOOL CHoverButton::SetStrip(HBITMAP strip) {
  m_strip.DeleteObject();
  m_stateWidth = m_stateHeight = 0;
  BITMAP info = {};
  if (strip && ::GetObjectW(strip, sizeof(info), &info) == sizeof(info)) {
    m_strip.Attach(strip);
    m_stateWidth = kv::reader::HoverStateWidth(info.bmWidth, m_stateCount);
    m_stateHeight = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  } else if (strip) {
    ::DeleteObject(strip);
  }
  if (m_hWnd)
    SetWindowPos(nullptr, 0, 0, m_stateWidth, m_stateHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Every new strip resets the key colour to pure green, so an owner that needs another one sets
  // it after this call.
  m_transparentColor = RGB(0, 255, 0);
  return TRUE;
}

int CHoverButton::PictureIndex(UINT itemState) const {
  return kv::reader::HoverPictureIndex(m_forcedState, (itemState & ODS_SELECTED) != 0,
                                       (itemState & ODS_DISABLED) != 0, m_hover != FALSE, m_stateCount);
}

BOOL CHoverButton::PreTranslateMessage(MSG* msg) {
  // The tooltip is made on first use; a button without a window relays nothing.
  if (!m_toolTip.GetSafeHwnd() && m_hWnd) {
    // The tip is created inactive, so relayed mouse messages show nothing until it is activated.
    m_toolTip.Create(this);
    if (m_toolTip.GetSafeHwnd()) m_toolTip.SendMessage(TTM_ACTIVATE, FALSE, 0);
  }
  if (m_toolTip.GetSafeHwnd()) m_toolTip.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
  return CButton::PreTranslateMessage(msg);
}

// The pictures lie side by side, so index 2 with a state width of 40 copies from x = 80. Pixels of
// the key colour are left out and show what is behind them.
void CHoverButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item || !m_strip.GetSafeHandle() || m_stateWidth <= 0) return;
  const int index = PictureIndex(item->itemState);
  HDC memory = ::CreateCompatibleDC(item->hDC);
  const HGDIOBJ old = ::SelectObject(memory, m_strip.GetSafeHandle());
  ::TransparentBlt(item->hDC, 0, 0, m_stateWidth, m_stateHeight, memory, index * m_stateWidth, 0,
                   m_stateWidth, m_stateHeight, m_transparentColor);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

void CHoverButton::OnMouseMove(UINT, CPoint) {
  // One tracking request covers a whole visit of the mouse: m_tracking stays set until the leave
  // message clears it. The hover time of 1 ms makes the hover look appear almost at once.
  if (!m_tracking) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1};
    m_tracking = ::TrackMouseEvent(&track);
  }
  Default();
}

void CHoverButton::OnMouseHover(UINT, CPoint) {
  m_hover = TRUE;
  Invalidate(TRUE);
}

void CHoverButton::OnMouseLeave() {
  m_tracking = FALSE;
  m_hover = FALSE;
  Invalidate(TRUE);
}

// The loading window.

BEGIN_MESSAGE_MAP(CLoadingWnd, CWnd)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CLoadingWnd::~CLoadingWnd() {
  // The window is destroyed while the object is still a CLoadingWnd, so messages sent during the
  // destruction reach this class's handlers.
  if (m_lastFrame) ::DeleteObject(m_lastFrame);
  if (m_panel) ::DeleteObject(m_panel);
  if (m_hWnd) DestroyWindow();
}

CString& CLoadingWnd::ConfigRoot() {
  static CString root;
  return root;
}

CString& CLoadingWnd::PictureFolder() {
  static CString folder;
  return folder;
}

// Adds the backslash only where it is absent, so "C:\X" and "C:\X\" give the same path.
CString CLoadingWnd::MarkerPath() {
  CString root = ConfigRoot();
  if (root.IsEmpty()) root = GetConfigRootFolder();
  if (root.Right(1) != L"\\") root += L"\\";
  return root + L"loading.txt";
}

BOOL CLoadingWnd::LoadingMarkerExists() {
  return ::GetFileAttributesW(MarkerPath()) != INVALID_FILE_ATTRIBUTES;
}

// The file stays empty, as its presence is the whole signal. It is opened without sharing, so it
// can't be deleted until the handle is closed.
BOOL CLoadingWnd::WriteLoadingMarker() {
  HANDLE file =
      ::CreateFileW(MarkerPath(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  ::CloseHandle(file);
  return TRUE;
}

BOOL CLoadingWnd::Create(HWND parent) {
  static const wchar_t kClass[] = L"KaviroLoadingWnd";
  WNDCLASSW wc = {};
  // The class is registered once per process; a second window finds it. DefWindowProcW is enough
  // as its procedure, because CreateEx attaches the window to the message map.
  if (!::GetClassInfoW(::GetModuleHandleW(nullptr), kClass, &wc)) {
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    ::RegisterClassW(&wc);
  }
  m_parent = parent;
  RECT area = {0, 0, 0, 0};
  if (parent) {
    ::GetClientRect(parent, &area);
    ::MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&area), 2);
  }
  // The style WS_EX_LAYERED is required by the UpdateLayeredWindow calls in DrawFrame, which
  // supply all that the window shows.
  if (!CreateEx(WS_EX_LAYERED, kClass, L"dorvan Loading", WS_POPUP, area.left, area.top,
                area.right - area.left, area.bottom - area.top, parent, nullptr))
    return FALSE;
  HWND top = parent ? ::GetAncestor(parent, GA_ROOT) : nullptr;
  ::SetWindowPos(m_hWnd, top ? top : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // The first frame is drawn here, so that the panel does not appear only after the first 200 ms.
  DrawFrame();
  SetTimer(kTimer, kPeriodMs, nullptr);
  return TRUE;
}

namespace {

// A 32-bit top-down DIB section of premultiplied ARGB pixels.
HBITMAP MakeArgbSection(int width, int height, void** bits) {
  BITMAPINFO info = {};
  // The negative height puts row 0 first in memory, which matches the positive stride of width * 4
  // used for the GDI+ bitmaps. Rows of 32-bit pixels need no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

// Takes the parent's client area anew each time, so the panel follows the parent when it moves or
// changes size. If the parent is gone, the window keeps its own place.
void CLoadingWnd::DrawFrame() {
  if (!m_hWnd) return;
  RECT r = {0, 0, 0, 0};
  if (m_parent && ::IsWindow(m_parent)) {
    ::GetClientRect(m_parent, &r);
    ::MapWindowPoints(m_parent, nullptr, reinterpret_cast<POINT*>(&r), 2);
  } else {
    ::GetWindowRect(m_hWnd, &r);
  }
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  // The panel changes only with the parent's size: it is drawn once for a size and each frame
  // starts from a copy of it, so that a tick draws no more than the picture.
  if (!m_panel || m_panelWidth != width || m_panelHeight != height) {
    if (m_panel) ::DeleteObject(m_panel);
    if (m_lastFrame) ::DeleteObject(m_lastFrame);
    m_panel = MakeArgbSection(width, height, &m_panelBits);
    m_lastFrame = MakeArgbSection(width, height, &m_frameBits);
    m_panelWidth = width;
    m_panelHeight = height;
    m_fullFrame = true;
    if (!m_panel || !m_lastFrame) return;
    Gdiplus::Bitmap panel(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(m_panelBits));
    Gdiplus::Graphics g(&panel);
    g.Clear(Gdiplus::Color(0, 0, 0, 0));
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // The edges shortened by 40 pixels at both ends, joined by quarter circles.
    const float w = float(width), h = float(height), d = 40.0f;
    Gdiplus::GraphicsPath path;
    // GDI+ joins the pieces with straight lines. With w = 300 the top edge ends at x = 260, the
    // arc runs from (280, 0) to (300, 20) and the right edge starts at (300, 40).
    path.AddLine(d, 0.0f, w - d, 0.0f);
    path.AddArc(w - d, 0.0f, d, d, 270.0f, 90.0f);
    path.AddLine(w, d, w, h - d);
    path.AddArc(w - d, h - d, d, d, 0.0f, 90.0f);
    path.AddLine(w - d, h, d, h);
    path.AddArc(0.0f, h - d, d, d, 90.0f, 90.0f);
    path.AddLine(0.0f, h - d, 0.0f, d);
    path.AddArc(0.0f, 0.0f, d, d, 180.0f, 90.0f);
    path.CloseFigure();
    // Both ends have the same colour, black with alpha 75 of 255, so the panel is an even tint of
    // about 29 percent.
    Gdiplus::LinearGradientBrush brush(Gdiplus::Rect(0, 0, width, height), Gdiplus::Color(0x4B, 0, 0, 0),
                                       Gdiplus::Color(0x4B, 0, 0, 0), Gdiplus::LinearGradientModeHorizontal);
    g.FillPath(&brush, &path);
  }
  // The size test above looks only at the panel, so a frame bitmap that could not be made is
  // caught here on later ticks.
  if (!m_panel || !m_lastFrame) return;
  // Only where the last picture lay does the frame go back to the panel (all of it after a new
  // size); the screen is told of that place and the new picture's.
  RECT dirty = m_pictureRect;
  if (m_fullFrame) dirty = {0, 0, width, height};
  // A picture larger than the panel has a rectangle that reaches outside it, hence the limits.
  // With a width of 100 and a picture from -20 to 120, the run is 100 pixels starting at 0.
  for (int y = std::max<int>(dirty.top, 0); y < std::min<int>(dirty.bottom, height); ++y) {
    const size_t offset = (size_t(y) * size_t(width) + size_t(std::max<int>(dirty.left, 0))) * 4;
    const int run = std::min<int>(dirty.right, width) - std::max<int>(dirty.left, 0);
    if (run > 0)
      memcpy(static_cast<BYTE*>(m_frameBits) + offset, static_cast<const BYTE*>(m_panelBits) + offset,
             size_t(run) * 4);
  }
  m_fullFrame = false;
  m_pictureRect = {0, 0, 0, 0};
  m_lastPicture = 0;
  {
    CString folder = PictureFolder().IsEmpty() ? GetResourcesFolder() : PictureFolder();
    if (!folder.IsEmpty() && folder.Right(1) != L"\\") folder += L"\\";
    const std::wstring name = kv::reader::LoadingPictureName(m_mode, m_frame);
    const CString file = folder + name.c_str();
    // A picture that is missing or does not decode leaves the panel alone.
    std::unique_ptr<Gdiplus::Bitmap> picture;
    HANDLE handle = ::CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      LARGE_INTEGER size = {};
      uint8_t head[64] = {};
      DWORD read = 0;
      // Only the first bytes and the file's size are checked, before GDI+ decodes anything. The
      // handle is closed before GDI+ opens the file by its path.
      const bool ok = ::GetFileSizeEx(handle, &size) &&
                      ::ReadFile(handle, head, sizeof(head), &read, nullptr) &&
                      kv::reader::CheckSkinPictureHeader(head, read, uint64_t(size.QuadPart)).has_value();
      ::CloseHandle(handle);
      if (ok) picture.reset(Gdiplus::Bitmap::FromFile(file));
    }
    if (picture && picture->GetLastStatus() == Gdiplus::Ok) {
      Gdiplus::Bitmap frame(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(m_frameBits));
      Gdiplus::Graphics g(&frame);
      g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
      const int pw = int(picture->GetWidth()), ph = int(picture->GetHeight());
      g.DrawImage(picture.get(), (width - pw) / 2, (height - ph) / 2, pw, ph);
      m_lastPicture = m_frame + 1;
      m_pictureRect = {(width - pw) / 2, (height - ph) / 2, (width - pw) / 2 + pw, (height - ph) / 2 + ph};
      ::UnionRect(&dirty, &dirty, &m_pictureRect);
    }
  }
  // The frame number advances even when no picture was drawn, so one missing file does not stop
  // the animation.
  m_frame = kv::reader::NextLoadingFrame(m_frame);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  const HGDIOBJ old = ::SelectObject(memory, m_lastFrame);
  POINT origin = {r.left, r.top};
  SIZE size = {width, height};
  POINT source = {0, 0};
  // The frame's pixels carry their own premultiplied alpha, so the constant alpha stays at 255 and
  // adds no further fading.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UPDATELAYEREDWINDOWINFO update = {sizeof(update), screen, &origin, &size,     memory,
                                    &source,        0,      &blend,  ULW_ALPHA, &dirty};
  if (!::UpdateLayeredWindowIndirect(m_hWnd, &update))
    ::UpdateLayeredWindow(m_hWnd, screen, &origin, &size, memory, &source, 0, &blend,
                          ULW_ALPHA);  // failures ignored
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

void CLoadingWnd::OnTimer(UINT_PTR id) {
  if (id != kTimer) {
    Default();
    return;
  }
  // The timer is stopped while the frame is drawn and started again at the end, so the period
  // counts from the end of a drawing.
  KillTimer(kTimer);
  DrawFrame();
  // Closing waits for the delete to succeed, so a marker its writer still holds open is tried
  // again at the next tick, and none is left behind for the next loading window. After WM_CLOSE
  // the window is gone, so the timer must not be started again.
  if (LoadingMarkerExists() && ::DeleteFileW(MarkerPath())) {
    SendMessage(WM_CLOSE);
    return;
  }
  SetTimer(kTimer, kPeriodMs, nullptr);
}

// The picture comes from the layered update, so there is nothing to paint; validating keeps
// WM_PAINT from coming again and again.
void CLoadingWnd::OnPaint() { ValidateRect(nullptr); }

void CLoadingWnd::OnClose() { Default(); }

BOOL CLoadingWnd::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    SendMessage(WM_CLOSE);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}
