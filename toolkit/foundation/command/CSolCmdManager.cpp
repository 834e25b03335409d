/*
 * Keeps two maps, from name to profile and from window to profile, and hands each command call to
 * the profile found by name. The manager owns the profiles while the window map only borrows them,
 * so a profile loses its window bindings before it is deleted. Methods hold m_lock while calling
 * one another, which relies on the same thread being able to enter it again. The holder at the end
 * owns the manager and lets system changes through only from a frame's target window.
 */
#include "toolkit/foundation/command/CSolCmdManager.h"

#include <vector>

#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/CommandRules.h"

// The default profile exists from the start, so calls with a null or empty name have something to
// find. The 10 is the maps' allocation block, not a limit.
CSolCmdManager::CSolCmdManager() : m_mapProfiles(10), m_mapWindows(10) {
  m_mapProfiles.SetAt(L"default", new CSolCmdProfile(L"default"));
}

CSolCmdManager::~CSolCmdManager() {
  POSITION pos = m_mapProfiles.GetStartPosition();
  while (pos) {
    CString name;
    void* p;
    m_mapProfiles.GetNextAssoc(pos, name, p);
    // The map stores untyped pointers and frees nothing itself; the cast is needed for the
    // profile's destructor to run.
    delete static_cast<CSolCmdProfile*>(p);
  }
  m_mapProfiles.RemoveAll();
  m_mapWindows.RemoveAll();
}

// The lock is held and the map is being walked while f runs, so f must not add or remove profiles.
template <class F>
void CSolCmdManager::ForEachProfile(F f) {
  CSingleLock lock(&m_lock, TRUE);
  POSITION pos = m_mapProfiles.GetStartPosition();
  while (pos) {
    CString name;
    void* p;
    m_mapProfiles.GetNextAssoc(pos, name, p);
    f(static_cast<CSolCmdProfile*>(p));
  }
}

BOOL CSolCmdManager::IsValidCommandId(UINT nCmdID) { return kv::toolkit::IsValidCommandId(nCmdID); }

// Null and empty names both mean the default profile, so every lookup by name must go through here
// to agree on the key.
CString CSolCmdManager::ProfileKey(LPCWSTR lpszName) {
  return lpszName && *lpszName ? CString(lpszName) : CString(L"default");
}

BOOL CSolCmdManager::SetupProfile(LPCWSTR lpszName, HWND hWnd, void*) {
  CSingleLock lock(&m_lock, TRUE);
  const CString key = ProfileKey(lpszName);
  void* p = nullptr;
  // An existing profile is kept with its commands, so the call can be repeated for further
  // windows.
  if (!m_mapProfiles.Lookup(key, p)) m_mapProfiles.SetAt(key, new CSolCmdProfile(key));
  // Without a window the call only makes sure that the profile exists.
  if (!hWnd) return TRUE;
  return AddProfileWindow(key, hWnd);
}

// Unlike SetupProfile this does not create a profile; an unknown name gives FALSE.
BOOL CSolCmdManager::AddProfileWindow(LPCWSTR lpszName, HWND hWnd) {
  if (!hWnd) return FALSE;
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  if (!pProfile) return FALSE;
  void* p = nullptr;
  // A window that is already bound keeps its first profile, and the call still returns TRUE. To
  // move it, call RemoveProfileWindow first.
  if (!m_mapWindows.Lookup(hWnd, p)) m_mapWindows.SetAt(hWnd, pProfile);
  return TRUE;
}

// Unbinds the window and, if asked, deletes the profile once no other window uses it. TRUE means
// the window was bound; only pbDeleted tells whether the profile is gone.
BOOL CSolCmdManager::RemoveProfileWindow(HWND hWnd, BOOL bDeleteIfLast, BOOL* pbDeleted) {
  if (pbDeleted) *pbDeleted = FALSE;
  if (!hWnd) return FALSE;
  CSingleLock lock(&m_lock, TRUE);
  void* p = nullptr;
  if (!m_mapWindows.Lookup(hWnd, p)) return FALSE;
  // Removed before the scan below, so any match there is another window. With two windows on a
  // profile, the first removal finds the second and keeps the profile; the second removal finds
  // none and deletes it.
  m_mapWindows.RemoveKey(hWnd);
  if (!bDeleteIfLast) return TRUE;
  POSITION pos = m_mapWindows.GetStartPosition();
  while (pos) {
    void* key;
    void* other;
    m_mapWindows.GetNextAssoc(pos, key, other);
    if (other == p) return TRUE;
  }
  CSolCmdProfile* pProfile = static_cast<CSolCmdProfile*>(p);
  // The key comes from the profile itself, so it must leave the map before the delete.
  m_mapProfiles.RemoveKey(pProfile->GetName());
  delete pProfile;
  if (pbDeleted) *pbDeleted = TRUE;
  return TRUE;
}

BOOL CSolCmdManager::RemoveProfile(LPCWSTR lpszName, BOOL bUnbindWindows) {
  // An empty name is refused here instead of meaning the default profile, which can be removed
  // only by its full name.
  if (!lpszName || !*lpszName) return FALSE;
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  if (!pProfile) return FALSE;
  // The keys are collected first and removed afterwards, so the walk does not run over a map that
  // is changing.
  std::vector<void*> bound;
  POSITION pos = m_mapWindows.GetStartPosition();
  while (pos) {
    void* key;
    void* other;
    m_mapWindows.GetNextAssoc(pos, key, other);
    if (other == pProfile) bound.push_back(key);
  }
  // Tested before anything is removed, so a refusal leaves both maps as they were.
  if (!bound.empty() && !bUnbindWindows) return FALSE;
  for (void* key : bound) m_mapWindows.RemoveKey(key);
  m_mapProfiles.RemoveKey(pProfile->GetName());
  delete pProfile;
  return TRUE;
}

// Never creates a profile. The lock ends with the call, so the pointer is good only until someone
// removes the profile.
CSolCmdProfile* CSolCmdManager::GetProfile(LPCWSTR lpszName) {
  CSingleLock lock(&m_lock, TRUE);
  void* p = nullptr;
  return m_mapProfiles.Lookup(ProfileKey(lpszName), p) ? static_cast<CSolCmdProfile*>(p) : nullptr;
}

// Climbs from the window until one is found in the window map. The returned text belongs to the
// profile and must not be used after the profile is deleted.
LPCWSTR CSolCmdManager::GetProfileNameForWindow(HWND hWnd) {
  if (!hWnd) return nullptr;
  CSingleLock lock(&m_lock, TRUE);
  // A parent chain is finite, but a dock site could lead back into it; stop after a
  // generous number of steps.
  for (int nSteps = 0; hWnd && nSteps < 4096; ++nSteps) {
    void* p = nullptr;
    if (m_mapWindows.Lookup(hWnd, p)) return static_cast<CSolCmdProfile*>(p)->GetName();
    HWND hParent = ::GetParent(hWnd);
    if (!hParent) return nullptr;
    // Only permanent window objects are looked up, so no temporary wrapper is made for foreign
    // windows; a null result passes through the cast as null.
    CControlBar* pBar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(hParent));
    // For a control bar with a dock site the climb goes on at that site instead of the bar's own
    // parent, so a bar floating in a frame of its own still leads to the main frame's profile.
    if (pBar && !pBar->IsDockBar() && pBar->m_pDockSite && pBar->m_pDockSite->GetSafeHwnd())
      hWnd = pBar->m_pDockSite->GetSafeHwnd();
    else
      hWnd = hParent;
  }
  return nullptr;
}

// Null when the profile does not exist; call SetupProfile first.
CSolCmdItem* CSolCmdManager::AllocCommand(LPCWSTR lpszName, UINT nCmdID) {
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  return pProfile ? pProfile->AllocCommand(nCmdID) : nullptr;
}

CSolCmdItem* CSolCmdManager::GetCommand(LPCWSTR lpszName, UINT nCmdID) {
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  return pProfile ? pProfile->GetCommand(nCmdID) : nullptr;
}

CSolCmdIcon* CSolCmdManager::GetCommandIcon(LPCWSTR lpszName, UINT nCmdID) {
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  return pProfile ? pProfile->GetCommandIcon(nCmdID) : nullptr;
}

BOOL CSolCmdManager::RemoveCommand(LPCWSTR lpszName, UINT nCmdID, BOOL* pbRemoved) {
  // Cleared first, so the caller reads a defined value even when the profile is missing.
  if (pbRemoved) *pbRemoved = FALSE;
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  return pProfile ? pProfile->RemoveCommand(nCmdID, pbRemoved) : FALSE;
}

// TRUE says that the profile exists, not that any command matched.
BOOL CSolCmdManager::RemoveCommandsByFlags(LPCWSTR lpszName, DWORD dwMask, BOOL bExact) {
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  if (!pProfile) return FALSE;
  pProfile->RemoveCommandsByFlags(dwMask, bExact);
  return TRUE;
}

BOOL CSolCmdManager::SetupCommand(LPCWSTR lpszName, const CSolCmdItem& item, BOOL bReplace, BOOL* pbNew) {
  if (pbNew) *pbNew = FALSE;
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  return pProfile ? pProfile->SetupCommand(item, bReplace, pbNew) : FALSE;
}

BOOL CSolCmdManager::UpdateFromMenuResource(LPCWSTR lpszName, UINT nMenuID, BOOL bReplace,
                                            BOOL bLoadStrings) {
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  return pProfile ? pProfile->UpdateFromMenuResource(nMenuID, bReplace, bLoadStrings) : FALSE;
}

BOOL CSolCmdManager::UpdateFromMenu(LPCWSTR lpszName, HMENU hMenu, BOOL bReplace, BOOL bRecurse,
                                    BOOL bLoadStrings) {
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  return pProfile ? pProfile->UpdateFromMenu(hMenu, bReplace, bRecurse, bLoadStrings) : FALSE;
}

BOOL CSolCmdManager::UpdateFromToolBarResource(LPCWSTR lpszName, LPCWSTR lpszResourceName, UINT** ppIDs,
                                               INT* pnCount, BOOL bReplace, BOOL bLoadStrings,
                                               COLORREF clrTransparent) {
  CSingleLock lock(&m_lock, TRUE);
  CSolCmdProfile* pProfile = GetProfile(lpszName);
  // When the profile is missing, ppIDs and pnCount are not written, so check the result before
  // reading them.
  return pProfile ? pProfile->UpdateFromToolBarResource(lpszResourceName, ppIDs, pnCount, bReplace,
                                                        bLoadStrings, clrTransparent)
                  : FALSE;
}

// A null or empty name empties the default profile; an unknown one does nothing.
void CSolCmdManager::RemoveAllCommands(LPCWSTR lpszName) {
  CSingleLock lock(&m_lock, TRUE);
  if (CSolCmdProfile* pProfile = GetProfile(lpszName)) pProfile->RemoveAllCommands();
}

void CSolCmdManager::OnSysColorChange() {
  ForEachProfile([&](CSolCmdProfile* p) { p->OnSysColorChange(); });
}

void CSolCmdManager::OnSettingChange(WPARAM wParam, LPARAM lParam) {
  ForEachProfile([&](CSolCmdProfile* p) { p->OnSettingChange(wParam, lParam); });
}

void CSolCmdManager::OnDisplayChange(int nBitsPerPixel, int cx, int cy) {
  ForEachProfile([&](CSolCmdProfile* p) { p->OnDisplayChange(nBitsPerPixel, cx, cy); });
}

void CSolCmdManager::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
  ForEachProfile([&](CSolCmdProfile* p) { p->OnThemeChanged(wParam, lParam); });
}

CSolCmdManagerHolder::CSolCmdManagerHolder() : m_pManager(new CSolCmdManager) {}

CSolCmdManagerHolder::~CSolCmdManagerHolder() {
  delete m_pManager;
  m_pManager = nullptr;
}

// Many windows receive the same system change; testing for the frame's target keeps each of them
// from refreshing all icons again. FALSE means the change was not passed on.
BOOL CSolCmdManagerHolder::OnSysColorChange(CWnd* pWnd) {
  if (!CSolPaintManagerHolder::IsSysChangeTarget(pWnd)) return FALSE;
  m_pManager->OnSysColorChange();
  return TRUE;
}

BOOL CSolCmdManagerHolder::OnSettingChange(CWnd* pWnd, WPARAM wParam, LPARAM lParam) {
  if (!CSolPaintManagerHolder::IsSysChangeTarget(pWnd)) return FALSE;
  m_pManager->OnSettingChange(wParam, lParam);
  return TRUE;
}

BOOL CSolCmdManagerHolder::OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy) {
  if (!CSolPaintManagerHolder::IsSysChangeTarget(pWnd)) return FALSE;
  m_pManager->OnDisplayChange(nBitsPerPixel, cx, cy);
  return TRUE;
}

BOOL CSolCmdManagerHolder::OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam) {
  if (!CSolPaintManagerHolder::IsSysChangeTarget(pWnd)) return FALSE;
  m_pManager->OnThemeChanged(wParam, lParam);
  return TRUE;
}
