// Kaviro.exe driven from outside as a person would: a program over a document, fitted to its
// page, whose view is read off the screen; coloured marks of a page are found on it by colour.
// The GUI tests of the application's forms and annotations share it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "tests/support/AppTestSupport.h"

namespace kaviroscreen {

const int kViewPane = 0xE900;
const UINT kFitPage = 32779;
const UINT kSaveCopy = 57611;

inline bool WriteFile(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  fclose(f);
  return ok;
}

// A file of the test's own beside the test program (the build folder, wherever it is started from).
inline std::wstring HereFile(const wchar_t* name) { return apptest::programFolder() + name; }

// A colour's blob on the screen: the centre of the pixels within 40 of it per channel, and the
// rectangle of the rows and columns that hold at least five of them (stray pixels at the edges of
// other colours left out).
struct Blob {
  int count = 0;
  POINT centre = {0, 0};
  RECT box = {0, 0, 0, 0};
};

inline Blob Find(const kvgui::Image& image, uint32_t rgb, int fromX = 0, int toX = 1 << 30) {
  long long sx = 0, sy = 0;
  Blob blob;
  std::vector<int> rows((size_t)image.height), columns((size_t)image.width);
  for (int y = 0; y < image.height; ++y)
    for (int x = std::max(0, fromX); x < std::min(image.width, toX); ++x) {
      const uint32_t c = image.At(x, y);
      bool matches = true;
      for (int shift : {0, 8, 16})
        matches = matches && std::abs(int((c >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 40;
      if (!matches) continue;
      ++blob.count;
      ++rows[(size_t)y];
      ++columns[(size_t)x];
      sx += x;
      sy += y;
    }
  if (!blob.count) return blob;
  blob.centre = POINT{int(sx / blob.count), int(sy / blob.count)};
  auto span = [](const std::vector<int>& hits, LONG* from, LONG* to) {
    *from = 0;
    *to = 0;
    for (size_t i = 0; i < hits.size(); ++i)
      if (hits[i] >= 5) {
        if (*to == 0) *from = (LONG)i;
        *to = (LONG)i + 1;
      }
  };
  span(columns, &blob.box.left, &blob.box.right);
  span(rows, &blob.box.top, &blob.box.bottom);
  return blob;
}

// One Kaviro.exe over a file, its page fitted to the view; closed at the end, a question about
// unsaved changes answered No. Screenshots are named prefix-NAME.png in the screenshot folder.
struct Viewer {
  kvgui::Program program;
  HWND frame = nullptr;
  HWND view = nullptr;
  std::wstring prefix;
  Viewer(const std::wstring& file, const std::wstring& shotPrefix) : prefix(shotPrefix) {
    program.Start(apptest::kaviroPath(), L"\"" + file + L"\"");
    frame = kvgui::WaitForTopWindow(program.Id(), L"KaviroMainFrame", nullptr, 60000);
    if (!frame) return;
    kvgui::WaitFor([&] { return (view = ::GetDlgItem(frame, kViewPane)) != nullptr; }, 30000);
    ::Sleep(1500);  // the first page and the book's notifications
    kvgui::PostCommand(frame, kFitPage);
    ::Sleep(1500);
    kvgui::WaitUntilSettled(program, frame);
  }
  ~Viewer() {
    if (!frame) return;
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    for (int i = 0; i < 100 && !program.WaitForExit(100); ++i)
      if (HWND question = apptest::findDialog(program.Id())) ::PostMessageW(question, WM_COMMAND, IDNO, 0);
  }
  kvgui::Image Shot(const wchar_t* name) {
    ::Sleep(800);
    kvgui::Image image;
    kvgui::Capture(view, true, image);
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + prefix + L"-" + name + L".png");
    return image;
  }
  // Save a Copy (57611) to path through its dialog; true once the file is there.
  bool SaveCopy(const std::wstring& path) {
    kvgui::PostCommand(frame, kSaveCopy);
    HWND dialog = apptest::waitForDialog(program.Id());
    if (!dialog) return false;
    HWND edit = apptest::firstVisibleEdit(dialog);
    if (!edit) return false;
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    const bool written =
        kvgui::WaitFor([&] { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000);
    ::Sleep(1000);
    return written;
  }
};

}  // namespace kaviroscreen
