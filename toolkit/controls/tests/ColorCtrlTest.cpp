// The colour picker control and the colour dialog in process under Wine: notifications,
// the kinds' input rules on real windows, and the dialog's fields kept in step.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/base/AfxThreadHooks.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/color/CSolColorCtrl.h"
#include "toolkit/controls/color/CSolColorCtrlKinds.h"
#include "toolkit/controls/color/CSolColorDlg.h"
#include "toolkit/controls/res/PickersRes.h"
#include "toolkit/foundation/tests/ToolkitTestSupport.h"

namespace {

struct Notice {
  HWND hCtrl;
  CSolColorCtrl::COLORS colors;
};
std::vector<Notice> g_notices;
bool g_destroyOnNotice = false;

LRESULT CALLBACK HostProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (nMsg == CSolColorCtrl::g_nMsgColorChanged) {
    g_notices.push_back({reinterpret_cast<HWND>(wParam), *reinterpret_cast<CSolColorCtrl::COLORS*>(lParam)});
    if (g_destroyOnNotice) ::DestroyWindow(reinterpret_cast<HWND>(wParam));
    return 0;
  }
  return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

// A host window with a picker of the mode over a static placeholder of the size.
struct ColorHost {
  ColorHost(int nMode, int cx, int cy, COLORREF clr = RGB(255, 255, 255)) : ctrl(nMode) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = &HostProc;
      wc.lpszClassName = L"KvColorHost";
      ::RegisterClassW(&wc);
      registered = true;
    }
    hHost = ::CreateWindowExW(0, L"KvColorHost", L"", WS_POPUP, 0, 0, cx + 20, cy + 20, nullptr, nullptr,
                              nullptr, nullptr);
    HWND hStatic = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 0, cx, cy,
                                     hHost, HMENU(100), nullptr, nullptr);
    ctrl.m_colors.clrInitial = ctrl.m_colors.clrCurrent = ctrl.m_colors.clrPrevious = clr;
    ctrl.SubclassWindow(hStatic);
    g_notices.clear();
  }
  ~ColorHost() {
    if (ctrl.GetSafeHwnd()) ctrl.UnsubclassWindow();
    ::DestroyWindow(hHost);
  }
  void Press(int x, int y, UINT flags = MK_LBUTTON) {
    ::SendMessageW(ctrl.GetSafeHwnd(), WM_LBUTTONDOWN, flags, MAKELPARAM(x, y));
  }
  void Move(int x, int y, UINT flags = MK_LBUTTON) {
    ::SendMessageW(ctrl.GetSafeHwnd(), WM_MOUSEMOVE, flags, MAKELPARAM(x, y));
  }
  void Release(int x, int y) { ::SendMessageW(ctrl.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  HWND hHost = nullptr;
  CSolColorCtrl ctrl;
};

// The grey mixer of a 300 x 532 control: band i from y = 10 + 2i, in the middle column.
int BandY(int i) { return 10 + 2 * i; }

TEST(ColorCtrl, NotifiesEachChangeWithThePreviousColour) {
  ColorHost host(6, 300, 532, RGB(7, 7, 7));
  host.Press(150, BandY(7));  // the current colour: nothing to tell
  EXPECT_TRUE(g_notices.empty());
  host.Move(150, BandY(100));
  host.Move(150, BandY(100));  // no change, no notice
  host.Move(150, BandY(120));
  host.Move(5, BandY(200));  // outside the bands: the last pick stays
  host.Release(5, BandY(200));
  ASSERT_EQ(g_notices.size(), 2u);
  EXPECT_EQ(g_notices[0].colors.clrPrevious, RGB(7, 7, 7));
  EXPECT_EQ(g_notices[0].colors.clrCurrent, RGB(100, 100, 100));
  EXPECT_EQ(g_notices[1].colors.clrPrevious, RGB(100, 100, 100));
  EXPECT_EQ(g_notices[1].colors.clrCurrent, RGB(120, 120, 120));
  EXPECT_EQ(host.ctrl.m_colors.clrCurrent, RGB(120, 120, 120));
  // Moving without the button held picks nothing.
  host.Move(150, BandY(30), 0);
  EXPECT_EQ(g_notices.size(), 2u);
}

TEST(ColorCtrl, SetColorNotifiesOnlyAChange) {
  ColorHost host(0, 200, 200, RGB(1, 2, 3));
  host.ctrl.SetColor(RGB(1, 2, 3), TRUE);
  EXPECT_TRUE(g_notices.empty());
  host.ctrl.SetColor(RGB(9, 9, 9), TRUE);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].colors.clrCurrent, RGB(9, 9, 9));
  EXPECT_EQ(g_notices[0].colors.clrPrevious, RGB(1, 2, 3));  // SetColor leaves the previous colour
}

TEST(ColorCtrl, RightAndDoubleClicksPickNothing) {
  ColorHost host(6, 300, 532, RGB(7, 7, 7));
  for (UINT msg : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN, WM_RBUTTONDBLCLK})
    ::SendMessageW(host.ctrl.GetSafeHwnd(), msg, MK_LBUTTON, MAKELPARAM(150, BandY(50)));
  EXPECT_TRUE(g_notices.empty());
  EXPECT_EQ(host.ctrl.m_colors.clrCurrent, RGB(7, 7, 7));
}

// A parent that destroys the control from its notification ends the step at once.
TEST(ColorCtrl, ParentDestroyingThePickerEndsTheStep) {
  ColorHost host(6, 300, 532, RGB(7, 7, 7));
  g_destroyOnNotice = true;
  host.Press(150, BandY(90));
  g_destroyOnNotice = false;
  EXPECT_EQ(g_notices.size(), 1u);
  EXPECT_FALSE(::IsWindow(host.ctrl.GetSafeHwnd()));
}

// Every mode at sizes too small for its parts: no bitmap, no drag, no crash.
TEST(ColorCtrl, DegenerateSizesTakeNoDrag) {
  for (int size : {1, 9, 12, 30}) {
    for (int mode = 0; mode < CSolColorCtrl::kModeCount; ++mode) {
      ColorHost host(mode, size, size, RGB(10, 20, 30));
      host.Press(size / 2, size / 2);
      host.Move(size, 0);
      host.Move(-5, size + 5);
      host.Release(0, 0);
      ::UpdateWindow(host.ctrl.GetSafeHwnd());
      // Panels need 33 pixels of height, a cube 13 pixels each way.
      if ((mode >= 1 && mode <= 3) || (mode == 4 && size <= 12))
        EXPECT_TRUE(g_notices.empty()) << "mode " << mode << " size " << size;
    }
  }
}

TEST(ColorCtrl, LowColourCubeTakesOnlyItsHandles) {
  for (int bpp : {32, 8}) {
    SystemSeam seam;
    if (bpp == 8) CSolPaintManagerSystem::Get().pfnGetDisplayBitsPerPixel = &EightBits;
    ColorHost host(4, 210, 210, RGB(100, 100, 100));
    auto* cube = static_cast<CSolColorCtrl::rgb_cube_data_t*>(host.ctrl.GetPicker(4));
    const auto& g = cube->m_geometry;
    ASSERT_TRUE(g.usable());
    const int fx = (g.upperLeft.x + g.centre.x) / 2, fy = (g.upperLeft.y + g.centre.y) / 2;
    host.Press(fx, fy);
    host.Release(fx, fy);
    EXPECT_EQ(g_notices.size(), bpp == 8 ? 0u : 1u) << bpp;
    const auto first = cube->m_handles.first;
    host.Press(first.x, first.y);
    host.Move(first.x, g.rect.top - 30);  // past the top vertex: red 255
    host.Release(first.x, g.rect.top - 30);
    EXPECT_EQ(GetRValue(host.ctrl.m_colors.clrCurrent), 255) << bpp;
  }
}

// Ctrl keeps the horizontal position in the HSL panel, Shift the vertical one.
TEST(ColorCtrl, PanelModifiersLockACoordinate) {
  ColorHost host(1, 300, 300, RGB(200, 50, 50));
  auto* panel = static_cast<CSolColorCtrl::hsl_panel_data_t*>(host.ctrl.GetPicker(1));
  host.Press(104, 104);
  const CPoint start = panel->m_mark;
  host.Move(204, 154, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(panel->m_mark, CPoint(start.x, 150));
  host.Move(54, 204, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(panel->m_mark, CPoint(50, 150));
  host.Release(54, 204);
}

// ---- the dialog ----

std::vector<std::wstring> g_boxes;
int RecordBox(LPCWSTR text, UINT, UINT) {
  g_boxes.emplace_back(text);
  return IDOK;
}

std::wstring Field(const CSolColorDlg& dlg, int id) {
  wchar_t text[32] = {};
  ::GetDlgItemTextW(dlg.GetSafeHwnd(), id, text, 32);
  return text;
}

struct DialogUnderTest {
  explicit DialogUnderTest(COLORREF clr) : dlg(clr, clr) {
    AfxThreadHooks().pfnMessageBox = &RecordBox;
    g_boxes.clear();
    dlg.m_bInitialized = FALSE;
    created = dlg.Create(IDD_SOL_COLOR_DIALOG, nullptr) != FALSE;
  }
  ~DialogUnderTest() {
    if (dlg.GetSafeHwnd()) dlg.DestroyWindow();
    AfxThreadHooks().pfnMessageBox = nullptr;
  }
  void Type(int id, LPCWSTR text) { ::SetDlgItemTextW(dlg.GetSafeHwnd(), id, text); }
  CSolColorDlg dlg;
  bool created = false;
};

TEST(ColorDlg, PureRedFillsTheThreeGroups) {
  DialogUnderTest t(RGB(255, 0, 0));
  ASSERT_TRUE(t.created);
  const std::pair<int, const wchar_t*> want[] = {
      {IDC_SOL_COLOR_RED, L"255"}, {IDC_SOL_COLOR_GREEN, L"0"},     {IDC_SOL_COLOR_BLUE, L"0"},
      {IDC_SOL_COLOR_HUE, L"0"},   {IDC_SOL_COLOR_SAT, L"255"},     {IDC_SOL_COLOR_LUM, L"128"},
      {IDC_SOL_COLOR_CYAN, L"0"},  {IDC_SOL_COLOR_MAGENTA, L"255"}, {IDC_SOL_COLOR_YELLOW, L"255"},
  };
  for (const auto& [id, text] : want) EXPECT_EQ(Field(t.dlg, id), text) << id;
  // The mode combo lists modes 0 to 14 by name, each beginning with a blank.
  ASSERT_EQ(t.dlg.m_comboMode.GetCount(), 15);
  for (int i = 0; i < 15; ++i) {
    CString name;
    t.dlg.m_comboMode.GetLBText(i, name);
    EXPECT_EQ(name.GetString()[0], L' ') << i;
  }
}

TEST(ColorDlg, TypingKeepsTheOtherGroupsInStep) {
  DialogUnderTest t(RGB(255, 0, 0));
  ASSERT_TRUE(t.created);
  t.Type(IDC_SOL_COLOR_GREEN, L"256");
  EXPECT_EQ(g_boxes, (std::vector<std::wstring>{L"Value must be in range 0..255"}));
  EXPECT_EQ(t.dlg.m_clrNew, RGB(255, 0, 0));
  EXPECT_EQ(Field(t.dlg, IDC_SOL_COLOR_MAGENTA), L"255");
  t.Type(IDC_SOL_COLOR_GREEN, L"4294967296");  // would wrap to 0 in 32 bits
  EXPECT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(t.dlg.m_clrNew, RGB(255, 0, 0));
  t.Type(IDC_SOL_COLOR_GREEN, L"");  // an empty field counts as 0
  EXPECT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(t.dlg.m_clrNew, RGB(255, 0, 0));
  t.Type(IDC_SOL_COLOR_BLUE, L"255");
  EXPECT_EQ(t.dlg.m_clrNew, RGB(255, 0, 255));
  EXPECT_EQ(t.dlg.m_pickerMain.m_colors.clrCurrent, RGB(255, 0, 255));
  EXPECT_EQ(Field(t.dlg, IDC_SOL_COLOR_YELLOW), L"0");
  EXPECT_EQ(Field(t.dlg, IDC_SOL_COLOR_GREEN), L"");  // the group typed into is left alone
  EXPECT_EQ(Field(t.dlg, IDC_SOL_COLOR_HUE), L"213");
  // The comparison picker's upper half follows; its lower half gives the initial colour back.
  auto& compare = t.dlg.m_pickerCompare;
  EXPECT_EQ(compare.m_colors.clrCurrent, RGB(255, 0, 255));
  CRect rc;
  compare.GetClientRect(&rc);
  ::SendMessageW(compare.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(rc.Width() / 2, rc.Height() * 3 / 4));
  ::SendMessageW(compare.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(rc.Width() / 2, rc.Height() * 3 / 4));
  EXPECT_EQ(t.dlg.m_clrNew, RGB(255, 0, 0));
  EXPECT_EQ(Field(t.dlg, IDC_SOL_COLOR_BLUE), L"0");
}

TEST(ColorDlg, ResizingStretchesThePickerAndKeepsTheEdges) {
  DialogUnderTest t(RGB(10, 200, 30));
  ASSERT_TRUE(t.created);
  const HWND hDlg = t.dlg.GetSafeHwnd();
  auto childRect = [&](int id) {
    CRect rc;
    ::GetWindowRect(::GetDlgItem(hDlg, id), &rc);
    ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  };
  CRect client;
  ::GetClientRect(hDlg, &client);
  const CRect picker = childRect(IDC_SOL_COLOR_PICKER), combo = childRect(IDC_SOL_COLOR_MODE),
              red = childRect(IDC_SOL_COLOR_RED), ok = childRect(IDOK), note = childRect(IDC_SOL_COLOR_NOTE);
  CRect window;
  ::GetWindowRect(hDlg, &window);
  ::SetWindowPos(hDlg, nullptr, 0, 0, window.Width() + 80, window.Height() + 50, SWP_NOMOVE | SWP_NOZORDER);
  CRect grown;
  ::GetClientRect(hDlg, &grown);
  const int dx = grown.Width() - client.Width(), dy = grown.Height() - client.Height();
  ASSERT_GT(dx, 0);
  ASSERT_GT(dy, 0);
  // The picker stretches both ways, the combo box across; the fields move right, the buttons
  // down; the note stays.
  EXPECT_EQ(childRect(IDC_SOL_COLOR_PICKER).Size(), CSize(picker.Width() + dx, picker.Height() + dy));
  EXPECT_EQ(childRect(IDC_SOL_COLOR_MODE).Width(), combo.Width() + dx);
  EXPECT_EQ(childRect(IDC_SOL_COLOR_RED).TopLeft(), red.TopLeft() + CPoint(dx, 0));
  EXPECT_EQ(childRect(IDOK).TopLeft(), ok.TopLeft() + CPoint(0, dy));
  EXPECT_EQ(childRect(IDC_SOL_COLOR_NOTE), note);
  // The first size is the smallest: shrinking stops there.
  ::SetWindowPos(hDlg, nullptr, 0, 0, window.Width() - 100, window.Height() - 100, SWP_NOMOVE | SWP_NOZORDER);
  CRect shrunk;
  ::GetWindowRect(hDlg, &shrunk);
  EXPECT_GE(shrunk.Width(), window.Width());
}

TEST(ColorDlg, ModeChangeLaysThePickerOutAnew) {
  DialogUnderTest t(RGB(10, 200, 30));
  ASSERT_TRUE(t.created);
  t.dlg.m_comboMode.SetCurSel(4);
  ::SendMessageW(t.dlg.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_SOL_COLOR_MODE, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(t.dlg.m_comboMode.GetSafeHwnd()));
  EXPECT_EQ(t.dlg.m_pickerMain.m_nMode, 4);
  auto* cube = static_cast<CSolColorCtrl::rgb_cube_data_t*>(t.dlg.m_pickerMain.GetPicker(4));
  EXPECT_TRUE(cube->m_geometry.usable());
  EXPECT_EQ(cube->m_clr, RGB(10, 200, 30));
}

}  // namespace
