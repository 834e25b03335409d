/*
 * Pins down the contract of a single grid cell: its default state, byte layout in an archive,
 * style changes, comparison, icons, extents, cloning and buttons. Archive checks go through
 * StoreToBytes and LoadFromBytes, and comparison and cloning use text cells made by Text. The icon
 * and clone tests need a memory provider, because a cell holds only an index into the provider's
 * icons and can be placed in the provider's allocator. Each test builds its own cells, but the
 * VarCmp lookup changed by the variant test outlives them and has to be reset there.
 */
#include "toolkit/grid/data/CSolGridCell.h"

#include <gtest/gtest.h>

#include <memory>

#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/grid/data/CSolAlloc.h"
#include "toolkit/grid/data/CSolGCE.h"
#include "toolkit/grid/data/CSolGridDataProviderMemory.h"
#include "toolkit/grid/data/tests/GridDataTestSupport.h"
#include "toolkit/grid/data/tests/GridTestCells.h"

namespace {

TEST(GridCell, NewCellAndItsArchiveForm) {
  CSolGridCell cell;
  EXPECT_EQ(cell.GetStyle(), 0x40000000u);
  EXPECT_EQ(cell.GetStyleEx(), 0u);
  EXPECT_EQ(cell.GetIconIndex(), -1);
  EXPECT_EQ(cell.GetUserData(), 0u);
  // The archive is 16 bytes of little-endian 32-bit values: the style comes first (0x40000000 as
  // 0, 0, 0, 0x40) and the icon index third (-1 as four 0xFF).
  EXPECT_EQ(StoreToBytes(cell),
            (std::vector<BYTE>{0, 0, 0, 0x40, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));

  CSolGridCell stored;
  stored.ModifyStyle(0x8, 0);
  stored.ModifyStyleEx(0x2, 0);
  stored.SetIconIndex(3);
  // Only the low half of the user data is archived.
  stored.SetUserData(DWORD_PTR(0x1234567890ABCDEFull));
  CSolGridCell back;
  ASSERT_TRUE(LoadFromBytes(back, StoreToBytes(stored)));
  EXPECT_EQ(back.GetStyle(), 0x40000008u);
  EXPECT_EQ(back.GetStyleEx(), 0x2u);
  EXPECT_EQ(back.GetIconIndex(), 3);
  EXPECT_EQ(back.GetUserData(), DWORD_PTR(0x90ABCDEF));

  CSolGridCell shortOne;
  // The bits are set before loading so that the default style afterwards proves a reset. Seven
  // bytes hold one full 32-bit value and part of a second, so the load fails midway, and even the
  // value already read must not remain.
  shortOne.ModifyStyle(0x3, 0);
  EXPECT_FALSE(LoadFromBytes(shortOne, {1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(shortOne.GetStyle(), 0x40000000u) << "a short archive leaves the cell empty";
  EXPECT_EQ(shortOne.GetIconIndex(), -1);
}

TEST(GridCell, ModifyStyle) {
  CSolGridCell cell;
  cell.ModifyStyle(0x3, 0);
  // The return value is the style before the call, so adding and removing nothing simply reads it.
  EXPECT_EQ(cell.ModifyStyle(0, 0), 0x40000003u);
  EXPECT_EQ(cell.GetStyle(), 0x40000003u);
  // Bits to add come first, bits to remove second: 0x40000003 without 0x3 and with 0x8 becomes
  // 0x40000008, while the call still returns the old value.
  EXPECT_EQ(cell.ModifyStyle(0x8, 0x3), 0x40000003u);
  EXPECT_EQ(cell.GetStyle(), 0x40000008u);
  EXPECT_EQ(cell.ModifyStyleEx(0x5, 0), 0u);
  EXPECT_EQ(cell.ModifyStyleEx(0, 0x1), 0x5u);
  EXPECT_EQ(cell.GetStyleEx(), 0x4u);
  cell.Empty();
  EXPECT_EQ(cell.GetStyle(), 0x40000000u);
}

TEST(GridCell, CompareTextsValuesThenStyles) {
  // The expected value is the sign of the comparison. Texts made with false have no buffer to
  // offer, so those cases compare through the cells' VARIANTs. In the ordinal case 'B' (0x42)
  // sorts below 'a' (0x61).
  struct Case {
    const char* name;
    GridTestTextCell a, b;
    DWORD mask;
    int want;
  } cases[] = {
      {"texts first", Text(L"b"), Text(L"a"), 0xFFFFFFFF, 1},
      {"ordinal, case-sensitive", Text(L"B"), Text(L"a"), 0, -1},
      {"equal texts, mask 0", Text(L"a"), Text(L"a"), 0, 0},
      {"through values", Text(L"b", false), Text(L"a", false), 0, 1},
      {"an empty value below a text", Text(L"", false), Text(L"a", false), 0, -1},
  };
  for (Case& c : cases) EXPECT_EQ(c.a.Compare(c.b, c.mask, 0), c.want) << c.name;
  GridTestTextCell checked = Text(L"x"), plain = Text(L"x");
  // The texts are equal and 0x80000 lies within the mask 0x000B0000, so the style bit alone
  // decides, and swapping the two cells has to flip the sign.
  checked.ModifyStyle(0x80000, 0);
  EXPECT_EQ(checked.Compare(plain, 0x000B0000, 0), 1);
  EXPECT_EQ(plain.Compare(checked, 0x000B0000, 0), -1);
  EXPECT_EQ(plain.Compare(checked, 0, 0), 0) << "a mask of 0 ignores styles";
}

// The VARIANT owns the allocated string, so whoever holds it must call VariantClear. A null text
// gives a VT_BSTR with a null pointer, which the comparison ranks below an allocated empty string.
VARIANT Bstr(LPCWSTR text) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text ? ::SysAllocString(text) : nullptr;
  return v;
}

// Only the four types tested below get a value; for another type the value field would stay unset.
VARIANT Number(VARTYPE type, double value) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = type;
  if (type == VT_I4) v.lVal = LONG(value);
  if (type == VT_R8) v.dblVal = value;
  // VARIANT_TRUE is -1, so a plain signed comparison would put true below false; the "true above
  // false" case requires the opposite.
  if (type == VT_BOOL) v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  if (type == VT_UI1) v.bVal = BYTE(value);
  return v;
}

// The results are those of VarCmp: 0 for less, 1 for equal, 2 for greater and 3 for null.
TEST(GridCell, CompareVariantValues) {
  LONG zero = 0;
  VARIANT nullRef;
  ::VariantInit(&nullRef);
  nullRef.vt = VT_BYREF | VT_I4;
  nullRef.plVal = nullptr;
  VARIANT zeroRef = nullRef;
  // The reference variants hold pointers to the locals zero and five, which therefore have to
  // outlive the table of cases.
  zeroRef.plVal = &zero;
  VARIANT five = Number(VT_I4, 5);
  VARIANT viaVariant;
  ::VariantInit(&viaVariant);
  viaVariant.vt = VT_BYREF | VT_VARIANT;
  viaVariant.pvarVal = &five;
  struct Case {
    const char* name;
    VARIANT left, right;
    HRESULT want;
  } cases[] = {
      {"an empty BSTR above a null one", Bstr(L""), Bstr(nullptr), 2},
      {"two empty BSTRs", Bstr(L""), Bstr(L""), 1},
      {"two null BSTRs", Bstr(nullptr), Bstr(nullptr), 1},
      {"an empty BSTR below a text", Bstr(L""), Bstr(L"a"), 0},
      {"true above false", Number(VT_BOOL, 1), Number(VT_BOOL, 0), 2},
      {"unsigned bytes", Number(VT_UI1, 200), Number(VT_UI1, 3), 2},
      {"VT_I4 5 and VT_R8 5.0 through VarCmp", Number(VT_I4, 5), Number(VT_R8, 5.0), 1},
      {"VT_I4 4 and VT_R8 5.0 through VarCmp", Number(VT_I4, 4), Number(VT_R8, 5.0), 0},
      {"texts through VarCmp", Bstr(L"b"), Bstr(L"a"), 2},
      {"a null reference reads as 0", nullRef, zeroRef, 1},
      {"a variant reference is followed", viaVariant, Number(VT_I4, 6), 0},
  };
  for (Case& c : cases) EXPECT_EQ(CSolGridCell::CompareVariantValues(c.left, c.right), c.want) << c.name;

  // Without VarCmp: equal with no-fail, null without.
  CSolGridCell::ResetVarCmpLookup(L"NOSUCHMODULE.DLL");
  // Cases 6 and 7 are picked by position, so a case inserted before them shifts these checks. They
  // pair VT_I4 with VT_R8, a mix that is left to VarCmp.
  EXPECT_EQ(CSolGridCell::CompareVariantValues(cases[6].left, cases[7].right, LOCALE_USER_DEFAULT, 0, TRUE),
            1);
  EXPECT_EQ(CSolGridCell::CompareVariantValues(cases[6].left, cases[7].right, LOCALE_USER_DEFAULT, 0, FALSE),
            3);
  EXPECT_EQ(CSolGridCell::CompareVariantValues(cases[4].left, cases[4].right), 2)
      << "plain types need no VarCmp";
  // The lookup is shared beyond this test, so the default is restored here; 4 against 5.0 giving 0
  // again shows that VarCmp is back.
  CSolGridCell::ResetVarCmpLookup();
  EXPECT_EQ(CSolGridCell::CompareVariantValues(cases[7].left, cases[7].right), 0);
  for (Case& c : cases) {
    // Only the VT_BSTR entries own memory. The numbers own nothing and the references point to
    // locals.
    if (c.left.vt == VT_BSTR) ::VariantClear(&c.left);
    if (c.right.vt == VT_BSTR) ::VariantClear(&c.right);
  }
}

TEST(GridCell, VariantOfTheText) {
  // Starting from a number shows that GetVariant replaces whatever type the VARIANT held.
  VARIANT v = Number(VT_I4, 3);
  Text(L"abc").GetVariant(v);
  ASSERT_EQ(v.vt, VT_BSTR);
  EXPECT_STREQ(v.bstrVal, L"abc");
  // The BSTR from the previous call goes in again, and since the result is VT_EMPTY nothing is
  // left to free at the end.
  Text(L"").GetVariant(v);
  EXPECT_EQ(v.vt, VT_EMPTY) << "the old BSTR was cleared, an empty text gives nothing";
}

TEST(GridCell, IconsComeFromTheProvider) {
  CSolGridDataProviderMemory provider;
  CSolCmdIcon icon;
  ASSERT_EQ(provider.InsertIcon(&icon, -1, TRUE), 0);
  CSolGridCell cell(&provider);
  cell.SetIconIndex(0);
  EXPECT_EQ(cell.GetIcon(), provider.GetIcon(0));
  EXPECT_EQ(cell.GetIconSize(), CSize(0, 0)) << "an empty icon has no size";
  // An index equal to the count is the first one past the end, here 1.
  cell.SetIconIndex(provider.GetIconCount());
  EXPECT_EQ(cell.GetIcon(), nullptr);
  cell.SetIconIndex(-1);
  EXPECT_EQ(cell.GetIcon(), nullptr);
  // Index 0 was valid a moment ago; without a provider there is no list to look it up in.
  cell.SetDataProvider(nullptr);
  cell.SetIconIndex(0);
  EXPECT_EQ(cell.GetIcon(), nullptr);
}

TEST(GridCell, ExtentsAssignAndArchive) {
  CSolGCE<CSolGridCell> header;
  header.SetExtent(20, 0);
  header.SetExtent(5, -1);
  header.SetExtent(300, 1);
  header.SetExtentSpacing(2, TRUE);
  header.SetExtentSpacing(1, FALSE);
  CSolGridCell plain;
  plain.ModifyStyle(0x3, 0);
  INT value = 0;
  EXPECT_FALSE(plain.GetExtent(value, 0)) << "a plain cell keeps no extents";
  // Assign takes over the style of the plain cell, which has no extents to give, so the header's
  // own must survive.
  header.Assign(plain);
  EXPECT_TRUE(header.GetExtent(value, 0));
  EXPECT_EQ(value, 20) << "assigned from a plain cell, the extents stay";
  EXPECT_EQ(header.GetStyle(), 0x40000003u);

  const std::vector<BYTE> bytes = StoreToBytes(header);
  // The 16 bytes of the plain cell are followed by five 32-bit values: the extents for 0, -1 and
  // 1, then the spacings for TRUE and FALSE. 300 is stored as 44, 1, 0, 0 because 300 = 256 + 44.
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 16, bytes.end()),
            (std::vector<BYTE>{20, 0, 0, 0, 5, 0, 0, 0, 44, 1, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
  CSolGCE<CSolGridCell> back;
  ASSERT_TRUE(LoadFromBytes(back, bytes));
  INT got[5] = {};
  back.GetExtent(got[0], 0), back.GetExtent(got[1], -1), back.GetExtent(got[2], 1);
  back.GetExtentSpacing(got[3], TRUE), back.GetExtentSpacing(got[4], FALSE);
  EXPECT_EQ(std::vector<INT>(got, got + 5), (std::vector<INT>{20, 5, 300, 2, 1}));
  CSolGCE<CSolGridCell> copy;
  copy.Assign(back);
  copy.GetExtent(value, 1);
  EXPECT_EQ(value, 300);
  // The class is found by its registered name, so the string must match it exactly, angle brackets
  // included.
  std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CSolGCE<CSolGridCell>"));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CSolGridCell)));
}

TEST(GridCell, CloneIntoTheProvidersAllocatorAndBack) {
  CSolGridDataProviderMemory provider;
  // The cast reaches DidAlloc and GetCore, which show where a clone lives and whether anything is
  // left.
  auto* cells = static_cast<CSolAlloc*>(provider.GetCellAllocator());
  GridTestTextCell source = Text(L"hello");
  source.SetDataProvider(&provider);
  source.ModifyStyle(0x20, 0);
  CSolGridCell* clone = source.Clone(cells);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(cells->DidAlloc(clone), 1);
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(clone) % 16, 0u);
  EXPECT_TRUE(clone->IsKindOf(RUNTIME_CLASS(GridTestTextCell)));
  EXPECT_EQ(clone->GetDataProvider(), &provider);
  EXPECT_EQ(clone->GetStyle(), source.GetStyle());
  EXPECT_STREQ(clone->GetTextBuffer(), L"hello");
  CSolGCE<CSolGridCell> header;
  header.SetExtent(42, 0);
  // Cloning through the base interface must keep the derived class's data, here the extent 42.
  CSolGridCell* headerClone = header.Clone(cells);
  ASSERT_NE(headerClone, nullptr);
  INT value = 0;
  EXPECT_TRUE(headerClone->GetExtent(value, 0));
  EXPECT_EQ(value, 42);
  // Cells placed in an allocator go back through DestroyCell with that same allocator, not through
  // delete. HeapMinimize then releases the emptied blocks, so the count can reach 0.
  CSolGridCell::DestroyCell(clone, cells);
  CSolGridCell::DestroyCell(headerClone, cells);
  cells->HeapMinimize();
  EXPECT_EQ(cells->GetCore().GetBlockCount(), 0u) << "the allocator is empty again";

  // Without an allocator the clone is an ordinary heap object, which unique_ptr may delete.
  std::unique_ptr<CSolGridCell> heapClone(source.Clone(nullptr));
  ASSERT_NE(heapClone, nullptr);
  EXPECT_EQ(heapClone->GetDataProvider(), nullptr) << "made by its class, without a provider";
  EXPECT_STREQ(heapClone->GetTextBuffer(), L"hello");
}

TEST(GridCell, ButtonsOfTheStyle) {
  CSolGridCell cell;
  // The 7s show that all four outputs are written even when the call returns FALSE.
  BOOL enabled = 7, pressed = 7, stays = 7;
  UINT repeat = 7;
  EXPECT_FALSE(cell.GetButtonInfo(0, &enabled, &pressed, &stays, &repeat));
  EXPECT_EQ(enabled | pressed | stays | repeat, 0u);
  cell.ModifyStyle(CSolGridCell::kEllipsisButton | CSolGridCell::kSpinButtons, 0);
  EXPECT_TRUE(cell.GetButtonInfo(0, &enabled, &pressed, &stays, &repeat));
  EXPECT_TRUE(enabled && stays && !pressed && repeat == 0);
  // Outputs the caller does not want may be null. The call returns TRUE because the button exists,
  // although it is disabled.
  EXPECT_TRUE(cell.GetButtonInfo(2, &enabled, nullptr, nullptr, &repeat));
  EXPECT_FALSE(enabled) << "the base cannot increment";
  EXPECT_EQ(repeat, 300u);
  cell.SetButtonPressed(0, TRUE);
  EXPECT_TRUE(cell.GetStyle() & CSolGridCell::kEllipsisPressed);
  const DWORD before = cell.GetStyle();
  // Like ModifyStyle, this returns the previous style, so an ignored press returns the current
  // one.
  EXPECT_EQ(cell.SetButtonPressed(1, TRUE), before) << "no drop-down button: nothing changes";
  EXPECT_EQ(cell.GetStyle(), before);
  cell.ModifyStyle(CSolGridCell::kReadOnly, 0);
  EXPECT_FALSE(cell.IsButtonEnabled(0));
  // DT_VCENTER is masked out, so this check leaves the vertical alignment open; the aligned cell
  // below tests it.
  EXPECT_EQ(cell.GetTextFormat(0, 0, 0, 0, 0, 0, 0x200, TRUE, TRUE, TRUE) & ~DT_VCENTER,
            UINT(DT_SINGLELINE | DT_NOPREFIX));
  CSolGridCell aligned;
  aligned.ModifyStyle(0x0B, 0);
  EXPECT_EQ(aligned.GetTextFormat(0, 0, 0, 0, 0, 0, 0x200, TRUE, TRUE, TRUE),
            UINT(DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_CENTER | DT_VCENTER));
  CString number;
  // Displayed numbers count from 1: this call shows index 0 as 1, and the next shows index 4 as 5.
  aligned.GetNumberText(number, nullptr, 0, 0, 3, 0, -1, 0, 0x104);
  EXPECT_STREQ(number.GetString(), L"1");
  aligned.GetNumberText(number, nullptr, 0, 0, 4, 0, 0, -1, 0x101);
  EXPECT_STREQ(number.GetString(), L"5");
}

}  // namespace
