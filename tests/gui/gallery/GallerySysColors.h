// The gallery's pages try a system colour change on a command of the tests (GalleryLayout.h):
// the button face and the window colour are set with SetSysColors and put back on the other
// command or when the page closes, so that the test's Wine session keeps its colours.
#pragma once

#include <windows.h>

#include "GalleryLayout.h"

namespace gallery {

class SysColorsTrial {
public:
  ~SysColorsTrial() { Restore(); }
  // Handles the two commands; false for any other.
  bool OnCommand(unsigned command) {
    if (command == kCommandTrySysColors) {
      Try();
      return true;
    }
    if (command == kCommandRestoreSysColors) {
      Restore();
      return true;
    }
    return false;
  }
  void Try() {
    if (m_saved) return;
    const COLORREF colors[2] = {RGB(236, 233, 216), RGB(255, 255, 255)};
    m_colors[0] = ::GetSysColor(COLOR_BTNFACE);
    m_colors[1] = ::GetSysColor(COLOR_WINDOW);
    m_saved = true;
    ::SetSysColors(2, kIndices, colors);
  }
  void Restore() {
    if (m_saved) ::SetSysColors(2, kIndices, m_colors);
    m_saved = false;
  }

private:
  static constexpr INT kIndices[2] = {COLOR_BTNFACE, COLOR_WINDOW};
  COLORREF m_colors[2] = {};
  bool m_saved = false;
};

}  // namespace gallery
