/*
 * Keeps the commands of one profile in a map from command id to a heap-allocated item, with the
 * icons in a separate array that items refer to by index. Menus, toolbar resources and live
 * toolbar controls feed the map through SetupCommand, which copies a new item or merges it into
 * the one already there. The profile owns both items and icons, and taking one icon out of the
 * array means renumbering the items that point past it. Only usage counts are persisted: Serialize
 * moves them through an archive, and SerializeRegistry wraps that in a memory file kept in the
 * registry.
 */
#include <windows.h>
#include <commctrl.h>

#include <new>
#include <vector>

#include "platform/mfc/base/CMemFile.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CToolBar.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/command/CSolRegistryArchive.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/rules/CommandRules.h"
#include "toolkit/foundation/rules/ToolBarResource.h"

namespace {

// A profile archive is a few bytes per counted command; more than this is not one.
constexpr size_t kMaxArchiveBytes = 16u << 20;

}  // namespace

// The walk holds a map position between calls, so f must not add or remove commands.
template <class F>
void CSolCmdProfile::ForEachItem(F f) {
  POSITION pos = m_mapCommands.GetStartPosition();
  while (pos) {
    UINT id;
    CSolCmdItem* pItem;
    m_mapCommands.GetNextAssoc(pos, id, pItem);
    f(pItem);
  }
}

CSolCmdProfile::CSolCmdProfile(LPCWSTR lpszName)
    : m_strName(lpszName ? lpszName : L""), m_nRarelyUsedPercent(10), m_nTotalUsage(0), m_mapCommands(10) {}

CSolCmdProfile::~CSolCmdProfile() { RemoveAllCommands(); }

CSolCmdItem* CSolCmdProfile::CreateItemCopy(const CSolCmdItem& item) { return new CSolCmdItem(item); }

// Stores a copy, so callers can pass an item from the stack, as the UpdateFrom methods do. An id
// already present keeps its item object and thus its address; bReplace only chooses between
// UpdateFrom and UpdateMissingFrom. Both cases return TRUE, and pbNew alone tells a new command
// from an updated one.
BOOL CSolCmdProfile::SetupCommand(const CSolCmdItem& item, BOOL bReplace, BOOL* pbNew) {
  if (pbNew) *pbNew = FALSE;
  if (!CSolCmdManager::IsValidCommandId(item.m_nCmdID)) return FALSE;
  if (CSolCmdItem* pExisting = GetCommand(item.m_nCmdID)) {
    if (bReplace)
      pExisting->UpdateFrom(item);
    else
      pExisting->UpdateMissingFrom(item);
    return TRUE;
  }
  CSolCmdItem* pCopy = CreateItemCopy(item);
  pCopy->m_pProfile = this;
  m_mapCommands.SetAt(item.m_nCmdID, pCopy);
  if (pbNew) *pbNew = TRUE;
  return TRUE;
}

// Deletes one icon and closes the gap in the array. nIndex must be valid, and the item that used
// the icon must already be out of the map or have its index set to -1, or the loop would treat it
// like the others.
void CSolCmdProfile::RemoveIconAt(int nIndex) {
  delete m_arrIcons[nIndex];
  m_arrIcons.RemoveAt(nIndex);
  POSITION pos = m_mapCommands.GetStartPosition();
  while (pos) {
    UINT id;
    CSolCmdItem* pItem;
    m_mapCommands.GetNextAssoc(pos, id, pItem);
    // With icon 2 removed, an item at 4 moves to 3 and one at 1 stays. Items without an icon hold
    // a negative index and are never touched.
    if (pItem->m_nIconIdx >= nIndex) --pItem->m_nIconIdx;
  }
}

// A valid id that is not in the profile still gives TRUE, with *pbRemoved left FALSE; FALSE means
// the id itself is not acceptable.
BOOL CSolCmdProfile::RemoveCommand(UINT nCmdID, BOOL* pbRemoved) {
  if (pbRemoved) *pbRemoved = FALSE;
  if (!CSolCmdManager::IsValidCommandId(nCmdID)) return FALSE;
  CSolCmdItem* pItem = nullptr;
  if (!m_mapCommands.Lookup(nCmdID, pItem)) return TRUE;
  // The item leaves the map before its icon is removed, because RemoveIconAt walks the map and
  // would otherwise read a deleted item.
  m_mapCommands.RemoveKey(nCmdID);
  const int nIcon = pItem->m_nIconIdx;
  delete pItem;
  if (nIcon >= 0 && nIcon < m_arrIcons.GetSize()) RemoveIconAt(nIcon);
  if (pbRemoved) *pbRemoved = TRUE;
  return TRUE;
}

// Skips the renumbering of RemoveIconAt, since the items go too. The name and the usage settings,
// m_nTotalUsage included, stay as they are.
void CSolCmdProfile::RemoveAllCommands() {
  for (INT_PTR i = 0; i < m_arrIcons.GetSize(); ++i) delete m_arrIcons[i];
  m_arrIcons.RemoveAll();
  POSITION pos = m_mapCommands.GetStartPosition();
  while (pos) {
    UINT id;
    CSolCmdItem* pItem;
    m_mapCommands.GetNextAssoc(pos, id, pItem);
    delete pItem;
  }
  m_mapCommands.RemoveAll();
}

void CSolCmdProfile::RemoveCommandsByFlags(DWORD dwMask, BOOL bExact) {
  // The ids are collected first, because RemoveCommand changes the map that is being walked.
  std::vector<UINT> ids;
  POSITION pos = m_mapCommands.GetStartPosition();
  while (pos) {
    UINT id;
    CSolCmdItem* pItem;
    m_mapCommands.GetNextAssoc(pos, id, pItem);
    const DWORD f = pItem->GetFlags();
    // With mask 0x3, an item whose flags are 0x1 is removed without bExact but kept with it, as
    // bExact wants both bits. A zero mask matches nothing.
    if ((f & dwMask) != 0 && (!bExact || (f & dwMask) == dwMask)) ids.push_back(id);
  }
  for (UINT id : ids) RemoveCommand(id);
}

// An id of 0 asks for a free one, found by probing the map through GetCommand; null comes back if
// there is none. A nonzero id that is already taken also gives null rather than the existing item.
// The returned item belongs to the profile.
CSolCmdItem* CSolCmdProfile::AllocCommand(UINT nCmdID) {
  if (nCmdID == 0) {
    nCmdID = kv::toolkit::ChooseFreeCommandId(m_mapCommands.IsEmpty(),
                                              [this](uint32_t id) { return GetCommand(id) != nullptr; });
    if (nCmdID == 0) return nullptr;
  } else if (GetCommand(nCmdID)) {
    return nullptr;
  }
  if (!SetupCommand(CSolCmdItem(nCmdID))) return nullptr;
  return GetCommand(nCmdID);
}

CSolCmdItem* CSolCmdProfile::GetCommand(UINT nCmdID) const {
  if (!CSolCmdManager::IsValidCommandId(nCmdID)) return nullptr;
  CSolCmdItem* pItem = nullptr;
  return m_mapCommands.Lookup(nCmdID, pItem) ? pItem : nullptr;
}

// A null icon takes the command's icon away. With bTakeOwnership the given object itself goes into
// the array; otherwise its contents are copied and the caller keeps it.
BOOL CSolCmdProfile::SetCommandIcon(UINT nCmdID, CSolCmdIcon* pIcon, BOOL bTakeOwnership) {
  if (!CSolCmdManager::IsValidCommandId(nCmdID)) return FALSE;
  // An empty icon counts as no icon, so passing one to a command that has a picture removes that
  // picture.
  if (pIcon && pIcon->IsEmpty()) {
    if (bTakeOwnership) delete pIcon;
    pIcon = nullptr;
  }
  CSolCmdItem* pItem = GetCommand(nCmdID);
  if (!pItem) {
    if (pIcon && bTakeOwnership) delete pIcon;
    return FALSE;
  }
  if (pIcon) {
    // A first icon is appended and the item remembers its position. A later one reuses the same
    // slot, so no other item's index changes.
    if (pItem->m_nIconIdx < 0) {
      CSolCmdIcon* pStored = pIcon;
      if (!bTakeOwnership) {
        pStored = new (std::nothrow) CSolCmdIcon(*pIcon);
        if (!pStored) return FALSE;
      }
      pItem->m_nIconIdx = int(m_arrIcons.Add(pStored));
    } else if (bTakeOwnership) {
      delete m_arrIcons[pItem->m_nIconIdx];
      m_arrIcons[pItem->m_nIconIdx] = pIcon;
    } else {
      // Assigning in place keeps the stored object, so a pointer from GetCommandIcon still holds;
      // the ownership branch above deletes that object instead.
      m_arrIcons[pItem->m_nIconIdx]->Assign(*pIcon);
    }
    return TRUE;
  }
  if (pItem->m_nIconIdx >= 0) {
    const int nIcon = pItem->m_nIconIdx;
    // Cleared before the removal: an index of 3 left in place would be lowered to 2 and show
    // another command's icon.
    pItem->m_nIconIdx = -1;
    RemoveIconAt(nIcon);
  }
  return TRUE;
}

// The returned icon stays the profile's property and lasts until it is replaced by an owned one or
// removed.
CSolCmdIcon* CSolCmdProfile::GetCommandIcon(UINT nCmdID) const {
  CSolCmdItem* pItem = GetCommand(nCmdID);
  if (!pItem || pItem->m_nIconIdx < 0 || pItem->m_nIconIdx >= m_arrIcons.GetSize()) return nullptr;
  return m_arrIcons[pItem->m_nIconIdx];
}

BOOL CSolCmdProfile::UpdateFromMenuResource(UINT nMenuID, BOOL bReplace, BOOL bLoadStrings) {
  CMenu menu;
  if (!g_ResourceManager->LoadMenu(&menu, nMenuID)) return FALSE;
  const BOOL bResult = UpdateFromMenu(menu.m_hMenu, bReplace, TRUE, bLoadStrings);
  menu.DestroyMenu();
  return bResult;
}

// Walks the menu by position and descends into submenus when bRecurse is set. An item that opens a
// submenu never becomes a command itself. Entries that cannot be read or have an unacceptable id
// are skipped without affecting the result, so FALSE only means a bad menu handle.
BOOL CSolCmdProfile::UpdateFromMenu(HMENU hMenu, BOOL bReplace, BOOL bRecurse, BOOL bLoadStrings) {
  if (!hMenu || !::IsMenu(hMenu)) return FALSE;
  const int nCount = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < nCount; ++i) {
    wchar_t text[1024] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = 0x3F;
    info.dwTypeData = text;
    info.cch = 1023;
    if (!::GetMenuItemInfoW(hMenu, UINT(i), TRUE, &info)) continue;
    if (info.fType & MFT_SEPARATOR) continue;
    if (info.hSubMenu) {
      if (bRecurse) UpdateFromMenu(info.hSubMenu, bReplace, TRUE, TRUE);
      continue;
    }
    if (!CSolCmdManager::IsValidCommandId(info.wID)) continue;
    CSolCmdItem item(info.wID);
    text[1023] = 0;
    const auto split = kv::toolkit::SplitMenuText(std::wstring(text));
    item.m_strMenuText = split.menu.c_str();
    item.m_strAccelText = split.accel.c_str();
    if (bLoadStrings) item.LoadStringResource();
    SetupCommand(item, bReplace);
  }
  return TRUE;
}

// Builds commands with icons from a toolbar resource and the bitmap of the same name; both must be
// found. The id list is handed out only if ppIDs and pnCount are both given. It is allocated with
// new[] and becomes the caller's to free.
BOOL CSolCmdProfile::UpdateFromToolBarResource(LPCWSTR lpszResourceName, UINT** ppIDs, INT* pnCount,
                                               BOOL bReplace, BOOL bLoadStrings, COLORREF clrTransparent) {
  if (ppIDs) *ppIDs = nullptr;
  if (pnCount) *pnCount = 0;
  if (!lpszResourceName) return FALSE;
  HRSRC hToolBar = nullptr, hBitmap = nullptr;
  HINSTANCE hModule =
      g_ResourceManager->FindResourceHandle(MAKEINTRESOURCEW(241), lpszResourceName, nullptr, &hToolBar);
  HINSTANCE hBitmapModule =
      g_ResourceManager->FindResourceHandle(MAKEINTRESOURCEW(2), lpszResourceName, nullptr, &hBitmap);
  if (!hModule || !hBitmapModule || !hToolBar || !hBitmap) return FALSE;
  HGLOBAL hData = ::LoadResource(hModule, hToolBar);
  const WORD* pData = hData ? static_cast<const WORD*>(::LockResource(hData)) : nullptr;
  const DWORD nSize = ::SizeofResource(hModule, hToolBar);
  // A replaceable resource library may hold a damaged resource: it builds nothing.
  kv::toolkit::ToolBarResource resource;
  if (!pData || !kv::toolkit::ReadToolBarResource(reinterpret_cast<const uint8_t*>(pData), nSize, resource))
    return FALSE;
  const int cx = resource.width, cy = resource.height;
  const UINT nItems = UINT(resource.ids.size());
  const uint16_t* pItems = resource.ids.data();
  HBITMAP hStrip = CSolPaintManager::ReadBitmapFromResource(hBitmapModule, hBitmap);
  int nButton = 0;
  for (UINT i = 0; i < nItems; ++i) {
    const UINT id = pItems[i];
    if (id == 0) continue;
    // Separators (id 0) have no cell in the strip, so cells are counted by nButton and not by i.
    // For ids 100, 0, 101 and a width of 16, command 100 takes pixels 0 to 16 and 101 takes 16 to
    // 32.
    const RECT cell = {nButton * cx, 0, (nButton + 1) * cx, cy};
    ++nButton;
    CSolCmdIcon* pIcon = new CSolCmdIcon;
    if (hStrip && cx > 0 && cy > 0) pIcon->AssignBitmap(hStrip, clrTransparent, &cell, TRUE);
    // A button without a picture adds no command, but its cell has been counted already, so later
    // buttons still line up.
    if (pIcon->IsEmpty()) {
      delete pIcon;
      continue;
    }
    CSolCmdItem item(id);
    if (bLoadStrings) item.LoadStringResource();
    if (SetupCommand(item, bReplace))
      SetCommandIcon(id, pIcon, TRUE);
    else
      delete pIcon;
  }
  if (hStrip) ::DeleteObject(hStrip);
  if (ppIDs && pnCount) {
    // Zeros are copied as well, so the caller can see where the separators are. At least one
    // element is allocated, even for an empty list.
    UINT* pIDs = new UINT[nItems ? nItems : 1];
    for (UINT i = 0; i < nItems; ++i) pIDs[i] = pItems[i];
    *ppIDs = pIDs;
    *pnCount = INT(nItems);
  }
  return TRUE;
}

// Reads the buttons of a live toolbar, which must have an image list. Buttons that cannot be read
// or have id 0 are passed over.
BOOL CSolCmdProfile::UpdateFromToolBarCtrl(CWnd* pBar, BOOL bReplace, BOOL bLoadStrings) {
  HWND hBar = pBar ? pBar->GetSafeHwnd() : nullptr;
  if (!hBar || !::IsWindow(hBar)) return FALSE;
  HIMAGELIST hImages = reinterpret_cast<HIMAGELIST>(::SendMessageW(hBar, TB_GETIMAGELIST, 0, 0));
  if (!hImages) return FALSE;
  const int nButtons = int(::SendMessageW(hBar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < nButtons; ++i) {
    TBBUTTON button = {};
    if (!::SendMessageW(hBar, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button))) continue;
    if (button.idCommand == 0) continue;
    wchar_t text[1024] = {};
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE | TBIF_TEXT;
    info.pszText = text;
    info.cchText = 1023;
    int nImage = button.iBitmap;
    // The message returns the button's index, or -1 on failure. In that case nImage stays at
    // button.iBitmap unless the CToolBar branch supplies it.
    if (::SendMessageW(hBar, TB_GETBUTTONINFOW, WPARAM(button.idCommand), reinterpret_cast<LPARAM>(&info)) >=
        0) {
      nImage = info.iImage;
    } else if (auto* pToolBar = dynamic_cast<CToolBar*>(pBar)) {
      // The class library's tool bar knows the button's image by its index.
      UINT nID = 0, nStyle = 0;
      pToolBar->GetButtonInfo(i, nID, nStyle, nImage);
    }
    text[1023] = 0;
    CSolCmdItem item(UINT(button.idCommand));
    item.m_strToolbarText = text;
    if (bLoadStrings) item.LoadStringResource();
    if (!SetupCommand(item, bReplace)) continue;
    CSolCmdItem* pStored = GetCommand(UINT(button.idCommand));
    // Only a command still without an icon gets one from the control, whatever bReplace says.
    if (nImage < 0 || !pStored || pStored->m_nIconIdx >= 0) continue;
    HICON hIcon = ImageList_GetIcon(hImages, nImage, ILD_NORMAL);
    if (!hIcon) continue;
    CSolCmdIcon* pIcon = new CSolCmdIcon(hIcon, FALSE);
    pStored->m_nIconIdx = int(m_arrIcons.Add(pIcon));
  }
  return TRUE;
}

// pIDs ends with a 0. A system or unknown id makes the result FALSE, but the rest of the list is
// still processed.
BOOL CSolCmdProfile::ApplyToCommandList(const UINT* pIDs, BOOL bValue) {
  if (!pIDs) return FALSE;
  BOOL bResult = TRUE;
  for (; *pIDs; ++pIDs) {
    CSolCmdItem* pItem = kv::toolkit::IsSystemCommandId(*pIDs) ? nullptr : GetCommand(*pIDs);
    if (!pItem) {
      bResult = FALSE;
      continue;
    }
    pItem->SetDisplayedAlways(bValue);
  }
  return bResult;
}

// Stores or loads the total and the per-command usage counts, not the commands themselves, so the
// commands must be set up before loading. MFC exceptions end here and become FALSE.
BOOL CSolCmdProfile::Serialize(CArchive& ar) {
  try {
    if (ar.IsStoring()) {
      std::vector<std::pair<uint32_t, uint32_t>> counts;
      POSITION pos = m_mapCommands.GetStartPosition();
      while (pos) {
        UINT id;
        CSolCmdItem* pItem;
        m_mapCommands.GetNextAssoc(pos, id, pItem);
        if (pItem->IsArchivable()) counts.emplace_back(id, pItem->GetUsageCount());
      }
      const auto bytes = kv::toolkit::WriteProfileArchive(m_nTotalUsage, counts);
      ar.Write(bytes.data(), UINT(bytes.size()));
      return TRUE;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    // The archive is read until it runs dry, with the limit keeping an oversized stream from
    // filling memory.
    while (bytes.size() < kMaxArchiveBytes) {
      const UINT n = ar.Read(chunk, sizeof chunk);
      if (n == 0) break;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const auto result = kv::toolkit::ReadProfileArchive(
        bytes.data(), bytes.size(), [this](uint32_t total) { m_nTotalUsage = total; },
        [this](uint32_t id, uint32_t count) {
          // Counts for commands this profile does not have are dropped. Values go straight into
          // the profile, and nothing here puts the old ones back when the result is FALSE.
          if (CSolCmdItem* pItem = GetCommand(id)) pItem->SetUsageCount(count);
        });
    return result == kv::toolkit::ProfileArchiveResult::Complete;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

// Both directions pass through a memory file, so the registry is not touched when Serialize fails
// on saving, and the profile is not touched when the registry image is refused on loading.
BOOL CSolCmdProfile::SerializeRegistry(LPCWSTR lpszCompany, LPCWSTR lpszProduct, BOOL bSave) {
  if (!lpszCompany || !lpszProduct) return FALSE;
  try {
    CMemFile file(1024);
    if (bSave) {
      {
        // The archive buffers its output, so it is flushed and closed before the memory file is
        // read back.
        CArchive ar(&file, CArchive::store, 4096);
        if (!Serialize(ar)) return FALSE;
        ar.Flush();
        ar.Close();
      }
      file.SeekToBegin();
      return SaveCommandProfileToRegistry(file, m_strName, lpszCompany, lpszProduct);
    }
    if (!LoadCommandProfileFromRegistry(file, m_strName, lpszCompany, lpszProduct)) return FALSE;
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, 4096);
    const BOOL bResult = Serialize(ar);
    ar.Close();
    return bResult;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

void CSolCmdProfile::OnSysColorChange() {
  ForEachItem([&](CSolCmdItem* pItem) { pItem->OnSysColorChange(); });
}

void CSolCmdProfile::OnSettingChange(WPARAM wParam, LPARAM lParam) {
  ForEachItem([&](CSolCmdItem* pItem) { pItem->OnSettingChange(wParam, lParam); });
}

void CSolCmdProfile::OnDisplayChange(int nBitsPerPixel, int cx, int cy) {
  ForEachItem([&](CSolCmdItem* pItem) { pItem->OnDisplayChange(nBitsPerPixel, cx, cy); });
}

void CSolCmdProfile::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
  ForEachItem([&](CSolCmdItem* pItem) { pItem->OnThemeChanged(wParam, lParam); });
}

void CSolCmdProfile::ResetUsageStatistics() {
  ForEachItem([&](CSolCmdItem* pItem) { pItem->ResetUsage(); });
  m_nTotalUsage = 0;
}

// Replaces the whole content with deep copies, so the two profiles share no item or icon. The
// self-check matters because RemoveAllCommands would empty the source first.
void CSolCmdProfile::AssignFrom(const CSolCmdProfile& other) {
  if (&other == this) return;
  RemoveAllCommands();
  m_strName = other.m_strName;
  m_nRarelyUsedPercent = other.m_nRarelyUsedPercent;
  m_nTotalUsage = other.m_nTotalUsage;
  POSITION pos = other.m_mapCommands.GetStartPosition();
  while (pos) {
    UINT id;
    CSolCmdItem* pItem;
    other.m_mapCommands.GetNextAssoc(pos, id, pItem);
    CSolCmdItem* pCopy = CreateItemCopy(*pItem);
    pCopy->m_pProfile = this;
    m_mapCommands.SetAt(id, pCopy);
  }
  // Icons are copied in the same order as in the source, so an index means the same picture in
  // both profiles.
  for (INT_PTR i = 0; i < other.m_arrIcons.GetSize(); ++i)
    m_arrIcons.Add(new CSolCmdIcon(*other.m_arrIcons[i]));
}
