/*
 * Runs sets of picture buttons that are not windows but rectangles painted into one owner window.
 * The map owns its buttons and four shared pictures (0 plain, 1 hover, 2 pressed, 3 cleared), and
 * buttons borrow the last three. The owner passes its mouse messages on: a move lights a button
 * and takes the capture, a press draws it pushed, and a release inside it posts its command. Hover
 * and pressed looks are painted straight to the window, and Redraw removes them through a normal
 * repaint. LoadImageCommandMapFromSkin fills a map from a skin's ini file, pictures first, then
 * buttons, then their details.
 */
#include "reader/skin/CImageCommandMap.h"

#include <string>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "reader/rules/SkinValueParsers.h"
#include "reader/rules/SkinWindowRules.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/CIniFile.h"

// Cleared in OnLButtonUp when button 39910 with toggle value 1 is released inside its rectangle.
BOOL gDrawingToolSwitch = FALSE;

namespace {

// Pixels of this grey in the hover and pressed strips are not copied, so the background shows
// there.
const COLORREF kStripKey = RGB(119, 119, 119);

kv::reader::SkinRect ToSkin(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// False for a null handle or one that is not a bitmap, with width and height left as they were.
// The height is made positive.
bool BitmapSize(HBITMAP bitmap, int& width, int& height) {
  BITMAP info = {};
  if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) != sizeof(info) || info.bmWidth <= 0 ||
      info.bmHeight == 0)
    return false;
  width = info.bmWidth;
  height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  return true;
}

// Copies the part of source's rectangle (source coordinates) that lies inside the picture to the
// target rectangle's matching place: nothing of a copy ever reads outside the bitmap.
void CopyFromPicture(HDC target, HBITMAP picture, const RECT& source, const RECT& moved, bool transparent) {
  int width = 0, height = 0;
  if (!BitmapSize(picture, width, height)) return;
  const auto inside = kv::reader::ClipButtonRect(ToSkin(source), width, height);
  if (!inside) return;
  // What is cut off the source shifts the target by the same amount. A source from -5 that is cut
  // to 0, with a target at 15, is drawn at 20.
  const int x = moved.left + (inside->left - source.left), y = moved.top + (inside->top - source.top);
  const int w = inside->right - inside->left, h = inside->bottom - inside->top;
  HDC memory = ::CreateCompatibleDC(target);
  const HGDIOBJ old = ::SelectObject(memory, picture);
  if (transparent)
    ::TransparentBlt(target, x, y, w, h, memory, inside->left, inside->top, w, h, kStripKey);
  else
    ::BitBlt(target, x, y, w, h, memory, inside->left, inside->top, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

// Without a window the width is 0, which makes Draw leave out the cleared picture.
int ClientWidth(CWnd* window) {
  if (!window || !window->GetSafeHwnd()) return 0;
  RECT client;
  window->GetClientRect(&client);
  return client.right - client.left;
}

}  // namespace

// Only the button's own image is deleted; the three strips belong to the map.
CImageCommandButton::~CImageCommandButton() {
  if (m_image) ::DeleteObject(m_image);
}

// The caller owns the button until AddButton takes it. Both owners start as the same window, and
// AddButton then sets the painting one to the map's.
CImageCommandButton* CImageCommandButton::Create(const RECT& rect, CWnd* owner, UINT message, UINT commandId,
                                                 int toggleValue) {
  auto* button = new CImageCommandButton;
  button->m_rect = rect;
  button->m_paintOwner = button->m_notifyOwner = owner;
  button->m_message = message;
  button->m_commandId = commandId;
  button->m_toggle = toggleValue;
  return button;
}

void CImageCommandButton::SetCaption(LPCWSTR text) {
  m_caption = text ? text : L"";
  Redraw();
}

// The font is made once and kept, so face, bold and italic have to be set before the first call.
// It starts from the window's font, or the system's default GUI font if the window has none.
CFont* CImageCommandButton::CreateCaptionFont(CWnd* window) {
  if (m_font.GetSafeHandle()) return &m_font;
  if (!window || !window->GetSafeHwnd()) return nullptr;
  LOGFONTW lf = {};
  HFONT windowFont = reinterpret_cast<HFONT>(window->SendMessage(WM_GETFONT));
  if (!windowFont) windowFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  ::GetObjectW(windowFont, sizeof(lf), &lf);
  if (!m_faceName.IsEmpty()) {
    // The callback is a plain function pointer and can't capture, so the wanted face and the
    // result travel through this struct by way of lParam.
    struct Find {
      const wchar_t* face;
      LOGFONTW found;
      bool ok;
    } find = {m_faceName.GetString(), {}, false};
    HDC screen = ::GetDC(nullptr);
    LOGFONTW query = {};
    query.lfCharSet = DEFAULT_CHARSET;
    ::EnumFontFamiliesExW(
        screen, &query,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) -> int {
          auto* f = reinterpret_cast<Find*>(data);
          // Accepts only a TrueType font that is not a device font, whatever the case of its name.
          // Returning 0 ends the enumeration at the first match.
          if ((type & TRUETYPE_FONTTYPE) && !(type & DEVICE_FONTTYPE) &&
              _wcsicmp(font->lfFaceName, f->face) == 0) {
            f->found = *font;
            f->ok = true;
            return 0;
          }
          return 1;
        },
        reinterpret_cast<LPARAM>(&find), 0);
    ::ReleaseDC(nullptr, screen);
    if (find.ok) {
      // The enumerated font comes with a size of its own, so the window font's height is put back;
      // width 0 lets the system keep the face's proportions.
      const LONG height = lf.lfHeight;
      lf = find.found;
      lf.lfHeight = height;
      lf.lfWidth = 0;
    }
  }
  // The height that makes digits fill the button's height.
  HDC dc = ::GetDC(window->GetSafeHwnd());
  HFONT measureFont = ::CreateFontIndirectW(&lf);
  const HGDIOBJ old = ::SelectObject(dc, measureFont);
  SIZE digits = {};
  ::GetTextExtentPoint32W(dc, L"1234", 4, &digits);
  ::SelectObject(dc, old);
  ::DeleteObject(measureFont);
  ::ReleaseDC(window->GetSafeHwnd(), dc);
  // Scales by the measured text height and keeps the sign of lfHeight. With a button 30 high,
  // lfHeight -12 and digits 15 high, the result is -24.
  if (digits.cy > 0) lf.lfHeight = ::MulDiv(m_rect.bottom - m_rect.top, lf.lfHeight, digits.cy);
  if (m_bold) lf.lfWeight = FW_BOLD;
  if (m_italic) lf.lfItalic = TRUE;
  m_font.CreateFontIndirect(&lf);
  return m_font.GetSafeHandle() ? &m_font : nullptr;
}

// Takes the bitmap in every case: an unusable one is deleted and the button ends up without an
// image. Null just removes the image and counts as success. The old image is deleted first, so the
// new one must be a different bitmap.
BOOL CImageCommandButton::SetImage(HBITMAP bitmap) {
  if (m_image) ::DeleteObject(m_image);
  m_image = nullptr;
  m_imageWidth = m_imageHeight = 0;
  int width = 0, height = 0;
  if (bitmap && !BitmapSize(bitmap, width, height)) {
    ::DeleteObject(bitmap);
    Redraw();
    return FALSE;
  }
  m_image = bitmap;
  m_imageWidth = width;
  m_imageHeight = height;
  Redraw();
  return TRUE;
}

// Passes clip mode 0, so this is the whole moved rectangle without the clipping that Draw and
// HitTest apply. The result is read without a test, which relies on the rule returning a rectangle
// for that mode.
RECT CImageCommandButton::MovedRect() const {
  const auto moved = kv::reader::ImageButtonDrawnRect(ToSkin(m_rect), m_dx, m_dy, 0, -1);
  return {moved->left, moved->top, moved->right, moved->bottom};
}

// Uses the same offset and clip values as Draw, so what reacts is what shows. Visible and enabled
// are tested by ButtonFromPoint, not here.
BOOL CImageCommandButton::HitTest(int x, int y) const {
  return kv::reader::ImageButtonHit(ToSkin(m_rect), m_dx, m_dy, m_clipMode, m_clipX, x, y);
}

void CImageCommandButton::Draw(CDC* dc) {
  if (!dc) return;
  HDC hdc = dc->GetSafeHdc();
  const RECT moved = MovedRect();
  if (!m_visible) {
    // A hidden button that could still be used shows the cleared look (a map without a cleared
    // picture leaves it as the background shows it); a disabled one keeps its normal look.
    if (m_enabled) {
      int width = 0, height = 0;
      if (BitmapSize(m_clearedStrip, width, height) && ClientWidth(m_paintOwner) >= width)
        CopyFromPicture(hdc, m_clearedStrip, m_rect, moved, false);
      return;
    }
  }
  const auto drawn = kv::reader::ImageButtonDrawnRect(ToSkin(m_rect), m_dx, m_dy, m_clipMode, m_clipX);
  if (!drawn) return;
  // Everything selected or clipped from here on is undone by RestoreDC, which also frees the font
  // from the DC.
  const int saved = ::SaveDC(hdc);
  if (drawn->left != moved.left)
    ::IntersectClipRect(hdc, drawn->left, drawn->top, drawn->right, drawn->bottom);

  const int height = moved.bottom - moved.top;
  // An image alone is centred: 40 pixels in a button of 100 start 30 from its left. With a caption
  // it goes to the left edge and the text follows it.
  if (m_image) {
    const int x =
        m_caption.IsEmpty() ? moved.left + (moved.right - moved.left - m_imageWidth) / 2 : moved.left;
    const int y = moved.top + (height - m_imageHeight) / 2;
    HDC memory = ::CreateCompatibleDC(hdc);
    const HGDIOBJ old = ::SelectObject(memory, m_image);
    ::BitBlt(hdc, x, y, m_imageWidth, m_imageHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  if (!m_caption.IsEmpty()) {
    CFont* font = m_font.GetSafeHandle() ? &m_font : nullptr;
    HFONT hfont = font ? static_cast<HFONT>(font->GetSafeHandle()) : nullptr;
    if (!hfont && m_paintOwner && m_paintOwner->GetSafeHwnd())
      hfont = reinterpret_cast<HFONT>(m_paintOwner->SendMessage(WM_GETFONT));
    if (!hfont) hfont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ::SelectObject(hdc, hfont);
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextAlign(hdc, TA_LEFT | TA_TOP);
    RECT area = moved;
    // With a next button the caption may run past its own rectangle, up to where that button
    // starts.
    if (m_next) {
      const RECT nextMoved = m_next->MovedRect();
      if (nextMoved.left > moved.left) {
        area.right = nextMoved.left;
        // Here the next button has been moved across the clip edge, so the caption ends at that
        // edge instead. With a next button at 300, an offset of -150 and the edge at 200, the text
        // area ends at 200, not at 150.
        if (m_clipMode == 2 && m_clipX < m_next->m_rect.left && nextMoved.left < m_clipX)
          area.right = m_clipX;
      }
      ::IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
    }
    if (m_textColor != CLR_INVALID) ::SetTextColor(hdc, m_textColor);
    SIZE extent = {};
    ::GetTextExtentPoint32W(hdc, m_caption.GetString(), m_caption.GetLength(), &extent);
    // In an area 100 wide with an image of 20 and a text of 30, the text starts at 22 by default,
    // at 45 when centred (6) and at 70 when right-aligned (2).
    const int left = area.left + m_imageWidth;
    const int room = area.right - left;
    int x = left + 2;
    if (m_align == 6)
      x = left + (room - extent.cx) / 2;
    else if (m_align == 2)
      x = area.right - extent.cx;
    const int y = area.top + (height - extent.cy) / 2;
    ::TextOutW(hdc, x, y, m_caption.GetString(), m_caption.GetLength());
  }
  ::RestoreDC(hdc, saved);
}

// Light above and left with dark below and right looks raised; pressed swaps the two. The pens are
// deleted after RestoreDC, since a pen still selected in a DC can't be deleted.
void CImageCommandButton::DrawEdges(CDC* dc, bool pressed) {
  HDC hdc = dc->GetSafeHdc();
  const RECT r = MovedRect();
  const int saved = ::SaveDC(hdc);
  ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
  HPEN light = ::CreatePen(PS_SOLID, 1, pressed ? RGB(0, 0, 0) : RGB(255, 255, 255));
  HPEN dark = ::CreatePen(PS_SOLID, 1, pressed ? RGB(255, 255, 255) : RGB(0, 0, 0));
  HPEN frame = ::CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
  ::SelectObject(hdc, light);
  ::MoveToEx(hdc, r.left, r.bottom - 1, nullptr);
  ::LineTo(hdc, r.left, r.top);
  ::LineTo(hdc, r.right - 1, r.top);
  ::SelectObject(hdc, dark);
  ::LineTo(hdc, r.right - 1, r.bottom - 1);
  ::LineTo(hdc, r.left, r.bottom - 1);
  ::SelectObject(hdc, frame);
  ::Rectangle(hdc, r.left - 1, r.top - 1, r.right + 2, r.bottom + 2);
  ::RestoreDC(hdc, saved);
  ::DeleteObject(light);
  ::DeleteObject(dark);
  ::DeleteObject(frame);
}

// The strip goes down first and Draw puts the image and caption over it. Without a strip the order
// is reversed: the normal look is drawn first and the edges on top.
void CImageCommandButton::DrawLook(CDC* dc, HBITMAP strip, bool pressed) {
  if (!dc) return;
  if (strip) {
    CopyFromPicture(dc->GetSafeHdc(), strip, m_rect, MovedRect(), true);
    Draw(dc);
  } else {
    Draw(dc);
    DrawEdges(dc, pressed);
  }
}

void CImageCommandButton::DrawHover(CDC* dc) { DrawLook(dc, m_hoverStrip, false); }
void CImageCommandButton::DrawPressed(CDC* dc) { DrawLook(dc, m_pushedStrip, true); }

// Paints at once, outside WM_PAINT, so the pressed look lasts until the next repaint of that
// place.
void CImageCommandButton::ShowPressed(CWnd* window) {
  if (!window) window = m_paintOwner;
  if (!window || !window->GetSafeHwnd()) return;
  HDC hdc = ::GetDC(window->GetSafeHwnd());
  CDC dc;
  dc.Attach(hdc);
  DrawPressed(&dc);
  // Detached before the release, so that the wrapper does not go on holding a DC that belongs to
  // the window.
  dc.Detach();
  ::ReleaseDC(window->GetSafeHwnd(), hdc);
}

void CImageCommandButton::Redraw(CWnd* window) {
  if (!window) window = m_paintOwner;
  if (!window || !window->GetSafeHwnd()) return;
  // DrawEdges goes beyond the rectangle. For one from 10 to 50 its frame lies at x = 9 and x = 51,
  // and the inflated area from 8 up to 52 covers both. UpdateWindow makes the owner repaint before
  // this returns.
  RECT r = MovedRect();
  ::InflateRect(&r, 2, 2);
  ::InvalidateRect(window->GetSafeHwnd(), &r, TRUE);
  ::UpdateWindow(window->GetSafeHwnd());
}

// The first window paints and holds the capture, the second receives the commands of buttons
// loaded from a skin. They may be set apart before loading.
CImageCommandMap::CImageCommandMap(CWnd* owner) : m_owner(owner), m_buttonOwner(owner) {}

// The buttons go before the pictures they draw from.
CImageCommandMap::~CImageCommandMap() {
  RemoveAll();
  for (HBITMAP& picture : m_pictures) {
    if (picture) ::DeleteObject(picture);
    picture = nullptr;
  }
}

// The map owns the button from here on. A button gets the pictures the map has at this moment, so
// these are set first; one set later for an empty kind does not reach buttons already added.
int CImageCommandMap::AddButton(CImageCommandButton* button) {
  if (!button) return Count();
  button->m_paintOwner = m_owner;
  if (m_pictures[1]) button->m_hoverStrip = m_pictures[1];
  if (m_pictures[2]) button->m_pushedStrip = m_pictures[2];
  if (m_pictures[3]) button->m_clearedStrip = m_pictures[3];
  m_buttons.push_back(button);
  return Count();
}

void CImageCommandMap::RemoveAll() {
  // Gives up the capture only if the map's owner holds it, so another window's capture is left
  // alone.
  if (m_current && ::GetCapture() == (m_owner ? m_owner->GetSafeHwnd() : nullptr)) ::ReleaseCapture();
  for (CImageCommandButton* button : m_buttons) delete button;
  m_buttons.clear();
  m_current = nullptr;
  m_pressed = m_highlighted = FALSE;
}

// Takes the bitmap even when the kind is out of range, in which case it is deleted. Setting the
// picture already held does nothing, as the code below would otherwise delete a bitmap still in
// use.
void CImageCommandMap::SetPicture(int kind, HBITMAP bitmap) {
  if (kind < 0 || kind > 3) {
    if (bitmap) ::DeleteObject(bitmap);
    return;
  }
  HBITMAP old = m_pictures[kind];
  if (old == bitmap) return;
  m_pictures[kind] = bitmap;
  // The buttons that drew from the replaced picture draw from the new one: none keeps a handle
  // that is deleted below.
  for (CImageCommandButton* button : m_buttons) {
    HBITMAP* held = kind == 1   ? &button->m_hoverStrip
                    : kind == 2 ? &button->m_pushedStrip
                    : kind == 3 ? &button->m_clearedStrip
                                : nullptr;
    // Only a button that held the old picture is switched; one given a strip of its own, or none,
    // stays as it is.
    if (held && *held == old && old) *held = bitmap;
  }
  if (old) ::DeleteObject(old);
}

HBITMAP CImageCommandMap::Picture(int kind) const {
  return kind >= 0 && kind <= 3 ? m_pictures[kind] : nullptr;
}

// The caller owns the bitmap afterwards, and the map's destructor no longer deletes it.
HBITMAP CImageCommandMap::DetachPlain() {
  HBITMAP plain = m_pictures[0];
  m_pictures[0] = nullptr;
  return plain;
}

// Takes only the hover (1) and pressed (2) kinds. A file that does not load leaves the present
// picture in place.
BOOL CImageCommandMap::LoadStateBitmap(int kind, LPCWSTR path) {
  if ((kind != 1 && kind != 2) || !path || !*path) return FALSE;
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return FALSE;
  SetPicture(kind, bitmap);
  return TRUE;
}

// Where buttons overlap, the one added first wins.
CImageCommandButton* CImageCommandMap::ButtonFromPoint(int x, int y) const {
  for (CImageCommandButton* button : m_buttons)
    if (button->m_visible && button->m_enabled && button->HitTest(x, y)) return button;
  return nullptr;
}

// Buttons with a non-zero m_param are passed over, even if message and command match.
CImageCommandButton* CImageCommandMap::FindButton(UINT message, UINT commandId) const {
  for (CImageCommandButton* button : m_buttons)
    if (button->m_message == message && button->m_commandId == commandId && button->m_param == 0)
      return button;
  return nullptr;
}

// Reaches the buttons present now, so it is called after they are added, and again after later
// additions. Nothing is redrawn here; the caller repaints.
void CImageCommandMap::SetOffset(int clipMode, int clipX, int clipY, int dx, int dy) {
  m_clipMode = clipMode;
  m_clipX = clipX;
  m_clipY = clipY;
  for (CImageCommandButton* button : m_buttons) {
    button->m_clipMode = clipMode;
    button->m_clipX = clipX;
    button->m_clipY = clipY;
    button->m_dx = dx;
    button->m_dy = dy;
  }
}

// Hidden buttons come first, because their cleared look copies a piece of background that could
// otherwise cover a visible neighbour.
void CImageCommandMap::DrawAll(CDC* dc) {
  for (CImageCommandButton* button : m_buttons)
    if (!button->m_visible) button->Draw(dc);
  for (CImageCommandButton* button : m_buttons)
    if (button->m_visible) button->Draw(dc);
}

void CImageCommandMap::PaintHover(CImageCommandButton* button) {
  const UINT id = button->m_commandId;
  // These buttons still become the current one and take the capture; only the painting is left
  // out, so no hover look is drawn there.
  if (id == 591 || id == 1099 || id == 6111) return;  // the bars' buttons under edit fields
  if (!m_owner || !m_owner->GetSafeHwnd()) return;
  HDC hdc = ::GetDC(m_owner->GetSafeHwnd());
  CDC dc;
  dc.Attach(hdc);
  button->DrawHover(&dc);
  dc.Detach();
  ::ReleaseDC(m_owner->GetSafeHwnd(), hdc);
}

// TRUE means the map has used the move. While a button is pressed it stays the current one
// wherever the mouse goes, and its look changes as the mouse leaves and comes back; other buttons
// do not react.
BOOL CImageCommandMap::OnMouseMove(int x, int y) {
  const HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
  if (m_pressed) {
    if (!m_current) return FALSE;
    const BOOL hit = m_current->HitTest(x, y);
    if (m_highlighted && !hit) {
      m_current->Redraw();
      m_highlighted = FALSE;
    } else if (!m_highlighted && hit) {
      m_current->ShowPressed();
      m_highlighted = TRUE;
    }
    return TRUE;
  }
  // After leaving a button the search below runs in the same call, so going straight to a
  // neighbour lights it with one move.
  if (m_highlighted && m_current && !m_current->HitTest(x, y)) {
    m_current->Redraw();
    m_highlighted = FALSE;
    if (::GetCapture() == owner) ::ReleaseCapture();
    m_current = nullptr;
  }
  if (m_highlighted) return TRUE;
  m_current = ButtonFromPoint(x, y);
  if (!m_current) return FALSE;
  m_highlighted = TRUE;
  PaintHover(m_current);
  // With the capture, moves outside the window still arrive here; without it, leaving the window
  // would keep the button lit.
  if (owner) ::SetCapture(owner);
  return TRUE;
}

BOOL CImageCommandMap::OnLButtonDown(int x, int y) {
  const HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
  // The hover look is wiped first, so that the pressed look is not painted over it. The button is
  // then looked up again at the point of the click.
  if (m_highlighted && m_current) {
    m_current->Redraw();
    if (::GetCapture() == owner) ::ReleaseCapture();
    m_highlighted = FALSE;
    m_current = nullptr;
  }
  m_current = ButtonFromPoint(x, y);
  if (!m_current) return FALSE;
  m_current->ShowPressed();
  if (owner) ::SetCapture(owner);
  m_highlighted = m_pressed = TRUE;
  return TRUE;
}

// Releasing outside the button cancels the press: the look is restored and no command goes out,
// but the message still counts as used.
BOOL CImageCommandMap::OnLButtonUp(int x, int y) {
  m_pressed = FALSE;
  if (!m_current) return FALSE;
  const HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
  if (::GetCapture() == owner) ::ReleaseCapture();
  CImageCommandButton* button = m_current;
  button->Redraw();
  // Left of the clip edge the button does not show, so a release there gives no command. With the
  // edge at 200 and a button at 300 moved by -150, a release at 180 ends here although the moved
  // rectangle covers it.
  if (button->m_clipMode == 2 && button->m_clipX < button->m_rect.left && x < button->m_clipX) {
    m_highlighted = FALSE;
    return TRUE;
  }
  // The offset is taken off the point instead of added to the rectangle: with an offset of -150, a
  // release at 210 is tested as 360.
  const int px = x - button->m_dx, py = y - button->m_dy;
  if (px >= button->m_rect.left && px < button->m_rect.right && py >= button->m_rect.top &&
      py < button->m_rect.bottom) {
    if (button->m_commandId == 39910 && button->m_toggle == 1) gDrawingToolSwitch = FALSE;
    // Posted, so the command's handler runs after this method is done with the button and may even
    // remove it from the map.
    if (button->m_notifyOwner && button->m_notifyOwner->GetSafeHwnd())
      ::PostMessageW(button->m_notifyOwner->GetSafeHwnd(), button->m_message, button->m_commandId,
                     button->m_param);
  }
  m_highlighted = FALSE;
  return TRUE;
}

// On FALSE the name and rectangle keep their old values.
BOOL ParseSkinButtonSpec(LPCWSTR spec, CString& name, RECT& rect) {
  if (!spec) return FALSE;
  const auto parsed = kv::reader::ParseSkinButtonSpec(spec);
  if (!parsed) return FALSE;
  name = parsed->name.c_str();
  rect = {parsed->rect.left, parsed->rect.top, parsed->rect.right, parsed->rect.bottom};
  return TRUE;
}

// Returns 1 once the plain picture is loaded, even if no button entry can be used, and 0 with the
// map unchanged otherwise.
int LoadImageCommandMapFromSkin(CImageCommandMap* map, LPCWSTR name) {
  if (!map) return 0;
  CIniFile* ini = OpenSkinIniFile(name);
  if (!ini) return 0;
  HBITMAP plain = LoadSkinBitmap(ini->GetString(L"Images", L"Plain", L""));
  HBITMAP pushed = LoadSkinBitmap(ini->GetString(L"Images", L"Pushed", L""));
  HBITMAP over = LoadSkinBitmap(ini->GetString(L"Images", L"Over", L""));
  HBITMAP cleared = LoadSkinBitmap(ini->GetString(L"Images", L"Cleared", L""));
  int width = 0, height = 0;
  // The plain picture is required, as its size limits the button rectangles. Until SetPicture
  // takes them, the bitmaps belong to this function and have to be deleted here.
  if (!plain || !BitmapSize(plain, width, height)) {
    for (HBITMAP b : {plain, pushed, over, cleared})
      if (b) ::DeleteObject(b);
    CloseSkinIniFile(ini);
    return 0;
  }
  map->SetPicture(0, plain);
  if (pushed) map->SetPicture(2, pushed);
  if (over) map->SetPicture(1, over);
  if (cleared) map->SetPicture(3, cleared);

  const int count = kv::reader::SkinSectionLimit(ini->GetInt(L"Buttons", L"NumOfButtons", 0));
  // Indexed by the number in the file, which starts at 1. An entry that is skipped leaves null, so
  // the later numbers still match their sections.
  std::vector<CImageCommandButton*> numbered(size_t(count) + 1, nullptr);
  for (int n = 1; n <= count; ++n) {
    const std::wstring key = kv::reader::SkinSectionName(L"", n).substr(1);  // "NN"
    const CString spec = ini->GetString(L"Buttons", key.c_str(), L"");
    const auto parsed = kv::reader::ParseSkinButtonSpec(std::wstring(spec.GetString(), spec.GetLength()));
    if (!parsed) continue;
    const int id = kv::reader::ProgressControlIdFromName(parsed->name);
    if (id == 0) continue;
    // A rectangle from the file is cut to the pictures; one with nothing left makes no button.
    const auto clipped = kv::reader::ClipButtonRect(parsed->rect, width, height);
    if (!clipped) continue;
    const RECT rect = {clipped->left, clipped->top, clipped->right, clipped->bottom};
    CImageCommandButton* button =
        CImageCommandButton::Create(rect, map->m_buttonOwner, WM_COMMAND, UINT(id), -1);
    numbered[size_t(n)] = button;
    map->AddButton(button);
  }
  // A second pass, because NextButton may name a button with a higher number, which did not exist
  // when the first pass reached this one.
  for (int n = 1; n <= count; ++n) {
    CImageCommandButton* button = numbered[size_t(n)];
    if (!button) continue;
    const std::wstring section = kv::reader::SkinSectionName(L"Button", n);
    const CString type = ini->GetString(section.c_str(), L"Type", L"");
    if (type.CompareNoCase(L"TEXT") == 0) {
      button->m_bold = ini->GetInt(section.c_str(), L"Bold", 0) != 0;
      button->m_italic = ini->GetInt(section.c_str(), L"Italic", 0) != 0;
      const CString align = ini->GetString(section.c_str(), L"Align", L"");
      if (align.CompareNoCase(L"Center") == 0) {
        // 6 and 2 are the values Draw tests for centred and right-aligned text; any other value
        // puts it at the left.
        button->m_align = 6;
        button->Redraw();
      } else if (align.CompareNoCase(L"Right") == 0) {
        button->m_align = 2;
        button->Redraw();
      }
      const CString color = ini->GetString(section.c_str(), L"Color", L"");
      if (const auto rgb = kv::reader::ParseSkinColor(std::wstring(color.GetString(), color.GetLength())))
        button->m_textColor = COLORREF(*rgb);
      const CString face = ini->GetString(section.c_str(), L"FontName", L"");
      if (!face.IsEmpty()) button->m_faceName = face;
      const int next = ini->GetInt(section.c_str(), L"NextButton", -1);
      // A button can't be its own next one. A number whose entry was skipped gives null, which
      // Draw takes as no next button.
      if (next >= 1 && next <= count && numbered[size_t(next)] != button)
        button->m_next = numbered[size_t(next)];
    } else if (type.CompareNoCase(L"BITMAP") == 0) {
      button->SetImage(LoadSkinBitmap(ini->GetString(section.c_str(), L"Plain", L"")));
      // Without strips DrawLook falls back to drawn edges, so a button with its own picture shows
      // hover and press that way.
      button->m_hoverStrip = button->m_pushedStrip = nullptr;
    }
  }
  CloseSkinIniFile(ini);
  return 1;
}
