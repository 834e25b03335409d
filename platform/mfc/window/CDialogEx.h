// A dialog with its own background colour, used for the controls' backgrounds too.
#pragma once

#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/window/CDialog.h"

class CDialogEx : public CDialog
{
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx();
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialogEx(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialogEx() override;

    void SetBackgroundColor(COLORREF color, BOOL bRepaint = TRUE);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

protected:
    CBrush m_brBkgr;

    DECLARE_MESSAGE_MAP()
};
