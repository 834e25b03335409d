/*
 * Checks how Windows version numbers become two flag bytes and a name, how the one-line system
 * text is put together, and how a theme file and colour name give a scheme number. The inputs are
 * literals, so the results do not depend on the system running the tests.
 */
#include "toolkit/foundation/rules/ToolkitSystemFacts.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

TEST(SystemFacts, OsVersionDecoding) {
  struct Case {
    uint32_t platform, major, minor;
    // Flags and name are separate results: 5.2 and 6.1 have equal flags, yet only 6.1 gets a name.
    uint8_t flags1, flags2;
    const wchar_t* name;
  } cases[] = {
      {0, 3, 10, 0x01, 0x00, L"Win32s"},
      {1, 4, 0, 0x06, 0x00, L"Windows 95"},
      {1, 4, 10, 0x1A, 0x00, L"Windows 98"},
      {1, 4, 90, 0x1A, 0x00, L"Windows 98"},
      {1, 5, 0, 0x12, 0x00, L"Windows 98 or later"},
      {1, 3, 95, 0x02, 0x00, L"Windows 95"},
      {2, 3, 51, 0x20, 0x00, L"Windows NT"},
      {2, 4, 0, 0x60, 0x02, L"Windows NT"},
      {2, 5, 0, 0xA0, 0x06, L"Windows 2000"},
      {2, 5, 1, 0x20, 0x0F, L"Windows XP"},
      {2, 5, 2, 0x20, 0x0E, L""},
      {2, 6, 1, 0x20, 0x0E, L"Windows NT"},
      {2, 10, 0, 0x20, 0x0E, L"Windows NT"},
      {3, 10, 0, 0x00, 0x00, L""},
  };
  for (const auto& c : cases) {
    const OsFacts f = DecodeOsVersion(c.platform, c.major, c.minor);
    EXPECT_EQ(f.flags1, c.flags1) << c.platform << " " << c.major << "." << c.minor;
    EXPECT_EQ(f.flags2, c.flags2) << c.platform << " " << c.major << "." << c.minor;
    EXPECT_EQ(f.name, c.name) << c.platform << " " << c.major << "." << c.minor;
  }
}

TEST(SystemFacts, OsText) {
  EXPECT_EQ(FormatOsText(L"Windows XP", 5, 1, 2600, L"Service Pack 3"),
            L"Windows XP v.5.1 (build 2600) Service Pack 3");
  // Empty parts keep their separators, hence the space at each end.
  EXPECT_EQ(FormatOsText(L"", 5, 2, 3790, L""), L" v.5.2 (build 3790) ");
}

TEST(SystemFacts, ThemeSchemeIgnoresCase) {
  struct Case {
    const wchar_t* file;
    const wchar_t* color;
    // File and colour must both match, or the result is 0; a folder before the file name does not
    // matter.
    int scheme;
  } cases[] = {
      {L"C:\\WINDOWS\\Resources\\Themes\\Luna\\LUNA.MSSTYLES", L"NormalColor", 1},
      {L"luna.msstyles", L"homestead", 2},
      {L"Luna.msstyles", L"Metallic", 3},
      {L"luna.msstyles", L"Royale", 0},
      {L"aero.msstyles", L"NormalColor", 0},
      {L"", L"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(XpColorScheme(c.file, c.color), c.scheme);
}

}  // namespace
}  // namespace kv::toolkit
