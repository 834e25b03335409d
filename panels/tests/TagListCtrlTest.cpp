// The tag list control under Wine, wrapped as the bookmark panel wraps it: clicks on a row's
// box, the checked rows, the title column, the row height under a new font and the page column.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "panels/CColoredBookmarkListCtrl.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CWnd.h"
#include "text/CPageViewInfo.h"
#include "toolkit/controls/common/CSolWFF.h"

namespace {

struct TagListHost {
  CWnd parent;
  CSolWFF<CColoredBookmarkListCtrl, 1, 1, 1> list;
  std::vector<std::unique_ptr<CPageViewInfo>> tags;

  TagListHost() {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    parent.CreateEx(0, nullptr, L"tags", WS_POPUP | WS_VISIBLE, 50, 50, 320, 420, nullptr, nullptr);
    // A client area of 300 x 400: no border.
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | LVS_EDITLABELS |
                    LVS_NOCOLUMNHEADER,
                CRect(0, 0, 300, 400), &parent, 1020);
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, L"", LVCFMT_LEFT, 40);
    list.InsertColumn(1, L"Page", LVCFMT_LEFT, 48);
    list.InsertColumn(2, L"Title", LVCFMT_LEFT, 200);
  }
  ~TagListHost() { parent.DestroyWindow(); }

  void AddRows(int n) {
    for (int i = 0; i < n; ++i) {
      tags.emplace_back(new CPageViewInfo());
      tags.back()->page = i + 1;
      const int row = list.InsertItem(list.GetItemCount(), L"Tag");
      list.SetItemData(row, reinterpret_cast<DWORD_PTR>(tags.back().get()));
    }
  }
  // A click as the pointer makes it: the release is waiting when the press arrives, so that
  // the list's own drag detection ends at once.
  void Click(int x, int y) {
    list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  bool Selected(int row) { return (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0; }
};

}  // namespace

TEST(TagList, AClickOnTheBoxTogglesItWithoutSelecting) {
  TagListHost host;
  host.AddRows(3);
  CRect row;
  host.list.GetItemRect(1, &row, LVIR_BOUNDS);
  ASSERT_EQ(row.Height(), 50);
  const int y = row.CenterPoint().y;
  struct Case {
    int x;
    int check;  // after the click
    bool selected;
  } cases[] = {{row.left + 12, 1, false},
               {row.left + 51, 0, false},
               {row.left + 30, 1, false},
               {row.left + 52, 1, true},
               {row.left + 70, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x - row.left);
    host.list.SetItemState(-1, 0, LVIS_SELECTED);
    host.Click(c.x, y);
    EXPECT_EQ(host.list.GetCheck(1), c.check);
    EXPECT_EQ(host.Selected(1), c.selected);
  }
  // Above the box, inside the row: the row is selected, the box stays. (Left of the box lies the
  // list's own state image, whose default handling toggles the box too.)
  host.list.SetItemState(-1, 0, LVIS_SELECTED);
  host.Click(row.left + 30, row.top + 3);
  EXPECT_EQ(host.list.GetCheck(1), 1);
  EXPECT_TRUE(host.Selected(1));
}

TEST(TagList, CheckedRows) {
  TagListHost host;
  EXPECT_FALSE(host.list.HasCheckedItem());
  host.AddRows(3);
  EXPECT_FALSE(host.list.HasCheckedItem());
  host.list.SetCheck(2, TRUE);
  EXPECT_TRUE(host.list.HasCheckedItem());
}

TEST(TagList, TheTitleColumnMakesRoomForTheScrollBar) {
  TagListHost host;
  CRect client;
  host.list.GetClientRect(&client);
  ASSERT_EQ(client.Height(), 400);
  host.list.FitTitleColumn(10);
  EXPECT_EQ(host.list.GetColumnWidth(2), client.Width() - 89 - ::GetSystemMetrics(SM_CXVSCROLL));
  host.list.FitTitleColumn(7);
  EXPECT_EQ(host.list.GetColumnWidth(2), client.Width() - 89);
  host.AddRows(7);
  host.list.FitTitleColumn();
  EXPECT_EQ(host.list.GetColumnWidth(2), client.Width() - 89);
}

TEST(TagList, RowsStayFiftyPixelsUnderANewFont) {
  TagListHost host;
  host.AddRows(2);
  CFont big;
  big.CreatePointFont(240, L"Tahoma");
  host.list.SetFont(&big);
  CRect first, second;
  host.list.GetItemRect(0, &first, LVIR_BOUNDS);
  host.list.GetItemRect(1, &second, LVIR_BOUNDS);
  EXPECT_EQ(second.top - first.top, 50);
}

TEST(TagList, WithoutABookThePageColumnShowsTheNumber) {
  TagListHost host;
  EXPECT_EQ(host.list.PageText(7), CString(L"   7"));
  EXPECT_EQ(host.list.PageText(1234), CString(L"1234"));
  // The test program has no resources folder: the plain boxes stand in for the pictures, and
  // drawing every row works without them.
  EXPECT_FALSE(host.list.HasBoxPictures());
  host.AddRows(3);
  host.list.SetCheck(0, TRUE);
  host.list.RedrawWindow();
}
