// The process-wide owner of the current paint manager. It installs the XP look at start-up
// (or any look by run-time class), keeps the facts about the system that painting consults
// (OS version flags, the visual-styles theme, the optional msimg32 functions) and lets one
// toolkit window per frame pass system colour, setting, display and theme changes on to the
// paint manager, so that each change rebuilds its resources once.
#pragma once

#include "platform/mfc/base/CSize.h"
#include "platform/mfc/base/CString.h"
#include "toolkit/foundation/paint/CSolThemeApi.h"

class CSolPaintManager;
class CWnd;
struct CRuntimeClass;

// The run-time classes of toolkit windows that the holder and the painting code recognise.
// Each class fills its own entry when it is built; until then the entry stays null and no
// window is taken for one.
struct CSolToolkitClasses {
  CRuntimeClass* pStatusControlBar = nullptr;  // CSolStatusControlBar
  CRuntimeClass* pMiniDockFrameWnd = nullptr;  // CSolMiniDockFrameWnd
  CRuntimeClass* pMiniFrameWnd = nullptr;      // the class library's mini frame
  CRuntimeClass* pDockOuterBar = nullptr;      // CSolDockOuterBar
  CRuntimeClass* pTabMdiWnd = nullptr;         // CSolTabMdiWnd
  CRuntimeClass* pToolControlBar = nullptr;    // CSolToolControlBar
  CRuntimeClass* pMenuControlBar = nullptr;    // CSolMenuControlBar

  static CSolToolkitClasses& Get();
};

typedef BOOL(WINAPI* PFN_GRADIENTFILL)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
typedef BOOL(WINAPI* PFN_ALPHABLEND)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
typedef BOOL(WINAPI* PFN_TRANSPARENTBLT)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

class CSolPaintManagerHolder {
public:
  CSolPaintManagerHolder();
  ~CSolPaintManagerHolder();
  CSolPaintManagerHolder(const CSolPaintManagerHolder&) = delete;
  CSolPaintManagerHolder& operator=(const CSolPaintManagerHolder&) = delete;

  // The current paint manager; never null after start-up.
  CSolPaintManager* Get() const { return m_pPaintManager; }
  CSolPaintManager* operator->() const { return m_pPaintManager; }

  BOOL InstallPaintManager(CRuntimeClass* pClass);
  BOOL InstallPaintManagerObject(CSolPaintManager* pPaintManager);

  // System changes forwarded by toolkit windows.
  void OnSysColorChange(CWnd* pWnd);
  void OnSettingChange(CWnd* pWnd, WPARAM wParam, LPARAM lParam);
  void OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, CSize size);
  void OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam);
  // Whether this window is the one of its frame that forwards system changes.
  static BOOL IsSysChangeTarget(CWnd* pWnd);

  // Reads the theme name, scheme and task-band colours again (start-up and SyncSysColors).
  void ReadThemeInfo();

  const CString& GetOsText() const { return m_strOsText; }
  const OSVERSIONINFOW& GetOsVersion() const { return m_osVersion; }
  BYTE GetOsFlags1() const { return m_nOsFlags1; }
  BYTE GetOsFlags2() const { return m_nOsFlags2; }
  bool IsWin2000OrLater() const { return (m_nOsFlags2 & 0x04) != 0; }
  bool IsNtFamily() const { return (m_nOsFlags1 & 0x20) != 0; }
  bool AreTaskBandColorsValid() const { return (m_nOsFlags2 & 0x10) != 0; }
  int GetXpColorScheme() const { return m_nXpColorScheme; }
  const COLORREF* GetTaskBandColors() const { return m_taskBandColors; }
  CSolThemeApi& GetThemeApi() { return m_themeApi; }

  // msimg32.dll's functions; null when missing (tests clear them to run the fallbacks).
  HMODULE m_hMsimg32;
  PFN_GRADIENTFILL m_pfnGradientFill;
  PFN_ALPHABLEND m_pfnAlphaBlend;
  PFN_TRANSPARENTBLT m_pfnTransparentBlt;

private:
  CSolPaintManager* m_pPaintManager;
  CString m_strOsText;
  OSVERSIONINFOW m_osVersion;
  BYTE m_nOsFlags1;
  BYTE m_nOsFlags2;
  COLORREF m_taskBandColors[7];
  CSolThemeApi m_themeApi;
  int m_nXpColorScheme;
};

// The one holder, constructed before WinMain.
extern CSolPaintManagerHolder g_PaintManager;
