// The popup dialogs and skinned controls under Wine: the title bar on the screen (probes and
// screenshots in build/windows/screenshots) and its mouse handling, the message box and the
// open-or-save question run modally, picture buttons, bitmap buttons and the command edit, the
// colour picker, the multi-line tree, the buffered drawing context and the configuration root.
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "platform/mfc/gdi/CDC.h"
#include "reader/skin/CDorvanColorPickerDlg.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "reader/skin/CEditButton.h"
#include "reader/skin/CModelessDlg.h"
#include "reader/skin/CSkinBtn.h"
#include "reader/skin/CTreeCtrlEx.h"
#include "reader/skin/CVulBitButton.h"
#include "reader/skin/ConfigRootFolder.h"
#include "reader/skin/PopupResource.h"
#include "reader/skin/QBufferDC.h"
#include "tests/support/GdiObjectCount.h"

namespace popup_test {

// The constructor runs while globals are initialised, before any test body, so GDI+ is up by the
// time a dialog loads its pictures or a screenshot is saved. The token is kept for the life of the
// process.
struct GdiplusOn {
  GdiplusOn() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  }
  ULONG_PTR token = 0;
};
const GdiplusOn gGdiplus;

const COLORREF kTitle = RGB(0, 125, 197);
const COLORREF kBack = RGB(230, 246, 255);
// Posted, not sent, so it waits in the queue until a dialog's own loop dispatches it. WM_APP and
// up is the range Windows leaves to applications, so no system message can set off a script.
const UINT kScriptMessage = WM_APP + 7;

// A COLORREF keeps blue in its high byte: RGB(0, 125, 197) is 0x00C57D00. Going through kvgui::Rgb
// gives the channel order of kvgui::Image::At, so expected colours have to pass through here
// before they are compared with a captured pixel.
uint32_t Rgb(COLORREF c) { return kvgui::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// With 0 it empties the queue once and returns. With a time it goes on dispatching for that long,
// which lets timers, paints and posted messages run, and sleeps 10 ms between rounds.
void Pump(DWORD ms = 0) {
  // The end is compared through a signed difference, which survives the tick count wrapping. With
  // end at 0x00000010 and now at 0xFFFFFFF0 the difference is -32, still below zero, so the loop
  // goes on.
  const DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (ms) Sleep(10);
  } while (ms && int(GetTickCount() - end) < 0);
}

// The shipped pictures (tools/gen/skin_pictures.py) as the popups' resources folder.
std::wstring ShippedResources() { return std::wstring(KAVIRO_SHIPPED_SKIN) + L"\\..\\..\\resources\\"; }

// Points the popups' shared picture folder elsewhere for one scope. The member initialiser saves
// the old value before the body overwrites it. Declare it ahead of the dialog: destruction runs in
// reverse, so the folder then stays in place until the dialog is gone.
struct PictureFolder {
  explicit PictureFolder(const std::wstring& folder) : old(CModelessDlg::PictureFolder()) {
    CModelessDlg::PictureFolder() = folder.c_str();
  }
  ~PictureFolder() { CModelessDlg::PictureFolder() = old; }
  CString old;
};

std::wstring Shot(const wchar_t* name) { return kvgui::ScreenshotFolder() + L"\\" + name + L".png"; }

// Brings the window to the front, repaints it and takes its picture. The callers read fixed pixel
// positions from the result, counted from the window's top left corner with the title bar
// included.
bool CaptureWindow(HWND hwnd, kvgui::Image& image) {
  // A modal dialog shows once its loop is idle: a script that runs earlier shows it itself.
  if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  // RDW_FRAME together with RDW_INVALIDATE makes the non-client area repaint too. Without it the
  // title bar could be captured in an older state than the client area.
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_FRAME | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(150);
  return kvgui::Capture(hwnd, false, image);
}

// Whether any pixel of the rectangle (image coordinates) is near white.
bool HasWhite(const kvgui::Image& image, RECT r) {
  // Right and bottom are exclusive, as in other Windows rectangles, so neighbouring probes such as
  // 39 to 44 and 44 to 200 share no column.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      // All three channels have to be above 230, which lets slightly blended text pixels count.
      // The popup's background RGB(230, 246, 255) does not count, as its red is exactly 230.
      const uint32_t p = image.At(x, y);
      if (((p >> 16) & 255) > 230 && ((p >> 8) & 255) > 230 && (p & 255) > 230) return true;
    }
  return false;
}

// ---- The title bar --------------------------------------------------------------------------

// A modeless popup on the message box's template, 400 x 200 at (40, 40).
struct TitleDialog : CModelessDlg {
  // In these tests the flag 1 stands for the close button and 4 for the help button, so 5 asks for
  // both. The icon number 255 means no icon.
  TitleDialog(int flags, int icon) : CModelessDlg(IDD_COMMON_MESSAGE, nullptr, flags, icon) {}
  // Destroys the window while this class is still whole, so messages sent during destruction still
  // reach its overrides. The handle is null when Create failed or when a cancel has already
  // destroyed the window.
  ~TitleDialog() override {
    if (m_hWnd) DestroyWindow();
  }
  // Creates the dialog and then forces its place and size, so that the pixel positions in the
  // tests hold whatever size the template has. The close button lies at the right edge, so its x
  // of 360 to 390 goes with the width 400.
  bool Open(const wchar_t* title, int width = 400) {
    if (!Create(IDD_COMMON_MESSAGE, nullptr)) return false;
    SetWindowText(title);
    SetWindowPos(nullptr, 40, 40, width, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
    Pump(50);
    return true;
  }
  // Measures the window on both sides of the base class's work. The growth of the title bar
  // happens in there, and once Create has returned the first size can no longer be asked for.
  BOOL OnInitDialog() override {
    GetWindowRect(&before);
    const BOOL result = CModelessDlg::OnInitDialog();
    GetWindowRect(&after);
    return result;
  }
  // Counts before handing on, because the base class may take the window away. The count is how
  // the tests see that the close button has acted.
  void OnCancel() override {
    ++cancels;
    CModelessDlg::OnCancel();
  }
  // A window point as the screen sees it, and as the client sees it in a button release.
  POINT Screen(int x, int y) const {
    CRect w;
    GetWindowRect(&w);
    return POINT{w.left + x, w.top + y};
  }
  // Non-client mouse messages carry screen coordinates, packed into two 16-bit halves.
  LPARAM ScreenParam(int x, int y) const {
    const POINT p = Screen(x, y);
    return MAKELPARAM(p.x, p.y);
  }
  // WM_LBUTTONUP carries client coordinates, so the frame at the left and the border plus the
  // 46-pixel bar at the top are taken off. With a 3-pixel frame and a 1-pixel border the window
  // point (375, 23) becomes (372, -24). Points on the bar have a negative y, which the receiver
  // must read as a signed 16-bit value.
  LPARAM ReleaseParam(int x, int y) const {
    return MAKELPARAM(x - GetSystemMetrics(SM_CYDLGFRAME), y - GetSystemMetrics(SM_CYBORDER) - 46);
  }
  // The hit code says nowhere, so that a press the dialog leaves to the system starts no move.
  void Press(int x, int y) { SendMessage(WM_NCLBUTTONDOWN, HTNOWHERE, ScreenParam(x, y)); }
  // A press on the bar is a non-client message, but its release arrives as a client one, because
  // the dialog captures the mouse in between. A click therefore needs both Press and Release, in
  // that order.
  void Release(int x, int y) { SendMessage(WM_LBUTTONUP, 0, ReleaseParam(x, y)); }

  CRect before, after;
  int cancels = 0;
};

TEST(PopupTitleBar, BarButtonsIconTitleAndFramesOnTheScreen) {
  PictureFolder pictures(ShippedResources());
  TitleDialog dlg(5, 3);
  ASSERT_TRUE(dlg.Open(L"Popup title"));
  kvgui::Image image;
  ASSERT_TRUE(CaptureWindow(dlg.m_hWnd, image));
  kvgui::SavePng(image, Shot(L"popup-titlebar"));
  ASSERT_EQ(image.width, 400);
  const uint32_t title = Rgb(kTitle), white = kvgui::Rgb(255, 255, 255);
  // Close at (360, 8, 390, 38): its transparent corner and its cross; help 38 pixels left.
  EXPECT_EQ(image.At(361, 9), title);
  // The button is 30 pixels square from (360, 8), so (374, 22) is one of its four middle pixels,
  // where the strokes of the cross meet.
  EXPECT_EQ(image.At(374, 22), white);
  EXPECT_EQ(image.At(337, 31), white);  // the help sign's dot
  // The same corner as (361, 9) on the close button, 38 pixels further left: 361 - 38 is 323.
  EXPECT_EQ(image.At(323, 9), title);
  // The icon (8, 8, 38, 38): a white page inside the key colour.
  EXPECT_EQ(image.At(15, 13), white);
  EXPECT_EQ(image.At(9, 9), title);
  // The title from x 44 in white, nothing white between icon and text.
  EXPECT_TRUE(HasWhite(image, RECT{44, 8, 200, 38}));
  // The icon ends at 38 and the text starts at 44. This strip would turn white if the title were
  // drawn too far left or the icon too wide.
  EXPECT_FALSE(HasWhite(image, RECT{39, 8, 44, 38}));
  EXPECT_EQ(image.At(250, 4), title);
  // Both frames and the background.
  EXPECT_EQ(image.At(0, 120), title);
  EXPECT_EQ(image.At(1, 120), title);
  EXPECT_EQ(image.At(399, 199), title);
  EXPECT_EQ(image.At(200, 47), title);
  EXPECT_EQ(image.At(200, 150), Rgb(kBack));
}

TEST(PopupTitleBar, WithoutTheCloseFlagNoButtonAndWithoutIconTheTitleAt20) {
  PictureFolder pictures(ShippedResources());
  TitleDialog dlg(4, 255);
  ASSERT_TRUE(dlg.Open(L"Popup title"));
  kvgui::Image image;
  ASSERT_TRUE(CaptureWindow(dlg.m_hWnd, image));
  kvgui::SavePng(image, Shot(L"popup-titlebar-nobuttons"));
  // The range 300 to 392 spans both places, help at 322 to 352 and close at 360 to 390, so one
  // probe shows that neither is drawn.
  EXPECT_FALSE(HasWhite(image, RECT{300, 8, 392, 38}));
  EXPECT_TRUE(HasWhite(image, RECT{20, 8, 60, 38}));
  // Together with the probe before it this pins the start of the title: white from 20 on, none
  // between 8 and 20, where the icon would be.
  EXPECT_FALSE(HasWhite(image, RECT{8, 8, 20, 38}));
  // The help flag alone makes no button that acts either.
  dlg.Press(337, 20);
  // A press on a button that acts takes the mouse capture, so no capture means the press found no
  // button.
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(PopupTitleBar, GrowsByTheExtraTopAtNinetySixDpi) {
  PictureFolder pictures(ShippedResources());
  TitleDialog dlg(1, 255);
  ASSERT_TRUE(dlg.Create(IDD_COMMON_MESSAGE, nullptr));
  HDC dc = ::GetDC(dlg.m_hWnd);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ::ReleaseDC(dlg.m_hWnd, dc);
  // The numbers that follow hold only at 96 dots per inch, so the test stops here on a display
  // with another scale instead of reporting wrong sizes.
  ASSERT_EQ(dpi, 96);
  // The bar is to be 46 pixels high, and the system's caption and border already give part of
  // that. With a caption of 19 and a border of 1 the dialog has to add 26.
  EXPECT_EQ(dlg.m_extraTop, 46 - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER));
  EXPECT_EQ(dlg.after.Width(), dlg.before.Width());
  EXPECT_EQ(dlg.after.Height(), dlg.before.Height() + dlg.m_extraTop);
  // The window grows downwards only: same corner, same width, more height.
  EXPECT_EQ(dlg.after.TopLeft(), dlg.before.TopLeft());
  // The styles: no system menu, the caption stays.
  EXPECT_FALSE(dlg.GetStyle() & WS_SYSMENU);
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask makes
  // sure that both are still there, where a plain test for non-zero would pass with one.
  EXPECT_TRUE((dlg.GetStyle() & WS_CAPTION) == WS_CAPTION);
}

TEST(PopupTitleBar, CloseActsOnlyOnAReleaseOverIt) {
  PictureFolder pictures(ShippedResources());
  TitleDialog dlg(5, 255);
  ASSERT_TRUE(dlg.Open(L"Close"));
  dlg.Press(375, 23);
  EXPECT_EQ(::GetCapture(), dlg.m_hWnd);
  // Part 1 is the close button and 0 means that nothing is held. The part is remembered from the
  // press so that the release can be compared with it.
  EXPECT_EQ(dlg.m_pressedPart, 1);
  dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, dlg.ReleaseParam(200, 20));
  // Letting go elsewhere has to undo the whole press: no cancel, the capture given back and the
  // held part cleared. Otherwise the next click would start from a stale state.
  dlg.Release(200, 20);  // elsewhere on the bar
  EXPECT_EQ(dlg.cancels, 0);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(dlg.m_pressedPart, 0);
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.Press(375, 23);
  // Another point of the same button than the one pressed. The release is judged by the button's
  // rectangle, not by the pixel of the press.
  dlg.Release(380, 30);
  Pump(50);
  EXPECT_EQ(dlg.cancels, 1);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(PopupTitleBar, HelpTogglesItsTipWhichGoesAfterThreeSecondsOrWithTheDialog) {
  PictureFolder pictures(ShippedResources());
  TitleDialog dlg(5, 255);
  ASSERT_TRUE(dlg.Open(L"Help"));
  dlg.m_helpTip.SetTipText(L"Choose a colour and press Done.");
  // A text that is not empty registers exactly one tool with the tip. The empty text at the end of
  // this test takes it away again.
  EXPECT_EQ(dlg.m_helpTip.GetToolCount(), 1);
  auto click = [&] {
    dlg.Press(337, 23);
    dlg.Release(337, 23);
    // Gives messages that the click may have posted a chance to run before the tip's state is
    // read.
    Pump(20);
  };
  click();
  EXPECT_TRUE(dlg.m_helpTip.m_shown);
  EXPECT_TRUE(dlg.m_helpTip.IsWindowVisible());
  click();
  EXPECT_FALSE(dlg.m_helpTip.m_shown);
  click();
  EXPECT_TRUE(dlg.m_helpTip.m_shown);
  // Three seconds and 300 ms to spare. It pumps instead of sleeping, since a timer message is only
  // delivered while the thread takes messages from its queue.
  Pump(3300);
  EXPECT_FALSE(dlg.m_helpTip.m_shown);
  // Shows the tip once more, so that the hiding which follows is the dialog's doing and not the
  // time running out.
  click();
  dlg.ShowWindow(SW_HIDE);
  EXPECT_FALSE(dlg.m_helpTip.m_shown);
  // An empty text: no tool, and showing does nothing.
  dlg.m_helpTip.SetTipText(L"");
  EXPECT_EQ(dlg.m_helpTip.GetToolCount(), 0);
  dlg.m_helpTip.ShowAt(10, 10);
  EXPECT_FALSE(dlg.m_helpTip.m_shown);
}

TEST(PopupTitleBar, AFixedUndraggableDialogAnswersNowhereAndStays) {
  PictureFolder pictures(ShippedResources());
  TitleDialog dlg(1, 255);
  // Set before Open, so the dialog is fixed from its creation on.
  dlg.m_draggable = FALSE;
  ASSERT_TRUE(dlg.Open(L"Fixed"));
  EXPECT_EQ(dlg.SendMessage(WM_NCHITTEST, 0, dlg.ScreenParam(100, 20)), HTNOWHERE);
  // The bar is taller than the system's caption, so a point near its lower edge is asked for as
  // well as one near the top. Both have to answer nowhere, or the system would start a move from
  // there.
  EXPECT_EQ(dlg.SendMessage(WM_NCHITTEST, 0, dlg.ScreenParam(100, 40)), HTNOWHERE);
  CRect before;
  dlg.GetWindowRect(&before);
  // A press and a release 60 pixels to the right and 40 further down, the shape of a drag. The
  // window rectangle has to be the same afterwards.
  dlg.SendMessage(WM_NCLBUTTONDOWN, HTNOWHERE, dlg.ScreenParam(100, 20));
  dlg.SendMessage(WM_LBUTTONUP, 0, dlg.ReleaseParam(160, 60));
  CRect after;
  dlg.GetWindowRect(&after);
  EXPECT_EQ(after, before);
  // A draggable one drags from all of its bar.
  TitleDialog drag(1, 255);
  ASSERT_TRUE(drag.Open(L"Drag"));
  EXPECT_EQ(drag.SendMessage(WM_NCHITTEST, 0, drag.ScreenParam(100, 40)), HTCAPTION);
}

// Reads the pixel straight from the window's DC, whose origin is the window's corner and not the
// client area's, so the title bar can be reached. The result is a COLORREF and is compared with
// kTitle without Rgb.
COLORREF WindowPixel(HWND hwnd, int x, int y) {
  HDC dc = ::GetWindowDC(hwnd);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(hwnd, dc);
  return c;
}

TEST(PopupTitleBar, LeavingTheBarShowsBothButtonsNormal) {
  PictureFolder pictures(ShippedResources());
  TitleDialog dlg(5, 255);
  ASSERT_TRUE(dlg.Open(L"Hover"));
  // The hit code is given here and the point is in screen coordinates, so the dialog works out the
  // button from the point itself.
  dlg.SendMessage(WM_NCMOUSEMOVE, HTCAPTION, dlg.ScreenParam(375, 23));
  EXPECT_EQ(dlg.m_hotPart, 1);
  EXPECT_NE(WindowPixel(dlg.m_hWnd, 364, 22), kTitle);  // the hot picture's disc
  // 326 is 364 - 38, the same spot in the help button. It keeps the title colour, so only the
  // button under the pointer changes.
  EXPECT_EQ(WindowPixel(dlg.m_hWnd, 326, 22), kTitle);
  dlg.SendMessage(WM_NCMOUSELEAVE);
  // After leaving, the field holds 2 and not 0. Both buttons are nevertheless drawn normal, as the
  // two pixels after this show, so 2 does not light the help button.
  EXPECT_EQ(dlg.m_hotPart, 2);
  EXPECT_EQ(WindowPixel(dlg.m_hWnd, 364, 22), kTitle);
  EXPECT_EQ(WindowPixel(dlg.m_hWnd, 326, 22), kTitle);
}

TEST(PopupTitleBar, DestroyedWhileAButtonIsHeldLetsTheCaptureGo) {
  PictureFolder pictures(ShippedResources());
  // On the heap, so that the test can end the dialog's life while the button is held and look at
  // the capture afterwards.
  auto* dlg = new TitleDialog(5, 255);
  ASSERT_TRUE(dlg->Open(L"Gone"));
  dlg->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, dlg->ScreenParam(100, 23));
  dlg->Press(375, 23);
  ASSERT_EQ(::GetCapture(), dlg->m_hWnd);
  // The destructor destroys the window with no release having arrived. A capture left behind would
  // keep mouse input tied to a window that is gone.
  delete dlg;
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(PopupTitleBar, MissingPicturesLeaveButtonsThatActOverTheTitleColour) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring empty = std::wstring(temp) + L"kv_popup_empty\\";
  // The result is not checked, because the call also fails when the folder is already there from
  // an earlier run, and that folder serves as well.
  CreateDirectoryW(empty.c_str(), nullptr);
  PictureFolder pictures(empty);
  TitleDialog dlg(5, 2);
  // The title is empty so that the pixels depend on the pictures alone.
  ASSERT_TRUE(dlg.Open(L""));
  kvgui::Image image;
  ASSERT_TRUE(CaptureWindow(dlg.m_hWnd, image));
  // This point and the next are white when the pictures are there, as the first test shows. Here
  // the plain bar shows through, yet the click that follows still cancels.
  EXPECT_EQ(image.At(374, 22), Rgb(kTitle));
  EXPECT_EQ(image.At(15, 13), Rgb(kTitle));
  dlg.Press(375, 23);
  dlg.Release(375, 23);
  Pump(50);
  EXPECT_EQ(dlg.cancels, 1);
}

// ---- The message box and the open-or-save question ---------------------------------------

// A message box whose script runs once it is up.
struct ScriptedMessage : CDorvanCommonDlg {
  // DoModal does not return until the dialog ends, so the test hands its steps over as a script
  // that runs inside the dialog's loop.
  ScriptedMessage(int type, CWnd* parent = nullptr)
      : CDorvanCommonDlg(L"Close the book?", L"Close", type, parent) {}
  BOOL OnInitDialog() override {
    const BOOL result = CDorvanCommonDlg::OnInitDialog();
    // Comes after the base class has laid out the buttons and text, so the script measures the
    // final positions. As it is posted, it is handled only once the modal loop runs.
    PostMessage(kScriptMessage);
    return result;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kScriptMessage && script) {
      // The script has to end the dialog or post something that does, or DoModal would never
      // return. Calls to a message box without a script behave as the class itself does.
      script(*this);
      return 0;
    }
    return CDorvanCommonDlg::WindowProc(message, wParam, lParam);
  }
  // The child's whole rectangle, frame included, moved from screen to the dialog's client
  // coordinates, so that it can be compared with GetClientRect.
  CRect ChildRect(int id) {
    CRect r;
    ::GetWindowRect(::GetDlgItem(m_hWnd, id), &r);
    ScreenToClient(&r);
    return r;
  }
  // A real click on the close button, as a press on the bar and a release in client coordinates.
  // The button's middle is 25 pixels from the right edge, so it works for any width: 317 in a
  // window 342 wide.
  void CloseFromTheBar() {
    CRect w;
    GetWindowRect(&w);
    const POINT p = {w.left + w.Width() - 25, w.top + 23};
    SendMessage(WM_NCLBUTTONDOWN, HTNOWHERE, MAKELPARAM(p.x, p.y));
    SendMessage(WM_LBUTTONUP, 0,
                MAKELPARAM(w.Width() - 25 - GetSystemMetrics(SM_CYDLGFRAME),
                           23 - GetSystemMetrics(SM_CYBORDER) - 46));
  }
  std::function<void(ScriptedMessage&)> script;
};

// Sends the notification the button itself would send, without any mouse input. It is sent and not
// posted, so the dialog has handled it when the call returns.
void ClickChild(CWnd& dlg, int id) {
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dlg.m_hWnd, id)));
}

TEST(CommonMessage, OkAloneCentredAndItsThreeAnswers) {
  PictureFolder pictures(ShippedResources());
  // These outlive the dialog: the script fills them while its windows exist, and they are compared
  // after DoModal has returned.
  CRect window, client, ok;
  bool cancelVisible = true;
  COLORREF textColor = 0;
  {
    ScriptedMessage dlg(0);
    dlg.script = [&](ScriptedMessage& d) {
      d.GetWindowRect(&window);
      d.GetClientRect(&client);
      ok = d.ChildRect(IDOK);
      cancelVisible = ::IsWindowVisible(::GetDlgItem(d.m_hWnd, IDCANCEL)) != FALSE;
      // The text's colour as the dialog answers the static.
      HDC dc = ::CreateCompatibleDC(nullptr);
      // The dialog answers by setting the colour on the DC it is given. A memory DC is enough to
      // read it back exactly, where pixels of the drawn text would be blended.
      d.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(::GetDlgItem(d.m_hWnd, IDC_COMMON_MESSAGE_TEXT)));
      textColor = ::GetTextColor(dc);
      ::DeleteDC(dc);
      kvgui::Image image;
      if (CaptureWindow(d.m_hWnd, image)) kvgui::SavePng(image, Shot(L"popup-message-ok"));
      ClickChild(d, IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_EQ(window.Width(), 342);
  EXPECT_EQ(window.Height(), 200);
  EXPECT_FALSE(cancelVisible);
  EXPECT_EQ(ok.Size(), CSize(84, 34));  // the shipped pictures: 82 x 32 and the margin
  // One pixel of tolerance, since halving an odd width rounds.
  EXPECT_NEAR(ok.CenterPoint().x, client.Width() / 2, 1);
  EXPECT_EQ(ok.bottom, client.Height() - 16);
  EXPECT_EQ(textColor, RGB(94, 94, 94));

  ScriptedMessage escape(0);
  // The key is posted to the focused button so that it passes through the modal loop, which turns
  // Escape into a cancel. Sent straight to the button's window procedure it would miss that step.
  escape.script = [](ScriptedMessage& d) {
    ::PostMessageW(::GetDlgItem(d.m_hWnd, IDOK), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  };
  EXPECT_EQ(escape.DoModal(), IDCANCEL);
  EXPECT_FALSE(escape.m_closedByCloseButton);

  ScriptedMessage closed(0);
  closed.script = [](ScriptedMessage& d) { d.CloseFromTheBar(); };
  EXPECT_EQ(closed.DoModal(), IDCANCEL);
  // Escape and the close button give the same IDCANCEL. Only this flag lets a caller tell them
  // apart.
  EXPECT_TRUE(closed.m_closedByCloseButton);
}

TEST(CommonMessage, YesAndNoKeepTheirPicturesAndOkCancelSitSideBySide) {
  PictureFolder pictures(ShippedResources());
  const std::wstring res = ShippedResources();
  CRect ok, cancel, client;
  ScriptedMessage yes(4);
  // These settings are given to show that type 4 does not use them. Had they counted, the button
  // would be 94 + 2 = 96 wide, as in the exit question further down.
  yes.m_okNormalImage = (res + L"btn_popup_savequit_nor.png").c_str();
  yes.m_okPressedImage = (res + L"btn_popup_savequit_pre.png").c_str();
  yes.m_buttonWidth = 94;
  yes.script = [&](ScriptedMessage& d) {
    ok = d.ChildRect(IDOK);
    cancel = d.ChildRect(IDCANCEL);
    d.GetClientRect(&client);
    kvgui::Image image;
    if (CaptureWindow(d.m_hWnd, image)) kvgui::SavePng(image, Shot(L"popup-message-yesno"));
    ClickChild(d, IDOK);
  };
  // The click came from the control IDOK, but in a type 4 box it is reported as IDYES, and
  // IDCANCEL as IDNO.
  EXPECT_EQ(yes.DoModal(), IDYES);
  EXPECT_EQ(ok.Width(), 84);  // the Yes picture's width, not the custom one's
  EXPECT_EQ(cancel.Width(), 84);
  EXPECT_EQ(ok.right + 8, cancel.left);
  // Two buttons of 84 with a gap of 8 are 176 wide, so the first starts 88 left of the middle: its
  // own 84 and half the gap.
  EXPECT_EQ(ok.left, client.Width() / 2 - 84 - 4);

  ScriptedMessage no(4);
  no.script = [](ScriptedMessage& d) { ClickChild(d, IDCANCEL); };
  EXPECT_EQ(no.DoModal(), IDNO);
  EXPECT_FALSE(no.m_closedByCloseButton);

  // The reader's exit question: its own pictures, wider buttons, OK and Cancel.
  ScriptedMessage quit(1);
  quit.m_okNormalImage = (res + L"btn_popup_savequit_nor.png").c_str();
  quit.m_okPressedImage = (res + L"btn_popup_savequit_pre.png").c_str();
  quit.m_cancelNormalImage = (res + L"btn_popup_justquit_nor.png").c_str();
  quit.m_cancelPressedImage = (res + L"btn_popup_justquit_pre.png").c_str();
  quit.m_buttonWidth = 94;
  quit.script = [&](ScriptedMessage& d) {
    ok = d.ChildRect(IDOK);
    cancel = d.ChildRect(IDCANCEL);
    kvgui::Image image;
    if (CaptureWindow(d.m_hWnd, image)) kvgui::SavePng(image, Shot(L"popup-message-exit-question"));
    ClickChild(d, IDCANCEL);
  };
  EXPECT_EQ(quit.DoModal(), IDCANCEL);
  // The width asked for and the margin of 2: 94 + 2.
  EXPECT_EQ(ok.Width(), 96);
  EXPECT_EQ(ok.right + 8, cancel.left);
}

TEST(CommonMessage, TextOffsetMissingPicturesAndTheFocusKept) {
  PictureFolder pictures(ShippedResources());
  CRect plain, moved, okPlain;
  ScriptedMessage first(1);
  first.script = [&](ScriptedMessage& d) {
    plain = d.ChildRect(IDC_COMMON_MESSAGE_TEXT);
    okPlain = d.ChildRect(IDOK);
    ClickChild(d, IDOK);
  };
  EXPECT_EQ(first.DoModal(), IDOK);
  ScriptedMessage offset(1);
  // The offset lifts only the top edge of the text. The bottom stays where it was, so the text
  // field grows by 25 pixels and does not move into the buttons.
  offset.m_textOffset = 25;
  offset.script = [&](ScriptedMessage& d) {
    moved = d.ChildRect(IDC_COMMON_MESSAGE_TEXT);
    ClickChild(d, IDOK);
  };
  EXPECT_EQ(offset.DoModal(), IDOK);
  EXPECT_EQ(moved.top, plain.top - 25);
  EXPECT_EQ(moved.bottom, plain.bottom);
  EXPECT_EQ(moved.bottom, okPlain.top - 2);

  // A picture that is not there: the template's button with its caption and size.
  ScriptedMessage missing(1);
  // One missing picture is enough for the button to keep the template's look, caption and size. 84
  // would be the width it gets from the shipped pictures.
  missing.m_okNormalImage = L"C:\\no\\such\\ok.png";
  CString caption;
  CRect ok;
  missing.script = [&](ScriptedMessage& d) {
    d.GetDlgItemText(IDOK, caption);
    ok = d.ChildRect(IDOK);
    ClickChild(d, IDOK);
  };
  EXPECT_EQ(missing.DoModal(), IDOK);
  EXPECT_STREQ(caption.GetString(), L"OK");
  EXPECT_NE(ok.Width(), 84);

  // The keep-focus flag gives the focus back to the window that had it.
  CWnd owner;
  // An edit control of its own as the owner, because the check needs a window that really takes
  // the keyboard focus.
  ASSERT_TRUE(owner.CreateEx(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 500, 500, 100, 30, nullptr, nullptr));
  owner.SetFocus();
  ScriptedMessage kept(0, &owner);
  kept.m_keepFocus = TRUE;
  kept.script = [](ScriptedMessage& d) { ClickChild(d, IDOK); };
  kept.DoModal();
  EXPECT_EQ(::GetFocus(), owner.m_hWnd);
  // Destroyed explicitly before the CWnd object goes out of scope.
  owner.DestroyWindow();
}

struct ScriptedZip : CZipDlg {
  ScriptedZip() : CZipDlg(nullptr) {}
  BOOL OnInitDialog() override {
    const BOOL result = CZipDlg::OnInitDialog();
    // Posted at the end of the base class's work, so that the script sees both buttons in place.
    PostMessage(kScriptMessage);
    return result;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kScriptMessage && script) {
      script(*this);
      return 0;
    }
    return CZipDlg::WindowProc(message, wParam, lParam);
  }
  std::function<void(ScriptedZip&)> script;
};

TEST(ZipQuestion, OpenAndSaveBothAnswerOkAndTheChoiceTellsThemApart) {
  PictureFolder pictures(ShippedResources());
  ScriptedZip open;
  CRect openRect, saveRect;
  open.script = [&](ScriptedZip& d) {
    openRect = CRect();
    ::GetWindowRect(::GetDlgItem(d.m_hWnd, IDC_ZIP_OPEN), &openRect);
    ::GetWindowRect(::GetDlgItem(d.m_hWnd, IDC_ZIP_SAVE), &saveRect);
    kvgui::Image image;
    if (CaptureWindow(d.m_hWnd, image)) kvgui::SavePng(image, Shot(L"popup-zip-question"));
    ClickChild(d, IDC_ZIP_OPEN);
  };
  EXPECT_EQ(open.DoModal(), IDOK);
  // Both buttons end the dialog with IDOK. The choice is what separates them: 0 for open and 1 for
  // save.
  EXPECT_EQ(open.m_choice, 0);
  EXPECT_EQ(openRect.Size(), CSize(84, 34));
  // One button width and the gap: 84 + 8.
  EXPECT_EQ(saveRect.left - openRect.left, 92);
  EXPECT_EQ(saveRect.top, openRect.top);

  ScriptedZip save;
  save.script = [](ScriptedZip& d) { ClickChild(d, IDC_ZIP_SAVE); };
  EXPECT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.m_choice, 1);

  ScriptedZip cancel;
  cancel.script = [](ScriptedZip& d) { ::PostMessageW(d.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0x00010001); };
  EXPECT_EQ(cancel.DoModal(), IDCANCEL);
}

// ---- Picture buttons ----------------------------------------------------------------------

struct Host {
  // A plain visible window for controls that need a parent. Its fixed place on the screen matters
  // to no result, since the tests convert to its client coordinates.
  Host() { parent.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, 60, 60, 400, 300, nullptr, nullptr); }
  ~Host() { parent.DestroyWindow(); }
  CWnd parent;
};

TEST(SkinButtonImages, PicturesSizeHotPictureAndHandOrTheTemplateButton) {
  const std::wstring res = ShippedResources();
  Host host;
  CMFCButton button;
  ASSERT_TRUE(button.Create(L"OK", WS_CHILD | WS_VISIBLE, CRect(5, 5, 80, 30), &host.parent, 1));
  EXPECT_TRUE(SetSkinButtonImages(button, 20, (res + L"btn_popup_ok_nor.png").c_str(),
                                  (res + L"btn_popup_ok_pre.png").c_str(), 40, 82, 32, TRUE));
  CRect r;
  button.GetWindowRect(&r);
  host.parent.ScreenToClient(&r);
  // The position is the one asked for and the size is the picture's plus 2: from 20 to 20 + 82 + 2
  // = 104 across, from 40 to 40 + 32 + 2 = 74 down.
  EXPECT_EQ(r, CRect(20, 40, 104, 74));
  CString caption;
  button.GetWindowText(caption);
  EXPECT_TRUE(caption.IsEmpty());
  EXPECT_NE(button.GetHotImage(), nullptr);
  button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(button.IsHighlighted());
  // A mouse move that is sent by hand brings no cursor message with it, so this one is sent as
  // well.
  button.SendMessage(WM_SETCURSOR, WPARAM(button.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));

  CMFCButton other;
  ASSERT_TRUE(other.Create(L"Cancel", WS_CHILD | WS_VISIBLE, CRect(5, 100, 80, 125), &host.parent, 2));
  // Taken after the button exists, so that only the picture loading is measured. The first picture
  // loads and the second is missing, which is the case where a loaded bitmap could be left over.
  const unsigned long gdi = GdiObjectCount();
  EXPECT_FALSE(SetSkinButtonImages(other, 0, (res + L"btn_popup_ok_nor.png").c_str(), L"C:\\missing.png", 0,
                                   82, 32, FALSE));
  EXPECT_EQ(GdiObjectCount(), gdi);  // the loaded half was let go
  other.GetWindowRect(&r);
  // The size from Create, 80 - 5 by 125 - 100: a failed call changes neither place, size nor
  // caption.
  EXPECT_EQ(r.Size(), CSize(75, 25));
  other.GetWindowText(caption);
  EXPECT_STREQ(caption.GetString(), L"Cancel");
}

// A 32-bit top-down picture whose pixels the function gives.
HBITMAP Picture(int w, int h, const std::function<COLORREF(int, int)>& pixel, bool bottomUp = false) {
  BITMAPINFO info = {};
  // A negative height stores the top row first, a positive one the bottom row first.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, bottomUp ? h : -h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = pixel(x, y);
      // With bottomUp and a height of 10, row 0 is written to row 9, so both layouts show the same
      // picture. The channels are put together by hand because a 32-bit DIB has red in bits 16 to
      // 23, where a COLORREF has blue.
      p[(bottomUp ? h - 1 - y : y) * w + x] =
          (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
  // The caller owns the bitmap and has to delete it.
  return bitmap;
}

// Cell 0 red, cell 1 green, each with black (transparent) 4 x 4 corners.
COLORREF Strip(int x, int y) {
  // Folds both cells onto 0 to 29, so they get the same corners: x 31 becomes 1 and is transparent
  // in rows 0 to 3.
  const int cx = x % 30;
  if ((cx < 4 || cx >= 26) && (y < 4 || y >= 26)) return RGB(0, 0, 0);
  return x < 30 ? RGB(200, 0, 0) : RGB(0, 200, 0);
}

// The bitmap is selected into a DC of its own and taken out again before that DC goes, as a bitmap
// can be in only one DC at a time. The button can then go on using it.
COLORREF PixelOf(CBitmap& bitmap, int x, int y) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap.GetSafeHandle());
  const COLORREF c = ::GetPixel(dc, x, y);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return c;
}

// Counts the clicks its children report.
struct ClickHost : CWnd {
  ClickHost() { CreateEx(0, nullptr, L"clicks", WS_POPUP | WS_VISIBLE, 60, 60, 300, 200, nullptr, nullptr); }
  ~ClickHost() override { DestroyWindow(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // BN_CLICKED is 0, the same high word a menu command has. The list of ids therefore tells more
    // than the count and is what the command edit's test looks at.
    if (HIWORD(wParam) == BN_CLICKED) ++clicks;
    commands.push_back(LOWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
  int clicks = 0;
  std::vector<int> commands;
};

TEST(VulBitButton, CellsRegionPushedLookChecksAndKeys) {
  ClickHost host;
  CVulBitButton push;
  ASSERT_TRUE(push.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 100, 60), &host, 41));
  HBITMAP strip = Picture(60, 30, Strip);
  // The button keeps copies of the cells and not the strip: the same strip serves the check box
  // later, and the narrow one further down is deleted before its cell is read.
  push.SetBitmaps(strip, 30, 30, FALSE, RGB(0, 0, 0));
  // Without the three-state option the pressed look is cell 0.
  EXPECT_EQ(PixelOf(push.m_pressed, 15, 15), RGB(200, 0, 0));
  EXPECT_EQ(PixelOf(push.m_hover, 15, 15), RGB(0, 200, 0));
  CRect r;
  push.GetWindowRect(&r);
  // Created 90 x 50, the button takes on the size of one cell.
  EXPECT_EQ(r.Size(), CSize(30, 30));
  // The corners are outside the window's region: they take no clicks.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies into a region that has to exist already, and answers ERROR when the window
  // has none.
  ASSERT_NE(push.GetWindowRgn(region), ERROR);
  EXPECT_FALSE(::PtInRegion(region, 1, 1));
  EXPECT_TRUE(::PtInRegion(region, 15, 15));
  // The transparent corner is 4 pixels wide, so x 5 in the second row is already part of the
  // button.
  EXPECT_TRUE(::PtInRegion(region, 5, 1));
  ::DeleteObject(region);
  EXPECT_NE(::WindowFromPoint(POINT{r.left + 1, r.top + 1}), push.m_hWnd);
  EXPECT_EQ(::WindowFromPoint(POINT{r.left + 15, r.top + 15}), push.m_hWnd);

  // Dragged off and back: the pushed look follows each crossing (the pointer is where the
  // messages say, since the drawing asks it).
  auto pointer = [&](int x, int y) {
    ::SetCursorPos(r.left + x, r.top + y);
    // x 50 lies outside the 30-pixel button and x 15 inside. The moves are sent with the left
    // button down, as the system does during a capture.
    push.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    push.UpdateWindow();
  };
  ::SetCursorPos(r.left + 15, r.top + 15);
  push.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
  push.UpdateWindow();
  EXPECT_TRUE(push.GetState() & BST_PUSHED);
  pointer(50, 15);
  EXPECT_FALSE(push.GetState() & BST_PUSHED);
  pointer(15, 15);
  EXPECT_TRUE(push.GetState() & BST_PUSHED);
  push.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
  Pump();
  EXPECT_EQ(host.clicks, 1);

  // Enter on the button clicks it once.
  MSG enter = {push.m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
  // The message loop is skipped and the key offered directly. TRUE means the button has used it
  // up, so a default button gets no second click.
  EXPECT_TRUE(push.PreTranslateMessage(&enter));
  Pump();
  EXPECT_EQ(host.clicks, 2);

  // A check box from a style with both automatic check box bits.
  CVulBitButton check;
  ASSERT_TRUE(
      check.Create(L"Pen", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(120, 10, 200, 60), &host, 42));
  // BS_AUTOCHECKBOX is 3, and the kind comes out as 2, the value of the plain BS_CHECKBOX. The
  // automatic radio button is likewise reported as 4, the value of BS_RADIOBUTTON.
  EXPECT_EQ(check.Kind(), 2);
  check.SetBitmaps(strip, 30, 30, TRUE, RGB(0, 0, 0));
  check.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
  // A press alone must not change the check. It flips only when the release is on the button too,
  // as the next pair of messages shows.
  check.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(80, 15));  // released outside
  EXPECT_FALSE(check.IsChecked());
  check.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
  check.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
  EXPECT_TRUE(check.IsChecked());
  check.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_FALSE(check.IsChecked());

  CVulBitButton radio;
  ASSERT_TRUE(
      radio.Create(L"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 100, 60, 140), &host, 43));
  EXPECT_EQ(radio.Kind(), 4);
  radio.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  // The second press of the space bar leaves a radio button on, where a check box would go off
  // again.
  radio.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_TRUE(radio.IsChecked());

  // A strip narrower than its cells and a missing file: blank cells, no read outside.
  const unsigned long gdi = GdiObjectCount();
  HBITMAP narrow = Picture(20, 10, Strip);
  push.SetBitmaps(narrow, 30, 30, TRUE, RGB(0, 0, 0));
  ::DeleteObject(narrow);
  // (5, 5) lies inside the 20 x 10 picture and outside its corner, so it is red. (25, 25) is past
  // the picture in both directions and stays black.
  EXPECT_EQ(PixelOf(push.m_normal, 5, 5), RGB(200, 0, 0));
  EXPECT_EQ(PixelOf(push.m_normal, 25, 25), RGB(0, 0, 0));
  push.LoadBitmapFile(L"C:\\no\\such\\strip.bmp", 30, 30, FALSE, RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(push.m_hover, 15, 15), RGB(0, 0, 0));
  EXPECT_EQ(GdiObjectCount(), gdi);
  ::DeleteObject(strip);
}

TEST(VulBitButton, RegionOfAStripCell) {
  // A 174 x 624 strip of four 174 x 156 cells, as the quick bar's buttons have: its rows stored
  // top-down and bottom-up, and as a device bitmap.
  const auto diagonal = [](int x, int y) { return (x + y) % 7 == 0 ? RGB(0, 255, 0) : RGB(9, 9, 9); };
  HBITMAP strips[] = {Picture(174, 624, diagonal), Picture(174, 624, diagonal, true), nullptr};
  HDC screen = ::GetDC(nullptr);
  // A device bitmap has no rows the program can read directly, so it takes its content from the
  // first strip through a blit.
  strips[2] = ::CreateCompatibleBitmap(screen, 174, 624);
  HDC from = ::CreateCompatibleDC(screen), to = ::CreateCompatibleDC(screen);
  HGDIOBJ oldFrom = ::SelectObject(from, strips[0]), oldTo = ::SelectObject(to, strips[2]);
  ::BitBlt(to, 0, 0, 174, 624, from, 0, 0, SRCCOPY);
  ::SelectObject(from, oldFrom);
  ::SelectObject(to, oldTo);
  ::DeleteDC(from);
  ::DeleteDC(to);
  ::ReleaseDC(nullptr, screen);
  for (HBITMAP strip : strips) {
    HRGN region = CVulBitButton::CreateRegionFromBitmap(strip, RGB(0, 255, 0));
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(::PtInRegion(region, 0, 0));
    EXPECT_TRUE(::PtInRegion(region, 1, 0));
    // 6 + 1 is 7, so this point is left out. Read upside down, row 1 would be row 622, and 6 + 622
    // = 628 is no multiple of 7, so this is the probe that notices swapped rows.
    EXPECT_FALSE(::PtInRegion(region, 6, 1));
    // 168 + 623 is 791, which is 7 times 113, while the point beside it gives 792. The region has
    // to reach down to the last of the 624 rows.
    EXPECT_FALSE(::PtInRegion(region, 168, 623));  // the bottom row the right way up
    EXPECT_TRUE(::PtInRegion(region, 169, 623));
    ::DeleteObject(region);
    ::DeleteObject(strip);
  }
  HBITMAP clear = Picture(10, 10, [](int, int) { return RGB(0, 255, 0); });
  HRGN region = CVulBitButton::CreateRegionFromBitmap(clear, RGB(0, 255, 0));
  RECT box;
  // A picture entirely in the key colour gives an empty region, not a null handle, so it can be
  // measured and deleted like the others.
  EXPECT_EQ(::GetRgnBox(region, &box), NULLREGION);
  ::DeleteObject(region);
  ::DeleteObject(clear);
}

TEST(SkinBtn, TellsItsParentWhenTheMouseRests) {
  struct Parent : CWnd {
    Parent() { CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr); }
    ~Parent() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // The button reports a resting mouse to its parent as a WM_TIMER with the id 2, although no
      // timer of that kind was set here.
      if (message == WM_TIMER && wParam == 2) ++rests;
      return CWnd::WindowProc(message, wParam, lParam);
    }
    int rests = 0;
  } parent;
  CSkinBtn button;
  ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 5));
  button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(button.m_tracking);
  // Sent by hand, so the test does not wait for the system's hover time. The move before it is
  // needed, as it switches the tracking on.
  button.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(parent.rests, 1);
  button.SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(button.m_tracking);
  EXPECT_FALSE(button.IsHighlighted());
}

TEST(EditButton, StopCharactersEnterAndTheClipboardKeys) {
  ClickHost owner;
  CEditButton edit(&owner, 32801);
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 120, 34), &owner, 77));
  edit.m_stopChars = L"/";
  struct Case {
    const wchar_t* text;
    // Where the selection made on getting the focus should end. "12/240" stops before the slash at
    // 2, while a slash in first place cuts nothing off, so "/240" is selected to its end at 4.
    int end;
  } cases[] = {{L"12/240", 2}, {L"/240", 4}, {L"240", 3}};
  for (const Case& c : cases) {
    // The focus goes away first, because SetFocus on a control that already has it would not make
    // the edit select again.
    owner.SetFocus();
    edit.SetWindowText(c.text);
    edit.SetFocus();
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, c.end);
  }

  // Enter: the command to the owner, with the edit as its sender.
  edit.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  ASSERT_FALSE(owner.commands.empty());
  EXPECT_EQ(owner.commands.back(), 32801);

  // The clipboard keys are the edit's own, whatever accelerators the window around has.
  BYTE keys[256];
  ::GetKeyboardState(keys);
  BYTE held[256];
  memcpy(held, keys, sizeof(held));
  // The high bit marks a key as down. This changes only the thread's own key table, which is put
  // back from the saved copy before the last check.
  held[VK_CONTROL] = 0x80;
  ::SetKeyboardState(held);
  edit.SetWindowText(L"12/240");
  edit.SetSel(0, 2);
  MSG copy = {edit.m_hWnd, WM_KEYDOWN, 'C', 0};
  EXPECT_TRUE(edit.PreTranslateMessage(&copy));
  edit.SetSel(6, 6);
  MSG paste = {edit.m_hWnd, WM_KEYDOWN, 'V', 0};
  EXPECT_TRUE(edit.PreTranslateMessage(&paste));
  CString text;
  edit.GetWindowText(text);
  // "12" was copied and pasted behind the sixth character of "12/240".
  EXPECT_STREQ(text.GetString(), L"12/24012");
  edit.SetSel(0, 3);
  MSG cut = {edit.m_hWnd, WM_KEYDOWN, 'X', 0};
  EXPECT_TRUE(edit.PreTranslateMessage(&cut));
  edit.GetWindowText(text);
  // The cut takes the first three characters, "12/", and leaves them on the clipboard for the
  // Shift+Insert that follows, which puts them back in front.
  EXPECT_STREQ(text.GetString(), L"24012");
  held[VK_CONTROL] = 0;
  held[VK_SHIFT] = 0x80;
  ::SetKeyboardState(held);
  edit.SetSel(0, 0);
  MSG shiftInsert = {edit.m_hWnd, WM_KEYDOWN, VK_INSERT, 0};
  EXPECT_TRUE(edit.PreTranslateMessage(&shiftInsert));
  edit.GetWindowText(text);
  EXPECT_STREQ(text.GetString(), L"12/24012");
  ::SetKeyboardState(keys);
  MSG plain = {edit.m_hWnd, WM_KEYDOWN, 'C', 0};
  // Without Control the same key is an ordinary letter and has to go on to normal handling.
  EXPECT_FALSE(edit.PreTranslateMessage(&plain));
}

// ---- The colour picker --------------------------------------------------------------------

struct ScriptedPicker : CDorvanColorPickerDlg {
  explicit ScriptedPicker(COLORREF color) : CDorvanColorPickerDlg(color, nullptr) {}
  BOOL OnInitDialog() override {
    const BOOL result = CDorvanColorPickerDlg::OnInitDialog();
    PostMessage(kScriptMessage);
    return result;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kScriptMessage && script) {
      script(*this);
      return 0;
    }
    return CDorvanColorPickerDlg::WindowProc(message, wParam, lParam);
  }
  std::function<void(ScriptedPicker&)> script;
};

void ResetPickerMemory() {
  // The recent colours and the last position are shared by all pickers and outlive each dialog.
  // Resetting them keeps a test from depending on the ones that ran before it.
  CDorvanColorPickerDlg::RecentColors() = kv::reader::RecentColors();
  CDorvanColorPickerDlg::LastPosition() = POINT{200, 200};
}

TEST(ColorPicker, OpensWhereTheLastClosedAndRemembersNineCompletions) {
  PictureFolder pictures(ShippedResources());
  ResetPickerMemory();
  CRect first;
  ScriptedPicker one(RGB(10, 20, 30));
  one.script = [&](ScriptedPicker& d) {
    d.GetWindowRect(&first);
    // Moved before OK, so the place where the dialog closes differs from where it opened and the
    // next picker has to show which one was kept.
    d.SetWindowPos(nullptr, 320, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ClickChild(d, IDOK);
  };
  EXPECT_EQ(one.DoModal(), IDOK);
  EXPECT_EQ(first.TopLeft(), CPoint(200, 200));
  EXPECT_EQ(first.Width(), 309);
  CRect second;
  ScriptedPicker two(RGB(10, 20, 30));
  two.script = [&](ScriptedPicker& d) {
    d.GetWindowRect(&second);
    ClickChild(d, IDOK);  // a colour already listed
  };
  EXPECT_EQ(two.DoModal(), IDOK);
  EXPECT_EQ(second.TopLeft(), CPoint(320, 260));
  EXPECT_EQ(CDorvanColorPickerDlg::RecentColors().Entries()[0], uint32_t(RGB(10, 20, 30)));
  // The same colour completed twice takes one place only, so the second entry is still empty.
  EXPECT_EQ(CDorvanColorPickerDlg::RecentColors().Entries()[1], kv::reader::kNoColor);

  // Off every monitor: back at (200, 200).
  CDorvanColorPickerDlg::LastPosition() = POINT{-30000, -30000};
  // Eight new colours after the first make nine completions for eight places. The oldest, RGB(10,
  // 20, 30), drops out, and the entries run from RGB(2, 2, 2) to RGB(9, 9, 9) with the newest
  // last.
  for (int i = 2; i <= 9; ++i) {
    ScriptedPicker next(RGB(i, i, i));
    CRect where;
    next.script = [&](ScriptedPicker& d) {
      d.GetWindowRect(&where);
      ClickChild(d, IDOK);
    };
    EXPECT_EQ(next.DoModal(), IDOK);
    if (i == 2) {
      EXPECT_EQ(where.TopLeft(), CPoint(200, 200));
    }
  }
  const auto& recent = CDorvanColorPickerDlg::RecentColors().Entries();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(recent[i], uint32_t(RGB(i + 2, i + 2, i + 2))) << i;

  // The close button: Cancel, the list as it was.
  ScriptedPicker closed(RGB(99, 1, 1));
  // Cancelling must not enter RGB(99, 1, 1), so the last place still holds the ninth completion.
  closed.script = [](ScriptedPicker& d) { d.SendMessage(WM_CLOSE); };
  EXPECT_EQ(closed.DoModal(), IDCANCEL);
  EXPECT_EQ(CDorvanColorPickerDlg::RecentColors().Entries()[7], uint32_t(RGB(9, 9, 9)));
}

TEST(ColorPicker, DraggingInEitherPickerFollowsInTheOtherAndTheSwatch) {
  PictureFolder pictures(ShippedResources());
  ResetPickerMemory();
  // Fills the first recent place only. The script then clicks the fourth, which is empty, and
  // after it this one.
  CDorvanColorPickerDlg::RecentColors().Complete(RGB(0, 128, 0));
  std::vector<COLORREF> swatch, bar, field;
  COLORREF afterEmpty = 0, afterRecent = 0;
  kvgui::Image image;
  CRect recentRect, currentRect;
  ScriptedPicker dlg(RGB(0, 125, 197));
  dlg.script = [&](ScriptedPicker& d) {
    // The press starts the drag, and the moves to x 10, 30 and 50 follow with the button held.
    // Colours are read after every move, not just at the end.
    d.m_field.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    for (int x = 10; x <= 50; x += 20) {
      d.m_field.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 30));
      swatch.push_back(d.m_current.GetFaceColor());
      bar.push_back(d.m_bar.GetColor());
    }
    d.m_field.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 30));
    d.m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 10));
    d.m_bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 40));
    field.push_back(d.m_field.GetColor());
    swatch.push_back(d.m_current.GetFaceColor());
    d.m_bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 40));
    // An empty swatch changes nothing; a listed one becomes the colour.
    ClickChild(d, IDC_PICKER_RECENT + 3);
    afterEmpty = d.m_color;
    ClickChild(d, IDC_PICKER_RECENT);
    afterRecent = d.m_color;
    ::GetWindowRect(::GetDlgItem(d.m_hWnd, IDC_PICKER_RECENT), &recentRect);
    ::GetWindowRect(::GetDlgItem(d.m_hWnd, IDC_PICKER_CURRENT), &currentRect);
    CRect w;
    d.GetWindowRect(&w);
    // From screen to window coordinates, so that the rectangles fit the captured image, which
    // starts at the window's corner.
    recentRect.OffsetRect(-w.left, -w.top);
    currentRect.OffsetRect(-w.left, -w.top);
    CaptureWindow(d.m_hWnd, image);
    kvgui::SavePng(image, Shot(L"popup-color-picker"));
    d.SendMessage(WM_CLOSE);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Three colours from the moves in the field and one from the drag in the bar.
  ASSERT_EQ(swatch.size(), 4u);
  EXPECT_NE(swatch[0], swatch[1]);  // every move reached the swatch
  EXPECT_NE(swatch[1], swatch[2]);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bar[i], swatch[i]);
  EXPECT_EQ(field[0], swatch[3]);
  EXPECT_EQ(afterEmpty, swatch[3]);
  EXPECT_EQ(afterRecent, RGB(0, 128, 0));
  // The recent swatch: a disc of its colour in a dashed grey ring on the light band.
  ASSERT_GT(image.width, 0);
  const CPoint centre = recentRect.CenterPoint();
  EXPECT_EQ(image.At(centre.x, centre.y), Rgb(RGB(0, 128, 0)));
  EXPECT_EQ(image.At(recentRect.left, recentRect.top), Rgb(RGB(244, 249, 252)));
  int ring = 0;
  for (int y = recentRect.top; y < recentRect.bottom; ++y) {
    // Looks down one column just inside the swatch's left edge for the grey of the ring. The
    // band's RGB(244, 249, 252) is not counted, as its red is above 234. One hit is enough, since
    // the ring is dashed.
    const uint32_t p = image.At(recentRect.left + 1, y);
    if (((p >> 16) & 255) > 200 && ((p >> 16) & 255) < 235 && (p & 255) < 240) ++ring;
  }
  EXPECT_GT(ring, 0);
  // The current colour inside the selected ring picture.
  EXPECT_EQ(image.At(currentRect.CenterPoint().x, currentRect.CenterPoint().y), Rgb(RGB(0, 128, 0)));
}

// ---- The multi-line tree, the buffered drawing context, the configuration root ----------------

TEST(TreeCtrlEx, TwoTrimmedLinesInTheTwoHalvesAndTheFocusColours) {
  struct Frame : CWnd {
    Frame() { CreateEx(0, nullptr, L"tree", WS_POPUP | WS_VISIBLE, 80, 80, 300, 200, nullptr, nullptr); }
    ~Frame() override { DestroyWindow(); }
  } frame;
  CTreeCtrlEx tree;
  // TVS_SHOWSELALWAYS keeps the selected item marked when the focus is elsewhere, which the second
  // capture relies on.
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_SHOWSELALWAYS, CRect(0, 0, 300, 160), &frame, 9));
  tree.SendMessage(TVM_SETITEMHEIGHT, 40);
  // Blanks around the words and an empty line between them: what is drawn should be two lines,
  // "alpha" in the upper half and "beta" in the lower.
  HTREEITEM item = tree.InsertItem(L"  alpha  \r\n\r\n   beta  ");
  tree.InsertItem(L"third");
  tree.SelectItem(item);
  tree.SetFocus();
  kvgui::Image image;
  ASSERT_TRUE(CaptureWindow(frame.m_hWnd, image));
  kvgui::SavePng(image, Shot(L"popup-tree"));
  RECT text;
  // TRUE asks for the rectangle of the text alone. The frame has no border or caption and the tree
  // starts at its corner, so these coordinates also fit the captured image.
  ASSERT_TRUE(tree.GetItemRect(item, &text, TRUE));
  const int half = (text.bottom - text.top) / 2;
  // Any pixel that differs from the expected background counts as text.
  auto hasText = [&](int top, int bottom, COLORREF back) {
    for (int y = top; y < bottom; ++y)
      for (int x = text.left; x < text.right; ++x)
        if (image.At(x, y) != Rgb(back)) return true;
    return false;
  };
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  // A point at the upper right end of the text rectangle, clear of the letters, shows the
  // background colour itself.
  EXPECT_EQ(image.At(text.right - 2, text.top + 1), Rgb(highlight));
  EXPECT_TRUE(hasText(text.top, text.top + half, highlight));
  EXPECT_TRUE(hasText(text.top + half, text.top + 2 * half, highlight));
  // Without the focus: the menu colours.
  frame.SetFocus();
  ASSERT_TRUE(CaptureWindow(frame.m_hWnd, image));
  EXPECT_EQ(image.At(text.right - 2, text.top + 1), Rgb(GetSysColor(COLOR_MENU)));

  // A hundred thousand empty lines draw nothing and take no time to speak of.
  std::wstring many;
  for (int i = 0; i < 100000; ++i) many += L"\r\n";
  tree.SetItemText(item, many.c_str());
  const unsigned long gdi = GdiObjectCount();
  // Paints before it returns, so the count after it shows whether drawing so many empty lines left
  // any object behind.
  tree.RedrawWindow();
  EXPECT_EQ(GdiObjectCount(), gdi);
}

// A 200 x 120 memory target in one colour with a grey square.
struct Target {
  Target() {
    HDC screen = ::GetDC(nullptr);
    hdc = ::CreateCompatibleDC(screen);
    bitmap = ::CreateCompatibleBitmap(screen, 200, 120);
    ::ReleaseDC(nullptr, screen);
    // The bitmap the DC came with is kept, as it has to be selected again before this one can be
    // deleted or read.
    old = ::SelectObject(hdc, bitmap);
    RECT all = {0, 0, 200, 120};
    ::FillRect(hdc, &all, HBRUSH(::GetStockObject(WHITE_BRUSH)));
    RECT square = {40, 30, 90, 80};
    ::FillRect(hdc, &square, HBRUSH(::GetStockObject(GRAY_BRUSH)));
    dc.Attach(hdc);
  }
  ~Target() {
    // Detached first, or the CDC would delete the handle a second time when it is destroyed after
    // this body.
    dc.Detach();
    ::SelectObject(hdc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(hdc);
  }
  // GetDIBits needs the bitmap to be outside any DC, so it is taken out for the read and put back
  // for the next drawing. The negative height gives the rows from the top.
  std::vector<uint32_t> Bytes() {
    std::vector<uint32_t> out(200 * 120);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -120, 1, 32, BI_RGB};
    ::SelectObject(hdc, old);
    ::GetDIBits(hdc, bitmap, 0, 120, out.data(), &info, DIB_RGB_COLORS);
    ::SelectObject(hdc, bitmap);
    return out;
  }
  HDC hdc;
  HBITMAP bitmap;
  HGDIOBJ old;
  CDC dc;
};

// Draws an outline through the buffer, which reaches the target when the buffer object goes out of
// scope at the end. With R2_NOTXORPEN a black pen turns white into black and, drawn again, black
// back into white, so every second call restores the picture.
void RubberBand(CDC& target) {
  QBufferDC buffer(&target);
  ::SetROP2(buffer.m_hDC, R2_NOTXORPEN);
  // Without the empty brush the inside of the rectangle would be filled as well. The old brush is
  // selected back because the buffer is shared with later users.
  HGDIOBJ brush = ::SelectObject(buffer.m_hDC, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(buffer.m_hDC, 20, 20, 120, 100);
  ::SelectObject(buffer.m_hDC, brush);
}

TEST(BufferDC, TwiceInNotXorRestoresTheTargetAndTheBufferIsShared) {
  Target t;
  const std::vector<uint32_t> before = t.Bytes();
  RubberBand(t.dc);
  const std::vector<uint32_t> once = t.Bytes();
  EXPECT_NE(once, before);
  EXPECT_EQ(::GetPixel(t.hdc, 20, 50), RGB(0, 0, 0));  // black drawn on white
  RubberBand(t.dc);
  EXPECT_EQ(t.Bytes(), before);

  // Nothing drawn copies nothing, even from a buffer of another colour.
  ::SetBkColor(t.hdc, RGB(1, 2, 3));
  { QBufferDC idle(&t.dc); }
  EXPECT_EQ(t.Bytes(), before);
  ::SetBkColor(t.hdc, RGB(255, 255, 255));

  // A thousand bands, one buffer.
  const int made = QBufferDC::BufferCreations();
  for (int i = 0; i < 1000; ++i) RubberBand(t.dc);
  // At most one new buffer for all thousand calls. Their number is even, so the target has to look
  // untouched afterwards.
  EXPECT_LE(QBufferDC::BufferCreations(), made + 1);
  EXPECT_EQ(t.Bytes(), before);

  // Larger than the virtual screen: straight on the target.
  HDC screen = ::GetDC(nullptr);
  HDC wide = ::CreateCompatibleDC(screen);
  // 100 pixels wider than all monitors together, more than the shared buffer is meant to hold.
  HBITMAP wideBitmap = ::CreateCompatibleBitmap(screen, GetSystemMetrics(SM_CXVIRTUALSCREEN) + 100, 10);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(wide, wideBitmap);
  CDC wideDc;
  wideDc.Attach(wide);
  {
    QBufferDC direct(&wideDc);
    EXPECT_TRUE(direct.IsDirect());
    // In the direct case drawing goes to the target's own handle and needs no copy at the end. The
    // shared buffer does not grow for it either.
    EXPECT_EQ(direct.m_hDC, wide);
  }
  EXPECT_LE(QBufferDC::BufferSize().cx, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  wideDc.Detach();
  ::SelectObject(wide, old);
  ::DeleteObject(wideBitmap);
  ::DeleteDC(wide);
  // No target: an empty context.
  QBufferDC none(nullptr);
  // Without a target the object still has to be constructed and destroyed without harm, with no
  // handle inside.
  EXPECT_EQ(none.m_hDC, nullptr);
}

CString DriveD() { return L"D:\\WINNT"; }

TEST(ConfigRoot, TheWindowsFoldersDrive) {
  // Expects a Windows folder on drive C, as Wine sets it up by default.
  EXPECT_STREQ(GetConfigRootFolder().GetString(), L"C:\\DorvanConfig\\");
  SetWindowsFolderSource(DriveD);
  EXPECT_STREQ(GetConfigRootFolder().GetString(), L"D:\\DorvanConfig\\");
  // The source is set for the whole process, so it is cleared again for whatever runs later.
  SetWindowsFolderSource(nullptr);
}

// ---- Objects left behind ----------------------------------------------------------------------

DWORD ThreadWindows() {
  // Counts the thread's top-level windows through the callback. Returning TRUE keeps the
  // enumeration going to the end.
  DWORD count = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND, LPARAM data) -> BOOL {
        ++*reinterpret_cast<DWORD*>(data);
        return TRUE;
      },
      LPARAM(&count));
  return count;
}

TEST(PopupObjects, AHundredOfEachLeaveTheGdiAndUserObjectsAsTheyWere) {
  PictureFolder pictures(ShippedResources());
  // One run of each kind of dialog, closed in different ways: a button for the message box, save
  // for the question and the close message for the picker.
  auto runAll = [] {
    ScriptedMessage message(1);
    message.script = [](ScriptedMessage& d) { ClickChild(d, IDOK); };
    message.DoModal();
    ScriptedZip zip;
    zip.script = [](ScriptedZip& d) { ClickChild(d, IDC_ZIP_SAVE); };
    zip.DoModal();
    ScriptedPicker picker(RGB(1, 2, 3));
    picker.script = [](ScriptedPicker& d) { d.SendMessage(WM_CLOSE); };
    picker.DoModal();
  };
  runAll();  // what the system makes once
  Pump();
  // Measured after the first run and an emptied queue, so that what is created once per process
  // does not count as left behind.
  const unsigned long gdi = GdiObjectCount();
  const DWORD windows = ThreadWindows();
  for (int i = 0; i < 100; ++i) runAll();
  Pump();
  // Exact equality, with no tolerance: a single handle lost per round would show as 100 more.
  EXPECT_EQ(GdiObjectCount(), gdi);
  EXPECT_EQ(ThreadWindows(), windows);
}

}  // namespace popup_test
