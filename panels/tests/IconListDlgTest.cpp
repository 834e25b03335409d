// The personal board and link lists over a page window of recording icons: the rows of the wanted
// kinds, Delete after Yes, All Check, a row click turning to the row's page, renaming in place
// against the name of the last refresh, and Add.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "panels/CMyBoardDlg.h"

namespace {

// Stands in for the page window's icons: the dialogs read their rows from it, and what they ask of
// it is kept in the vectors and counters for the tests to compare.
class RecordingIcons : public CIconListHost {
public:
  struct Icon {
    std::wstring name;
    int page;
    int kind;
    int window;  // its identity; 0 for none
    bool alive = true;
  };
  std::vector<Icon> icons;
  std::vector<std::wstring> labels;  // per page (1-based); empty: no labels
  int answer = IDYES;
  std::vector<int> removed;
  std::vector<std::wstring> renamed, pages;
  int links = 0, boards = 0;

  // The id becomes a pointer value that serves purely as an identity; it is compared and must not
  // be dereferenced.
  static const void* W(int id) { return reinterpret_cast<const void*>(intptr_t(id)); }

  std::vector<kv::panels::ListIcon> ListIcons() override {
    std::vector<kv::panels::ListIcon> out;
    // Removed icons stay in the vector with alive cleared, so the next refresh no longer sees them
    // while indexes into icons remain valid.
    for (const Icon& i : icons)
      if (i.alive) out.push_back({i.name, i.page, i.kind, i.window ? W(i.window) : nullptr});
    return out;
  }
  std::wstring PageLabel(int page) override {
    return page >= 1 && page <= int(labels.size()) ? labels[size_t(page - 1)] : std::wstring();
  }
  bool HasBookView() override { return true; }
  void RemoveIcon(const void* window) override {
    for (Icon& i : icons)
      if (i.window && W(i.window) == window) {
        i.alive = false;
        removed.push_back(i.window);
      }
  }
  void RenameIcon(const void* window, const std::wstring& name) override {
    for (Icon& i : icons)
      if (i.window && W(i.window) == window) i.name = name;
    // The name is recorded even when no icon matches, so renamed shows each request that reached
    // the host.
    renamed.push_back(name);
  }
  void GoToPageText(const std::wstring& text) override { pages.push_back(text); }
  int AskDelete(CWnd*, const CString&) override { return answer; }
  void AddLink() override { ++links; }
  void AddBoard() override { ++boards; }
};

void PumpFor(DWORD ms) {
  const DWORD until = ::GetTickCount() + ms;
  while (int(until - ::GetTickCount()) > 0) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
}

template <class Dialog>
struct ListOver {
  CWnd parent;
  RecordingIcons host;
  Dialog* dialog = nullptr;
  CWnd* ownerPointer = nullptr;
  explicit ListOver(std::vector<RecordingIcons::Icon> icons, std::vector<std::wstring> labels = {}) {
    // The list-view class must be registered before Create, because a dialog template naming an
    // unregistered control class fails to open.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    host.icons = std::move(icons);
    host.labels = std::move(labels);
    parent.CreateEx(0, nullptr, L"page window", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr);
    dialog = new Dialog(&parent);
    // Host and owner pointer are set before Create, so whatever the dialog does while it is being
    // created already finds them. The tests read the rows right after construction.
    dialog->m_pHost = &host;
    dialog->m_ppOwnerPointer = &ownerPointer;
    ownerPointer = dialog;
    EXPECT_TRUE(dialog->Create(Dialog::kTemplateId, &parent));
    dialog->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  ~ListOver() {
    // A dialog closed by the test has cleared ownerPointer, and then only the parent is left to
    // destroy.
    if (ownerPointer && ownerPointer->GetSafeHwnd()) ownerPointer->DestroyWindow();
    parent.DestroyWindow();
  }
  CMyBoardListCtrl& List() { return dialog->m_list; }
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> out;
    for (int i = 0; i < List().GetItemCount(); ++i) out.push_back(List().GetItemText(i, 0).GetString());
    return out;
  }
  void Command(int id) { dialog->SendMessage(WM_COMMAND, id, 0); }
  // Sends the notification a list control would send for a click, so row and x are chosen freely
  // and the mouse is not involved. The handler has finished when this returns.
  void ClickRow(int row, int x) {
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = List().m_hWnd;
    click.hdr.idFrom = Dialog::kListId;
    click.hdr.code = NM_CLICK;
    click.iItem = row;
    click.ptAction.x = x;
    dialog->SendMessage(WM_NOTIFY, Dialog::kListId, reinterpret_cast<LPARAM>(&click));
  }
  // Null text is how a list view reports a cancelled edit; any other text is the name typed.
  void EndEdit(int row, const wchar_t* text) {
    NMLVDISPINFOW info = {};
    info.hdr.hwndFrom = List().m_hWnd;
    info.hdr.idFrom = Dialog::kListId;
    info.hdr.code = LVN_ENDLABELEDITW;
    info.item.iItem = row;
    info.item.pszText = const_cast<wchar_t*>(text);
    dialog->SendMessage(WM_NOTIFY, Dialog::kListId, reinterpret_cast<LPARAM>(&info));
  }
  void Shot(const wchar_t* name) {
    PumpFor(400);
    kvgui::Image image;
    // The picture is a by-product: a failed capture does not fail the test.
    if (kvgui::Capture(dialog->GetSafeHwnd(), false, image))
      kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name + L".png");
  }
};

}  // namespace

TEST(IconLists, TheBoardListDeletesOnlyTheTickedIconAfterYes) {
  // The link has kind 1 and is left out of the board list, so row 2 is C, the fourth icon, with
  // window 14.
  ListOver<CMyBoardDlg> l({{L"A", 1, 3, 11}, {L"link", 2, 1, 12}, {L"B", 2, 3, 13}, {L"C", 3, 3, 14}},
                          {L"1", L"2", L"iii"});
  ASSERT_EQ(l.Rows(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
  EXPECT_EQ(int(l.List().GetItemData(2)), 0);  // a label that is no number: p.0
  l.List().SetCheck(2, TRUE);
  l.Shot(L"my-board-list");
  l.host.answer = IDNO;
  l.Command(CIconListDlg::kDeleteId);
  EXPECT_EQ(l.Rows().size(), 3u);
  EXPECT_TRUE(l.host.removed.empty());
  l.host.answer = IDYES;
  // The tick on C outlasts the refused Delete, so this second command removes it without ticking
  // it again.
  l.Command(CIconListDlg::kDeleteId);
  EXPECT_EQ(l.Rows(), (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_EQ(l.host.removed, std::vector<int>{14});
  l.dialog->LoadItems();  // a refresh finds A and B only
  l.dialog->FillList();
  EXPECT_EQ(l.Rows(), (std::vector<std::wstring>{L"A", L"B"}));
}

TEST(IconLists, AllCheckClearsAnyTickThenTicksAll) {
  ListOver<CMyListDlg> l({{L"a", 1, 1, 1}, {L"b", 2, 2, 2}, {L"board", 3, 3, 3}});
  ASSERT_EQ(l.Rows(), (std::vector<std::wstring>{L"a", L"b"}));
  l.List().SetCheck(0, TRUE);
  // One of the two rows is ticked here, so the command clears both; the next one finds no tick and
  // sets both.
  l.Command(CIconListDlg::kCheckAllId);
  EXPECT_FALSE(l.List().GetCheck(0) || l.List().GetCheck(1));
  l.Command(CIconListDlg::kCheckAllId);
  EXPECT_TRUE(l.List().GetCheck(0) && l.List().GetCheck(1));
  l.Shot(L"my-link-list");
}

TEST(IconLists, SevenRowsInAThreeHundredPixelListNarrowTheNameColumn) {
  std::vector<RecordingIcons::Icon> icons;
  for (int i = 0; i < 7; ++i) icons.push_back({L"n" + std::to_wstring(i), 1, 3, 100 + i});
  ListOver<CMyBoardDlg> l(icons);
  l.List().SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  RECT client = {};
  l.List().GetClientRect(&client);
  l.List().SetNameColumnWidth(7);
  // With a client area 400 wide, fits is 400 - 141 = 259. Seven rows count as 350 pixels, 50 each,
  // so a client height of 300 is too small and the width of a vertical scroll bar comes off as
  // well.
  const int fits = client.right - 141;
  EXPECT_EQ(l.List().GetColumnWidth(2),
            client.bottom >= 350 ? fits : fits - ::GetSystemMetrics(SM_CXVSCROLL));
  // A single row needs no scroll bar, so the column must grow back to the full width.
  l.List().SetNameColumnWidth(1);
  EXPECT_EQ(l.List().GetColumnWidth(2), fits);
}

TEST(IconLists, RenamingBackToTheRefreshedNameChangesNothing) {
  ListOver<CMyBoardDlg> l({{L"a", 1, 3, 5}});
  l.EndEdit(0, L"b");
  EXPECT_EQ(l.Rows(), std::vector<std::wstring>{L"b"});
  // The comparison is with the name from the last refresh, still "a" because nothing was reloaded
  // after the first edit. Typing "a" therefore counts as no change, and both the row and the host
  // keep "b".
  l.EndEdit(0, L"a");
  EXPECT_EQ(l.Rows(), std::vector<std::wstring>{L"b"});
  EXPECT_EQ(l.host.renamed, std::vector<std::wstring>{L"b"});
  EXPECT_EQ(l.host.icons[0].name, L"b");
  l.EndEdit(0, nullptr);  // a cancelled edit
  EXPECT_EQ(l.Rows(), std::vector<std::wstring>{L"b"});
}

TEST(IconLists, ARowClickTurnsToItsLabelsPageAndAddGoesToTheHost) {
  ListOver<CMyBoardDlg> l({{L"a", 2, 3, 5}, {L"b", 1, 3, 6}}, {L"7", L"12"});
  // Row 0 is on page 2, whose label is "12", and row 1 is on page 1, labelled "7". The host thus
  // receives label texts in click order, not page numbers.
  l.ClickRow(0, 200);
  l.ClickRow(1, 200);
  l.ClickRow(1, 20);    // on the box: only ticks
  l.ClickRow(-1, 200);  // outside rows
  EXPECT_EQ(l.host.pages, (std::vector<std::wstring>{L"12", L"7"}));
  l.Command(CIconListDlg::kAddId);
  EXPECT_EQ(l.host.boards, 1);
  ListOver<CMyListDlg> links({});
  // The list is empty, so even row 0 lies outside it and must not turn a page.
  links.ClickRow(0, 200);
  EXPECT_TRUE(links.host.pages.empty());
  links.Command(CIconListDlg::kAddId);
  EXPECT_EQ(links.host.links, 1);
}

TEST(IconLists, ClosingClearsTheOwnersPointer) {
  ListOver<CMyListDlg> l({{L"a", 1, 1, 1}});
  ::SendMessageW(l.dialog->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(l.ownerPointer, nullptr);
}
