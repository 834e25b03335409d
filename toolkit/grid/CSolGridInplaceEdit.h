// The single-line edit control a grid cell puts over itself while its text is edited in place.
// It asks the cell (and through the cell's hooks the grid) about every message, every
// pre-translated message and every change of its text; Enter, the loss of the focus and an
// arrow key that leaves the text towards a neighbouring data cell commit; Escape, the
// deactivation of the application and WM_CANCELMODE cancel. At the end the cell receives the
// last accepted text exactly once, whichever way the end comes, and the editor destroys its
// window and deletes itself.
#pragma once

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CEdit.h"
#include "toolkit/grid/CSolGridBaseWnd.h"

class CSolGridCell;
class CSolGridWnd;

class CSolGridInplaceEdit : public CEdit {
  DECLARE_DYNAMIC(CSolGridInplaceEdit)
public:
  enum : BYTE {
    kEnding = 0x1,     // the end has begun: nothing completes the cell again
    kVerifying = 0x2,  // a key or character is being verified
    kCreating = 0x4,   // the window is being created
    kBorder = 0x8,     // a dark frame around the editor
  };

  CSolGridInplaceEdit(CSolGridWnd& wndGrid, CSolGridCell& cell, LONG nVisibleColNo, LONG nVisibleRowNo,
                      LONG nColNo, LONG nRowNo, INT nColType, INT nRowType, const RECT& rcCellExtra,
                      const RECT& rcCell, const RECT& rcEditor, LONG nLastEditedColNo, LONG nLastEditedRowNo);
  ~CSolGridInplaceEdit() override;

  // Makes and shows the window; on failure the object has deleted itself.
  virtual BOOL Create();
  // The cell receives the previous text (and saves it with bSaveChanges), then the window
  // goes and the object with it. Marks the end first, so that the focus loss of the
  // destruction completes nothing again.
  virtual void CompleteEdit(BOOL bSaveChanges);
  virtual BOOL VerifyText(LPCWSTR lpszTextInitial, LPCWSTR lpszTextPrevious, CString& strTextNew, BOOL bEnd);

  void EndEdit(BOOL bSaveChanges);
  BOOL CheckText(BOOL bEnd);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) override;

  const CRect& GetMargins() const { return m_rcMargins; }
  BYTE GetFlags() const { return m_nFlags; }
  // The position as a hit record, for the cell's hooks.
  GridHitTestRecord Position() const;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  LRESULT VerifiedChange(UINT message, WPARAM wParam, LPARAM lParam);
  bool ArrowLeavesText(UINT nKey);

  CSolGridWnd* m_pWndGrid;
  CSolGridCell* m_pCell;
  LONG m_nVisibleColNo, m_nVisibleRowNo, m_nColNo, m_nRowNo;
  INT m_nColType, m_nRowType;
  CRect m_rcCellExtra, m_rcCell, m_rcEditor;
  LONG m_nLastEditedColNo, m_nLastEditedRowNo;
  CRect m_rcMargins;
  HFONT m_hFont;
  CString m_strTextPrevious;
  CString m_strTextInitial;
  COLORREF m_clrBack;
  COLORREF m_clrBrush;
  HBRUSH m_hBrush;
  COLORREF m_clrText;
  BYTE m_nFlags;
};
