// The holder's system facts and its routing of system changes, and the theme table.
#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/paint/CSolThemeApi.h"
#include "toolkit/foundation/rules/ToolkitSystemFacts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The expected text is rebuilt from the holder's own version record, so the test holds on
// whichever system runs it.
TEST(Holder, OsTextFromTheVersionRecord) {
  const OSVERSIONINFOW& v = g_PaintManager.GetOsVersion();
  const kv::toolkit::OsFacts facts =
      kv::toolkit::DecodeOsVersion(v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion);
  const std::wstring text = g_PaintManager.GetOsText().GetString();
  EXPECT_EQ(text, kv::toolkit::FormatOsText(facts.name, v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber,
                                            v.szCSDVersion));
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind(L"Windows NT v.", 0), 0u) << std::string(text.begin(), text.end());
  EXPECT_TRUE(g_PaintManager.IsNtFamily());
  EXPECT_TRUE(g_PaintManager.IsWin2000OrLater());
  // Under tools/wine-version-run the version asked for is the one reported.
  if (const char* version = std::getenv("KAVIRO_WINDOWS_VERSION")) {
    // Without the variable these checks are skipped. The space after 6.1 keeps a longer minor
    // number from matching.
    const std::string want = version;
    if (want == "win7") EXPECT_NE(text.find(L" v.6.1 "), std::wstring::npos);
    // A program without a compatibility manifest is told 6.2 on Windows 10, as by the system.
    if (want == "win10") EXPECT_NE(text.find(L" v.6.2 (build 9200)"), std::wstring::npos);
  }
  std::printf("OS text: %ls\n", text.c_str());
  EXPECT_NE(g_PaintManager.m_pfnGradientFill, nullptr);
}

// Hiding the whole table imitates a system without theme functions, and the wrappers must then
// return instead of calling through null.
TEST(Holder, MissingThemeFunctionsReportFailure) {
  CSolThemeApi api;
  for (int i = 0; i < CSolThemeApi::kFunctionCount; ++i) api.HideFunction(i);
  EXPECT_FALSE(api.IsAppThemed());
  wchar_t file[260], color[260];
  // The value 1 is S_FALSE, which SUCCEEDED accepts, so callers should compare with S_OK.
  EXPECT_EQ(api.GetCurrentThemeName(file, 260, color, 260), HRESULT(1));
  EXPECT_EQ(api.Open(::GetDesktopWindow(), L"TASKBAND"), nullptr);
  COLORREF clr = 0;
  EXPECT_NE(api.GetThemeColor(2, 0, 3804, &clr), S_OK);
  api.Close();  // nothing open: nothing to do
  // The calls above must not have looked the hidden entries up again.
  for (int i = 0; i < CSolThemeApi::kFunctionCount; ++i) EXPECT_EQ(api.GetFunction(i), nullptr);
}

TEST(Holder, ThemeTableLooksFunctionsUpByName) {
  CSolThemeApi api;
  if (!api.GetModule()) GTEST_SKIP() << "no UxTheme.dll";
  // Entries are addressed by position, so these two checks catch a table whose order has shifted.
  EXPECT_EQ(api.GetFunction(0), ::GetProcAddress(api.GetModule(), "OpenThemeData"));
  EXPECT_EQ(api.GetFunction(47), ::GetProcAddress(api.GetModule(), "DrawThemeBackgroundEx"));
}

// Test doubles of the toolkit's status bar and dock bar, recognised through the run-time
// class table.
class CTestStatusBar : public CWnd {
  DECLARE_DYNAMIC(CTestStatusBar)
};
IMPLEMENT_DYNAMIC(CTestStatusBar, CWnd)
class CTestDockBar : public CWnd {
  DECLARE_DYNAMIC(CTestDockBar)
};
IMPLEMENT_DYNAMIC(CTestDockBar, CWnd)
class CTestControlBar : public CWnd {
  // This class is not entered in the toolkit's class table, so it plays an ordinary bar.
  DECLARE_DYNAMIC(CTestControlBar)
};
IMPLEMENT_DYNAMIC(CTestControlBar, CWnd)

class CCountingXP : public CSolPaintManagerXP {
public:
  int m_nChanges = 0;
  void OnSysColorChange() override {
    ++m_nChanges;
    // The base call keeps the real rebuild running while it is counted.
    CSolPaintManagerXP::OnSysColorChange();
  }
};

// The order of window creation matters here: the dock bar is tested before the status bar exists
// and again afterwards.
TEST(Holder, OnlyTheStatusBarOfAFrameRebuilds) {
  CSolToolkitClasses& classes = CSolToolkitClasses::Get();
  // The table is shared by the whole process, so a copy is kept to put back at the end.
  const CSolToolkitClasses saved = classes;
  classes.pStatusControlBar = RUNTIME_CLASS(CTestStatusBar);
  classes.pDockOuterBar = RUNTIME_CLASS(CTestDockBar);

  // A CFrameWnd deletes itself once its window is destroyed, so it must come from new and is not
  // deleted here.
  auto* pFrame = new CFrameWnd;
  ASSERT_TRUE(pFrame->Create(nullptr, L"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  CTestControlBar controlBar;
  ASSERT_TRUE(controlBar.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), pFrame, 0x100));
  CTestDockBar dockBar;
  ASSERT_TRUE(dockBar.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), pFrame, 0xE81B));
  // A dock bar decides while the frame has no status bar.
  EXPECT_TRUE(CSolPaintManagerHolder::IsSysChangeTarget(&dockBar));
  EXPECT_FALSE(CSolPaintManagerHolder::IsSysChangeTarget(&controlBar));
  CTestStatusBar statusBar;
  ASSERT_TRUE(statusBar.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), pFrame, 0xE801));
  EXPECT_TRUE(CSolPaintManagerHolder::IsSysChangeTarget(&statusBar));
  EXPECT_FALSE(CSolPaintManagerHolder::IsSysChangeTarget(&controlBar));
  // The same dock bar answered true above; the status bar has now taken over that role.
  EXPECT_FALSE(CSolPaintManagerHolder::IsSysChangeTarget(&dockBar));
  EXPECT_FALSE(CSolPaintManagerHolder::IsSysChangeTarget(pFrame));

  // The holder uses this object until another manager is installed, so the count must be read
  // before the last line of the test.
  auto* pCounting = new CCountingXP;
  ASSERT_TRUE(g_PaintManager.InstallPaintManagerObject(pCounting));
  g_PaintManager.OnSysColorChange(&controlBar);
  g_PaintManager.OnSettingChange(&dockBar, 0, 0);
  g_PaintManager.OnThemeChanged(pFrame, 0, 0);
  // Three kinds of change sent through windows that are not targets must leave the count at zero.
  EXPECT_EQ(pCounting->m_nChanges, 0);
  g_PaintManager.OnSysColorChange(&statusBar);
  // A display change also arrives as OnSysColorChange, which makes the second of the two counted
  // calls.
  g_PaintManager.OnDisplayChange(&statusBar, 32, CSize(800, 600));
  EXPECT_EQ(pCounting->m_nChanges, 2);
  // A window outside any frame forwards its own changes.
  EXPECT_TRUE(CSolPaintManagerHolder::IsSysChangeTarget(nullptr));

  // Destroying the frame destroys its child windows too, while their C++ objects are still in
  // scope.
  pFrame->DestroyWindow();
  classes = saved;
  // A fresh standard manager replaces the counting one for the tests that follow.
  g_PaintManager.InstallPaintManager(RUNTIME_CLASS(CSolPaintManagerXP));
}

}  // namespace
