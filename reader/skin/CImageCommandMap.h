// Picture buttons without windows of their own: rectangles of a skinned window whose normal look
// is part of the window's background, with hover, pushed and cleared looks copied from pictures
// of the window's size, an own picture and a caption. A click posts the button's message to its
// notify owner. The map routes the owner's mouse messages to its buttons and paints them.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CFont.h"

class CDC;
class CWnd;

class CImageCommandButton {
public:
  virtual ~CImageCommandButton();

  static CImageCommandButton* Create(const RECT& rect, CWnd* owner, UINT message, UINT commandId,
                                     int toggleValue);

  void SetCaption(LPCWSTR text);
  CFont* CreateCaptionFont(CWnd* window);
  // Takes the picture (deleting the previous one); a handle whose size can't be read is deleted
  // and the button keeps none (FALSE).
  BOOL SetImage(HBITMAP bitmap);

  void Draw(CDC* dc);
  void DrawHover(CDC* dc);
  void DrawPressed(CDC* dc);
  void ShowPressed(CWnd* window = nullptr);
  void Redraw(CWnd* window = nullptr);
  BOOL HitTest(int x, int y) const;
  // The rectangle moved by the offsets.
  RECT MovedRect() const;

  RECT m_rect{};
  int m_dx = 0, m_dy = 0;
  BOOL m_visible = TRUE;
  BOOL m_enabled = TRUE;
  CString m_caption;
  int m_align = 0;  // 0 left, 2 right, 6 centre
  HBITMAP m_image = nullptr;
  int m_imageWidth = 0, m_imageHeight = 0;
  HBITMAP m_hoverStrip = nullptr, m_pushedStrip = nullptr, m_clearedStrip = nullptr;  // the map's
  CFont m_font;
  CWnd* m_paintOwner = nullptr;
  CWnd* m_notifyOwner = nullptr;
  UINT m_message = 0;
  UINT m_commandId = 0;
  LPARAM m_param = 0;
  CImageCommandButton* m_next = nullptr;
  BOOL m_bold = FALSE, m_italic = FALSE;
  COLORREF m_textColor = CLR_INVALID;
  CString m_faceName;
  int m_toggle = 0;
  int m_clipMode = 0, m_clipX = -1, m_clipY = -1;

private:
  CImageCommandButton() = default;
  void DrawEdges(CDC* dc, bool pressed);
  void DrawLook(CDC* dc, HBITMAP strip, bool pressed);
};

class CImageCommandMap {
public:
  explicit CImageCommandMap(CWnd* owner);
  virtual ~CImageCommandMap();
  CImageCommandMap(const CImageCommandMap&) = delete;
  CImageCommandMap& operator=(const CImageCommandMap&) = delete;

  int AddButton(CImageCommandButton* button);
  void RemoveAll();
  // Kind 1 the hover picture, 2 the pushed one, from a bitmap file; the buttons that held the
  // one replaced are handed the new one. FALSE when the file gives no bitmap (the old one stays).
  BOOL LoadStateBitmap(int kind, LPCWSTR path);
  // Takes a picture as the map's plain (0), hover (1), pushed (2) or cleared (3) picture,
  // deleting the one it replaces and handing it to the buttons that held that one.
  void SetPicture(int kind, HBITMAP bitmap);
  HBITMAP Picture(int kind) const;
  // Forgets the plain picture without deleting it (its new owner deletes it).
  HBITMAP DetachPlain();

  CImageCommandButton* ButtonFromPoint(int x, int y) const;
  CImageCommandButton* FindButton(UINT message, UINT commandId) const;
  void SetOffset(int clipMode, int clipX, int clipY, int dx, int dy);
  void DrawAll(CDC* dc);

  BOOL OnMouseMove(int x, int y);
  BOOL OnLButtonDown(int x, int y);
  BOOL OnLButtonUp(int x, int y);

  int Count() const { return int(m_buttons.size()); }
  CImageCommandButton* Button(int index) const { return m_buttons[size_t(index)]; }
  CImageCommandButton* Current() const { return m_current; }
  BOOL IsPressed() const { return m_pressed; }
  BOOL IsHighlighted() const { return m_highlighted; }

  CWnd* m_owner;
  CWnd* m_buttonOwner;

private:
  void PaintHover(CImageCommandButton* button);

  std::vector<CImageCommandButton*> m_buttons;
  CImageCommandButton* m_current = nullptr;
  BOOL m_pressed = FALSE;
  BOOL m_highlighted = FALSE;
  HBITMAP m_pictures[4] = {};
  int m_clipMode = 0, m_clipX = -1, m_clipY = -1;
};

// "name, x, y, width, height": TRUE with the name and rectangle when all five parts are there.
BOOL ParseSkinButtonSpec(LPCWSTR spec, CString& name, RECT& rect);
// Fills the map from a skin button-map file: 1 when its [Images] "Plain" picture loaded, else 0.
int LoadImageCommandMapFromSkin(CImageCommandMap* map, LPCWSTR name);

// The application's drawing-tool switch that the colouring button (39910, toggle 1) clears.
extern BOOL gDrawingToolSwitch;
