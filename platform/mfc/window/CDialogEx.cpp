/*
 * Paints a dialog and its static and button controls with one brush that the object owns.
 * SetBackgroundColor replaces the brush, and both message handlers test for it on each call,
 * falling back to CDialog while there is none.
 */
#include "platform/mfc/window/CDialogEx.h"

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CDC.h"

IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDialogEx::CDialogEx() = default;
CDialogEx::CDialogEx(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}
CDialogEx::CDialogEx(LPCWSTR lpszTemplateName, CWnd* pParentWnd) : CDialog(lpszTemplateName, pParentWnd) {}
CDialogEx::~CDialogEx() = default;

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL bRepaint)
{
    // The old brush goes first; a color of -1 then leaves none, which brings back the default
    // background.
    m_brBkgr.DeleteObject();
    if (color != COLORREF(-1))
        m_brBkgr.CreateSolidBrush(color);
    if (bRepaint && m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
}

BOOL CDialogEx::OnEraseBkgnd(CDC* pDC)
{
    if (m_brBkgr.GetSafeHandle() && pDC) {
        CRect rect;
        GetClientRect(&rect);
        pDC->FillRect(&rect, &m_brBkgr);
        return TRUE;
    }
    return CDialog::OnEraseBkgnd(pDC);
}

HBRUSH CDialogEx::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (m_brBkgr.GetSafeHandle() &&
        (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN)) {
        // Without this, text would be drawn on a box in the DC's own background color.
        if (pDC)
            pDC->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(m_brBkgr.GetSafeHandle());
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
