// The paint managers' colours, brushes, fonts and palette, and the holder's installation
// rules, in process under Wine.
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/rules/ToolkitColors.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A look whose normal font is given by the test, and that counts its rebuilds.
class CCountingPaintManager : public CSolPaintManagerXP {
  DECLARE_DYNCREATE(CCountingPaintManager)
public:
  // Static because InstallPaintManager takes only a run-time class and makes the object itself, so
  // a test has no instance to set up beforehand. Zero leaves the font to the XP look; any other
  // value becomes the lfHeight of the normal font.
  static int s_nNormalHeight;
  // Runs on across tests and is not reset, so a test compares it with a value saved earlier rather
  // than with a fixed number.
  static int s_nSyncs;
  // Constructor and destructor keep this balanced, so zero after a replacement shows that the
  // holder deleted the old look.
  static int s_nLive;
  CCountingPaintManager() { ++s_nLive; }
  ~CCountingPaintManager() override { --s_nLive; }
  HFONT CreateDefaultFont() override {
    if (s_nNormalHeight == 0) return CSolPaintManagerXP::CreateDefaultFont();
    LOGFONTW lf = {};
    lf.lfHeight = s_nNormalHeight;
    ::lstrcpyW(lf.lfFaceName, L"Tahoma");
    return ::CreateFontIndirectW(&lf);
  }
  // The count is only an addition: the base call still does the work, so this look's colours match
  // those of the plain XP look.
  void SyncSysColors() override {
    ++s_nSyncs;
    CSolPaintManagerXP::SyncSysColors();
  }
};
int CCountingPaintManager::s_nNormalHeight = 0;
int CCountingPaintManager::s_nSyncs = 0;
int CCountingPaintManager::s_nLive = 0;
IMPLEMENT_DYNCREATE(CCountingPaintManager, CSolPaintManagerXP)

// Creatable by run-time class, but no paint manager.
class CNotAPaintManager : public CObject {
  // Being creatable matters: the installation gets as far as a live object and has to refuse it by
  // type, which is a different path from a class that cannot be created.
  DECLARE_DYNCREATE(CNotAPaintManager)
public:
  static int s_nLive;
  CNotAPaintManager() { ++s_nLive; }
  ~CNotAPaintManager() override { --s_nLive; }
};
int CNotAPaintManager::s_nLive = 0;
IMPLEMENT_DYNCREATE(CNotAPaintManager, CObject)

// Puts the XP look back with the system's own view after each test.
class PaintManager : public ::testing::Test {
protected:
  // The order matters. The seam goes first and the height returns to zero, so that the look
  // installed last is built from the real system and not from a test's substitutes.
  void TearDown() override {
    seam.reset();
    CCountingPaintManager::s_nNormalHeight = 0;
    g_PaintManager.InstallPaintManager(RUNTIME_CLASS(CSolPaintManagerXP));
  }
  // A failed ASSERT_TRUE returns from this helper only; the calling test is marked as failed but
  // carries on with its next statement.
  void Install(CRuntimeClass* pClass) { ASSERT_TRUE(g_PaintManager.InstallPaintManager(pClass)); }
  // Held by pointer so that TearDown can end it before reinstalling the XP look; a plain member
  // would last until the fixture's destructor, which runs after TearDown.
  std::unique_ptr<SystemSeam> seam = std::make_unique<SystemSeam>();
};

TEST_F(PaintManager, FixedAndUnresolvedColoursInBothLooks) {
  // Replaced before Install, so the look already takes its colours from DistinctSysColor and the
  // expectations don't depend on the desktop's theme.
  CSolPaintManagerSystem::Get().pfnGetSysColor = &DistinctSysColor;
  for (CRuntimeClass* pLook : {RUNTIME_CLASS(CSolPaintManager), RUNTIME_CLASS(CSolPaintManagerXP)}) {
    Install(pLook);
    CSolPaintManager* pm = g_PaintManager.Get();
    SCOPED_TRACE(pLook->m_lpszClassName);
    // Although 21 lies inside the table, it gives a fixed grey and not DistinctSysColor(21). The
    // same grey is expected from both looks.
    EXPECT_EQ(pm->GetColor(21), RGB(186, 186, 186));
    EXPECT_EQ(pm->GetColor(1001), RGB(239, 239, 239));
    EXPECT_EQ(pm->GetColor(2003), RGB(205, 205, 205));
    EXPECT_EQ(pm->GetColor(2004), RGB(150, 150, 150));
    EXPECT_EQ(pm->GetColor(2012), RGB(212, 212, 212));
    // Ids that lead nowhere, whether negative or far too large, resolve to system colour 15
    // instead of failing.
    EXPECT_EQ(pm->GetColor(-3), DistinctSysColor(15));
    EXPECT_EQ(pm->GetColor(7), DistinctSysColor(7));
    EXPECT_EQ(pm->GetColor(9999), DistinctSysColor(15));
  }
  Install(RUNTIME_CLASS(CSolPaintManager));
  CSolPaintManager* pm = g_PaintManager.Get();
  // With 50 entries the last index is 49, so the id 50 two lines down is the first one past the
  // end and gets the fallback, colour 15.
  EXPECT_EQ(pm->GetColorTableSize(), 50);
  EXPECT_EQ(pm->GetColor(2001), DistinctSysColor(15));
  EXPECT_EQ(pm->GetColor(50), DistinctSysColor(15));
  EXPECT_EQ(pm->GetColor(1010), DistinctSysColor(8));
  EXPECT_EQ(pm->GetColor(2010), DistinctSysColor(16));
  EXPECT_EQ(pm->GetLookId(), 1);
  EXPECT_EQ(pm->GetDisabledTextStyle(), DWORD(DSS_DISABLED));
}

TEST_F(PaintManager, XpTableAfterInstallationAndEveryRebuild) {
  CSolPaintManagerSystem::Get().pfnGetSysColor = &DistinctSysColor;
  Install(RUNTIME_CLASS(CSolPaintManagerXP));
  CSolPaintManager* pm = g_PaintManager.Get();
  // Round 0 sees the table as installed, rounds 1 and 2 see it after one and two rebuilds. An
  // entry that was appended or mixed again on each rebuild would show up as a changed size or
  // colour.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(pm->GetColorTableSize(), 64);
    // Index 21 is swapped for 22 because its colour is fixed and doesn't follow the system; the
    // other 49 must pass straight through.
    for (int i = 0; i < 50; ++i)
      EXPECT_EQ(pm->GetColor(i == 21 ? 22 : i), DistinctSysColor(i == 21 ? 22 : i));
    for (int id = 1003; id <= 1009; ++id) EXPECT_EQ(pm->GetColor(id), pm->GetColor(1002)) << id;
    EXPECT_EQ(pm->GetColor(2009), pm->GetColor(1000));
    EXPECT_EQ(pm->GetColor(1000),
              CSolPaintManager::MixColors(DistinctSysColor(5), DistinctSysColor(15), 165));
    g_PaintManager.OnSysColorChange(nullptr);
  }
  EXPECT_EQ(pm->GetLookId(), 2);
  EXPECT_EQ(pm->GetDisabledTextStyle(), DWORD(DSS_MONO));
  // Changing the depth has no effect by itself; the look picks it up in the rebuild on the next
  // line. Colour 1000 then stops being a mix and becomes plain system colour 15.
  CSolPaintManagerSystem::Get().pfnGetDisplayBitsPerPixel = &EightBits;
  g_PaintManager.OnSysColorChange(nullptr);
  EXPECT_EQ(pm->GetColor(1000), DistinctSysColor(15));
  EXPECT_EQ(pm->GetColor(2001), DistinctSysColor(5));
  EXPECT_EQ(pm->GetMenuBkColor(), DistinctSysColor(5));
}

// The structure starts zeroed, so if the font can't be read the checks see height 0 and an empty
// face, not leftover stack contents.
LOGFONTW FontOf(CSolPaintManager* pm, int n) {
  LOGFONTW lf = {};
  pm->GetFont(n).GetLogFont(&lf);
  return lf;
}

TEST_F(PaintManager, FontsFromTheNormalFont) {
  struct Case {
    // Only -16 gets a smaller companion, -11. Heights of -11 and -9 are kept, so a small font is
    // neither shrunk further nor enlarged, and the positive height 14 is kept too.
    int normal, small;
  } cases[] = {{-16, -11}, {-11, -11}, {-9, -9}, {14, 14}};
  for (const Case& c : cases) {
    // Set before Install, because the fonts are made from this height while the look is being
    // built.
    CCountingPaintManager::s_nNormalHeight = c.normal;
    Install(RUNTIME_CLASS(CCountingPaintManager));
    CSolPaintManager* pm = g_PaintManager.Get();
    // Fonts 0 to 5 have the normal height and 6 to 11 are their small companions in the same
    // order: font 9 must share the weight and escapement of font 3.
    for (int n = 0; n < 6; ++n) {
      EXPECT_EQ(FontOf(pm, n).lfHeight, c.normal) << "font " << n;
      EXPECT_EQ(FontOf(pm, 6 + n).lfHeight, c.small) << "font " << 6 + n;
      EXPECT_EQ(FontOf(pm, 6 + n).lfEscapement, FontOf(pm, n).lfEscapement);
      EXPECT_EQ(FontOf(pm, 6 + n).lfWeight, FontOf(pm, n).lfWeight);
    }
  }
  CSolPaintManager* pm = g_PaintManager.Get();
  EXPECT_EQ(FontOf(pm, 3).lfWeight, 900);
  EXPECT_EQ(FontOf(pm, 4).lfWeight, 900);
  // Escapements are in tenths of a degree, so 2700 is text turned by 270 degrees and 900 by 90.
  // The sequence repeats after three fonts.
  const int escapements[6] = {0, 2700, 900, 0, 2700, 900};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(FontOf(pm, n).lfEscapement, escapements[n]) << "font " << n;
  const LOGFONTW glyph = FontOf(pm, 12);
  EXPECT_STREQ(glyph.lfFaceName, L"Marlett");
  EXPECT_EQ(glyph.lfCharSet, SYMBOL_CHARSET);
  EXPECT_EQ(glyph.lfWeight, 0);
  // The glyph font takes its height from the menu check mark, so the normal height of 14 still in
  // force here doesn't affect it.
  EXPECT_EQ(glyph.lfHeight, ::GetSystemMetrics(SM_CYMENUCHECK) - 1);
}

TEST_F(PaintManager, PreferredFaceAndTahoma) {
  NONCLIENTMETRICSW metrics = {};
  // SystemParametersInfoW checks this field, so it has to be filled in before the call and agree
  // with the size passed there.
  metrics.cbSize = 504;
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 504, &metrics, 0));
  struct Case {
    const wchar_t* preferred;
    const wchar_t* face;
  } cases[] = {{L"No Such Face Installed", metrics.lfMenuFont.lfFaceName}, {L"Tahoma", L"Tahoma"}};
  for (const Case& c : cases) {
    // The preferred face belongs to the class, not to an installed look. An uninstalled face must
    // give way to the menu font's face, an installed one must win.
    CSolPaintManager::SetPreferredFont(c.preferred);
    CFont font;
    // Attach makes the CFont the owner of the returned handle, so each turn of the loop deletes
    // its own font.
    font.Attach(CSolPaintManager::BuildDefaultUiFont(true));
    LOGFONTW lf = {};
    font.GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, c.face) << "preferred " << testing::PrintToString(std::wstring(c.preferred));
  }
  // At most 32 characters are kept.
  CSolPaintManager::SetPreferredFont(L"0123456789012345678901234567890123456789");
  // The string passed in has 40 characters; the last eight are dropped.
  EXPECT_EQ(CSolPaintManager::GetPreferredFace().GetLength(), 32);
  // TearDown doesn't clear the preferred face, so it is emptied here to keep it out of the fonts
  // that later tests build.
  CSolPaintManager::SetPreferredFont(L"");
}

// Each call fills a fresh bitmap, so the pixel depends only on the brush. For a patterned brush, x
// and y choose the cell of the pattern that is read.
COLORREF FillWithBrush(HBRUSH hBrush, int x, int y) {
  TestDib dib(16, 16);
  RECT all = {0, 0, 16, 16};
  ::FillRect(dib.hdc, &all, hBrush);
  return dib.At(x, y);
}

TEST_F(PaintManager, HalftoneBrushesAboveEightBits) {
  CSolPaintManagerSystem::Get().pfnGetSysColor = &DistinctSysColor;
  Install(RUNTIME_CLASS(CSolPaintManagerXP));
  CSolPaintManager* pm = g_PaintManager.Get();
  // The two sets differ only in the last colour: GetColor(21) is the fixed grey, while
  // DistinctSysColor(21) is the system's value. Even brush numbers are checked against the first
  // set, odd ones against the second.
  kv::toolkit::BrushInputs translated{pm->GetColor(15), pm->GetColor(20), pm->GetColor(16), pm->GetColor(21)};
  kv::toolkit::BrushInputs system{DistinctSysColor(15), DistinctSysColor(20), DistinctSysColor(16),
                                  DistinctSysColor(21)};
  for (int n = 0; n < 12; ++n) {
    const auto& in = n % 2 == 0 ? translated : system;
    EXPECT_EQ(FillWithBrush(pm->GetHalftoneBrush(n), 5, 7), kv::toolkit::HalftoneBrushColor(n, in)) << n;
  }
}

TEST_F(PaintManager, HalftoneBrushesAtEightBits) {
  CSolPaintManagerSystem::Get().pfnGetSysColor = &DistinctSysColor;
  // Both substitutes are in place before Install, since the brushes are made for the depth found
  // at that time.
  CSolPaintManagerSystem::Get().pfnGetDisplayBitsPerPixel = &EightBits;
  Install(RUNTIME_CLASS(CSolPaintManagerXP));
  CSolPaintManager* pm = g_PaintManager.Get();
  const COLORREF F = DistinctSysColor(15), H = DistinctSysColor(20), S = DistinctSysColor(16);
  for (int n : {6, 7}) {
    TestDib dib(16, 16);
    RECT all = {0, 0, 16, 16};
    ::FillRect(dib.hdc, &all, pm->GetHalftoneBrush(n));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(dib.At(x, y), S) << n << " at " << x << "," << y;
  }
  for (int n : {4, 5}) {
    TestDib dib(16, 16);
    RECT all = {0, 0, 16, 16};
    ::FillRect(dib.hdc, &all, pm->GetHalftoneBrush(n));
    int faces = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // One pixel in each two-by-two cell is face: (0,0) and (2,0) are F, while (1,0), (0,1) and
        // (1,1) are H. Over 16 by 16 pixels that makes 8 * 8 = 64.
        const bool face = x % 2 == 0 && y % 2 == 0;
        ASSERT_EQ(dib.At(x, y), face ? F : H) << n << " at " << x << "," << y;
        faces += face;
      }
    EXPECT_EQ(faces, 64);
  }
  for (int n : {0, 1}) {
    EXPECT_EQ(FillWithBrush(pm->GetHalftoneBrush(n), 0, 0), F);
    EXPECT_EQ(FillWithBrush(pm->GetHalftoneBrush(n), 1, 0), H);
  }
  EXPECT_EQ(FillWithBrush(pm->GetHalftoneBrush(2), 0, 0), S);
  // An odd brush number, so this is the system's own colour 21 and not the fixed grey that
  // GetColor(21) returns.
  EXPECT_EQ(FillWithBrush(pm->GetHalftoneBrush(11), 0, 0), DistinctSysColor(21));
  EXPECT_EQ(FillWithBrush(pm->GetHalftoneBrush(11), 0, 1), S);
}

TEST_F(PaintManager, PaletteEntries) {
  PALETTEENTRY entries[256] = {};
  CPalette& palette = g_PaintManager->GetPalette();
  ASSERT_EQ(palette.GetEntryCount(), 252);
  ASSERT_EQ(palette.GetPaletteEntries(0, 252, entries), 252u);
  const auto want = kv::toolkit::PaletteColors();
  for (int i = 0; i < 252; ++i) {
    EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), want[i]) << i;
    EXPECT_EQ(entries[i].peFlags, 0);
  }
}

TEST_F(PaintManager, InstallationRules) {
  Install(RUNTIME_CLASS(CCountingPaintManager));
  CSolPaintManager* pCurrent = g_PaintManager.Get();
  // Taken after the installation, which may itself have synced; from here on an unchanged count
  // means that no rebuild took place.
  const int syncs = CCountingPaintManager::s_nSyncs;
  // The current object: TRUE without a rebuild.
  EXPECT_TRUE(g_PaintManager.InstallPaintManagerObject(pCurrent));
  EXPECT_EQ(CCountingPaintManager::s_nSyncs, syncs);
  // A null class with one installed changes nothing.
  EXPECT_TRUE(g_PaintManager.InstallPaintManager(nullptr));
  EXPECT_EQ(g_PaintManager.Get(), pCurrent);
  EXPECT_EQ(CCountingPaintManager::s_nSyncs, syncs);
  // A class that makes no paint manager: FALSE, its object deleted, the current one kept.
  EXPECT_FALSE(g_PaintManager.InstallPaintManager(RUNTIME_CLASS(CNotAPaintManager)));
  // Zero means that whatever object the holder created from this class has also been deleted.
  EXPECT_EQ(CNotAPaintManager::s_nLive, 0);
  EXPECT_EQ(g_PaintManager.Get(), pCurrent);
  // A class that cannot be created at all.
  EXPECT_FALSE(g_PaintManager.InstallPaintManager(RUNTIME_CLASS(CBitmap)));
  EXPECT_EQ(g_PaintManager.Get(), pCurrent);
  // Installing another deletes the old one.
  Install(RUNTIME_CLASS(CSolPaintManager));
  // With the old look deleted, pCurrent dangles from here on and must not be used again.
  EXPECT_EQ(CCountingPaintManager::s_nLive, 0);
}

// XP, classic and XP again, painting in between; the number of GDI objects the wrappers own
// is the same after a thousand rebuilds and reinstallations.
TEST_F(PaintManager, ReinstallsAndRebuildsPaintAndLeakNothing) {
  // Paints both kinds of bar and uses a brush and a font of the current look. It returns one pixel
  // from the upper strip, the control bar, and one from the lower, the dock bar.
  auto paint = [] {
    TestDib dib(32, 32);
    CSolPaintManager* pm = g_PaintManager.Get();
    pm->PaintControlBarClientArea(dib.dc, CRect(0, 0, 32, 16), nullptr, 0);
    pm->PaintDockBarClientArea(dib.dc, CRect(0, 16, 32, 32), nullptr, 0);
    ::FillRect(dib.hdc, CRect(0, 0, 4, 4), pm->GetHalftoneBrush(0));
    // The previous font is selected back before the look can be replaced, because GDI doesn't
    // properly release a font that is still selected into a DC.
    CFont* pOld = dib.dc.SelectObject(&pm->GetFont(CSolPaintManager::FONT_BOLD));
    dib.dc.TextOut(0, 0, L"Ab");
    dib.dc.SelectObject(pOld);
    return std::make_pair(dib.At(20, 8), dib.At(20, 24));
  };
  Install(RUNTIME_CLASS(CSolPaintManagerXP));
  EXPECT_EQ(paint().first, g_PaintManager->GetColor(1000));
  Install(RUNTIME_CLASS(CSolPaintManager));
  EXPECT_EQ(paint().first, g_PaintManager->GetColor(15));
  Install(RUNTIME_CLASS(CSolPaintManagerXP));
  EXPECT_EQ(paint().second, g_PaintManager->GetColor(15));
  CGdiObject::DeleteTempMap();
  // Both counts are taken with the XP look installed and the temporary map just emptied; otherwise
  // a difference could come from the state and not from a leak.
  const LONG before = CGdiObject::GetOwnedHandleCount();
  // Every tenth turn installs, classic at 0, 20, 40 and XP at 10, 30, 50; the other 900 turns
  // rebuild. Each look therefore goes through 450 rebuilds as well as 50 installations.
  for (int i = 0; i < 1000; ++i) {
    if (i % 10 == 0)
      Install(i % 20 == 0 ? RUNTIME_CLASS(CSolPaintManager) : RUNTIME_CLASS(CSolPaintManagerXP));
    else
      g_PaintManager.OnSysColorChange(nullptr);
  }
  Install(RUNTIME_CLASS(CSolPaintManagerXP));
  CGdiObject::DeleteTempMap();
  EXPECT_EQ(CGdiObject::GetOwnedHandleCount(), before);
  EXPECT_EQ(g_PaintManager->GetColorTableSize(), 64);
}

TEST_F(PaintManager, SimpleAnswersOfBothLooks) {
  Install(RUNTIME_CLASS(CSolPaintManager));
  CSolPaintManager* pm = g_PaintManager.Get();
  CSize size;
  pm->GetPushedTextOffset(size);
  EXPECT_EQ(size, CSize(1, 1));
  EXPECT_EQ(pm->GetSeparatorHeight(), 6);
  EXPECT_EQ(pm->GetMenuBorderSize(), 2);
  EXPECT_EQ(pm->GetIconShadowColor(), COLORREF(-1));
  EXPECT_FALSE(pm->IsUxThemeLook());
  Install(RUNTIME_CLASS(CSolPaintManagerXP));
  // Fetched again because the installation deleted the classic look that pm pointed to.
  pm = g_PaintManager.Get();
  pm->GetPushedTextOffset(size);
  EXPECT_EQ(size, CSize(0, 0));
  EXPECT_EQ(pm->GetSeparatorHeight(), 1);
  EXPECT_EQ(pm->GetMenuBorderSize(), 1);
  EXPECT_EQ(pm->GetIconShadowColor(), pm->GetColor(15));
  EXPECT_DOUBLE_EQ(pm->GetIconShadowFactor(), 0.4);
  EXPECT_TRUE(pm->IsBarButtonBackgroundShared());
  EXPECT_FALSE(pm->IsUxThemeLook());  // the theming switch is never on
  // The value can depend on the user's mouse settings, so only a lower limit is checked.
  EXPECT_GE(CSolPaintManager::GetWheelScrollLines(), 2);
}

}  // namespace

namespace {

// What the application's start-up does with the toolkit: installs the XP look, fills the
// preferred face and replaces the normal font; each holds after start-up.
TEST_F(PaintManager, StartUpInstallsXpPreferredFaceAndNormalFont) {
  ASSERT_TRUE(g_PaintManager.InstallPaintManager(RUNTIME_CLASS(CSolPaintManagerXP)));
  EXPECT_TRUE(g_PaintManager->IsKindOf(RUNTIME_CLASS(CSolPaintManagerXP)));
  CSolPaintManager::SetPreferredFont(L"Tahoma");
  // Storing the preferred face leaves existing fonts alone; this rebuild brings it into font 0.
  g_PaintManager.OnSysColorChange(nullptr);
  EXPECT_STREQ(FontOf(g_PaintManager.Get(), 0).lfFaceName, L"Tahoma");
  CFont& normal = g_PaintManager->GetFont(CSolPaintManager::FONT_NORMAL);
  // The wrapper has to give up its old handle before CreateFont puts a new one in. The CFont
  // object itself stays the same, so the reference and the look both see the new font.
  normal.DeleteObject();
  normal.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
  EXPECT_EQ(FontOf(g_PaintManager.Get(), 0).lfHeight, -12);
  EXPECT_STREQ(FontOf(g_PaintManager.Get(), 0).lfFaceName, L"Segoe UI");
  CSolPaintManager::SetPreferredFont(L"");
}

}  // namespace

namespace {

TEST(PaintRecords, ConstructorsSetFlagsInArgumentOrder) {
  // Styles 0 to 3 set the horizontal alignment, with 3 centred just like 1, and adding 4 centres
  // vertically: 6 is 4 + 2, hence right and vertically centred.
  struct Case {
    DWORD style;
    UINT align;
  } cases[] = {{0, DT_LEFT},   {1, DT_CENTER},  {2, DT_RIGHT},
               {3, DT_CENTER}, {4, DT_VCENTER}, {6, DT_RIGHT | DT_VCENTER}};
  for (const Case& c : cases) {
    CSolPaintManager::PaintPushButtonData data(nullptr, true, CRect(0, 0, 10, 10), nullptr, nullptr, false,
                                               true, false, false, true, false, true, true, c.style, nullptr,
                                               false, 0, true);
    EXPECT_EQ(data.m_nTextAlign, c.align) << c.style;
    // The first eight booleans fill this word from the lowest bit up: true, false, true, false,
    // false, true, false, true gives 0x01, 0x04, 0x20 and 0x80. The remaining three go on in
    // m_nFlags2 as true, false, true. Swapping two parameters in the constructor would move a bit.
    EXPECT_EQ(data.m_nFlags, 0x01 | 0x04 | 0x20 | 0x80);
    EXPECT_EQ(data.m_nFlags2, 0x01 | 0x04);
    // The text was passed as null and must arrive as an empty string, so painting code can read it
    // without a null check.
    EXPECT_STREQ(data.m_lpszText, L"");
    EXPECT_EQ(data.m_clrBackground, COLORREF(-1));
    EXPECT_EQ(data.m_lParam, 0);
    EXPECT_FALSE(data.IsRightToLeft());
  }
  CSolPaintManager::PaintCaptionData caption(nullptr, CRect(), CRect(), true, false, true, false, nullptr,
                                             true);
  EXPECT_EQ(caption.m_nFlags, 0x01 | 0x04);
  // The one boolean after the text lands in 0x04, not in the lowest bit, so this record's second
  // word doesn't start filling from 0x01.
  EXPECT_EQ(caption.m_nFlags2, 0x04);
  EXPECT_STREQ(caption.m_lpszText, L"");
  CSolPaintManager::PaintMenuItemData item(nullptr, CRect(), CRect(), 20, L"Open", nullptr, nullptr, true,
                                           false, false, false, false, false, false, true, true, 57601);
  // Of the first eight booleans only the first and the last are true, which gives 0x01 + 0x80; the
  // ninth starts the second word.
  EXPECT_EQ(item.m_nFlags, 0x81);
  EXPECT_EQ(item.m_nFlags2, 0x01);
  EXPECT_TRUE(item.m_rcEditor.IsRectEmpty());
  EXPECT_EQ(item.m_nCmdId, 57601u);
  CSolPaintManager::PaintNcAreaButtonData button(nullptr, CRect(), 3, false, true, true, false, false, true);
  EXPECT_EQ(button.m_nFlags, 0x02 | 0x04 | 0x20);
}

}  // namespace

namespace {

// A menu font whose face is not installed: Tahoma when the fallback is asked for, else the
// menu font as it is. The metrics are changed for this process only (not written to the
// profile) and put back.
TEST(DefaultUiFont, TahomaWhenTheMenuFaceIsMissing) {
  NONCLIENTMETRICSW saved = {};
  saved.cbSize = 504;
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 504, &saved, 0));
  // A full copy, so cbSize and the other metrics stay valid and only the menu face differs from
  // what is put back at the end.
  NONCLIENTMETRICSW changed = saved;
  ::lstrcpyW(changed.lfMenuFont.lfFaceName, L"No Such Menu Face");
  if (!::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, 504, &changed, 0))
    GTEST_SKIP() << "metrics not settable";
  // A preferred face would take precedence over the menu font and hide the fallback being tested.
  CSolPaintManager::SetPreferredFont(L"");
  for (bool fallBack : {true, false}) {
    CFont font;
    font.Attach(CSolPaintManager::BuildDefaultUiFont(fallBack));
    LOGFONTW lf = {};
    font.GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, fallBack ? L"Tahoma" : L"No Such Menu Face");
  }
  ::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, 504, &saved, 0);
}

}  // namespace
