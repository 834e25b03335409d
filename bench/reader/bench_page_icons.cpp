// The page icons' costs (windows build, under Wine).
//
//   wine bench_page_icons.exe [SCROLLS]
// Opens a reader frame over a 100-page book at 200 %, inserts 500 icons (five on each page),
// then scrolls the page window by 20 pixels SCROLLS times (200 by default), down and up: each
// scroll moves the windows of the icons on the shown page. Then writes and reads
// "icondatas.dat" of the 500 icons 20 times each: the file alone (its bytes written beside and
// put in place; read and parsed) and the page window's whole load (the file with the 500 icon
// windows made). Prints the medians (targets: a scroll within 2 ms, saving and loading the file
// under 20 ms each).
#include <windows.h>

#include <objbase.h>

#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "book/CPDFBook.h"
#include "engine/core/base/RefCountLock.h"
#include "platform/mfc/window/CWinApp.h"
#include "reader/CFullScreenFrame.h"
#include "reader/ReaderFrameParts.h"
#include "reader/rules/IconDataRules.h"
#include "services/files/FileUtils.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/MessagePump.h"

namespace {

using Clock = std::chrono::steady_clock;

class Parts : public ReaderFrameParts {
public:
  CFullScreenTool* MakeTopBar(CFullScreenFrame*, const CString&, int) override { return nullptr; }
  CFullScreenBottomTool* MakeBottomBar(CFullScreenFrame*, const CString&, int) override { return nullptr; }
};

std::wstring WriteBook(int pages) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    pdf.object(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>");
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"bench_page_icons.pdf";
  std::ofstream(path.c_str(), std::ios::binary) << pdf.finishClassic("/Root 1 0 R");
  return path;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int scrolls = argc > 1 ? std::max(_wtoi(argv[1]), 1) : 200;
  createRefCountLock();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  CWinApp app(L"bench_page_icons");
  Parts parts;
  SetReaderFrameParts(&parts);
  g_strCurrentBookKey = L"bench_page_icons";
  const CString config = GetConfigFolder();
  CPDFBook* book = CPDFBook::Create();
  if (book->Open(WriteBook(100).c_str()) != 1) return 1;
  book->SetViewMode(1);
  auto* frame = new CFullScreenFrame;
  frame->m_bEndsApplication = false;
  if (!frame->Create(nullptr, book, L"", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1280, 900})) return 1;
  PumpMessages();
  CFullScreenWnd& page = frame->m_wndPage;
  page.ZoomTo(200);
  PumpMessages();

  const auto scrollTimes = [&](int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
      const int dy = (i / 10) % 2 ? -20 : 20;
      const auto s0 = Clock::now();
      page.ScrollTo(page.scrollX, page.scrollY + dy);
      times.push_back(Ms(s0));
      PumpMessages();
    }
    return times;
  };
  book->TurnToPage(50);
  PumpMessages();
  const std::vector<double> bare = scrollTimes(scrolls);

  if (argc > 2) {
    // What one icon window costs: its picture read, its tip made, the whole icon made.
    const CString picture = CIconData().GetIconImagePath();
    std::vector<double> pictures, tips, wholes;
    for (int i = 0; i < 30; ++i) {
      auto s0 = Clock::now();
      delete Gdiplus::Bitmap::FromFile(picture);
      pictures.push_back(Ms(s0));
      s0 = Clock::now();
      auto* tip = new CSkinTooltip(L"tip", 300, 300, &page);
      tip->Create(CSkinTooltip::kTemplateId, &page);
      tips.push_back(Ms(s0));
      tip->DestroyWindow();
      delete tip;
      s0 = Clock::now();
      auto* icon = new CSkinDlgEx(L"icon", picture, 300, 300, &page);
      icon->Create(&page);
      wholes.push_back(Ms(s0));
      icon->DestroyWindow();
      PumpMessages();
    }
    std::printf("one icon: picture read %.2f ms, tip made %.2f ms, the whole icon made %.2f ms\n",
                Median(pictures), Median(tips), Median(wholes));
  }

  // Five icons on each page: inserted on the page shown, then turned to the next.
  const auto t0 = Clock::now();
  for (int p = 1; p <= 100; ++p) {
    book->TurnToPage(p);
    for (int i = 0; i < 5; ++i)
      page.InsertIcon(L"icon", i % 2 ? 1 : 3, (L"C:\\b" + std::to_wstring(p * 10 + i) + L".dat").c_str(),
                      200 + 100 * i, 150 + 80 * i);
  }
  const double insertMs = Ms(t0);
  book->TurnToPage(50);
  PumpMessages();
  page.UpdateIconWindows();
  int shown = 0;
  for (const CIconData& icon : page.icons)
    if (icon.window && icon.window->IsWindowVisible()) ++shown;

  const std::vector<double> times = scrollTimes(scrolls);
  // The icons' share: the windows moved alone, as a scroll at the recorded zoom moves them.
  std::vector<double> moves;
  for (int i = 0; i < scrolls; ++i) {
    page.scrollY += (i / 10) % 2 ? -20 : 20;
    const auto s0 = Clock::now();
    page.UpdateIconWindows();
    moves.push_back(Ms(s0));
    PumpMessages();
  }
  // The walk over the icons alone: every window hidden (the layers off), none moved.
  page.layersActive = 0;
  page.UpdateIconWindows();
  std::vector<double> walks;
  for (int i = 0; i < scrolls; ++i) {
    const auto s0 = Clock::now();
    page.UpdateIconWindows();
    walks.push_back(Ms(s0));
  }
  page.layersActive = 1;
  page.UpdateIconWindows();
  std::printf("the walk over 500 icons without moving any: median %.3f ms\n", Median(walks));
  std::printf(
      "%zu icons on 100 pages, %d shown at 200 %%: %d scrolls of 20 pixels median %.3f ms, slowest %.3f ms, "
      "the same scrolls without icons median %.3f ms; the icon windows moved alone median %.3f ms, slowest "
      "%.3f ms (target: within 2 ms); the 500 inserted in %.0f ms\n",
      page.icons.size(), shown, scrolls, Median(times), *std::max_element(times.begin(), times.end()),
      Median(bare), Median(moves), *std::max_element(moves.begin(), moves.end()), insertMs);

  std::vector<double> saves, fileLoads, windowLoads;
  for (int round = 0; round < 20; ++round) {
    auto s0 = Clock::now();
    page.SaveIconData();
    saves.push_back(Ms(s0));
    s0 = Clock::now();
    HANDLE file = CreateFileW(config + L"icondatas.dat", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    std::vector<uint8_t> bytes(size_t(size.QuadPart));
    DWORD got = 0;
    ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(file);
    const auto read = kv::reader::ReadIconData(bytes.data(), bytes.size());
    fileLoads.push_back(Ms(s0));
    if (read.icons.size() != 500) std::printf("read %zu icons\n", read.icons.size());
    if (round < 3) {
      s0 = Clock::now();
      page.LoadIconData();
      windowLoads.push_back(Ms(s0));
      PumpMessages();
    }
  }
  std::printf(
      "icondatas.dat of 500 icons: save median %.2f ms, read and parse median %.2f ms (target: under 20 ms "
      "each); the page window's whole load with its 500 windows median %.0f ms\n",
      Median(saves), Median(fileLoads), Median(windowLoads));

  frame->DestroyWindow();
  PumpMessages();
  delete book;
  DeleteFolderTree(config);
  RemoveDirectoryW(config);
  SetReaderFrameParts(nullptr);
  return 0;
}
