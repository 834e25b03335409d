// The bookmark panel under Wine over books of hand-made documents, its host a window that records
// the book's notifications: Add with its titles and page choice, the title edited in place, the
// list by ascending page, Delete and All, recolouring, code 7 both ways, commands offered to the
// host first, and a book that closes, changes or drops its tags under the panel. The copy saved
// after the edits goes to the host's qpdf (kv_bookmark_panel_copy_check). Screenshots in the
// screenshot folder.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "panels/BookmarkPanelRules.h"
#include "panels/CBookmarkView.h"
#include "panels/PanelsResource.h"
#include "panels/document/CTavroBookmarkList.h"
#include "panels/document/CUserTagManager.h"
#include "platform/mfc/base/StringConversion.h"
#include "platform/mfc/window/CCmdUI.h"
#include "reader/skin/CModelessDlg.h"
#include "reader/skin/PopupResource.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "text/CPageViewInfo.h"
#include "toolkit/controls/popup/CSolPopupColorMenuWnd.h"

namespace {

using kv::panels::tagNotifyValue;

void Pump(DWORD ms = 0) {
  const DWORD end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (ms) ::Sleep(10);
  } while (ms && int(::GetTickCount() - end) < 0);
}

CString WideOf(const std::string& utf8) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return CString(w.c_str());
}

// Empty pages (page k is object 2 + k); with labels pages 1 and 2 are "i" and "ii" and page 3
// on counts from 12.
std::string pagesPdf(int pages, bool labels) {
  PdfFixture pdf;
  std::string kids;
  for (int k = 1; k <= pages; ++k) kids += std::to_string(2 + k) + " 0 R ";
  pdf.object(1, std::string("<< /Type /Catalog /Pages 2 0 R") +
                    (labels ? " /PageLabels << /Nums [0 << /S /r >> 2 << /S /D /St 12 >>] >>" : "") + " >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int k = 1; k <= pages; ++k)
    pdf.object(2 + k, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] >>");
  return pdf.finishClassic("/Root 1 0 R");
}

// The window that shows the book: it records code 7 and may take the title command itself.
class HostWindow : public CWnd {
public:
  std::vector<LPARAM> tagNotes;
  BOOL takesEdit = FALSE;
  int edits = 0;

  std::vector<LPARAM> Take() {
    Pump();
    std::vector<LPARAM> out;
    out.swap(tagNotes);
    return out;
  }

protected:
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value) {
    if (code == kBookUserTagsChanged) tagNotes.push_back(value);
    return 0;
  }
  afx_msg BOOL OnEdit(UINT) {
    if (takesEdit) ++edits;
    return takesEdit;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HostWindow, CWnd)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_COMMAND_EX(ID_BOOKMARK_EDIT, OnEdit)
END_MESSAGE_MAP()

// Answers the program's message box of this thread when it comes: the OK (Yes) or the Cancel
// (No) button; its texts are kept.
struct MessageBoxAnswer {
  static bool yes;
  static HWND answered;
  static std::vector<std::wstring> texts;
  static BOOL CALLBACK Find(HWND window, LPARAM) {
    HWND text = ::GetDlgItem(window, IDC_COMMON_MESSAGE_TEXT);
    if (!text || window == answered) return TRUE;
    answered = window;
    wchar_t buffer[256] = {};
    ::GetWindowTextW(text, buffer, 256);
    texts.push_back(buffer);
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(yes ? IDOK : IDCANCEL, BN_CLICKED),
                   LPARAM(::GetDlgItem(window, yes ? IDOK : IDCANCEL)));
    return FALSE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), Find, 0);
  }
  explicit MessageBoxAnswer(bool answerYes) {
    yes = answerYes;
    answered = nullptr;
    texts.clear();
    timer = ::SetTimer(nullptr, 0, 50, Tick);
  }
  ~MessageBoxAnswer() { ::KillTimer(nullptr, timer); }
  UINT_PTR timer = 0;
};
bool MessageBoxAnswer::yes = false;
HWND MessageBoxAnswer::answered = nullptr;
std::vector<std::wstring> MessageBoxAnswer::texts;

struct BookmarkPanel {
  TestTempDir dir;
  HostWindow host;
  std::unique_ptr<CPDFBook> book;
  CBookmarkView* view = nullptr;
  CString oldPictures;

  // The book shown in the view mode at the page.
  BookmarkPanel(const std::string& pdf, int mode, int page) : oldPictures(CModelessDlg::PictureFolder()) {
#ifdef KAVIRO_SHIPPED_SKIN
    CModelessDlg::PictureFolder() = (std::wstring(KAVIRO_SHIPPED_SKIN) + L"\\..\\..\\resources\\").c_str();
#endif
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    host.CreateEx(0, nullptr, L"book host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr);
    book.reset(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    EXPECT_EQ(book->Open(WideOf(dir.write("book.pdf", pdf))), 1);
    Show(mode, page);
    book->GetBookView()->host = host.m_hWnd;
    view = new CBookmarkView(&host);
    EXPECT_TRUE(view->Create(IDD_BOOKMARK_VIEW, &host));
    view->SetWindowPos(nullptr, 320, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    view->SetBook(book.get());
    view->RefreshList();
    Pump();
    host.Take();
  }
  ~BookmarkPanel() {
    view->DestroyWindow();
    delete view;
    book->Close(false);
    host.DestroyWindow();
    CModelessDlg::PictureFolder() = oldPictures;
  }
  void Show(int mode, int page) {
    book->SetViewMode(mode);
    book->AttachView(book->GetBookView(), page);
  }
  CColoredBookmarkListCtrl& list() { return view->GetList(); }
  CUserTagManager* tags() { return book->GetUserTags(); }
  int Rows() { return list().GetItemCount(); }
  std::wstring Text(int row) { return std::wstring(list().GetItemText(row, 0).GetString()); }
  CPageViewInfo* Tag(int row) { return reinterpret_cast<CPageViewInfo*>(list().GetItemData(row)); }
  // The pages of the rows, top to bottom.
  std::vector<int> Pages() {
    std::vector<int> pages;
    for (int row = 0; row < Rows(); ++row) pages.push_back(Tag(row)->page);
    return pages;
  }
  HWND Edit() { return reinterpret_cast<HWND>(list().SendMessage(LVM_GETEDITCONTROL)); }
  // Types into the open title box and ends it with Return (or Escape).
  void FinishEdit(const std::wstring& text, WPARAM key = VK_RETURN) {
    HWND edit = Edit();
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextW(edit, text.c_str());
    ::SendMessageW(edit, WM_KEYDOWN, key, 0);
    Pump();
  }
  void Command(UINT id) { view->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  bool Selected(int row) { return (list().GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0; }
  int SelectedCount() { return int(list().GetSelectedCount()); }
  // A click as the pointer makes it on the row's title: the release waits when the press arrives.
  void ClickRow(int row) {
    CRect r;
    list().GetItemRect(row, &r, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM(r.left + 150, (r.top + r.bottom) / 2);
    list().PostMessage(WM_LBUTTONUP, 0, at);
    list().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    Pump();
  }
  std::wstring ItemTitle(int page) {
    CTavroBookmarkList* items = book->GetBookmarkList();
    CTavroBookmarkItem* item = items->GetItem(items->FindItemByPage(page));
    if (!item) return L"(none)";
    wchar_t* title = pdfTextToNewWide(item->title);
    std::wstring text = title ? title : L"";
    delete[] title;
    return text;
  }
  void Recolour(COLORREF colour, LPARAM cookie) {
    view->SendMessage(CSolPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, colour, cookie);
  }
};

}  // namespace

TEST(BookmarkView, AddTitlesTheShownPageByItsLabelAndOpensTheTitle) {
  BookmarkPanel p(pagesPdf(9, true), 1, 3);
  EXPECT_EQ(p.Rows(), 0);
  p.Command(IDC_BOOKMARK_ADD);
  ASSERT_EQ(p.Rows(), 1);
  EXPECT_EQ(p.Text(0), L"Page 12");
  EXPECT_EQ(p.Tag(0)->page, 3);
  EXPECT_EQ(p.Tag(0)->tagColor, unsigned(p.view->GetTagColor()));
  EXPECT_TRUE(p.Selected(0));
  EXPECT_EQ(p.host.Take(), std::vector<LPARAM>{LPARAM(tagNotifyValue(0x20, 0))});
  EXPECT_TRUE(p.book->IsModified());
  EXPECT_TRUE(p.tags()->GetModified());
  EXPECT_EQ(p.ItemTitle(3), L"Page 12");
  // The title box is open over the title column.
  HWND edit = p.Edit();
  ASSERT_NE(edit, nullptr);
  CRect box, title;
  ::GetWindowRect(edit, &box);
  p.list().ScreenToClient(&box);
  p.list().GetSubItemRect(0, 2, LVIR_BOUNDS, title);
  EXPECT_EQ(box.left, title.left);
  EXPECT_EQ(box.Width(), p.list().GetColumnWidth(2));
  {
    kvgui::Image image;
    p.view->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(200);
    if (kvgui::Capture(p.view->m_hWnd, false, image)) {
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\bookmark-panel-add.png");
      // The skinned title bar in the textbook's blue, above and below its text.
      EXPECT_EQ(image.At(image.width / 2, 4), kvgui::Rgb(0, 125, 197));
      EXPECT_EQ(image.At(image.width / 2, 42), kvgui::Rgb(0, 125, 197));
    }
  }
  p.FinishEdit(L"Fractions");
  EXPECT_EQ(p.Edit(), nullptr);
  EXPECT_EQ(p.Text(0), L"Fractions");
  EXPECT_EQ(p.Tag(0)->title, L"Fractions");
  EXPECT_EQ(p.ItemTitle(3), L"Fractions");
  EXPECT_EQ(p.host.Take(), std::vector<LPARAM>{LPARAM(tagNotifyValue(0x40, 0))});

  // Ending an edit without a change (or with Escape) posts nothing.
  p.Command(ID_BOOKMARK_EDIT);
  p.FinishEdit(L"Fractions");
  p.Command(ID_BOOKMARK_EDIT);
  p.FinishEdit(L"Other", VK_ESCAPE);
  EXPECT_EQ(p.Text(0), L"Fractions");
  EXPECT_TRUE(p.host.Take().empty());

  // A tagged page: "Booked." and nothing else.
  {
    MessageBoxAnswer answer(true);
    p.Command(IDC_BOOKMARK_ADD);
    EXPECT_EQ(answer.texts, std::vector<std::wstring>{L"Booked."});
  }
  EXPECT_EQ(p.Rows(), 1);
  EXPECT_TRUE(p.host.Take().empty());

  // A page labelled "i" has no leading number: "Page 0".
  p.Show(1, 1);
  p.Command(IDC_BOOKMARK_ADD);
  EXPECT_EQ(p.Text(0), L"Page 0");
  p.FinishEdit(L"Page 0");
}

TEST(BookmarkView, TwoPagesTagTheSecondPageAndBooksWithoutLabelsTheNumber) {
  // Eight pages: whether the book's spreads start at the left or not, the last page is shown
  // alone or as the second of its spread, and Add tags it.
  BookmarkPanel p(pagesPdf(8, false), 2, 4);
  int first = 0, last = 0;
  p.book->GetSpreadPages(&first, &last);
  ASSERT_EQ(last, first + 1);
  p.Command(IDC_BOOKMARK_ADD);
  ASSERT_EQ(p.Rows(), 1);
  EXPECT_EQ(p.Tag(0)->page, last);
  EXPECT_EQ(p.Text(0), L"Page " + std::to_wstring(last));
  p.FinishEdit(L"Spread");
  const int middle = last;
  // The first spread: page 1 alone at its right, or pages 1 and 2.
  p.Show(2, 1);
  p.book->GetSpreadPages(&first, &last);
  EXPECT_EQ(first, 1);
  p.Command(IDC_BOOKMARK_ADD);
  p.FinishEdit(L"First");
  p.Show(2, 8);
  p.Command(IDC_BOOKMARK_ADD);
  p.FinishEdit(L"Last");
  EXPECT_EQ(p.Pages(), (std::vector<int>{last, middle, 8}));
  EXPECT_EQ(p.Text(0), L"First");
  EXPECT_EQ(p.Text(2), L"Last");
}

TEST(BookmarkView, TheListRunsByPageAndAClickGoesToTheTagsIndex) {
  BookmarkPanel p(pagesPdf(9, false), 1, 1);
  for (int page : {9, 2, 5}) {
    EXPECT_GE(p.view->AddTagForPage(page), 0);
    p.FinishEdit(L"Tag " + std::to_wstring(page));
  }
  EXPECT_EQ(p.Pages(), (std::vector<int>{2, 5, 9}));
  EXPECT_EQ(p.Text(1), L"Tag 5");
  p.host.Take();
  // Row 0 shows the tag added second: index 1 in the tag array.
  p.ClickRow(0);
  EXPECT_EQ(p.host.Take(), std::vector<LPARAM>{LPARAM(tagNotifyValue(0x10, 1))});
  p.ClickRow(2);
  EXPECT_EQ(p.host.Take(), std::vector<LPARAM>{LPARAM(tagNotifyValue(0x10, 0))});

  // From the bookmark layer: select the tag at an index, the first row on the current page,
  // refill.
  p.view->SendMessage(kBookNotifyMessage, kBookUserTagsChanged, LPARAM(tagNotifyValue(0x50, 2)));
  EXPECT_TRUE(p.Selected(1));
  EXPECT_EQ(p.SelectedCount(), 1);
  p.Show(1, 9);
  p.view->SendMessage(kBookNotifyMessage, kBookUserTagsChanged, LPARAM(tagNotifyValue(0x50, -1)));
  EXPECT_TRUE(p.Selected(2));
  EXPECT_EQ(p.SelectedCount(), 1);
  CPageViewInfo* seven = CPageViewInfo::Create();
  seven->page = 7;
  p.tags()->AddTag(seven, L"Seven", 0);
  EXPECT_EQ(p.Rows(), 3);
  EXPECT_EQ(p.view->SendMessage(kBookNotifyMessage, kBookUserTagsChanged, LPARAM(tagNotifyValue(0x60, -1))),
            1);
  EXPECT_EQ(p.Pages(), (std::vector<int>{2, 5, 7, 9}));
  EXPECT_EQ(p.view->SendMessage(kBookNotifyMessage, 11, 0), 1);  // not the panel's code
  EXPECT_TRUE(p.host.Take().empty());
}

TEST(BookmarkView, DeleteAsksAndRemovesOnlyTheTickedTagsAndAllTicksOrClears) {
  BookmarkPanel p(pagesPdf(9, false), 1, 1);
  for (int page : {2, 4, 6, 8}) {
    p.view->AddTagForPage(page);
    p.FinishEdit(L"Tag");
  }
  p.host.Take();
  {
    // Nothing ticked: no question, nothing deleted.
    MessageBoxAnswer answer(true);
    p.Command(IDC_BOOKMARK_DELETE);
    Pump(150);
    EXPECT_TRUE(answer.texts.empty());
  }
  EXPECT_EQ(p.Rows(), 4);
  p.list().SetCheck(1, TRUE);
  p.list().SetCheck(3, TRUE);
  {
    MessageBoxAnswer answer(false);
    p.Command(IDC_BOOKMARK_DELETE);
    EXPECT_EQ(answer.texts, std::vector<std::wstring>{L"Do you want to delete selected bookmarks?"});
  }
  EXPECT_EQ(p.Rows(), 4);
  {
    MessageBoxAnswer answer(true);
    p.Command(IDC_BOOKMARK_DELETE);
  }
  EXPECT_EQ(p.Pages(), (std::vector<int>{2, 6}));
  EXPECT_EQ(p.tags()->GetTagCount(), 2);
  EXPECT_LT(p.book->GetBookmarkList()->FindItemByPage(4), 0);
  EXPECT_LT(p.book->GetBookmarkList()->FindItemByPage(8), 0);
  EXPECT_EQ(p.ItemTitle(6), L"Tag");
  EXPECT_EQ(p.host.Take(),
            (std::vector<LPARAM>{LPARAM(tagNotifyValue(0x30, -1)), LPARAM(tagNotifyValue(0x30, -1))}));

  // All: every box when none is ticked, none when one is.
  p.Command(IDC_BOOKMARK_ALL);
  EXPECT_TRUE(p.list().GetCheck(0) && p.list().GetCheck(1));
  p.list().SetCheck(0, FALSE);
  p.Command(IDC_BOOKMARK_ALL);
  EXPECT_FALSE(p.list().GetCheck(0) || p.list().GetCheck(1));
}

TEST(BookmarkView, TheColourRecoloursTheSelectedTagsAndTheCycleGivesTheNext) {
  BookmarkPanel p(pagesPdf(9, false), 1, 1);
  for (int page : {1, 2, 3}) {
    p.view->AddTagForPage(page);
    p.FinishEdit(L"Tag");
  }
  p.host.Take();
  p.list().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  p.list().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  const unsigned before = p.Tag(1)->tagColor;
  p.Recolour(RGB(0, 0, 255), IDC_BOOKMARK_COLOR);
  EXPECT_EQ(p.Tag(0)->tagColor, unsigned(RGB(0, 0, 255)));
  EXPECT_EQ(p.Tag(2)->tagColor, unsigned(RGB(0, 0, 255)));
  EXPECT_EQ(p.Tag(1)->tagColor, before);
  CTavroBookmarkItem* item = p.book->GetBookmarkList()->GetItem(p.book->GetBookmarkList()->FindItemByPage(3));
  ASSERT_NE(item, nullptr);
  EXPECT_DOUBLE_EQ(item->blue, 1.0);
  EXPECT_DOUBLE_EQ(item->red, 0.0);
  EXPECT_EQ(p.host.Take(),
            (std::vector<LPARAM>{LPARAM(tagNotifyValue(0x40, 0)), LPARAM(tagNotifyValue(0x40, 2))}));
  // The same colour again changes nothing; another cookie is not the panel's.
  p.Recolour(RGB(0, 0, 255), IDC_BOOKMARK_COLOR);
  p.Recolour(RGB(0, 255, 0), 5);
  EXPECT_TRUE(p.host.Take().empty());
  EXPECT_EQ(p.Tag(0)->tagColor, unsigned(RGB(0, 0, 255)));
  // The default item: the next colour of the cycle.
  kv::panels::setTagCyclePosition(4);
  p.Recolour(COLORREF(-1), IDC_BOOKMARK_COLOR);
  EXPECT_EQ(p.Tag(0)->tagColor, kv::panels::tagCycleColor(4));
  EXPECT_EQ(unsigned(p.view->GetTagColor()), kv::panels::tagCycleColor(4));
  // The colour button's own command moves the cycle on.
  p.Command(IDC_BOOKMARK_COLOR);
  EXPECT_EQ(unsigned(p.view->GetTagColor()), kv::panels::tagCycleColor(5));
}

TEST(BookmarkView, CommandsReachTheBooksHostFirst) {
  BookmarkPanel p(pagesPdf(3, false), 1, 1);
  p.view->AddTagForPage(2);
  p.FinishEdit(L"Two");
  p.host.takesEdit = TRUE;
  p.Command(ID_BOOKMARK_EDIT);
  EXPECT_EQ(p.host.edits, 1);
  EXPECT_EQ(p.Edit(), nullptr);
  p.host.takesEdit = FALSE;
  p.Command(ID_BOOKMARK_EDIT);
  EXPECT_NE(p.Edit(), nullptr);
  p.FinishEdit(L"Two");
  // The title command's update: enabled with exactly one selected row.
  struct Probe : CCmdUI {
    BOOL enabled = -1;
    void Enable(BOOL on) override { enabled = on; }
  } probe;
  probe.m_nID = ID_BOOKMARK_EDIT;
  p.view->OnCmdMsg(ID_BOOKMARK_EDIT, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  EXPECT_EQ(probe.enabled, TRUE);
  p.list().SetItemState(-1, 0, LVIS_SELECTED);
  probe.enabled = -1;
  p.view->OnCmdMsg(ID_BOOKMARK_EDIT, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  EXPECT_EQ(probe.enabled, FALSE);
}

TEST(BookmarkView, HostileTitlesAndABookThatChangesUnderThePanel) {
  BookmarkPanel p(pagesPdf(9, false), 1, 1);
  // Long, control characters, only blanks: kept as typed, never a crash.
  p.view->AddTagForPage(2);
  std::wstring longTitle(10000, L'x');
  longTitle[5] = L'\t';
  longTitle[6] = L'\x01';
  p.FinishEdit(longTitle);
  EXPECT_FALSE(p.Tag(0)->title.empty());
  EXPECT_EQ(p.Tag(0)->title, std::wstring(p.Text(0)));
  p.Command(ID_BOOKMARK_EDIT);
  p.FinishEdit(L"   ");
  EXPECT_EQ(p.Tag(0)->title, L"   ");
  p.list().RedrawWindow();

  // A book replaced (code 512 binds it again) during an edit: the list is refilled and the edit
  // writes nothing.
  p.Command(ID_BOOKMARK_EDIT);
  ASSERT_NE(p.Edit(), nullptr);
  p.view->SetBook(p.book.get());
  p.view->RefreshList();
  Pump();
  EXPECT_EQ(p.Edit(), nullptr);
  EXPECT_EQ(p.Tag(0)->title, L"   ");

  // Tags the book dropped (a page command rebuilds them) while the rows still show them: the
  // rows draw, and deleting one leaves the document alone.
  p.view->AddTagForPage(4);
  p.FinishEdit(L"Four");
  p.host.Take();
  p.book->SetModified(false);
  p.tags()->RemoveTag(-1);
  p.list().RedrawWindow();
  Pump();
  EXPECT_EQ(p.view->FindRow(nullptr), -1);
  EXPECT_EQ(p.view->DeleteRow(1), 1);
  EXPECT_EQ(p.Rows(), 1);
  EXPECT_FALSE(p.book->IsModified());
  EXPECT_GE(p.book->GetBookmarkList()->FindItemByPage(4), 0);
  p.ClickRow(0);
  p.list().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  p.Recolour(RGB(1, 2, 3), IDC_BOOKMARK_COLOR);
  EXPECT_TRUE(p.host.Take().size() <= 1);  // a click may go out; no recolouring does
  p.view->RefreshList();
  EXPECT_EQ(p.Rows(), 0);

  // A book closed while a title is open: the edit ends with nothing written.
  p.view->AddTagForPage(6);
  ASSERT_NE(p.Edit(), nullptr);
  p.book->Close(false);
  p.FinishEdit(L"Closed");
  EXPECT_FALSE(p.view->RefreshList());
  EXPECT_EQ(p.Rows(), 0);
  EXPECT_FALSE(p.view->GetDlgItem(IDC_BOOKMARK_ADD)->IsWindowEnabled());
  // Without an open book every command does nothing.
  p.Command(IDC_BOOKMARK_ADD);
  p.Command(IDC_BOOKMARK_ALL);
  p.Command(IDC_BOOKMARK_DELETE);
  EXPECT_EQ(p.view->AddTagForPage(2), -1);
  EXPECT_EQ(p.Rows(), 0);
}

TEST(BookmarkView, TheSavedCopyKeepsTheTitlesAndColoursAndListsThemAgain) {
  BookmarkPanel p(pagesPdf(9, true), 1, 3);
  p.Command(IDC_BOOKMARK_ADD);
  p.FinishEdit(L"Fractions");
  p.view->AddTagForPage(7);
  p.FinishEdit(L"\uBD84\uC218");  // Hangul
  p.list().SetItemState(-1, 0, LVIS_SELECTED);
  p.list().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  p.Recolour(RGB(0, 101, 255), IDC_BOOKMARK_COLOR);
  {
    kvgui::Image image;
    p.view->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(200);
    if (kvgui::Capture(p.view->m_hWnd, false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\bookmark-panel-titles.png");
  }
  std::string folder = p.dir.path();
#ifdef KAVIRO_BOOKMARK_COPY
  folder = KAVIRO_BOOKMARK_COPY;
#endif
  const std::string copy = folder + "\\copy.pdf";
  ::DeleteFileW(WideOf(copy));
  ASSERT_EQ(p.book->SaveCopyAs(WideOf(copy)), 1);
  {
    // For the host's check: page, colour and the title's UTF-8, one tag a line.
    std::ofstream expected(folder + "\\expected.txt", std::ios::binary);
    const unsigned colour = p.Tag(0)->tagColor;
    expected << "3 " << int(GetRValue(colour)) << " " << int(GetGValue(colour)) << " "
             << int(GetBValue(colour)) << " Fractions\n";
    expected << "7 0 101 255 \xEB\xB6\x84\xEC\x88\x98\n";
  }
  // Opened again, the copy lists them.
  std::unique_ptr<CPDFBook> again(CPDFBook::Create());
  again->SetRemembersLastSettings(false);
  ASSERT_EQ(again->Open(WideOf(copy)), 1);
  p.view->SetBook(again.get());
  ASSERT_TRUE(p.view->RefreshList());
  ASSERT_EQ(p.Rows(), 2);
  EXPECT_EQ(p.Text(0), L"Fractions");
  EXPECT_EQ(p.Text(1), L"\uBD84\uC218");
  EXPECT_EQ(p.Tag(1)->tagColor, unsigned(RGB(0, 101, 255)));
  p.view->SetBook(p.book.get());
  p.view->RefreshList();
  again->Close(false);
}
