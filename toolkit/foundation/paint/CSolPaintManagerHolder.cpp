/*
 * Start-up fills the holder in a fixed order: the OS version becomes flag bytes and text, the
 * theme is read, the msimg32 entry points are looked up, and last a paint manager is installed.
 * Both install routes end in InstallPaintManagerObject, which deletes the old manager and prepares
 * the new one. The four system-change handlers first ask IsSysChangeTarget, which picks the
 * forwarding window from the frame's children. m_nOsFlags2 has two writers: the version decoder
 * sets it whole, and ReadThemeInfo then looks after bit 0x10.
 */
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/os/OsVersion.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/rules/ToolkitSystemFacts.h"

// A function-local static is built on the first call, so static initialisers in other source files
// can fill entries here whatever order they run in.
CSolToolkitClasses& CSolToolkitClasses::Get() {
  static CSolToolkitClasses classes;
  return classes;
}

CSolPaintManagerHolder g_PaintManager;

CSolPaintManagerHolder::CSolPaintManagerHolder()
    : m_hMsimg32(nullptr),
      m_pfnGradientFill(nullptr),
      m_pfnAlphaBlend(nullptr),
      m_pfnTransparentBlt(nullptr),
      m_pPaintManager(nullptr),
      m_strOsText(L"Unknown"),
      m_osVersion{},
      m_nOsFlags1(0),
      m_nOsFlags2(0),
      m_taskBandColors{},
      m_nXpColorScheme(0) {
  // When the version cannot be read, the text stays "Unknown" and both flag bytes stay 0, so
  // IsNtFamily and IsWin2000OrLater answer false.
  if (osVersionRecord(&m_osVersion)) {
    const kv::toolkit::OsFacts facts = kv::toolkit::DecodeOsVersion(
        m_osVersion.dwPlatformId, m_osVersion.dwMajorVersion, m_osVersion.dwMinorVersion);
    m_nOsFlags1 = facts.flags1;
    m_nOsFlags2 = facts.flags2;
    m_strOsText =
        kv::toolkit::FormatOsText(facts.name, m_osVersion.dwMajorVersion, m_osVersion.dwMinorVersion,
                                  m_osVersion.dwBuildNumber, m_osVersion.szCSDVersion)
            .c_str();
  }
  // Has to follow the assignment of m_nOsFlags2 above, which would otherwise wipe the 0x10 bit
  // that this call may set.
  ReadThemeInfo();
  m_hMsimg32 = ::LoadLibraryW(L"msimg32.dll");
  if (m_hMsimg32) {
    m_pfnGradientFill = reinterpret_cast<PFN_GRADIENTFILL>(
        reinterpret_cast<void*>(::GetProcAddress(m_hMsimg32, "GradientFill")));
    m_pfnAlphaBlend =
        reinterpret_cast<PFN_ALPHABLEND>(reinterpret_cast<void*>(::GetProcAddress(m_hMsimg32, "AlphaBlend")));
    m_pfnTransparentBlt = reinterpret_cast<PFN_TRANSPARENTBLT>(
        reinterpret_cast<void*>(::GetProcAddress(m_hMsimg32, "TransparentBlt")));
  }
  if (!m_pPaintManager) InstallPaintManagerObject(nullptr);
}

CSolPaintManagerHolder::~CSolPaintManagerHolder() {
  if (m_hMsimg32) ::FreeLibrary(m_hMsimg32);
  delete m_pPaintManager;
  m_pPaintManager = nullptr;
  m_themeApi.Close();
}

void CSolPaintManagerHolder::ReadThemeInfo() {
  // The results are reset first, so every early exit leaves scheme 0 and the task-band colours
  // marked as not valid.
  m_nOsFlags2 &= ~0x10;
  m_nXpColorScheme = 0;
  if (!m_themeApi.IsAppThemed()) return;
  wchar_t szFile[260] = {}, szColor[260] = {};
  if (m_themeApi.GetCurrentThemeName(szFile, 260, szColor, 260) == S_OK)
    m_nXpColorScheme = kv::toolkit::XpColorScheme(szFile, szColor);
  if (m_themeApi.Open(::GetDesktopWindow(), L"TASKBAND")) {
    const int properties[7] = {3804, 3805, 3806, 3807, 3808, 3821, 3823};
    bool bAll = true;
    // Stops at the first failure. If the fourth colour fails, slots 0 to 2 already hold new values
    // but bit 0x10 stays clear, so readers must check AreTaskBandColorsValid first.
    for (int i = 0; i < 7 && bAll; ++i)
      bAll = m_themeApi.GetThemeColor(2, 0, properties[i], &m_taskBandColors[i]) == S_OK;
    if (bAll) m_nOsFlags2 |= 0x10;
    m_themeApi.Close();
  }
}

// A null class keeps the current manager and installs the default only when there is none. An
// object of an unrelated class is deleted, and the current manager stays.
BOOL CSolPaintManagerHolder::InstallPaintManager(CRuntimeClass* pClass) {
  if (!pClass) {
    if (m_pPaintManager) return TRUE;
    return InstallPaintManagerObject(nullptr);
  }
  CObject* pObject = pClass->CreateObject();
  if (!pObject) return FALSE;
  CSolPaintManager* pPaintManager = DYNAMIC_DOWNCAST(CSolPaintManager, pObject);
  if (!pPaintManager) {
    delete pObject;
    return FALSE;
  }
  return InstallPaintManagerObject(pPaintManager);
}

BOOL CSolPaintManagerHolder::InstallPaintManagerObject(CSolPaintManager* pPaintManager) {
  // Reinstalling the current object must stop here, because the delete below would destroy it.
  // Otherwise the holder takes ownership, and null replaces the current manager with the XP one.
  if (pPaintManager && pPaintManager == m_pPaintManager) return TRUE;
  delete m_pPaintManager;
  m_pPaintManager = nullptr;
  if (!pPaintManager) {
    pPaintManager = new (std::nothrow) CSolPaintManagerXP;
    if (!pPaintManager) return FALSE;
  }
  m_pPaintManager = pPaintManager;
  m_pPaintManager->SyncSysColors();
  m_pPaintManager->InitTranslatedColors();
  m_pPaintManager->InitBrushes();
  return TRUE;
}

void CSolPaintManagerHolder::OnSysColorChange(CWnd* pWnd) {
  if (IsSysChangeTarget(pWnd)) m_pPaintManager->OnSysColorChange();
}

void CSolPaintManagerHolder::OnSettingChange(CWnd* pWnd, WPARAM wParam, LPARAM lParam) {
  if (IsSysChangeTarget(pWnd)) m_pPaintManager->OnSettingChange(wParam, lParam);
}

void CSolPaintManagerHolder::OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, CSize size) {
  if (IsSysChangeTarget(pWnd)) m_pPaintManager->OnDisplayChange(pWnd, nBitsPerPixel, size);
}

void CSolPaintManagerHolder::OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam) {
  if (IsSysChangeTarget(pWnd)) m_pPaintManager->OnSettingChange(wParam, lParam);
}

namespace {

bool IsOfClass(CWnd* pWnd, CRuntimeClass* pClass) { return pWnd && pClass && pWnd->IsKindOf(pClass); }

// The object of a child window with the id, when the window is one of ours.
CWnd* PermanentChild(CWnd* pParent, int nId) {
  HWND hChild = ::GetDlgItem(pParent->GetSafeHwnd(), nId);
  return hChild ? CWnd::FromHandlePermanent(hChild) : nullptr;
}

CFrameWnd* FrameOf(CWnd* pWnd) {
  // A frame is tested first because GetParentFrame starts at the parent and would skip the frame
  // itself.
  if (pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(pWnd);
  return pWnd->GetParentFrame();
}

}  // namespace

BOOL CSolPaintManagerHolder::IsSysChangeTarget(CWnd* pWnd) {
  const CSolToolkitClasses& classes = CSolToolkitClasses::Get();
  if (!pWnd) return TRUE;
  if (IsOfClass(pWnd, classes.pStatusControlBar)) return TRUE;
  CFrameWnd* pFrame = FrameOf(pWnd);
  if (!pFrame) return TRUE;
  if (IsOfClass(pFrame, classes.pMiniDockFrameWnd)) {
    pFrame = pFrame->GetParentFrame();
    if (!pFrame) return TRUE;
  }
  if (IsOfClass(pFrame, classes.pMiniFrameWnd)) return TRUE;
  CWnd* pStatus = PermanentChild(pFrame, 0xE801);
  // The first recognised child decides. With both a status bar and a dock bar in the frame, only
  // the status bar gets TRUE; the dock bars and then the tab window count only when the earlier
  // kinds are absent.
  if (IsOfClass(pStatus, classes.pStatusControlBar)) return pWnd == pStatus;
  for (int nId : {0xE81B, 0xE81E, 0xE81C, 0xE81D}) {
    CWnd* pDockBar = PermanentChild(pFrame, nId);
    if (IsOfClass(pDockBar, classes.pDockOuterBar)) return pWnd == pDockBar;
  }
  for (HWND hChild = ::GetWindow(pFrame->GetSafeHwnd(), GW_CHILD); hChild;
       hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    CWnd* pChild = CWnd::FromHandlePermanent(hChild);
    if (IsOfClass(pChild, classes.pTabMdiWnd)) return pWnd == pChild;
  }
  return TRUE;
}
