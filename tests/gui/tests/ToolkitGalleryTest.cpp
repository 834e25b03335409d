// The toolkit gallery's colours page as it appears on the screen: every swatch's centre pixel
// equals the colour dump of the same run, in both looks; and a real system colour change
// reaches the XP menu background through WM_SYSCOLORCHANGE, the holder and its choice of the
// window that forwards it. Screenshots go to the screenshot folder.
#include "GuiHarness.h"

#include "../gallery/GalleryLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring Beside(const wchar_t* name) { return kvgui::BesideThisProgram(name); }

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

#include "../../../toolkit/foundation/tests/ElementSamplerLayout.h"

namespace {

// The gallery's element page on the screen, probed at the points the painting tests probe
// in a DIB: the colour of a pixel at (dx, dy) in a cell of the sampler.
struct Probe {
  int row, column, dx, dy;
  int id;  // a colour id of the dump, or -1 for the fixed colour
  uint32_t fixed;
  const char* what;
};

TEST(ToolkitGallery, ElementPagesInBothLooks) {
  using namespace element_sampler;
  const Probe xp[] = {
      {kPushButton, 0, 0, 13, -1, kvgui::Rgb(186, 186, 186), "button at rest framed in 186"},
      {kPushButton, 1, 0, 13, -1, kvgui::Rgb(150, 150, 150), "hot button framed in 150"},
      {kPushButton, 1, 3, 3, -1, kvgui::Rgb(239, 239, 239), "hot button filled with 239"},
      {kPushButton, 2, 3, 3, -1, kvgui::Rgb(205, 205, 205), "pushed hot button filled with 205"},
      {kMenuItem, 1, 0, 13, -1, kvgui::Rgb(150, 150, 150), "selected menu item framed in 150"},
      {kMenuItem, 1, 40, 2, -1, kvgui::Rgb(239, 239, 239), "selected menu item filled with 239"},
      {kMenuIconItem, 0, 11, 13, -1, kvgui::Rgb(0, 120, 215), "menu item's icon"},
      {kIconButton, 0, 11, 13, -1, kvgui::Rgb(0, 120, 215), "button's icon before its text"},
  };
  const Probe classic[] = {
      {kPushButton, 1, 0, 13, 1006, 0, "hot button's outer frame"},
      {kPushButton, 3, 0, 13, 1004, 0, "disabled hot button without the hot frame"},
      {kMenuItem, 1, 2, 13, 13, 0, "selected item highlighted across the icon column"},
      {kMenuIconItem, 0, 11, 13, -1, kvgui::Rgb(0, 120, 215), "menu item's icon"},
      {kMenuIconItem, 1, 24, 13, 13, 0, "selected icon item highlighted after the column"},
      {kIconButton, 0, 11, 13, -1, kvgui::Rgb(0, 120, 215), "button's icon before its text"},
  };
  struct Look {
    const wchar_t* name;
    const Probe* probes;
    size_t count;
  } looks[] = {{L"xp", xp, std::size(xp)}, {L"classic", classic, std::size(classic)}};
  for (const Look& look : looks) {
    SCOPED_TRACE(Narrow(look.name));
    const std::wstring dump = TempFile((std::wstring(L"gallery-elements-") + look.name + L".txt").c_str());
    kvgui::Program program;
    ASSERT_TRUE(program.Start(
        Beside(L"ToolkitGallery.exe"),
        std::wstring(L"--page elements --look ") + look.name + L" --dump-file \"" + dump + L"\""));
    HWND frame = kvgui::WaitForTopWindow(
        program.Id(), nullptr, (std::wstring(L"ToolkitGallery - elements - ") + look.name).c_str(), 30000);
    ASSERT_NE(frame, nullptr);
    std::vector<std::pair<int, uint32_t>> entries;
    ASSERT_TRUE(kvgui::WaitFor([&] { return !(entries = ReadDump(dump)).empty(); }, 10000));
    std::map<int, uint32_t> colors(entries.begin(), entries.end());
    auto expected = [&](const Probe& p) { return p.id < 0 ? p.fixed : colors[p.id]; };
    auto at = [&](const kvgui::Image& image, const Probe& p) {
      const CellRect c = Cell(p.row, p.column);
      const int x = c.left + p.dx, y = c.top + p.dy;
      return x < image.width && y < image.height ? image.At(x, y) : 0u;
    };
    kvgui::Image image;
    const bool matched = kvgui::WaitFor(
        [&] {
          if (!kvgui::Capture(frame, true, image)) return false;
          for (size_t i = 0; i < look.count; ++i)
            if (at(image, look.probes[i]) != expected(look.probes[i])) return false;
          return true;
        },
        5000);
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"/toolkit-gallery-elements-" + look.name + L".png");
    EXPECT_TRUE(matched);
    for (size_t i = 0; i < look.count; ++i)
      EXPECT_EQ(at(image, look.probes[i]), expected(look.probes[i])) << look.probes[i].what;
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    program.WaitForExit(10000);
  }
}

}  // namespace

namespace {

// Every page of the gallery opened and closed twenty-five times in each look, with a system
// colour change and its return between rounds, leaves the live GDI and USER objects where they
// were after the first round: an object kept by a round shows as twenty-five (about 50 s under
// Wine; `ToolkitGallery.exe --cycle-pages N` runs more by hand).
TEST(ToolkitGallery, DISABLED_PagesOpenedAndClosedLeaveNoObjects) {
  const std::wstring report = TempFile(L"gallery-cycle.txt");
  kvgui::Program program;
  ASSERT_TRUE(program.Start(Beside(L"ToolkitGallery.exe"), L"--cycle-pages 25 --report \"" + report + L"\""));
  ASSERT_TRUE(program.WaitForExit(600000));  // a loaded machine may take several times as long
  std::ifstream in(Narrow(report));
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    char kind[8] = {};
    unsigned long before = 0, after = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%7s %lu %lu", kind, &before, &after), 3) << line;
    // Every page is closed at both counts: the windows of the thread may be none at all.
    if (std::string(kind) == "gdi") EXPECT_GT(before, 0ul);
    EXPECT_EQ(after, before) << kind;
    std::printf("%s\n", line.c_str());
    ++lines;
  }
  EXPECT_EQ(lines, 2);
}

}  // namespace
