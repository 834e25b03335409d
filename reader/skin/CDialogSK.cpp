/*
 * Provides dialogs with a picture as background and the small overlay button windows built on
 * them. Pictures from files and resources pass a header check before they are decoded, then become
 * a bitmap the dialog owns, and each erase draws it by carrying out the copies the window rules
 * compute. The scroller button swaps its normal and pressed pictures on press and release and
 * sends its command to the parent, repeating by timer if asked. CButtonDlg shows its picture with
 * per-pixel alpha instead of a colour key, so it must push the image again after each swap.
 */
#include "reader/skin/CDialogSK.h"

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "platform/mfc/gdi/CDC.h"
#include "reader/rules/SkinPictureCheck.h"
#include "reader/rules/SkinWindowRules.h"
#include "reader/skin/CImageCommandMap.h"
#include "services/settings/ViewerPreferences.h"

namespace {

// Fetched by name at run time, so the program can start and fall back to plain windows where
// USER32 lacks the function.
typedef BOOL(WINAPI* SetLayeredWindowAttributesFn)(HWND, COLORREF, BYTE, DWORD);
SetLayeredWindowAttributesFn gSetLayered = nullptr;
bool gLookedUp = false;

void LookUpLayeredWindows() {
  if (gLookedUp) return;
  // Set before the search, so a failed lookup is not repeated.
  gLookedUp = true;
  if (HMODULE user = ::GetModuleHandleW(L"USER32.DLL"))
    gSetLayered = reinterpret_cast<SetLayeredWindowAttributesFn>(
        reinterpret_cast<void*>(::GetProcAddress(user, "SetLayeredWindowAttributes")));
}

// The pixel count is multiplied in 64 bits, where two int sides can't overflow.
bool WithinPictureCaps(int width, int height) {
  return width > 0 && height > 0 && width <= kv::reader::kSkinPictureMaxSide &&
         height <= kv::reader::kSkinPictureMaxSide &&
         uint64_t(width) * uint64_t(height) <= kv::reader::kSkinPictureMaxPixels;
}

// Whether an image file's header passes the skin pictures' checks before a decoder sees it.
bool ImageFileHeaderOk(LPCWSTR path) {
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart > 0;
  if (ok) {
    // Reads no more than the check needs; a file shorter than that gives a smaller buffer. The
    // size test above keeps the buffer from being empty.
    std::vector<uint8_t> head(size_t(std::min<int64_t>(size.QuadPart, kv::reader::kSkinPictureHeadBytes)));
    DWORD read = 0;
    // The check receives the number of bytes really read and, separately, the full file size.
    ok = ::ReadFile(file, head.data(), DWORD(head.size()), &read, nullptr) &&
         kv::reader::CheckSkinPictureHeader(head.data(), read, uint64_t(size.QuadPart)).has_value();
  }
  ::CloseHandle(file);
  return ok;
}

// A GDI+ picture as a bitmap with the grey key behind its transparent pixels.
HBITMAP ToGreyKeyedBitmap(Gdiplus::Bitmap* image) {
  // Accepts null and failed images, so callers can pass on the result of a load without testing
  // it.
  if (!image || image->GetLastStatus() != Gdiplus::Ok) return nullptr;
  HBITMAP bitmap = nullptr;
  // Transparent pixels are filled with grey 119, 119, 119, the very colour
  // CScrollerDlg::OnInitDialog makes see-through. The two values must change together.
  if (image->GetHBITMAP(Gdiplus::Color(255, 119, 119, 119), &bitmap) != Gdiplus::Ok) return nullptr;
  return bitmap;
}

// Copies the bytes because the stream needs a global memory block of its own. The caller owns the
// returned image.
Gdiplus::Bitmap* BitmapFromBytes(const void* data, DWORD size) {
  HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!global) return nullptr;
  void* target = ::GlobalLock(global);
  memcpy(target, data, size);
  ::GlobalUnlock(global);
  IStream* stream = nullptr;
  // TRUE makes the stream the owner of the memory. If no stream is created, the block has to be
  // freed here.
  if (::CreateStreamOnHGlobal(global, TRUE, &stream) != S_OK) {
    ::GlobalFree(global);
    return nullptr;
  }
  Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromStream(stream);
  // Drops this function's reference; GDI+ holds its own for as long as the image reads from the
  // stream.
  stream->Release();
  // FromStream can return an object for data it failed to decode, so the status counts and not
  // just the pointer.
  if (image && image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    image = nullptr;
  }
  return image;
}

Gdiplus::Bitmap* LoadResourceImage(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = ::FindResourceW(module, name, type);
  if (!found) return nullptr;
  HGLOBAL loaded = ::LoadResource(module, found);
  const DWORD size = ::SizeofResource(module, found);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data || !size) return nullptr;
  if (!kv::reader::CheckSkinPictureHeader(static_cast<const uint8_t*>(data),
                                          std::min<size_t>(size, kv::reader::kSkinPictureHeadBytes), size))
    return nullptr;
  return BitmapFromBytes(data, size);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialogSK, CDialog)
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
END_MESSAGE_MAP()

CDialogSK::CDialogSK(UINT templateId, CWnd* parent) : CDialog(templateId, parent) { LookUpLayeredWindows(); }

CDialogSK::~CDialogSK() { FreeBackground(); }

BOOL CDialogSK::LayeredWindowsAvailable() {
  LookUpLayeredWindows();
  return gSetLayered != nullptr;
}

BOOL CDialogSK::OnInitDialog() { return CDialog::OnInitDialog(); }

// Takes over the bitmap whatever the outcome: it is kept, or deleted if its size is refused, and
// the caller must not use it after a FALSE. Null removes the background and counts as success. The
// previous picture is gone in either case.
BOOL CDialogSK::SetBackgroundBitmap(HBITMAP bitmap) {
  FreeBackground();
  if (!bitmap) {
    if (m_hWnd) Invalidate();
    return TRUE;
  }
  BITMAP info = {};
  // If GetObject fails, the height becomes 0 and the size check refuses the bitmap. A negative
  // height is turned positive.
  const int height = ::GetObjectW(bitmap, sizeof(info), &info) == sizeof(info)
                         ? (info.bmHeight < 0 ? -info.bmHeight : info.bmHeight)
                         : 0;
  if (!WithinPictureCaps(info.bmWidth, height)) {
    ::DeleteObject(bitmap);
    return FALSE;
  }
  m_bitmap = bitmap;
  m_bitmapWidth = info.bmWidth;
  m_bitmapHeight = height;
  if (m_hWnd) Invalidate();
  return TRUE;
}

BOOL CDialogSK::SetBackgroundImage(LPCWSTR path) {
  HBITMAP bitmap = nullptr;
  if (path && *path && ImageFileHeaderOk(path)) {
    std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(path));
    bitmap = ToGreyKeyedBitmap(image.get());
  }
  // Clearing with null returns TRUE, so the second test is what reports a picture that failed to
  // load. The old background is removed then too.
  return SetBackgroundBitmap(bitmap) && bitmap;
}

void CDialogSK::FreeBackground() {
  if (m_bitmap) ::DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  m_bitmapWidth = m_bitmapHeight = 0;
}

// Styles 4 and 5 also resize the window, to the picture's size or to its height and a chosen
// width. That needs both window and picture, so set the picture first.
void CDialogSK::SetBackgroundStyle(int style) {
  m_backgroundStyle = style;
  if (!m_hWnd || !m_bitmap) return;
  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (style == 4) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_bitmapWidth, m_bitmapHeight, flags);
  } else if (style == 5) {
    int width = m_bitmapWidth;
    CWnd* main = AfxGetMainWnd();
    if (m_stretchToMainWindow && main && main->GetSafeHwnd()) {
      RECT client;
      ::GetClientRect(main->GetSafeHwnd(), &client);
      POINT origin = {0, 0};
      ::ClientToScreen(main->GetSafeHwnd(), &origin);
      // A main window whose client area starts left of screen coordinate 0 is not followed, and
      // the picture's own width stays.
      if (origin.x >= 0) width = client.right - client.left;
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, m_bitmapHeight, flags);
  }
}

BOOL CDialogSK::SetDefaultColorKey() { return SetTransparency(255, RGB(0, 255, 0), TRUE); }

BOOL CDialogSK::SetTransparency(int alpha, COLORREF colorKey, BOOL useKey) {
  LookUpLayeredWindows();
  if (!gSetLayered || !m_hWnd) return FALSE;
  // Held to 0..255 before the cast, which would otherwise turn 256 into 0, fully transparent.
  const BYTE a = BYTE(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  if (useKey) {
    // The style has to be there first: Windows refuses these attributes for a window that is not
    // layered.
    ModifyStyleEx(0, WS_EX_LAYERED);
    gSetLayered(m_hWnd, colorKey, a, LWA_COLORKEY | (a != 255 ? LWA_ALPHA : 0));
  } else if (a == 255) {
    // Opaque without a key needs no layering, so the style goes and the window is redrawn with its
    // children.
    ModifyStyleEx(WS_EX_LAYERED, 0);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  } else {
    ModifyStyleEx(0, WS_EX_LAYERED);
    gSetLayered(m_hWnd, 0, a, LWA_ALPHA);
  }
  return TRUE;
}

CImageCommandMap* CDialogSK::CreateImageCommandMap() { return new CImageCommandMap(this); }

// The sizing border is tried first, then moving this window, then moving the parent. Each posts a
// non-client press, so Windows runs its usual sizing or moving loop as if the frame or caption had
// been hit.
void CDialogSK::OnLButtonDown(UINT flags, CPoint point) {
  RECT client;
  GetClientRect(&client);
  if (m_resizeBorder) {
    const int code = kv::reader::ResizeBorderHitCode(client.right, client.bottom, point.x, point.y);
    if (code) {
      PostMessage(WM_NCLBUTTONDOWN, WPARAM(code), MAKELPARAM(point.x, point.y));
      Default();
      return;
    }
  }
  if (m_movable) {
    Default();
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  } else if (m_moveParent && GetParent()) {
    GetParent()->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    Default();
  } else {
    Default();
  }
  (void)flags;
}

void CDialogSK::PaintBackground(HDC dc) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Without a picture the colour fills the client area; CLR_INVALID leaves what the default erase
  // painted.
  if (!m_bitmap) {
    if (m_backgroundColor != CLR_INVALID) {
      HBRUSH brush = ::CreateSolidBrush(m_backgroundColor);
      ::FillRect(dc, &client, brush);
      ::DeleteObject(brush);
    }
    return;
  }
  HDC memory = ::CreateCompatibleDC(dc);
  const HGDIOBJ old = ::SelectObject(memory, m_bitmap);
  // This mode drops or repeats lines without blending them, so the key colour stays exact when the
  // picture is stretched.
  const int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
  for (const kv::reader::BackgroundCopy& c :
       kv::reader::BackgroundCopies(m_backgroundStyle, client.right, client.bottom, m_bitmapWidth,
                                    m_bitmapHeight, m_splitX, m_splitY, m_cropMode)) {
    // For a 250 x 90 window and a 100 x 40 picture the tiles start at x 0, 100, 200 and y 0, 40,
    // 80. The nine copies overhang the right and bottom edges, where the DC clips them.
    if (c.tile) {
      for (int y = c.dy; y < c.dy + c.dh; y += c.sh)
        for (int x = c.dx; x < c.dx + c.dw; x += c.sw)
          ::BitBlt(dc, x, y, c.sw, c.sh, memory, c.sx, c.sy, SRCCOPY);
    } else if (c.dw == c.sw && c.dh == c.sh) {
      ::BitBlt(dc, c.dx, c.dy, c.dw, c.dh, memory, c.sx, c.sy, SRCCOPY);
    } else {
      ::StretchBlt(dc, c.dx, c.dy, c.dw, c.dh, memory, c.sx, c.sy, c.sw, c.sh, SRCCOPY);
    }
  }
  ::SetStretchBltMode(dc, oldMode);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

BOOL CDialogSK::OnEraseBkgnd(CDC* dc) {
  const BOOL result = CDialog::OnEraseBkgnd(dc);
  // Drawn after the default erase, which would otherwise cover the picture.
  if (dc) PaintBackground(dc->GetSafeHdc());
  return result;
}

void CDialogSK::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // Centred, stretched and fitted layouts depend on the client size, so the newly exposed strip
  // alone would not do.
  if (m_bitmap) Invalidate();
}

// The overlay buttons.

BEGIN_MESSAGE_MAP(CScrollerDlg, CDialogSK)
ON_WM_CLOSE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

CScrollerDlg::CScrollerDlg(CWnd* parent) : CDialogSK(kTemplateId, parent) {}

CScrollerDlg::~CScrollerDlg() { delete m_image; }

// In milliseconds, with 100 for a delay of zero or less. It is read again for each tick, so a
// changed preference takes effect during a running repeat.
int CScrollerDlg::RepeatPeriod() {
  const int delay = g_viewerPreferences.ScrollDelay;
  return delay > 0 ? delay : 100;
}

// Without a type the path is a file. With one, the loader decides between file and resource, and a
// failed load clears the background.
void CScrollerDlg::LoadCurrentImage() {
  if (m_currentPath.IsEmpty()) return;
  if (m_imageType.IsEmpty()) {
    SetBackgroundImage(m_currentPath);
    return;
  }
  delete m_image;
  m_image = LoadImageFromFileOrResource(m_currentPath, m_imageType);
  SetBackgroundBitmap(ToGreyKeyedBitmap(m_image));
}

BOOL CScrollerDlg::OnInitDialog() {
  CDialogSK::OnInitDialog();
  LoadCurrentImage();
  // Fits the window to the picture, so the picture must be loaded by now.
  SetBackgroundStyle(4);
  SetTransparency(255, RGB(119, 119, 119), TRUE);
  return TRUE;
}

void CScrollerDlg::OnOK() {
  // Enter would otherwise close the button window; OnCancel guards against Escape in the same way.
  if (m_closable) CDialogSK::OnOK();
}

void CScrollerDlg::OnCancel() {
  if (m_closable) CDialogSK::OnCancel();
}

void CScrollerDlg::OnClose() {
  if (m_closable) Default();
}

// Sent and not posted, so the parent has finished the command when this returns.
void CScrollerDlg::SendCommand() {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, WPARAM(m_commandId), 0);
}

void CScrollerDlg::OnLButtonDown(UINT, CPoint) {
  m_currentPath = m_pressedPath;
  LoadCurrentImage();
  // Hands the focus back, so the keyboard goes on working in the parent.
  if (CWnd* parent = GetParent()) parent->SetFocus();
  // A repeating button acts at once on the press, and the timer adds the rest. Other buttons act
  // on release.
  if (m_autoRepeat) SendCommand();
  // Makes the release arrive even outside the button; without it the repeat could run on.
  SetCapture();
  if (m_autoRepeat) m_timer = SetTimer(kRepeatTimer, UINT(RepeatPeriod()), nullptr);
}

// The second press of a fast pair arrives as a double click, so it is treated as another press and
// not lost.
void CScrollerDlg::OnLButtonDblClk(UINT flags, CPoint point) { CScrollerDlg::OnLButtonDown(flags, point); }

void CScrollerDlg::OnLButtonUp(UINT, CPoint) {
  m_currentPath = m_normalPath;
  LoadCurrentImage();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // There is no test of the point here: the command goes out even if the pointer has left the
  // button.
  if (!m_autoRepeat) SendCommand();
  if (m_timer) KillTimer(kRepeatTimer);
  m_timer = 0;
  Default();
}

void CScrollerDlg::OnTimer(UINT_PTR id) {
  if (id != kRepeatTimer) {
    Default();
    return;
  }
  // Stopped during the command and started again after it, so a slow command doesn't run into
  // further ticks and the delay counts from its end.
  KillTimer(kRepeatTimer);
  if (CWnd* parent = GetParent()) parent->SetFocus();
  SendCommand();
  m_timer = SetTimer(kRepeatTimer, UINT(RepeatPeriod()), nullptr);
}

BEGIN_MESSAGE_MAP(CButtonDlg, CScrollerDlg)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CButtonDlg::OnInitDialog() {
  // Skips the scroller's own set-up on purpose of order: that one applies a colour key, and
  // UpdateLayeredWindow fails on a window that has had such attributes set.
  CDialog::OnInitDialog();
  ModifyStyleEx(0, WS_EX_LAYERED);
  SetBackgroundImage(m_currentPath);
  SetBackgroundStyle(4);
  // For this command the button reacts just within x 205..227 and y 4..26 of its picture;
  // otherwise the whole picture is live.
  if (m_commandId == 40207)
    m_hot = {205, 4, 228, 27};
  else
    m_hot = {0, 0, m_bitmapWidth, m_bitmapHeight};
  UpdateLayeredImage();
  return TRUE;
}

// Draws the picture from its file again and hands it to Windows with its own alpha. The
// grey-backed bitmap of the base class supplies the size but has lost the soft edges. A failure
// leaves the former image on screen.
void CButtonDlg::UpdateLayeredImage() {
  if (m_backgroundStyle != 4 || !m_hWnd || m_currentPath.IsEmpty() || !ImageFileHeaderOk(m_currentPath))
    return;
  RECT client;
  GetClientRect(&client);
  if (client.right <= 0 || client.bottom <= 0) return;
  std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(m_currentPath));
  if (!image || image->GetLastStatus() != Gdiplus::Ok) return;
  Gdiplus::Bitmap canvas(client.right, client.bottom, PixelFormat32bppARGB);
  {
    // The inner block ends the Graphics object, and with it any pending drawing, before the canvas
    // is read.
    Gdiplus::Graphics graphics(&canvas);
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.DrawImage(image.get(), 0, 0, int(image->GetWidth()), int(image->GetHeight()));
  }
  HBITMAP bitmap = nullptr;
  if (canvas.GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &bitmap) != Gdiplus::Ok) return;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  // The call below also places the window, so the current corner is passed to keep a frameless
  // window where it is.
  POINT origin = {0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  SIZE size = {client.right, client.bottom};
  POINT source = {0, 0};
  // Constant alpha 255 leaves the opacity to the pixels' own alpha.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::UpdateLayeredWindow(m_hWnd, screen, &origin, &size, memory, &source, 0, &blend, ULW_ALPHA);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(bitmap);
}

// Unlike the scroller's press this starts no timer, so with m_autoRepeat a single press sends one
// command.
void CButtonDlg::OnLButtonDown(UINT, CPoint point) {
  if (!::PtInRect(&m_hot, point)) return;
  m_currentPath = m_pressedPath;
  SetBackgroundImage(m_currentPath);
  if (CWnd* parent = GetParent()) parent->SetFocus();
  if (m_autoRepeat) SendCommand();
  SetCapture();
  // SetBackgroundImage just marks the window for repainting; the layered image on screen changes
  // with this call.
  UpdateLayeredImage();
}

void CButtonDlg::OnLButtonDblClk(UINT flags, CPoint point) { CScrollerDlg::OnLButtonDown(flags, point); }

void CButtonDlg::OnLButtonUp(UINT, CPoint point) {
  // A double click runs the scroller's press, whose repeat this release ends too.
  if (m_timer) KillTimer(kRepeatTimer);
  m_timer = 0;
  m_currentPath = m_normalPath;
  SetBackgroundImage(m_currentPath);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // Tested at the release, so dragging off the live area before letting go cancels the command.
  if (!m_autoRepeat && ::PtInRect(&m_hot, point)) SendCommand();
  UpdateLayeredImage();
  Default();
}

BOOL CButtonDlg::OnSetCursor(CWnd*, UINT, UINT) {
  if (m_handCursor) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    if (::PtInRect(&m_hot, cursor)) {
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      // TRUE stops further handling, which would put the default cursor back.
      return TRUE;
    }
  }
  return BOOL(Default());
}

BEGIN_MESSAGE_MAP(CLabelEdit, CEdit)
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

void CLabelEdit::OnWindowPosChanging(WINDOWPOS* pos) {
  // The default handling runs first, so the left edge and width set below have the last word.
  // Vertical position and height remain as requested.
  Default();
  if (pos) {
    pos->x = m_left;
    pos->cx = m_width;
  }
}

Gdiplus::Bitmap* LoadPngResource(UINT id, HMODULE module) {
  if (!module) module = ::GetModuleHandleW(nullptr);
  return LoadResourceImage(module, MAKEINTRESOURCEW(id), L"PNG");
}

Gdiplus::Bitmap* LoadImageFromFileOrResource(LPCWSTR name, LPCWSTR type) {
  if (!name) return nullptr;
  // A type may be a small integer in place of a string, so IS_INTRESOURCE has to be ruled out
  // before _wcsicmp reads through the pointer. For bitmap types the name is a file path, for
  // others a resource of the executable.
  const bool bitmapType = type == RT_BITMAP || (!IS_INTRESOURCE(type) && type && _wcsicmp(type, L"BMP") == 0);
  if (bitmapType) {
    if (!ImageFileHeaderOk(name)) return nullptr;
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap) return nullptr;
    Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr);
    ::DeleteObject(bitmap);
    if (image && image->GetLastStatus() != Gdiplus::Ok) {
      delete image;
      image = nullptr;
    }
    return image;
  }
  return LoadResourceImage(::GetModuleHandleW(nullptr), name, type);
}
