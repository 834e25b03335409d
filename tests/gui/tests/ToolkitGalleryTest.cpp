// The toolkit gallery's colours page as it appears on the screen: every swatch's centre pixel
// equals the colour dump of the same run, in both looks; and a real system colour change
// reaches the XP menu background through WM_SYSCOLORCHANGE, the holder and its choice of the
// window that forwards it. Screenshots go to the screenshot folder.
#include "GuiHarness.h"

#include "../gallery/GalleryLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring Beside(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  dir.erase(dir.find_last_of(L"\\/") + 1);
  return dir + name;
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

std::wstring TempFile(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  std::wstring path = std::wstring(dir) + name;
  ::DeleteFileW(path.c_str());
  return path;
}

// The page's entries in order: id and colour as 0xRRGGBB. Empty until the dump is complete
// (it ends with the id -3).
std::vector<std::pair<int, uint32_t>> ReadDump(const std::wstring& path) {
  std::ifstream in(Narrow(path));
  std::vector<std::pair<int, uint32_t>> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("sys ", 0) == 0) continue;
    int id, r, g, b;
    if (std::sscanf(line.c_str(), "%d %d %d %d", &id, &r, &g, &b) != 4) return {};
    entries.push_back({id, kvgui::Rgb(r, g, b)});
  }
  if (entries.empty() || entries.back().first != -3) return {};
  return entries;
}

HWND StartGallery(kvgui::Program& program, const std::wstring& look, const std::wstring& dump) {
  if (!program.Start(Beside(L"ToolkitGallery.exe"),
                     L"--page colors --look " + look + L" --dump-file \"" + dump + L"\""))
    return nullptr;
  return kvgui::WaitForTopWindow(program.Id(), nullptr, (L"ToolkitGallery - colors - " + look).c_str(),
                                 30000);
}

// Every swatch's centre against the dump; the number of swatches that differ.
int SwatchMismatches(const kvgui::Image& image, const std::vector<std::pair<int, uint32_t>>& entries,
                     std::string* first) {
  int bad = 0;
  for (size_t n = 0; n < entries.size(); ++n) {
    int x, y;
    gallery::SwatchCentre(int(n), x, y);
    if (x >= image.width || y >= image.height || image.At(x, y) != entries[n].second) {
      if (!bad && first) {
        char s[96];
        std::snprintf(s, sizeof s, "id %d at (%d,%d): screen %06x, dump %06x", entries[n].first, x, y,
                      x < image.width && y < image.height ? image.At(x, y) : 0u, entries[n].second);
        *first = s;
      }
      ++bad;
    }
  }
  return bad;
}

TEST(ToolkitGallery, ColoursPageSwatchesEqualTheDump) {
  for (const wchar_t* look : {L"xp", L"classic"}) {
    SCOPED_TRACE(Narrow(look));
    const std::wstring dump = TempFile((std::wstring(L"gallery-colors-") + look + L".txt").c_str());
    kvgui::Program program;
    HWND frame = StartGallery(program, look, dump);
    ASSERT_NE(frame, nullptr);
    std::vector<std::pair<int, uint32_t>> entries;
    ASSERT_TRUE(kvgui::WaitFor([&] { return !(entries = ReadDump(dump)).empty(); }, 10000));
    kvgui::Image image;
    std::string first;
    const bool matched = kvgui::WaitFor(
        [&] { return kvgui::Capture(frame, true, image) && SwatchMismatches(image, entries, &first) == 0; },
        5000);
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/toolkit-gallery-colors-" + look + L".png");
    EXPECT_TRUE(matched) << SwatchMismatches(image, entries, nullptr) << " of " << entries.size()
                         << " swatches differ from the dump; first " << first;
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    program.WaitForExit(10000);
  }
}

// Asks the gallery to put the system colours back whatever happens (it also does when its
// window closes).
struct SysColorsRestorer {
  HWND frame = nullptr;
  ~SysColorsRestorer() {
    if (frame)
      ::SendMessageTimeoutW(frame, WM_COMMAND, gallery::kCommandRestoreSysColors, 0, SMTO_ABORTIFHUNG, 5000,
                            nullptr);
  }
};

TEST(ToolkitGallery, SystemColourChangeReachesTheXpMenuBackground) {
  const std::wstring dump = TempFile(L"gallery-colors-change.txt");
  kvgui::Program program;
  HWND frame = StartGallery(program, L"xp", dump);
  ASSERT_NE(frame, nullptr);
  std::vector<std::pair<int, uint32_t>> entries;
  ASSERT_TRUE(kvgui::WaitFor([&] { return !(entries = ReadDump(dump)).empty(); }, 10000));

  SysColorsRestorer restorer{frame};
  ::PostMessageW(frame, WM_COMMAND, gallery::kCommandTrySysColors, 0);
  auto menuBackground = [&] {
    for (const auto& e : ReadDump(dump))
      if (e.first == 2001) return e.second;
    return 0u;
  };
  const bool changed = kvgui::WaitFor([&] { return menuBackground() == kvgui::Rgb(252, 252, 249); }, 10000);
  EXPECT_TRUE(changed) << "2001 reads " << std::hex << menuBackground();
  entries = ReadDump(dump);
  size_t n = 0;
  while (n < entries.size() && entries[n].first != 2001) ++n;
  ASSERT_LT(n, entries.size());
  int x, y;
  gallery::SwatchCentre(int(n), x, y);
  kvgui::Image image;
  const bool painted = kvgui::WaitFor(
      [&] { return kvgui::Capture(frame, true, image) && image.At(x, y) == kvgui::Rgb(252, 252, 249); },
      5000);
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/toolkit-gallery-colors-changed.png");
  EXPECT_TRUE(painted) << "the 2001 swatch shows " << std::hex << image.At(x, y);
  std::string first;
  EXPECT_EQ(SwatchMismatches(image, entries, &first), 0) << first;
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  program.WaitForExit(10000);
}

}  // namespace
