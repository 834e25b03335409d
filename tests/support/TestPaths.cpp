// The build folder's paths of tests/support/TestPaths.h. Each distinct path is made once and kept,
// so that a definition naming it can stand where a string literal stood.
#include <deque>
#include <mutex>
#include <string>

#include "TestPaths.h"

namespace {

#ifdef _WIN32
const char kDrive[] = "Z:";
#else
const char kDrive[] = "";
#endif

std::mutex keptLock;

template <class Text>
const typename Text::value_type* keep(const Text& path) {
  static std::deque<Text> kept;  // its elements never move
  std::lock_guard<std::mutex> guard(keptLock);
  for (const Text& k : kept)
    if (k == path) return k.c_str();
  kept.push_back(path);
  return kept.back().c_str();
}

// The UTF-8 of the build folder's path as UTF-16 (or UTF-32) code units; a malformed byte is taken
// as U+FFFD.
std::wstring widen(const std::string& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    unsigned long code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    bool ok = extra >= 0 && i + extra < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      ok = (next >> 6) == 2;
      code = (code << 6) | (next & 0x3F);
    }
    if (!ok) {
      out += L'\xFFFD';
      ++i;
      continue;
    }
    i += extra + 1;
    if (sizeof(wchar_t) == 2 && code > 0xFFFF) {
      code -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (code >> 10));
      out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<wchar_t>(code);
    }
  }
  return out;
}

}  // namespace

const char* kaviroTestBuildPath(const char* relative) {
  return keep(std::string(kDrive) + kaviroTestBuildDir() + "/" + relative);
}

const char* kaviroTestHostPath(const char* relative) {
  return keep(std::string(kaviroTestBuildDir()) + "/" + relative);
}

const wchar_t* kaviroTestBuildPathW(const wchar_t* relative) {
  return keep(widen(std::string(kDrive) + kaviroTestBuildDir() + "/") + relative);
}
