// Fonts by face name: installed TrueType families only, "@" faces, the height, and the Korean
// faces' clip precision.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/StringConversion.h"
#include "talk/FaceFont.h"

namespace {

LOGFONTW FontOf(HFONT font) {
  LOGFONTW logFont = {};
  ::GetObjectW(font, sizeof logFont, &logFont);
  return logFont;
}

// A family of the screen that is not TrueType, or "" when there is none.
std::wstring RasterFamily() {
  std::wstring found;
  HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesW(
      screen, nullptr,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) -> int {
        if (type & TRUETYPE_FONTTYPE) return 1;
        *reinterpret_cast<std::wstring*>(data) = font->lfFaceName;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found));
  ::ReleaseDC(nullptr, screen);
  return found;
}

TEST(FaceFont, InstalledTrueTypeFacesOnly) {
  HFONT font = nullptr;
  ASSERT_TRUE(CreateFaceFont(&font, 20, L"Tahoma", TRUE, TRUE));
  LOGFONTW made = FontOf(font);
  EXPECT_STREQ(made.lfFaceName, L"Tahoma");
  EXPECT_EQ(made.lfHeight, 20);
  EXPECT_EQ(made.lfWeight, FW_BOLD);
  EXPECT_EQ(made.lfItalic, 1);
  ::DeleteObject(font);

  // The vertical-writing name of an installed family finds the family itself.
  font = nullptr;
  ASSERT_TRUE(CreateFaceFont(&font, 0, L"@Tahoma", FALSE, FALSE));
  made = FontOf(font);
  EXPECT_STREQ(made.lfFaceName, L"Tahoma");
  EXPECT_EQ(made.lfHeight, 1);  // height 0 makes 1
  EXPECT_EQ(made.lfWeight, FW_NORMAL);
  ::DeleteObject(font);

  font = nullptr;
  EXPECT_FALSE(CreateFaceFont(&font, 12, L"No Such Face Here", FALSE, FALSE));
  EXPECT_EQ(font, nullptr);
  EXPECT_FALSE(CreateFaceFont(&font, 12, L"tahoma", FALSE, FALSE));  // names compare exactly
  EXPECT_FALSE(CreateFaceFont(&font, 12, L"", FALSE, FALSE));

  // Wine's prefix lists no raster family, but the host's Type 1 families (fonts-urw-base35,
  // "C059" and others): one that is not TrueType is not found.
  const std::wstring raster = RasterFamily();
  ASSERT_FALSE(raster.empty());
  EXPECT_FALSE(CreateFaceFont(&font, 12, raster.c_str(), FALSE, FALSE))
      << CStringA(raster.c_str()).GetString();

  // The search keeps the caller's height and width.
  LOGFONTW wanted = {};
  wanted.lfHeight = 0;
  wanted.lfWidth = 5;
  ::lstrcpyW(wanted.lfFaceName, L"No Such Face Here");
  EXPECT_FALSE(FindInstalledFace(&wanted));  // a height of 0 does not read as found
  ::lstrcpyW(wanted.lfFaceName, L"Tahoma");
  EXPECT_TRUE(FindInstalledFace(&wanted));
  EXPECT_EQ(wanted.lfHeight, 0);
  EXPECT_EQ(wanted.lfWidth, 5);
}

TEST(FaceFont, KoreanFacesTurnFontAssociationOff) {
  // Added for this process alone from where the system keeps it: the Fonts folder is shared
  // with the programs that run beside this one.
  const wchar_t* installed = L"Z:\\usr\\share\\fonts\\truetype\\nanum\\NanumGothic.ttf";
  if (::GetFileAttributesW(installed) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "fonts-nanum is not installed";
  ASSERT_GT(::AddFontResourceExW(installed, FR_PRIVATE, nullptr), 0);
  // The family is listed under its Korean name on a Korean system, else under its English one.
  const wchar_t* face = L"NanumGothic";
  LOGFONTW wanted = {};
  ::lstrcpyW(wanted.lfFaceName, face);
  if (!FindInstalledFace(&wanted)) {
    face = L"\xB098\xB214\xACE0\xB515";
    ::lstrcpyW(wanted.lfFaceName, face);
    ASSERT_TRUE(FindInstalledFace(&wanted));
  }
  HFONT font = nullptr;
  ASSERT_TRUE(CreateFaceFont(&font, 16, face, FALSE, FALSE));
  const LOGFONTW made = FontOf(font);
  EXPECT_EQ(made.lfCharSet, wanted.lfCharSet);
  if (wanted.lfCharSet == HANGUL_CHARSET)
    EXPECT_EQ(made.lfClipPrecision & CLIP_DFA_DISABLE, CLIP_DFA_DISABLE);
  else
    EXPECT_EQ(made.lfClipPrecision & CLIP_DFA_DISABLE, 0);
  // On a Korean system the family's first character set is the Korean one.
  if (::GetACP() == 949) EXPECT_EQ(wanted.lfCharSet, HANGUL_CHARSET);
  ::DeleteObject(font);
  ::RemoveFontResourceExW(installed, FR_PRIVATE, nullptr);
}

TEST(FaceFont, StandardPdfNames) {
  int bold = 0, italic = 0;
  EXPECT_STREQ(MapStandardFontName("Helvetica-BoldOblique", &bold, &italic), "Arial");
  EXPECT_EQ(bold, 1);
  EXPECT_EQ(italic, 1);
  EXPECT_EQ(MapStandardFontName("helvetica", &bold, &italic), nullptr);
  EXPECT_EQ(MapStandardFontName("Symbol", &bold, &italic), nullptr);
}

}  // namespace
