/*
 * Runs a word search over the open book and lists its hits by page. OnStart hands the find tool to
 * a worker, which fills the tool's hit list under its lock; OnTimer polls that list on the
 * window's thread and turns new hits into rows until no job is left and no hit waits.
 * m_nRowsConsumed is the index of the next hit to take, so it is reset together with the rows.
 * Choosing a row leads back through its item data to the hit, which becomes the book's text
 * selection. Workers must be stopped before the tool's hits are cleared or the tool is deleted.
 */
#include "panels/CSearchView.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "panels/COutlineView.h"
#include "panels/PanelsResource.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CDataExchange.h"
#include "reader/rules/PopupRules.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "reader/skin/SkinFiles.h"
#include "services/settings/CIniFile.h"
#include "shell/AppSettings.h"
#include "shell/EngineSetup.h"
#include "shell/WindowHelpers.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/WordSearcher.h"

using namespace kv::panels;

namespace {

// The worker's posted message carries the same id as the real timer, so OnTimer treats both alike
// as long as a poll is armed.
const UINT_PTR kPollTimer = 1014;
const UINT kBookSelectionCode = 4;
// The panel posts this code to itself after adding rows, and OnBookNotify answers it by fitting
// the columns.
const UINT kFitColumnsCode = 34;
const UINT kGotoPageCommand = 32801;
// How long one poll may turn hits into rows, and how soon the next one follows while hits wait.
// The tick count moves in steps of up to 16 ms and letting the list redraw again costs some
// 15 to 30 ms more, so that a poll stays well under 100 ms.
const ULONGLONG kPollBudgetMs = 20;
const UINT kCatchUpInterval = 10;

// The search worker's end, on its thread: the panel polls at once (a panel gone by then, or a
// poll already disarmed, lets the message pass).
void PollNow(void* window) { ::PostMessageW(reinterpret_cast<HWND>(window), WM_TIMER, kPollTimer, 0); }

// Faces with Hangul for when the panel's own faces are missing, so that Korean words never show
// as empty boxes.
const wchar_t* const kSearchHangulFaces[] = {L"Malgun Gothic", L"Gulim",        L"Dotum",
                                             L"NanumGothic",   L"NanumSquare",  L"Noto Sans CJK KR",
                                             L"UnDotum",       L"Baekmuk Gulim"};

// A missing or empty resource string gives the built-in English text.
CString SearchString(UINT id, const wchar_t* fallback) {
  CString text = LoadResString(id);
  return text.IsEmpty() ? CString(fallback) : text;
}

std::wstring Wide(const CString& text) { return std::wstring(text.GetString(), size_t(text.GetLength())); }

// The face when it is installed, else the first installed face with Hangul, else the face (the
// system then chooses).
CString InstalledFace(const wchar_t* face) {
  LOGFONTW found = {};
  if (FindFontFamily(face, &found)) return face;
  for (const wchar_t* candidate : kSearchHangulFaces)
    if (FindFontFamily(candidate, &found)) return found.lfFaceName;
  return face;
}

SearchStrings LoadSearchStrings() {
  SearchStrings s;
  s.words = Wide(SearchString(IDS_SEARCH_WORDS, L"%d words"));
  s.completedNone = Wide(SearchString(IDS_SEARCH_COMPLETED_NONE, L"Completed - No matching word"));
  s.stoppedNone = Wide(SearchString(IDS_SEARCH_STOPPED_NONE, L"Stoped - No matching word"));
  s.stopped = Wide(SearchString(IDS_SEARCH_STOPPED, L"Stoped - %d pages found"));
  s.completed = Wide(SearchString(IDS_SEARCH_COMPLETED, L"Completed - %d pages found"));
  s.searching = Wide(SearchString(IDS_SEARCH_SEARCHING, L"Searching - %d pages found"));
  return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSearchView, CModelessDlg)
ON_COMMAND(IDC_SEARCH_START, OnStart)
ON_COMMAND(IDC_SEARCH_STOP, OnStop)
ON_COMMAND(IDC_SEARCH_CLEAR, OnClear)
ON_COMMAND(ID_SEARCH_MATCH_CASE, OnMatchCase)
ON_UPDATE_COMMAND_UI(ID_SEARCH_MATCH_CASE, OnUpdateMatchCase)
ON_COMMAND(ID_SEARCH_WHOLE_WORDS, OnWholeWords)
ON_UPDATE_COMMAND_UI(ID_SEARCH_WHOLE_WORDS, OnUpdateWholeWords)
ON_WM_TIMER()
ON_NOTIFY(NM_CLICK, IDC_SEARCH_LIST, OnResultClick)
ON_NOTIFY(NM_DBLCLK, IDC_SEARCH_LIST, OnResultDblClk)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_WM_SETFOCUS()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSearchView::CSearchView(CWnd* pParent, UINT templateId)
    : CModelessDlg(templateId, pParent, kv::reader::kPopupCloseFlag, 5), m_edit(this, IDC_SEARCH_START) {}

CSearchView::~CSearchView() {
  // The jobs work on the find tool, so they must have ended before it is deleted.
  StopSearchers();
  delete m_pFindTool;
  m_pFindTool = nullptr;
}

void CSearchView::DoDataExchange(CDataExchange* pDX) {
  CModelessDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEARCH_LABEL, m_label);
  DDX_Control(pDX, IDC_SEARCH_STATUS, m_status);
  DDX_Control(pDX, IDC_SEARCH_START, m_btnStart);
  DDX_Control(pDX, IDC_SEARCH_STOP, m_btnStop);
  DDX_Control(pDX, IDC_SEARCH_EDIT, m_edit);
  DDX_Control(pDX, IDC_SEARCH_LIST, m_list);
}

// Settings are read in layers: registry, then the program skin's Preferences, then the Result
// section of the panel's own skin file. Each read passes the value so far as its default, so a
// missing key changes nothing. With registry 0, skin 1 and no key in the panel's file, the result
// is 1.
void CSearchView::ReadSettings() {
  m_bDisplayOutline = GetRegistryBool(L"SearchView-DisplayOutline", 0);
  m_bDisplayExactOutline = GetRegistryBool(L"SearchView-DisplayExactOutline", 0);
  m_bSyncOutline = GetRegistryBool(L"SearchView-SyncOutline", 0);
  m_strSkinFile.Empty();
  if (CIniFile* skin = OpenSkinIniFile(gSkinFile)) {
    m_strSkinFile = skin->GetString(L"Skin", L"SearchView", L"");
    m_bDisplayOutline = skin->GetInt(L"Preferences", L"SearchView-DisplayOutline", m_bDisplayOutline);
    m_bDisplayExactOutline =
        skin->GetInt(L"Preferences", L"SearchView-DisplayExactOutline", m_bDisplayExactOutline);
    m_bSyncOutline = skin->GetInt(L"Preferences", L"SearchView-SyncOutline", m_bSyncOutline);
    CloseSkinIniFile(skin);
  }
  if (CIniFile* own = OpenSkinIniFile(m_strSkinFile)) {
    m_bDisplayOutline = own->GetInt(L"Result", L"DisplayOutline", m_bDisplayOutline);
    m_bDisplayExactOutline = own->GetInt(L"Result", L"DisplayExactOutline", m_bDisplayExactOutline);
    m_bSyncOutline = own->GetInt(L"Result", L"SyncOutline", m_bSyncOutline);
    CloseSkinIniFile(own);
  }
}

BOOL CSearchView::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  if (HICON icon =
          static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_SEARCH_WINDOW),
                                          IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  m_edit.SetTooltipText(SearchString(IDS_SEARCH_TIP, L"Type a word to search for"));
  ShowRunning(false);
  // This has to come before the columns are set up below, because it finds the name of the panel's
  // own skin file.
  ReadSettings();

  // The controls sit at fixed places: the window grows to hold them.
  CRect client;
  GetClientRect(&client);
  if (client.Width() < 382 || client.Height() < 320) {
    CRect window;
    GetWindowRect(&window);
    // Only the missing part is added: a client of 300 by 320 makes the window 82 pixels wider and
    // no taller.
    const int growX = std::max(0, 382 - client.Width()), growY = std::max(0, 320 - client.Height());
    SetWindowPos(nullptr, 0, 0, window.Width() + growX, window.Height() + growY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The window may have grown, and the list is sized from the client rectangle below.
    GetClientRect(&client);
  }
  SetDlgItemFont(this, IDC_SEARCH_LABEL, m_labelFont, 18, FW_BOLD,
                 InstalledFace(L"KoPub\xB3CB\xC6C0\xCCB4 Bold"));
  SetDlgItemFont(this, IDC_SEARCH_STATUS, m_statusFont, 16, FW_NORMAL,
                 InstalledFace(L"KoPub\xB3CB\xC6C0\xCCB4 Medium"));
  SetDlgItemFont(this, IDC_SEARCH_EDIT, m_editFont, 18, FW_NORMAL,
                 InstalledFace(L"KoPub\xB3CB\xC6C0\xCCB4 Medium"));
  // The list's font must be set before TextWidth measures the page column, or the column would be
  // fitted to another font.
  SetDlgItemFont(this, IDC_SEARCH_LIST, m_listFont, 16, FW_NORMAL,
                 InstalledFace(L"KoPub\xB3CB\xC6C0\xCCB4 Medium"));
  m_label.SetWindowPos(nullptr, 8, 23, 70, 26, SWP_NOZORDER | SWP_NOACTIVATE);
  m_edit.SetWindowPos(nullptr, 82, 20, 254, 26, SWP_NOZORDER | SWP_NOACTIVATE);
  m_status.SetWindowPos(nullptr, 82, 58, 280, 26, SWP_NOZORDER | SWP_NOACTIVATE);
  // The list takes what is left below the status line, with 10 pixels free at the sides and the
  // bottom: a 400 by 320 client gives it 380 by 220.
  m_list.SetWindowPos(nullptr, 10, 90, client.Width() - 20, client.Height() - 100,
                      SWP_NOZORDER | SWP_NOACTIVATE);
  const CString pictures = Pictures();
  // Without their pictures the buttons keep their captions, in the same place.
  if (!SetSkinButtonImages(m_btnStart, 344, pictures + L"btn_popup_search_nor.png",
                           pictures + L"btn_popup_search_pre.png", 18, 26, 26, TRUE))
    m_btnStart.SetWindowPos(nullptr, 344, 18, 28, 28, SWP_NOZORDER | SWP_NOACTIVATE);
  // Stop sits exactly where Start does; ShowRunning keeps just one of them visible.
  if (!SetSkinButtonImages(m_btnStop, 344, pictures + L"btn_popup_searchpause_nor.png",
                           pictures + L"btn_popup_searchpause_pre.png", 18, 26, 26, TRUE))
    m_btnStop.SetWindowPos(nullptr, 344, 18, 28, 28, SWP_NOZORDER | SWP_NOACTIVATE);

  // The owner-draw style makes Windows ask for each row through DrawItem, and single selection
  // suits SelectResult, which looks at one selected row.
  m_list.ModifyStyle(0, LVS_OWNERDRAWFIXED | LVS_SINGLESEL);
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  CRect listClient;
  m_list.GetClientRect(&listClient);
  // The sample text stands for a page cell, so the default width follows the font. The panel's
  // skin file may still replace it, and the second column is then worked out from the new value.
  int column0 = searchColumn0Width(m_list.TextWidth(L"M 9999 ", 7));
  int column1 = listClient.Width() - column0;
  CString title0 = SearchString(IDS_SEARCH_PAGE, L"Page"), title1;
  if (CIniFile* own = OpenSkinIniFile(m_strSkinFile)) {
    title0 = own->GetString(L"Result", L"Title0", title0);
    title1 = own->GetString(L"Result", L"Title1", L"");
    column0 = own->GetInt(L"Result", L"ColumnWidth0", column0);
    column1 =
        searchColumn1Width(listClient.Width(), column0, own->GetInt(L"Result", L"ColumnWidth1", column1));
    CloseSkinIniFile(own);
  }
  m_nColumn0Width = column0;
  m_list.InsertColumn(0, title0, LVCFMT_LEFT, column0);
  m_list.InsertColumn(1, title1, LVCFMT_LEFT, column1);
  m_list.ModifyStyle(0, LVS_NOCOLUMNHEADER);
  m_edit.SetFocus();
  // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
  // focus away from the edit.
  return FALSE;
}

INT_PTR CSearchView::DoModal() {
  // The flag is up for the whole modal loop. OnOK, OnCancel and OnClose call EndDialog only while
  // it is set, since that call does not fit a modeless window.
  m_bModalRun = 1;
  const INT_PTR result = CModelessDlg::DoModal();
  m_bModalRun = 0;
  return result;
}

// In a modeless panel OK and Cancel do nothing, so Enter or Escape does not close it.
void CSearchView::OnOK() {
  if (m_bModalRun) EndDialog(IDOK);
}

void CSearchView::OnCancel() {
  if (m_bModalRun) EndDialog(IDCANCEL);
}

BOOL CSearchView::PreTranslateMessage(MSG* pMsg) {
  // Enter in the search edit starts the search (the dialog would make it OK, which does nothing).
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_edit.m_hWnd &&
      pMsg->hwnd == m_edit.m_hWnd) {
    PostMessage(WM_COMMAND, IDC_SEARCH_START, LPARAM(m_edit.m_hWnd));
    return TRUE;
  }
  return CModelessDlg::PreTranslateMessage(pMsg);
}

void CSearchView::ShowRunning(bool running) {
  if (m_btnStart.m_hWnd) {
    m_btnStart.EnableWindow(!running);
    m_btnStart.ShowWindow(running ? SW_HIDE : SW_SHOW);
  }
  if (m_btnStop.m_hWnd) {
    m_btnStop.EnableWindow(running);
    m_btnStop.ShowWindow(running ? SW_SHOW : SW_HIDE);
  }
}

// Asks the jobs to stop and then waits for them. Once it returns, the tool can be cleared, changed
// or deleted without a worker using it.
void CSearchView::StopSearchers() {
  CancelWordSearcherJobs();
  WaitWordSearcherJobs();
}

// The view is notified with 0 before the selection changes and with 1 afterwards; SelectResult
// brackets its change in the same way.
void CSearchView::ClearBookSelection() {
  if (!m_pBook) return;
  CPDFBookView* view = m_pBook->GetBookView();
  if (view) view->NotifySelectionChanged(0);
  m_pBook->ClearTextSelection();
  if (view) view->NotifySelectionChanged(1);
}

// Compares the book's present text service with the one the tool was made for. On a difference it
// switches over, which deletes the tool and clears the rows, and returns false. It also returns
// false when there is no service. After false, callers must give up what they were doing and not
// rely on an earlier tool pointer.
bool CSearchView::ServiceIsCurrent() {
  CTextService* current = m_pBook && m_pBook->IsOpen() ? m_pBook->GetTextService() : nullptr;
  if (current == m_pTextService) return m_pTextService != nullptr;
  SetTextService(current);
  return false;
}

void CSearchView::SetStatusText(const CString& text) {
  if (m_status.m_hWnd) m_status.SetWindowText(text);
}

CString CSearchView::GetStatusText() {
  CString text;
  if (m_status.m_hWnd) m_status.GetWindowText(text);
  return text;
}

void CSearchView::SetBook(CPDFBook* book) {
  if (!m_hWnd) return;
  // Clearing comes before m_pBook changes, because the selection to remove belongs to the old
  // book.
  OnClear();
  StopSearchers();
  m_list.ClearResults();
  m_nRowsConsumed = 0;
  m_pBook = book;
  SetTextService(book && book->IsOpen() ? book->GetTextService() : nullptr);
  // SetTextService returns early when the service is unchanged, so the surviving tool is given the
  // book here.
  if (m_pFindTool) m_pFindTool->book = book;
  if (book && book->IsOpen() && !m_strPendingText.IsEmpty()) Search(m_strPendingText, m_nPendingPage);
}

void CSearchView::SetTextService(CTextService* service) {
  // There is nothing to do for the same service when its tool exists, or when there is no service
  // at all. The same service without a tool goes on, so that one is made.
  if (service == m_pTextService && (m_pFindTool || !service)) return;
  if (m_nTimer) {
    KillTimer(m_nTimer);
    m_nTimer = 0;
  }
  StopSearchers();
  m_list.ClearResults();
  m_nRowsConsumed = 0;
  // The old tool goes only after the timer, the workers and the rows that refer to its hits are
  // gone.
  delete m_pFindTool;
  m_pFindTool = nullptr;
  m_pTextService = service;
  if (service) {
    m_pFindTool = new CTextFindTool(service);
    m_pFindTool->book = m_pBook;
  }
  ShowRunning(false);
}

void CSearchView::SetPendingSearch(const CString& text, int page) {
  m_strPendingText = text;
  m_nPendingPage = page;
}

void CSearchView::Search(const CString& text, int page) {
  if (!m_pBook || !m_pFindTool) return;
  m_strPendingText.Empty();
  m_nPendingPage = 0;
  // A page above 0 makes the selection wait for that page's row; with 0 the first row is selected
  // as soon as there is one.
  m_nSelectPage = page;
  m_bSelectOnArrival = 1;
  m_edit.SetWindowText(text);
  // The start is posted, so it runs from the message loop after this method has returned, just
  // like a click on the button.
  PostMessage(WM_COMMAND, IDC_SEARCH_START, 0);
}

void CSearchView::OnStart() {
  if (!m_pFindTool) return;
  if (!ServiceIsCurrent()) return;
  CString typed;
  m_edit.GetWindowText(typed);
  const std::wstring text = trimSearchText(Wide(typed));
  // The order matters: the worker is stopped first, then rows, counter and hits are emptied. A
  // worker still running could add a hit of the old search to the new list.
  StopSearchers();
  if (m_nTimer) {
    KillTimer(m_nTimer);
    m_nTimer = 0;
  }
  m_list.ClearResults();
  m_nRowsConsumed = 0;
  m_pFindTool->ClearResults();
  ClearBookSelection();
  if (!text.empty()) {
    std::vector<uint16_t> units(text.begin(), text.end());
    // The search takes 16-bit units, and the pushed 0 ends the word.
    units.push_back(0);
    // The worker cuts each page's snippets from the page it searched (no worker runs now), and
    // its end brings the next poll forward, so that "Completed" need not wait for the timer.
    m_pFindTool->pageExtraMaker = m_bDisplayOutline ? nullptr : makeCachedSnippets;
    m_pFindTool->searchEnded = PollNow;
    m_pFindTool->searchEndedContext = reinterpret_cast<void*>(m_hWnd);
    if (StartWordSearch(m_pFindTool, units.data(), m_pBook->GetPageCount())) {
      // m_nTimer stays 0 if the timer cannot be set, and 0 means that no poll is armed.
      m_nTimer = SetTimer(kPollTimer, m_nPollInterval, nullptr) ? kPollTimer : 0;
      ShowRunning(true);
      SetStatusText(searchStatusText(LoadSearchStrings(), SearchPhase::Searching, 0, false, 0, 0).c_str());
    }
  } else {
    SetStatusText(L" ");
  }
  // Hiding and showing the list makes it repaint completely, and UpdateWindow paints the panel at
  // once.
  m_list.ShowWindow(SW_HIDE);
  m_list.ShowWindow(SW_SHOW);
  UpdateWindow();
}

void CSearchView::OnStop() {
  StopSearchers();
  if (m_nTimer) {
    KillTimer(m_nTimer);
    m_nTimer = 0;
  }
  // With the workers stopped the hit list no longer grows, so this fetch, which has no time limit,
  // turns everything found so far into rows. The count in the status is taken after it.
  FetchResults();
  const bool rows = m_list.m_hWnd && m_list.GetItemCount() > 0;
  SetStatusText(
      searchStatusText(LoadSearchStrings(), SearchPhase::Stopped, m_nRowsConsumed, rows, 0, 0).c_str());
  ShowRunning(false);
  // Cleared only now, because the last fetch may still bring the row that is to be selected.
  m_bSelectOnArrival = 0;
  if (m_list.m_hWnd) m_list.Invalidate();
}

void CSearchView::OnClear() {
  StopSearchers();
  if (m_nTimer) {
    KillTimer(m_nTimer);
    m_nTimer = 0;
  }
  // The hits are dropped with the rows: none is turned into a row first.
  m_list.ClearResults();
  m_nRowsConsumed = 0;
  if (m_pFindTool) m_pFindTool->ClearResults();
  ClearBookSelection();
  SetStatusText(L" ");
  ShowRunning(false);
  if (m_list.m_hWnd) m_list.Invalidate();
}

void CSearchView::OnTimer(UINT_PTR nIDEvent) {
  // Lets through the ticks of other timers, and a posted poll that arrives after the search was
  // stopped or cleared.
  if (nIDEvent != m_nTimer || !m_nTimer) {
    Default();
    return;
  }
  // The timer is off while rows are built and is set again below only if work remains, so polls do
  // not pile up.
  KillTimer(m_nTimer);
  m_nTimer = 0;
  // The book replaced its document since: the search went with the tool.
  if (!ServiceIsCurrent()) {
    ShowRunning(false);
    SetStatusText(L" ");
    return;
  }
  // Read before the fetch: a job leaves the list only after its last hit, so a search seen
  // finished here has no hit that the fetch could miss.
  const bool searching = CountWordSearcherJobs() > 0;
  // A poll takes the hits of as many pages as fit its time; the rest follow at once, so that
  // the window keeps answering while many hits arrive.
  const bool caughtUp = FetchSome(kPollBudgetMs);
  const SearchStrings strings = LoadSearchStrings();
  const bool rows = m_list.m_hWnd && m_list.GetItemCount() > 0;
  // Both conditions are needed: the workers may have finished while hits still wait because the
  // time ran out.
  if (!searching && caughtUp) {
    SetStatusText(searchStatusText(strings, SearchPhase::Completed, m_nRowsConsumed, rows, 0, 0).c_str());
    ShowRunning(false);
    m_bSelectOnArrival = 0;
    return;
  }
  // Waiting hits bring the next poll after 10 ms; otherwise the normal interval applies.
  m_nTimer = SetTimer(kPollTimer, caughtUp ? m_nPollInterval : kCatchUpInterval, nullptr) ? kPollTimer : 0;
  const int last = m_pFindTool ? int(m_pFindTool->currentPage) : 0;
  const int count = m_pBook ? m_pBook->GetPageCount() : 0;
  SetStatusText(
      searchStatusText(strings, SearchPhase::Searching, m_nRowsConsumed, rows, last, count).c_str());
}

// Gives an empty title when no outline window exists or no outline item is found for the page.
std::wstring CSearchView::OutlineTitle(int page) {
  COutlineView* outline = COutlineView::s_pCurrent;
  if (!outline || !outline->GetSafeHwnd()) return std::wstring();
  HTREEITEM item = outline->FindItemForPage(page, m_bDisplayExactOutline);
  return item ? Wide(outline->GetTree().GetItemText(item)) : std::wstring();
}

// Turns one hit, meaning a page with its matched ranges, into a page row followed by one row per
// usable snippet. The item data of each row encodes the hit index, and for snippets the range
// index too, which SelectResult decodes. Returns the page row's index, negative if it could not be
// added. With outline titles switched on, only the page row is made.
int CSearchView::AddHitRows(int hitIndex, CTextSelection* hit, CTextFindTool::PageExtra* extra, HDC measure) {
  const int page = hit->pageNumber;
  wchar_t label[10];
  memset(label, 0, sizeof label);
  if (m_pBook) m_pBook->GetPageLabel(page, label, 10);
  // Ends the label even if all ten characters were filled.
  label[9] = 0;
  const std::wstring pageText = searchPageText(page, label);
  const int ranges = hit->GetRangeCount();
  const bool withOutline =
      m_bDisplayOutline && m_pBook && COutlineView::s_pCurrent && COutlineView::s_pCurrent->GetSafeHwnd();
  const std::wstring column0 =
      searchPageColumn0(m_message0, pageText, withOutline, withOutline ? OutlineTitle(page) : std::wstring());
  const std::wstring column1 = searchPageColumn1(m_message1, ranges);
  // The three zeros make the list draw this row plain, in bold.
  const int row = m_list.AddRow(column0.c_str(), column1.c_str(), searchPageRowData(hitIndex), 0, 0, 0);
  if (m_bDisplayOutline) return row;
  // The snippets the worker cut from the page it searched; without them the page's text is
  // locked once for all its hits.
  std::vector<Snippet> snippets;
  auto* cached = dynamic_cast<CachedPageSnippets*>(extra);
  // Snippet j belongs to range j, so the worker's snippets are used only if they are for this page
  // and their number equals the number of ranges.
  if (cached && cached->pageNumber == page && cached->snippets.size() == size_t(ranges > 0 ? ranges : 0)) {
    snippets.swap(cached->snippets);
  } else {
    std::vector<SnippetRange> hits;
    hits.reserve(size_t(ranges > 0 ? ranges : 0));
    for (int j = 0; j < ranges; ++j) {
      const TextRange* r = hit->GetRange(j);
      // A missing range still takes a place, so the snippets built from this list keep the same
      // indices as the ranges.
      hits.push_back(r ? SnippetRange{{r->startWord, r->startChar}, {r->endWord, r->endChar}}
                       : SnippetRange{{0, 0}, {0, 0}});
    }
    snippets = buildPageSnippets(m_pTextService, page, hits);
  }
  for (int j = 0; j < ranges && size_t(j) < snippets.size(); ++j) {
    const Snippet& snippet = snippets[size_t(j)];
    // An unusable snippet gets no row, but j still advances, so later rows keep their true range
    // index.
    if (!snippet.ok) continue;
    uint32_t pixels = 0;
    if (snippet.span) {
      // The widths are packed like the span: 40 pixels before the match and 24 for it give 24 <<
      // 16 | 40 = 0x00180028. Each must fit into 16 bits, and the match must be wider than 0, so a
      // measured hit does not end up as 0.
      const int before = int(snippet.span & 0xFFFF), length = int(snippet.span >> 16);
      SIZE beforeSize = {}, matchSize = {};
      if (measure && ::GetTextExtentPoint32W(measure, snippet.text.c_str(), before, &beforeSize) &&
          ::GetTextExtentPoint32W(measure, snippet.text.c_str() + before, length, &matchSize) &&
          beforeSize.cx >= 0 && beforeSize.cx <= 0xFFFF && matchSize.cx > 0 && matchSize.cx <= 0xFFFF)
        pixels = uint32_t(beforeSize.cx) | (uint32_t(matchSize.cx) << 16);
    }
    // If measuring failed, span and pixels are both stored as 0, and the snippet is drawn without
    // a coloured match.
    m_list.AddRow(L"", snippet.text.c_str(), searchHitRowData(hitIndex, j), pixels ? snippet.span : 0, pixels,
                  snippet.rightToLeft ? 1 : 0);
  }
  return row;
}

// A budget of 0 means no time limit.
void CSearchView::FetchResults() { FetchSome(0); }

// Turns waiting hits into rows, starting at m_nRowsConsumed, until the budget is spent. Returns
// false only if hits were left over for lack of time; with no tool, no list or a changed service
// there is nothing to wait for, so the answer is true.
bool CSearchView::FetchSome(ULONGLONG budgetMs) {
  if (!m_pFindTool || !m_list.m_hWnd) return true;
  if (!ServiceIsCurrent()) return true;
  const ULONGLONG started = ::GetTickCount64();
  bool caughtUp = true;
  // The row to select: the first unless a page's row is waited for.
  int select = m_nSelectPage > 0 ? -1 : 0;
  bool added = false;
  {
    // The tool's lock is held only to read the hits' list, never while rows are built, so that
    // the worker is not kept waiting: the hits themselves stay until the results are cleared,
    // which only this thread does.
    int total;
    {
      std::lock_guard<std::mutex> guard(m_pFindTool->lock);
      total = int(m_pFindTool->hits.size());
    }
    if (total > m_nRowsConsumed) {
      m_message0 = L"%1";
      // The built-in templates are the defaults, and the panel's skin file may replace either one.
      // They are read again for each batch of hits.
      m_message1 = defaultCountTemplate(Wide(SearchString(IDS_SEARCH_WORDS, L"%d words")));
      if (CIniFile* own = OpenSkinIniFile(m_strSkinFile)) {
        m_message0 = Wide(own->GetString(L"Result", L"Message0", m_message0.c_str()));
        m_message1 = Wide(own->GetString(L"Result", L"Message1", m_message1.c_str()));
        CloseSkinIniFile(own);
      }
      // Redrawing is off while rows are added, so the list paints once per batch and not once per
      // row.
      m_list.SetRedraw(FALSE);
      // The widths are measured as the list measures its strings: its font on a memory DC.
      HDC measure = ::CreateCompatibleDC(nullptr);
      HGDIOBJ oldFont = measure ? ::SelectObject(measure, HGDIOBJ(m_list.SendMessage(WM_GETFONT))) : nullptr;
      for (int i = m_nRowsConsumed; i < total; ++i) {
        // The time is checked between hits, so a page is not split across polls, but one with many
        // matches can run past the budget.
        if (budgetMs && ::GetTickCount64() - started >= budgetMs) {
          caughtUp = false;
          break;
        }
        CTextSelection* hit;
        std::unique_ptr<CTextFindTool::PageExtra> extra;
        {
          std::lock_guard<std::mutex> guard(m_pFindTool->lock);
          hit = m_pFindTool->hits[size_t(i)];
          // The extra is taken out of the tool under the lock and freed at the end of this round;
          // the hit itself stays in the tool's list.
          extra.reset(m_pFindTool->TakeExtra(size_t(i)));
        }
        if (hit) {
          const int row = AddHitRows(i, hit, extra.get(), measure);
          if (m_bSelectOnArrival && m_nSelectPage > 0 && m_nSelectPage == hit->pageNumber && row >= 0) {
            // If page 12 is waited for, rows for pages 3 and 8 leave select at -1; the hit on page
            // 12 then sets it to its page row.
            select = row;
            m_nSelectPage = 0;
          }
        }
        // Empty entries are counted too, so the counter remains a valid index into the hit list.
        ++m_nRowsConsumed;
      }
      if (measure) {
        if (oldFont) ::SelectObject(measure, oldFont);
        ::DeleteDC(measure);
      }
      m_list.SetRedraw(TRUE);
      m_list.Invalidate();
      added = true;
    }
  }
  // Posted, so the columns are fitted after this batch. New rows can bring up a scroll bar, which
  // narrows the client area.
  if (added) PostMessage(kBookNotifyMessage, kFitColumnsCode, 0);
  if (select >= 0 && m_bSelectOnArrival && m_list.GetItemCount() > 0 && select < m_list.GetItemCount()) {
    m_bSelectOnArrival = 0;
    m_nSelectPage = 0;
    m_list.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(select, FALSE);
    // Setting the item state sends no click, so the hit is shown in the book by a direct call.
    SelectResult();
  }
  return caughtUp;
}

// Widens the page column if it is below its set width and gives the rest to the second column: a
// client of 400 with a page column of 60 leaves 340.
void CSearchView::FitColumns() {
  if (!m_list.m_hWnd) return;
  if (m_list.GetColumnWidth(0) < m_nColumn0Width) m_list.SetColumnWidth(0, m_nColumn0Width);
  CRect client;
  m_list.GetClientRect(&client);
  const int column1 = client.Width() - m_list.GetColumnWidth(0);
  if (m_list.GetColumnWidth(1) != column1) m_list.SetColumnWidth(1, column1);
}

LRESULT CSearchView::OnBookNotify(WPARAM code, LPARAM) {
  if (code == kFitColumnsCode) FitColumns();
  return 0;
}

void CSearchView::SelectResult() {
  const int row = m_list.m_hWnd ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
  if (row < 0) {
    if (m_pFindTool) ClearBookSelection();
    return;
  }
  CTextSelection* selection = nullptr;
  int page = 0;
  if (m_pFindTool && ServiceIsCurrent()) {
    // The item data gives the hit index and the range index; a negative range index marks a page
    // row.
    const uint32_t data = uint32_t(m_list.GetItemData(row));
    const int i = searchRowHit(data), j = searchRowRange(data);
    std::lock_guard<std::mutex> guard(m_pFindTool->lock);
    CTextSelection* hit = i < int(m_pFindTool->hits.size()) ? m_pFindTool->hits[size_t(i)] : nullptr;
    if (hit && hit->pageNumber > 0) {
      page = hit->pageNumber;
      if (j < 0) {
        // A page row selects all matches of its hit, a snippet row only its own range.
        selection = m_pTextService->RefreshSelection(hit);
      } else if (j < hit->GetRangeCount()) {
        const TextRange* r = hit->GetRange(j);
        if (r)
          selection = m_pTextService->SelectText(page, false, false, r->startWord, r->startChar, r->endWord,
                                                 r->endChar);
      }
    }
  }
  if (selection && m_pBook) {
    CPDFBookView* view = m_pBook->GetBookView();
    if (view) view->NotifySelectionChanged(0);
    m_pBook->ClearTextSelection();
    // The selection is handed to the book here and is not deleted by the panel afterwards.
    m_pBook->AddTextSelection(selection, 1);
    if (view) view->NotifySelectionChanged(1);
    if (m_bSyncOutline && COutlineView::s_pCurrent && COutlineView::s_pCurrent->GetSafeHwnd())
      COutlineView::s_pCurrent->SyncToPage(page, m_bDisplayExactOutline);
  } else {
    // A selection that was not handed over is freed; deleting a null pointer does nothing.
    delete selection;
  }
  // The command is sent even when the row gave no selection; only the case without a selected row
  // has returned earlier.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, kGotoPageCommand, 0);
}

void CSearchView::OnResultClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  SelectResult();
}

// The first click of a double click has already selected the result, so nothing more is done.
void CSearchView::OnResultDblClk(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CSearchView::OnMatchCase() {
  // The option is kept in the tool. Changing it starts no search, and a tool made for another text
  // service begins with its own defaults.
  if (m_pFindTool) m_pFindTool->matchCase = !m_pFindTool->matchCase;
}

void CSearchView::OnUpdateMatchCase(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pFindTool != nullptr);
  pCmdUI->SetCheck(m_pFindTool && m_pFindTool->matchCase);
}

void CSearchView::OnWholeWords() {
  if (m_pFindTool) m_pFindTool->wholeWord = !m_pFindTool->wholeWord;
}

void CSearchView::OnUpdateWholeWords(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pFindTool != nullptr);
  pCmdUI->SetCheck(m_pFindTool && m_pFindTool->wholeWord);
}

void CSearchView::OnClose() {
  if (m_bModalRun) {
    EndDialog(IDCANCEL);
    return;
  }
  // A modeless panel is only hidden, so its rows and a running search survive; just the selection
  // in the book is removed.
  ShowWindow(SW_HIDE);
  if (m_pFindTool) ClearBookSelection();
}

void CSearchView::OnDestroy() {
  // The timer is killed while the window still exists, and the book pointer is dropped so that
  // later calls find no book.
  if (m_nTimer) {
    KillTimer(m_nTimer);
    m_nTimer = 0;
  }
  m_pBook = nullptr;
  CModelessDlg::OnDestroy();
}

void CSearchView::OnContextMenu(CWnd* pWnd, CPoint point) {
  CRect list;
  if (m_list.m_hWnd) {
    m_list.GetWindowRect(&list);
    if (list.PtInRect(point)) return;
  }
  // The options' menu, which nothing else opens, outside the list.
  if (point.x == -1 && point.y == -1) {
    // A menu asked for by keyboard comes with the position (-1, -1), so it opens at the panel's
    // top left corner.
    CRect window;
    GetWindowRect(&window);
    point = window.TopLeft();
  }
  TrackMenuPopup(IDM_SEARCH_OPTIONS, this, point.x, point.y);
}

void CSearchView::OnSetFocus(CWnd* pOldWnd) {
  CModelessDlg::OnSetFocus(pOldWnd);
  if (m_edit.m_hWnd) m_edit.SetFocus();
}

HBRUSH CSearchView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CModelessDlg::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  // With a transparent background mode the label and status text let the dialog's background show
  // through.
  if (id == IDC_SEARCH_LABEL || id == IDC_SEARCH_STATUS) pDC->SetBkMode(TRANSPARENT);
  return brush;
}

BOOL CSearchView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The panel's own commands and options are its own: the options belong to the panel's tool.
  const bool own = nID == IDC_SEARCH_START || nID == IDC_SEARCH_STOP || nID == IDC_SEARCH_CLEAR ||
                   nID == ID_SEARCH_MATCH_CASE || nID == ID_SEARCH_WHOLE_WORDS;
  if (own) return CModelessDlg::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  // View and tool commands keep working while the panel has the focus: the window that shows
  // the book answers first.
  HWND host = m_pBook && m_pBook->GetBookView() ? m_pBook->GetViewWindow() : nullptr;
  if (host && ::IsWindow(host) && host != m_hWnd)
    if (CWnd* window = CWnd::FromHandlePermanent(host))
      if (window->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Whatever the host does not handle falls back to the panel's normal routing.
  return CModelessDlg::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
