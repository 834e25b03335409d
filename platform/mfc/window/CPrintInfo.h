// What a view's print protocol carries from one call to the next: the print dialog with its page
// range and the printer context it returned, whether the print runs without a dialog (m_bDirect),
// the page being printed, its drawing rectangle, and whether to go on (m_bContinuePrinting).
#pragma once

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/base/CString.h"

class CPrintDialog;

struct CPrintInfo
{
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage);
    void SetMaxPage(UINT nMaxPage);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    UINT GetFromPage() const;
    UINT GetToPage() const;
    UINT GetOffsetPage() const;

    // Owned: a default dialog (all pages, copies through the DEVMODE, no selection) until a view
    // puts its own in place (deleting this one).
    CPrintDialog* m_pPD;
    BOOL m_bDocObject;
    BOOL m_bPreview;
    BOOL m_bDirect;
    BOOL m_bContinuePrinting;
    UINT m_nCurPage;
    UINT m_nNumPreviewPages;
    CString m_strPageDesc;
    LPVOID m_lpUserData;
    CRect m_rectDraw;
};
