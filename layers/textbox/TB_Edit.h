// The viewer's own in-place text editor: a transparent child window laid over a box on the
// page. Its text lives in a content model laid out in the owner's units (tenths of a point or
// pixels) and is mapped to the window with a scale and a rotation in quarter turns, so that it
// looks as it will on the page. Keys, characters, the input method, the mouse and the edit
// commands go through the editor's rules (TB_EditCore); the edit ends with code 213 to the
// parent (focus loss, Enter in a single line, Esc).
#pragma once

#include <windows.h>

#include <string>

#include "layers/textbox/TB_EditCore.h"
#include "layers/textbox/TB_EditGeometry.h"
#include "layers/textbox/TB_GdiMeasurer.h"
#include "layers/textbox/TB_ImeSource.h"
#include "layers/textbox/TB_TextPainter.h"
#include "platform/mfc/window/CScrollBar.h"
#include "platform/mfc/window/CWnd.h"

class CDC;
namespace Gdiplus {
class PrivateFontCollection;
}  // namespace Gdiplus

// The notification the in-place controls send their parent (wParam the code).
constexpr UINT kTextBoxNotify = WM_USER + 100;
constexpr WPARAM kTextBoxEditEnded = 213;

class TB_Edit : public CWnd {
public:
  TB_Edit(const TB_FontDesc* font, uint32_t flags);
  ~TB_Edit() override;

  // CWnd::Create with the editor's class: a child of parent with the given name and id.
  BOOL CreateEditor(CWnd* parent, const RECT& rect, LPCWSTR name = L"TB_TextEdit", UINT id = 30000);

  int SetText(const std::u16string& text);
  void SetFontName(const TB_FontDesc& font);
  void SetAlignment(uint32_t flags);
  COLORREF SetTextColor(COLORREF colour);
  COLORREF SetBackColor(COLORREF colour);
  void Layout(const RECT& contentRect);
  void SetPageRect(const RECT& rect);
  void SetRotation(int degrees);
  TB_Rect GetTextFrameRect() const;
  TB_Rect ContentToWindow(const TB_Rect& r) const { return geometry.ContentToWindow(r); }
  void InvalidateArea(int dx, int dy, BOOL updateNow, const RECT* rect);

  virtual int GetTextLength();
  virtual void DeleteChar(int key);
  virtual void EnableErase(BOOL enable) { eraseEnabled = enable; }
  virtual BOOL SendsEnterAsChar() { return TRUE; }
  virtual std::u16string GetText();
  virtual void UpdateCaret(BOOL scroll);
  virtual void PaintContent(CDC* dc);

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // The selection as the clipboard gets it; the count of characters copied.
  int CopySelection();
  void RefreshAfterEdit(int code, int index);
  int UpdateScrollBar();
  BOOL ScrollTo(int position);

  TB_GdiMeasurer measurer;
  TB_EditCore core;
  TB_Text* content;
  TB_EditGeometry geometry;
  TB_ImeSource* ime = TB_Imm32Source::Instance();
  int caretWidth = 0, caretHeight = 0;
  COLORREF textColor = 0;
  COLORREF backColor = (COLORREF)-1;
  COLORREF borderColor = 0;
  int borderWidth = 0;
  int fontSize = 0;
  HBRUSH backBrush = nullptr;
  BOOL tracking = FALSE;
  int dragAnchor = -1;
  CScrollBar* activeScrollBar = nullptr;
  CScrollBar* horzScrollBar = nullptr;
  CScrollBar* vertScrollBar = nullptr;
  BOOL eraseEnabled = FALSE;
  BOOL fitFrameToText = FALSE;
  BOOL showFrame = FALSE;
  RECT frameRect = {};
  // Drawing the text with GDI+ (at the opacity alpha, 0 to 255) in a face of the editor's own
  // fonts: NanumGothic.TTF and NanumMyeongjo.TTF of the resources folder, added privately.
  BOOL useGdiplus = FALSE;
  int alpha = 255;
  Gdiplus::PrivateFontCollection* fontCollection = nullptr;
  // The family the GDI+ drawing asks for: the description's face when the collection holds it,
  // else the collection's first family (empty when the collection has none).
  std::wstring GdiplusFamilyName() const;

protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT c, UINT repeat, UINT flags);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg LRESULT OnImeStartComposition(WPARAM, LPARAM);
  afx_msg LRESULT OnImeComposition(WPARAM, LPARAM flags);
  afx_msg LRESULT OnImeEndComposition(WPARAM, LPARAM);
  afx_msg LRESULT OnImePassOn(WPARAM, LPARAM);
  afx_msg void OnCopy();
  afx_msg void OnCut();
  afx_msg void OnPaste();
  afx_msg void OnSelectAll();
  afx_msg void OnUndo();
  afx_msg void OnRedo();
  afx_msg void OnCollapse();
  DECLARE_MESSAGE_MAP()

  // The step's repaint, caret and selection highlight.
  void Apply(const TB_EditStep& step, BOOL scrollCaret);
  void ScrollBy(int code, int trackPos);
  void SelectAt(CPoint point, int anchor);
  void NotifyParent();
  int HitTestChar(int x, int y) const;
  friend class TB_BoxSelectTracker;

  TB_TextPainter painter;

private:
  void PaintGdiplus(HDC dc);
};
