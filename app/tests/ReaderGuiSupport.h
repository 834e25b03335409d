#pragma once
// What the tests that drive Kaviro.exe's textbook reader from outside share: the program's
// settings key, its visible windows found by a child, a title or the reader's title ending, and
// a client-area screenshot.
#include <windows.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "tests/support/AppTestSupport.h"

namespace readergui {

inline const wchar_t kSettings[] = L"HKCU\\SOFTWARE\\BRENNIX\\TavroPlayer3.0.Dorvan\\Settings";

inline std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

// The process's visible top-level windows.
inline std::vector<HWND> WindowsOf(DWORD processId) {
  struct Search {
    DWORD processId;
    std::vector<HWND> found;
  } search = {processId, {}};
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == s->processId && IsWindowVisible(w)) s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The visible window of the process that has a child with that id (the bars' controls).
inline HWND WindowWithChild(DWORD processId, int childId) {
  for (HWND w : WindowsOf(processId))
    if (GetDlgItem(w, childId)) return w;
  return nullptr;
}

inline HWND TitledWindow(DWORD processId, const std::wstring& title) {
  for (HWND w : WindowsOf(processId))
    if (apptest::windowText(w) == title) return w;
  return nullptr;
}

// The reader's frame, titled "<book> - TextBook", waited for up to a minute.
inline HWND ReaderOf(DWORD processId) {
  HWND reader = nullptr;
  kvgui::WaitFor(
      [&] {
        for (HWND w : WindowsOf(processId)) {
          const std::wstring text = apptest::windowText(w);
          if (text.size() > 11 && text.compare(text.size() - 11, 11, L" - TextBook") == 0) reader = w;
        }
        return reader != nullptr;
      },
      60000, 100);
  return reader;
}

// The window's client area, saved under the name in the screenshot folder when one is given.
inline kvgui::Image Shot(HWND window, const wchar_t* name) {
  kvgui::Image image;
  kvgui::Capture(window, true, image);
  if (name) kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\" + name);
  return image;
}

}  // namespace readergui
