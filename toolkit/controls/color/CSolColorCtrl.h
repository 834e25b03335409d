// The colour picker control: one of sixteen picker kinds (by mode) drawn in a child window,
// picking with the left button and telling the parent every change of colour with the
// registered message CSolColorCtrl::g_nMsgColorChanged (wParam the control's window,
// lParam the address of its colour record).
#pragma once

#include <windows.h>

#include <memory>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CWnd.h"

class CDC;
class CPalette;

class CSolColorCtrl : public CWnd {
public:
  enum { kModeCount = 16, kComparisonMode = 15, kNamedModeCount = 15 };

  // The colour record whose address the change message carries.
  struct COLORS {
    COLORREF clrInitial = 0xFFFFFF;
    COLORREF clrCurrent = 0xFFFFFF;
    COLORREF clrPrevious = 0xFFFFFF;
  };

  // The base of the picker kinds (their classes are in CSolColorCtrlKinds.h).
  class any_picker_data_t {
  public:
    virtual ~any_picker_data_t() = default;
    virtual void Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells);
    virtual void Reset() = 0;
    virtual void Paint(CDC& dc, CPalette* pPalette) = 0;
    virtual void OnButtonDown(UINT nFlags, int x, int y) = 0;
    virtual void OnButtonUp(UINT nFlags, int x, int y) = 0;
    virtual void OnDrag(UINT nFlags, int x, int y) = 0;
    virtual void SetOldColor(COLORREF clr);
    virtual void SetColor(COLORREF clr);
    virtual void SetHSL(double hue, double luminance, double saturation);

    int m_nDragMode = 0;
    int m_nWidth = 50, m_nHeight = 50;
    COLORREF m_clr = 0xFFFFFF;
    COLORREF m_clrOld = 0xFFFFFF;
    double m_luminance = 1, m_saturation = 0, m_hue = 0;
  };
  class cell_based_data_t;
  class grayscale_mixer_data_t;
  class rgb_mixer_data_t;
  class cmy_mixer_data_t;
  class diff_data_t;
  class hsl_panel_data_t;
  class hsl_basic_hue_data_t;
  class hsl_roller_data_t;
  class xyz_plain_data_t;
  class rgb_cube_data_t;
  class cmy_cube_data_t;

  explicit CSolColorCtrl(int nMode = 0);
  ~CSolColorCtrl() override;

  static UINT g_nMsgColorChanged;

  // The display name of modes 0..14 (each beginning with a blank); empty for other modes.
  static void GetModeName(CString& strName, int nMode);

  void SetColor(COLORREF clr, BOOL bNotify);
  void ResetPickers();
  void ApplyLayout(BOOL bKeepCells);
  void SetTracking(BOOL bTracking);
  virtual void NotifyColorChanged();

  any_picker_data_t* GetPicker(int nMode) const;
  any_picker_data_t* GetActivePicker() const { return GetPicker(m_nMode); }

  int m_nMode;
  BYTE m_bTracking;
  COLORS m_colors;

protected:
  void PreSubclassWindow() override;

  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnCancelMode();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg LRESULT OnQueryNewPalette(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPaletteChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  // Only the left button picks: these reach no default handling.
  afx_msg void OnKeyUp(UINT, UINT, UINT) {}
  afx_msg void OnLButtonDblClk(UINT, CPoint) {}
  afx_msg void OnMButtonDblClk(UINT, CPoint) {}
  afx_msg void OnMButtonDown(UINT, CPoint) {}
  afx_msg void OnMButtonUp(UINT, CPoint) {}
  afx_msg void OnRButtonDblClk(UINT, CPoint) {}
  afx_msg void OnRButtonDown(UINT, CPoint) {}
  afx_msg void OnRButtonUp(UINT, CPoint) {}

private:
  // The change test after every mouse step; FALSE when the window went away meanwhile.
  BOOL CheckColorChange();

  std::unique_ptr<any_picker_data_t> m_pickers[kModeCount];

  DECLARE_MESSAGE_MAP()
};
