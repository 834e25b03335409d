// The controls: each class drives its system control; owner-drawn items reach the
// control's object through reflection.
#include "WindowTestSupport.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/rules/ColorPickerMath.h"
#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CComboBox.h"
#include "platform/mfc/window/CEdit.h"
#include "platform/mfc/window/CListBox.h"
#include "platform/mfc/window/CListCtrl.h"
#include "platform/mfc/window/CMFCButton.h"
#include "platform/mfc/window/CMFCColorPickerCtrl.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CProgressCtrl.h"
#include "platform/mfc/window/CScrollBar.h"
#include "platform/mfc/window/CSliderCtrl.h"
#include "platform/mfc/window/CSpinButtonCtrl.h"
#include "platform/mfc/window/CStatic.h"
#include "platform/mfc/window/CTabCtrl.h"
#include "platform/mfc/window/CToolTipCtrl.h"
#include "platform/mfc/window/CTreeCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Shared set-up for the control tests. The application object is declared before the parent
// window, so it is built first and destroyed last, and the window never exists without it.
struct ControlHost
{
    CTestApp app;
    CWnd parent;
    ControlHost()
    {
        // The window classes of the common controls must be registered before the tests create
        // sliders, list views, trees, tabs and tooltips. The size field tells the system which
        // version of the structure it is given.
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
        ::InitCommonControlsEx(&icc);
        // The parent is created visible because a child of a hidden window gets no paint messages,
        // and the owner-draw checks rely on painting.
        parent.CreateEx(0, nullptr, L"controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                        nullptr);
    }
    // Destroying the parent also destroys its child windows. The tests declare their controls
    // after the host, so those C++ objects are already gone when this runs.
    ~ControlHost() { parent.DestroyWindow(); }
    // An area of 190 by 110 that several controls share. They may overlap, since the tests drive
    // them with calls and messages and not by clicking at screen positions.
    CRect Rect() const { return CRect(10, 10, 200, 120); }
};

// Records the control ID of each draw request and paints nothing, so a test can tell both that a
// request arrived and which control it named.
class COwnerDrawButton : public CButton
{
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override { m_draws.push_back(lpDIS->CtlID); }
    std::vector<UINT> m_draws;
};

class COwnerDrawList : public CListBox
{
public:
    // The item number arrives unsigned. An owner-drawn list box with no items reports its focus as
    // (UINT)-1, which the cast turns into plain -1.
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override { m_items.push_back(int(lpDIS->itemID)); }
    std::vector<int> m_items;
};

// A report list that logs the rows it is asked to draw and counts how often it is asked for the
// row height.
class COwnerDrawReport : public CListCtrl
{
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override { m_rows.push_back(int(lpDIS->itemID)); }
    void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override
    {
        // The height is an arbitrary but recognisable value: the test finds it again as the
        // distance between the tops of two rows.
        lpMIS->itemHeight = 37;
        ++m_measures;
    }
    std::vector<int> m_rows;
    int m_measures = 0;
};

}  // namespace

TEST(Controls, ButtonsEditsAndStatics)
{
    ControlHost host;
    CButton check;
    ASSERT_TRUE(
        check.Create(L"Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, host.Rect(), &host.parent, 10));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    // An automatic check box flips its own state on a click, so the parent needs no handler for
    // the next check to see it set.
    check.Click();
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    // The mask keeps the low bits that hold the button type and drops the window style bits, such
    // as WS_CHILD, that share the same value.
    EXPECT_EQ(check.GetButtonStyle() & 0x0F, UINT(BS_AUTOCHECKBOX));

    COwnerDrawButton owner;
    ASSERT_TRUE(
        owner.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 150, 50, 180), &host.parent, 11));
    // Invalidate marks the button as needing paint, and UpdateWindow then has it painted before
    // returning. The draw request is therefore recorded without running a message loop.
    owner.Invalidate();
    owner.UpdateWindow();
    ASSERT_FALSE(owner.m_draws.empty());  // the parent reflected WM_DRAWITEM to the button
    EXPECT_EQ(owner.m_draws[0], 11u);

    CEdit edit;
    // Without ES_MULTILINE the line break in the text below would not start a second line, and the
    // line count would be wrong.
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, host.Rect(), &host.parent, 12));
    edit.SetWindowText(L"first\r\nsecond");
    EXPECT_EQ(edit.GetLineCount(), 2);
    EXPECT_STREQ(edit.GetLineText(1).GetString(), L"second");
    // The end of a selection is exclusive: 0 to 5 covers the five letters of "first" and leaves
    // the line break alone.
    edit.SetSel(0, 5);
    edit.ReplaceSel(L"1st");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"1st\r\nsecond");
    // Both start at -1, a value the checks do not accept, so a GetSel that wrote nothing would be
    // noticed. After the replacement the caret stands behind the three letters of "1st", hence 3
    // and 3.
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);

    CStatic label;
    ASSERT_TRUE(label.Create(L"Label", WS_CHILD | WS_VISIBLE, host.Rect(), &host.parent));
    // The text variable still holds the edit's contents here, so the comparison also shows that
    // the old value is replaced.
    label.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"Label");
}

TEST(Controls, ListAndComboBoxes)
{
    ControlHost host;
    CListBox list;
    // The style leaves out LBS_SORT, so items stay where they are put and the indexes below are
    // predictable.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, host.Rect(), &host.parent, 20));
    EXPECT_EQ(list.AddString(L"alpha"), 0);
    EXPECT_EQ(list.AddString(L"beta"), 1);
    // Inserting at 0 moves the others down: the order becomes zero, alpha, beta, with alpha at 1
    // and beta at 2.
    EXPECT_EQ(list.InsertString(0, L"zero"), 0);
    EXPECT_EQ(list.GetCount(), 3);
    int marker = 0;
    // The list stores just the address, so the variable has to outlive its use through the item.
    // Here both are locals of the same test.
    list.SetItemDataPtr(2, &marker);
    EXPECT_EQ(list.GetItemDataPtr(2), &marker);
    // A start index of -1 searches from the top of the list. The exact search finds alpha at 1,
    // where the insertion moved it.
    EXPECT_EQ(list.FindStringExact(-1, L"alpha"), 1);
    list.SetCurSel(1);
    CString text;
    list.GetText(list.GetCurSel(), text);
    EXPECT_STREQ(text.GetString(), L"alpha");
    // The string still holds "alpha" from the previous read, so finding it empty afterwards proves
    // that a bad index clears the output and does not leave stale text.
    list.GetText(7, text);  // no such item
    EXPECT_TRUE(text.IsEmpty());

    COwnerDrawList owner;
    // LBS_HASSTRINGS makes the list keep the string itself although it is owner-drawn. Without it
    // AddString would store the pointer as item data.
    ASSERT_TRUE(owner.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                             CRect(210, 10, 390, 120), &host.parent, 22));
    owner.AddString(L"drawn");
    owner.Invalidate();
    owner.UpdateWindow();
    ASSERT_FALSE(owner.m_items.empty());  // the parent reflected WM_DRAWITEM to the list box
    // The single item has index 0, so the first recorded request must name it.
    EXPECT_EQ(owner.m_items[0], 0);

    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, host.Rect(), &host.parent, 21));
    combo.AddString(L"one");
    combo.AddString(L"two");
    // SelectString matches the beginning of an item, so "tw" finds "two" at index 1. It also
    // selects it, which the GetCurSel below depends on.
    EXPECT_EQ(combo.SelectString(-1, L"tw"), 1);
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_STREQ(text.GetString(), L"two");
    // -1 is what GetCurSel gives when nothing is selected, so passing it on must yield an empty
    // string. The variable held "two" before the call.
    combo.GetLBText(-1, text);
    EXPECT_TRUE(text.IsEmpty());
    // DeleteString returns the number of items left: two minus the deleted one is 1.
    EXPECT_EQ(combo.DeleteString(0), 1);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}

TEST(Controls, RangesAndPositions)
{
    ControlHost host;
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, host.Rect(), &host.parent, 30));
    slider.SetRange(10, 90, TRUE);
    slider.SetPos(200);  // clamped by the control
    // These two variables are used again for the spin button, whose different limits show that
    // they are really rewritten.
    int lo = 0, hi = 0;
    slider.GetRange(lo, hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 90);
    EXPECT_EQ(slider.GetPos(), 90);

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &host.parent, 31));
    // The upper limit and the position set below do not fit in 16 bits, so the check fails if
    // either goes through the older messages that carry 16-bit values.
    spin.SetRange32(-5, 100000);
    spin.GetRange32(lo, hi);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 100000);
    spin.SetPos32(70000);
    EXPECT_EQ(spin.GetPos32(), 70000);

    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, host.Rect(), &host.parent, 32));
    progress.SetRange32(0, 1000);
    // Two steps of 250 from the starting position 0 give the 500 expected below.
    progress.SetStep(250);
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 500);

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 200, 200, 220), &host.parent, 33));
    // The values after the mask are minimum 0, maximum 100, page 10, position and track position.
    // The mask selects range and page, so the last two are ignored.
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
    bar.SetScrollInfo(&si);
    // With a page size the thumb stops early, so that its page ends at the maximum: 100 - 10 + 1 =
    // 91.
    EXPECT_EQ(bar.GetScrollLimit(), 91);
    // A position of 95 lies inside the range but beyond the last reachable thumb position, so it
    // is cut to 91.
    bar.SetScrollPos(95);
    EXPECT_EQ(bar.GetScrollPos(), 91);
}

TEST(Controls, ListTreeAndTabViews)
{
    ControlHost host;
    CListCtrl list;
    // Report view is the one that shows columns, which the second column's texts below need.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, host.Rect(), &host.parent, 40));
    EXPECT_EQ(list.InsertColumn(0, L"Name", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(list.InsertColumn(1, L"Pages", LVCFMT_RIGHT, 40), 1);
    for (int i = 0; i < 3; ++i) {
        CString name;
        name.Format(L"book %d", i);
        // The row has to exist before its second column and its data can be set. Each row goes in
        // behind the previous ones, so the returned index equals i.
        EXPECT_EQ(list.InsertItem(i, name.GetString()), i);
        list.SetItemText(i, 1, L"12");
        // The data is offset by 100 so that it cannot be mistaken for the row index: row 1 must
        // give 101.
        list.SetItemData(i, DWORD_PTR(100 + i));
    }
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_STREQ(list.GetItemText(2, 0).GetString(), L"book 2");
    EXPECT_STREQ(list.GetItemText(1, 1).GetString(), L"12");
    EXPECT_EQ(list.GetItemData(1), DWORD_PTR(101));
    // Rows 0 and 2 are selected with a gap between them. This works because the list lacks
    // LVS_SINGLESEL, and the walk below must skip row 1.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    POSITION pos = list.GetFirstSelectedItemPosition();
    // GetNextSelectedItem returns the row at the position and moves the position on. It becomes
    // null after the last selected row, which ends the loop.
    while (pos)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));

    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, host.Rect(), &host.parent, 41));
    HTREEITEM root = tree.InsertItem(L"Chapter 1");
    // Both sections name the chapter as parent. They are added in reading order, and the sibling
    // checks below rely on that.
    HTREEITEM a = tree.InsertItem(L"Section 1.1", root);
    HTREEITEM b = tree.InsertItem(L"Section 1.2", root);
    tree.SetItemData(b, 12);
    EXPECT_EQ(tree.GetRootItem(), root);
    EXPECT_EQ(tree.GetChildItem(root), a);
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(tree.GetParentItem(b), root);
    EXPECT_TRUE(tree.ItemHasChildren(root) || tree.GetChildItem(root) != nullptr);
    EXPECT_STREQ(tree.GetItemText(b).GetString(), L"Section 1.2");
    EXPECT_EQ(tree.GetItemData(b), DWORD_PTR(12));
    // The count includes children under a collapsed parent, so one chapter and two sections make
    // 3.
    EXPECT_EQ(tree.GetCount(), 3u);
    tree.SelectItem(a);
    EXPECT_EQ(tree.GetSelectedItem(), a);

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, host.Rect(), &host.parent, 42));
    tabs.InsertItem(0, L"Outline");
    tabs.InsertItem(1, L"Pages");
    EXPECT_EQ(tabs.GetItemCount(), 2);
    tabs.SetCurSel(1);
    EXPECT_EQ(tabs.GetCurSel(), 1);

    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&host.parent));
    // The tool is the whole tab control window, so this adds one tool however many tabs there are.
    EXPECT_TRUE(tips.AddTool(&tabs, L"The tabs"));
    EXPECT_EQ(tips.GetToolCount(), 1);
}

TEST(Controls, OwnerDrawnReportListsMeasureDrawAndCheckTheirRows)
{
    ControlHost host;
    COwnerDrawReport list;
    // A fixed owner-drawn report list has one height for all rows, so it asks for a measurement
    // for the control and not row by row.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER,
                            CRect(10, 10, 300, 250), &host.parent, 43));
    list.InsertColumn(0, L"Title", LVCFMT_LEFT, 200);
    list.InsertItem(0, L"one");
    list.InsertItem(1, L"two");
    // The list measures its rows when its size changes; the parent's message reflects to it.
    list.SetWindowPos(nullptr, 0, 0, 280, 230, SWP_NOMOVE | SWP_NOZORDER);
    // The counter shows that the request came through reflection. The row distance below shows
    // that the answer was used.
    EXPECT_GT(list.m_measures, 0);
    CRect first, second;
    list.GetItemRect(0, &first, LVIR_BOUNDS);
    list.GetItemRect(1, &second, LVIR_BOUNDS);
    EXPECT_EQ(second.top - first.top, 37);
    // The redraw happens during this call. The search accepts row 1 anywhere in the log, because
    // the number and order of draw requests are up to the control.
    list.RedrawWindow();
    EXPECT_NE(std::find(list.m_rows.begin(), list.m_rows.end(), 1), list.m_rows.end());

    // Without check boxes a row has no state image; with them a row starts clear.
    EXPECT_EQ(list.GetCheck(0), -1);
    // The new flag is combined with the current extended styles so that those are kept. A row's
    // state image then goes from none to the clear box, and GetCheck from -1 to 0.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    EXPECT_EQ(list.GetCheck(0), 0);
    EXPECT_TRUE(list.SetCheck(1, TRUE));
    EXPECT_EQ(list.GetCheck(1), 1);
    EXPECT_TRUE(list.SetCheck(1, FALSE));
    EXPECT_EQ(list.GetCheck(1), 0);
}

TEST(Controls, MenusBuildEnableAndCheck)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 1, L"&Open");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 2, L"&Close");
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 3, L"Recent");
    // Detach gives up the handle, because a submenu belongs to the menu it is attached to. If sub
    // kept it, two objects would be responsible for the same menu.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), L"More");
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetMenuItemID(0), 1u);
    // A separator has ID 0, while an item that opens a submenu has no ID of its own and reports
    // -1.
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    EXPECT_EQ(menu.GetMenuItemID(3), UINT(-1));
    // MF_BYCOMMAND makes the number an item ID and not a position. The difference shows for ID 1,
    // "Open", which stands at position 0.
    menu.EnableMenuItem(2, MF_BYCOMMAND | MF_GRAYED);
    menu.CheckMenuItem(1, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_TRUE(menu.GetMenuState(2, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYCOMMAND) & MF_CHECKED);
    CString text;
    // The text comes back with its ampersand, the mark for the access key, and not as it looks on
    // screen.
    menu.GetMenuString(2, text, MF_BYCOMMAND);
    EXPECT_STREQ(text.GetString(), L"&Close");
    CMenu* pSub = menu.GetSubMenu(3);
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(pSub->GetMenuItemID(0), 3u);
    EXPECT_EQ(CMenu::FromHandle(pSub->m_hMenu), pSub);  // one temporary per handle
    CMenu::DeleteTempMap();
    // Destroying a menu destroys its submenus as well, so the one taken from sub needs no call of
    // its own.
    EXPECT_TRUE(menu.DestroyMenu());
}

namespace {

// A 32-bit picture of one colour (opaque), as pictures loaded from PNG files are.
HBITMAP SolidPicture(int w, int h, COLORREF color)
{
    BITMAPINFO info = {};
    // The negative height stores the top row first. At 32 bits a pixel rows need no padding, so
    // the picture is one run of w * h values.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<uint32_t*>(bits);
    // A COLORREF keeps red in its low byte, a bitmap pixel keeps blue there, so the channels are
    // placed one by one. RGB(10, 20, 30) becomes 0xFF0A141E.
    for (int i = 0; i < w * h; ++i)
        p[i] = 0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) |
               GetBValue(color);
    // The caller gets the bitmap and must delete it, or pass it to a button that takes it over.
    return bitmap;
}

// A parent that erases in its own colour, to show through transparent buttons.
class CPaintedParent : public CWnd
{
public:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        RECT rc;
        GetClientRect(&rc);
        // An unusual colour, which the transparency check later looks for exactly.
        HBRUSH brush = ::CreateSolidBrush(RGB(1, 99, 7));
        ::FillRect(pDC->GetSafeHdc(), &rc, brush);
        ::DeleteObject(brush);
        // TRUE reports the background as erased, so no default erasing paints over the colour.
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaintedParent, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// The button as it paints into a memory canvas of its size.
struct ButtonShot
{
    // Calls the button's DrawItem directly with a hand-made request, bypassing the parent and the
    // screen. The state argument lets a test ask for a pressed look without pressing anything.
    explicit ButtonShot(CButton& button, UINT state = 0)
    {
        CRect rc;
        button.GetClientRect(&rc);
        HDC screen = ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(screen);
        // The bitmap is made from the screen's context. A fresh memory context holds a one-pixel
        // monochrome bitmap, and a bitmap compatible with that would have no colours.
        bitmap = ::CreateCompatibleBitmap(screen, rc.Width(), rc.Height());
        ::ReleaseDC(nullptr, screen);
        // The previous bitmap is remembered because the destructor must select it back: a bitmap
        // still selected into a context cannot be deleted.
        old = ::SelectObject(dc, bitmap);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.hwndItem = button.m_hWnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        dis.itemState = state;
        button.DrawItem(&dis);
    }
    ~ButtonShot()
    {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    // Coordinates are those of the button's client area, with (0, 0) at its top left.
    COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

}  // namespace

TEST(Controls, SkinnedButtonsPaintTheirPicturesFaceAndHotState)
{
    ControlHost host;
    CMFCButton button;
    ASSERT_TRUE(button.Create(L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(10, 10, 94, 44),
                              &host.parent, 20));
    EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, UINT(BS_OWNERDRAW));  // it draws itself

    // Face colour and caption without pictures.
    button.m_nFlatStyle = CMFCButton::BUTTONSTYLE_NOBORDERS;
    button.SetFaceColor(RGB(230, 246, 255));
    {
        ButtonShot shot(button);
        // A point near the corner shows the face, as there is no border to cover it and the
        // caption is drawn further in.
        EXPECT_EQ(shot.At(1, 1), RGB(230, 246, 255));
    }

    // Pictures smaller than the button sit in its middle; the hot one shows under the mouse.
    button.SetWindowText(L"");
    // The button is 84 by 34 and the pictures 82 by 32, which leaves one pixel on each side. So
    // (0, 0) is face, and (1, 1) and (82, 32) are opposite corners of the picture. TRUE hands both
    // bitmaps to the button.
    button.SetImage(SolidPicture(82, 32, RGB(10, 20, 30)), TRUE, SolidPicture(82, 32, RGB(200, 100, 0)));
    {
        ButtonShot shot(button);
        EXPECT_EQ(shot.At(0, 0), RGB(230, 246, 255));
        EXPECT_EQ(shot.At(1, 1), RGB(10, 20, 30));
        EXPECT_EQ(shot.At(82, 32), RGB(10, 20, 30));
    }
    {
        // The pressed state alone brings up the second picture, before any mouse message has been
        // sent.
        ButtonShot pressed(button, ODS_SELECTED);
        EXPECT_EQ(pressed.At(40, 16), RGB(200, 100, 0));
    }
    EXPECT_FALSE(button.IsHighlighted());
    // The message is sent straight to the button, so the test does not depend on where the real
    // mouse is.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(button.IsHighlighted());
    {
        ButtonShot hot(button);
        EXPECT_EQ(hot.At(40, 16), RGB(200, 100, 0));
    }
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(button.IsHighlighted());

    // Transparent: the parent's background under the picture's margin.
    CPaintedParent painted;
    ASSERT_TRUE(
        painted.CreateEx(0, nullptr, L"painted", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    CMFCButton clear;
    // Again 84 by 34 around an 82 by 32 picture, so (0, 0) lies in the margin and must show the
    // parent's colour.
    ASSERT_TRUE(clear.Create(L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 104, 54), &painted, 21));
    clear.m_bTransparent = TRUE;
    clear.m_nFlatStyle = CMFCButton::BUTTONSTYLE_NOBORDERS;
    clear.SetImage(SolidPicture(82, 32, RGB(10, 20, 30)));
    {
        ButtonShot shot(clear);
        EXPECT_EQ(shot.At(0, 0), RGB(1, 99, 7));
        EXPECT_EQ(shot.At(5, 5), RGB(10, 20, 30));
    }
    // The child goes before its parent, and both windows are gone before their objects leave
    // scope.
    clear.DestroyWindow();
    painted.DestroyWindow();

    // The hand over it.
    button.SetMouseCursorHand();
    EXPECT_TRUE(button.SendMessage(WM_SETCURSOR, WPARAM(button.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    // Loading a system cursor yields the same shared handle each time, so comparing handles is
    // enough.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));

    // Owned pictures go with a replacement (and with the button).
    HBITMAP kept = SolidPicture(4, 4, RGB(1, 2, 3));
    // This replaces the two pictures the button owned with one that stays the caller's, because of
    // the FALSE.
    button.SetImage(kept, FALSE);
    BITMAP info = {};
    // GetObject returns the size it filled in for a living bitmap and 0 for a deleted handle, so
    // it serves as a test of existence.
    EXPECT_EQ(::GetObjectW(kept, sizeof(info), &info), int(sizeof(info)));
    button.SetImage(nullptr);
    EXPECT_EQ(::GetObjectW(kept, sizeof(info), &info), int(sizeof(info)));  // it was not owned
    ::DeleteObject(kept);
    button.DestroyWindow();
}

TEST(Controls, ColourPickerFieldAndLuminanceBarTakeAndReportAColour)
{
    ControlHost host;
    CMFCColorPickerCtrl field, bar;
    // The sizes are chosen for round fractions: the field is 101 by 51, so x runs 0 to 100 and y 0
    // to 50. The bar is 101 high, so each row is one hundredth of luminance.
    ASSERT_TRUE(field.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 111, 61), &host.parent, 30));
    ASSERT_TRUE(bar.Create(L"", WS_CHILD | WS_VISIBLE, CRect(130, 10, 160, 111), &host.parent, 31));
    field.SetType(CMFCColorPickerCtrl::PICKER);
    bar.SetType(CMFCColorPickerCtrl::LUMINANCE);
    bar.SetLuminanceBarWidth(10);

    field.SetColor(RGB(0, 125, 197));
    EXPECT_EQ(field.GetColor(), RGB(0, 125, 197));

    // A press at the field's left edge, a drag to its right half: hue follows x, saturation y.
    field.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    EXPECT_EQ(CWnd::GetCapture(), &field);
    EXPECT_DOUBLE_EQ(field.GetHue(), 0);
    EXPECT_DOUBLE_EQ(field.GetSaturation(), 1);
    // The helper takes hue, luminance and saturation in that order. The press changed hue and
    // saturation, and the field's own luminance completes the colour.
    EXPECT_EQ(field.GetColor(), kv::mfc::HlsToColorRef({0, field.GetLuminance(), 1}));
    // Hue is 50 / 100 = 0.5. Saturation falls from top to bottom, so it is 1 - 25 / 50 = 0.5.
    field.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 25));
    EXPECT_DOUBLE_EQ(field.GetHue(), 0.5);
    EXPECT_DOUBLE_EQ(field.GetSaturation(), 0.5);
    field.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));  // no button: nothing
    EXPECT_DOUBLE_EQ(field.GetHue(), 0.5);
    // The point is cut to (100, 0), giving hue 1 and saturation 1. The y must be read as a signed
    // 16-bit value: taken as unsigned, -40 would be 65496 and land on the bottom edge with
    // saturation 0.
    field.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(500, -40));  // released outside: kept to the edge
    EXPECT_DOUBLE_EQ(field.GetHue(), 1);
    EXPECT_DOUBLE_EQ(field.GetSaturation(), 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // The bar keeps hue and saturation and changes the luminance: the top row is white.
    bar.SetColor(RGB(0, 125, 197));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 0));
    EXPECT_EQ(bar.GetColor(), RGB(255, 255, 255));
    // Luminance is 1 - y / 100, so the last row, 100, is black and row 50 gives 0.5.
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 100));
    EXPECT_EQ(bar.GetColor(), RGB(0, 0, 0));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 50));
    EXPECT_DOUBLE_EQ(bar.GetLuminance(), 0.5);
    // For RGB(0, 125, 197) blue is largest, so the hue is (4 - 125 / 197) / 6, about 0.5609. White
    // and black have no hue, so it must be held apart from the colour value.
    EXPECT_NEAR(bar.GetHue(), 0.5609, 1e-3);  // the hue stayed through white and black
    bar.SetColor(RGB(128, 128, 128));         // a grey keeps the hue too
    EXPECT_NEAR(bar.GetHue(), 0.5609, 1e-3);

    // Drawn: the bar's rows from light to dark at its width, the field's colours across.
    {
        ButtonShot shot(bar);
        EXPECT_EQ(shot.At(2, 0), RGB(255, 255, 255));
        EXPECT_EQ(shot.At(2, 100), RGB(0, 0, 0));
        // The bar is drawn 10 wide in a window of 30, so x = 20 is outside it and shows the button
        // face.
        EXPECT_EQ(shot.At(20, 3), ::GetSysColor(COLOR_BTNFACE));
    }
    {
        ButtonShot shot(field);
        EXPECT_EQ(shot.At(0, 0), RGB(255, 0, 0));  // hue 0, full saturation, middle luminance
        // The bottom row has saturation 0, so the hue no longer matters and half luminance gives
        // the middle grey.
        EXPECT_EQ(shot.At(0, 50), RGB(128, 128, 128));
    }
}
