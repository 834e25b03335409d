// The skinned windows' costs (windows build, under Wine).
//
//   wine bench_skin_windows.exe --copy [MB]
// Copies a file of MB megabytes (200 by default, made once in the temporary folder) in 64 KB
// blocks five times through RunProgressWindow with the skinned look, calling SetProgress after
// every block, and five times without a window, taking turns at going first, each copy's pages
// written to the disk before the next starts (not timed). Prints the median times
// and the window's share: (with - without) / without (the target is at most 2 %), and where the
// window's time went: before the work, in SetProgress, after it.
//
//   wine bench_skin_windows.exe --loading [SECONDS]
// Runs the loading window over a 1280 x 1024 parent for SECONDS (10 by default) with pictures of
// its own size and prints the process's CPU time over that time as a share of one core (the
// target is at most 10 %).
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "reader/ProgressWindow.h"
#include "reader/skin/CHoverButton.h"
#include "shell/AppGlobals.h"

namespace {

using Clock = std::chrono::steady_clock;

const DWORD kBlock = 64 * 1024;

std::wstring TempFile(const wchar_t* name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name;
}

bool MakeSource(const std::wstring& path, long long bytes) {
  WIN32_FILE_ATTRIBUTE_DATA a = {};
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a) &&
      ((long long)a.nFileSizeHigh << 32 | a.nFileSizeLow) == bytes)
    return true;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::vector<char> block(kBlock);
  for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7);
  for (long long done = 0; done < bytes; done += kBlock) {
    DWORD written = 0;
    WriteFile(f, block.data(), DWORD(std::min<long long>(kBlock, bytes - done)), &written, nullptr);
  }
  CloseHandle(f);
  return true;
}

struct CopyJob {
  std::wstring from, to;
  long long total = 0;
  double reporting = 0;            // milliseconds spent in SetProgress
  Clock::time_point began, ended;  // the worker's run
};

int Copy(void* p, CProgressDlg* window) {
  auto* job = static_cast<CopyJob*>(p);
  job->began = Clock::now();
  HANDLE in =
      CreateFileW(job->from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(job->to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::vector<char> block(kBlock);
  long long done = 0;
  DWORD read = 0;
  while (ReadFile(in, block.data(), kBlock, &read, nullptr) && read > 0) {
    DWORD written = 0;
    WriteFile(out, block.data(), read, &written, nullptr);
    done += read;
    if (window) {
      const auto t0 = Clock::now();
      const bool go = window->SetProgress(done, job->total);
      job->reporting += Ms(t0);
      if (!go) break;
    }
  }
  CloseHandle(in);
  CloseHandle(out);
  job->ended = Clock::now();
  return int(done >> 20);
}

int RunCopy(int megabytes) {
  CopyJob job;
  job.from = TempFile(L"kv_bench_progress_source.bin");
  job.to = TempFile(L"kv_bench_progress_copy.bin");
  job.total = (long long)megabytes << 20;
  if (!MakeSource(job.from, job.total)) return 1;
  gProgressSkinned = 1;
  std::vector<double> with, without, reporting, before, after, working;
  // Each copy's written pages go to the disk before the next copy starts (not timed), so that no
  // copy waits for the one before; the two kinds take turns at going first.
  const auto settle = [&job] {
    HANDLE written = CreateFileW(job.to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (written != INVALID_HANDLE_VALUE) {
      FlushFileBuffers(written);
      CloseHandle(written);
    }
    Sleep(200);
  };
  for (int run = 0; run < 10; ++run) {
    settle();
    if ((run + run / 2) % 2 == 0) {
      const auto t0 = Clock::now();
      Copy(&job, nullptr);
      without.push_back(Ms(t0));
      continue;
    }
    const auto t0 = Clock::now();
    job.reporting = 0;
    RunProgressWindow(L"Copying", Copy, &job, nullptr);
    with.push_back(Ms(t0));
    reporting.push_back(job.reporting);
    before.push_back(std::chrono::duration<double, std::milli>(job.began - t0).count());
    after.push_back(std::chrono::duration<double, std::milli>(Clock::now() - job.ended).count());
    working.push_back(std::chrono::duration<double, std::milli>(job.ended - job.began).count());
  }
  DeleteFileW(job.to.c_str());
  // What opening and closing the window alone takes, of the difference.
  std::vector<double> opened;
  for (int round = 0; round < 3; ++round) {
    const auto t0 = Clock::now();
    CloseProgressWindow(OpenProgressWindow(nullptr, L"Copying", true));
    opened.push_back(Ms(t0));
  }
  std::printf("opening and closing the window alone: %.1f ms\n", Median(opened));
  const double w = Median(with), wo = Median(without);
  std::printf("copy %d MB in 64 KB blocks: without a window %.1f ms, with the skinned window %.1f ms\n",
              megabytes, wo, w);
  std::printf(
      "window share %.2f %% (target at most 2 %%); with the window: %.1f ms before the work, the work "
      "%.1f ms (%.1f ms of it in SetProgress), %.1f ms after it\n",
      (w - wo) / wo * 100.0, Median(before), Median(working), Median(reporting), Median(after));
  return 0;
}

double CpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ms = [](FILETIME t) {
    return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

int RunLoading(int seconds) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  // Seven pictures of a plausible size beside the program's own folder.
  const std::wstring folder = TempFile(L"kv_bench_loading");
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\loading").c_str(), nullptr);
  CLSID png = {};
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i)
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) png = codecs[i].Clsid;
  for (int i = 1; i <= 7; ++i) {
    Gdiplus::Bitmap picture(160, 160, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&picture);
    g.Clear(Gdiplus::Color(0, 0, 0, 0));
    Gdiplus::SolidBrush brush(Gdiplus::Color(220, 64, 132, 196));
    g.FillPie(&brush, 10, 10, 140, 140, float(i * 45), 300.0f);
    picture.Save((folder + L"\\loading\\loading" + std::to_wstring(i) + L".png").c_str(), &png, nullptr);
  }
  CLoadingWnd::PictureFolder() = folder.c_str();
  CLoadingWnd::ConfigRoot() = folder.c_str();
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024, nullptr, nullptr,
                                nullptr, nullptr);
  // The share of one core that the process takes over the time: the same message loop with the
  // loading window and, beside it, without one.
  auto measure = [seconds](CLoadingWnd* loading, HWND over) {
    if (loading) loading->Create(over);
    const double cpu0 = CpuMs();
    const auto t0 = Clock::now();
    while (Ms(t0) < seconds * 1000.0) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return (CpuMs() - cpu0) / Ms(t0) * 100.0;
  };
  const double idle = measure(nullptr, parent);
  // The floor: the system's own update of a layered window of that size, five times a second.
  double floor = 0;
  {
    HWND layered = CreateWindowExW(WS_EX_LAYERED, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024,
                                   parent, nullptr, nullptr, nullptr);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1280, -1024, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP frame = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<uint32_t*>(bits), 1280 * 1024, 0x4B000000u);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(memory, frame);
    const int updates = seconds * 5;
    const double cpu0 = CpuMs();
    for (int i = 0; i < updates; ++i) {
      POINT origin = {0, 0}, source = {0, 0};
      SIZE size = {1280, 1024};
      BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      UpdateLayeredWindow(layered, screen, &origin, &size, memory, &source, 0, &blend, ULW_ALPHA);
    }
    floor = (CpuMs() - cpu0) / (seconds * 1000.0) * 100.0;
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DeleteObject(frame);
    DestroyWindow(layered);
  }
  double shown = 0;
  {
    CLoadingWnd loading;
    shown = measure(&loading, parent);
  }
  std::printf(
      "over 1280 x 1024 for %d s: the loading window %.1f %% of one core, the same loop without it %.1f %%;"
      " the window's own share %.1f %% (target at most 10 %%); the system's bare update of a layered window "
      "of"
      " that size five times a second alone %.1f %%\n",
      seconds, shown, idle, shown - idle, floor);
  DestroyWindow(parent);
  Gdiplus::GdiplusShutdown(token);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"--copy") return RunCopy(argc > 2 ? _wtoi(argv[2]) : 200);
  if (mode == L"--loading") return RunLoading(argc > 2 ? _wtoi(argv[2]) : 10);
  std::fprintf(stderr, "usage: bench_skin_windows --copy [MB] | --loading [SECONDS]\n");
  return 2;
}
