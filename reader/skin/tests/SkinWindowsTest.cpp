// The skinned windows' building blocks under Wine: the dialog base's background styles on the
// screen (screenshots), layering and the resize border; the image-command map driven with the
// mouse handlers and painted into memory; buttons from a skin file; the double buffers; the hover
// button and the loading window.
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "platform/mfc/gdi/CDC.h"
#include "reader/skin/CDialogSK.h"
#include "reader/skin/CHoverButton.h"
#include "reader/skin/CImageCommandMap.h"
#include "reader/skin/CMyMemDC.h"
#include "reader/skin/SkinFiles.h"
#include "reader/skin/tests/SkinTestFiles.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/GdiObjectCount.h"

namespace {

// The dialog template that the skinned dialog and both button dialogs below are created from.
const UINT kTestTemplate = 9000;

// The namespace-scope instance starts GDI+ before main runs the tests, so Gdiplus::Bitmap can be
// used in all of them.
struct GdiplusOn {
  GdiplusOn() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  }
  ULONG_PTR token = 0;
};
const GdiplusOn gGdiplus;

// A 32-bit top-down picture whose pixels the function gives.
HBITMAP Picture(int w, int h, const std::function<COLORREF(int, int)>& pixel) {
  BITMAPINFO info = {};
  // The negative height puts row 0 first in memory. At 32 bits a pixel the rows need no padding,
  // so pixel (x, y) is simply p[y * w + x].
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = pixel(x, y);
      // COLORREF keeps red in its low byte, the DIB keeps blue there, so the channels change
      // places: RGB(255, 0, 0) is 0x0000FF and is stored as 0xFF0000.
      p[y * w + x] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
  // The receiver owns the bitmap. Canvas deletes its own; the tests that pass one to a dialog, map
  // or button do not delete it afterwards.
  return bitmap;
}

// A memory canvas to paint into and read back.
struct Canvas {
  Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w) {
    bitmap = Picture(w, h, [fill](int, int) { return fill; });
    hdc = CreateCompatibleDC(nullptr);
    old = SelectObject(hdc, bitmap);
    dc.Attach(hdc);
  }
  ~Canvas() {
    // The CDC lets go first, so it no longer holds a handle when the DC is deleted. The old object
    // is selected back because a bitmap still selected into a DC can't be deleted.
    dc.Detach();
    SelectObject(hdc, old);
    DeleteDC(hdc);
    DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const { return GetPixel(hdc, x, y); }
  int width;
  HBITMAP bitmap;
  HDC hdc;
  HGDIOBJ old;
  CDC dc;
};

// A column-coded picture: red = column, green = row x 5, blue 200.
COLORREF Coded(int x, int y) { return RGB(x, (y * 5) & 255, 200); }

// Handles what is waiting for any window of this thread and returns once the queue is empty; it
// does not wait for more. Timer ticks reach the windows through here, so a test that needs ticks
// must call it repeatedly.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A skinned dialog from the test template, placed at (40, 40) with the client size given.
struct TestDialog : CDialogSK {
  TestDialog() : CDialogSK(kTestTemplate, nullptr) {}
  bool Open(int w, int h) {
    if (!Create(kTestTemplate, nullptr)) return false;
    // w and h are the outer size for SetWindowPos, yet the tests read them back as the client
    // size, so the window must have no frame that takes room.
    SetWindowPos(nullptr, 40, 40, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
    return true;
  }
  ~TestDialog() override {
    // The handle is null if Open failed or was not called.
    if (m_hWnd) DestroyWindow();
  }
};

bool CaptureShown(HWND hwnd, kvgui::Image& image) {
  SetForegroundWindow(hwnd);
  // RDW_UPDATENOW paints before the call returns. The pause and the second Pump then let the
  // result reach the screen and handle messages that arrived meanwhile.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump();
  Sleep(150);
  Pump();
  return kvgui::Capture(hwnd, true, image);
}

// A captured pixel has red in bits 16 to 23 and a COLORREF has it in bits 0 to 7, so an expected
// colour must be converted before the two are compared.
uint32_t Rgb(COLORREF c) { return kvgui::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST(SkinDialog, BackgroundStylesOnTheScreen) {
  struct Probe {
    int x, y;
    COLORREF expected;
  };
  // The probes follow from where the 100 x 40 picture lands in 300 x 100. Tiled, (105, 45) is 105
  // - 100 and 45 - 40, so picture pixel (5, 5). Centred, the picture starts at (100, 30), so (103,
  // 33) is (3, 3) and (199, 69) the last pixel (99, 39). Stretched, the window's last pixel shows
  // the picture's last. For the wider style 5 a copy starts at column 100 in row 0.
  struct Case {
    const char* name;
    int style, width, height, splitX;
    std::vector<Probe> probes;
  } cases[] = {
      // Split x -1 on 100 columns in 300: 0..97 stay, 98 and 99 stretched over 200, then 98, 99.
      {"style0-split",
       0,
       300,
       100,
       -1,
       {{0, 5, Coded(0, 5)}, {97, 5, Coded(97, 5)}, {298, 5, Coded(98, 5)}, {299, 5, Coded(99, 5)}}},
      {"style1-tiled", 1, 300, 100, -1, {{105, 45, Coded(5, 5)}, {210, 85, Coded(10, 5)}}},
      {"style2-centred", 2, 300, 100, -1, {{103, 33, Coded(3, 3)}, {199, 69, Coded(99, 39)}}},
      {"style3-stretched", 3, 300, 100, -1, {{0, 0, Coded(0, 0)}, {299, 99, Coded(99, 39)}}},
      {"style4-bitmap-size", 4, 300, 100, -1, {{99, 39, Coded(99, 39)}}},
      {"style5-wider", 5, 300, 100, -1, {{107, 3, Coded(7, 3)}, {199, 3, Coded(99, 3)}}},
      {"style5-narrower", 5, 50, 100, -1, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new dialog, so no size, split or picture carries over from the case before.
    TestDialog dlg;
    ASSERT_TRUE(dlg.Open(c.width, c.height));
    dlg.m_splitX = c.splitX;
    ASSERT_TRUE(dlg.SetBackgroundBitmap(Picture(100, 40, Coded)));
    dlg.SetBackgroundStyle(c.style);
    RECT client;
    dlg.GetClientRect(&client);
    if (c.style == 4 || c.style == 5) {
      // The window takes the picture's size (style 5: its width without the stretch flag).
      EXPECT_EQ(client.right, 100);
      EXPECT_EQ(client.bottom, 40);
    }
    // Setting style 5 has just shrunk the window to 100 x 40, as checked above, so the case's own
    // size is given again before the capture.
    if (c.style == 5) dlg.SetWindowPos(nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    kvgui::Image image;
    ASSERT_TRUE(CaptureShown(dlg.m_hWnd, image));
    // Saved before the probes are compared, so a failing case still leaves its screenshot. The
    // name is plain ASCII and is widened character by character.
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\skin-dialog-" +
                              std::wstring(c.name, c.name + strlen(c.name)) + L".png");
    for (const Probe& p : c.probes) EXPECT_EQ(image.At(p.x, p.y), Rgb(p.expected)) << p.x << "," << p.y;
    if (c.style == 0) {
      // The stretched pair: every column between shows column 98 or 99.
      const uint32_t at150 = image.At(150, 5);
      // Scaling decides where column 98 ends and 99 begins, so either colour will do here; a
      // column from the unstretched part would match neither.
      EXPECT_TRUE(at150 == Rgb(Coded(98, 5)) || at150 == Rgb(Coded(99, 5)));
    }
    if (std::string(c.name) == "style5-narrower") {
      // Half the width keeps the proportions: 20 rows of picture, the rest the default erase.
      EXPECT_LE(int((image.At(0, 0) >> 16) & 255), 2);
      // At half width, window pixel (25, 10) comes from picture column 50, and red is the column
      // number. The tolerance allows for scaling that mixes neighbouring columns.
      EXPECT_NEAR(int((image.At(25, 10) >> 16) & 255), 50, 3);
      // Coded gives every picture pixel blue 200. The halved picture ends after row 19, so row 30
      // must show some other blue.
      EXPECT_NE(image.At(25, 30) & 255, 200u);
    }
  }
}

TEST(SkinDialog, BitmapsPastThePictureCapsOrUnreadableAreRefused) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Open(200, 80));
  // Counted after Open, so that the window's own objects are already included.
  const unsigned long before = GdiObjectCount();
  // 20000 columns are more than the dialog accepts. The handle is not kept here, so if the dialog
  // did not delete the bitmap on refusal, the count below would be one higher.
  EXPECT_FALSE(dlg.SetBackgroundBitmap(Picture(20000, 1, Coded)));
  // A value that is no GDI handle: the call must answer FALSE and leave the dialog without a
  // picture.
  EXPECT_FALSE(dlg.SetBackgroundBitmap(reinterpret_cast<HBITMAP>(HGDIOBJ(UINT_PTR(0x12345)))));
  EXPECT_EQ(dlg.BackgroundBitmap(), nullptr);
  EXPECT_EQ(GdiObjectCount(), before);  // the refused bitmap was deleted
  // A "PNG" whose header lies is never decoded; a real picture is.
  skintest::Folder folder;
  // The signature is that of a PNG, but 0xFF bytes stand where the header chunk with the width and
  // height should be.
  skintest::WriteBytes(folder / L"bad.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\xff'));
  EXPECT_FALSE(dlg.SetBackgroundImage((folder / L"bad.png").c_str()));
  // These are BMP bytes under a .png name. That they load shows that the contents count, not the
  // extension.
  skintest::WriteBytes(folder / L"good.png", skintest::Bmp(30, 20, 1));
  EXPECT_TRUE(dlg.SetBackgroundImage((folder / L"good.png").c_str()));
  EXPECT_EQ(dlg.m_bitmapWidth, 30);
  // Style 4 without a picture keeps the window's size.
  dlg.SetBackgroundBitmap(nullptr);
  // Style 4 sizes the window to its picture, as the styles test checks. With the picture taken
  // away there is no size to adopt, so the width of 200 from Open must remain.
  dlg.SetBackgroundStyle(4);
  RECT client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(client.right, 200);
}

TEST(SkinDialog, TransparencyMakesTheWindowLayeredAndOrdinaryAgain) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Open(200, 80));
  ASSERT_TRUE(CDialogSK::LayeredWindowsAvailable());
  EXPECT_TRUE(dlg.SetDefaultColorKey());
  EXPECT_TRUE(dlg.GetExStyle() & WS_EX_LAYERED);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  // This query succeeds only after attributes have been set on the layered window, so a bare
  // WS_EX_LAYERED style would fail here.
  ASSERT_TRUE(GetLayeredWindowAttributes(dlg.m_hWnd, &key, &alpha, &flags));
  EXPECT_EQ(key, RGB(0, 255, 0));
  // The whole flag word is compared, so the default key must not switch on alpha as well.
  EXPECT_EQ(flags, DWORD(LWA_COLORKEY));
  EXPECT_TRUE(dlg.SetTransparency(128, RGB(1, 2, 3), TRUE));
  ASSERT_TRUE(GetLayeredWindowAttributes(dlg.m_hWnd, &key, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, DWORD(LWA_COLORKEY | LWA_ALPHA));
  // Full opacity and no colour key leave nothing to blend, and the window is expected to drop the
  // layered style altogether.
  EXPECT_TRUE(dlg.SetTransparency(255, RGB(1, 2, 3), FALSE));
  EXPECT_FALSE(dlg.GetExStyle() & WS_EX_LAYERED);
}

TEST(SkinDialog, APressResizesFromTheBorderOrDragsTheWindow) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Open(300, 100));
  dlg.m_resizeBorder = TRUE;
  // The border points lie at most two pixels from an edge of the 300 x 100 window: x = 297 is two
  // short of the last column, 299. Near two edges at once, as at (1, 1), the corner code is
  // expected, and in the middle the caption code, which drags.
  struct Case {
    int x, y;
    WPARAM code;
  } cases[] = {{150, 2, HTTOP}, {150, 97, HTBOTTOM}, {1, 1, HTTOPLEFT},   {298, 98, HTBOTTOMRIGHT},
               {2, 50, HTLEFT}, {297, 50, HTRIGHT},  {150, 50, HTCAPTION}};
  for (const Case& c : cases) {
    // Empties the queue, so the message found below must come from this press.
    Pump();
    // SendMessage runs the handler before it returns, so whatever the handler posts is already in
    // the queue for the peek that follows.
    dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    MSG msg = {};
    // Taken from the queue before it is handled, so no sizing or moving loop starts.
    ASSERT_TRUE(PeekMessageW(&msg, dlg.m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE))
        << c.x << "," << c.y;
    EXPECT_EQ(msg.wParam, c.code) << c.x << "," << c.y;
    dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
  }
  // Not movable, the parent is dragged; neither, nothing.
  dlg.m_resizeBorder = FALSE;
  dlg.m_movable = FALSE;
  Pump();
  dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 50));
  MSG msg = {};
  // The dialog was created without a parent, so with both flags off there is nothing to drag.
  EXPECT_FALSE(PeekMessageW(&msg, dlg.m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
}

// The map over a plain window; its commands are read from the queue.
struct MapWindow : CWnd {
  MapWindow() { CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 300, 340, 120, nullptr, nullptr); }
  ~MapWindow() override { DestroyWindow(); }
  // The commands posted since the last call: "id:param" joined by blanks.
  std::string Commands() {
    std::string out;
    MSG msg;
    // The filter sees only posted messages; a command sent directly would go to the window
    // procedure and not show up here. PM_REMOVE makes each call start from an empty list.
    while (PeekMessageW(&msg, m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      if (!out.empty()) out += " ";
      out += std::to_string(msg.wParam) + ":" + std::to_string(msg.lParam);
    }
    return out;
  }
};

// The button goes to the map and is also returned, so that a test can change its fields after it
// has been added.
CImageCommandButton* AddTo(CImageCommandMap& map, CWnd* owner, RECT r, UINT id, int toggle = -1) {
  CImageCommandButton* b = CImageCommandButton::Create(r, owner, WM_COMMAND, id, toggle);
  map.AddButton(b);
  return b;
}

TEST(ImageCommandMap, PressMoveAndReleaseAsAUserDoes) {
  MapWindow window;
  CImageCommandMap map(&window);
  AddTo(map, &window, {10, 10, 60, 40}, 101);
  AddTo(map, &window, {40, 10, 100, 40}, 102);  // overlaps the first
  CImageCommandButton* hidden = AddTo(map, &window, {120, 10, 160, 40}, 103);
  hidden->m_visible = FALSE;
  CImageCommandButton* disabled = AddTo(map, &window, {170, 10, 200, 40}, 104);
  disabled->m_enabled = FALSE;
  // Discards anything posted while the window was set up, so that the comparisons below start
  // clean.
  window.Commands();

  // Press, move off, release: nothing.
  EXPECT_TRUE(map.OnLButtonDown(20, 20));
  EXPECT_EQ(kvgui::CaptureOf(window.m_hWnd), window.m_hWnd);
  // The move is still handled although it is off the button, because the press holds the mouse.
  // Further down, the same kind of move without a press returns FALSE.
  EXPECT_TRUE(map.OnMouseMove(200, 90));
  EXPECT_FALSE(map.IsHighlighted());
  EXPECT_TRUE(map.OnLButtonUp(200, 90));
  EXPECT_EQ(window.Commands(), "");
  EXPECT_EQ(GetCapture(), nullptr);
  // Back on before the release: posted.
  map.OnLButtonDown(20, 20);
  map.OnMouseMove(200, 90);
  map.OnMouseMove(25, 25);
  EXPECT_TRUE(map.IsHighlighted());
  // What counts is where the button is released: the pointer may leave in between, as long as it
  // is back over the pressed button at the end.
  map.OnLButtonUp(25, 25);
  EXPECT_EQ(window.Commands(), "101:0");
  // The first added wins where two overlap.
  map.OnLButtonDown(50, 20);
  map.OnLButtonUp(50, 20);
  EXPECT_EQ(window.Commands(), "101:0");
  // Hidden or disabled buttons take no press.
  EXPECT_FALSE(map.OnLButtonDown(130, 20));
  EXPECT_FALSE(map.OnLButtonDown(180, 20));
  // The press before it was refused, so this release has nothing to complete and must not post
  // 104.
  map.OnLButtonUp(180, 20);
  EXPECT_EQ(window.Commands(), "");
  // Hover: the pointer over a button captures the mouse; leaving it lets go.
  EXPECT_TRUE(map.OnMouseMove(80, 20));
  EXPECT_EQ(map.Current()->m_commandId, 102u);
  EXPECT_EQ(GetCapture(), window.m_hWnd);
  EXPECT_FALSE(map.OnMouseMove(300, 100));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(map.Current(), nullptr);
}

TEST(ImageCommandMap, ClipModeTwoFindButtonAndTheColouringButton) {
  MapWindow window;
  {
    CImageCommandMap map(&window);
    AddTo(map, &window, {190, 10, 230, 40}, 201);
    // The offset of -100 moves the button from 190..230 to 90..130, and the clip at 100 cuts off
    // its first ten columns.
    map.SetOffset(2, 100, -1, -100, 0);  // spans 90..130, hidden left of 100
    window.Commands();
    // x = 95 is inside the shifted button but left of the clip, so a press there is refused.
    EXPECT_FALSE(map.OnLButtonDown(95, 20));
    EXPECT_TRUE(map.OnLButtonDown(110, 20));
    // The clip holds for the release too: the press at 110 was taken, but letting go at 95 counts
    // as off the button.
    map.OnLButtonUp(95, 20);
    EXPECT_EQ(window.Commands(), "");
    map.OnLButtonDown(110, 20);
    map.OnLButtonUp(120, 20);
    EXPECT_EQ(window.Commands(), "201:0");
    // Drawn only right of clip x.
    Canvas canvas(340, 120);
    CImageCommandButton* b = map.Button(0);
    // The picture is as large as the button and would cover 90..130 if it were not clipped, which
    // is why column 95 must stay white.
    b->SetImage(Picture(40, 30, [](int, int) { return RGB(255, 0, 0); }));
    map.DrawAll(&canvas.dc);
    EXPECT_EQ(canvas.At(95, 25), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(105, 25), RGB(255, 0, 0));
  }
  {
    CImageCommandMap map(&window);
    CImageCommandButton* withParam = AddTo(map, &window, {0, 0, 10, 10}, 300);
    withParam->m_param = 7;
    CImageCommandButton* plain = AddTo(map, &window, {0, 0, 10, 10}, 300);
    // The button with a parameter was added first and has the same id, yet the plain one is found:
    // the search passes over a button whose m_param is set.
    EXPECT_EQ(map.FindButton(WM_COMMAND, 300), plain);
    EXPECT_EQ(map.FindButton(WM_COMMAND, 301), nullptr);
  }
  for (int toggle : {1, 0}) {
    CImageCommandMap map(&window);
    AddTo(map, &window, {0, 0, 30, 30}, 39910, toggle);
    // Set again in each round, because the round with toggle 1 leaves it FALSE.
    gDrawingToolSwitch = TRUE;
    map.OnLButtonDown(5, 5);
    map.OnLButtonUp(5, 5);
    EXPECT_EQ(gDrawingToolSwitch, toggle == 1 ? FALSE : TRUE) << toggle;
    // The command is posted for either toggle value, besides any change to the switch.
    EXPECT_EQ(window.Commands(), "39910:0");
  }
}

TEST(ImageCommandMap, LooksCopiedFromTheMapsPicturesOrDrawnAsEdges) {
  MapWindow window;
  const RECT r = {10, 10, 40, 30};
  // Hover picture: red with a grey key hole at (20..24, 15..19).
  auto hoverPicture = [](int x, int y) {
    // The hole lies inside the button's rectangle, so the check at (22, 17) reads a spot where the
    // green canvas must show through.
    return x >= 20 && x < 25 && y >= 15 && y < 20 ? RGB(119, 119, 119) : RGB(255, 0, 0);
  };
  {
    CImageCommandMap map(&window);
    // Picture 1 is the hover look and picture 2 the pressed one. Both are as large as the window,
    // and a button copies its own rectangle out of them, so (12, 12) on the canvas is (12, 12) in
    // the picture. They are set before AddTo because the button gets them when it is added.
    map.SetPicture(1, Picture(340, 120, hoverPicture));
    map.SetPicture(2, Picture(340, 120, [](int, int) { return RGB(0, 0, 255); }));
    CImageCommandButton* b = AddTo(map, &window, r, 1);
    Canvas canvas(340, 120, RGB(0, 128, 0));
    b->DrawHover(&canvas.dc);
    EXPECT_EQ(canvas.At(12, 12), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(22, 17), RGB(0, 128, 0));  // the key left out
    EXPECT_EQ(canvas.At(45, 12), RGB(0, 128, 0));  // nothing outside the button
    // Painted over the hover look on the same canvas, so blue shows that the pressed picture
    // replaced the red.
    b->DrawPressed(&canvas.dc);
    EXPECT_EQ(canvas.At(12, 12), RGB(0, 0, 255));
  }
  {
    // With no pictures in the map the looks are drawn as edges. The right and bottom of a RECT are
    // exclusive, so for {10, 10, 40, 30} the last column is 39 and the last row 29.
    CImageCommandMap map(&window);
    CImageCommandButton* b = AddTo(map, &window, r, 1);
    Canvas canvas(340, 120, RGB(0, 128, 0));
    b->DrawHover(&canvas.dc);
    EXPECT_EQ(canvas.At(10, 20), RGB(255, 255, 255));  // light up the left
    EXPECT_EQ(canvas.At(25, 10), RGB(255, 255, 255));  // and along the top
    EXPECT_EQ(canvas.At(39, 20), RGB(0, 0, 0));        // dark down the right
    EXPECT_EQ(canvas.At(25, 29), RGB(0, 0, 0));        // and along the bottom
    EXPECT_EQ(canvas.At(9, 9), RGB(200, 200, 200));    // the frame outside
    EXPECT_EQ(canvas.At(41, 31), RGB(200, 200, 200));
    EXPECT_EQ(canvas.At(25, 20), RGB(0, 128, 0));
    b->DrawPressed(&canvas.dc);
    // Pressed swaps the light and dark edges, which makes the button look sunk.
    EXPECT_EQ(canvas.At(10, 20), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(39, 20), RGB(255, 255, 255));
  }
}

TEST(ImageCommandMap, HiddenButtonsClearedPicturesAndOwnPictures) {
  MapWindow window;
  CImageCommandMap map(&window);
  CImageCommandButton* hidden = AddTo(map, &window, {10, 10, 40, 30}, 1);
  hidden->m_visible = FALSE;
  // The button has a picture of its own, so if it were painted in spite of being hidden, (25, 20)
  // in its centre would turn red.
  hidden->SetImage(Picture(10, 10, [](int, int) { return RGB(255, 0, 0); }));
  Canvas bare(340, 120, RGB(0, 128, 0));
  map.DrawAll(&bare.dc);
  EXPECT_EQ(bare.At(25, 20), RGB(0, 128, 0));  // no cleared picture: unpainted

  // Picture 3 is the cleared look, shown where a hidden but enabled button lies.
  map.SetPicture(3, Picture(340, 120, [](int, int) { return RGB(0, 0, 255); }));
  CImageCommandButton* hidden2 = AddTo(map, &window, {50, 10, 80, 30}, 2);
  hidden2->m_visible = FALSE;
  CImageCommandButton* hiddenDisabled = AddTo(map, &window, {90, 10, 120, 30}, 3);
  hiddenDisabled->m_visible = FALSE;
  hiddenDisabled->m_enabled = FALSE;
  // In 90..120 by 10..30 a centred 10 x 10 picture covers 100..109 by 15..24. So (105, 20) is red
  // and (91, 20) keeps the green canvas.
  hiddenDisabled->SetImage(Picture(10, 10, [](int, int) { return RGB(255, 0, 0); }));
  CImageCommandButton* captioned = AddTo(map, &window, {130, 10, 200, 30}, 4);
  captioned->SetImage(Picture(10, 10, [](int, int) { return RGB(255, 0, 0); }));
  // Without a caption the picture would be centred at 160..169. With one it moves to the left
  // edge, where column 131 finds it.
  captioned->SetCaption(L"Go");
  Canvas canvas(340, 120, RGB(0, 128, 0));
  map.DrawAll(&canvas.dc);
  EXPECT_EQ(canvas.At(60, 20), RGB(0, 0, 255));   // hidden, enabled: the cleared look
  EXPECT_EQ(canvas.At(105, 20), RGB(255, 0, 0));  // hidden, disabled: its normal look, picture centred
  EXPECT_EQ(canvas.At(91, 20), RGB(0, 128, 0));
  EXPECT_EQ(canvas.At(131, 20), RGB(255, 0, 0));  // with a caption the picture sits at the left
}

TEST(ImageCommandMap, CaptionsInTheirAlignmentsAndRunningOn) {
  MapWindow window;
  CImageCommandMap map(&window);
  struct Case {
    int align;
    int inkFrom, inkTo;  // where the text's ink must lie within the button
  };
  // In a button 120 wide, 0 puts the text at the left, 6 in the centre and 2 at the right. The
  // ranges are wide because the exact ink depends on the font.
  const Case cases[] = {{0, 0, 40}, {6, 30, 90}, {2, 80, 120}};
  int row = 0;
  for (const Case& c : cases) {
    CImageCommandButton* b = AddTo(map, &window, {0, row * 30, 120, row * 30 + 24}, 10 + row);
    b->SetCaption(L"Wide");
    b->m_align = c.align;
    b->m_textColor = RGB(0, 0, 0);
    ++row;
  }
  Canvas canvas(340, 120, RGB(255, 255, 255));
  map.DrawAll(&canvas.dc);
  for (int i = 0; i < 3; ++i) {
    // Columns are scanned from left to right, so first ends as the leftmost inked column and last
    // as the rightmost. A caption that draws nothing leaves first at -1, which fails the lower
    // bound in every case.
    int first = -1, last = -1;
    for (int x = 0; x < 120; ++x)
      for (int y = i * 30; y < i * 30 + 24; ++y)
        if (canvas.At(x, y) != RGB(255, 255, 255)) {
          if (first < 0) first = x;
          last = x;
        }
    EXPECT_GE(first, cases[i].inkFrom) << cases[i].align;
    EXPECT_LE(last, cases[i].inkTo) << cases[i].align;
  }
  // A caption runs on over the gap up to the next button, and not past it.
  CImageCommandMap runOn(&window);
  CImageCommandButton* a = AddTo(runOn, &window, {0, 0, 10, 24}, 1);
  CImageCommandButton* next = AddTo(runOn, &window, {60, 0, 80, 24}, 2);
  // m_next sets the limit of the run: the caption may leave its own button, which ends at 10, but
  // has to stop where the next one starts, at 60.
  a->m_next = next;
  a->m_textColor = RGB(0, 0, 0);
  a->SetCaption(L"MMMMMMMMMMMMMMMM");
  Canvas wide(340, 40, RGB(255, 255, 255));
  a->Draw(&wide.dc);
  int last = -1;
  for (int x = 0; x < 340; ++x)
    for (int y = 0; y < 24; ++y)
      if (wide.At(x, y) != RGB(255, 255, 255)) last = x;
  // Past 20 proves that the text left its 10-pixel button; below 60 proves that it was cut at the
  // neighbour.
  EXPECT_GT(last, 20);
  EXPECT_LT(last, 60);
}

TEST(ImageCommandMap, ANewStatePictureIsHandedToTheButtonsThatHeldTheOldOne) {
  MapWindow window;
  skintest::Folder folder;
  skintest::WriteBytes(folder / L"over.bmp", skintest::Bmp(340, 120, 3));
  CImageCommandMap map(&window);
  map.SetPicture(1, Picture(340, 120, [](int, int) { return RGB(255, 0, 0); }));
  CImageCommandButton* b = AddTo(map, &window, {10, 10, 40, 30}, 1);
  // The button holds the map's own bitmap handle, not a copy, so replacing the picture without
  // telling the button would leave it with a dead handle.
  const HBITMAP old = b->m_hoverStrip;
  ASSERT_TRUE(map.LoadStateBitmap(1, (folder / L"over.bmp").c_str()));
  EXPECT_NE(b->m_hoverStrip, old);
  EXPECT_EQ(b->m_hoverStrip, map.Picture(1));
  // GetObjectType returns 0 for a handle that no longer names a GDI object.
  EXPECT_EQ(GetObjectType(old), 0u);  // the replaced picture is gone
  Canvas canvas(340, 120, RGB(0, 128, 0));
  b->DrawHover(&canvas.dc);  // draws from the live picture
  EXPECT_NE(canvas.At(20, 20), RGB(255, 0, 0));
  EXPECT_FALSE(map.LoadStateBitmap(1, (folder / L"missing.bmp").c_str()));
  // A load that fails must leave both the map's picture and the button's handle as they were.
  EXPECT_EQ(b->m_hoverStrip, map.Picture(1));
}

TEST(ImageCommandMap, ButtonsFromASkinFile) {
  // Declared before the folder, so the globals are put back after the folder is gone, and also
  // when an ASSERT leaves the test early.
  skintest::SkinGlobalsKept kept;
  skintest::Folder skin;
  gSkinFolder = skin.path.c_str();
  // Stores a picture under the digest of its own bytes, the name a skin picture must have, and
  // returns that name for the ini text.
  auto picture = [&](int w, int h, int seed) {
    const std::string bytes = skintest::Bmp(w, h, seed);
    const std::wstring name = skintest::DigestName(bytes);
    skintest::WriteBytes(skin / name, bytes);
    return skintest::Narrow(name);
  };
  const std::string plain = picture(340, 50, 1), over = picture(340, 50, 2), own = picture(8, 8, 4);
  std::string ini = "[Images]\r\nPlain=" + plain + "\r\nOver=" + over + "\r\n";
  // The count is far above the seven lines that follow; the numbers without a line must add
  // nothing.
  ini += "[Buttons]\r\nNumOfButtons=999\r\n";
  // The numbers are left, top, width and height: the bottom checked below is 15 + 17 = 32.
  ini += "01=CANCEL, 321, 15, 16, 17\r\n";
  ini += "02=TITLE,10,2,300,18\r\n";  // no blanks: skipped
  ini += "03=MESSAGE, 10, 28, 300, 18\r\n";
  ini += "04=PROGRESS, -20, 21, 1000000000, 6\r\n";  // cut to the picture
  ini += "05=NOTHING, 1, 1, 1, 1\r\n";               // command id 0
  ini += "06=77, 500, 0, 10, 10\r\n";                // wholly outside
  ini += "07=88, 0, 0, 10, 10\r\n";
  ini +=
      "[Button-03]\r\nType=text\r\nBold=1\r\nColor=200,200,200\r\nFontName=Tahoma\r\nNextButton=1\r\n"
      "Align=Center\r\n";
  // Type is in upper case here and in lower case for button 03. The colour has too few numbers,
  // and 1000 names no button.
  ini += "[Button-01]\r\nType=TEXT\r\nColor=1,2\r\nNextButton=1000\r\n";
  ini += "[Button-07]\r\nType=BITMAP\r\nPlain=" + own + "\r\n";
  skintest::WriteBytes(skin / L"box.ini", ini);

  MapWindow window;
  CImageCommandMap map(&window);
  ASSERT_EQ(LoadImageCommandMapFromSkin(&map, L"box.ini"), 1);
  ASSERT_EQ(map.Count(), 4);
  EXPECT_NE(map.Picture(0), nullptr);
  EXPECT_NE(map.Picture(1), nullptr);
  EXPECT_EQ(map.Picture(2), nullptr);
  CImageCommandButton* cancel = map.FindButton(WM_COMMAND, 2);
  CImageCommandButton* message = map.FindButton(WM_COMMAND, 1124);
  CImageCommandButton* bar = map.FindButton(WM_COMMAND, 1122);
  CImageCommandButton* own88 = map.FindButton(WM_COMMAND, 88);
  ASSERT_TRUE(cancel && message && bar && own88);
  EXPECT_EQ(map.FindButton(WM_COMMAND, 1011), nullptr);
  EXPECT_EQ(cancel->m_rect.left, 321);
  EXPECT_EQ(cancel->m_rect.bottom, 32);
  EXPECT_EQ(cancel->m_textColor, CLR_INVALID);  // two numbers are no colour
  EXPECT_EQ(cancel->m_next, nullptr);
  EXPECT_EQ(message->m_bold, TRUE);
  EXPECT_EQ(message->m_textColor, RGB(200, 200, 200));
  EXPECT_EQ(message->m_faceName, CString(L"Tahoma"));
  EXPECT_EQ(message->m_align, 6);
  // NextButton=1 refers to the number of the ini line, so it leads to the CANCEL button.
  EXPECT_EQ(message->m_next, cancel);
  EXPECT_EQ(message->m_hoverStrip, map.Picture(1));
  EXPECT_EQ(bar->m_rect.left, 0);
  // Left -20 is raised to 0, and the huge width is cut at the picture's 340 columns.
  EXPECT_EQ(bar->m_rect.right, 340);
  EXPECT_EQ(own88->m_imageWidth, 8);
  // The map does have a hover picture, but a button with its own bitmap doesn't take it.
  EXPECT_EQ(own88->m_hoverStrip, nullptr);  // its looks are the drawn edges
  // Every button paints, from pictures smaller than the rectangles too.
  Canvas canvas(340, 50);
  map.DrawAll(&canvas.dc);
  for (int i = 0; i < map.Count(); ++i) map.Button(i)->DrawHover(&canvas.dc);

  // Without a plain picture nothing loads.
  skintest::WriteBytes(skin / L"empty.ini", "[Images]\r\nOver=" + over +
                                                "\r\n[Buttons]\r\nNumOfButtons=1\r\n01=88, 0, 0, 5, 5\r\n");
  CImageCommandMap none(&window);
  // The one button line is valid, so a count of 0 shows that the missing plain picture stops the
  // load before buttons are added.
  EXPECT_EQ(LoadImageCommandMapFromSkin(&none, L"empty.ini"), 0);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(LoadImageCommandMapFromSkin(&none, L"missing.ini"), 0);
}

TEST(SkinMemoryDC, InvertedCopyBackAndAPrinterDrawnStraight) {
  Canvas target(60, 40, RGB(255, 255, 255));
  // The buffer starts out in the target's background colour. Black makes untouched parts come back
  // white once inverted.
  target.dc.SetBkColor(RGB(0, 0, 0));
  {
    const RECT area = {10, 10, 50, 30};
    // The copy back to the target happens when dc goes out of scope, so the pixels are read after
    // the closing brace. Drawing uses the target's coordinates: the red square covers 10..29 in
    // both directions.
    CMyMemDC dc(&target.dc, &area);
    ASSERT_TRUE(dc.IsBuffered());
    dc.SetInvertFlag(true);
    dc.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
  }
  EXPECT_EQ(target.At(15, 15), RGB(0, 255, 255));    // red inverted
  EXPECT_EQ(target.At(40, 15), RGB(255, 255, 255));  // the black background inverted
  EXPECT_EQ(target.At(5, 5), RGB(255, 255, 255));    // outside
  {
    CMemDCEx dc(&target.dc, nullptr, true);  // the clip box, starting from the target's pixels
    EXPECT_EQ(dc.GetPixel(15, 15), RGB(0, 255, 255));
  }

  HDC printerDc = CreateDCW(L"WINSPOOL", L"Kaviro Test PostScript", nullptr, nullptr);
  if (!printerDc) GTEST_SKIP() << "no test printer in this prefix";
  CDC printer;
  printer.Attach(printerDc);
  // Marks the DC as printing. Both buffer classes must then hand out the printer's own handle
  // instead of a memory DC.
  printer.m_bPrinting = TRUE;
  const RECT area = {0, 0, 100, 100};
  {
    CMemDCEx ex(&printer, &area, false);
    EXPECT_FALSE(ex.IsBuffered());
    EXPECT_EQ(ex.GetSafeHdc(), printerDc);
  }
  {
    CMyMemDC my(&printer, &area);
    EXPECT_FALSE(my.IsBuffered());
    EXPECT_EQ(my.GetSafeHdc(), printerDc);
  }
  // Detached first, so that the CDC no longer holds the handle deleted next.
  printer.Detach();
  DeleteDC(printerDc);
}

TEST(HoverButton, AFiveStateStripAndThePictureShown) {
  MapWindow parent;
  CHoverButton button;
  ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 200, 100), &parent, 1));
  const COLORREF states[5] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(50, 0, 0)};
  // 250 columns hold five pictures of 50: x / 50 picks the state, so column 125 has the colour of
  // state 2. The button, created larger, is expected to shrink to one picture, 50 x 20.
  button.SetStrip(Picture(250, 20, [&](int x, int) { return states[x / 50]; }));
  RECT r;
  button.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 20);
  button.m_hover = TRUE;
  // m_hover is still set, so this also checks that pressed (2) goes before hover (1).
  EXPECT_EQ(button.PictureIndex(ODS_SELECTED), 2);
  EXPECT_EQ(button.PictureIndex(0), 1);
  Canvas canvas(50, 20);
  // A hand-filled structure lets DrawItem paint into the canvas without waiting for a WM_DRAWITEM.
  DRAWITEMSTRUCT item = {};
  item.hDC = canvas.hdc;
  item.itemState = ODS_SELECTED;
  button.DrawItem(&item);
  EXPECT_EQ(canvas.At(25, 10), states[2]);
  // A forced state goes before the item's own: ODS_SELECTED is still set, yet picture 4 is drawn.
  button.m_forcedState = 4;
  button.DrawItem(&item);
  EXPECT_EQ(canvas.At(25, 10), states[4]);
  // The tooltip relay before the button has a window makes nothing.
  CHoverButton windowless;
  MSG msg = {};
  msg.message = WM_MOUSEMOVE;
  windowless.PreTranslateMessage(&msg);
  EXPECT_EQ(windowless.m_toolTip.GetSafeHwnd(), nullptr);
}

// The parent of overlay buttons: counts the commands sent to it.
struct CountingParent : CWnd {
  CountingParent() {
    CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100, nullptr, nullptr);
  }
  ~CountingParent() override { DestroyWindow(); }
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    // Commands with other ids are swallowed without being counted, so a button under test must
    // carry 4242.
    if (LOWORD(wParam) == 4242) ++commands;
    return TRUE;
  }
  int commands = 0;
};

TEST(ScrollerDlg, AutoRepeatSendsAtThePressAndEveryScrollDelayWhileHeld) {
  const int kept = g_viewerPreferences.ScrollDelay;
  // 50 ms gives about ten repeats in the half second below. The old value is put back at the end
  // because other code reads the same preferences.
  g_viewerPreferences.ScrollDelay = 50;
  for (bool repeat : {true, false}) {
    CountingParent parent;
    CScrollerDlg button(&parent);
    button.m_commandId = 4242;
    button.m_autoRepeat = repeat;
    ASSERT_TRUE(button.Create(kTestTemplate, &parent));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // Checked right after SendMessage and before any Pump, so the first command has to come from
    // the press itself and not from a timer.
    EXPECT_EQ(parent.commands, repeat ? 1 : 0);
    const DWORD start = GetTickCount();
    // The unsigned subtraction stays right even if the tick count wraps around during the wait.
    while (GetTickCount() - start < 500) {
      Pump();
      Sleep(2);
    }
    const int held = parent.commands;
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(500, 500));  // released outside
    if (repeat) {
      // One command at the press and one every 50 ms for 500 ms make 11. One more or less is
      // allowed for timer jitter.
      EXPECT_NEAR(held, 1 + 500 / 50, 1);
      EXPECT_EQ(parent.commands, held);  // nothing at the release
    } else {
      EXPECT_EQ(held, 0);
      EXPECT_EQ(parent.commands, 1);  // once, at the release, even outside
    }
    button.DestroyWindow();
  }
  g_viewerPreferences.ScrollDelay = kept;
}

// A PNG with per-pixel alpha: an opaque red square in a half-transparent blue field.
void WriteAlphaPng(const std::wstring& path, int w, int h) {
  Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.SetPixel(x, y,
                       x >= 205 && x < 228 && y >= 4 && y < 27 ? Gdiplus::Color(255, 255, 0, 0)
                                                               : Gdiplus::Color(128, 0, 0, 255));
  UINT count = 0, size = 0;
  // The buffer is sized in bytes as reported here, not as count structures, because the strings
  // the entries point to are stored in the same block.
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i)
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) picture.Save(path.c_str(), &codecs[i].Clsid, nullptr);
}

TEST(ButtonDlg, ReactsOnlyInItsHotRectangleAndDrawsWithItsAlpha) {
  skintest::Folder folder;
  WriteAlphaPng(folder / L"normal.png", 240, 32);
  WriteAlphaPng(folder / L"pressed.png", 240, 32);
  CountingParent parent;
  CButtonDlg button(&parent);
  // The button is created with this id; it gets the counted one, 4242, only after Create has run.
  button.m_commandId = 40207;
  button.m_currentPath = button.m_normalPath = (folder / L"normal.png").c_str();
  button.m_pressedPath = (folder / L"pressed.png").c_str();
  ASSERT_TRUE(button.Create(kTestTemplate, &parent));
  // Counted as this test's command.
  button.m_commandId = 4242;
  EXPECT_EQ(button.m_hot.left, 205);
  EXPECT_EQ(button.m_hot.bottom, 27);
  RECT client;
  button.GetClientRect(&client);
  EXPECT_EQ(client.right, 240);  // the picture's size
  EXPECT_TRUE(button.GetExStyle() & WS_EX_LAYERED);
  // The hot rectangle runs from (205, 4) up to but not including (228, 27). The points test both
  // sides of its edges: 204 is out and 205 in, 227 is in and 228 out.
  struct Press {
    int x, y;
    int commands;
  } presses[] = {{100, 10, 0}, {204, 10, 0}, {205, 4, 1}, {227, 26, 1}, {228, 26, 0}, {210, 30, 0}};
  for (const Press& p : presses) {
    parent.commands = 0;
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(parent.commands, p.commands) << p.x << "," << p.y;
  }
  // A double click runs the press.
  parent.commands = 0;
  button.m_autoRepeat = TRUE;
  button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(210, 10));
  // With auto-repeat the command goes out at the press, so 1 before any release shows that the
  // double click was treated as one.
  EXPECT_EQ(parent.commands, 1);
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(210, 10));
  // The release stops the repeat that the double click started.
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 300) {
    Pump();
    Sleep(5);
  }
  EXPECT_EQ(parent.commands, 1);
  button.m_autoRepeat = FALSE;
  // The per-pixel-alpha picture as the window holds it, captured in-process.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 32);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  // A white ground gives the parts that the window leaves unpainted a known colour.
  PatBlt(memory, 0, 0, 240, 32, WHITENESS);
  const BOOL printed = PrintWindow(button.m_hWnd, memory, 0);
  kvgui::Image image;
  image.width = 240;
  image.height = 32;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 240; ++x) {
      const COLORREF c = GetPixel(memory, x, y);
      image.pixels.push_back(kvgui::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\skin-button-dlg-alpha.png");
  EXPECT_TRUE(printed);
  EXPECT_EQ(image.At(210, 10), kvgui::Rgb(255, 0, 0));  // opaque
  // Half-transparent blue: blended with what lies behind.
  const uint32_t field = image.At(50, 10);
  // Blue above red identifies the field. Below 255 it can't be the opaque colour, so the alpha of
  // 128 took effect.
  EXPECT_GT(field & 255, (field >> 16) & 255);
  EXPECT_LT(field & 255, 255u);
  button.DestroyWindow();
}

TEST(LabelEdit, KeepsItsColumnWhileMoved) {
  CountingParent parent;
  CLabelEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 30), &parent, 7));
  edit.m_left = 40;
  edit.m_width = 80;
  // Asks for left 5 and width 300, both of which must give way to m_left and m_width; top and
  // height are not held.
  edit.SetWindowPos(nullptr, 5, 50, 300, 22, SWP_NOZORDER);
  RECT r;
  edit.GetWindowRect(&r);
  // GetWindowRect gives screen coordinates, while m_left counts from the parent's client area.
  parent.ScreenToClient(&r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.right - r.left, 80);
  EXPECT_EQ(r.top, 50);  // the rest moves as asked
}

// The picture and config folders are static settings of CLoadingWnd, shared by every window. The
// destructor empties them before the members go, so no later test is pointed at a deleted folder.
struct LoadingFixture {
  LoadingFixture() {
    CreateDirectoryW((pictures / L"loading").c_str(), nullptr);
    // BMP bytes under .png names, with a different seed for each, so the seven pictures differ.
    for (int i = 1; i <= 7; ++i)
      skintest::WriteBytes(pictures / (L"loading\\loading" + std::to_wstring(i) + L".png"),
                           skintest::Bmp(40, 30, i));
    CLoadingWnd::PictureFolder() = pictures.path.c_str();
    CLoadingWnd::ConfigRoot() = config.path.c_str();
    parent.SetWindowPos(nullptr, 100, 100, 400, 300, SWP_NOZORDER);
  }
  ~LoadingFixture() {
    CLoadingWnd::PictureFolder().Empty();
    CLoadingWnd::ConfigRoot().Empty();
  }
  skintest::Folder pictures, config;
  MapWindow parent;
};

// Handles messages until the condition holds or the time passes.
bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD start = GetTickCount();
  // The condition is tested before the time, so a state already reached returns TRUE at once. Pump
  // delivers the timer ticks that most callers wait for.
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    Pump();
    Sleep(5);
  }
  return true;
}

TEST(LoadingWindow, SevenPicturesThenTheFirstAgainAndEscCloses) {
  LoadingFixture f;
  CLoadingWnd loading;
  ASSERT_TRUE(loading.Create(f.parent.m_hWnd));
  // Create already shows a picture, so the list starts with it; seven ticks make eight entries,
  // and the last one shows the wrap from 7 to 1.
  std::vector<int> shown = {loading.m_lastPicture};
  RECT r;
  loading.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, 400);
  for (int tick = 0; tick < 7; ++tick) {
    const int before = loading.m_frame;
    // Waits on the frame counter rather than for a fixed time, so the test does not depend on the
    // length of a tick.
    ASSERT_TRUE(PumpUntil([&] { return loading.m_frame != before; }, 2000));
    shown.push_back(loading.m_lastPicture);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1}));
  // The frame as drawn: the picture at the centre over the translucent panel.
  BITMAP info = {};
  ASSERT_EQ(GetObjectW(loading.m_lastFrame, sizeof(info), &info), int(sizeof(info)));
  EXPECT_EQ(info.bmWidth, 400);
  {
    // The frame as it went to the screen (premultiplied alpha), over white for a look.
    kvgui::Image image;
    image.width = info.bmWidth;
    image.height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    const auto* px = static_cast<const uint32_t*>(info.bmBits);
    for (int i = 0; i < image.width * image.height; ++i) {
      const uint32_t p = px[i], a = p >> 24;
      // The colours are already multiplied by alpha, so laying them over white just adds 255 - a.
      // The black panel at alpha 75 gives 0 + 180 = 180, and a clear corner gives 255.
      auto over = [&](int shift) { return int(((p >> shift) & 255) + (255 - a)); };
      image.pixels.push_back(kvgui::Rgb(over(16), over(8), over(0)));
    }
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\skin-loading-frame.png");
    EXPECT_EQ(image.At(2, 2), kvgui::Rgb(255, 255, 255));  // outside the rounded corner: clear
    const uint32_t panel = image.At(60, 10);               // the panel: black at alpha 75
    EXPECT_NEAR(int(panel & 255), 255 - 75, 3);
  }
  // Pump does not call PreTranslateMessage, so the key is handed to it directly.
  MSG esc = {loading.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(loading.PreTranslateMessage(&esc));
  EXPECT_FALSE(IsWindow(loading.m_hWnd));
}

TEST(LoadingWindow, TheMarkerClosesItAtTheFirstTick) {
  LoadingFixture f;
  ASSERT_TRUE(CLoadingWnd::WriteLoadingMarker());
  CLoadingWnd loading;
  ASSERT_TRUE(loading.Create(f.parent.m_hWnd));
  // Copied because the object may clear m_hWnd when its window goes, and the wait below needs the
  // old handle.
  const HWND hwnd = loading.m_hWnd;
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 1000));
  EXPECT_FALSE(CLoadingWnd::LoadingMarkerExists());
  // A marker that can't be deleted (held open) keeps the window, and is tried again.
  ASSERT_TRUE(CLoadingWnd::WriteLoadingMarker());
  // Sharing for reading but not for deletion makes any attempt to delete the marker fail while
  // this handle is open.
  HANDLE held = CreateFileW(CLoadingWnd::MarkerPath(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  CLoadingWnd kept;
  ASSERT_TRUE(kept.Create(f.parent.m_hWnd));
  const HWND keptWnd = kept.m_hWnd;
  // The condition is never true, so this simply handles messages for 500 ms.
  PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(IsWindow(keptWnd));
  CloseHandle(held);
  // With the handle closed, a later tick can delete the marker, and that closes the window.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(keptWnd); }, 1000));
}

TEST(LoadingWindow, AHundredCyclesLeaveTheGdiAndUserObjectsAsTheyWere) {
  LoadingFixture f;
  {
    // One cycle before counting, so that objects created once and then kept are not taken for a
    // leak.
    CLoadingWnd first;
    first.Create(f.parent.m_hWnd);
  }  // what the system makes once
  const unsigned long gdi = GdiObjectCount();
  const DWORD user = UserObjectCount();
  for (int i = 0; i < 100; ++i) {
    CLoadingWnd loading;
    ASSERT_TRUE(loading.Create(f.parent.m_hWnd));
    // Closes the window the way a user does. One object lost per cycle would raise the count by
    // 100.
    MSG esc = {loading.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
    loading.PreTranslateMessage(&esc);
  }
  // Handles what the closed windows left in the queue before the objects are counted.
  Pump();
  EXPECT_EQ(GdiObjectCount(), gdi);
  EXPECT_EQ(UserObjectCount(), user);
}

TEST(LoadingWindow, TheShippedPicturesDecode) {
  LoadingFixture f;
  // Replaces the fixture's generated pictures with the program's own; the fixture's destructor
  // still clears the setting.
  CLoadingWnd::PictureFolder() = (std::wstring(KAVIRO_SHIPPED_SKIN) + L"\\..\\..\\resources").c_str();
  for (int mode : {0, 1}) {
    CLoadingWnd loading;
    loading.m_mode = mode;
    ASSERT_TRUE(loading.Create(f.parent.m_hWnd));
    // 1 means that the first picture was decoded; the next test gets 0 for one that was not.
    EXPECT_EQ(loading.m_lastPicture, 1) << mode;
  }
}

TEST(LoadingWindow, APictureThatDoesNotDecodeLeavesThePanelAlone) {
  LoadingFixture f;
  // Overwrites the first of the pictures the fixture has just written, so the file exists but
  // can't be decoded.
  skintest::WriteBytes(f.pictures / L"loading\\loading1.png", "not a picture");
  const unsigned long before = GdiObjectCount();
  {
    CLoadingWnd loading;
    ASSERT_TRUE(loading.Create(f.parent.m_hWnd));
    EXPECT_EQ(loading.m_lastPicture, 0);
    loading.DestroyWindow();
  }
  // Compared after the window is destroyed and its object gone, so a bitmap or stream left by the
  // failed decode would show if it held a GDI object.
  EXPECT_EQ(GdiObjectCount(), before);
}

}  // namespace
