// The property views inside a control: rows in name order, the sorted view's flat list, edits
// applied to the property and to the other view, a mixed compound, Space, Enter and the
// widths of the two columns.
#include <gtest/gtest.h>

#include <utility>

#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/property/CSolPropertyGridWnd.h"
#include "toolkit/grid/property/CSolPropertyValueCompound.h"
#include "toolkit/grid/property/tests/PropertyTestSupport.h"

namespace property_views_test {

using namespace property_test;

// Shows a store for a scope: the views forget it before it goes.
struct Showing {
  Showing(CSolPropertyGridCtrl& c, CSolPropertyStore* store) : ctrl(c) { ctrl.SetPropertyStore(store); }
  // Locals are destroyed in reverse order of declaration, so a Showing declared after its store
  // detaches the control while the store still exists.
  ~Showing() { ctrl.SetPropertyStore(nullptr); }
  CSolPropertyGridCtrl& ctrl;
};

// Each test gets a fresh frame and control. The control is declared after the frame that parents
// it, so it is destroyed first.
struct ViewsFixture : ::testing::Test {
  TestFrame frame{CRect(40, 40, 520, 460)};
  CSolPropertyGridCtrl ctrl;
  CSolPropertyGridWnd* categorized = nullptr;
  CSolPropertyGridWnd* sorted = nullptr;
  void SetUp() override {
    ASSERT_TRUE(ctrl.Create(&frame.wnd, 1100, CRect(0, 0, 460, 400)));
    categorized = View(ctrl, CSolPropertyGridCtrl::kCategorizedViewId);
    sorted = View(ctrl, CSolPropertyGridCtrl::kSortedViewId);
    // A fatal failure here keeps the test body from running, so the tests can dereference both
    // views without checking them.
    ASSERT_TRUE(categorized && sorted);
  }
  void TearDown() override {
    // By now a test's Showing has already detached its store; passing null once more covers a test
    // that ended without one.
    ctrl.SetPropertyStore(nullptr);
    if (ctrl.m_hWnd) ctrl.DestroyWindow();
  }
};

TEST_F(ViewsFixture, AStoreWithoutValuesGivesNoRowsAndNoFocus) {
  CSolPropertyStore store(L"empty");
  // The inner call runs first and returns "outer", which becomes the parent of "inner": two nested
  // categories and no value.
  AddCategory(AddCategory(&store, L"outer"), L"inner");
  const Showing showing(ctrl, &store);
  for (CSolPropertyGridWnd* view : {categorized, sorted}) {
    EXPECT_EQ(view->GetRowCount(), 0);
    EXPECT_EQ(view->GetFocusCell(), CPoint(-1, -1));
  }
  // Showing passes null again when it goes, so detaching twice in a row has to work as well.
  ctrl.SetPropertyStore(nullptr);
  EXPECT_EQ(categorized->GetRowCount(), 0);
}

// Capitals sort before small letters by code unit: "Size" starts with 0x53, "b" with 0x62 and
// "size" with 0x73.
TEST_F(ViewsFixture, RowsComeInCodeUnitOrderAndEqualNamesKeepStoreOrder) {
  CSolPropertyStore store(L"s");
  CSolPropertyCategory* general = AddCategory(&store, L"General");
  CSolPropertyValue* lower = AddText(general, L"size", L"1");
  CSolPropertyValue* upper1 = AddText(general, L"Size", L"2");
  CSolPropertyValue* b = AddText(general, L"b", L"3");
  CSolPropertyValue* upper2 = AddText(general, L"Size", L"4");
  CSolPropertyCategory* deep = AddCategory(AddCategory(&store, L"Advanced"), L"Deeper");
  CSolPropertyValue* a = AddText(deep, L"a", L"5");
  const Showing showing(ctrl, &store);
  // "Advanced" was added second, hence GetChildAt(1), yet it sorts before "General". Each category
  // is followed by its own children, in name order within that category only.
  const std::vector<CSolPropertyItem*> expectCategorized = {
      store.GetChildAt(1), store.GetChildAt(1)->GetChildAt(0), a, general, upper1, upper2, b, lower};
  EXPECT_EQ(RowItems(*categorized), expectCategorized);
  // Without category rows the values of both branches sort as one list: 0x53 twice, then 0x61,
  // 0x62 and 0x73. The two "Size" values keep the order in which they were added.
  const std::vector<CSolPropertyItem*> expectSorted = {upper1, upper2, a, b, lower};
  EXPECT_EQ(RowItems(*sorted), expectSorted) << "a value two categories deep is a top-level row";
  EXPECT_EQ(categorized->GetFocusNode(), categorized->GetNodeFromRow(0)) << "the first top-level row";
  EXPECT_EQ(sorted->GetFocusCell().y, 0);
  // Values are indented by their categories; a value's own box strip is none.
  EXPECT_EQ(categorized->GetTreeProvider()->TreeGetNodeIndent(2), 19 + 19);
  // Row 3 is "General", after "Advanced", "Deeper" and "a".
  EXPECT_TRUE(categorized->IsCategoryRow(3));
  // The column comes first in these calls: column 1 of row 4 is the value of the first "Size", and
  // column 0 of row 3 is the name "General".
  EXPECT_FALSE(categorized->IsCellSelected(1, 4)) << "the value column is never marked";
  EXPECT_FALSE(categorized->IsCellSelected(0, 3)) << "nor a category's name";
  CString text;
  categorized->GetNodeCell(categorized->NodeFromItem(upper2), 1, 0, nullptr, TRUE, TRUE)->GetText(text);
  EXPECT_EQ(text, CString(L"4")) << "the row holds a copy of the value";
  // The row's cell and the property's cell are separate objects, so a change to one reaches the
  // other only when it is applied.
  EXPECT_NE(categorized->GetNodeCell(categorized->NodeFromItem(upper2), 1, 0, nullptr, TRUE, TRUE),
            upper2->GetValueCell());
  // A removed item leaves both maps with its rows.
  EXPECT_TRUE(categorized->RemoveItem(general, TRUE));
  // Removing a category takes its values along, so a node is no longer found for a child either.
  EXPECT_EQ(categorized->NodeFromItem(upper1), nullptr);
  // Eight rows less "General" and its four values leave "Advanced", "Deeper" and "a".
  EXPECT_EQ(categorized->GetRowCount(), 3);
  // A second removal finds no row for the item and reports that with FALSE.
  EXPECT_FALSE(categorized->RemoveItem(general, TRUE));
}

TEST_F(ViewsFixture, AnEditShowsInTheOtherViewAndAMixedCompoundTakesTheNewValue) {
  CSolPropertyStore one(L"one"), two(L"two");
  CSolPropertyValue* nameOne = AddText(AddCategory(&one, L"General"), L"Name", L"first");
  CSolPropertyValue* nameTwo = AddText(AddCategory(&two, L"General"), L"Name", L"second");
  // Both stores hold General/Name. After the merges the view has two rows, the category and one
  // compound standing for both values.
  CSolPropertyStore merged(L"both");
  merged.MergeFrom(&one);
  merged.MergeFrom(&two);
  const Showing showing(ctrl, &merged);
  ASSERT_EQ(categorized->GetRowCount(), 2);
  // Column 1, row 1: row 0 is the category. The sorted view has no category row, so the same value
  // is at row 0 there.
  CSolGridCell* shown = categorized->GetCellAt(1, 1, 0, 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->GetStyleEx() & CSolGridCell::kExNoText) << "differing values show an empty cell";
  CSolGridCell* other = sorted->GetCellAt(1, 0, 0, 0);
  ASSERT_NE(other, nullptr);
  // This changes only the row's copy. The properties and the other view follow when
  // OnCellValueChanged is called for that cell.
  shown->SetText(L"edited");
  categorized->OnCellValueChanged(shown, 1, 1, 0, 0, nullptr);
  EXPECT_EQ(TextOf(nameOne->GetValueCell()), CString(L"edited"));
  EXPECT_EQ(TextOf(nameTwo->GetValueCell()), CString(L"edited"))
      << "a compound passes the edit to every value";
  // The cell pointer was fetched before the edit, so this also shows that the other view updates
  // its cell in place.
  EXPECT_EQ(TextOf(other), CString(L"edited")) << "the other view at once";
  EXPECT_FALSE(other->GetStyleEx() & CSolGridCell::kExNoText);
  EXPECT_FALSE(shown->GetStyleEx() & CSolGridCell::kExNoText) << "the edited row shows its new value";
  // An edit of a category row or of the name column changes nothing.
  categorized->OnCellValueChanged(categorized->GetCellAt(0, 1, 0, 0), 0, 1, 0, 0, nullptr);
  // The call above names column 0 of row 1, the name cell, so the value is still the one from the
  // earlier edit.
  EXPECT_EQ(TextOf(nameOne->GetValueCell()), CString(L"edited"));
}

TEST_F(ViewsFixture, SpaceTogglesACheckBoxValueAndEnterOnACategoryGoesToTheTree) {
  CSolPropertyStore store(L"s");
  CSolPropertyCategory* c = AddCategory(&store, L"Look");
  CSolPropertyValue* flag = AddBool(c, L"Bold", false);
  CSolPropertyValue* text = AddText(c, L"Caption", L"abc");
  const Showing showing(ctrl, &store);
  categorized->SetFocus();
  ASSERT_TRUE(categorized->SetFocusNode(categorized->NodeFromItem(flag), TRUE));
  // SendMessage returns after the key has been handled, so the result can be checked on the next
  // line without pumping messages.
  categorized->SendMessage(WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_TRUE(flag->GetValueCell()->GetStyle() & CSolGridCell::kChecked) << "toggled and applied";
  EXPECT_TRUE(sorted->GetCellAt(1, 0, 0, 0)->GetStyle() & CSolGridCell::kChecked);
  // The second press starts from the state the first one applied, and clears the check in the
  // property too.
  categorized->SendMessage(WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_FALSE(flag->GetValueCell()->GetStyle() & CSolGridCell::kChecked);
  ASSERT_TRUE(categorized->SetFocusNode(categorized->NodeFromItem(text), TRUE));
  categorized->SendMessage(WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(TextOf(text->GetValueCell()), CString(L"abc")) << "Space on a text value does nothing";
  EXPECT_EQ(categorized->GetEditorWindow(), nullptr);
  // Enter on the category row: the tree grid's keys; VK_LEFT then collapses it.
  ASSERT_TRUE(categorized->SetFocusNode(categorized->NodeFromItem(c), TRUE));
  categorized->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(categorized->GetEditorWindow(), nullptr) << "no editor for a category";
  categorized->SendMessage(WM_KEYDOWN, VK_LEFT, 1);
  // Collapsing leaves the category's own row; expanding it below brings back the rows of its two
  // values.
  EXPECT_EQ(categorized->GetRowCount(), 1);
  categorized->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
  EXPECT_EQ(categorized->GetRowCount(), 3);
}

TEST_F(ViewsFixture, NarrowingLeavesTheValueColumnThreePixels) {
  CSolPropertyStore store(L"s");
  AddText(AddCategory(&store, L"c"), L"v", L"1");
  const Showing showing(ctrl, &store);
  // Returns the name and value column widths of a view; the other two results of GetColumnExtent
  // are not needed.
  auto widths = [&](CSolPropertyGridWnd* view) {
    int b = 0, a = 0;
    const int name = view->GetColumnExtent(0, b, a);
    const int value = view->GetColumnExtent(1, b, a);
    return std::make_pair(name, value);
  };
  const CRect data = categorized->GetViewDataRect();
  EXPECT_EQ(widths(categorized).first, 100);
  EXPECT_EQ(widths(categorized).second, data.Width() - 100) << "the value column fills the rest";
  categorized->FitColumns(CRect(0, 0, 60, 100));
  // The name column gives way first: 60 - 3 = 57 pixels remain for it.
  EXPECT_EQ(widths(categorized), std::make_pair(57, 3));
  categorized->FitColumns(CRect(0, 0, 2, 100));
  // At 2 pixels the name column would get 2 - 3 = -1, so it stops at 0 and the values take both
  // pixels.
  EXPECT_EQ(widths(categorized), std::make_pair(0, 2)) << "a view under 3 pixels: nothing negative";
  categorized->FitColumns(CRect(0, 0, 300, 100));
  // The earlier narrowing left the name column at 0. Widening does not restore the 100 it began
  // with; the values get all 300.
  EXPECT_EQ(widths(categorized), std::make_pair(0, 300)) << "the name column keeps its width";
  // A resize by the user never leaves less than 3 pixels to the values.
  CSolGridCell* header = categorized->GetCell(0, 0);
  ASSERT_NE(header, nullptr);
  // The header is first given a width far beyond the view, as a drag would, and ApplyTrackedExtent
  // then has to cut it back.
  header->SetExtent(5000, 1);
  categorized->ApplyTrackedExtent(TRUE, 0, 5000);
  INT current = 0;
  header->GetExtent(current, 0);
  EXPECT_EQ(current, categorized->GetViewDataRect().Width() - 3);
}

}  // namespace property_views_test
