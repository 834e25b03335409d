/*
 * Holds the state of one print job, keeping the page range in the print dialog's own structure, so
 * m_pPD must not be null when a page method runs.
 */
#include "platform/mfc/window/CPrintInfo.h"

#include "platform/mfc/window/CFileDialog.h"

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)), m_bDocObject(FALSE),
      m_bPreview(FALSE), m_bDirect(FALSE), m_bContinuePrinting(TRUE), m_nCurPage(1), m_nNumPreviewPages(0),
      m_lpUserData(nullptr), m_rectDraw(0, 0, 0, 0)
{
    SetMinPage(1);
    // The page fields are 16 bits wide, so this is the highest page they can hold.
    SetMaxPage(0xFFFF);
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo()
{
    // The context is deleted first, while the dialog holding its handle still exists.
    if (m_pPD && m_pPD->m_pd.hDC) {
        ::DeleteDC(m_pPD->m_pd.hDC);
        m_pPD->m_pd.hDC = nullptr;
    }
    delete m_pPD;
}

void CPrintInfo::SetMinPage(UINT nMinPage)
{
    m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage);
}
void CPrintInfo::SetMaxPage(UINT nMaxPage)
{
    m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage);
}
UINT CPrintInfo::GetMinPage() const
{
    return m_pPD->m_pd.nMinPage;
}
UINT CPrintInfo::GetMaxPage() const
{
    return m_pPD->m_pd.nMaxPage;
}
UINT CPrintInfo::GetFromPage() const
{
    return m_pPD->m_pd.nFromPage;
}
UINT CPrintInfo::GetToPage() const
{
    return m_pPD->m_pd.nToPage;
}
UINT CPrintInfo::GetOffsetPage() const
{
    // Zero-based: page 5 of a job starting at 3 gives 2.
    return m_nCurPage - GetFromPage();
}
