/*
 * Holds one command's state and acts on it. DoUpdateCmdUI wraps the item in a CSolCmdItemUI, whose
 * overrides write the target's answers into the item's flags and menu text. Deliver counts a use
 * and then sends or posts the command to a window. The item's count and the profile's total rise
 * together in IncrementUsage and are halved together in CheckUsageOverflow, so the percentage
 * drawn from them stays meaningful. Icons belong to the profile, so the system change handlers
 * look the icon up there by command id.
 */
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/rules/CommandRules.h"

using kv::toolkit::IsReservedCommandId;
using kv::toolkit::IsSystemCommandId;
using kv::toolkit::IsWindowListCommandId;

CSolCmdItem::CSolCmdItem(UINT nCmdID)
    : m_pProfile(nullptr),
      m_nCmdID(nCmdID),
      m_nIconIdx(-1),
      m_dwFlags(0),
      m_nValues{0, 100, -2, 250},
      m_nUsageCount(0) {}

CSolCmdItem::CSolCmdItem(const CSolCmdItem& other) : CSolCmdItem(0u) { AssignFromOther(other); }

// The copy points to the same profile and carries the usage count, but neither the profile's
// command map nor its total is touched here.
void CSolCmdItem::AssignFromOther(const CSolCmdItem& other) {
  if (&other == this) return;
  m_pProfile = other.m_pProfile;
  m_nCmdID = other.m_nCmdID;
  m_nIconIdx = other.m_nIconIdx;
  m_dwFlags = other.m_dwFlags;
  m_strMenuText = other.m_strMenuText;
  m_strToolbarText = other.m_strToolbarText;
  m_strTipText = other.m_strTipText;
  m_strStatusText = other.m_strStatusText;
  m_strAccelText = other.m_strAccelText;
  for (int i = 0; i < 4; ++i) m_nValues[i] = other.m_nValues[i];
  m_nUsageCount = other.m_nUsageCount;
}

// Merges with the other item winning wherever it has something to give: an index of -1 or an empty
// text there leaves this item's own value. Id, profile, flags and usage stay as they are.
void CSolCmdItem::UpdateFrom(const CSolCmdItem& other) {
  if (other.m_nIconIdx >= 0) m_nIconIdx = other.m_nIconIdx;
  if (!other.m_strMenuText.IsEmpty()) m_strMenuText = other.m_strMenuText;
  if (!other.m_strToolbarText.IsEmpty()) m_strToolbarText = other.m_strToolbarText;
  if (!other.m_strTipText.IsEmpty()) m_strTipText = other.m_strTipText;
  if (!other.m_strStatusText.IsEmpty()) m_strStatusText = other.m_strStatusText;
  if (!other.m_strAccelText.IsEmpty()) m_strAccelText = other.m_strAccelText;
}

// The reverse of UpdateFrom: a value already present here wins, and only gaps are filled.
void CSolCmdItem::UpdateMissingFrom(const CSolCmdItem& other) {
  if (m_nIconIdx < 0) m_nIconIdx = other.m_nIconIdx;
  if (m_strMenuText.IsEmpty()) m_strMenuText = other.m_strMenuText;
  if (m_strTipText.IsEmpty()) m_strTipText = other.m_strTipText;
  if (m_strStatusText.IsEmpty()) m_strStatusText = other.m_strStatusText;
  if (m_strAccelText.IsEmpty()) m_strAccelText = other.m_strAccelText;
}

// Halves the total and each count together, so shares stay roughly the same while the numbers stay
// bounded. Each value is shifted on its own and rounds down: a count of 5 in a total of 20 becomes
// 2 in 10.
void CSolCmdItem::CheckUsageOverflow() {
  if (!m_pProfile || m_pProfile->m_nTotalUsage < kv::toolkit::kUsageHalvingTotal) return;
  m_pProfile->m_nTotalUsage >>= 1;
  POSITION pos = m_pProfile->m_mapCommands.GetStartPosition();
  while (pos) {
    UINT id;
    CSolCmdItem* pItem;
    m_pProfile->m_mapCommands.GetNextAssoc(pos, id, pItem);
    pItem->m_nUsageCount >>= 1;
  }
}

void CSolCmdItem::ResetTips() {
  m_strTipText.Empty();
  m_strStatusText.Empty();
}

// Tip and status are cleared first, so after any FALSE return both are empty. One non-empty part
// of the split string is enough for TRUE.
BOOL CSolCmdItem::LoadStringResource() {
  ResetTips();
  if (!CSolCmdManager::IsValidCommandId(m_nCmdID)) return FALSE;
  CString text;
  if (!g_ResourceManager->LoadString(text, m_nCmdID)) return FALSE;
  const auto split = kv::toolkit::SplitStringResource(std::wstring(text.GetString()));
  if (split.status.empty() && split.tip.empty()) return FALSE;
  m_strStatusText = split.status.c_str();
  m_strTipText = split.tip.c_str();
  return TRUE;
}

BOOL CSolCmdItem::IsDisplayedAlways() const {
  if (IsReservedCommandId(m_nCmdID)) return TRUE;
  return (m_dwFlags & kDisplayedAlways) != 0;
}

// A reserved id answers FALSE here even with the bit set; it is still not counted, because
// IsDisplayedAlways is TRUE for it and IncrementUsage tests both.
BOOL CSolCmdItem::IsUsageFrozen() const {
  if (IsReservedCommandId(m_nCmdID)) return FALSE;
  return (m_dwFlags & kUsageFrozen) != 0;
}

// The comparison is strict: with a limit of 5, a command at 5 percent is not rare. Without a
// profile the limit is 0, and no unsigned percentage lies below that.
BOOL CSolCmdItem::IsRarelyUsed() const {
  if (IsDisplayedAlways()) return FALSE;
  return GetUsagePercent() < GetProfileRarelyUsedPercent();
}

void CSolCmdItem::SetStoredFlag(DWORD dwMask, BOOL bOn) {
  // Bit 10 marks a mask as one of the exclusive choices. With 0x1400 stored, setting 0x10000400
  // first clears bits 10 and 12 and leaves 0x10000400; without the clearing, bit 12 would linger.
  if (dwMask & 0x400) {
    m_dwFlags &= ~DWORD(kChoiceBits);
    if (bOn) m_dwFlags |= dwMask;
    return;
  }
  SetBits(dwMask, bOn);
}

BOOL CSolCmdItem::DoUpdateCmdUI(CCmdTarget* pTarget, UINT nIndex) {
  CSolCmdItemUI ui(this, 0);
  // These commands are enabled without asking the target, so a missing update handler there cannot
  // disable them.
  if (IsSystemCommandId(m_nCmdID) || IsWindowListCommandId(m_nCmdID)) {
    ui.Enable(TRUE);
    return TRUE;
  }
  ui.m_nIndex = nIndex;
  // TRUE lets the base class disable the command when the target has no handler for it.
  return ui.DoUpdate(pTarget, TRUE);
}

BOOL CSolCmdItem::DeliverToOwner(CControlBar* pBar, BOOL bSend) {
  if (!pBar || !pBar->GetSafeHwnd()) return FALSE;
  // An explicit owner takes precedence over the parent window.
  HWND hTarget = pBar->m_hWndOwner ? pBar->m_hWndOwner : ::GetParent(pBar->GetSafeHwnd());
  return DeliverToWnd(CWnd::FromHandle(hTarget), bSend);
}

BOOL CSolCmdItem::DeliverToWnd(CWnd* pWnd, BOOL bSend) {
  return Deliver(pWnd ? pWnd->GetSafeHwnd() : nullptr, bSend);
}

BOOL CSolCmdItem::Deliver(HWND hWnd, BOOL bSend) {
  if (!hWnd) return FALSE;
  // Counted before delivery, so the use stands even when the post fails or the handler answers 0.
  // The item is not touched after the message goes out.
  IncrementUsage();
  UINT message = WM_COMMAND;
  WPARAM wParam = m_nCmdID;
  LPARAM lParam = 0;
  if (IsSystemCommandId(m_nCmdID)) {
    message = WM_SYSCOMMAND;
    POINT pt = {};
    ::GetCursorPos(&pt);
    // WM_SYSCOMMAND carries the cursor position, x in the low word and y in the high word: (10,
    // 20) gives 0x0014000A.
    lParam = MAKELPARAM(pt.x, pt.y);
  }
  // The result differs by mode: sending returns whether the handler's answer was non-zero, posting
  // only whether the message was queued.
  if (bSend) return ::SendMessageW(hWnd, message, wParam, lParam) != 0;
  return ::PostMessageW(hWnd, message, wParam, lParam) != 0;
}

UINT CSolCmdItem::GetUsagePercent() const {
  return kv::toolkit::UsagePercent(m_nUsageCount, GetProfileTotalUsage());
}

void CSolCmdItem::IncrementUsage() {
  if (IsDisplayedAlways() || IsUsageFrozen()) return;
  ++m_nUsageCount;
  if (m_pProfile) ++m_pProfile->m_nTotalUsage;
  // Runs after both numbers have risen, so the halving sees this use too.
  CheckUsageOverflow();
}

void CSolCmdItem::ResetUsage() {
  if (IsDisplayedAlways() || IsUsageFrozen()) return;
  m_nUsageCount = 0;
}

UINT CSolCmdItem::GetProfileTotalUsage() const { return m_pProfile ? m_pProfile->m_nTotalUsage : 0; }

UINT CSolCmdItem::GetProfileRarelyUsedPercent() const {
  return m_pProfile ? m_pProfile->m_nRarelyUsedPercent : 0;
}

void CSolCmdItem::SetProfileRarelyUsedPercent(UINT nPercent) {
  // The limit belongs to the profile and so changes for all its commands; 150 is stored as 100.
  if (m_pProfile) m_pProfile->m_nRarelyUsedPercent = nPercent > 100 ? 100 : nPercent;
}

void CSolCmdItem::OnSysColorChange() {
  if (CSolCmdIcon* pIcon = m_pProfile ? m_pProfile->GetCommandIcon(m_nCmdID) : nullptr)
    pIcon->OnSysColorChange();
}

void CSolCmdItem::OnSettingChange(WPARAM wParam, LPARAM lParam) {
  if (CSolCmdIcon* pIcon = m_pProfile ? m_pProfile->GetCommandIcon(m_nCmdID) : nullptr)
    pIcon->OnSettingChange(wParam, lParam);
}

void CSolCmdItem::OnDisplayChange(int nBitsPerPixel, int cx, int cy) {
  if (CSolCmdIcon* pIcon = m_pProfile ? m_pProfile->GetCommandIcon(m_nCmdID) : nullptr)
    pIcon->OnDisplayChange(nBitsPerPixel, cx, cy);
}

void CSolCmdItem::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
  if (CSolCmdIcon* pIcon = m_pProfile ? m_pProfile->GetCommandIcon(m_nCmdID) : nullptr)
    pIcon->OnThemeChanged(wParam, lParam);
}

// The menu text comes first, then the tip, then the toolbar text, which may itself be empty.
CString CSolCmdItem::GetDisplayText() const {
  if (!m_strMenuText.IsEmpty()) return m_strMenuText;
  if (!m_strTipText.IsEmpty()) return m_strTipText;
  return m_strToolbarText;
}

// Reserved ids are left out through IsDisplayedAlways, and a count of zero leaves nothing worth
// storing.
BOOL CSolCmdItem::IsArchivable() const {
  return !IsDisplayedAlways() && !IsUsageFrozen() && !IsTemporary() && !IsSystemCommandId(m_nCmdID) &&
         m_nUsageCount != 0;
}

// The item is read at once, so it must not be null.
CSolCmdItemUI::CSolCmdItemUI(CSolCmdItem* pItem, UINT nIndexMax) : m_pItem(pItem) {
  m_nID = pItem->m_nCmdID;
  m_nIndexMax = nIndexMax;
  m_pOther = nullptr;
}

void CSolCmdItemUI::Enable(BOOL bOn) {
  // The base class's DoUpdate reads this to learn that a handler has decided; left FALSE, it would
  // go on to set the state by whether a command handler exists.
  m_bEnableChanged = TRUE;
  m_pItem->SetEnabled(bOn);
}

void CSolCmdItemUI::SetCheck(int nCheck) {
  // 0 clears all three check states and 1 sets checked; any other value, such as 2, becomes
  // indeterminate.
  if (nCheck == 0 || nCheck == 1)
    m_pItem->SetChecked(nCheck != 0);
  else
    m_pItem->SetIndeterminate(TRUE);
}

void CSolCmdItemUI::SetRadio(BOOL bOn) { m_pItem->SetRadio(bOn); }

void CSolCmdItemUI::SetText(LPCWSTR lpszText) { m_pItem->m_strMenuText = lpszText; }
