// The quick bar's personal icon lists (41009 "My Link", 41010 "My Board") over the page window:
// the page window's icons as the lists see them, and the lists refreshed when the icons change.
#include <windows.h>

#include <ctime>

#include "book/CPDFBook.h"
#include "platform/mfc/base/AfxApp.h"
#include "layers/GoToPageByText.h"
#include "panels/CMyBoardDlg.h"
#include "panels/ReaderDialogRules.h"
#include "reader/CFloatingDlg.h"
#include "reader/CFullScreenWnd.h"
#include "reader/CSkinDlgEx.h"
#include "reader/ReaderFrameParts.h"
#include "services/files/FileUtils.h"

namespace {

CString BoardProgram() {
  // Trailing backslashes are trimmed so that the join has exactly one, whether the base is
  // C:\Tools or C:\Tools\.
  CString base = gReaderApp.companionBase;
  base.TrimRight(L'\\');
  return base + L"\\" + kCompanionBoardProgram;
}

// Answers a list's questions from the page window's live icon vector; it holds a plain pointer, so
// the page must outlive the list.
class PageWindowIcons : public CIconListHost {
public:
  explicit PageWindowIcons(CFullScreenWnd* page) : m_page(page) {}

  std::vector<kv::panels::ListIcon> ListIcons() override {
    std::vector<kv::panels::ListIcon> out;
    for (const CIconData& icon : m_page->icons)
      out.push_back(kv::panels::ListIcon{icon.name.GetString(), icon.page, icon.type, icon.window});
    return out;
  }
  std::wstring PageLabel(int page) override {
    CPDFBook* book = m_page->GetBook();
    if (!book) return std::wstring();
    wchar_t label[10] = {};
    // Ten places with the last forced to null leave at most nine characters; a negative result
    // gives an empty label.
    if (book->GetPageLabel(page, label, 10) < 0) return std::wstring();
    label[9] = 0;
    return label;
  }
  bool HasBookView() override {
    CPDFBook* book = m_page->GetBook();
    return book && book->IsOpen() && book->GetViewWindow();
  }
  void RemoveIcon(const void* window) override {
    for (CIconData& icon : m_page->icons) {
      if (icon.window != window) continue;
      // The pointer is copied first because removing the record can invalidate icon and the loop
      // itself; hence also the return right after the window is destroyed.
      CSkinDlgEx* w = icon.window;
      m_page->RemoveIconRecord(w);
      if (w && w->m_hWnd) w->DestroyWindow();
      return;
    }
  }
  void RenameIcon(const void* window, const std::wstring& name) override {
    for (CIconData& icon : m_page->icons) {
      if (icon.window != window) continue;
      icon.name = name.c_str();
      if (icon.window && icon.window->m_hWnd) icon.window->SetTitle(name.c_str());
      return;
    }
  }
  void GoToPageText(const std::wstring& text) override {
    CPDFBook* book = m_page->GetBook();
    if (!book) return;
    const int page = GoToPageByText(CString(text.c_str()), book);
    book->TurnToPage(page);
    // Sent after the turn, so the frame's handler runs with the book already told to go to the new
    // page.
    if (CWnd* parent = m_page->GetParent()) parent->SendMessage(WM_COMMAND, 32801, 0);
  }
  int AskDelete(CWnd* parent, const CString& text) override { return m_page->AskDelete(parent, text); }
  void AddLink() override {
    if (CWnd* frame = m_page->GetParent()) frame->SendMessage(WM_COMMAND, 905, 0);
  }
  void AddBoard() override {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_s(&local, &now);
    const std::wstring file = kv::panels::boardNewDrawingFile(GetConfigFolder().GetString(), local);
    CString title;
    if (CWnd* frame = m_page->GetParent()) frame->GetWindowText(title);
    GetReaderFrameParts()->StartProgram(
        nullptr, BoardProgram(), kv::panels::boardAddParameters(file, title.GetString()).c_str(), CString());
  }

private:
  CFullScreenWnd* m_page;
};

// One host per list window: it goes with the list.
template <class Dialog>
class HostedList : public Dialog {
public:
  // m_host is built after the Dialog base and destroyed before it, so neither the base constructor
  // nor its destructor may use m_pHost.
  HostedList(CFullScreenWnd* page, CWnd* parent) : Dialog(parent), m_host(page) { this->m_pHost = &m_host; }
  PageWindowIcons m_host;
};

}  // namespace

CWnd* MakeQuickBarList(UINT command, CFullScreenWnd* page, CWnd* bar) {
  if (!page || !page->m_hWnd) return nullptr;
  auto* quick = dynamic_cast<CFloatingDlg*>(bar);
  CIconListDlg* list = nullptr;
  UINT templateId = 0;
  if (command == 41009) {
    list = new HostedList<CMyListDlg>(page, page);
    templateId = CMyListDlg::kTemplateId;
    if (quick) list->m_ppOwnerPointer = &quick->m_pLinkList;
  } else if (command == 41010) {
    list = new HostedList<CMyBoardDlg>(page, page);
    templateId = CMyBoardDlg::kTemplateId;
    if (quick) list->m_ppOwnerPointer = &quick->m_pBoardList;
  } else {
    return nullptr;
  }
  // The templates are the program's own, whatever the resource module is.
  const HINSTANCE resources = AfxGetResourceHandle();
  AfxSetResourceHandle(::GetModuleHandleW(nullptr));
  // The old handle is restored before the result is looked at, so both outcomes leave the resource
  // module as it was.
  const BOOL made = list->Create(templateId, page);
  AfxSetResourceHandle(resources);
  if (!made || !list->m_hWnd) {
    // The bar's slot is unhooked before the failed list goes, so its teardown cannot write there.
    // A list with a window is destroyed through it and not deleted here; one that never got a
    // window is deleted.
    list->m_ppOwnerPointer = nullptr;
    if (list->m_hWnd)
      list->DestroyWindow();
    else
      delete list;
    return nullptr;
  }
  return list;
}

void RefreshQuickBarLists(CFullScreenWnd* page) {
  if (!page || !page->quickBar) return;
  // The cast skips a list that is not there as well as another kind of window; items are loaded
  // before the rows are filled from them.
  for (CWnd* wnd : {page->quickBar->m_pLinkList, page->quickBar->m_pBoardList}) {
    auto* list = dynamic_cast<CIconListDlg*>(wnd);
    if (!list || !list->m_hWnd) continue;
    list->LoadItems();
    list->FillList();
  }
}
