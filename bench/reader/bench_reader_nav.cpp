// The reader's ways around a book, timed (windows build, under Wine).
//
//   wine bench_reader_nav.exe --drag [STEPS]
// Opens a page player's frame (mode 4) with its scroll bar over a 40-page book at 400 % in one
// column and drags the bar's thumb STEPS times (400 by default), a few pixels each: every step
// tracks, tells the page window and scrolls it, whose paint follows. Beside each step the page
// window alone scrolls by the same distance. Prints both medians and their difference, the bar's
// share of a step (the target: under 1 ms).
//
//   wine bench_reader_nav.exe --region [ROUNDS]
// Builds the quick bar's window region from its tallest unfolded picture (174 x 624, drawn beside
// the program by tools/gen/skin_pictures.py) ROUNDS times (200 by default), and beside it only
// reads the picture's pixels. Prints both medians and their ratio (the target: at most 3).
#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "book/CPDFBook.h"
#include "engine/core/base/RefCountLock.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/CFloatingDlg.h"
#include "reader/CFullScreenFrame.h"
#include "reader/CFullScreenScrollBar.h"
#include "reader/CFullScreenWnd.h"
#include "reader/ReaderFrameParts.h"
#include "shell/AppFolders.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/MessagePump.h"

namespace {

using Clock = std::chrono::steady_clock;

// A book of that many grey pages, written to the temporary folder.
std::wstring WriteBook(int pages) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    pdf.object(3 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents " +
                              std::to_string(4 + 2 * i) + " 0 R >>");
    pdf.stream(4 + 2 * i, "", std::to_string(0.3 + 0.01 * (i % 50)) + " g 0 0 600 800 re f");
  }
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"bench_reader_nav.pdf";
  std::ofstream(path.c_str(), std::ios::binary) << pdf.finishClassic("/Root 1 0 R");
  return path;
}

int RunDrag(int steps) {
  CWinApp app{L"bench_reader_nav"};
  createRefCountLock();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CPDFBook* book = CPDFBook::Create();
  if (book->Open(WriteBook(40).c_str()) != 1) return 1;
  book->SetViewMode(kViewModeOneColumn);
  auto* frame = new CFullScreenFrame;
  frame->m_bEndsApplication = false;
  frame->m_nMode = 4;
  frame->m_bWantsScrollBar = 1;
  if (!frame->Create(nullptr, book, L"", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1280, 900})) return 1;
  PumpMessages();
  auto* page = static_cast<CFullScreenWnd*>(frame->GetPageWindow());
  page->ZoomTo(400);
  page->UpdateOverlayButtons();
  PumpMessages();
  CFullScreenScrollBar* bar = frame->m_pScrollBar;
  if (!bar || !bar->m_hWnd || bar->Geometry().travel <= 0) {
    std::printf("no scroll bar to drag\n");
    return 1;
  }
  const int start = bar->ThumbPos() + bar->Geometry().thumbLength / 2;
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, start));
  std::vector<double> drag, alone;
  int y = start;
  for (int i = 0; i < steps; ++i) {
    y += (i / 50) % 2 ? -3 : 3;
    const int before = page->scrollY;
    auto t0 = Clock::now();
    bar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, y));
    drag.push_back(Ms(t0));
    const int moved = page->scrollY - before;
    // The page window alone over the same distance, there and back.
    t0 = Clock::now();
    page->ScrollTo(page->scrollX, page->scrollY - moved);
    alone.push_back(Ms(t0));
    page->ScrollTo(page->scrollX, page->scrollY + moved);
    PumpMessages();
  }
  bar->SendMessage(WM_LBUTTONUP, 0, 0);
  const double d = Median(drag), a = Median(alone);
  std::printf(
      "scroll-bar drag step over a %ld-pixel column (%d steps): median %.3f ms; the page window alone over "
      "the same distance: median %.3f ms; the bar's share %.3f ms (target: under 1 ms)\n",
      book->GetLaidOutSize().cy, steps, d, a, d - a);
  frame->DestroyWindow();
  PumpMessages();
  delete book;
  return d - a < 1 ? 0 : 2;
}

int RunRegion(int rounds) {
  const CString path = GetResourcesFolder() + L"Quick\\btn_plusmenu_on624.bmp";
  HBITMAP picture =
      HBITMAP(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!picture) {
    std::printf("the quick bar's pictures are missing beside the program\n");
    return 1;
  }
  BITMAP info = {};
  ::GetObjectW(picture, sizeof(info), &info);
  const int width = info.bmWidth, height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<double> region, read;
  DWORD rects = 0;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, picture, 0, UINT(height), pixels.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    read.push_back(Ms(t0));
    t0 = Clock::now();
    HRGN made = CFloatingDlg::RegionFromBitmap(picture, 0);
    region.push_back(Ms(t0));
    if (made) {
      rects = ::GetRegionData(made, 0, nullptr);
      ::DeleteObject(made);
    }
  }
  ::DeleteObject(picture);
  const double r = Median(region), p = Median(read);
  std::printf(
      "quick bar region from a %d x %d picture (%d rounds): median %.3f ms; reading its pixels alone: median "
      "%.3f ms; ratio %.2f (target: at most 3); region data %lu bytes\n",
      width, height, rounds, r, p, p > 0 ? r / p : 0.0, rects);
  return p > 0 && r / p <= 3 ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int count = argc > 2 ? _wtoi(argv[2]) : 0;
  if (argc > 1 && std::wstring(argv[1]) == L"--drag") return RunDrag(count > 0 ? count : 400);
  if (argc > 1 && std::wstring(argv[1]) == L"--region") return RunRegion(count > 0 ? count : 200);
  std::printf("usage: bench_reader_nav --drag [STEPS] | --region [ROUNDS]\n");
  return 2;
}
