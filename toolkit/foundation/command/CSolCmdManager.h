// The process-wide command manager: named command profiles, each holding one item per
// command id (texts, check and enable state, usage count) and the command icons; windows are
// bound to profiles, and a toolkit window finds its profile through its parent chain.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CArray.h"
#include "platform/mfc/base/CCriticalSection.h"
#include "platform/mfc/base/CMap.h"
#include "platform/mfc/base/CMapPtrToPtr.h"
#include "platform/mfc/base/CMapStringToPtr.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CCmdUI.h"

class CSolCmdIcon;
class CSolCmdProfile;
class CControlBar;
class CWnd;

// The state of one command. It refers to its profile but does not own it, and it holds an icon
// index instead of an icon. Most methods are virtual so that a derived item can change how state
// is kept or answered.
class CSolCmdItem {
public:
  // Flag bits.
  enum : DWORD {
    // Stored as the negative, so a flag word of 0 means enabled and unchecked.
    kDisabled = 0x1,
    kChecked = 0x2,
    kRadio = 0x4,
    kIndeterminate = 0x8,
    // Such a command is neither counted nor ever reported as rarely used.
    kDisplayedAlways = 0x10,
    // Holds the count still: IncrementUsage and ResetUsage both leave it alone.
    kUsageFrozen = 0x20,
    // Keeps the item out of what IsArchivable accepts.
    kTemporary = 0x40,
    // These three bits, together 0xE, exclude one another; SetCheckState clears them as a group.
    kCheckStates = kChecked | kRadio | kIndeterminate,
    // Bits 10, 12 and 28 form one choice: 0x400 alone, 0x1400 or 0x10000400.
    kChoiceBits = 0x10001400,
  };

  explicit CSolCmdItem(UINT nCmdID = 0);
  // During construction the virtual AssignFromOther resolves to this class's version, so a derived
  // class must copy its own members in its own copy constructor.
  CSolCmdItem(const CSolCmdItem& other);
  // Goes through the virtual AssignFromOther, so an override also takes effect on plain
  // assignment.
  CSolCmdItem& operator=(const CSolCmdItem& other) {
    AssignFromOther(other);
    return *this;
  }

  virtual void AssignFromOther(const CSolCmdItem& other);
  virtual void UpdateFrom(const CSolCmdItem& other);
  // Called by IncrementUsage after each counted use; it does nothing while the profile's total is
  // below the halving limit.
  virtual void CheckUsageOverflow();
  virtual ~CSolCmdItem() = default;
  virtual void ResetTips();
  virtual BOOL LoadStringResource();
  virtual void UpdateMissingFrom(const CSolCmdItem& other);
  virtual void SetDisplayedAlways(BOOL bOn) { SetBits(kDisplayedAlways, bOn); }
  virtual BOOL IsDisplayedAlways() const;
  virtual BOOL IsRarelyUsed() const;
  virtual void SetUsageFrozen(BOOL bOn) { SetBits(kUsageFrozen, bOn); }
  virtual BOOL IsUsageFrozen() const;
  virtual void SetEnabled(BOOL bOn) { SetBits(kDisabled, !bOn); }
  virtual BOOL IsEnabled() const { return (m_dwFlags & kDisabled) == 0; }
  // Passing FALSE clears the radio and indeterminate states as well, not just the check.
  virtual void SetChecked(BOOL bOn) { SetCheckState(kChecked, bOn); }
  virtual BOOL IsChecked() const { return (m_dwFlags & kChecked) != 0; }
  virtual void SetRadio(BOOL bOn) { SetCheckState(kRadio, bOn); }
  virtual BOOL IsRadio() const { return (m_dwFlags & kRadio) != 0; }
  virtual void SetIndeterminate(BOOL bOn) { SetCheckState(kIndeterminate, bOn); }
  virtual BOOL IsIndeterminate() const { return (m_dwFlags & kIndeterminate) != 0; }
  virtual void SetTemporary(BOOL bOn) { SetBits(kTemporary, bOn); }
  virtual BOOL IsTemporary() const { return (m_dwFlags & kTemporary) != 0; }
  // The flags nothing in the toolkit interprets (bits 7 to 21 and 28, 29): stored, copied
  // and answered. A mask touching bit 10 first clears the whole choice of bits 10, 12, 28.
  virtual void SetStoredFlag(DWORD dwMask, BOOL bOn);
  // All bits of the mask must be set. With 0x1400 stored, both 0x400 and 0x1400 answer TRUE while
  // 0x10000400 answers FALSE; a mask of 0 is always TRUE.
  virtual BOOL IsStoredFlag(DWORD dwMask) const { return (m_dwFlags & dwMask) == dwMask; }
  virtual BOOL DoUpdateCmdUI(CCmdTarget* pTarget, UINT nIndex = 0);
  // By default the message is posted, so the command runs after the caller has returned to the
  // message loop; bSend makes the call wait for the handler.
  virtual BOOL DeliverToOwner(CControlBar* pBar, BOOL bSend = FALSE);
  virtual BOOL DeliverToWnd(CWnd* pWnd, BOOL bSend = FALSE);
  virtual BOOL Deliver(HWND hWnd, BOOL bSend = FALSE);
  virtual UINT GetUsageCount() const { return m_nUsageCount; }
  virtual UINT GetUsagePercent() const;
  virtual void IncrementUsage();
  virtual void ResetUsage();
  virtual UINT GetProfileTotalUsage() const;
  virtual UINT GetProfileRarelyUsedPercent() const;
  virtual void SetProfileRarelyUsedPercent(UINT nPercent);
  virtual void OnSysColorChange();
  virtual void OnSettingChange(WPARAM wParam, LPARAM lParam);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);
  // Follows GetDisplayText, so overriding that one changes both.
  virtual CString GetItemText() const { return GetDisplayText(); }
  virtual CString GetDisplayText() const;
  virtual CString GetStatusText() const { return m_strStatusText; }
  virtual BOOL IsArchivable() const;

  // Sets the number as it is: the profile's total is not adjusted and the frozen flag is not
  // consulted.
  void SetUsageCount(UINT n) { m_nUsageCount = n; }
  DWORD GetFlags() const { return m_dwFlags; }

  // Not owned, and null until someone sets it. While null, the totals read as 0 and system changes
  // reach no icon; once set, the profile must outlive its use here.
  CSolCmdProfile* m_pProfile;
  UINT m_nCmdID;
  // Negative means none; the merge methods go by the sign alone.
  int m_nIconIdx;
  DWORD m_dwFlags;
  CString m_strMenuText;
  CString m_strToolbarText;
  CString m_strTipText;
  // Replaced together with the tip by LoadStringResource, which splits one string resource into
  // the two.
  CString m_strStatusText;
  CString m_strAccelText;
  // These start as 0, 100, -2 and 250. Assignment copies them, but the merge methods leave them
  // alone.
  int m_nValues[4];

protected:
  void SetBits(DWORD dwMask, BOOL bOn) {
    if (bOn)
      m_dwFlags |= dwMask;
    else
      m_dwFlags &= ~dwMask;
  }
  // Clearing the group first keeps the states exclusive: with flags 0x3 (disabled and checked),
  // setting the radio state gives 0x5, and the disabled bit survives.
  void SetCheckState(DWORD dwBit, BOOL bOn) {
    m_dwFlags &= ~DWORD(kCheckStates);
    if (bOn) m_dwFlags |= dwBit;
  }
  // This item's part of the profile's m_nTotalUsage, so code that changes it directly must
  // consider the total as well.
  UINT m_nUsageCount;
};

// A command-UI update aimed at a command item instead of a menu or a control.
class CSolCmdItemUI : public CCmdUI {
public:
  // Leaves m_nIndex to the caller; DoUpdateCmdUI sets it before the update.
  CSolCmdItemUI(CSolCmdItem* pItem, UINT nIndexMax);
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
  void SetRadio(BOOL bOn = TRUE) override;
  // The text goes to the item's menu text, which GetDisplayText prefers over the others.
  void SetText(LPCWSTR lpszText) override;

  // Not owned; the item must live until the update is done.
  CSolCmdItem* m_pItem;
};

// One named set of commands with their icons and usage figures. Copying is disabled because the
// map and the array hold raw pointers, which two profiles would otherwise share; AssignFrom is the
// explicit way to take over another profile's content.
class CSolCmdProfile {
public:
  explicit CSolCmdProfile(LPCWSTR lpszName = nullptr);
  virtual ~CSolCmdProfile();
  CSolCmdProfile(const CSolCmdProfile&) = delete;
  CSolCmdProfile& operator=(const CSolCmdProfile&) = delete;

  virtual BOOL SetupCommand(const CSolCmdItem& item, BOOL bReplace = FALSE, BOOL* pbNew = nullptr);
  virtual BOOL RemoveCommand(UINT nCmdID, BOOL* pbRemoved = nullptr);
  virtual void RemoveAllCommands();
  virtual void RemoveCommandsByFlags(DWORD dwMask, BOOL bExact);
  virtual CSolCmdItem* AllocCommand(UINT nCmdID = 0);
  virtual CSolCmdItem* GetCommand(UINT nCmdID) const;
  virtual BOOL SetCommandIcon(UINT nCmdID, CSolCmdIcon* pIcon, BOOL bTakeOwnership);
  virtual CSolCmdIcon* GetCommandIcon(UINT nCmdID) const;
  virtual BOOL HasCommand(UINT nCmdID) const { return GetCommand(nCmdID) != nullptr; }
  virtual BOOL UpdateFromMenuResource(UINT nMenuID, BOOL bReplace = FALSE, BOOL bLoadStrings = TRUE);
  virtual BOOL UpdateFromMenu(HMENU hMenu, BOOL bReplace = FALSE, BOOL bRecurse = TRUE,
                              BOOL bLoadStrings = TRUE);
  // The default transparent colour is the light grey that classic toolbar bitmaps use as their
  // background.
  virtual BOOL UpdateFromToolBarResource(LPCWSTR lpszResourceName, UINT** ppIDs, INT* pnCount,
                                         BOOL bReplace = FALSE, BOOL bLoadStrings = TRUE,
                                         COLORREF clrTransparent = RGB(192, 192, 192));
  virtual BOOL UpdateFromToolBarCtrl(CWnd* pBar, BOOL bReplace = FALSE, BOOL bLoadStrings = TRUE);
  virtual BOOL ApplyToCommandList(const UINT* pIDs, BOOL bValue);
  virtual BOOL Serialize(CArchive& ar);
  virtual BOOL SerializeRegistry(LPCWSTR lpszCompany, LPCWSTR lpszProduct, BOOL bSave);
  virtual void OnSysColorChange();
  virtual void OnSettingChange(WPARAM wParam, LPARAM lParam);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);
  virtual void ResetUsageStatistics();
  virtual void AssignFrom(const CSolCmdProfile& other);
  virtual CSolCmdItem* CreateItemCopy(const CSolCmdItem& item);

  const CString& GetName() const { return m_strName; }
  INT_PTR GetIconCount() const { return m_arrIcons.GetSize(); }
  // The index must lie between 0 and GetIconCount() - 1.
  CSolCmdIcon* GetIconAt(INT_PTR n) const { return m_arrIcons[n]; }
  INT_PTR GetCommandCount() const { return m_mapCommands.GetCount(); }

  // Also the key under which the manager stores the profile. Removal looks the entry up by this
  // name, so changing it while registered would leave a dangling entry behind.
  CString m_strName;
  // A percentage from 0 to 100 when set through an item, which caps it; commands with a smaller
  // share count as rarely used.
  UINT m_nRarelyUsedPercent;
  // The base for each item's percentage. It rises with every counted use and is halved along with
  // the items' counts.
  UINT m_nTotalUsage;
  // Entries must not be null, because CheckUsageOverflow writes through each pointer without a
  // test.
  CMap<UINT, UINT, CSolCmdItem*, CSolCmdItem*> m_mapCommands;
  CArray<CSolCmdIcon*, CSolCmdIcon*> m_arrIcons;

private:
  void RemoveIconAt(int nIndex);
  template <class F>
  void ForEachItem(F f);
};

// Owns all profiles and the window bindings. It cannot be copied, since two managers would delete
// the same profiles.
class CSolCmdManager {
public:
  CSolCmdManager();
  virtual ~CSolCmdManager();
  CSolCmdManager(const CSolCmdManager&) = delete;
  CSolCmdManager& operator=(const CSolCmdManager&) = delete;

  // The third argument is accepted for callers that pass one; it is always ignored.
  BOOL SetupProfile(LPCWSTR lpszName, HWND hWnd, void* pReserved = nullptr);
  BOOL AddProfileWindow(LPCWSTR lpszName, HWND hWnd);
  // By default only the binding goes and the profile stays, even without windows.
  BOOL RemoveProfileWindow(HWND hWnd, BOOL bDeleteIfLast = FALSE, BOOL* pbDeleted = nullptr);
  // Fails when windows are still bound, unless bUnbindWindows is TRUE.
  BOOL RemoveProfile(LPCWSTR lpszName, BOOL bUnbindWindows = FALSE);
  // The profile stays owned by the manager and must not be deleted by the caller.
  CSolCmdProfile* GetProfile(LPCWSTR lpszName);
  LPCWSTR GetProfileNameForWindow(HWND hWnd);
  CSolCmdItem* AllocCommand(LPCWSTR lpszName, UINT nCmdID = 0);
  CSolCmdItem* GetCommand(LPCWSTR lpszName, UINT nCmdID);
  CSolCmdIcon* GetCommandIcon(LPCWSTR lpszName, UINT nCmdID);
  BOOL RemoveCommand(LPCWSTR lpszName, UINT nCmdID, BOOL* pbRemoved = nullptr);
  BOOL RemoveCommandsByFlags(LPCWSTR lpszName, DWORD dwMask, BOOL bExact);
  BOOL SetupCommand(LPCWSTR lpszName, const CSolCmdItem& item, BOOL bReplace = FALSE, BOOL* pbNew = nullptr);
  BOOL UpdateFromMenuResource(LPCWSTR lpszName, UINT nMenuID, BOOL bReplace = FALSE,
                              BOOL bLoadStrings = TRUE);
  BOOL UpdateFromMenu(LPCWSTR lpszName, HMENU hMenu, BOOL bReplace = FALSE, BOOL bRecurse = TRUE,
                      BOOL bLoadStrings = TRUE);
  BOOL UpdateFromToolBarResource(LPCWSTR lpszName, LPCWSTR lpszResourceName, UINT** ppIDs, INT* pnCount,
                                 BOOL bReplace = FALSE, BOOL bLoadStrings = TRUE,
                                 COLORREF clrTransparent = RGB(192, 192, 192));
  virtual void RemoveAllCommands(LPCWSTR lpszName);
  virtual void OnSysColorChange();
  virtual void OnSettingChange(WPARAM wParam, LPARAM lParam);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);

  // Static, so items can check an id without going through the manager object.
  static BOOL IsValidCommandId(UINT nCmdID);

private:
  static CString ProfileKey(LPCWSTR lpszName);
  // Defined in the source file, so it can be used only there.
  template <class F>
  void ForEachProfile(F f);

  // Name to CSolCmdProfile pointer, stored untyped. This map owns the profiles.
  CMapStringToPtr m_mapProfiles;
  // Window handle to profile, borrowed from the map above: each value must also be present there.
  // Several windows may share a profile, but a window has at most one.
  CMapPtrToPtr m_mapWindows;
  // Guards both maps. It covers a lookup but not later use of a returned profile, item or icon.
  CCriticalSection m_lock;
};

// The one manager of the process: made by the holder's static initialiser before WinMain.
class CSolCmdManagerHolder {
public:
  CSolCmdManagerHolder();
  ~CSolCmdManagerHolder();
  CSolCmdManagerHolder(const CSolCmdManagerHolder&) = delete;
  CSolCmdManagerHolder& operator=(const CSolCmdManagerHolder&) = delete;

  CSolCmdManager* Get() const { return m_pManager; }
  // Lets the global be used like a pointer, as in g_CmdManager->GetCommand(name, id).
  CSolCmdManager* operator->() const { return m_pManager; }

  // System changes a toolkit window receives, passed on when that window is its frame's
  // target for them.
  BOOL OnSysColorChange(CWnd* pWnd);
  BOOL OnSettingChange(CWnd* pWnd, WPARAM wParam, LPARAM lParam);
  BOOL OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy);
  BOOL OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam);

private:
  // Owned; created in the constructor and deleted, together with all profiles, in the destructor.
  CSolCmdManager* m_pManager;
};

// The order of static initialisation across source files is not fixed, so initialisers of other
// globals must not rely on it.
extern CSolCmdManagerHolder g_CmdManager;
