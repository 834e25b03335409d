// The reader frame's commands: routing between the frame and its page window, the side panels,
// the page display, printed pages and the page history, the zoom steps, the chapter table of the
// skin's config.xml, the top bar's table-of-contents choices, page-icon requests of other
// processes, the activity popup, the companion programs, the course document, the home page,
// return and exit.
#include <windows.h>

#include <msxml2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/GoToPageByText.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CCmdUI.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CSaveProgressDlg.h"
#include "reader/ReaderFrameParts.h"
#include "reader/rules/ConfigTocScan.h"
#include "reader/rules/PageWindowRules.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "reader/skin/CHoverButton.h"
#include "reader/skin/SkinFiles.h"
#include "services/files/FileUtils.h"
#include "services/settings/ViewerPreferences.h"
#include "services/xml/CXMLDoc.h"
#include "shell/AppFolders.h"
#include "shell/AppGlobals.h"
#include "shell/WindowHelpers.h"

using kv::reader::ReaderPanelKind;

// State shared with the rest of the program. The code below reads the textbook title, the
// companion base folder and the course document from it, and the unit and section choice drives
// the two table-of-contents messages. OnGoToTocPage clears the two chosen flags, so one choice
// moves the reader once.
ReaderAppValues gReaderApp;

// StartCompanion takes the main and reference programs from this package folder through
// CompanionFolder, while the board and viewer programs lie directly in the base folder that
// CompanionBase returns. The dictionary path is relative to the skin folder instead.
const wchar_t kCompanionFolder[] = L"TextbookPackage";
const wchar_t kCompanionMainProgram[] = L"TextbookHome.exe";
// The window class that Chromium-based programs use for their top-level windows. Many unrelated
// programs share it, so the search for a running copy also needs the textbook title.
const wchar_t kCompanionMainClass[] = L"Chrome_WidgetWin_1";
const wchar_t kCompanionReferenceProgram[] = L"ReferenceRoom.exe";
const wchar_t kCompanionReferenceSuffix[] = L" - ReferenceRoom";
const wchar_t kCompanionBoardProgram[] = L"Whiteboard.exe";
const wchar_t kCompanionViewerProgram[] = L"PageViewer.exe";
const wchar_t kCompanionDictionary[] = L"Dictionary\\Dictionary.pdf";

// --- the default parts: the skinned bars and scroll bar, no panels yet, the program's own dialogs and the
// shell

CFullScreenTool* ReaderFrameParts::MakeTopBar(CFullScreenFrame* frame, const CString& skin, int alignment) {
  return new CFullScreenTool(frame, skin, alignment);
}
CFullScreenBottomTool* ReaderFrameParts::MakeBottomBar(CFullScreenFrame* frame, const CString& skin,
                                                       int alignment) {
  return new CFullScreenBottomTool(frame, skin, alignment);
}
CFullScreenScrollBar* ReaderFrameParts::MakeScrollBar(CFullScreenFrame* frame) {
  return new CFullScreenScrollBar(frame->GetPageWindow());
}
// With no panel made, TogglePanel finds no window, leaves its slot null and returns; the next
// toggle asks the parts again.
CFullScreenPanel* ReaderFrameParts::MakePanel(CFullScreenFrame*, ReaderPanelKind) { return nullptr; }
// A null result leaves m_pActivity empty, so the command may ask for the popup again.
CWnd* ReaderFrameParts::MakeActivityPopup(CFullScreenFrame*, POINT) { return nullptr; }
void ReaderFrameParts::RunSaveProgress(CFullScreenFrame* frame, CPDFBook* book) {
  CSaveProgressDlg dialog(book, 1, frame);
  dialog.DoModal();
}

// Returns one of three answers: IDOK, IDCANCEL, or 0 when the dialog was dismissed by its close
// button. A caller must treat 0 apart from IDCANCEL.
int ReaderFrameParts::CloseQuestion(CFullScreenFrame* frame) {
  CString text, title;
  text.LoadString(6008);
  title.LoadString(6007);
  // The built-in words stand in when the string resources cannot be loaded, so the question is not
  // shown blank.
  if (text.IsEmpty()) text = L"Close?";
  if (title.IsEmpty()) title = L"Close";
  CDorvanCommonDlg dialog(text, title, 1, frame);
  const CString folder = GetResourcesFolder();
  dialog.m_okNormalImage = folder + L"btn_popup_savequit_nor.png";
  dialog.m_okPressedImage = folder + L"btn_popup_savequit_pre.png";
  dialog.m_cancelNormalImage = folder + L"btn_popup_justquit_nor.png";
  dialog.m_cancelPressedImage = folder + L"btn_popup_justquit_pre.png";
  dialog.m_buttonWidth = 94;
  const INT_PTR answer = dialog.DoModal();
  // Tested before the dialog result, because otherwise dismissing the dialog would be reported as
  // one of its two button answers.
  if (dialog.m_closedByCloseButton) return 0;
  return answer == IDOK ? IDOK : IDCANCEL;
}

int ReaderFrameParts::Message(CWnd* parent, const CString& text, const CString& title) {
  return CommonMessageBox(text, title, 0, parent);
}

int ReaderFrameParts::LibraryMessage(const CString& text) { return AfxMessageBox(text, MB_OK); }

// Returns the ShellExecute result as a number: above 32 the start succeeded, 32 or less is an
// error code. StartCompanion relies on that limit to take its loading window down again.
INT_PTR ReaderFrameParts::StartProgram(HWND window, const CString& file, const CString& parameters,
                                       const CString& directory) {
  // Empty strings become null pointers, which ShellExecute takes as no parameters and the current
  // directory.
  const LPCWSTR args = parameters.IsEmpty() ? nullptr : static_cast<LPCWSTR>(parameters);
  const LPCWSTR folder = directory.IsEmpty() ? nullptr : static_cast<LPCWSTR>(directory);
  return reinterpret_cast<INT_PTR>(::ShellExecuteW(window, L"open", file, args, folder, SW_SHOW));
}

HWND ReaderFrameParts::FindProgramWindow(LPCWSTR className, LPCWSTR title) {
  return ::FindWindowW(className, title);
}

void ReaderFrameParts::OpenAddress(const CString& address) { OpenURLInBrowser(address); }

namespace {

ReaderFrameParts gOwnParts;
// Points to the parts in use and does not own them: whoever passes a replacement to
// SetReaderFrameParts must keep it alive until another one, or null, is set.
ReaderFrameParts* gParts = &gOwnParts;

// A window object whose window exists.
bool HasWindow(CWnd* wnd) { return wnd && wnd->m_hWnd && ::IsWindow(wnd->m_hWnd); }

CString Number(int n) { return CString(std::to_wstring(n).c_str()); }

// The printed label of a page, counted from 1; empty when the book reports no label. Callers use
// the empty text as "no label" and need no separate error path.
CString LabelOf(CPDFBook* book, int page) {
  wchar_t label[100] = {0};
  return book->GetPageLabel(page, label, 100) > 0 ? CString(label) : CString();
}

// The companion programs' folder: the package folder below the base folder's parent.
CString CompanionFolder() {
  CString base = gReaderApp.companionBase;
  base.TrimRight(L'\\');
  const int cut = base.ReverseFind(L'\\');
  const CString parent = cut >= 0 ? base.Left(cut) : CString();
  return parent + L"\\" + kCompanionFolder + L"\\";
}

// The base folder with exactly one backslash at its end, however many the stored value has, so a
// program name can be appended directly.
CString CompanionBase() {
  CString base = gReaderApp.companionBase;
  base.TrimRight(L'\\');
  return base + L"\\";
}

// Joins a relative path to the skin folder and turns forward slashes into backslashes: C:\Skin and
// docs/a.pdf give C:\Skin\docs\a.pdf. With no skin folder set, the relative path comes back
// without a leading backslash.
CString SkinFolderPath(const CString& relative) {
  CString folder = gSkinFolder;
  if (!folder.IsEmpty() && static_cast<LPCWSTR>(folder)[folder.GetLength() - 1] != L'\\') folder += L"\\";
  CString path = folder + relative;
  path.Replace(L'/', L'\\');
  return path;
}

// What a config.xml file may weigh before it is parsed at all.
const LONGLONG kMaxConfigBytes = 16LL * 1024 * 1024;

// Reads one attribute of an XML node. The present flag separates an attribute that is there but
// empty from one that is missing, which the returned text alone cannot show.
CString Attribute(IXMLDOMNode* node, LPCWSTR name, bool* present) {
  *present = false;
  IXMLDOMElement* element = nullptr;
  // Nodes that are not elements, such as comments and text, have no element interface, so they end
  // here with present still false.
  if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) || !element)
    return CString();
  VARIANT value;
  VariantInit(&value);
  BSTR key = SysAllocString(name);
  CString text;
  // A missing attribute gives S_FALSE, which SUCCEEDED accepts, with a null variant. The type test
  // is therefore what detects it.
  if (SUCCEEDED(element->getAttribute(key, &value)) && value.vt == VT_BSTR) {
    *present = true;
    // A null BSTR is a valid empty string and must not reach the CString as a null pointer here.
    text = value.bstrVal ? value.bstrVal : L"";
  }
  VariantClear(&value);
  SysFreeString(key);
  element->Release();
  return text;
}

CString NodeName(IXMLDOMNode* node) {
  BSTR name = nullptr;
  CString text;
  if (SUCCEEDED(node->get_nodeName(&name)) && name) text = name;
  // SysFreeString accepts null, so the failed call needs no branch of its own.
  SysFreeString(name);
  return text;
}

// The children of the first "toc_list" of "dorvan" that names the document; false when none does.
// No more children are read than the chapter table takes.
bool ReadTocNodes(IXMLDOMNode* dorvan, const std::wstring& documentName, size_t limit,
                  std::vector<kv::reader::TocNode>* nodes) {
  IXMLDOMNodeList* lists = nullptr;
  if (FAILED(dorvan->get_childNodes(&lists)) || !lists) return false;
  bool found = false;
  IXMLDOMNode* list = nullptr;
  // Each node that nextNode hands out carries a reference, released at the end of the pass. The
  // found flag is tested first, so no further list is fetched after the match.
  while (!found && lists->nextNode(&list) == S_OK && list) {
    bool present = false;
    if (NodeName(list) == L"toc_list") {
      const CString name = Attribute(list, L"filename", &present);
      if (present && kv::reader::SameDocumentName(static_cast<LPCWSTR>(name), documentName)) {
        // Set before the children are read: a matching list counts as found even when it is empty
        // or its children cannot be fetched, and later lists for the same document are ignored.
        found = true;
        IXMLDOMNodeList* children = nullptr;
        if (SUCCEEDED(list->get_childNodes(&children)) && children) {
          kv::reader::TocNodeCollector collect(nodes, limit);
          IXMLDOMNode* child = nullptr;
          // Done comes before nextNode on purpose. In the other order the last fetched child would
          // leave the loop without its Release.
          while (!collect.Done() && children->nextNode(&child) == S_OK && child) {
            kv::reader::TocNode node;
            node.name = static_cast<LPCWSTR>(NodeName(child));
            bool has = false;
            const CString label = Attribute(child, L"label", &has);
            // The label and the page are filled in only when the attribute exists; otherwise the
            // node keeps its default for that field.
            if (has) node.label = static_cast<LPCWSTR>(label);
            const CString page = Attribute(child, L"page", &has);
            if (has) node.page = static_cast<LPCWSTR>(page);
            collect.Add(std::move(node));
            child->Release();
          }
          children->Release();
        }
      }
    }
    list->Release();
  }
  lists->Release();
  return found;
}

// The whole file, when it is there and weighs no more than config.xml may.
bool ReadSmallFile(const CString& path, std::string* bytes) {
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  // The size is checked before the buffer is resized, so an oversized file costs no memory. The
  // limit of 16,777,216 bytes also keeps the later cast to DWORD lossless.
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart <= kMaxConfigBytes;
  if (ok) {
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file skips the read, as there is nothing to fetch. Otherwise the byte count must
    // match too, because ReadFile can succeed with fewer bytes than asked, for instance when the
    // file was shortened meanwhile.
    ok = bytes->empty() ||
         (::ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
          read == bytes->size());
  }
  ::CloseHandle(file);
  return ok;
}

}  // namespace

ReaderFrameParts* GetReaderFrameParts() { return gParts; }
// Passing null puts the default parts back, so gParts stays non-null and callers use it without a
// test.
void SetReaderFrameParts(ReaderFrameParts* parts) { gParts = parts ? parts : &gOwnParts; }

// --- routing

namespace {

// Commands that OnCmdMsg hands to the page window's DoToolCommand before the frame looks at them.
// An id listed here skips the page window's ordinary OnCmdMsg routing.
bool IsToolCommand(UINT id) {
  switch (id) {
    case 901:
    case 902:
    case 903:
    case 906:
    case 907:
    case 908:
    case 910:
    case 914:
    case 920:
      return true;
    default:
      return false;
  }
}

// Must list the commands that RunFrameCommand handles outside the tool range. An id missing here
// would neither reach RunFrameCommand through the general route nor have its control enabled by
// UpdateFrameCommand.
bool IsFrameCommand(UINT id) {
  if (kv::reader::PanelOfCommand(id)) return true;
  switch (id) {
    case 1099:
    case 32910:
    case 32801:
    case 1201:
    case 1202:
    case 1203:
    case 1204:
    case 1206:
    case 6238:
    case 916:
    case 917:
    case 918:
    case 919:
    case 921:
    case 32903:
    case 32854:
    case 57665:
      return true;
    default:
      return false;
  }
}

}  // namespace

BOOL CFullScreenFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (m_bDestroying) return FALSE;
  // MFC passes handler info when it merely asks who would handle a command. Nothing may run in
  // that case, so each action below depends on this flag.
  const bool run = nCode == CN_COMMAND && !pHandlerInfo;
  // The tool commands run in the page window and then here; the frame's own tool-range
  // commands (912, 913, 916 to 919) and the companions only here.
  const bool ownRange = nID == 912 || nID == 913 || (nID >= 916 && nID <= 919);
  if (nCode == CN_COMMAND && (IsToolCommand(nID) || ownRange || nID == 900 || nID == 915)) {
    if (run) {
      // The page window acts first and may not exist yet, hence the handle test. The result is not
      // used: the frame still gets its own turn with the same id.
      if (IsToolCommand(nID) && m_wndPage.m_hWnd) m_wndPage.DoToolCommand(static_cast<int>(nID));
      if (nID == 900 || nID == 915) StartCompanion(nID);
    }
    if (run && RunFrameCommand(nID)) return TRUE;
    // A command that was really run counts as handled even when the base class finds no handler,
    // so MFC does not route it on to another target.
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) || run;
  }
  if (m_wndPage.m_hWnd && m_wndPage.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
    // The handle is tested again because the command may have destroyed the page window. Giving it
    // the focus returns the keyboard to the pages after a click on a bar.
    if (run && m_wndPage.m_hWnd) m_wndPage.SetFocus();
    return TRUE;
  }
  if (nCode == CN_COMMAND && IsFrameCommand(nID)) {
    if (run) RunFrameCommand(nID);
    return TRUE;
  }
  // CN_UPDATE_COMMAND_UI is an unsigned constant while nCode is signed; the cast makes the two
  // comparable without a sign mismatch.
  if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra && !pHandlerInfo &&
      UpdateFrameCommand(nID, static_cast<CCmdUI*>(pExtra)))
    return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The four commands tied to an enable flag need their own cases, because the default branch
// enables any other frame command without a condition. TogglePanel tests the same flags again,
// since a command can also arrive without its button.
bool CFullScreenFrame::UpdateFrameCommand(UINT id, CCmdUI* ui) {
  switch (id) {
    case 32892:
      ui->Enable(m_bEnableBookmark != 0);
      return true;
    case 33157:
      ui->Enable(m_bEnableAnnotation != 0);
      return true;
    case 33290:
      ui->Enable(m_bEnableAttachments != 0);
      return true;
    case 33327:
      ui->Enable(m_bEnableLayers != 0);
      return true;
    case 32910:
      ui->Enable(TRUE);
      ui->SetCheck(m_bBarsShown ? 1 : 0);
      return true;
    default:
      if (IsFrameCommand(id)) {
        ui->Enable(TRUE);
        return true;
      }
      return false;
  }
}

// Returns true for an id it knows even when the state makes the command do nothing, so that it is
// not offered to the base class as well. False means the id is not one of these.
bool CFullScreenFrame::RunFrameCommand(UINT id) {
  if (const auto panel = kv::reader::PanelOfCommand(id)) {
    TogglePanel(*panel);
    return true;
  }
  switch (id) {
    case 1099:
      RefreshPageNumber();
      return true;
    case 32910:
      ShowTopBar(!m_bBarsShown);
      return true;
    case 32801:
      GoToTypedPage();
      return true;
    case 1201:
    case 1202:
      StepHistory(id == 1202);
      return true;
    case 1203:
    case 1204:
      StepZoom(id == 1204);
      return true;
    case 1206:
      FitPageZoom();
      return true;
    case 6238:
      ZoomToTyped();
      return true;
    case 916:
      // The command toggles the bar only while it is allowed to slide, and not in mode 4;
      // elsewhere it is swallowed without effect.
      if (HasWindow(m_pBottomBar) && m_bBottomSlides && m_nMode != 4) ShowBottomBar(!m_bBottomExpanded);
      return true;
    case 917:
      OpenActivityPopup();
      return true;
    case 918:
    case 919:
      StartCompanion(id);
      return true;
    case 921:
      OpenCourseDocument();
      return true;
    case 32903:
      OpenHomePage();
      return true;
    case 32854:
      OnReturn();
      return true;
    case 57665:
      OnExit();
      return true;
    default:
      return false;
  }
}

// --- page numbers, history and zoom

void CFullScreenFrame::RefreshPageNumber() {
  if (m_nMode != 1 || !HasWindow(m_pBottomBar) || !IsBookOpen()) return;
  CPDFBook* book = Book();
  const int page = book->GetCurrentPage();
  m_pBottomBar->ShowPageDisplay(LabelOf(book, page), page, book->GetPageCount());
}

// Collects the number of each page's printed label and lets the rules decide. The callback lets
// them ask whether the book itself can resolve a number to a page. A refused number shows a modal
// message before FALSE is returned, whereas a closed book gives FALSE silently.
BOOL CFullScreenFrame::CheckPageNumber(int n) {
  CPDFBook* book = Book();
  if (!IsBookOpen()) return FALSE;
  std::vector<int> numbers;
  const int count = book->GetPageCount();
  numbers.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int page = 1; page <= count; ++page)
    numbers.push_back(kv::reader::PageLabelNumber(static_cast<LPCWSTR>(LabelOf(book, page))));
  const auto check = kv::reader::CheckPrintedPageNumber(
      n, numbers, [book](int k) { return GoToPageByText(Number(k), book) > 0; });
  if (check.valid) return TRUE;
  GetReaderFrameParts()->Message(this, kv::reader::PageNumberMessage(check.rangeText).c_str(),
                                 kv::reader::kPageNumberTitle);
  return FALSE;
}

// Goes to the page typed in the bottom bar's box and records it in the history. An invalid entry
// puts the label of the current history page back in the box, unless the history is still empty;
// then there is nothing to restore and the jump is made anyway.
void CFullScreenFrame::GoToTypedPage() {
  if (m_nMode != 1 || !IsBookOpen() || !HasWindow(m_pBottomBar) || !m_pBottomBar->HasPageBox()) return;
  CPDFBook* book = Book();
  CString text = m_pBottomBar->GetPageBoxText();
  const int page = GoToPageByText(text, book);
  text.Trim();
  // The check works on the number at the start of the trimmed text, while the target page comes
  // from looking up the whole text. It may show a message, during which other window messages run.
  const bool valid = CheckPageNumber(kv::reader::ReadBase10Prefix(static_cast<LPCWSTR>(text))) != FALSE;
  if (!m_hWnd || !HasWindow(m_pBottomBar)) return;  // the message may have outlived the reader
  if (valid || m_history.Empty()) {
    // Typing the page already current in the history adds no second entry, so a step back does not
    // appear to do nothing.
    if (!m_history.Empty() && page == m_history.Current()) {
      m_wndPage.SetFocus();
      return;
    }
    m_history.Go(page);
    // A text that resolves to no page can give 0 here; the book is asked for page 1 at the least.
    book->TurnToPage(std::max(page, 1));
    m_pBottomBar->SetPageValue(page);
    m_wndPage.SetFocus();
    return;
  }
  m_pBottomBar->SetPageBoxText(LabelOf(book, m_history.Current()));
}

void CFullScreenFrame::ShowHistoryPage(int page) {
  if (!IsBookOpen() || !HasWindow(m_pBottomBar) || !m_pBottomBar->IsWindowVisible()) return;
  Book()->TurnToPage(std::max(page, 1));
  m_pBottomBar->SetPageValue(page);
  m_wndPage.SetFocus();
}

void CFullScreenFrame::StepHistory(bool forward) {
  if (!Book()) return;
  // The step moves the history position itself. An empty result means there is no entry in that
  // direction, and the reader is told so instead of turning a page.
  const std::optional<int> page = forward ? m_history.Forward() : m_history.Back();
  if (!page) {
    GetReaderFrameParts()->Message(this, kv::reader::kNoMorePagesText, kv::reader::kNoMorePagesTitle);
    return;
  }
  ShowHistoryPage(*page);
}

// One zoom step from the bar's present value. The new value goes into the bar before its controls
// are refreshed, then to the pages, and last to the slider and the percent text, so they agree.
void CFullScreenFrame::StepZoom(bool larger) {
  if (!IsBookOpen() || !HasWindow(m_pBottomBar)) return;
  const int value = kv::reader::ZoomStepPercent(m_pBottomBar->zoomValue, larger);
  m_pBottomBar->zoomValue = value;
  m_pBottomBar->RefreshControls();
  m_wndPage.ZoomTo(value);
  m_pBottomBar->SetZoomSlider(value, 400);
  m_pBottomBar->SetZoomText(Number(value) + L" %");
}

void CFullScreenFrame::ZoomToTyped() {
  if (!IsBookOpen() || !HasWindow(m_pBottomBar) || !m_pBottomBar->HasZoomBox()) return;
  const int value = kv::reader::TypedZoomPercent(static_cast<LPCWSTR>(m_pBottomBar->GetZoomBoxText()));
  m_pBottomBar->RefreshControls();
  // An unchanged value skips the zoom, so confirming the same text again does not zoom the pages a
  // second time.
  if (value != m_pBottomBar->zoomValue) {
    // The book keeps its own limits: a typed zoom is not clamped here.
    m_wndPage.ZoomTo(value);
    m_pBottomBar->zoomValue = value;
    m_pBottomBar->SetZoomText(Number(value) + L" %");
  }
}

LRESULT CFullScreenFrame::OnZoomEntered(WPARAM, LPARAM) {
  if (m_bDestroying || !HasWindow(m_pBottomBar) || !IsBookOpen()) return 0;
  // ReadControls must run first: the zoom applied on the next line is the bar's stored value,
  // which would otherwise be the one from before the entry.
  m_pBottomBar->ReadControls();
  m_wndPage.ZoomTo(m_pBottomBar->zoomValue);
  return 0;
}

// Takes the fit zoom of the current page, or of page 1 when none is current, and shows it in the
// bar. The pages are then fitted by the page window's own command, with fitMode reset beforehand.
void CFullScreenFrame::FitPageZoom() {
  if (!IsBookOpen() || !HasWindow(m_pBottomBar)) return;
  CPDFBook* book = Book();
  m_pBottomBar->zoomValue =
      kv::reader::BarFitPercent(book->GetFitZoom(std::max(book->GetCurrentPage(), 1), 1));
  m_pBottomBar->RefreshControls();
  m_wndPage.fitMode = 0;
  m_wndPage.RunCommand(32779);
}

// --- side panels

CFullScreenPanel*& CFullScreenFrame::PanelSlot(ReaderPanelKind kind) {
  switch (kind) {
    case ReaderPanelKind::kOutline:
      return m_pOutline;
    case ReaderPanelKind::kSearch:
      return m_pSearch;
    case ReaderPanelKind::kThumbnails:
      return m_pThumbnails;
    case ReaderPanelKind::kBookmarks:
      return m_pBookmarks;
    case ReaderPanelKind::kAnnotations:
      return m_pAnnotations;
    case ReaderPanelKind::kAttachments:
      return m_pAttachments;
    case ReaderPanelKind::kLayers:
      break;
  }
  return m_pLayers;
}

// The first toggle makes the panel, places it hidden and gives it the book; the last part then
// shows it. Later toggles reuse the same panel and just switch its visibility, so its content is
// kept.
void CFullScreenFrame::TogglePanel(ReaderPanelKind kind) {
  if (!Book() || !m_wndPage.m_hWnd) return;
  if ((kind == ReaderPanelKind::kBookmarks && !m_bEnableBookmark) ||
      (kind == ReaderPanelKind::kAnnotations && !m_bEnableAnnotation) ||
      (kind == ReaderPanelKind::kAttachments && !m_bEnableAttachments) ||
      (kind == ReaderPanelKind::kLayers && !m_bEnableLayers))
    return;
  const bool search = kind == ReaderPanelKind::kSearch;
  CFullScreenPanel*& slot = PanelSlot(kind);
  if (!slot) {
    slot = GetReaderFrameParts()->MakePanel(this, kind);
    if (!HasWindow(slot)) {
      // The maker may return null or an object without a window. Deleting null is harmless, and
      // clearing the slot lets the next toggle try again.
      delete slot;
      slot = nullptr;
      return;
    }
    RECT page, own, desktop;
    m_wndPage.GetWindowRect(&page);
    slot->GetWindowRect(&own);
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    const int w = own.right - own.left, h = own.bottom - own.top;
    // The search panel is placed at the top of the ordinary windows; the other panels stay above
    // ordinary windows even when those are active.
    const HWND after = search ? HWND_TOP : HWND_TOPMOST;
    // The size is kept, so the zero width and height in the calls below are ignored. Hiding here
    // matters because the visibility switch at the end would otherwise close a panel that had just
    // been made.
    const UINT flags = SWP_NOSIZE | SWP_HIDEWINDOW;
    if (kv::reader::PanelNeedsPlacing(kind, {own.left, own.top, own.right, own.bottom},
                                      {desktop.left, desktop.top, desktop.right, desktop.bottom})) {
      const auto at = kv::reader::PanelPlace(kind, {page.left, page.top, page.right, page.bottom}, w, h);
      ::SetWindowPos(slot->m_hWnd, after, at.x, at.y, 0, 0, flags);
      // A second placing moves the search panel to its button in the bottom bar. When the button
      // has no area, the first position remains.
      if (search && HasWindow(m_pBottomBar)) {
        const CRect button = m_pBottomBar->SearchButtonRect();
        if (!button.IsRectEmpty()) {
          const auto over =
              kv::reader::SearchPanelOverButton({button.left, button.top, button.right, button.bottom}, w, h);
          ::SetWindowPos(slot->m_hWnd, after, over.x, over.y, 0, 0, flags);
        }
      }
    } else {
      slot->ShowWindow(SW_HIDE);
    }
    // A search text given at the start is used for the first search panel and then emptied, so a
    // later one does not repeat the search.
    if (search && !gInitialSearchText.IsEmpty()) {
      slot->SetStartSearch(gInitialSearchText, Book()->GetCurrentPage());
      gInitialSearchText.Empty();
    }
    if (IsBookOpen()) slot->SetBook(Book());
  }
  slot->ShowWindow(slot->IsWindowVisible() ? SW_HIDE : SW_SHOW);
  if (search && HasWindow(m_pBottomBar)) {
    slot->SetSearchText(m_pBottomBar->GetSearchText());
    // Posted, not sent, so the search command runs after this toggle has finished and the search
    // text is already in the panel.
    slot->PostMessage(WM_COMMAND, 1013, 0);
  }
}

// --- the table of contents

bool ReadConfigToc(const CString& file, const std::wstring& documentName, size_t limit,
                   std::vector<kv::reader::TocNode>* nodes, ConfigTocReader reader) {
  nodes->clear();
  std::string bytes;
  // Read even when the parser alone is wanted, because this is where the size limit is applied;
  // the parser afterwards loads the file by its path.
  if (!ReadSmallFile(file, &bytes)) return false;
  if (reader == ConfigTocReader::kScanFirst) {
    switch (kv::reader::ScanConfigToc(bytes, documentName, limit, nodes)) {
      case kv::reader::TocScan::kFound:
        return true;
      case kv::reader::TocScan::kNone:
        return false;
      // The scan gave no decision on this file, so the XML parser below gets it. The other two
      // results are final, including the one that finds no list for the document.
      case kv::reader::TocScan::kDeferred:
        break;
    }
  }
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.Load(file);
  if (!doc) return false;
  bool found = false;
  IXMLDOMNode* dorvan = nullptr;
  BSTR query = SysAllocString(L"dorvan");
  const HRESULT hr = doc->selectSingleNode(query, &dorvan);
  SysFreeString(query);
  if (SUCCEEDED(hr) && dorvan) {
    found = ReadTocNodes(dorvan, documentName, limit, nodes);
    dorvan->Release();
  }
  // The loaded document is a reference this function must give back, whether or not the root was
  // found.
  doc->Release();
  return found;
}

void CFullScreenFrame::LoadTableOfContents() {
  if (!IsBookOpen()) return;
  CPDFBook* book = Book();
  const CString file = SkinFolderPath(L"config.xml");
  CString path = book->GetFilePath();
  // Takes the later of the two separators, as a path may mix them. For C:\books\a.pdf the last one
  // is at index 8 and the name is a.pdf; with neither, both searches give -1 and the whole path is
  // the name.
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  const std::wstring documentName = static_cast<LPCWSTR>(slash >= 0 ? path.Mid(slash + 1) : path);
  const int first = kv::reader::PageLabelNumber(static_cast<LPCWSTR>(LabelOf(book, 1)));
  const int last = kv::reader::PageLabelNumber(static_cast<LPCWSTR>(LabelOf(book, book->GetPageCount())));
  // The table is indexed by printed page from 0, so a last page of 200 needs 201 entries, up to
  // the fixed maximum. A negative last number gives 0. Adding 1 after the conversion to size_t
  // avoids an int overflow.
  const size_t limit = last < 0 ? 0 : std::min<size_t>(size_t(last) + 1, kv::reader::kMaxChapterTable);
  std::vector<kv::reader::TocNode> nodes;
  // On failure the chapter table and the bottom bar keep what they had.
  if (!ReadConfigToc(file, documentName, limit, &nodes)) return;
  kv::reader::FillChapterTable(m_chapters, m_nLastChapterPage, first, last, nodes);
  if (HasWindow(m_pBottomBar)) m_pBottomBar->SetChapterTable(m_chapters);
}

// Opens the chosen unit's document, or the section's for kind 3, in the same book object. The
// choice stays set, because OnGoToTocPage still needs it for the page and clears it there.
LRESULT CFullScreenFrame::OnOpenTocDocument(WPARAM kind, LPARAM) {
  CPDFBook* book = Book();
  if (m_bDestroying || !gReaderApp.unitChosen || !book) return FALSE;
  const CString path = MakeSkinPath(kind == 3 ? gReaderApp.sectionDocument : gReaderApp.unitDocument);
  book->Close(false);
  book->Open(path);
  m_wndPage.SetBook(book);
  // The single-page choice is written both to the preferences and to the open book, so the stored
  // default and the book agree.
  g_viewerPreferences.DefaultViewMode = 1;
  book->SetViewMode(1);
  return TRUE;
}

LRESULT CFullScreenFrame::OnGoToTocPage(WPARAM, LPARAM) {
  if (m_bDestroying || m_nMode != 1) return 0;
  CPDFBook* book = Book();
  if (book && gReaderApp.unitChosen) {
    const CString firstLabel = book->IsOpen() ? LabelOf(book, 1) : CString();
    if (!firstLabel.IsEmpty()) {
      const int page = GoToPageByText(Number(gReaderApp.unitPage), book);
      if (page > 0) {
        book->TurnToPage(page);
        if (HasWindow(m_pBottomBar)) {
          m_pBottomBar->SetPageBoxText(firstLabel);
          m_pBottomBar->SetPageValue(page);
        }
      }
    }
    // Cleared even when no page was found, so a choice that cannot be followed is dropped and not
    // tried again on the next message.
    gReaderApp.unitChosen = false;
    gReaderApp.sectionChosen = false;
  }
  if (m_wndPage.m_hWnd) m_wndPage.SetFocus();
  return 0;
}

// --- page icons from other processes

BOOL CFullScreenFrame::OnCopyData(CWnd* from, COPYDATASTRUCT* data) {
  if (!m_bDestroying && m_bEmbedded && HasWindow(m_pOwner) && data && m_wndPage.m_hWnd) {
    // A block that does not read as a page-icon request changes nothing. In either case the
    // message still goes to the base class below.
    if (const auto request = kv::reader::ReadPageIconRequest(data->lpData, data->cbData)) {
      m_wndPage.pendingIconKind = 3;
      m_wndPage.pendingIconLabel = request->label.c_str();
      m_wndPage.pendingIconTarget = request->target.c_str();
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
  }
  return CFrameWnd::OnCopyData(from, data);
}

// --- the activity popup and the companion programs

bool CFullScreenFrame::RefusedOnOldWindows() {
  OSVERSIONINFOW version = gOsVersion;
  // A major version of 0 marks the stored version as not filled in, so the system is asked, into
  // the local copy. The structure size has to be set first or the call fails.
  if (version.dwMajorVersion == 0) {
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExW(&version);
#pragma GCC diagnostic pop
  }
  if (version.dwMajorVersion != 5 || version.dwMinorVersion > 1) return false;
  CString text;
  text.LoadString(6020);
  if (text.IsEmpty()) text = L"Windows 7 required.";
  GetReaderFrameParts()->Message(this, text, CString());
  return true;
}

void CFullScreenFrame::OpenActivityPopup() {
  if (!Book() || RefusedOnOldWindows()) return;
  // One popup at a time: a second command while one is held does nothing.
  if (m_pActivity || !HasWindow(m_pBottomBar)) return;
  RECT bar;
  m_pBottomBar->GetWindowRect(&bar);
  // The popup's point is an offset from the bar's screen position: a bar at (100, 900) gives (384,
  // 940).
  m_pActivity = GetReaderFrameParts()->MakeActivityPopup(this, POINT{bar.left + 284, bar.top + 40});
}

// Replaces a loading window that is still held, destroying its window before the object. The new
// object stays in m_pLoadingWnd even when Create fails, so the next call or the caller has to
// delete it.
BOOL CFullScreenFrame::ShowLoadingWindow() {
  if (m_pLoadingWnd) {
    if (m_pLoadingWnd->m_hWnd) m_pLoadingWnd->DestroyWindow();
    delete m_pLoadingWnd;
  }
  m_pLoadingWnd = new CLoadingWnd;
  return m_pLoadingWnd->Create(m_hWnd);
}

// Ids 900 and 915 come here straight from OnCmdMsg, 918 and 919 through RunFrameCommand. The first
// two bring a running copy to the front before starting a new one; the last two start a program
// each time.
void CFullScreenFrame::StartCompanion(UINT id) {
  if (!Book()) return;
  ReaderFrameParts* parts = GetReaderFrameParts();
  const HWND page = m_wndPage.m_hWnd;
  switch (id) {
    case 900: {
      const CString title = gReaderApp.textbookTitle;
      // Without a title a running copy could not be recognised, so nothing is started.
      if (title.IsEmpty() || RefusedOnOldWindows()) break;
      if (HWND existing = parts->FindProgramWindow(kCompanionMainClass, title)) {
        ::SetForegroundWindow(existing);
      } else {
        const CString folder = CompanionFolder();
        parts->StartProgram(page, folder + kCompanionMainProgram, CString(), folder);
      }
      break;
    }
    case 915: {
      // The window is sought by its whole title: for a textbook called Algebra that is "Algebra -
      // ReferenceRoom". No class is given, so a window of any class matches.
      const CString title = gReaderApp.textbookTitle + kCompanionReferenceSuffix;
      if (RefusedOnOldWindows()) break;
      if (HWND existing = parts->FindProgramWindow(nullptr, title)) {
        ::SetForegroundWindow(existing);
        break;
      }
      ShowLoadingWindow();
      const CString folder = CompanionFolder();
      // When the start fails, no program window will come, so the loading window is removed at
      // once. After a successful start it is left up.
      if (parts->StartProgram(page, folder + kCompanionReferenceProgram, CString(), folder) <= 32 &&
          m_pLoadingWnd) {
        if (m_pLoadingWnd->m_hWnd) m_pLoadingWnd->DestroyWindow();
        delete m_pLoadingWnd;
        m_pLoadingWnd = nullptr;
      }
      break;
    }
    case 918:
      parts->StartProgram(nullptr, CompanionBase() + kCompanionBoardProgram, CString(), CString());
      break;
    case 919:
      parts->StartProgram(nullptr, CompanionBase() + kCompanionViewerProgram,
                          CString(L"\"") + SkinFolderPath(kCompanionDictionary) + L"\" 1 0 3", CString());
      break;
    default:
      break;
  }
}

void CFullScreenFrame::OpenCourseDocument() {
  if (!Book() || gReaderApp.courseDocument.IsEmpty() || !m_wndPage.m_hWnd) return;
  const CString path = SkinFolderPath(gReaderApp.courseDocument);
  // The page window takes a CString.
  m_wndPage.SendMessage(kReaderOpenDocument, 1, reinterpret_cast<LPARAM>(&path));
}

void CFullScreenFrame::OpenHomePage() {
  CString address = GetSkinHomePageUrl();
  // The address from the skin comes first and the string resource is the fallback; with neither,
  // no browser is opened.
  if (address.IsEmpty()) address.LoadString(1004);
  if (!address.IsEmpty()) GetReaderFrameParts()->OpenAddress(address);
}

void CFullScreenFrame::OnReturn() {
  if (!m_bEmbedded || !HasWindow(m_pOwner)) return;
  // The closing mark is set before the owner hears of the return. Dropping the owner afterwards
  // makes a second return command end at the test above, so the request is posted once.
  m_bClosing = 1;
  m_pOwner->PostMessage(WM_COMMAND, 32854, 0);
  m_pOwner = nullptr;
}

void CFullScreenFrame::OnExit() {
  if (!m_bEmbedded || !HasWindow(m_pOwner)) return;
  // Posted so that the command handler finishes before the main window starts to close and takes
  // this frame's windows with it.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE, 0, 0);
}
