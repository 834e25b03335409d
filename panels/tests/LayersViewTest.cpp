// The layers panel under Wine over a book of a hand-made document: the tree in the display
// order with its ticks, a parent switched off and on, a label node, restoring the defaults,
// expand all, code 51, the commands' state, and an /Order that loops or holds 10,000 groups.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/document/PdfDocument.h"
#include "panels/CLayersView.h"
#include "panels/PanelsResource.h"
#include "platform/mfc/window/CCmdUI.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

CString LayersWide(const std::string& utf8) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &w[0], n);
  return CString(w.c_str());
}

// Parent (10) with sublayers Child A (11) and Child B (12, off by default), a label "Notes"
// holding Extra (13), and Top (14); the page draws one square in each layer.
std::string LayersFixturePdf(const std::string& order = "[10 0 R [11 0 R 12 0 R] [(Notes) 13 0 R] 14 0 R]") {
  PdfFixture pdf;
  pdf.object(
      1,
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] /D << "
      "/Order " +
          order + " /OFF [12 0 R] >> >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
             "/Resources << /Properties << /P 10 0 R /A 11 0 R /B 12 0 R >> >> >>");
  pdf.stream(4, "",
             "/OC /P BDC 1 0 0 rg 10 10 50 50 re f /OC /A BDC 0 1 0 rg 70 10 50 50 re f EMC EMC "
             "/OC /B BDC 0 0 1 rg 130 10 50 50 re f EMC");
  const char* names[] = {"Parent", "Child A", "Child B", "Extra", "Top"};
  for (int i = 0; i < 5; ++i) pdf.object(10 + i, std::string("<< /Type /OCG /Name (") + names[i] + ") >>");
  return pdf.finishClassic("/Root 1 0 R");
}

struct LayersPanel {
  TestTempDir dir;
  CWnd parent;
  std::unique_ptr<CPDFBook> book;
  CLayersView* view = nullptr;

  explicit LayersPanel(const std::string& pdf) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    parent.CreateEx(0, nullptr, L"layers host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr);
    book.reset(CPDFBook::Create());
    book->SetRemembersLastSettings(false);
    EXPECT_EQ(book->Open(LayersWide(dir.write("layers.pdf", pdf))), 1);
    view = new CLayersView(&parent);
    EXPECT_TRUE(view->Create(IDD_LAYERS_VIEW_READER, &parent));
    view->SetWindowPos(nullptr, 0, 0, 300, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    view->SetBook(book.get());
  }
  ~LayersPanel() {
    view->DestroyWindow();
    delete view;
    book->Close(false);
    parent.DestroyWindow();
  }
  CTreeCtrl& tree() { return view->GetTree(); }
  HTREEITEM First(HTREEITEM parent) { return parent ? tree().GetChildItem(parent) : tree().GetRootItem(); }
  // The tree as "text:image" items, children in brackets.
  std::string Text(HTREEITEM parent = nullptr) {
    std::string out;
    for (HTREEITEM item = First(parent); item; item = tree().GetNextSiblingItem(item)) {
      if (!out.empty()) out += ",";
      out += std::string(CW2A(tree().GetItemText(item).GetString(), CP_UTF8)) + ":" +
             std::to_string(view->ItemImage(item));
      if (tree().GetChildItem(item)) out += "[" + Text(item) + "]";
    }
    return out;
  }
  HTREEITEM Find(const char* text, HTREEITEM parent = nullptr) {
    for (HTREEITEM item = First(parent); item; item = tree().GetNextSiblingItem(item)) {
      if (tree().GetItemText(item) == LayersWide(text)) return item;
      if (HTREEITEM found = Find(text, item)) return found;
    }
    return nullptr;
  }
  // A real click on the item's tick box (its parents expanded first, so that it shows).
  void ClickBox(HTREEITEM item) {
    for (HTREEITEM up = tree().GetParentItem(item); up; up = tree().GetParentItem(up))
      tree().Expand(up, TVE_EXPAND);
    CRect r;
    ASSERT_TRUE(tree().GetItemRect(item, &r, TRUE));
    CPoint at(-1, (r.top + r.bottom) / 2);
    UINT flags = 0;
    // The state icon sits left of the label: step left until the hit test names it.
    for (int x = r.left - 1; x > 0 && at.x < 0; --x)
      if (tree().HitTest(CPoint(x, at.y), &flags) == item && (flags & TVHT_ONITEMSTATEICON)) at.x = x;
    ASSERT_GE(at.x, 0);
    CPoint screen = at;
    tree().ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    NMHDR nm = {tree().m_hWnd, IDC_LAYERS_TREE, UINT(NM_CLICK)};
    view->SendMessage(WM_NOTIFY, IDC_LAYERS_TREE, reinterpret_cast<LPARAM>(&nm));
  }
  void Space(HTREEITEM item) {
    tree().SelectItem(item);
    NMTVKEYDOWN key = {{tree().m_hWnd, IDC_LAYERS_TREE, UINT(TVN_KEYDOWN)}, VK_SPACE, 0};
    view->SendMessage(WM_NOTIFY, IDC_LAYERS_TREE, reinterpret_cast<LPARAM>(&key));
  }
  bool On(int i) { return book->GetPDFDoc()->getOptContent()->getGroup(i)->state != 0; }
};

TEST(LayersView, TicksFollowTheStatesAndAnOffParentGreysItsSublayers) {
  LayersPanel p(LayersFixturePdf());
  EXPECT_EQ("Parent:2[Child A:2,Child B:1],Notes:0[Extra:2],Top:2", p.Text());

  p.ClickBox(p.Find("Parent"));
  EXPECT_FALSE(p.On(0));
  EXPECT_EQ("Parent:1[Child A:4,Child B:3],Notes:0[Extra:2],Top:2", p.Text());
  // A greyed box changes nothing, by click or by space.
  p.ClickBox(p.Find("Child B"));
  p.Space(p.Find("Child A"));
  EXPECT_EQ("Parent:1[Child A:4,Child B:3],Notes:0[Extra:2],Top:2", p.Text());
  EXPECT_TRUE(p.On(1));
  EXPECT_FALSE(p.On(2));
  p.ClickBox(p.Find("Parent"));
  EXPECT_TRUE(p.On(0));
  EXPECT_EQ("Parent:2[Child A:2,Child B:1],Notes:0[Extra:2],Top:2", p.Text());

  // Space on the label ticks its box and switches no layer.
  p.Space(p.Find("Notes"));
  EXPECT_EQ("Parent:2[Child A:2,Child B:1],Notes:2[Extra:2],Top:2", p.Text());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(i != 2, p.On(i)) << i;

  // A click beside the box changes nothing.
  CRect r;
  p.tree().GetItemRect(p.Find("Top"), &r, TRUE);
  CPoint label(r.left + 4, (r.top + r.bottom) / 2);
  p.tree().ClientToScreen(&label);
  ::SetCursorPos(label.x, label.y);
  NMHDR nm = {p.tree().m_hWnd, IDC_LAYERS_TREE, UINT(NM_CLICK)};
  p.view->SendMessage(WM_NOTIFY, IDC_LAYERS_TREE, reinterpret_cast<LPARAM>(&nm));
  EXPECT_TRUE(p.On(4));
}

TEST(LayersView, RestoreDefaultsCode51ExpandAllAndTheCommandsState) {
  LayersPanel p(LayersFixturePdf());
  p.ClickBox(p.Find("Child A"));
  p.ClickBox(p.Find("Child B"));
  p.ClickBox(p.Find("Top"));
  EXPECT_EQ("Parent:2[Child A:1,Child B:2],Notes:0[Extra:2],Top:1", p.Text());
  p.view->SendMessage(WM_COMMAND, ID_LAYERS_RESTORE, 0);
  EXPECT_EQ("Parent:2[Child A:2,Child B:1],Notes:0[Extra:2],Top:2", p.Text());
  EXPECT_TRUE(p.On(1) && !p.On(2) && p.On(4));

  // A document action changed a state behind the panel's back: code 51 shows it.
  p.book->SetLayerState(p.book->GetPDFDoc()->getOptContent()->getGroup(0), false);
  EXPECT_EQ(1, p.view->SendMessage(kBookNotifyMessage, 51, 0));
  EXPECT_EQ("Parent:1[Child A:4,Child B:3],Notes:0[Extra:2],Top:2", p.Text());

  // Expand all with nothing selected: the first item and all below it; collapse all folds it.
  p.tree().Expand(p.Find("Parent"), TVE_COLLAPSE);
  p.tree().SelectItem(nullptr);
  p.view->SendMessage(WM_COMMAND, ID_LAYERS_EXPAND_ALL, 0);
  EXPECT_TRUE(p.tree().GetItemState(p.Find("Parent"), TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_FALSE(p.tree().GetItemState(p.Find("Notes"), TVIS_EXPANDED) & TVIS_EXPANDED);
  p.view->SendMessage(WM_COMMAND, ID_LAYERS_COLLAPSE_ALL, 0);
  EXPECT_FALSE(p.tree().GetItemState(p.Find("Parent"), TVIS_EXPANDED) & TVIS_EXPANDED);

  EXPECT_TRUE(p.view->CanUseCommands());
  // The close box leaves the panel.
  p.view->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(p.view->m_hWnd));
  EXPECT_TRUE(p.view->IsWindowVisible());
}

TEST(LayersView, NoOptionalContentAndHostileOrdersKeepThePanelWorking) {
  {
    PdfFixture plain;
    plain.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    plain.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    plain.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    LayersPanel p(plain.finishClassic("/Root 1 0 R"));
    EXPECT_EQ("", p.Text());
    EXPECT_FALSE(p.view->CanUseCommands());
    p.view->SendMessage(WM_COMMAND, ID_LAYERS_EXPAND_ALL, 0);
    p.view->SendMessage(WM_COMMAND, ID_LAYERS_RESTORE, 0);
  }
  {
    // An /Order that holds itself and names a group that does not exist.
    PdfFixture pdf;
    pdf.object(1,
               "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [10 0 R] /D << /Order 5 0 R >> >> >>");
    pdf.object(5, "[10 0 R 99 0 R 5 0 R]");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    pdf.object(10, "<< /Type /OCG /Name (Only) >>");
    LayersPanel p(pdf.finishClassic("/Root 1 0 R"));
    EXPECT_NE(std::string::npos, p.Text().find("Only:2"));
    p.ClickBox(p.Find("Only"));
    EXPECT_FALSE(p.On(0));
  }
  {
    // 10,000 groups in the order.
    PdfFixture pdf;
    std::string refs;
    for (int i = 0; i < 10000; ++i) refs += std::to_string(100 + i) + " 0 R ";
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [" + refs + "] /D << /Order [" +
                      refs + "] >> >> >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    for (int i = 0; i < 10000; ++i)
      pdf.object(100 + i, "<< /Type /OCG /Name (L" + std::to_string(i) + ") >>");
    LayersPanel p(pdf.finishClassic("/Root 1 0 R"));
    EXPECT_GT(p.tree().GetCount(), 0u);
    p.view->SendMessage(WM_COMMAND, ID_LAYERS_EXPAND_ALL, 0);
    // SetBook again after the book was attached anew rebuilds the same tree.
    const UINT count = p.tree().GetCount();
    p.view->SetBook(p.book.get());
    EXPECT_EQ(count, p.tree().GetCount());
  }
}

}  // namespace
