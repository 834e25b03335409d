// The cell kinds' values, their archive forms and what a damaged archive leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <memory>

#include "platform/mfc/base/CException.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CListBox.h"
#include "toolkit/grid/cells/GridCellLists.h"
#include "toolkit/grid/data/GridDropDownRecord.h"
#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellColor.h"
#include "toolkit/grid/cells/CSolGridCellComboBox.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/data/CSolGridDataProviderMemory.h"
#include "toolkit/grid/data/tests/GridDataTestSupport.h"

namespace {

using Bytes = std::vector<BYTE>;

// The bytes a cell adds after its 16-byte base form.
template <typename T>
Bytes KindBytes(T& cell) {
  // StoreToBytes gives the whole record, and a record shorter than the base form yields no bytes
  // instead of a range that runs backwards.
  const Bytes all = StoreToBytes(cell);
  return all.size() >= 16 ? Bytes(all.begin() + 16, all.end()) : Bytes();
}

CString TextOf(const CSolGridCell& cell) {
  CString text;
  cell.GetText(text);
  return text;
}

TEST(GridCellKinds, StringCells) {
  CSolGridCellString cell;
  EXPECT_TRUE(cell.IsEmpty());
  cell.SetText(L"pear");
  // A style other than the default, so that the comparison after loading proves the style was
  // archived.
  cell.ModifyStyle(0x3, 0);
  VARIANT var;
  ::VariantInit(&var);
  cell.GetVariant(var);
  EXPECT_EQ(var.vt, VT_BSTR);
  EXPECT_STREQ(var.bstrVal, L"pear");
  cell.SetText(nullptr);
  cell.GetVariant(var);
  // A null text must still give the caller a VT_BSTR and not VT_EMPTY.
  EXPECT_EQ(var.vt, VT_BSTR) << "an empty text is an empty BSTR";
  ::VariantClear(&var);

  cell.SetText(L"pear");
  const Bytes bytes = StoreToBytes(cell);
  CSolGridCellString back;
  ASSERT_TRUE(LoadFromBytes(back, bytes));
  EXPECT_STREQ(TextOf(back).GetString(), L"pear");
  EXPECT_EQ(back.GetStyle(), cell.GetStyle());

  // A cut record leaves the cell as it was.
  CSolGridCellString kept;
  kept.SetText(L"kept");
  kept.ModifyStyle(0x20, 0);
  // With only the last byte missing, the base fields are complete and have already been readable
  // when the failure comes. The old style and text must therefore be put back, not merely left
  // unread.
  EXPECT_FALSE(LoadFromBytes(kept, Bytes(bytes.begin(), bytes.end() - 1)));
  EXPECT_STREQ(TextOf(kept).GetString(), L"kept");
  // 0x20 is the bit set above and 0x40000000 one the cell has without this test's ModifyStyle. The
  // 0x3 of the stored record must not appear.
  EXPECT_EQ(kept.GetStyle(), 0x40000020u);
}

TEST(GridCellKinds, ProviderTextCells) {
  CSolGridDataProviderMemory provider;
  CSolGridCellStringDM cell(&provider);
  // An empty text and no text differ for this kind: the first has a buffer holding only the
  // terminator, the second has a null pointer, although IsEmpty is true for the first as well.
  cell.SetText(L"");
  ASSERT_NE(cell.GetTextBuffer(), nullptr) << "\"\" is an empty buffer";
  EXPECT_STREQ(cell.GetTextBuffer(), L"");
  EXPECT_TRUE(cell.IsEmpty());
  cell.SetText(nullptr);
  EXPECT_EQ(cell.GetTextBuffer(), nullptr);
  cell.SetText(L"apple pie");
  // A text inside its own buffer is copied before the old one goes.
  cell.SetText(cell.GetTextBuffer() + 6);
  EXPECT_STREQ(cell.GetTextBuffer(), L"pie");

  CSolGridCellString plain;
  // The source holds an empty text, yet the result is a null buffer: Assign does not keep the
  // distinction that SetText makes.
  plain.SetText(L"");
  cell.Assign(plain);
  EXPECT_EQ(cell.GetTextBuffer(), nullptr) << "an empty source frees the text";
  plain.SetText(L"plum");
  cell.Assign(plain);
  EXPECT_STREQ(cell.GetTextBuffer(), L"plum");

  const Bytes bytes = StoreToBytes(cell);
  CSolGridCellStringDM back(&provider);
  ASSERT_TRUE(LoadFromBytes(back, bytes));
  EXPECT_STREQ(back.GetTextBuffer(), L"plum");

  // This cell has no provider to take text memory from, so setting a text must throw.
  CSolGridCellStringDM orphan;
  EXPECT_THROW(
      {
        try {
          orphan.SetText(L"x");
        } catch (CMemoryException* e) {
          // MFC throws exceptions by pointer and the catcher must delete them. The inner handler
          // does so and throws an int in its place, which EXPECT_THROW can catch without leaking
          // the object.
          e->Delete();
          throw 1;
        }
      },
      int);
  EXPECT_EQ(orphan.GetTextBuffer(), nullptr);
}

TEST(GridCellKinds, HeaderCellsKeepTheirExtentsThroughAnArchive) {
  CSolGridDataProviderMemory provider;
  CSolGridCellHeader header(&provider);
  INT value = 0;
  EXPECT_TRUE(header.GetExtent(value, 0));
  // The default extent follows a system metric, so the expected value is computed instead of
  // fixed.
  EXPECT_EQ(value, ::GetSystemMetrics(SM_CYHSCROLL) + 1);
  header.GetExtent(value, 1);
  // The other direction has no extent of its own here and reports 0x7FFF.
  EXPECT_EQ(value, 0x7FFF);
  EXPECT_TRUE(header.GetStyle() & 0x8);
  header.SetText(L"Name");
  header.SetExtent(80, 0);
  const Bytes bytes = StoreToBytes(header);
  CSolGridCellHeader back(&provider);
  ASSERT_TRUE(LoadFromBytes(back, bytes));
  EXPECT_STREQ(back.GetTextBuffer(), L"Name");
  back.GetExtent(value, 0);
  EXPECT_EQ(value, 80);

  CSolGridCellHeader kept(&provider);
  kept.SetText(L"Kept");
  // The record lacks its last four bytes. Neither its text "Name" nor its extent 80 may reach the
  // cell, which keeps "Kept" and the default extent.
  EXPECT_FALSE(LoadFromBytes(kept, Bytes(bytes.begin(), bytes.end() - 4)));
  EXPECT_STREQ(kept.GetTextBuffer(), L"Kept");
  kept.GetExtent(value, 0);
  EXPECT_EQ(value, ::GetSystemMetrics(SM_CYHSCROLL) + 1);
  // CreateObject finds the class by its name, so this fails if the class is not registered. The
  // caller owns the object.
  std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CSolGridCellHeader"));
  ASSERT_NE(made, nullptr);
}

TEST(GridCellKinds, BoolCells) {
  CSolGridCellBool cell;
  EXPECT_STREQ(TextOf(cell).GetString(), L"False");
  EXPECT_TRUE(cell.GetStyle() & 0x02000000);
  EXPECT_FALSE(cell.SetValue(TRUE));
  EXPECT_STREQ(TextOf(cell).GetString(), L"True");
  VARIANT var;
  ::VariantInit(&var);
  cell.GetVariant(var);
  EXPECT_EQ(var.vt, VT_BOOL);
  // VARIANT_TRUE is -1, so a cell that copied a BOOL of 1 into the VARIANT would fail here.
  EXPECT_EQ(var.boolVal, VARIANT_TRUE);

  // The words are matched without regard to case, and other words for true, such as "yes", are
  // refused.
  const struct {
    LPCWSTR text;
    HRESULT want;
  } parses[] = {{L"TRUE", S_OK}, {L"false", S_OK}, {L"yes", E_INVALIDARG}, {nullptr, E_INVALIDARG}};
  for (const auto& p : parses) EXPECT_EQ(cell.ParseText(p.text), p.want) << (p.text ? p.text : L"(null)");

  // The cell holds TRUE at this point, so an increment switches it to FALSE.
  EXPECT_TRUE(cell.Increment());
  EXPECT_FALSE(cell.GetValue());
  CSolGridCellBool other;
  other.SetValue(TRUE);
  // Without this bit the other cell's style is lower than the first cell's. FALSE against TRUE
  // must still be less, and once both are TRUE the same style difference makes the first cell
  // greater.
  other.ModifyStyle(0, 0x02000000);
  EXPECT_LT(cell.Compare(other, 0xFFFFFFFF), 0) << "FALSE first whatever the styles";
  cell.SetValue(TRUE);
  EXPECT_GT(cell.Compare(other, 0xFFFFFFFF), 0) << "equal values by the styles";

  cell.SetLabel(TRUE, L"Yes");
  cell.SetLabel(FALSE, L"No");
  const Bytes bytes = StoreToBytes(cell);
  CSolGridCellBool back;
  ASSERT_TRUE(LoadFromBytes(back, bytes));
  EXPECT_STREQ(back.GetLabel(TRUE), L"Yes");
  // The cell was stored as TRUE, so its text is now the label for TRUE.
  EXPECT_STREQ(TextOf(back).GetString(), L"Yes");
  CSolGridCellString plain;
  // The source is a cell of another kind with no labels to give, so the default words come back.
  back.Assign(plain);
  EXPECT_STREQ(back.GetLabel(FALSE), L"False");
}

TEST(GridCellKinds, ColorCells) {
  std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CSolGridCellColor"));
  ASSERT_NE(made, nullptr);
  auto& cell = static_cast<CSolGridCellColor&>(*made);
  EXPECT_EQ(cell.GetColor(), RGB(0, 0, 0));
  EXPECT_EQ(cell.GetIconSize(), CSize(20, 13));
  EXPECT_EQ(cell.GetOptions(), CSolGridCellColor::kOfferDialog);
  // Four little-endian 32-bit words: the colour 0, the width 0x14 = 20, the height 0x0D = 13 and
  // the options 2.
  EXPECT_EQ(KindBytes(cell), (Bytes{0, 0, 0, 0, 0x14, 0, 0, 0, 0x0D, 0, 0, 0, 0x02, 0, 0, 0}));

  // A COLORREF is 0x00BBGGRR: blue is 0xFF0000 and red is 0x0000FF, so blue is the greater number.
  CSolGridCellColor red(nullptr, RGB(255, 0, 0)), blue(nullptr, RGB(0, 0, 255));
  EXPECT_GT(blue.Compare(red), 0) << "the blue byte is compared first";
  EXPECT_LT(red.Compare(blue), 0);

  CSolGridCellColor kept(nullptr, RGB(1, 2, 3));
  Bytes bytes = StoreToBytes(blue);
  // Eight bytes fewer leave the colour and the width but drop the height and the options. The new
  // colour was there to be read, and still must not be taken.
  EXPECT_FALSE(LoadFromBytes(kept, Bytes(bytes.begin(), bytes.end() - 8)));
  EXPECT_EQ(kept.GetColor(), RGB(1, 2, 3)) << "a short record leaves the cell as it was";
  ASSERT_TRUE(LoadFromBytes(kept, bytes));
  EXPECT_EQ(kept.GetColor(), RGB(0, 0, 255));

  kept.SetSysColor(COLOR_WINDOW);
  // The flag makes the cell answer with the system's current colour instead of the index it was
  // given.
  EXPECT_EQ(kept.GetColor(), ::GetSysColor(COLOR_WINDOW));
  // A fixed seed gives the C library's generator the same sequence on each run.
  std::srand(7);
  for (int i = 0; i < 200; ++i) {
    const COLORREF c = CSolGridCellColor::RandomColor();
    for (int channel : {int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))}) {
      EXPECT_GE(channel, 32);
      EXPECT_LE(channel, 243);
    }
  }
}

TEST(GridCellKinds, ColourChoices) {
  CSolGridCellColor cell(nullptr, RGB(1, 2, 3));
  // This stands in for the dialog where none should be needed. It reports success without setting
  // a colour, so a wrong call would show in the results.
  auto never = [](COLORREF, COLORREF&) { return true; };
  // The special choices are negative numbers cast to COLORREF. Their top byte is not zero, so none
  // can equal a colour made by RGB.
  EXPECT_FALSE(cell.ApplyChoice(COLORREF(-1), never)) << "nothing chosen";
  EXPECT_EQ(cell.GetColor(), RGB(1, 2, 3));
  EXPECT_TRUE(cell.ApplyChoice(RGB(9, 8, 7), never));
  EXPECT_EQ(cell.GetColor(), RGB(9, 8, 7));
  bool asked = false;
  // -2 asks for the dialog. Here it is cancelled, so the call returns FALSE and the colour stays.
  EXPECT_FALSE(cell.ApplyChoice(COLORREF(-2), [&](COLORREF initial, COLORREF&) {
    asked = true;
    EXPECT_EQ(initial, RGB(9, 8, 7)) << "the dialog starts at the cell's colour";
    return false;
  })) << "a cancelled dialog changes nothing";
  EXPECT_TRUE(asked);
  EXPECT_EQ(cell.GetColor(), RGB(9, 8, 7));
  // The same choice with a dialog that is confirmed: the colour it hands back is the one stored.
  EXPECT_TRUE(cell.ApplyChoice(COLORREF(-2), [](COLORREF, COLORREF& out) {
    out = RGB(4, 5, 6);
    return true;
  }));
  EXPECT_EQ(cell.GetColor(), RGB(4, 5, 6));
  cell.SetSysColor(COLOR_WINDOW);
  // -100 picks a random colour, which must lie in the same channel range as RandomColor's.
  EXPECT_TRUE(cell.ApplyChoice(COLORREF(-100), never));
  EXPECT_FALSE(cell.IsSysColor()) << "a chosen colour clears the system flag";
  const COLORREF random = cell.GetColor();
  for (int channel : {int(GetRValue(random)), int(GetGValue(random)), int(GetBValue(random))}) {
    EXPECT_GE(channel, 32);
    EXPECT_LE(channel, 243);
  }
}

void FillAbc(CSolGridCellComboBox& cell) {
  for (LPCWSTR text : {L"a", L"b", L"c"}) cell.AddItem(text, 0);
  // The first item is made current, so the tests start from index 0.
  cell.SetCurSel(0, TRUE);
}

TEST(GridCellKinds, ComboBoxCellsStepAndFindTheirItems) {
  CSolGridCellComboBox cell;
  FillAbc(cell);
  EXPECT_TRUE(cell.GetStyle() & 0x02000000);
  // Items alone do not make the cell steppable; the option flag set next does.
  EXPECT_FALSE(cell.CanIncrement());
  cell.SetOptionFlag(1);
  EXPECT_TRUE(cell.CanIncrement());
  EXPECT_TRUE(cell.Increment());
  // An increment moves towards the start of the list and wraps: from index 0 of three items it
  // goes to 2. The decrement below goes the other way and wraps from 2 to 0.
  EXPECT_EQ(cell.GetCurSel(), 2);
  EXPECT_STREQ(TextOf(cell).GetString(), L"c");
  EXPECT_TRUE(cell.Decrement());
  EXPECT_EQ(cell.GetCurSel(), 0);
  EXPECT_STREQ(TextOf(cell).GetString(), L"a");
  // The search ignores case, so "B" finds "b".
  EXPECT_EQ(cell.FindItem(L"B"), 1);
  EXPECT_EQ(cell.FindItem(L"d"), -1);
  // An index past the end is refused and the current item stays, while -1 is accepted below and
  // means no current item.
  EXPECT_FALSE(cell.SetCurSel(3, TRUE));
  EXPECT_EQ(cell.GetCurSel(), 0);
  EXPECT_TRUE(cell.SetCurSel(-1, FALSE));
  EXPECT_TRUE(cell.Decrement()) << "none goes to the first";
  EXPECT_EQ(cell.GetCurSel(), 0);
  EXPECT_EQ(cell.GetItemText(5), nullptr);
  // AddItem was given only a text and 0, so these are the defaults of the item's remaining fields.
  const CSolGridCellComboBox::ITEM_INFO* item = cell.GetItem(1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->nImageNormal, 0);
  EXPECT_EQ(item->nImageSelected, 0);
  EXPECT_EQ(item->dwData, 0u);

  CSolGridCellComboBox empty;
  EXPECT_FALSE(empty.Increment()) << "nothing to step to";
}

// A 16 x 16 icon of one colour.
HICON SolidIcon(COLORREF color) {
  const HDC screen = ::GetDC(nullptr);
  const HBITMAP bits = ::CreateCompatibleBitmap(screen, 16, 16);
  const HDC dc = ::CreateCompatibleDC(screen);
  // The bitmap is selected only while it is filled: it must be out of the DC again before it can
  // be deleted.
  const HGDIOBJ old = ::SelectObject(dc, bits);
  const RECT all = {0, 0, 16, 16};
  const HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(dc, &all, brush);
  ::DeleteObject(brush);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  // A monochrome bitmap 16 wide takes 2 bytes a row, so 16 rows need 32 bytes. A zero bit in the
  // mask lets the colour bitmap show, which makes the whole icon opaque.
  const BYTE zeros[32] = {};
  const HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, zeros);
  ICONINFO info = {TRUE, 0, 0, mask, bits};
  // CreateIconIndirect copies both bitmaps, so they can be deleted afterwards.
  const HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(mask);
  ::DeleteObject(bits);
  return icon;
}

// The list draws an item indented, its image (the selected one when selected) before the text,
// and the selection only as wide as the text; it measures the image with the text.
TEST(GridCellKinds, ComboBoxListItemsShowTheirImages) {
  CSolGridCellComboBox cell;
  cell.AddItem(L"a", 0);
  // The normal image stays 0, red, and the selected one is 1, blue, so a pixel tells which image
  // was drawn.
  cell.GetItem(0)->nImageSelected = 1;
  cell.GetItem(0)->nIndent = 1;
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1));
  // The list keeps copies of the icons, so both can be destroyed once they are added.
  const HICON red = SolidIcon(RGB(255, 0, 0)), blue = SolidIcon(RGB(0, 0, 255));
  ASSERT_EQ(images.Add(red), 0);
  ASSERT_EQ(images.Add(blue), 1);
  ::DestroyIcon(red);
  ::DestroyIcon(blue);
  cell.SetImageList(&images);

  // The window is not made visible. It only gives the cell a real list box to set up and measure
  // with.
  const HWND hList = ::CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED, 0,
                                       0, 200, 100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(hList);
  CListBox list;
  list.Attach(hList);
  GridDropDownRecord record;
  record.pCell = &cell;
  cell.OnDropDownListInit(list, record);

  MEASUREITEMSTRUCT mis = {};
  mis.itemID = 0;
  ASSERT_TRUE(cell.MeasureListItem(list, record, &mis));
  const kv::toolkit::IntSize text = MeasureListText(L"a");
  // The expected size is computed from the same text measure as the cell kinds use, since it
  // depends on the font. A text 13 high would give max(16, 13) + 2 = 18.
  EXPECT_EQ(mis.itemWidth, UINT(16 + text.cx + 4));
  EXPECT_EQ(mis.itemHeight, UINT(std::max(16, text.cy) + 2));

  const HDC screen = ::GetDC(nullptr);
  const HDC dc = ::CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen. One made from the new memory DC would be
  // monochrome, and the colour checks below could not work.
  const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, 24);
  ::ReleaseDC(nullptr, screen);
  const HGDIOBJ old = ::SelectObject(dc, bitmap);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_LISTBOX;
  dis.itemID = 0;
  dis.hDC = dc;
  dis.rcItem = {0, 0, 200, 24};
  const COLORREF window = ::GetSysColor(COLOR_WINDOW), highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  // Both states are drawn on the same bitmap with the same item, so what differs is due to the
  // selection alone.
  for (const bool selected : {false, true}) {
    dis.itemState = selected ? ODS_SELECTED : 0;
    ASSERT_TRUE(cell.DrawListItem(list, record, &dis));
    EXPECT_EQ(::GetPixel(dc, 5, 12), window) << "the indent";
    EXPECT_EQ(::GetPixel(dc, 19, 12), selected ? RGB(0, 0, 255) : RGB(255, 0, 0))
        << "the image, 1 after the indent";
    // The text starts 3 after the image and the margin (2): the selection covers it and 3 more.
    EXPECT_EQ(::GetPixel(dc, 33, 2), selected ? highlight : window);
    // For a text 6 wide this looks at x = 45, a few pixels past the end of the highlight, and
    // finds the window colour in both states.
    EXPECT_EQ(::GetPixel(dc, 32 + text.cx + 3 + 4, 2), window) << "the selection stops after the text";
    // Near the right edge of the 200 wide item the background must stay plain, so a highlight over
    // the whole row would fail.
    EXPECT_EQ(::GetPixel(dc, 190, 12), window);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  // The wrapper gives up the handle before the window is destroyed directly through the API.
  list.Detach();
  ::DestroyWindow(hList);
}

TEST(GridCellKinds, ComboBoxCellsArchiveTheirItemsAndImages) {
  CSolGridCellComboBox cell;
  FillAbc(cell);
  cell.SetCurSel(1, TRUE);
  cell.SetOptionFlag(1);
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1));
  // A stock icon is shared by the system, so it is not destroyed here.
  HICON icon = ::LoadIcon(nullptr, IDI_APPLICATION);
  ASSERT_EQ(images.Add(icon), 0);
  cell.SetImageList(&images);
  // The icon size follows the image list given to the cell.
  EXPECT_EQ(cell.GetIconSize(), CSize(16, 16));

  const Bytes bytes = StoreToBytes(cell);
  CSolGridCellComboBox back;
  ASSERT_TRUE(LoadFromBytes(back, bytes));
  EXPECT_EQ(back.GetItemCount(), 3);
  EXPECT_EQ(back.GetCurSel(), 1);
  EXPECT_EQ(back.GetOptionFlag(), 1);
  ASSERT_NE(back.GetImageList(), nullptr);
  EXPECT_EQ(back.GetImageList()->GetImageCount(), 1);
  EXPECT_EQ(back.GetIconSize(), CSize(16, 16));
  HICON normal = nullptr, third = nullptr, selected = nullptr;
  // The cell hands out icons that the caller must destroy. The third one stays null because the
  // item has no such image.
  back.GetItemIcons(0, &normal, &third, &selected);
  EXPECT_NE(normal, nullptr);
  EXPECT_EQ(third, nullptr);
  if (normal) ::DestroyIcon(normal);
  if (selected) ::DestroyIcon(selected);

  CSolGridCellComboBox copy;
  copy.Assign(back);
  EXPECT_EQ(copy.GetCurSel(), 1);
  // Each cell must own its list: sharing one would tie the copy's images to the life of the
  // source.
  EXPECT_NE(copy.GetImageList(), back.GetImageList()) << "a duplicate of its own";

  // The image list cut short: nothing of the record is taken.
  CSolGridCellComboBox kept;
  kept.AddItem(L"kept");
  // The texts and items come before the images, so they are complete in this cut record and must
  // still be dropped.
  EXPECT_FALSE(LoadFromBytes(kept, Bytes(bytes.begin(), bytes.end() - 10)));
  EXPECT_EQ(kept.GetItemCount(), 1);
  EXPECT_STREQ(kept.GetItemText(0), L"kept");

  // A current index out of range means no current item; an item count past the bytes fails.
  CSolGridCellComboBox one;
  one.AddItem(L"x");
  Bytes form = StoreToBytes(one);
  // base 16, text "" (4 bytes), count 4, item "x" (6 + 20), then the current index.
  const size_t current = 16 + 4 + 4 + 6 + 20;
  ASSERT_GT(form.size(), current + 4);
  // Writing 7 there asks for the eighth item of a list that has one. The record is still accepted,
  // and only the selection is lost.
  form[current] = 7;
  ASSERT_TRUE(LoadFromBytes(kept, form));
  EXPECT_EQ(kept.GetItemCount(), 1);
  EXPECT_EQ(kept.GetCurSel(), -1);
  // The item count is at offsets 20 to 23, low byte first. Setting the last of them turns 1 into
  // 0x7F000001, far more items than the bytes could hold.
  form[16 + 4 + 3] = 0x7F;
  EXPECT_FALSE(LoadFromBytes(kept, form));
}

VARIANT I4(LONG v) {
  VARIANT var;
  ::VariantInit(&var);
  var.vt = VT_I4;
  var.lVal = v;
  return var;
}

TEST(GridCellKinds, VariantCellsConvertTextToTheirType) {
  CSolGridCellVariant cell;
  // The type comes from this value; the texts below are converted to VT_I4 because of it.
  cell.SetValue(I4(7));
  cell.SetText(L"12");
  EXPECT_EQ(cell.GetValue().vt, VT_I4);
  EXPECT_EQ(cell.GetValue().lVal, 12);
  cell.SetText(L"x");
  EXPECT_EQ(cell.GetValue().lVal, 12) << "refused without a word";
  EXPECT_TRUE(FAILED(cell.ParseText(L"x")));
  EXPECT_EQ(cell.ParseText(L"13"), S_OK);
  // The cell has no alignment style, so DT_RIGHT comes from the number type and DT_VCENTER from
  // the vertical request.
  EXPECT_EQ(cell.GetTextFormat(0, 0, 0, 0, 0, 0, 0x200, TRUE, TRUE, TRUE),
            UINT(DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX));
  EXPECT_STREQ(TextOf(cell).GetString(), L"12");

  CSolGridCellVariant empty;
  // An empty cell accepts the text when parsing, but setting it has no type to convert to and
  // leaves the cell empty. Only kSetAsText gives it a value.
  EXPECT_EQ(empty.ParseText(L"anything"), S_OK);
  empty.SetText(L"anything");
  EXPECT_TRUE(empty.IsEmpty());
  empty.SetText(L"text", CSolGridCellVariant::kSetAsText);
  EXPECT_EQ(empty.GetValue().vt, VT_BSTR);

  CSolGridCellString plain;
  plain.SetText(L"from text");
  // Assigning from another kind replaces the type as well: the VT_I4 becomes VT_BSTR, with no
  // attempt to convert the text to a number.
  cell.Assign(plain);
  EXPECT_EQ(cell.GetValue().vt, VT_BSTR);
  EXPECT_STREQ(TextOf(cell).GetString(), L"from text");
}

TEST(GridCellKinds, VariantCellsStepWithinTheirLimits) {
  struct Case {
    const char* name;
    VARTYPE vt;
    LONGLONG value;
    DWORD style;
    BOOL up, down;
  } cases[] = {
      {"UI1 255", VT_UI1, 255, 0, FALSE, TRUE},
      {"UI1 0", VT_UI1, 0, 0, TRUE, FALSE},
      {"I4 read only", VT_I4, 5, 0x20000000, FALSE, FALSE},
      {"BOOL", VT_BOOL, 0, 0, TRUE, TRUE},
      {"EMPTY", VT_EMPTY, 0, 0, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    CSolGridCellVariant cell;
    VARIANT var;
    ::VariantInit(&var);
    var.vt = c.vt;
    // The members share their storage and the low byte comes first, so 255 written to llVal reads
    // as 255 in bVal too.
    var.llVal = c.value;
    cell.SetValue(var);
    cell.ModifyStyle(c.style, 0);
    // A byte at 255 can only go down and one at 0 only up. A boolean goes both ways because a step
    // toggles it, and an empty value has nothing to step.
    EXPECT_EQ(cell.CanIncrement(), c.up) << c.name;
    EXPECT_EQ(cell.CanDecrement(), c.down) << c.name;
  }
  CSolGridCellVariant boolean;
  VARIANT var;
  ::VariantInit(&var);
  var.vt = VT_BOOL;
  var.boolVal = VARIANT_FALSE;
  boolean.SetValue(var);
  EXPECT_TRUE(boolean.Increment());
  EXPECT_NE(boolean.GetValue().boolVal, 0);
  EXPECT_TRUE(boolean.Increment());
  EXPECT_EQ(boolean.GetValue().boolVal, 0);
  CSolGridCellVariant top;
  var.vt = VT_UI1;
  // The earlier boolean owned no memory, so the same VARIANT can be given another type without
  // clearing it.
  var.bVal = 255;
  top.SetValue(var);
  EXPECT_FALSE(top.Increment()) << "a value at its limit stays";
  EXPECT_EQ(top.GetValue().bVal, 255);

  CSolGridCellVariant typed;
  typed.SetValue(I4(3));
  // The old number must not survive as an address, so the new text pointer has to be null.
  typed.SetVariantType(0, VT_BSTR);
  EXPECT_EQ(typed.GetValue().vt, VT_BSTR);
  EXPECT_EQ(typed.GetValue().bstrVal, nullptr) << "no number over a pointer";
  typed.SetVariantType(9, VT_I4);
  EXPECT_EQ(typed.GetValue().lVal, 9);
}

TEST(GridCellKinds, VariantStreamForm) {
  CSolGridCellVariant cell;
  cell.SetText(L"ab", CSolGridCellVariant::kSetAsText);
  // The type 8, the count 6 for three UTF-16 units including the terminator, and then the units of
  // "ab" and the null.
  EXPECT_EQ(KindBytes(cell), (Bytes{0x08, 0x00, 0x06, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0x00, 0x00}));
  cell.SetText(nullptr, CSolGridCellVariant::kSetAsText);
  // A null text has count 0 and no bytes after it, so the form differs from that of an empty text.
  EXPECT_EQ(KindBytes(cell), (Bytes{0x08, 0x00, 0x00, 0x00, 0x00, 0x00}));
  cell.SetValue(I4(5));
  EXPECT_EQ(KindBytes(cell), (Bytes{0x03, 0x00, 0x05, 0x00, 0x00, 0x00}));
  VARIANT null;
  ::VariantInit(&null);
  null.vt = VT_NULL;
  cell.SetValue(null);
  // The type 0, the count 2 and one terminator: the loss of VT_NULL is part of the format.
  EXPECT_EQ(KindBytes(cell), (Bytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00})) << "VT_EMPTY's form";
  SAFEARRAY* array = ::SafeArrayCreateVector(VT_I4, 0, 3);
  VARIANT arrayValue;
  ::VariantInit(&arrayValue);
  arrayValue.vt = VT_ARRAY | VT_I4;
  arrayValue.parray = array;
  // The cell takes a copy of the array, so the original can be cleared before the cell is stored.
  cell.SetValue(arrayValue);
  ::VariantClear(&arrayValue);
  EXPECT_EQ(KindBytes(cell), (Bytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(GridCellKinds, VariantValuesRoundTrip) {
  std::vector<VARIANT> values;
  auto add = [&](VARTYPE vt, auto setter) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = vt;
    setter(v);
    values.push_back(v);
  };
  add(VT_I4, [](VARIANT& v) { v.lVal = -7; });
  add(VT_R8, [](VARIANT& v) { v.dblVal = 2.5; });
  // The fraction .25 is 06:00, so a form that kept only the day would fail the comparison.
  add(VT_DATE, [](VARIANT& v) { v.date = 45000.25; });
  add(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; });
  // The number needs more than 32 bits, which would expose a form that stores only the low half.
  add(VT_UI8, [](VARIANT& v) { v.ullVal = 0xFFFFFFFFFFull; });
  // Currency counts ten-thousandths, so this is 12.3456 and uses all four decimal places.
  add(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 123456; });
  add(VT_BSTR, [](VARIANT& v) { v.bstrVal = ::SysAllocString(L"text"); });
  // A null object keeps its type through the archive, by way of the null class id.
  add(VT_UNKNOWN, [](VARIANT& v) { v.punkVal = nullptr; });
  // The decimal is made by converting 1.25, which a double holds exactly, so no rounding can
  // disturb the comparison.
  add(VT_DECIMAL, [](VARIANT& v) {
    VARIANT r8;
    ::VariantInit(&r8);
    r8.vt = VT_R8;
    r8.dblVal = 1.25;
    ::VariantChangeType(&v, &r8, 0, VT_DECIMAL);
  });
  for (VARIANT& v : values) {
    CSolGridCellVariant cell;
    ASSERT_EQ(cell.SetValue(v), S_OK);
    CSolGridCellVariant back;
    ASSERT_TRUE(LoadFromBytes(back, StoreToBytes(cell)));
    EXPECT_EQ(back.GetValue().vt, v.vt) << v.vt;
    // The original is compared before it is cleared; SetValue made a copy, so the cell does not
    // depend on it.
    EXPECT_EQ(CSolGridCell::CompareVariantValues(back.GetValue(), v), CSolGridCell::kVarEqual) << v.vt;
    ::VariantClear(&v);
  }
}

TEST(GridCellKinds, HostileVariantFormsLeaveTheValueEmpty) {
  CSolGridCellVariant source;
  source.SetValue(I4(1));
  const Bytes base = StoreToBytes(source);
  // The base part comes from a good record, so only the value that follows it can cause the
  // failure.
  const Bytes head(base.begin(), base.begin() + 16);
  // The third form shows the limit: after the type and the count, 4 bytes are left while the count
  // asks for 16. The fourth asks for 0x7FFFFFF0 bytes and must be refused before any allocation.
  std::vector<Bytes> forms = {
      {0x08, 0x00, 0x00, 0x00, 0x00, 0x00},                          // a null text is not read back
      {0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00},        // odd
      {0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00},  // beyond the bytes left
      {0x08, 0x00, 0xF0, 0xFF, 0xFF, 0x7F},                          // huge
      {0x03, 0x00, 0x05},                                            // short I4
      {0x0E, 0x00, 0x04, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00},  // "x" is no DECIMAL
  };
  // The type 0x0D is VT_UNKNOWN. The class id follows in its memory layout, which is how
  // ReadObject reads it.
  Bytes object = {0x0D, 0x00};  // an object of a class nobody allowed
  const GUID someClass = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  object.insert(object.end(), reinterpret_cast<const BYTE*>(&someClass),
                reinterpret_cast<const BYTE*>(&someClass) + sizeof someClass);
  forms.push_back(object);
  for (size_t i = 0; i < forms.size(); ++i) {
    Bytes bytes = head;
    bytes.insert(bytes.end(), forms[i].begin(), forms[i].end());
    CSolGridCellVariant cell;
    // The cell starts with a value, so finding it empty proves that the load cleared it.
    cell.SetValue(I4(42));
    // The result is not checked, because Serialize does not pass on ReadValue's code; the empty
    // value is the sign of the failure.
    LoadFromBytes(cell, bytes);
    EXPECT_TRUE(cell.IsEmpty()) << i;
  }
}

}  // namespace
