// The main frame's window-free arithmetic: how large it may grow and shrink, and the shell's
// open commands it takes over DDE.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::app {

struct FrameSizeLimits {
  int maxPositionX = 0;
  int maxPositionY = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  int minTrackWidth = 0;
  int minTrackHeight = 0;
};

// Maximised, the frame covers the work area with its dialog frame pushed just outside it on
// every side; it is never dragged smaller than 400 x 600.
FrameSizeLimits frameSizeLimits(int workWidth, int workHeight, int dialogFrameX, int dialogFrameY);

// The files of the open commands in a DDE execute string, in order: commands in brackets,
// "open" in any case, its argument in double quotes (a quote inside written twice) or bare up to
// the closing parenthesis. Other commands and malformed brackets are skipped; at most 64 files
// and 32767 characters each are taken.
std::vector<std::wstring> ddeOpenFiles(std::wstring_view commands);

}  // namespace kv::app
