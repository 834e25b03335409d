/*
 * Computes the main frame's size limits and scans a DDE command string for files to open, using
 * only the values passed in.
 */
#include "app/FrameRules.h"

namespace kv::app {

FrameSizeLimits frameSizeLimits(int workWidth, int workHeight, int dialogFrameX, int dialogFrameY) {
  FrameSizeLimits limits;
  limits.maxPositionX = -dialogFrameX;
  limits.maxPositionY = -dialogFrameY;
  // The frame counts twice, once per side: a work width of 1920 with a frame of 3 gives position
  // -3 and width 1926.
  limits.maxWidth = workWidth + 2 * dialogFrameX;
  limits.maxHeight = workHeight + 2 * dialogFrameY;
  limits.minTrackWidth = 400;
  limits.minTrackHeight = 600;
  return limits;
}

namespace {

wchar_t lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool isSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

std::vector<std::wstring> ddeOpenFiles(std::wstring_view s) {
  const size_t kMaxFiles = 64, kMaxPath = 32767;
  std::vector<std::wstring> files;
  size_t i = 0;
  while (i < s.size() && files.size() < kMaxFiles) {
    const size_t open = s.find(L'[', i);
    if (open == std::wstring_view::npos) break;
    size_t p = open + 1;
    while (p < s.size() && isSpace(s[p])) ++p;
    size_t nameEnd = p;
    while (nameEnd < s.size() && s[nameEnd] != L'(' && s[nameEnd] != L']' && !isSpace(s[nameEnd])) ++nameEnd;
    std::wstring name;
    for (size_t k = p; k < nameEnd; ++k) name.push_back(lower(s[k]));
    p = nameEnd;
    while (p < s.size() && isSpace(s[p])) ++p;
    if (p >= s.size() || s[p] != L'(') {
      // Resuming just past this bracket, not past the text read, lets a good command inside a
      // broken one be found, as in "[foo [open(a.pdf)]".
      i = open + 1;
      continue;
    }
    ++p;
    while (p < s.size() && isSpace(s[p])) ++p;
    std::wstring argument;
    bool closed = false;
    if (p < s.size() && s[p] == L'"') {
      ++p;
      while (p < s.size()) {
        if (s[p] == L'"') {
          // A doubled quote adds one quote and reading goes on; a single one ends the argument. If
          // the text runs out first, closed stays false.
          if (p + 1 < s.size() && s[p + 1] == L'"') {
            argument.push_back(L'"');
            p += 2;
            continue;
          }
          ++p;
          closed = true;
          break;
        }
        argument.push_back(s[p++]);
      }
      while (p < s.size() && isSpace(s[p])) ++p;
      // Only ")" may follow the closing quote, so a command with a second argument is skipped.
      closed = closed && p < s.size() && s[p] == L')';
    } else {
      while (p < s.size() && s[p] != L')' && s[p] != L']') argument.push_back(s[p++]);
      while (!argument.empty() && isSpace(argument.back())) argument.pop_back();
      // A bare argument also stops at "]", so a path containing one must be quoted.
      closed = p < s.size() && s[p] == L')';
    }
    if (closed) ++p;
    while (p < s.size() && isSpace(s[p])) ++p;
    closed = closed && p < s.size() && s[p] == L']';
    if (closed && name == L"open" && !argument.empty() && argument.size() <= kMaxPath)
      files.push_back(argument);
    // A complete command is passed over whole, so brackets inside its quoted path are not scanned
    // as commands. Either way i moves forward, so the loop ends.
    i = closed ? p + 1 : open + 1;
  }
  return files;
}

}  // namespace kv::app
