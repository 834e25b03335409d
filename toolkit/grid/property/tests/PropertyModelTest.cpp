// The property tree without a window (and once over a tree grid): finding by name, mixed
// values, the store above an item, merging stores into categories and compounds, value cells,
// removal and ownership.
#include <gtest/gtest.h>

#include "toolkit/grid/CSolTreeGridWnd.h"
#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValueCompound.h"
#include "toolkit/grid/rules/TreeGridModel.h"

namespace property_model_test {

namespace rules = kv::toolkit;

// A value that counts the live ones, to see who deletes what.
struct CountedValue : CSolPropertyValue {
  // Shared by the tests in this program, so each test that counts sets it to 0 first.
  static int alive;
  explicit CountedValue(LPCWSTR name) : CSolPropertyValue(name) { ++alive; }
  ~CountedValue() override { --alive; }
};
int CountedValue::alive = 0;

// The value owns the cell from the moment it is installed; the text is set on that same cell
// afterwards. The caller owns the returned value until it is inserted into a category.
CSolPropertyValue* TextValue(LPCWSTR name, LPCWSTR text) {
  auto* v = new CSolPropertyValue(name);
  CSolGridCell* cell = v->SetValueCellByRuntimeClass(RUNTIME_CLASS(CSolGridCellString));
  if (cell) cell->SetText(text);
  return v;
}

CSolPropertyValue* BoolValue(LPCWSTR name, bool value) {
  auto* v = new CSolPropertyValue(name);
  CSolGridCell* cell = v->SetValueCellByRuntimeClass(RUNTIME_CLASS(CSolGridCellBool));
  // The first argument holds the bits to set and the second those to clear, the reverse of
  // CWnd::ModifyStyle. For true, kChecked stands in both and the setting has to win; for false it
  // is only cleared.
  if (cell) cell->ModifyStyle(0x10000 | (value ? CSolGridCell::kChecked : 0), CSolGridCell::kChecked);
  return v;
}

TEST(PropertyModel, FindChildWalksOnFromThePositionItIsGiven) {
  CSolPropertyCategory c(L"c");
  c.InsertItem(TextValue(L"x", L"1"), -1);
  c.InsertItem(new CSolPropertyCategory(L"x"), -1);
  c.InsertItem(TextValue(L"x", L"3"), -1);
  // The search starts at the child after the given position, so -1 takes in index 0.
  int pos = -1;
  CSolPropertyItem* first = c.FindChild(L"x", pos);
  EXPECT_EQ(first, c.GetChildAt(0));
  EXPECT_EQ(pos, 0);
  // Going on from 0, index 1 has the right name but the wrong class, so index 2 is the match and
  // the new position.
  EXPECT_EQ(c.FindChild(L"x", pos, RUNTIME_CLASS(CSolPropertyValue)), c.GetChildAt(2))
      << "the category skipped";
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(c.ItemGetByName(L"x", pos), nullptr) << "from the last child nothing follows";
  // Any negative position is meant to start at the front, not just -1.
  pos = -5;
  EXPECT_EQ(c.ItemGetByName(L"x", pos, RUNTIME_CLASS(CSolPropertyCategory)), c.GetChildAt(1));
  pos = -1;
  EXPECT_EQ(c.FindChild(L"X", pos), nullptr) << "names compare exactly";
  pos = -1;
  EXPECT_EQ(c.FindChild(L"", pos), nullptr);
  EXPECT_EQ(c.FindChild(nullptr, pos), nullptr);
  // Index 2 is the last child, so 3 is already past the end.
  pos = 3;
  EXPECT_EQ(c.FindChild(L"x", pos), nullptr);
  EXPECT_EQ(c.GetChildAt(3), nullptr);
  EXPECT_EQ(c.GetChildAt(-1), nullptr);
}

TEST(PropertyModel, MixedValuesOfACompound) {
  // The categories own the values and the compound only lists them. It is declared later, so it is
  // destroyed first, while the values are still alive.
  CSolPropertyCategory a(L"a"), b(L"b");
  CSolPropertyValue* on = BoolValue(L"v", true);
  CSolPropertyValue* off = BoolValue(L"v", false);
  CSolPropertyValue* on2 = BoolValue(L"v", true);
  a.InsertItem(on, -1);
  b.InsertItem(off, -1);
  b.InsertItem(on2, -1);
  CSolPropertyValueCompound compound(L"v");
  EXPECT_FALSE(compound.HasMixedValues());
  compound.InsertItem(on, -1);
  EXPECT_FALSE(compound.HasMixedValues()) << "one value is never mixed";
  compound.InsertItem(on2, -1);
  EXPECT_FALSE(compound.HasMixedValues());
  compound.InsertItem(off, -1);
  EXPECT_TRUE(compound.HasMixedValues()) << "check boxes differing only in the checked bit";
  EXPECT_EQ(compound.GetValueCell(), on->GetValueCell());
  // Index 2 is the unchecked value. The two left agree, so the mixed answer after the next
  // insertion can only come from the value without a cell.
  compound.RemoveItems(2, 1);
  compound.InsertItem(new CSolPropertyValue(L"v"), 0);  // a value without a cell
  EXPECT_TRUE(compound.HasMixedValues());
  CSolPropertyItem* cellless = compound.GetChildAt(0);
  compound.RemoveItems(0, 1);
  // This value was never put into a category and the compound only took it off its list, so it has
  // to be deleted here.
  cellless->Delete();
  // An edit through the compound reaches every value.
  CSolGridCellBool edited;
  // kChecked is in the clearing argument, so the edited box is unchecked and both listed values
  // must lose the bit.
  edited.ModifyStyle(0x10000, CSolGridCell::kChecked);
  compound.AssignValue(&edited);
  EXPECT_FALSE(on->GetValueCell()->GetStyle() & CSolGridCell::kChecked);
  EXPECT_FALSE(on2->GetValueCell()->GetStyle() & CSolGridCell::kChecked);
  EXPECT_FALSE(compound.SetValueCell(&edited, FALSE)) << "a compound cannot share one cell";
  // Now the bit is in the setting argument and the box is checked.
  edited.ModifyStyle(CSolGridCell::kChecked, 0);
  EXPECT_TRUE(compound.SetValueCell(&edited, TRUE));
  // The given cell is on the stack; a value that kept it would later delete memory that is not
  // from the heap.
  EXPECT_NE(on->GetValueCell(), &edited);
  EXPECT_TRUE(on->GetValueCell()->GetStyle() & CSolGridCell::kChecked) << "a copy of the given cell";
  EXPECT_NE(on->GetValueCell(), on2->GetValueCell()) << "each value gets its own copy";
}

TEST(PropertyModel, TheStoreAboveAnItem) {
  CSolPropertyStore store(L"s");
  auto* outer = new CSolPropertyCategory(L"outer");
  auto* inner = new CSolPropertyCategory(L"inner");
  CSolPropertyValue* v = TextValue(L"v", L"1");
  store.InsertItem(outer, -1);
  outer->InsertItem(inner, -1);
  inner->InsertItem(v, -1);
  EXPECT_EQ(v->GetStore(), &store);
  EXPECT_EQ(store.GetStore(), &store);
  // Has no store above it, so the walk up from its value ends without one.
  CSolPropertyCategory free(L"free");
  CSolPropertyValue* w = TextValue(L"w", L"2");
  free.InsertItem(w, -1);
  EXPECT_EQ(w->GetStore(), nullptr);
  // Accepting this would close a ring of parents, and both the walk up and the deletion of the
  // tree would go round in it.
  EXPECT_FALSE(inner->InsertItem(outer, -1)) << "an item never goes below itself";
  EXPECT_FALSE(inner->InsertItem(inner, -1));
  EXPECT_FALSE(inner->InsertItem(nullptr, -1));
  EXPECT_TRUE(store.HasContent());
  CSolPropertyStore empty(L"e");
  empty.InsertItem(new CSolPropertyCategory(L"no values"), -1);
  EXPECT_FALSE(empty.HasContent()) << "categories without values have no content";
}

TEST(PropertyModel, MergingStoresMakesCategoriesOfCompoundsThatOwnNothing) {
  CountedValue::alive = 0;
  // Each store gets one category with two counted values, one of them nameless, so two stores make
  // 4 live values. They are on the heap because the test ends them with Delete.
  auto makeStore = [](LPCWSTR name, LPCWSTR text) {
    auto* s = new CSolPropertyStore(name);
    auto* c = new CSolPropertyCategory(L"General");
    c->SetDescription(L"General things");
    c->SetExpanded(FALSE);
    s->InsertItem(c, -1);
    auto* v = new CountedValue(L"Size");
    v->SetValueCellByRuntimeClass(RUNTIME_CLASS(CSolGridCellString))->SetText(text);
    c->InsertItem(v, -1);
    c->InsertItem(new CountedValue(L""), -1);  // no name: not merged
    return s;
  };
  CSolPropertyStore* a = makeStore(L"a", L"1");
  CSolPropertyStore* b = makeStore(L"b", L"2");
  EXPECT_EQ(CountedValue::alive, 4);
  auto* merged = new CSolPropertyStore(L"merged");
  merged->MergeFrom(a);
  merged->MergeFrom(b);
  // The second store's General joins the category made for the first one, so there is one child
  // and not two.
  ASSERT_EQ(merged->GetChildCount(), 1);
  CSolPropertyItem* general = merged->GetChildAt(0);
  ASSERT_TRUE(general->IsKindOf(RUNTIME_CLASS(CSolPropertyCategory)));
  // The description and the collapsed state must be carried over from the merged category.
  EXPECT_EQ(general->GetDescription(), CString(L"General things"));
  EXPECT_FALSE(general->IsExpanded());
  ASSERT_EQ(general->GetChildCount(), 1);
  CSolPropertyItem* size = general->GetChildAt(0);
  ASSERT_TRUE(size->IsKindOf(RUNTIME_CLASS(CSolPropertyValueCompound)));
  ASSERT_EQ(size->GetChildCount(), 2);
  CSolPropertyItem* fromA = size->GetChildAt(0);
  EXPECT_EQ(fromA->GetStore(), a) << "listed values stay in their own stores";
  EXPECT_TRUE(size->HasMixedValues());
  // A negative count reaches to the end, here both listed values.
  EXPECT_TRUE(size->RemoveItems(0, -1));
  EXPECT_EQ(CountedValue::alive, 4) << "removing a compound's values deletes none";
  EXPECT_EQ(fromA->GetParent(), a->GetChildAt(0));
  // Listed again so that deleting the merged store has a value it must leave alone.
  size->InsertItem(fromA, -1);
  merged->Delete();
  EXPECT_EQ(CountedValue::alive, 4) << "deleting the merged store deletes none of the values it lists";
  // Each source store takes its own two values along: 4, then 2, then 0.
  a->Delete();
  EXPECT_EQ(CountedValue::alive, 2);
  b->Delete();
  EXPECT_EQ(CountedValue::alive, 0);
}

TEST(PropertyModel, RemovingFromACategoryDeletesAndValueCellsAreOwned) {
  CountedValue::alive = 0;
  CSolPropertyCategory c(L"c");
  for (LPCWSTR n : {L"a", L"b", L"c", L"d"}) c.InsertItem(new CountedValue(n), -1);
  // With four children the last index is 3, so 4 is refused.
  EXPECT_FALSE(c.RemoveItems(4, 1));
  EXPECT_FALSE(c.RemoveItems(-1, 1));
  EXPECT_TRUE(c.RemoveItems(1, 0));
  // Takes out b and c, which moves d from index 3 to index 1.
  EXPECT_TRUE(c.RemoveItems(1, 2));
  EXPECT_EQ(CountedValue::alive, 2);
  EXPECT_EQ(c.GetChildAt(1)->GetName(), CString(L"d"));
  EXPECT_TRUE(c.RemoveItems(0, -1));
  EXPECT_EQ(CountedValue::alive, 0);
  // An empty category answers TRUE, although index 0 does not exist in it.
  EXPECT_TRUE(c.RemoveItems(0, 1)) << "nothing to remove";

  CSolPropertyValue v(L"v");
  EXPECT_EQ(v.SetValueCellByRuntimeClass(RUNTIME_CLASS(CObject)), nullptr) << "not a cell: nothing installed";
  EXPECT_EQ(v.SetValueCellByRuntimeClass(nullptr), nullptr);
  CSolGridCell* cell = v.SetValueCellByRuntimeClass(RUNTIME_CLASS(CSolGridCellString));
  ASSERT_NE(cell, nullptr);
  // The held cell must survive being set again; deleting it first would leave the value with a
  // dead pointer.
  EXPECT_TRUE(v.SetValueCell(cell, FALSE)) << "the same cell";
  CSolGridCellString other;
  other.SetText(L"x");
  // A stack cell may only be given with the copy flag, since a kept cell is deleted by the value.
  EXPECT_TRUE(v.SetValueCell(&other, TRUE));
  ASSERT_NE(v.GetValueCell(), &other);
  CString text;
  v.GetValueCell()->GetText(text);
  EXPECT_EQ(text, CString(L"x"));
  // Null is a valid request: it deletes the held cell and leaves the value without one.
  EXPECT_TRUE(v.SetValueCell(nullptr, FALSE));
  EXPECT_EQ(v.GetValueCell(), nullptr);
  // A bare item turns a null name into an empty one and takes neither a cell nor children.
  CSolPropertyItem plain(nullptr);
  EXPECT_EQ(plain.GetName(), CString(L""));
  EXPECT_FALSE(plain.SetValueCell(&other, TRUE));
  EXPECT_FALSE(plain.InsertItem(&v, -1));
  EXPECT_TRUE(plain.IsExpanded());
}

TEST(PropertyModel, ApplyingToANodeTakesTheExpandedStateAndMarksMixedValues) {
  CSolTreeGridWnd grid;
  const HTREEITEM category = grid.InsertChildNodes(nullptr, -1, 1, FALSE);
  // Gives the category's row a child, so that it has something to open and close.
  grid.InsertChildNodes(category, -1, 1, FALSE);
  const HTREEITEM value = grid.InsertChildNodes(nullptr, -1, 1, FALSE);
  CSolPropertyCategory c(L"c");
  c.SetExpanded(FALSE);
  // Both cells may be null; the expanded state is applied all the same.
  c.ApplyToNode(grid, category, nullptr, nullptr);
  EXPECT_FALSE(grid.IsNodeExpanded(category));
  c.SetExpanded(TRUE);
  c.ApplyToNode(grid, category, nullptr, nullptr);
  EXPECT_TRUE(grid.IsNodeExpanded(category));

  CSolPropertyCategory a(L"a");
  CSolPropertyValue* on = BoolValue(L"v", true);
  CSolPropertyValue* off = BoolValue(L"v", false);
  a.InsertItem(on, -1);
  a.InsertItem(off, -1);
  CSolPropertyValueCompound compound(L"v");
  compound.InsertItem(on, -1);
  compound.InsertItem(off, -1);
  // Stands in for the value cell of the row and is used for both calls, so the second one has to
  // clear the mark left by the first.
  CSolGridCellBool shown;
  compound.ApplyToNode(grid, value, nullptr, &shown);
  EXPECT_TRUE(shown.GetStyleEx() & CSolGridCell::kExNoText);
  // With the unchecked value off the list a single value remains, which cannot be mixed.
  compound.RemoveItems(1, 1);
  compound.ApplyToNode(grid, value, nullptr, &shown);
  EXPECT_FALSE(shown.GetStyleEx() & CSolGridCell::kExNoText);
}

}  // namespace property_model_test
