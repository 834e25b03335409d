// The self-drawn list: laid over a list-box field, or opened by a drop-down box below (or beside)
// it. Items are drawn through a content model at one size through the turned transform into an
// off-screen bitmap; the rules of placement, slots, hit tests and selection are TB_ListModel's.
#pragma once

#include <windows.h>

#include <string>

#include "layers/textbox/TB_GdiMeasurer.h"
#include "layers/textbox/TB_ListModel.h"
#include "layers/textbox/TB_TextPainter.h"
#include "platform/mfc/window/CWnd.h"

class TB_Combo;

// Codes between the list and its box.
constexpr WPARAM kTextBoxListChoice = 225;
constexpr WPARAM kTextBoxListClose = 256;

class TB_List : public CWnd {
public:
  TB_List();
  ~TB_List() override;

  BOOL CreateList(CWnd* parent, LPCWSTR name = L"TextList", UINT id = 30001);
  void ResetContent();
  int AddItem(const std::u16string& text, bool selected);
  int ShowAt(int top);
  int SelectItem(int index);
  int GetSelItems(int* out, int max) const;
  int GetTopIndex() const { return model.GetTopIndex(); }
  int GetFirstSel() const { return model.GetFirstSel(); }
  void Redraw();

  BOOL PreTranslateMessage(MSG* msg) override;

  TB_ListModel model;
  TB_FontDesc logFont;
  COLORREF textColor = 0;
  COLORREF backColor = 0xFFFFFF;
  COLORREF selTextColor = 0xFFFFFF;
  COLORREF selBackColor = 0x491E00;
  COLORREF borderColor = 0;
  TB_Combo* owner = nullptr;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* next);
  DECLARE_MESSAGE_MAP()

  void Apply(const TB_ListStep& step);
  void PaintItems(HDC dc);
  void PaintArrow(HDC dc, const TB_Rect& band, bool up);
  void NotifyParent();

  TB_GdiMeasurer measurer;
  TB_Text content;
  TB_TextPainter painter;
  HBITMAP backBuffer = nullptr;
};
