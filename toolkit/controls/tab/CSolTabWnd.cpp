/*
 * Implements a tab strip window: it owns the items, lays them out, paints them through the paint
 * manager and turns mouse input into selection, scrolling, dragging, tips and a list menu. Items
 * are kept both in m_items and in a chain of neighbour links, and both must change together.
 * Changes set m_bLayoutDirty, and RecalcLayout measures the items and works out the rectangles
 * when painting or hit testing next needs them. Presses and hovering share the mouse capture, so
 * their flags must be changed before the capture is. Virtual callbacks let a derived strip supply
 * text and icons or refuse a change.
 */
#include "toolkit/controls/tab/CSolTabWnd.h"
#include "toolkit/controls/common/RectConversions.h"

#include <algorithm>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/controls/rules/EditRules.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::toolkit;

namespace {

constexpr UINT_PTR kAutoScrollTimer = 1;
constexpr UINT_PTR kHoverSelectTimer = 2;

// Gives a button code its own bit, so -4 becomes 1 << 4 = 16 and -10 becomes 1 << 10; items and
// empty places give 0, which matches no bit in m_dwPushed.
DWORD PushedBit(int nHitCode) { return nHitCode <= -4 && nHitCode >= -10 ? DWORD(1) << (-nHitCode) : 0; }

// The tab list's commands: one per item from this id on.
constexpr UINT kTabListFirstCommand = 65535;

// A button's tip: the toolkit's string, else the built-in English text (none for close and
// the tab list).
CString ButtonTipText(int nHitCode) {
  struct Tip {
    int code;
    UINT id;
    const wchar_t* builtIn;
  };
  static const Tip kTips[] = {{kTabHitPrev, 30052, L"Previous"}, {kTabHitNext, 30053, L"Next"},
                              {kTabHitHelp, 30054, L"Help"},     {kTabHitClose, 30055, L""},
                              {kTabHitList, 30342, L""},         {kTabHitHome, 30385, L"Home"},
                              {kTabHitEnd, 30386, L"End"}};
  for (const Tip& t : kTips) {
    if (t.code != nHitCode) continue;
    CString text;
    if (g_ResourceManager.Get() && g_ResourceManager->LoadString(text, t.id) && !text.IsEmpty()) return text;
    // An empty result is allowed: SetStripTool then takes the tip away.
    return t.builtIn;
  }
  return CString();
}

}  // namespace

// --- items -----------------------------------------------------------------------------

CSolTabWnd::TAB_ITEM_INFO::TAB_ITEM_INFO(CSolTabWnd* pOwner, TAB_ITEM_INFO* pPrev, TAB_ITEM_INFO* pNext,
                                         LPCWSTR lpszText, HICON hIcon, BOOL bCopyIcon, DWORD dwStyle,
                                         LPARAM lParam, LPCWSTR lpszTooltip)
    : m_strText(lpszText ? lpszText : L""),
      m_strTooltip(lpszTooltip ? lpszTooltip : L""),
      m_pOwner(pOwner),
      m_dwStyle(dwStyle),
      m_lParam(lParam),
      m_pPrev(pPrev),
      m_pNext(pNext) {
  if (hIcon) m_icon.AssignIcon(hIcon, bCopyIcon);
  m_geometry.style = dwStyle;
}

CSolTabWnd::TAB_ITEM_INFO::~TAB_ITEM_INFO() = default;

// Goes through the owner when there is one, so the visible count, the group's active item and the
// dirty flag keep up with the bits.
DWORD CSolTabWnd::TAB_ITEM_INFO::ModifyStyle(DWORD dwRemove, DWORD dwAdd) {
  const DWORD dwOld = m_dwStyle;
  if (m_pOwner)
    m_pOwner->SetItemStyleBits(this, dwRemove, dwAdd);
  else
    m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
  return dwOld;
}

// The owner's answer wins and a null one falls back to the stored text. The owner may hand out a
// buffer it reuses, so the text should be copied before another item is asked.
LPCWSTR CSolTabWnd::TAB_ITEM_INFO::GetText() const {
  if (m_pOwner)
    if (LPCWSTR p = m_pOwner->OnQueryItemText(const_cast<TAB_ITEM_INFO*>(this))) return p;
  return m_strText;
}

LPCWSTR CSolTabWnd::TAB_ITEM_INFO::GetTooltipText() const {
  if (m_pOwner)
    if (LPCWSTR p = m_pOwner->OnQueryItemTooltipText(const_cast<TAB_ITEM_INFO*>(this))) return p;
  return m_strTooltip;
}

CSolCmdIcon* CSolTabWnd::TAB_ITEM_INFO::GetIcon() {
  if (m_pOwner)
    if (CSolCmdIcon* p = m_pOwner->OnQueryItemIcon(this); p && !p->IsEmpty()) return p;
  return m_icon.IsEmpty() ? nullptr : &m_icon;
}

CSize CSolTabWnd::TAB_ITEM_INFO::GetIconSize() {
  CSolCmdIcon* p = GetIcon();
  return p ? p->GetSize() : CSize(0, 0);
}

// Walks back to the nearest item that starts a group and returns null when none does, as for items
// ahead of the first group start.
CSolTabWnd::TAB_ITEM_INFO* CSolTabWnd::TAB_ITEM_INFO::GetGroupFirst() {
  for (TAB_ITEM_INFO* p = this; p; p = p->m_pPrev)
    if (p->IsGroupStart()) return p;
  return nullptr;
}

CSolTabWnd::TAB_ITEM_INFO* CSolTabWnd::TAB_ITEM_INFO::GetGroupLast() {
  TAB_ITEM_INFO* p = this;
  while (p->m_pNext && !p->m_pNext->IsGroupStart()) p = p->m_pNext;
  return p;
}

int CSolTabWnd::TAB_ITEM_INFO::GetIndex() const { return m_pOwner ? m_pOwner->GetItemIndex(this) : -1; }

BOOL CSolTabWnd::TAB_ITEM_INFO::HitTest(const POINT& pt) const {
  const IntRect& r = m_geometry.rect;
  return IsVisible() && r.right > r.left && r.bottom > r.top && pt.x >= r.left && pt.x < r.right &&
         pt.y >= r.top && pt.y < r.bottom;
}

// Reuses the last text size while text and font are the same; a width of -1 marks it stale, for
// the cases where the fonts change behind the same pointer. A selected item can have the bold
// font, so the selection affects the result. OnItemMeasured may alter the size before it is
// stored.
CSize CSolTabWnd::TAB_ITEM_INFO::Measure(CDC* pDC) {
  CWindowDC dcScreen(nullptr);
  CDC& dc = pDC ? *pDC : dcScreen;
  // The unrotated font whatever the orientation: the extent along the text is what counts.
  CFont* pFont = m_pOwner->GetItemFont(IsSelected(), 0);
  const LPCWSTR lpszText = GetText();
  if (m_sizeMeasuredText.cx < 0 || m_pMeasuredFont != pFont || m_strMeasuredText != lpszText) {
    const CRect rcText = CSolPaintManager::MeasureText(dc, pFont, lpszText, DT_CALCRECT | DT_SINGLELINE);
    m_sizeMeasuredText = CSize(rcText.Width(), rcText.Height());
    m_strMeasuredText = lpszText;
    m_pMeasuredFont = pFont;
  }
  const CSize icon = GetIconSize();
  const TabMeasure m = MeasureTabItem(m_pOwner->IsHorizontalLayout(),
                                      {m_sizeMeasuredText.cx, m_sizeMeasuredText.cy}, {icon.cx, icon.cy});
  CSize size(m.item.cx, m.item.cy);
  m_pOwner->OnItemMeasured(this, pDC, size);
  m_geometry.measured = {size.cx, size.cy};
  m_geometry.textSize = m.text;
  m_geometry.hasIcon = icon.cx > 0 || icon.cy > 0;
  return size;
}

// --- the strip -------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CSolTabWnd, CWnd)

BEGIN_MESSAGE_MAP(CSolTabWnd, CWnd)
END_MESSAGE_MAP()

CSolTabWnd::CSolTabWnd() = default;

// The items go first. Callbacks made from here reach this class's versions, as a derived part is
// already destroyed.
CSolTabWnd::~CSolTabWnd() {
  RemoveAllItems();
  if (GetSafeHwnd()) DestroyWindow();
}

// Can be called repeatedly: a class already registered counts as success. CS_DBLCLKS turns the
// second press of a double click into a message of its own, which WindowProc drops.
BOOL CSolTabWnd::RegisterTabWndClass() {
  WNDCLASSW wc = {};
  HINSTANCE hInst = ::GetModuleHandleW(nullptr);
  if (::GetClassInfoW(hInst, SOL_TABWND_CLASS, &wc)) return TRUE;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = hInst;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = SOL_TABWND_CLASS;
  return ::RegisterClassW(&wc) != 0;
}

BOOL CSolTabWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!RegisterTabWndClass()) return FALSE;
  cs.lpszClass = SOL_TABWND_CLASS;
  return CWnd::PreCreateWindow(cs);
}

BOOL CSolTabWnd::Create(CWnd* pParentWnd, const RECT& rect, UINT nID, DWORD dwWindowStyle, DWORD dwTabStyle,
                        CCreateContext*) {
  if (!RegisterTabWndClass()) return FALSE;
  // Set before the window is made, because PreSubclassWindow runs during creation and would
  // otherwise take the tab style from the window style.
  m_bCreatedByCreate = TRUE;
  m_dwTabStyle = dwTabStyle;
  if (!CWnd::CreateEx(0, SOL_TABWND_CLASS, L"", dwWindowStyle, rect, pParentWnd, nID)) return FALSE;
  InitTabWnd();
  return TRUE;
}

void CSolTabWnd::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  if (!m_bCreatedByCreate) {
    // A strip on a dialog template keeps its tab style in the low half of the window style.
    const DWORD dwStyle = GetStyle();
    m_dwTabStyle = dwStyle & 0xFFFF;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(dwStyle & ~0xFFFFu));
    InitTabWnd();
  }
}

void CSolTabWnd::InitTabWnd() {
  EnableToolTips(TRUE);
  // Tips show over an inactive window too: the strip never keeps the focus.
  if (!m_tooltip.GetSafeHwnd() && !m_tooltip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX))
    AfxThrowMemoryException();
  m_bLayoutDirty = TRUE;
}

BOOL CSolTabWnd::PreTranslateMessage(MSG* pMsg) {
  if (AreTooltipsEnabled() && m_tooltip.GetSafeHwnd()) m_tooltip.RelayEvent(pMsg);
  return CWnd::PreTranslateMessage(pMsg);
}

// The tooltip has one tool, with id 1, that is moved to the item or button under the mouse. The
// rectangle is updated each time, but the text only when it differs, because Pop hides a tip that
// is showing. A null or empty text removes the tool.
void CSolTabWnd::SetStripTool(LPCWSTR lpszText, const CRect& rcTool) {
  if (!m_tooltip.GetSafeHwnd() || lpszText == nullptr || *lpszText == 0) {
    RemoveStripTool();
    return;
  }
  if (m_tooltip.GetToolCount() == 0) {
    m_tooltip.AddTool(this, lpszText, &rcTool, 1);
  } else {
    m_tooltip.SetToolRect(this, 1, &rcTool);
    if (GetToolTipText() != lpszText) {
      m_tooltip.Pop();
      m_tooltip.UpdateTipText(lpszText, this, 1);
    }
  }
  m_tooltip.SetMaxTipWidth(TooltipMaxWidth(lpszText));
  m_tooltip.Activate(TRUE);
}

void CSolTabWnd::RemoveStripTool() {
  if (!m_tooltip.GetSafeHwnd()) return;
  m_tooltip.Pop();
  if (m_tooltip.GetToolCount() > 0) m_tooltip.DelTool(this, 1);
}

CString CSolTabWnd::GetToolTipText() {
  CString text;
  if (!m_tooltip.GetSafeHwnd() || m_tooltip.GetToolCount() == 0) return text;
  wchar_t buf[1024] = {};
  TTTOOLINFOW ti = {};
  ti.cbSize = sizeof ti;
  ti.hwnd = m_hWnd;
  ti.uId = 1;
  ti.lpszText = buf;
  m_tooltip.SendMessage(TTM_GETTEXTW, WPARAM(std::size(buf)), reinterpret_cast<LPARAM>(&ti));
  text = buf;
  return text;
}

// Bold needs a selected item, the bold style and no group mode. Left and right orientations get a
// rotated font; passing 0 gives the upright one that Measure uses. The pointer refers to a font
// held by the paint manager.
CFont* CSolTabWnd::GetItemFont(BOOL bSelected, int nOrientation) {
  CSolPaintManager* pPM = g_PaintManager.Get();
  const bool bBold = bSelected && (m_dwTabStyle & kTabBoldSelected) && !(m_dwTabStyle & kTabGroupMode);
  if (nOrientation == kTabLeft || nOrientation == kTabRight) {
    const bool b90 = (m_dwTabStyle & kTabVerticalText90) != 0;
    return &pPM->GetFont(
        bBold ? (b90 ? CSolPaintManager::FONT_BOLD_VERT_90 : CSolPaintManager::FONT_BOLD_VERT_270)
              : (b90 ? CSolPaintManager::FONT_NORMAL_VERT_90 : CSolPaintManager::FONT_NORMAL_VERT_270));
  }
  return &pPM->GetFont(bBold ? CSolPaintManager::FONT_BOLD : CSolPaintManager::FONT_NORMAL);
}

void CSolTabWnd::GetItemMargins(int& nStart, int& nEnd, int& nEdge) {
  nEdge = (m_dwTabStyle & kTabGroupMode) ? 0 : 2;
  g_PaintManager->GetTabItemMargins(this, nStart, nEnd, nEdge);
  // The painter may have set an edge of its own; in group mode it is put back to 0.
  if (m_dwTabStyle & kTabGroupMode) nEdge = 0;
}

void CSolTabWnd::GetButtonSize(CSize& size) {
  const int n = TabButtonSize(::GetSystemMetrics(SM_CXSMSIZE), ::GetSystemMetrics(SM_CYSMSIZE));
  size = CSize(n, n);
}

// Returns null for an index out of range; callers rely on this for the neighbours of the first and
// last item and for the selection -1.
CSolTabWnd::TAB_ITEM_INFO* CSolTabWnd::GetItem(int nIndex) const {
  return nIndex >= 0 && nIndex < GetItemCount() ? m_items[size_t(nIndex)] : nullptr;
}

int CSolTabWnd::GetItemIndex(const TAB_ITEM_INFO* pItem) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i] == pItem) return int(i);
  return -1;
}

LPARAM CSolTabWnd::GetItemData(int nIndex) const {
  const TAB_ITEM_INFO* p = GetItem(nIndex);
  return p ? p->m_lParam : 0;
}

// Changes the bits and what hangs on them. Selected brings active-in-group with it, and the other
// items of the group lose theirs: with items 2 to 4 in a group and 2 active, selecting 4 marks 4
// and clears 2. The selected bit of other items is left alone; SetSelection takes it off the old
// one.
void CSolTabWnd::SetItemStyleBits(TAB_ITEM_INFO* pItem, DWORD dwRemove, DWORD dwAdd) {
  const BOOL bWasVisible = pItem->IsVisible();
  DWORD dw = (pItem->m_dwStyle & ~dwRemove) | dwAdd;
  if (dw & kTabItemSelected) dw |= kTabItemActiveInGroup;
  pItem->m_dwStyle = dw;
  if ((dwAdd & (kTabItemActiveInGroup | kTabItemSelected)) && (dw & kTabItemActiveInGroup)) {
    // One active item per group.
    if (TAB_ITEM_INFO* pFirst = pItem->GetGroupFirst()) {
      for (TAB_ITEM_INFO* p = pFirst; p; p = p->m_pNext) {
        if (p != pFirst && p->IsGroupStart()) break;
        if (p != pItem) p->m_dwStyle &= ~DWORD(kTabItemActiveInGroup);
      }
    }
  }
  if (bWasVisible != pItem->IsVisible()) m_nVisibleCount += pItem->IsVisible() ? 1 : -1;
  m_bLayoutDirty = TRUE;
}

// An index below 0 or past the end appends. The new item is linked to both neighbours as well as
// put in the vector, and the selection index is adjusted because items from nIndex on move up by
// one. OnItemInserted runs before the update, with the item already in place.
CSolTabWnd::TAB_ITEM_INFO* CSolTabWnd::InsertItem(LPCWSTR lpszText, HICON hIcon, BOOL bCopyIcon,
                                                  DWORD dwItemStyle, int nIndex, LPARAM lParam,
                                                  BOOL bUpdate) {
  if (nIndex < 0 || nIndex > GetItemCount()) nIndex = GetItemCount();
  TAB_ITEM_INFO* pPrev = GetItem(nIndex - 1);
  TAB_ITEM_INFO* pNext = GetItem(nIndex);
  auto* pItem =
      new TAB_ITEM_INFO(this, pPrev, pNext, lpszText, hIcon, bCopyIcon, dwItemStyle, lParam, nullptr);
  if (pPrev) pPrev->m_pNext = pItem;
  if (pNext) pNext->m_pPrev = pItem;
  m_items.insert(m_items.begin() + nIndex, pItem);
  m_nSelection = TabSelectionAfterInsert(m_nSelection, nIndex);
  if (pItem->IsVisible()) ++m_nVisibleCount;
  OnItemInserted(nIndex, pItem);
  UpdateTabWnd(bUpdate);
  return pItem;
}

int CSolTabWnd::DeleteItems(int nIndex, int nCount, BOOL bUpdate) {
  const int nItems = GetItemCount();
  if (nIndex < 0 || nIndex >= nItems) nCount = 0;
  // Cuts the count to what is there: 5 items from index 8 of 10 become 2.
  nCount = std::min(nCount, nItems - std::max(nIndex, 0));
  if (nCount <= 0 || nItems == 0) {
    UpdateTabWnd(bUpdate);
    return 0;
  }
  // The indices are corrected before the first callback, which still sees the old items; the
  // second one sees them gone.
  m_nSelection = TabSelectionAfterDelete(m_nSelection, nIndex, nCount);
  if (m_nHoverSelect >= nIndex) m_nHoverSelect = -1;
  OnItemsRemoved(nIndex, nCount, TRUE);
  // Fetched before the deletion, as the indices change with it; the links are joined once the
  // items are out.
  TAB_ITEM_INFO* pBefore = GetItem(nIndex - 1);
  TAB_ITEM_INFO* pAfter = GetItem(nIndex + nCount);
  for (int i = nIndex; i < nIndex + nCount; ++i) {
    if (m_items[size_t(i)]->IsVisible()) --m_nVisibleCount;
    delete m_items[size_t(i)];
  }
  m_items.erase(m_items.begin() + nIndex, m_items.begin() + nIndex + nCount);
  if (pBefore) pBefore->m_pNext = pAfter;
  if (pAfter) pAfter->m_pPrev = pBefore;
  OnItemsRemoved(nIndex, nCount, FALSE);
  UpdateTabWnd(bUpdate);
  return nCount;
}

// Clears everything without repainting, and calls OnAllItemsRemoved in place of OnItemsRemoved,
// once with the items present and once without.
void CSolTabWnd::RemoveAllItems() {
  if (m_items.empty()) return;
  OnAllItemsRemoved(TRUE);
  for (TAB_ITEM_INFO* p : m_items) delete p;
  m_items.clear();
  m_bLayoutDirty = TRUE;
  m_nVisibleCount = 0;
  m_nSelection = -1;
  m_nHoverSelect = -1;
  OnAllItemsRemoved(FALSE);
}

// Starts after nStart, so -1 searches from the first item and passing the last result finds the
// next match. With neither flag, or with both, visibility doesn't matter.
int CSolTabWnd::FindItemByData(LPARAM lParam, int nStart, BOOL bVisible, BOOL bHidden) const {
  for (int i = std::max(nStart + 1, 0); i < GetItemCount(); ++i) {
    const TAB_ITEM_INFO* p = m_items[size_t(i)];
    if (p->m_lParam != lParam) continue;
    if (!bVisible && !bHidden) return i;
    if ((bVisible && p->IsVisible()) || (bHidden && !p->IsVisible())) return i;
  }
  return -1;
}

int CSolTabWnd::FindItemByStyle(DWORD dwAnyOf, DWORD dwNoneOf, int nStart) const {
  for (int i = std::max(nStart + 1, 0); i < GetItemCount(); ++i) {
    const DWORD dw = m_items[size_t(i)]->m_dwStyle;
    if (dwAnyOf && !(dw & dwAnyOf)) continue;
    if (dwNoneOf && (dw & dwNoneOf)) continue;
    return i;
  }
  return -1;
}

// Asks before the change and tells after it. A refusal beforehand leaves all as it was and returns
// the current index; FALSE afterwards keeps the new selection but skips scrolling and repainting.
// When all goes through, the old index is returned, which is -1 when nothing was selected.
int CSolTabWnd::SetSelection(int nIndex, BOOL bEnsureVisible, BOOL bUpdate) {
  const int nOld = m_nSelection;
  if (nIndex >= GetItemCount()) nIndex = -1;  // callers pass valid indices; anything else selects nothing
  if (!OnSelectionChange(nOld, nIndex, TRUE)) return m_nSelection;
  m_nSelection = nIndex < 0 ? -1 : nIndex;
  // Old before new: selecting the same item again must end with its bit set.
  if (TAB_ITEM_INFO* pOld = GetItem(nOld)) SetItemStyleBits(pOld, kTabItemSelected, 0);
  if (TAB_ITEM_INFO* pNew = GetItem(m_nSelection)) SetItemStyleBits(pNew, 0, kTabItemSelected);
  if (!OnSelectionChange(nOld, m_nSelection, FALSE)) return m_nSelection;
  if (bEnsureVisible && m_nSelection >= 0 && !m_items.empty())
    EnsureVisible(m_nSelection, bUpdate);
  else
    UpdateTabWnd(bUpdate);
  return nOld;
}

BOOL CSolTabWnd::MoveItem(int nFrom, int nTo, BOOL bUpdate) {
  if (m_items.empty() || !GetItem(nFrom) || !GetItem(nTo) || nFrom == nTo || !CanMoveItem(nFrom, nTo))
    return FALSE;
  MoveItemImpl(nFrom, nTo);
  UpdateTabWnd(bUpdate);
  OnItemMoved(nFrom, nTo);
  return TRUE;
}

// Moves by inserting a copy and deleting the original, so pointers to the old item are dead
// afterwards. Moving 1 to 3 inserts at 4 and deletes 1, which brings the copy to 3; moving 3 to 1
// inserts at 1 and deletes the original, now at 4. The selected bit is left off the copy for
// SetSelection to set.
void CSolTabWnd::MoveItemImpl(int nFrom, int nTo) {
  TAB_ITEM_INFO* pItem = GetItem(nFrom);
  const CString strText = pItem->m_strText;
  HICON hIcon = pItem->m_icon.IsEmpty() ? nullptr : pItem->m_icon.GetIcon();
  const DWORD dwStyle = pItem->m_dwStyle;
  const LPARAM lParam = pItem->m_lParam;
  EnsureVisible(nTo, FALSE);
  InsertItem(strText, hIcon, TRUE, dwStyle & ~DWORD(kTabItemSelected), nFrom < nTo ? nTo + 1 : nTo, lParam,
             FALSE);
  DeleteItems(nFrom < nTo ? nFrom : nFrom + 1, 1, FALSE);
  SetSelection(nTo, FALSE, FALSE);
}

DWORD CSolTabWnd::ModifyTabStyle(DWORD dwRemove, DWORD dwAdd, BOOL bUpdate) {
  const DWORD dwOld = m_dwTabStyle;
  m_dwTabStyle = (m_dwTabStyle & ~dwRemove) | dwAdd;
  if (m_dwTabStyle & kTabFit) m_nShift = 0;
  UpdateTabWnd(bUpdate);
  return dwOld;
}

// Marks the layout stale in any case, and repaints at once when asked and visible. Passing FALSE
// lets several changes share one layout.
void CSolTabWnd::UpdateTabWnd(BOOL bUpdate) {
  m_bLayoutDirty = TRUE;
  if (bUpdate && GetSafeHwnd() && IsWindowVisible()) {
    RecalcLayout();
    Invalidate();
    UpdateWindow();
  }
}

void CSolTabWnd::RecalcLayout() {
  if (!m_bLayoutDirty) return;
  // Cleared before the work, so a call made while measuring returns at once.
  m_bLayoutDirty = FALSE;
  ++m_nLayoutRuns;
  TabLayoutInput in;
  in.tabStyle = m_dwTabStyle;
  // During OnSizeParent the offered rectangle stands in for the client area, which hasn't been
  // resized yet.
  CRect rcAvail = m_rcOffered;
  if (rcAvail.IsRectEmpty() && GetSafeHwnd()) GetClientRect(&rcAvail);
  in.available = ToIntRect(rcAvail);
  in.shift = m_nShift;
  CSize sizeButton;
  GetButtonSize(sizeButton);
  in.buttonSize = IsHorizontalLayout() ? sizeButton.cx : sizeButton.cy;
  GetItemMargins(in.margins.start, in.margins.end, in.margins.edge);
  // Measure what the layout will read: visible items, and in group mode every item.
  CWindowDC dcScreen(nullptr);
  std::vector<TabItemGeometry> geometry(m_items.size());
  const bool bGroup = (m_dwTabStyle & kTabGroupMode) != 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    TAB_ITEM_INFO* p = m_items[i];
    p->m_geometry.style = p->m_dwStyle;
    if (!rcAvail.IsRectEmpty() && (p->IsVisible() || bGroup)) p->Measure(&dcScreen);
    geometry[i] = p->m_geometry;
  }
  m_layout = LayoutTabStrip(in, geometry);
  m_nShift = m_layout.shift;
  for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->m_geometry = geometry[i];
  // The computed enable bits belong to the style.
  const DWORD dwComputed = kTabPrevEnabled | kTabNextEnabled | kTabHomeEnabled | kTabEndEnabled;
  m_dwTabStyle = (m_dwTabStyle & ~dwComputed) | (m_layout.tabStyle & dwComputed);
}

// Brings the layout up to date first. An index from 0 up is an item, kTabHitPrev and below is a
// button, and the negative values between mean neither.
int CSolTabWnd::HitTest(CPoint point) {
  RecalcLayout();
  CRect rcClient;
  GetClientRect(&rcClient);
  std::vector<TabItemGeometry> geometry;
  geometry.reserve(m_items.size());
  for (TAB_ITEM_INFO* p : m_items) geometry.push_back(p->m_geometry);
  return HitTestTabStrip(m_layout, geometry, ToIntRect(rcClient), point.x, point.y);
}

// Reads the last layout without renewing it, so after a change RecalcLayout must run first; a
// hidden or missing item gives an empty rectangle.
CRect CSolTabWnd::GetItemRect(int nIndex) const {
  const TAB_ITEM_INFO* p = GetItem(nIndex);
  if (!p || !p->IsVisible()) return CRect(0, 0, 0, 0);
  return ToCRect(TabItemClientRect(m_layout, p->m_geometry));
}

CRect CSolTabWnd::GetButtonRect(int nHitCode) const {
  switch (nHitCode) {
    case kTabHitPrev:
      return ToCRect(m_layout.prev);
    case kTabHitNext:
      return ToCRect(m_layout.next);
    case kTabHitHelp:
      return ToCRect(m_layout.help);
    case kTabHitClose:
      return ToCRect(m_layout.close);
    case kTabHitList:
      return ToCRect(m_layout.list);
    case kTabHitHome:
      return ToCRect(m_layout.home);
    case kTabHitEnd:
      return ToCRect(m_layout.end);
    default:
      return CRect(0, 0, 0, 0);
  }
}

// The range is the largest shift, so at 0 there is nothing to scroll and the item counts as
// visible. FALSE means no such item or no shift that shows it.
BOOL CSolTabWnd::EnsureVisible(int nIndex, BOOL bUpdate) {
  TAB_ITEM_INFO* p = GetItem(nIndex);
  if (p == nullptr) return FALSE;
  RecalcLayout();
  if (m_layout.range > 0) {
    const auto shift = TabShiftToShow(m_layout, p->m_geometry);
    if (!shift) {
      UpdateTabWnd(bUpdate);
      return FALSE;
    }
    m_nShift = *shift;
  }
  UpdateTabWnd(bUpdate);
  return TRUE;
}

// A smooth scroll sets a distance and a 20 ms timer, whose ticks come back here with bSmooth FALSE
// to move the shift by a step. At either end a direct step does nothing, so no repaint follows.
void CSolTabWnd::Scroll(int nDelta, BOOL bSmooth) {
  RecalcLayout();
  if (m_items.empty()) return;
  if (!bSmooth) {
    if (nDelta < 0 && m_nShift == 0) return;
    if (nDelta > 0 && m_nShift >= m_layout.range) return;
    m_nShift = TabScrollShift(m_nShift, m_layout.range, nDelta);
    m_layout.shift = m_nShift;
    UpdateTabWnd(TRUE);
    return;
  }
  if (auto distance = TabSmoothScrollDistance(m_layout, m_nVisibleCount, nDelta)) {
    m_nAutoScroll = *distance;
    SetTimer(kAutoScrollTimer, 20);
  }
}

void CSolTabWnd::StopAutoScroll() {
  m_nAutoScroll = 0;
  if (GetSafeHwnd()) KillTimer(kAutoScrollTimer);
}

// --- painting --------------------------------------------------------------------------

void CSolTabWnd::OnPaintStrip() {
  CPaintDC dcPaint(this);
  if (m_pLastPaintManager != g_PaintManager.Get()) {
    m_pLastPaintManager = g_PaintManager.Get();
    // Another painter may use other fonts, so the stored text sizes are dropped.
    for (TAB_ITEM_INFO* p : m_items) p->m_sizeMeasuredText = CSize(-1, -1);
    m_bLayoutDirty = TRUE;
  }
  RecalcLayout();
  CRect rcClient;
  GetClientRect(&rcClient);
  if (!rcClient.IsRectEmpty()) {
    // Drawn off screen and copied over in one go; WM_ERASEBKGND paints nothing, so the strip
    // doesn't flicker.
    CSolMemoryDC dc(&dcPaint, &rcClient);
    PaintEntire(dc, rcClient);
  }
  g_PaintManager->OnElementPainted(this, 0);
}

void CSolTabWnd::PaintBackground(CDC& dc, const CRect& rcClient, const CRect& rcItemArea, const CRect& rcRest,
                                 DWORD dwOrientation, BOOL bGroup) {
  g_PaintManager->PaintTabWindowBackground(dc, rcClient, rcItemArea, rcRest, dwOrientation, bGroup != FALSE,
                                           this, 0);
}

void CSolTabWnd::PaintItem(CDC& dc, const CRect& rcItemArea, int, TAB_ITEM_INFO*, BOOL bTopLeft,
                           BOOL bHorizontal, BOOL bSelected, BOOL bCentredText, BOOL bGroup,
                           BOOL bInGroupActive, BOOL bReversedVertical, const CRect& rcItem, int nTextWidth,
                           int nTextHeight, CFont* pFont, LPCWSTR lpszText, CSolCmdIcon* pIcon) {
  g_PaintManager->PaintTabItem(dc, rcItemArea, bTopLeft, bHorizontal, bSelected, bCentredText, bGroup,
                               bInGroupActive, bReversedVertical, rcItem, nTextWidth, nTextHeight, pFont,
                               lpszText, (m_dwTabStyle & kTabNoIcons) ? nullptr : pIcon, this, 0);
}

void CSolTabWnd::PaintButton(CDC& dc, const CRect& rect, int nHitCode, BOOL bTopLeft, BOOL bHorizontal,
                             BOOL bEnabled, BOOL bHover, BOOL bPushed, BOOL bGroup) {
  g_PaintManager->PaintTabStripButton(dc, rect, nHitCode, bTopLeft, bHorizontal, bEnabled, bHover, bPushed,
                                      bGroup, this, 0);
}

void CSolTabWnd::PaintEntire(CDC& dc, const CRect& rcClient) {
  const BOOL bGroup = (m_dwTabStyle & kTabGroupMode) != 0;
  const BOOL bHorizontal = IsHorizontalLayout();
  const BOOL bTopLeft = IsTopLeftLayout();
  const CRect rcArea = ToCRect(m_layout.itemArea);
  PaintBackground(dc, rcClient, rcArea, ToCRect(m_layout.restArea), DWORD(GetOrientation()), bGroup);
  if (m_nVisibleCount > 0 && m_layout.firstVisible >= 0) {
    // The clip reaches one pixel past the item area, towards the content too, so a painter can
    // draw over that edge. An area of 4, 2, 300, 24 in a top strip outside group mode becomes 3,
    // 2, 301, 25.
    CRect rcClip = rcArea;
    if (bHorizontal) {
      rcClip.InflateRect(1, bGroup ? 1 : 0);
      if (GetOrientation() == kTabTop)
        rcClip.bottom += 1;
      else
        rcClip.top -= 1;
    } else {
      rcClip.InflateRect(bGroup ? 1 : 0, 1);
      if (GetOrientation() == kTabLeft)
        rcClip.right += 1;
      else
        rcClip.left -= 1;
    }
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&rcClip);
    dc.SelectClipRgn(&rgn);
    const int nLast = std::min(m_layout.lastVisible, GetItemCount() - 1);
    for (int i = m_layout.firstVisible; i <= nLast; ++i) {
      TAB_ITEM_INFO* p = m_items[size_t(i)];
      if (!p->IsVisible()) continue;
      const CRect rcItem = GetItemRect(i);
      if (!dc.RectVisible(&rcItem)) continue;
      PaintItem(dc, rcArea, i, p, bTopLeft, bHorizontal, p->IsSelected(),
                (m_dwTabStyle & kTabPainterFlag) != 0, bGroup, p->IsInGroupActive(),
                (m_dwTabStyle & kTabVerticalText90) != 0, rcItem, p->m_geometry.textSize.cx,
                p->m_geometry.textSize.cy, GetItemFont(p->IsSelected(), GetOrientation()), p->GetText(),
                p->GetIcon());
    }
    dc.SelectClipRgn(nullptr);
  }
  CPoint ptCursor;
  ::GetCursorPos(&ptCursor);
  ScreenToClient(&ptCursor);
  for (int nCode :
       {kTabHitPrev, kTabHitNext, kTabHitHelp, kTabHitClose, kTabHitList, kTabHitHome, kTabHitEnd}) {
    const CRect rc = GetButtonRect(nCode);
    if (rc.IsRectEmpty() || !dc.RectVisible(&rc)) continue;
    const BOOL bEnabled = IsTabButtonEnabled(nCode, m_dwTabStyle, GetItemCount());
    PaintButton(dc, rc, nCode, bTopLeft, bHorizontal, bEnabled, bEnabled && rc.PtInRect(ptCursor),
                (m_dwPushed & PushedBit(nCode)) != 0, bGroup);
  }
}

// --- mouse -----------------------------------------------------------------------------

BOOL CSolTabWnd::OnMouseClick(CPoint point, BOOL bDown, int nButton, UINT nFlags) {
  const int nHit = HitTest(point);
  if (nHit <= kTabHitPrev) return OnButtonClick(nHit, bDown, nButton, nFlags);
  // A click beside items and buttons ends a press in progress, so releasing there does nothing.
  if (nHit < 0) {
    CancelPress(TRUE);
    Invalidate();
    UpdateWindow();
    return FALSE;
  }
  if (bDown) m_ptPress = point;
  return OnItemClick(nHit, bDown, nButton, nFlags);
}

// Begins a press, or confirms the same one. A different button or target is refused while a press
// runs; on strip buttons the left button works and the target must be enabled.
BOOL CSolTabWnd::StartPress(int nButton, int nHitCode) {
  if (m_bPressTracking && (m_nPressButton != nButton || m_nPressCode != nHitCode)) return FALSE;
  m_dwPushed = 0;
  if (nHitCode < 0) {
    if (nButton != 1 || !IsTabButtonEnabled(nHitCode, m_dwTabStyle, GetItemCount())) return FALSE;
    m_dwPushed |= PushedBit(nHitCode);
    UpdateTabWnd(TRUE);
  }
  m_nPressButton = nButton;
  m_nPressCode = nHitCode;
  // Must be set before the capture is taken: WM_CAPTURECHANGED looks at it to tell a renewed
  // capture from a lost one.
  m_bPressTracking = TRUE;
  CSolMouseCaptureSink::SetCapture(m_hWnd);
  return TRUE;
}

// The pushed bit is looked up before m_nPressCode is cleared, and the press is cleared before the
// capture is released, because the release can bring WM_CAPTURECHANGED back here. Pass FALSE when
// another window has already taken the capture.
void CSolTabWnd::CancelPress(BOOL bReleaseCapture) {
  if (!(m_dwTabStyle & kTabPageScroll) && m_nAutoScroll != 0) StopAutoScroll();
  if (m_dwPushed & PushedBit(m_nPressCode)) {
    m_dwPushed &= ~PushedBit(m_nPressCode);
    UpdateTabWnd(TRUE);
  }
  m_bPressTracking = FALSE;
  m_nPressButton = -1;
  m_nPressCode = -1;
  if (bReleaseCapture && GetSafeHwnd() && CSolMouseCaptureSink::GetCapture() == m_hWnd)
    CSolMouseCaptureSink::ReleaseCapture();
}

// Selects on the press, not the release; a release, or a press refused by StartPress, ends the
// tracking.
BOOL CSolTabWnd::OnItemClick(int nIndex, BOOL bDown, int nButton, UINT) {
  if (bDown && StartPress(nButton, nIndex))
    SetSelection(nIndex, TRUE, TRUE);
  else
    CancelPress(TRUE);
  // FALSE for the right button lets DefWindowProc see the message, and it turns a right release
  // into WM_CONTEXTMENU.
  return nButton != 2;
}

// Previous and next start scrolling on the press. Home, end and the list act on release, and then
// only if the press began on the same button; that is read before CancelPress clears it.
BOOL CSolTabWnd::OnButtonClick(int nHitCode, BOOL bDown, int nButton, UINT) {
  if (bDown) {
    if (StartPress(nButton, nHitCode)) {
      Invalidate();
      UpdateWindow();
      if (nHitCode == kTabHitPrev || nHitCode == kTabHitNext) Scroll(nHitCode == kTabHitPrev ? -1 : 1, TRUE);
    }
    return TRUE;
  }
  const BOOL bWasPressed = m_bPressTracking && m_nPressCode == nHitCode;
  CancelPress(TRUE);
  if (nButton == 1 && !m_items.empty() && bWasPressed) {
    if (nHitCode == kTabHitHome && (m_dwTabStyle & kTabHomeEnabled)) EnsureVisible(0, TRUE);
    if (nHitCode == kTabHitEnd && (m_dwTabStyle & kTabEndEnabled)) EnsureVisible(GetItemCount() - 1, TRUE);
    if (nHitCode == kTabHitList && (m_dwTabStyle & kTabListEnabled)) TrackTabListMenu();
  }
  return TRUE;
}

// Shows the items as a menu and selects the one picked; item i has command 65535 + i, so 65537
// gives index 2. TRUE means the menu was shown, even when nothing was picked. The popup is deleted
// here when it can't be created or tracked.
BOOL CSolTabWnd::TrackTabListMenu() {
  const CRect rcButton = GetButtonRect(kTabHitList);
  if (rcButton.IsRectEmpty() || m_items.empty()) return FALSE;
  // Kept apart from the object, so it can still be tested if the object is deleted while the menu
  // is up.
  const HWND hWnd = m_hWnd;
  auto* pPopup = new CSolPopupMenuWnd;
  if (!pPopup->CreatePopupMenu(hWnd)) {
    delete pPopup;
    return FALSE;
  }
  const bool bGroups = (m_dwTabStyle & kTabGroupMode) != 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    TAB_ITEM_INFO* pItem = m_items[size_t(i)];
    if (bGroups && i > 0 && pItem->IsGroupStart()) pPopup->ItemInsert(0, -1);
    CSolCmdIcon* pIcon = pItem->GetIcon();
    HICON hIcon = pIcon && !pIcon->IsEmpty() ? pIcon->GetIcon() : nullptr;
    pPopup->ItemInsertCommand(kTabListFirstCommand + UINT(i), -1, pItem->GetText(), nullptr, hIcon, TRUE,
                              i == m_nSelection ? 1 : 0);
  }
  CRect rcScreen = rcButton;
  ClientToScreen(&rcScreen);
  static const DWORD kAlign[] = {4, 6, 1, 3};
  const DWORD dwFlags = kAlign[GetOrientation() & 3] | 0xFA0;
  int nChosen = 0;
  if (!pPopup->TrackPopupMenu(dwFlags, rcScreen.left, rcScreen.bottom, &rcScreen,
                              reinterpret_cast<LPARAM>(hWnd), &CSolTabWnd::PaintCombinedListButton,
                              &nChosen)) {
    delete pPopup;
    return FALSE;
  }
  // The menu's modal loop ran: the strip may have gone, or lost items, meanwhile.
  if (!::IsWindow(hWnd) || CWnd::FromHandlePermanent(hWnd) != this) return TRUE;
  const int nIndex = nChosen - int(kTabListFirstCommand);
  if (nChosen != 0 && nIndex >= 0 && nIndex < GetItemCount()) SetSelection(nIndex, TRUE, TRUE);
  if (::IsWindow(hWnd)) {
    Invalidate();
    UpdateWindow();
  }
  return TRUE;
}

// Draws the list button into the popup. The DC counts from the popup's corner, so its origin is
// shifted: a strip at 100, 50 and a popup at 80, 90 give 20, -40, and the strip's own coordinates
// then fit. The old origin is put back afterwards.
void CSolTabWnd::PaintCombinedListButton(LPARAM lCookie, CDC& dc, CSolPopupBaseWnd& popup,
                                         const CRect& rcExclude, int) {
  // The cookie is the strip's window: the object is asked for again, it may be gone.
  const HWND hStrip = reinterpret_cast<HWND>(lCookie);
  if (rcExclude.IsRectEmpty() || !hStrip || !::IsWindow(hStrip)) return;
  auto* pStrip = dynamic_cast<CSolTabWnd*>(CWnd::FromHandlePermanent(hStrip));
  if (!pStrip) return;
  const CRect rcButton = pStrip->GetButtonRect(kTabHitList);
  if (rcButton.IsRectEmpty()) return;
  CPoint ptStrip(0, 0), ptPopup(0, 0);
  ::ClientToScreen(hStrip, &ptStrip);
  ::ClientToScreen(popup.GetSafeHwnd(), &ptPopup);
  const CPoint ptOld = dc.OffsetViewportOrg(ptStrip.x - ptPopup.x, ptStrip.y - ptPopup.y);
  pStrip->PaintButton(dc, rcButton, kTabHitList, pStrip->IsTopLeftLayout(), pStrip->IsHorizontalLayout(),
                      TRUE, FALSE, FALSE, (pStrip->GetTabStyle() & kTabGroupMode) != 0);
  dc.SetViewportOrg(ptOld);
}

BOOL CSolTabWnd::CanStartDrag(int nIndex) {
  return GetItem(nIndex) && (m_dwTabStyle & kTabDragItems) && !(m_dwTabStyle & kTabGroupMode);
}

BOOL CSolTabWnd::OnHoverChanged(int nHitCode) {
  if (nHitCode == m_nHover) return TRUE;
  m_bHoverTracking = TRUE;
  m_nHover = nHitCode;
  Invalidate();
  UpdateWindow();
  // With the capture, moves outside the strip keep coming, and OnTrackMouseMove can end the hover.
  if (CSolMouseCaptureSink::GetCapture() != m_hWnd) CSolMouseCaptureSink::SetCapture(m_hWnd);
  if (nHitCode <= kTabHitPrev && AreTooltipsEnabled()) {
    const CString text = ButtonTipText(nHitCode);
    SetStripTool(text, GetButtonRect(nHitCode));
  }
  return TRUE;
}

void CSolTabWnd::CancelHover(BOOL bReleaseCapture) {
  m_nHover = -1;
  if (!m_bHoverTracking) return;
  // Cleared before the release: WM_CAPTURECHANGED would otherwise cancel a second time.
  m_bHoverTracking = FALSE;
  Invalidate();
  UpdateWindow();
  if (bReleaseCapture && CSolMouseCaptureSink::GetCapture() == m_hWnd) CSolMouseCaptureSink::ReleaseCapture();
}

void CSolTabWnd::OnTrackMouseMove(UINT, CPoint point) {
  if (m_bPressTracking) {
    if (m_nPressCode >= 0) {
      // More than 5 pixels on either axis starts a drag: from 40, 10 a move to 45, 10 doesn't and
      // one to 46, 10 does.
      if ((std::abs(point.x - m_ptPress.x) > 5 || std::abs(point.y - m_ptPress.y) > 5) &&
          CanStartDrag(m_nPressCode)) {
        RemoveStripTool();
        DragLoop(m_nPressCode);
      }
    } else {
      RemoveStripTool();
      if (m_dwPushed == 0 && m_nAutoScroll == 0) SendMessage(WM_CANCELMODE);
    }
    return;
  }
  const int nHit = HitTest(point);
  if (nHit <= kTabHitPrev) {
    if (nHit != m_nHover) OnHoverChanged(nHit);
  } else if (nHit < 0) {
    CancelHover(TRUE);
    RemoveStripTool();
    return;
  } else if (nHit != m_nHover) {
    if (!OnHoverChanged(nHit) || NeedsHoverRepaint()) {
      Invalidate();
      UpdateWindow();
    }
  }
  if (nHit >= 0 && m_nVisibleCount > 0 && (m_dwTabStyle & kTabHoverSelect)) {
    // The 200 ms start over on each new item, so crossing several tabs quickly selects none of
    // them.
    if (nHit != m_nHoverSelect) {
      KillTimer(kHoverSelectTimer);
      m_nHoverSelect = nHit;
      SetTimer(kHoverSelectTimer, 200);
    }
  } else if (nHit >= 0 && m_nVisibleCount > 0 && AreTooltipsEnabled()) {
    // An item's own tip, or its text when a short strip cut it.
    TAB_ITEM_INFO* pItem = GetItem(nHit);
    CString text = pItem->GetTooltipText();
    if (text.IsEmpty() && pItem->IsTextCut()) text = pItem->GetText();
    SetStripTool(text, GetItemRect(nHit));
  } else if (nHit >= 0) {
    RemoveStripTool();
  }
}

// Runs its own message loop until a button, a cancel or a lost capture ends the drag, and moves
// the item as the pointer passes others. nDragged follows the item's index. The result is TRUE in
// all cases.
BOOL CSolTabWnd::DragLoop(int nIndex) {
  HWND hWnd = m_hWnd;
  CSolMouseCaptureSink::SetCapture(hWnd);
  m_bDragging = TRUE;
  m_rcSwap.SetRectEmpty();
  int nDragged = nIndex;
  bool bDone = false;
  while (!bDone && ::IsWindow(hWnd)) {
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      ::WaitMessage();
      continue;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWnd) {
      // Takes out all waiting moves and uses the last, so slow repaints don't leave the item
      // trailing behind.
      while (::PeekMessageW(&msg, hWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
      }
      CPoint pt(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
      CRect rcWindow;
      GetWindowRect(&rcWindow);
      ScreenToClient(&rcWindow);
      const bool bHorizontal = IsHorizontalLayout() != FALSE;
      const int along = bHorizontal ? pt.x : pt.y;
      const int nearEdge = bHorizontal ? rcWindow.left : rcWindow.top;
      const int farEdge = bHorizontal ? rcWindow.right : rcWindow.bottom;
      if (along < nearEdge || along >= farEdge) {
        if (m_nAutoScroll == 0) Scroll(along < nearEdge ? -1 : 1, TRUE);
        continue;
      }
      StopAutoScroll();
      const int nTarget = HitTest(pt);
      // After a swap with a wider neighbour the pointer may still be on that neighbour and would
      // swap straight back. With a 40 pixel item at 100 dragged over a 100 pixel one at 140,
      // pointer at 150, the wide one then covers 100 to 200; m_rcSwap, 140 to 240, still holds the
      // pointer, so the neighbour is ignored.
      if (nTarget >= 0 && nTarget != nDragged &&
          !(m_rcSwap.PtInRect(pt) && std::abs(nTarget - nDragged) < 2)) {
        m_rcSwap = GetItemRect(nTarget);
        if (MoveItem(nDragged, nTarget, TRUE))
          nDragged = nTarget;
        else
          m_rcSwap.SetRectEmpty();
      }
      continue;
    }
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
    // Put back for the outer loop, which has to end too.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    const UINT m = msg.message;
    // Sent messages such as WM_CAPTURECHANGED are not fetched by PeekMessage, so the capture
    // itself is checked as well.
    if (m == WM_LBUTTONUP || (m >= WM_RBUTTONDOWN && m <= WM_MOUSEWHEEL) ||
        (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK) || m == WM_CANCELMODE || m == WM_CONTEXTMENU ||
        m == WM_ACTIVATEAPP || m == WM_SETTINGCHANGE || m == WM_SYSCOLORCHANGE || m == WM_CAPTURECHANGED ||
        ::GetCapture() != hWnd)
      bDone = true;
  }
  // The window may be gone: touch nothing of it then.
  if (!::IsWindow(hWnd) || CWnd::FromHandlePermanent(hWnd) != this) return TRUE;
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  m_nPressCode = -1;
  m_bPressTracking = FALSE;
  StopAutoScroll();
  m_rcSwap.SetRectEmpty();
  UpdateTabWnd(TRUE);
  // Cleared last, so callbacks from the final update still see a drag.
  m_bDragging = FALSE;
  return TRUE;
}

void CSolTabWnd::OnTimerStrip(UINT_PTR nId) {
  if (nId == kAutoScrollTimer) {
    if (m_nAutoScroll == 0) {
      KillTimer(kAutoScrollTimer);
      return;
    }
    const int step = TabAutoScrollStep(m_nAutoScroll);
    Scroll(step, FALSE);
    if (m_nAutoScroll == 0) KillTimer(kAutoScrollTimer);
    return;
  }
  if (nId == kHoverSelectTimer) {
    KillTimer(kHoverSelectTimer);
    // The item may have gone or been hidden since the timer was set, and the pointer may have
    // moved on, so all of it is checked again.
    const int n = m_nHoverSelect;
    m_nHoverSelect = -1;
    TAB_ITEM_INFO* p = GetItem(n);
    if (p && n != m_nSelection && p->IsVisible()) {
      CPoint pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      if (HitTest(pt) == n) SetSelection(n, TRUE, TRUE);
    }
  }
}

// Claims the strip's band of the rectangle the parent is sharing out. From 0, 0, 800, 600 a top
// band 26 high takes 0 to 26, leaves 0, 26, 800, 600 and adds 26 to sizeTotal.cy. Without hDWP the
// parent is just asking: the rectangle shrinks, but the strip isn't moved.
LRESULT CSolTabWnd::OnSizeParent(AFX_SIZEPARENTPARAMS* pLayout) {
  if (!m_bParentLayout || pLayout == nullptr) return 0;
  CRect rcOffer(pLayout->rect);
  if (rcOffer.IsRectEmpty()) {
    if (pLayout->hDWP) ShowWindow(SW_HIDE);
    return 0;
  }
  SyncVisibility();
  // The style bit is this window's own, so it counts even while the parent is still hidden.
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  m_rcOffered = rcOffer;
  m_rcOffered.OffsetRect(-m_rcOffered.left, -m_rcOffered.top);
  m_bLayoutDirty = TRUE;
  RecalcLayout();
  m_rcOffered.SetRectEmpty();
  // The layout fits the offered rectangle; it is marked stale again so that the next one uses the
  // real client area.
  m_bLayoutDirty = TRUE;
  const CRect rcArea = ToCRect(m_layout.itemArea);
  if (rcArea.IsRectEmpty()) return 0;
  CWnd* pParent = GetParent();
  const bool bRtl = pParent && (pParent->GetExStyle() & WS_EX_LAYOUTRTL);
  const TabParentBand band = TabBandInParent(m_dwTabStyle, m_layout.itemArea, bRtl);
  CRect rcBand = rcOffer;
  switch (band.side) {
    case kTabTop:
      rcBand.bottom = rcBand.top + band.thickness;
      pLayout->rect.top += band.thickness;
      pLayout->sizeTotal.cy += band.thickness;
      break;
    case kTabBottom:
      rcBand.top = rcBand.bottom - band.thickness;
      pLayout->rect.bottom -= band.thickness;
      pLayout->sizeTotal.cy += band.thickness;
      break;
    case kTabLeft:
      rcBand.right = rcBand.left + band.thickness;
      pLayout->rect.left += band.thickness;
      pLayout->sizeTotal.cx += band.thickness;
      break;
    default:
      rcBand.left = rcBand.right - band.thickness;
      pLayout->rect.right -= band.thickness;
      pLayout->sizeTotal.cx += band.thickness;
      break;
  }
  if (pLayout->hDWP) {
    AfxRepositionWindow(pLayout, m_hWnd, &rcBand);
    UpdateTabWnd(TRUE);
  }
  return 0;
}

LRESULT CSolTabWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep coordinates negative when a captured mouse is left of or above the
  // strip.
  auto pointOf = [lParam] { return CPoint(short(LOWORD(lParam)), short(HIWORD(lParam))); };
  switch (message) {
    case WM_PAINT:
      OnPaintStrip();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED: {
      const LRESULT l = CWnd::WindowProc(message, wParam, lParam);
      if (IsWindowVisible()) {
        RemoveStripTool();
        UpdateTabWnd(TRUE);
      }
      return l;
    }
    case WM_NOTIFY: {
      const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
      if (pHdr && pHdr->code == TTN_SHOW && pHdr->hwndFrom == m_tooltip.GetSafeHwnd()) {
        ::SetWindowPos(pHdr->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
      }
      break;
    }
    case WM_SHOWWINDOW: {
      const LRESULT l = CWnd::WindowProc(message, wParam, lParam);
      if (wParam) UpdateTabWnd(TRUE);
      return l;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      const BOOL bDown = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
      const int nButton = (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)   ? 1
                          : (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) ? 2
                                                                                   : 16;
      // The click may destroy the window and this object with it, so the checks after it use the
      // saved handle.
      HWND hWnd = m_hWnd;
      if (OnMouseClick(pointOf(), bDown, nButton, UINT(wParam))) return 0;
      if (!::IsWindow(hWnd)) return 0;
      return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_CONTEXTMENU:
      return 0;
    case WM_MOUSEMOVE:
      OnTrackMouseMove(UINT(wParam), pointOf());
      return 0;
    case WM_MOUSEACTIVATE: {
      // When the window in front isn't the top-level parent's last active popup, the parent gets
      // the focus; MA_NOACTIVATE keeps the click from activating the strip itself.
      CWnd* pTop = GetTopLevelParent();
      if (!pTop || ::GetForegroundWindow() != ::GetLastActivePopup(pTop->m_hWnd))
        if (CWnd* pParent = GetParent()) pParent->SetFocus();
      return MA_NOACTIVATE;
    }
    case WM_SETFOCUS:
      if (CWnd* pParent = GetParent()) pParent->SetFocus();
      return 0;
    case WM_CAPTURECHANGED: {
      HWND hNew = reinterpret_cast<HWND>(lParam);
      // A press re-takes the capture the hover already held: that is no loss of it.
      if (hNew == m_hWnd && m_bPressTracking) return 0;
      // The capture went to no other window: a hover in progress is cancelled along with the rest.
      // If another window took it, that window must keep it, so nothing is released.
      if (hNew == nullptr || hNew == m_hWnd) {
        if (m_bHoverTracking) SendMessage(WM_CANCELMODE);
      } else {
        CancelPress(FALSE);
        CancelHover(FALSE);
      }
      return 0;
    }
    case WM_CANCELMODE:
      StopAutoScroll();
      CancelPress(TRUE);
      CancelHover(TRUE);
      return 0;
    case WM_TIMER:
      OnTimerStrip(wParam);
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    case WM_SIZEPARENT:
      return OnSizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam));
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_THEMECHANGED:
      SolForwardSystemChange(this, message, wParam, lParam);
      if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    case WM_SETTINGCHANGE:
      SolForwardSystemChange(this, message, wParam, lParam);
      for (TAB_ITEM_INFO* p : m_items) p->m_sizeMeasuredText = CSize(-1, -1);  // fonts may be new
      UpdateTabWnd(TRUE);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
