// The toolkit's gallery: shows toolkit elements as a person sees them, one page at a time,
// for the GUI tests and for looking at by eye. Not part of the product.
//
//   ToolkitGallery.exe [--page
//   colors|elements|pickers|scroll|grid-base|grid|tree-grid|property-grid|docking|toolbars|menubar]
//   [--date-rows
//   N]
//                      [--rows N --grid-file FILE]  (the grid page's random rows and its archive)
//   [--look classic|xp] [--rtl 1]  (the menu-bar page's right-to-left layout)
//   [--dock-markers 1]  (resizable bars dock by markers)
//   [--bpp N]
//                      [--distinct-colors 1] [--dump-colors FILE] [--dump-file FILE]
//                      [--company NAME --product NAME]  (the commands page's registry keys)
//                      [--cycle-pages N --report FILE]
//   ToolkitGallery.exe --grid-archive write|read FILE [--report OUT]
//
// --dump-colors writes the system colours ("sys index r g b" lines) and every colour id of
// the colours page with its RGB ("id r g b") and exits; --dump-file keeps the window and writes the dump at
// start and after every system colour change. --bpp makes the paint manager take the display depth as N bits
// per pixel,
// --distinct-colors gives it a distinct colour for every system index.
// --cycle-pages opens and closes every page N times in each look, with a system colour change
// and its return between rounds, and writes the live GDI and USER object counts from before
// and after ("gdi BEFORE AFTER", "user BEFORE AFTER") to the report; it exits 0 when they agree.
#include "ControlsPages.h"
#include "DockingPage.h"
#include "GalleryLayout.h"
#include "GallerySysColors.h"
#include "GridArchivePage.h"
#include "GridBasePage.h"
#include "GridPage.h"
#include "GalleryMenusPage.h"
#include "MenuBarPage.h"
#include "PickersPage.h"
#include "PropertyGridPage.h"
#include "ScrollPage.h"
#include "ToolbarsPage.h"
#include "TreeGridPage.h"

#include "toolkit/bars/CSolControlBar.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/tests/ElementSampler.h"
#include "tests/support/GdiObjectCount.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

int g_nForcedBitsPerPixel = 0;

int ForcedBitsPerPixel() { return g_nForcedBitsPerPixel; }

// With --distinct-colors every system index has a colour of its own, so that a table entry
// read from the wrong index shows.
COLORREF DistinctSysColor(int nIndex) {
  return RGB((nIndex * 37 + 11) & 0xFF, (nIndex * 73 + 29) & 0xFF, (nIndex * 151 + 53) & 0xFF);
}

// The ids of the colours page: the system indices, the look's translated ids with the fixed
// ones, then two ids that no table holds (they answer the button face).
std::vector<int> ColourPageIds() {
  std::vector<int> ids;
  for (int i = 0; i < CSolPaintManager::kSysColorCount; ++i) ids.push_back(i);
  CArray<int, int> translated;
  g_PaintManager->GetTranslatedIds(translated);
  std::vector<int> more;
  for (INT_PTR i = 0; i < translated.GetSize(); ++i) more.push_back(translated[i]);
  for (int id : {1001, 2001, 2003, 2004, 2012}) more.push_back(id);
  std::sort(more.begin(), more.end());
  more.erase(std::unique(more.begin(), more.end()), more.end());
  ids.insert(ids.end(), more.begin(), more.end());
  ids.push_back(50);
  ids.push_back(-3);
  return ids;
}

bool WriteDump(const CString& path) {
  FILE* f = ::_wfopen(path.GetString(), L"w");
  if (!f) return false;
  // The system's own colours first: the tables are computed from them (GetColor(21) is
  // not the system's dark shadow).
  for (int i = 0; i < CSolPaintManager::kSysColorCount; ++i) {
    const COLORREF clr = CSolPaintManagerSystem::Get().SysColor(i);
    std::fprintf(f, "sys %d %d %d %d\n", i, GetRValue(clr), GetGValue(clr), GetBValue(clr));
  }
  for (int id : ColourPageIds()) {
    const COLORREF clr = g_PaintManager->GetColor(id);
    std::fprintf(f, "%d %d %d %d\n", id, GetRValue(clr), GetGValue(clr), GetBValue(clr));
  }
  return std::fclose(f) == 0;
}

class CGalleryFrame : public CFrameWnd {
public:
  CString m_dumpFile;
  // The element page: every painted element in six states, one element a row.
  bool m_bElements = false;

  afx_msg void OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CSolMemoryDC dc(&paint, &client, CSolMemoryDC::MDCF_BUFFER | CSolMemoryDC::MDCF_FILL_BACKGROUND);
    CSolPaintManager* pm = g_PaintManager.Get();
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    if (m_bElements) {
      element_sampler::PaintSamples(*pm, dc);
      return;
    }
    CFont* pOldFont = dc.SelectObject(&pm->GetFont(CSolPaintManager::FONT_NORMAL));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    const std::vector<int> ids = ColourPageIds();
    for (size_t n = 0; n < ids.size(); ++n) {
      const int x = int(n) / gallery::kRowsPerColumn * gallery::kCellWidth;
      const int y = int(n) % gallery::kRowsPerColumn * gallery::kCellHeight;
      const CRect box(x + gallery::kBoxLeft, y + gallery::kBoxTop, x + gallery::kBoxLeft + gallery::kBoxWidth,
                      y + gallery::kBoxTop + gallery::kBoxHeight);
      dc.FillSolidRect(box.left - 1, box.top - 1, box.Width() + 2, box.Height() + 2, RGB(0, 0, 0));
      dc.FillSolidRect(&box, pm->GetColor(ids[n], this));
      wchar_t label[16];
      std::swprintf(label, 16, L"%d", ids[n]);
      CRect text(box.right + 6, y, x + gallery::kCellWidth, y + gallery::kCellHeight);
      dc.DrawText(label, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    dc.SelectObject(pOldFont);
  }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnSysColorChange() {
    CFrameWnd::OnSysColorChange();
    g_PaintManager.OnSysColorChange(this);
    if (!m_dumpFile.IsEmpty()) WriteDump(m_dumpFile);
    Invalidate(FALSE);
  }
  afx_msg LRESULT OnDumpCommand(WPARAM, LPARAM) { return !m_dumpFile.IsEmpty() && WriteDump(m_dumpFile); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == gallery::kCommandDump) {
      OnDumpCommand(0, 0);
      return TRUE;
    }
    if (m_sysColors.OnCommand(LOWORD(wParam))) return TRUE;
    return CFrameWnd::OnCommand(wParam, lParam);
  }
  afx_msg void OnDestroy() {
    m_sysColors.Restore();
    CFrameWnd::OnDestroy();
  }
  gallery::SysColorsTrial m_sysColors;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CGalleryFrame, CFrameWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SYSCOLORCHANGE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// Runs what is queued, a quit request of a page included (the cycle goes on).
void PumpMessages() {
  MSG msg;
  for (int i = 0; i < 10000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

class CGalleryApp : public CWinApp {
public:
  CGalleryApp() : CWinApp(L"ToolkitGallery") {}
  BOOL InitInstance() override {
    CString look = L"xp", page = L"colors", dumpColors, dumpFile, company, product, report, gridFile;
    int gridRows = 20;
    int cycles = 0;
    bool rightToLeft = false;
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    // --grid-archive write|read FILE [--report OUT]: no window, the values printed.
    if (argv && argc >= 4 && CString(argv[1]) == L"--grid-archive") {
      const CString mode = argv[2], file = argv[3];
      const CString out = argc >= 6 && CString(argv[4]) == L"--report" ? CString(argv[5]) : CString();
      ::LocalFree(argv);
      m_nExitCode = RunGridArchive(mode, file, out);
      return FALSE;
    }
    for (int i = 1; argv && i + 1 < argc; i += 2) {
      const CString key = argv[i];
      if (key == L"--look")
        look = argv[i + 1];
      else if (key == L"--page")
        page = argv[i + 1];
      else if (key == L"--bpp")
        g_nForcedBitsPerPixel = ::_wtoi(argv[i + 1]);
      else if (key == L"--distinct-colors")
        CSolPaintManagerSystem::Get().pfnGetSysColor = &DistinctSysColor;
      else if (key == L"--dump-colors")
        dumpColors = argv[i + 1];
      else if (key == L"--dump-file")
        dumpFile = argv[i + 1];
      else if (key == L"--company")
        company = argv[i + 1];
      else if (key == L"--product")
        product = argv[i + 1];
      else if (key == L"--rows")
        gridRows = ::_wtoi(argv[i + 1]);
      else if (key == L"--grid-file")
        gridFile = argv[i + 1];
      else if (key == L"--date-rows")
        m_nDateRows = ::_wtoi(argv[i + 1]);
      else if (key == L"--cycle-pages")
        cycles = ::_wtoi(argv[i + 1]);
      else if (key == L"--report")
        report = argv[i + 1];
      else if (key == L"--rtl")
        rightToLeft = CString(argv[i + 1]) == L"1";
      else if (key == L"--dock-markers")
        CSolControlBar::SetDockingMarkerStyle(::_wtoi(argv[i + 1]));
    }
    if (argv) ::LocalFree(argv);
    if (g_nForcedBitsPerPixel > 0)
      CSolPaintManagerSystem::Get().pfnGetDisplayBitsPerPixel = &ForcedBitsPerPixel;
    CRuntimeClass* pLook =
        look == L"classic" ? RUNTIME_CLASS(CSolPaintManager) : RUNTIME_CLASS(CSolPaintManagerXP);
    // Installed again so that the forced depth is in the brushes and colours.
    g_PaintManager.InstallPaintManager(pLook);
    if (!dumpColors.IsEmpty()) {
      m_nExitCode = WriteDump(dumpColors) ? 0 : 1;
      return FALSE;
    }
    if (cycles > 0) {
      m_nExitCode = CyclePages(cycles, report) ? 0 : 1;
      return FALSE;
    }
    if (page == L"pickers") {
      const CString title = L"ToolkitGallery - pickers - " + look;
      m_pMainWnd = CreatePickersPage(m_nDateRows, title.GetString());
      if (!m_pMainWnd) return FALSE;
      m_pMainWnd->ShowWindow(SW_SHOW);
      m_pMainWnd->UpdateWindow();
      return TRUE;
    }
    if (page == L"grid-base") {
      CFrameWnd* pGrid = CreateGridBasePage((L"ToolkitGallery - grid-base - " + look).GetString());
      if (!pGrid) return FALSE;
      m_pMainWnd = pGrid;
      pGrid->ShowWindow(SW_SHOW);
      pGrid->UpdateWindow();
      return TRUE;
    }
    if (page == L"grid") {
      CFrameWnd* pGrid = CreateGridPage((L"ToolkitGallery - grid - " + look).GetString(), gridRows,
                                        gridFile.IsEmpty() ? nullptr : gridFile.GetString());
      if (!pGrid) return FALSE;
      m_pMainWnd = pGrid;
      pGrid->ShowWindow(SW_SHOW);
      pGrid->UpdateWindow();
      return TRUE;
    }
    if (page == L"tree-grid" || page == L"property-grid") {
      const CString title = L"ToolkitGallery - " + page + L" - " + look;
      CFrameWnd* pPage = page == L"tree-grid" ? CreateTreeGridPage(title.GetString())
                                              : CreatePropertyGridPage(title.GetString());
      if (!pPage) return FALSE;
      m_pMainWnd = pPage;
      pPage->ShowWindow(SW_SHOW);
      pPage->UpdateWindow();
      return TRUE;
    }
    if (page == L"scroll") {
      CFrameWnd* pScroll = CreateScrollPage((L"ToolkitGallery - scroll - " + look).GetString());
      if (!pScroll) return FALSE;
      m_pMainWnd = pScroll;
      pScroll->ShowWindow(SW_SHOW);
      pScroll->UpdateWindow();
      return TRUE;
    }
    if (page == L"docking") {
      CFrameWnd* pDocking = CreateDockingPage((L"ToolkitGallery - docking - " + look).GetString());
      if (!pDocking) return FALSE;
      m_pMainWnd = pDocking;
      pDocking->ShowWindow(SW_SHOW);
      pDocking->UpdateWindow();
      return TRUE;
    }
    if (page == L"menubar") {
      CFrameWnd* pMenuBar =
          CreateMenuBarPage((L"ToolkitGallery - menubar - " + look).GetString(), rightToLeft);
      if (!pMenuBar) return FALSE;
      m_pMainWnd = pMenuBar;
      pMenuBar->ShowWindow(SW_SHOW);
      pMenuBar->UpdateWindow();
      return TRUE;
    }
    if (page == L"toolbars") {
      CFrameWnd* pToolbars = CreateToolbarsPage((L"ToolkitGallery - toolbars - " + look).GetString());
      if (!pToolbars) return FALSE;
      m_pMainWnd = pToolbars;
      pToolbars->ShowWindow(SW_SHOW);
      pToolbars->UpdateWindow();
      return TRUE;
    }
    if (page == L"menus") {
      CFrameWnd* pMenus = CreateMenusPage(L"ToolkitGallery - menus - " + look);
      if (!pMenus) return FALSE;
      m_pMainWnd = pMenus;
      pMenus->ShowWindow(SW_SHOW);
      pMenus->UpdateWindow();
      return TRUE;
    }
    if (page == L"commands") {
      CFrameWnd* pCommands = CreateCommandsPage(L"ToolkitGallery - commands - " + look, company, product);
      if (!pCommands) return FALSE;
      m_pMainWnd = pCommands;
      pCommands->ShowWindow(SW_SHOW);
      pCommands->UpdateWindow();
      return TRUE;
    }
    if (page != L"colors" && page != L"elements")
      return ShowControlsPage(*this, page, L"ToolkitGallery - " + page + L" - " + look) ? TRUE : FALSE;
    CFrameWnd* pFrame =
        CreateColorsPage(page == L"elements", L"ToolkitGallery - " + page + L" - " + look, dumpFile);
    if (!pFrame) return FALSE;
    m_pMainWnd = pFrame;
    if (!dumpFile.IsEmpty()) WriteDump(dumpFile);
    pFrame->ShowWindow(SW_SHOW);
    pFrame->UpdateWindow();
    return TRUE;
  }
  // The colours or elements page.
  CFrameWnd* CreateColorsPage(bool bElements, const CString& title, const CString& dumpFile) {
    auto* pFrame = new CGalleryFrame;
    pFrame->m_dumpFile = dumpFile;
    pFrame->m_bElements = bElements;
    const CRect frame =
        bElements
            ? CRect(0, 0, element_sampler::PageWidth() + 40, element_sampler::PageHeight() + 60)
            : CRect(0, 0, 4 * gallery::kCellWidth + 40, gallery::kRowsPerColumn * gallery::kCellHeight + 60);
    if (!pFrame->Create(nullptr, title.GetString(), WS_OVERLAPPEDWINDOW, frame)) return nullptr;
    return pFrame;
  }

  // One round: every page opened and painted, the system colours changed and back while
  // they show (when asked), then every page closed.
  void CycleRound(bool bColorChange) {
    std::vector<HWND> pages;
    auto keep = [&](CWnd* pWnd) {
      if (!pWnd || !pWnd->GetSafeHwnd()) return;
      pWnd->ShowWindow(SW_SHOW);
      pWnd->UpdateWindow();
      pages.push_back(pWnd->GetSafeHwnd());
    };
    for (const wchar_t* page : {L"controls", L"mdi"}) {
      m_pMainWnd = nullptr;
      if (ShowControlsPage(*this, page, CString(L"ToolkitGallery - cycle - ") + page)) keep(m_pMainWnd);
    }
    m_pMainWnd = nullptr;
    keep(CreatePickersPage(m_nDateRows, L"ToolkitGallery - cycle - pickers"));
    keep(CreateMenusPage(L"ToolkitGallery - cycle - menus"));
    keep(CreateGridBasePage(L"ToolkitGallery - cycle - grid-base"));
    keep(CreateMenuBarPage(L"ToolkitGallery - cycle - menubar", false));
    keep(CreateColorsPage(false, L"ToolkitGallery - cycle - colors", CString()));
    keep(CreateColorsPage(true, L"ToolkitGallery - cycle - elements", CString()));
    PumpMessages();
    if (bColorChange) {
      gallery::SysColorsTrial trial;
      trial.Try();
      PumpMessages();
      trial.Restore();
      PumpMessages();
    }
    for (HWND hWnd : pages)
      if (::IsWindow(hWnd)) ::DestroyWindow(hWnd);
    PumpMessages();
  }

  bool CyclePages(int cycles, const CString& report) {
    CRuntimeClass* looks[2] = {RUNTIME_CLASS(CSolPaintManager), RUNTIME_CLASS(CSolPaintManagerXP)};
    // A first round in each look makes what lives for the whole process (window classes,
    // the looks' fonts, the pickers' caches).
    for (CRuntimeClass* pLook : looks) {
      g_PaintManager.InstallPaintManager(pLook);
      CycleRound(true);
    }
    const unsigned long gdiBefore = GdiObjectCount(), userBefore = UserObjectCount();
    for (int i = 0; i < cycles; ++i)
      for (CRuntimeClass* pLook : looks) {
        g_PaintManager.InstallPaintManager(pLook);
        CycleRound(true);
      }
    const unsigned long gdiAfter = GdiObjectCount(), userAfter = UserObjectCount();
    m_pMainWnd = nullptr;
    if (FILE* f = report.IsEmpty() ? nullptr : ::_wfopen(report.GetString(), L"w")) {
      std::fprintf(f, "gdi %lu %lu\nuser %lu %lu\n", gdiBefore, gdiAfter, userBefore, userAfter);
      std::fclose(f);
    }
    return gdiBefore == gdiAfter && userBefore == userAfter;
  }

  int ExitInstance() override {
    CWinApp::ExitInstance();
    return m_nExitCode;
  }
  int m_nExitCode = 0;
  int m_nDateRows = 1;
};

CGalleryApp theApp;

}  // namespace
