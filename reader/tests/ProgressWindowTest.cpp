// The progress window's skinned look under Wine: the built-in pictures, the bar growing, Cancel
// offered only to work that can stop, and a press on it reaching the work (screenshots in
// build/windows/screenshots).
#include <gtest/gtest.h>

#include "GuiHarness.h"
#include "reader/ProgressWindow.h"
#include "reader/skin/CImageCommandMap.h"
#include "reader/skin/SkinFiles.h"
#include "shell/AppGlobals.h"
#include "tests/support/GdiObjectCount.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

struct Skinned {
  Skinned() { gProgressSkinned = 1; }
  ~Skinned() { gProgressSkinned = 0; }
};

// The window as drawn, from its own paint (an X server without a compositor may show a layered
// window otherwise than Windows does).
kvgui::Image Drawn(CProgressDlg* window) {
  RECT r;
  window->GetClientRect(&r);
  kvgui::Image image;
  image.width = r.right;
  image.height = r.bottom;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  PrintWindow(window->m_hWnd, memory, PW_CLIENTONLY);
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x) {
      const COLORREF c = GetPixel(memory, x, y);
      image.pixels.push_back(kvgui::Rgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return image;
}

void Save(const kvgui::Image& image, const wchar_t* name) {
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
}

const uint32_t kFilled = kvgui::Rgb(64, 132, 196), kTrack = kvgui::Rgb(28, 40, 56);

TEST(SkinnedProgressWindow, TheBuiltInLookWithItsBarAndCancel) {
  Skinned on;
  CProgressDlg* window = OpenProgressWindow(nullptr, L"Fetching the book", true);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->skinned);
  // The program's resource 229 (drawn at build time) is the background.
  HBITMAP resource = static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(229), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(resource, nullptr);
  DeleteObject(resource);
  RECT r;
  window->GetClientRect(&r);
  EXPECT_EQ(r.right, 340);  // the window takes the picture's size
  EXPECT_EQ(r.bottom, 50);
  EXPECT_TRUE(window->GetExStyle() & WS_EX_LAYERED);
  SetProgressMessage(window, L"book.pdf: 120 KB of 360 KB");
  Pump();

  // 1 % shows the empty bar, 2 % its first 2 % (6 of 300 columns), 1 of 3 a third.
  struct Step {
    long long done, total;
    int percent, filled;
  } steps[] = {{1, 100, 1, 0}, {2, 100, 2, 6}, {1, 3, 33, 99}, {5, 3, 100, 300}};
  for (const Step& s : steps) {
    EXPECT_TRUE(window->SetProgress(s.done, s.total));
    EXPECT_EQ(window->percent, s.percent);
    const kvgui::Image image = Drawn(window);
    if (s.percent == 33) Save(image, L"skin-progress-builtin-33.png");
    EXPECT_EQ(image.At(10, 24), kFilled);  // the picture's first column shows the filled colour
    if (s.filled > 1) EXPECT_EQ(image.At(10 + s.filled - 1, 24), kFilled) << s.percent;
    if (s.filled < 300) EXPECT_EQ(image.At(10 + s.filled + 1, 24), kTrack) << s.percent;
  }
  // Cancel, pressed and released over it, reaches the work.
  CImageCommandButton* cancel = window->map->FindButton(WM_COMMAND, CProgressDlg::kCancelId);
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->m_visible);
  window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(328, 22));
  window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(328, 22));
  EXPECT_FALSE(window->SetProgress(50, 100));
  EXPECT_TRUE(IsProgressCancelled(window));
  CloseProgressWindow(window);
}

TEST(SkinnedProgressWindow, WorkThatCannotStopShowsNoCancelUntilShowCloseButton) {
  Skinned on;
  CProgressDlg* window = OpenProgressWindow(nullptr, L"Opening the book", false);
  ASSERT_NE(window, nullptr);
  Pump();
  CImageCommandButton* cancel = window->map->FindButton(WM_COMMAND, CProgressDlg::kCancelId);
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(cancel->m_visible);
  kvgui::Image image = Drawn(window);
  Save(image, L"skin-progress-builtin-not-cancellable.png");
  EXPECT_EQ(image.At(322, 16), kvgui::Rgb(52, 72, 96));  // the cleared look: panel, no button
  // A press there is no button's: it drags the window (the caption press taken from the queue
  // before a move loop starts).
  window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(328, 22));
  MSG drag = {};
  ASSERT_TRUE(PeekMessageW(&drag, window->m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
  EXPECT_EQ(drag.wParam, WPARAM(HTCAPTION));
  window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(328, 22));
  EXPECT_FALSE(window->cancelled);
  window->ShowCloseButton(L"Close");
  EXPECT_TRUE(window->cancellable);
  EXPECT_TRUE(cancel->m_visible);
  image = Drawn(window);
  EXPECT_EQ(image.At(322, 16), kvgui::Rgb(72, 96, 124));
  CloseProgressWindow(window);
}

// The current skin kept and put back.
struct SkinKept {
  SkinKept() : folder(gSkinFolder), file(gSkinFile) {}
  ~SkinKept() {
    gSkinFolder = folder;
    gSkinFile = file;
  }
  CString folder, file;
};

TEST(SkinnedProgressWindow, TheShippedProgressBoxOrTheBuiltInLook) {
  SkinKept kept;
  gSkinFolder = KAVIRO_SHIPPED_SKIN;
  gSkinFile = L"TavroReader.skn";
  CProgressDlg* window = OpenProgressWindow(nullptr, L"Fetching the book", true);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->skinned);  // the skin's progress box turns the look on
  EXPECT_EQ(window->progressSkinFile, CString(L"ProgressBox.ini"));
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(window->m_hWnd, &key, &alpha, &flags));
  EXPECT_EQ(key, RGB(0, 255, 0));
  EXPECT_EQ(alpha, 96 * 255 / 100);  // its [View] "Transparency" of 96
  EXPECT_EQ(flags, DWORD(LWA_COLORKEY | LWA_ALPHA));
  CImageCommandButton* title = window->map->FindButton(WM_COMMAND, CProgressDlg::kTitleId);
  CImageCommandButton* message = window->map->FindButton(WM_COMMAND, CProgressDlg::kMessageId);
  ASSERT_TRUE(title && message);
  EXPECT_EQ(title->m_textColor, RGB(255, 255, 255));
  EXPECT_EQ(message->m_textColor, RGB(200, 200, 200));
  EXPECT_TRUE(title->m_bold);
  EXPECT_EQ(title->m_caption, CString(L"Fetching the book"));
  SetProgressMessage(window, L"book.pdf: 200 KB of 360 KB");
  SetProgressPosition(window, 200, 360);
  const kvgui::Image image = Drawn(window);
  Save(image, L"skin-progress-shipped-55.png");
  {
    // And on the screen, as a person sees it, once the screen has caught up (a loaded machine
    // shows the window some time after it was drawn).
    kvgui::Image screen;
    for (int tries = 0; tries < 40; ++tries) {
      ASSERT_TRUE(kvgui::Capture(window->m_hWnd, true, screen));
      if (screen.At(60, 10) == image.At(60, 10)) break;
      Pump();
      Sleep(50);
    }
    Save(screen, L"skin-progress-shipped-screen.png");
    EXPECT_EQ(screen.At(60, 10), image.At(60, 10));
  }
  EXPECT_EQ(image.At(12 + 296 * 55 / 100 - 1, 25), kvgui::Rgb(64, 132, 196));  // the shipped accent, filled
  EXPECT_EQ(image.At(12 + 296 * 55 / 100 + 2, 25), kvgui::Rgb(30, 42, 58));
  CloseProgressWindow(window);

  // A progress box whose plain picture is missing gives the built-in look.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"kv_progress_broken_skin";
  CreateDirectoryW(folder.c_str(), nullptr);
  auto write = [&](const wchar_t* name, const char* text) {
    HANDLE f =
        CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, text, DWORD(strlen(text)), &written, nullptr);
    CloseHandle(f);
  };
  write(L"Broken.skn", "[Skin]\r\nProgressBox=Box.ini\r\n");
  write(L"Box.ini",
        "[Images]\r\nPlain=00000000000000000000000000000000.bmp\r\n[View]\r\nTransparency=500\r\n");
  gSkinFolder = folder.c_str();
  gSkinFile = L"Broken.skn";
  window = OpenProgressWindow(nullptr, L"Fetching the book", true);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->skinned);
  EXPECT_EQ(window->m_bitmapWidth, 340);
  EXPECT_EQ(Drawn(window).At(170, 10), kvgui::Rgb(52, 72, 96));  // the built-in panel
  CloseProgressWindow(window);
  // A skin without a progress box, in a program that did not turn the look on: plain.
  write(L"Plain.skn", "[String]\r\n");
  gSkinFile = L"Plain.skn";
  window = OpenProgressWindow(nullptr, L"Fetching the book", true);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->skinned);
  EXPECT_TRUE(window->button.IsWindowVisible());
  CloseProgressWindow(window);
  for (const wchar_t* name : {L"Broken.skn", L"Box.ini", L"Plain.skn"})
    DeleteFileW((folder + L"\\" + name).c_str());
  RemoveDirectoryW(folder.c_str());
}

TEST(SkinnedProgressWindow, TwoHundredWindowsLeaveTheGdiObjectsAsTheyWere) {
  Skinned on;
  // One window first, so that what the system makes once (fonts, classes) is made.
  CloseProgressWindow(OpenProgressWindow(nullptr, L"", true));
  const unsigned long before = GdiObjectCount();
  for (int i = 0; i < 200; ++i) {
    CProgressDlg* window = OpenProgressWindow(nullptr, L"Again", i % 2 == 0);
    ASSERT_NE(window, nullptr);
    SetProgressPosition(window, i, 200);
    CloseProgressWindow(window);
  }
  EXPECT_EQ(GdiObjectCount(), before);
}

}  // namespace

namespace {

// The window on the screen while its thread is busy with work that only reports progress (as a
// download on the interface thread): the screen is read from another thread.
TEST(SkinnedProgressWindow, ShowsOnTheScreenWhileItsThreadIsBusy) {
  Skinned on;
  CProgressDlg* window = OpenProgressWindow(nullptr, L"Fetching the book", true);
  ASSERT_NE(window, nullptr);
  struct Shot {
    HWND window;
    kvgui::Image image;
    bool ok = false;
  } shot = {window->m_hWnd, {}};
  HANDLE reader = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* s = static_cast<Shot*>(p);
        Sleep(1200);
        s->ok = kvgui::Capture(s->window, true, s->image);
        return 0;
      },
      &shot, 0, nullptr);
  for (int i = 0; i <= 100 && WaitForSingleObject(reader, 0) == WAIT_TIMEOUT; ++i) {
    SetProgressPosition(window, i, 100);
    Sleep(30);
  }
  WaitForSingleObject(reader, INFINITE);
  CloseHandle(reader);
  ASSERT_TRUE(shot.ok);
  Save(shot.image, L"skin-progress-busy-thread-screen.png");
  EXPECT_EQ(shot.image.At(170, 10), kvgui::Rgb(52, 72, 96));  // the built-in panel
  CloseProgressWindow(window);
}

}  // namespace

namespace {

struct ModalRun {
  bool pressCancel = false;
  bool sawWindow = false, visibleAtStart = false, hiddenAfterCancel = false, progressAfterCancel = true;
  bool parentDisabled = false;
  HWND parent = nullptr;
};

int ModalWorker(void* job, CProgressDlg* window) {
  auto* run = static_cast<ModalRun*>(job);
  run->sawWindow = window && window->m_hWnd;
  run->visibleAtStart = window->IsWindowVisible() != FALSE;
  run->parentDisabled = run->parent && !IsWindowEnabled(run->parent);
  for (int i = 1; i <= 10; ++i) {
    if (run->pressCancel && i == 5) {
      // A press and release on the Cancel picture, as the mouse gives them.
      window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(328, 22));
      window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(328, 22));
    }
    if (!window->SetProgress(i, 10)) {
      run->progressAfterCancel = false;
      run->hiddenAfterCancel = !window->IsWindowVisible();
      break;
    }
  }
  return 42;
}

TEST(SkinnedProgressWindow, TheModalRunAnswersTheWorkersResultOrTheCancelAfterTheWorkerReturned) {
  Skinned on;
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
  ModalRun done;
  done.parent = parent;
  EXPECT_EQ(RunProgressWindow(L"Copying", ModalWorker, &done, parent), 42);
  EXPECT_TRUE(done.sawWindow);
  EXPECT_TRUE(done.visibleAtStart);
  EXPECT_TRUE(done.parentDisabled);
  EXPECT_TRUE(done.progressAfterCancel);
  EXPECT_TRUE(IsWindowEnabled(parent));

  ModalRun cancelled;
  cancelled.parent = parent;
  cancelled.pressCancel = true;
  EXPECT_EQ(RunProgressWindow(L"Copying", ModalWorker, &cancelled, parent), -1);
  EXPECT_FALSE(cancelled.progressAfterCancel);  // SetProgress answers false from the cancel on
  EXPECT_TRUE(cancelled.hiddenAfterCancel);     // and the window went at once
  EXPECT_TRUE(IsWindowEnabled(parent));
  DestroyWindow(parent);
}

}  // namespace

namespace {

TEST(SkinnedProgressWindow, TheSamePercentageRepositionsOnceAndWorkThatCannotStopPumpsNothing) {
  Skinned on;
  HWND anchor = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
  CProgressDlg* window = OpenProgressWindow(nullptr, L"", false);
  ASSERT_NE(window, nullptr);
  AnchorProgressWindow(window, anchor, 1, 1);
  RECT r;
  window->GetWindowRect(&r);
  EXPECT_EQ(r.left, 100);
  window->SetProgress(10, 100);
  // The anchor moves: the same percentage again leaves the window, a new one follows.
  SetWindowPos(anchor, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  window->SetProgress(10, 100);
  window->GetWindowRect(&r);
  EXPECT_EQ(r.left, 100);
  window->SetProgress(11, 100);
  window->GetWindowRect(&r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
  // Not cancellable: the queue is left alone.
  PostMessageW(window->m_hWnd, WM_COMMAND, CProgressDlg::kCancelId, 0);
  window->SetProgress(50, 100);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, window->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_FALSE(window->cancelled);
  CloseProgressWindow(window);
  DestroyWindow(anchor);
}

}  // namespace
