// The toolkit's modal dialog for a custom colour: a large picker whose colour model the
// combo box chooses, a comparison picker (new over initial) and three groups of fields
// (RGB, HSL, CMY) with spin controls, all kept in step.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CComboBox.h"
#include "platform/mfc/window/CEdit.h"
#include "platform/mfc/window/CSpinButtonCtrl.h"
#include "toolkit/controls/color/CSolColorCtrl.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"

class CSolColorDlg : public CSolResizableDialog {
public:
  CSolColorDlg(COLORREF clrInitial, COLORREF clrCurrent, CWnd* pParentWnd = nullptr);
  ~CSolColorDlg() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  void SyncControls(COLORREF clr, BOOL bWriteRGB, BOOL bWriteCMY, BOOL bWriteHSL);

  COLORREF m_clrInitial;
  COLORREF m_clrNew;
  CString m_strCaption;

  CSpinButtonCtrl m_spins[9];
  CEdit m_edits[9];
  CComboBox m_comboMode;
  BYTE m_bInitialized;
  BYTE m_bUpdating;
  HICON m_hIcon;
  CSolColorCtrl m_pickerMain;
  CSolColorCtrl m_pickerCompare;

protected:
  afx_msg void OnPaint();
  afx_msg LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnSelEndOkMode();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnChangeRgb();
  afx_msg void OnChangeHsl();
  afx_msg void OnChangeCmy();

private:
  // Reads a group's three fields; FALSE (after the range message, with the focus on the
  // field) when one is not a number in 0..255.
  BOOL ReadGroup(const int (&ids)[3], int (&values)[3]);
  void SetField(int nID, int nValue);

  DECLARE_MESSAGE_MAP()
};
