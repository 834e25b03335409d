/*
 * Covers the page window with a strip of page cards and takes it down again. CreateList fills the
 * dialog with the strip once a book and a page window are set. A chosen page, the close button,
 * Cancel and the close box all end in CloseStrip, which tells the page window and then destroys
 * the dialog. PostNcDestroy may delete the object, so no member may be used after CloseStrip.
 */
#include "reader/CFullScreenThumbnailDlg.h"

#include "book/CPDFBook.h"
#include "panels/CThumbnailListCtrlLibraryEx.h"
#include "reader/CFullScreenWnd.h"
#include "shell/AppFolders.h"
#include "shell/AppGlobals.h"

BEGIN_MESSAGE_MAP(CFullScreenThumbnailDlg, CModelessDlg)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_MESSAGE(kOverviewPageChosen, OnPageChosen)
END_MESSAGE_MAP()

CFullScreenThumbnailDlg::CFullScreenThumbnailDlg(CWnd* parent)
    : CModelessDlg(kOverviewTemplate, parent, 1, 0) {}

CFullScreenThumbnailDlg::~CFullScreenThumbnailDlg() {
  if (m_pList) {
    if (m_pList->m_hWnd) m_pList->DestroyWindow();
    delete m_pList;
    m_pList = nullptr;
  }
}

BOOL CFullScreenThumbnailDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  // The parent's whole client area, at its client origin.
  if (CWnd* parent = GetParent(); parent && parent->m_hWnd) {
    RECT client;
    parent->GetClientRect(&client);
    POINT origin = {0, 0};
    parent->ClientToScreen(&origin);
    SetWindowPos(nullptr, origin.x, origin.y, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Without the two flags a change of size does not invalidate the whole client area. Class styles
  // are shared, so other windows of this class in the process are affected too.
  const ULONG_PTR style = ::GetClassLongPtrW(m_hWnd, GCL_STYLE);
  ::SetClassLongPtrW(m_hWnd, GCL_STYLE, LONG_PTR(style & ~ULONG_PTR(CS_HREDRAW | CS_VREDRAW)));
  SetWindowText(L"전체보기");
  return TRUE;
}

void CFullScreenThumbnailDlg::CreateList() {
  if (!m_pPageWnd || !m_pBook || !m_hWnd || m_pList) return;
  m_pList = new CThumbnailListCtrlLibraryEx;
  // The content folder the program was started from when start-up named none.
  if (gContentFolder.IsEmpty()) m_pList->SetImageFolder(GetContentFolder() + L"thumbnail");
  RECT first = m_pBook->GetPageLayoutRect(1);
  // A first page wider than tall, say 800 x 600, switches the strip to cell size 240.
  if (first.right - first.left > first.bottom - first.top) m_pList->SetCellSize(240, TRUE);
  m_pList->m_pOwner = this;
  m_pList->m_bMultiColumn = TRUE;
  m_pList->m_closeStrip = [this] { CloseStrip(); };
  RECT client;
  GetClientRect(&client);
  if (!m_pList->Create(nullptr, L"Tavro_Thumbnail", WS_CHILD, client, this, kOverviewListId)) {
    delete m_pList;
    m_pList = nullptr;
    return;
  }
  m_pList->SetBook(m_pBook);
  m_pList->ShowWindow(SW_SHOW);
}

void CFullScreenThumbnailDlg::CloseStrip() {
  if (!m_hWnd) return;
  if (m_pPageWnd && m_pPageWnd->m_hWnd) {
    ++closeNotices;
    // Sent while the window still exists, because DestroyWindow leads to PostNcDestroy and its
    // cleanup.
    m_pPageWnd->SendMessage(kReaderOverviewClosed, 1, 0);
  }
  DestroyWindow();
}

void CFullScreenThumbnailDlg::OnClose() { CloseStrip(); }

void CFullScreenThumbnailDlg::OnSize(UINT type, int cx, int cy) {
  CModelessDlg::OnSize(type, cx, cy);
  // The strip keeps covering the client area when the frame around it changes.
  if (m_pList && m_pList->m_hWnd && cx > 0 && cy > 0)
    m_pList->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CFullScreenThumbnailDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == kOverviewCloseButton || id == IDCANCEL) {
    CloseStrip();
    return TRUE;
  }
  return CModelessDlg::OnCommand(wParam, lParam);
}

LRESULT CFullScreenThumbnailDlg::OnPageChosen(WPARAM page, LPARAM) {
  // Page zero or a negative number closes the overview without moving the book.
  if (m_pBook && int(page) > 0) m_pBook->GoToPage(int(page), true);
  CloseStrip();
  return 1;
}

void CFullScreenThumbnailDlg::PostNcDestroy() {
  CFullScreenWnd::overviewShown = false;
  if (m_pList) {
    if (m_pList->m_hWnd && ::IsWindow(m_pList->m_hWnd)) m_pList->DestroyWindow();
    delete m_pList;
    m_pList = nullptr;
  }
  // With a page window set, the dialog deletes itself here; otherwise its creator has to. The list
  // pointer is cleared above so that the destructor does not free it again.
  if (m_pPageWnd) {
    if (m_pPageWnd->overviewWnd == this) m_pPageWnd->overviewWnd = nullptr;
    delete this;
  }
}
