/*
 * Mirrors a book's layer tree in a tree control and keeps the tick pictures in step with the layer
 * states. SetBook fills two parallel vectors, m_items for the tick rules and m_handles for the
 * tree items, and an index means the same layer in both. Clicks and the space bar go through
 * Toggle, which updates the items, then the pictures, then the book. Changes made elsewhere come
 * back through OnBookNotify and RefreshTicks. The book is not owned, and OnDestroy drops the
 * pointer together with both vectors.
 */
#include "panels/CLayersView.h"

#include <utility>

#include "annotations/AnnotTextUtils.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/content/graphics/OCDisplayNode.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "panels/PanelsResource.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"
#include "shell/WindowHelpers.h"

namespace {

const wchar_t kLayersPlacementSection[] = L"TavroReader-resizable-dialog-positions";
const wchar_t kLayersPlacementEntry[] = L"CLayersView-Saved-Position";

// Callback for the tick rules, which hold groups as plain integers. It dereferences the group
// without a null test.
bool GroupOn(uintptr_t group) { return reinterpret_cast<OptionalContentGroup*>(group)->state != 0; }

// The five state pictures (none, clear, ticked, clear greyed, ticked greyed) drawn as the
// system's tick boxes on white, which the list masks out.
HIMAGELIST MakeStateImages() {
  // Starts with room for two pictures and grows by one at a time as the five are added.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLORDDB | ILC_MASK, 2, 1);
  if (!list) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // The order gives the state numbers. Index 0 means "no state image" to a tree control, so the
  // first entry just fills that slot and the clear box is number 1.
  const UINT looks[] = {DFCS_BUTTONCHECK, DFCS_BUTTONCHECK, DFCS_BUTTONCHECK | DFCS_CHECKED,
                        DFCS_BUTTONCHECK | DFCS_INACTIVE, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE};
  for (UINT look : looks) {
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, 16, 16};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT box = {2, 2, 15, 15};
    ::DrawFrameControl(dc, &box, DFC_BUTTON, look | DFCS_FLAT);
    ::SelectObject(dc, old);
    // The image list copies the picture, so the bitmap can be deleted straight after. It has to be
    // out of the DC by now, since a bitmap cannot be used here while still selected.
    ImageList_AddMasked(list, bitmap, RGB(255, 255, 255));
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return list;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLayersView, CSolResizableDialog)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_CONTEXTMENU()
ON_NOTIFY(TVN_KEYDOWN, IDC_LAYERS_TREE, OnTreeKeyDown)
ON_NOTIFY(NM_CLICK, IDC_LAYERS_TREE, OnTreeClick)
ON_COMMAND(IDC_LAYERS_APPLY, OnApply)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_COMMAND(ID_LAYERS_RESTORE, OnRestoreDefaults)
ON_COMMAND(ID_LAYERS_EXPAND_ALL, OnExpandAll)
ON_COMMAND(ID_LAYERS_COLLAPSE_ALL, OnCollapseAll)
ON_UPDATE_COMMAND_UI(ID_LAYERS_RESTORE, OnUpdateCommands)
ON_UPDATE_COMMAND_UI(ID_LAYERS_EXPAND_ALL, OnUpdateCommands)
ON_UPDATE_COMMAND_UI(ID_LAYERS_COLLAPSE_ALL, OnUpdateCommands)
END_MESSAGE_MAP()

CLayersView::CLayersView(CWnd* pParent) : CSolResizableDialog(IDD_LAYERS_VIEW, pParent) {}

CLayersView::~CLayersView() = default;

void CLayersView::DoDataExchange(CDataExchange* pDX) {
  CSolResizableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LAYERS_TREE, m_tree);
}

BOOL CLayersView::OnInitDialog() {
  CSolResizableDialog::OnInitDialog();
  if (HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_LAYERS_WINDOW))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  // A tree control does not destroy its state image list, so m_states keeps the handle until
  // OnDestroy.
  if (HIMAGELIST states = MakeStateImages()) {
    m_states.Attach(states);
    m_tree.SetImageList(&m_states, TVSIL_STATE);
  }
  // Anchors are percentages of the dialog: from its top-left corner to its bottom-right, so the
  // tree grows with the window.
  AddAnchor(m_tree.m_hWnd, 0, 0, 100, 100);
  ShowSizeGrip(FALSE);
  // The saved place, the window left hidden: its owner shows it.
  if (m_bSavePlacement) EnableSaveRestore(kLayersPlacementSection, kLayersPlacementEntry, TRUE);
  return TRUE;
}

void CLayersView::OnDestroy() {
  m_pBook = nullptr;
  m_items.clear();
  m_handles.clear();
  if (m_tree.m_hWnd) {
    // The tree lets go of its items and the image list before the list is destroyed below.
    m_tree.DeleteAllItems();
    m_tree.SetImageList(nullptr, TVSIL_STATE);
  }
  if (HIMAGELIST states = m_states.Detach()) ImageList_Destroy(states);
  CSolResizableDialog::OnDestroy();
}

// The close box leaves the panel: the owner's command hides it.
void CLayersView::OnClose() {}

void CLayersView::OnApply() {}

void CLayersView::SetBook(CPDFBook* book) {
  if (!m_hWnd) return;
  m_pBook = book;
  // Redrawing stays off while the tree is rebuilt, to avoid flicker, and is turned on again at the
  // end even when there is no book.
  m_tree.SetRedraw(FALSE);
  m_tree.DeleteAllItems();
  m_items.clear();
  m_handles.clear();
  OCDisplayNode* root = book && book->IsOpen() ? book->GetLayerDisplayOrder() : nullptr;
  if (root) {
    // The display tree walked without recursion (the engine bounds its depth and size).
    struct Frame {
      OCDisplayNode* node;
      int next;
      size_t index;  // the item of the node, SIZE_MAX for the root
    };
    // Each frame remembers the next kid to visit. For a root with kids A and B, where A has kid C,
    // the items come out as A, C, B, and A is ended after C and before B.
    std::vector<Frame> stack{{root, 0, SIZE_MAX}};
    while (!stack.empty()) {
      Frame& top = stack.back();
      OCDisplayNode* child = top.node->getKid(top.next++);
      // No kid at this position means the node is finished. Its item is closed with EndLayerItem,
      // except for the root, which has none.
      if (!child) {
        if (top.index != SIZE_MAX) kv::panels::EndLayerItem(m_items, top.index);
        stack.pop_back();
        continue;
      }
      const size_t parentIndex = top.index;
      // The node's own label wins over the group's name; with neither, the text is empty.
      CString text;
      if (child->label)
        text = PdfTextToCString(child->label);
      else if (child->group && child->group->name)
        text = PdfTextToCString(child->group->name);
      const HTREEITEM parent = parentIndex == SIZE_MAX ? TVI_ROOT : m_handles[parentIndex];
      const HTREEITEM item = m_tree.InsertItem(text, parent, TVI_LAST);
      // A failed insert skips the child with everything below it, before either vector grows, so
      // the two stay the same length.
      if (!item) continue;
      m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(child->group));
      const size_t index =
          kv::panels::BeginLayerItem(m_items, parentIndex == SIZE_MAX ? -1 : static_cast<int>(parentIndex),
                                     reinterpret_cast<uintptr_t>(child->group));
      // This must follow BeginLayerItem directly: the index it returned has to find this handle
      // when the child's own kids look up their parent.
      m_handles.push_back(item);
      stack.push_back({child, 0, index});
    }
    // Ticks are worked out once the whole tree stands, not item by item.
    RefreshTicks();
  }
  m_tree.SetRedraw(TRUE);
  m_tree.Invalidate();
}

// A linear search; SIZE_MAX stands for an unknown or null item, and callers must test for it
// before indexing.
size_t CLayersView::IndexOf(HTREEITEM item) const {
  for (size_t i = 0; i < m_handles.size(); ++i)
    if (m_handles[i] == item) return i;
  return SIZE_MAX;
}

int CLayersView::ItemImage(HTREEITEM item) {
  // The state image number sits in bits 12 to 15 of the item state, so 0x2000 gives 2, a ticked
  // box.
  return m_tree.m_hWnd && item ? static_cast<int>(m_tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) : 0;
}

// Writes just the pictures that differ, so unchanged items are not repainted.
void CLayersView::ApplyImages() {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (ItemImage(m_handles[i]) != m_items[i].image)
      m_tree.SetItemState(m_handles[i], INDEXTOSTATEIMAGEMASK(m_items[i].image), TVIS_STATEIMAGEMASK);
}

void CLayersView::RefreshTicks() {
  kv::panels::RefreshLayerTicks(m_items, GroupOn);
  ApplyImages();
}

void CLayersView::Toggle(HTREEITEM item) {
  const size_t index = IndexOf(item);
  if (index == SIZE_MAX) return;
  const kv::panels::LayerToggle toggle = kv::panels::ToggleLayerItem(m_items, index, GroupOn);
  // An item that cannot be switched reports no change, and neither the tree nor the book is
  // touched.
  if (!toggle.changed) return;
  ApplyImages();
  // A changed tick need not switch a layer: the book is told only when setLayer is set as well.
  if (toggle.setLayer && m_pBook)
    m_pBook->SetLayerState(reinterpret_cast<OptionalContentGroup*>(m_items[index].group), toggle.on);
}

void CLayersView::OnTreeKeyDown(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* key = reinterpret_cast<NMTVKEYDOWN*>(pNMHDR);
  if (key->wVKey == VK_SPACE && m_pBook) Toggle(m_tree.GetSelectedItem());
  *pResult = 0;
}

void CLayersView::OnTreeClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CPoint point;
  ::GetCursorPos(&point);
  // NM_CLICK brings no position, so the cursor's place is taken and turned into tree coordinates
  // for the hit test.
  m_tree.ScreenToClient(&point);
  UINT flags = 0;
  const HTREEITEM item = m_tree.HitTest(point, &flags);
  // Clicks on the text or the expand button are left to the tree.
  if (item && (flags & TVHT_ONITEMSTATEICON)) Toggle(item);
}

LRESULT CLayersView::OnBookNotify(WPARAM code, LPARAM) {
  if (!m_pBook || !m_pBook->IsOpen()) return 0;
  // Code 51 is the one notification that rereads the layer states; others are merely answered with
  // 1 while a book is open.
  if (code == 51) RefreshTicks();
  return 1;
}

BOOL CLayersView::CanUseCommands() { return m_pBook && m_pBook->IsOpen() && !m_items.empty(); }

void CLayersView::OnUpdateCommands(CCmdUI* pCmdUI) { pCmdUI->Enable(CanUseCommands()); }

void CLayersView::OnRestoreDefaults() {
  if (!m_pBook || !m_pBook->IsOpen()) return;
  m_pBook->ResetLayerStates();
  RefreshTicks();
  // The page view is repainted with its child windows, as the reset changes what the pages show.
  if (CPDFBookView* view = m_pBook->GetBookView())
    if (view->host && ::IsWindow(view->host))
      ::RedrawWindow(view->host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CLayersView::ExpandOrCollapseAll(UINT code) {
  if (m_items.empty()) return;
  const HTREEITEM selected = m_tree.GetSelectedItem();
  size_t start = selected ? IndexOf(selected) : 0;
  // Without a selection, or with one not found, the walk starts at the first item.
  if (start == SIZE_MAX) start = 0;
  for (size_t index : kv::panels::ExpandAllOrder(m_items, start)) m_tree.Expand(m_handles[index], code);
}

void CLayersView::OnExpandAll() { ExpandOrCollapseAll(TVE_EXPAND); }

void CLayersView::OnCollapseAll() { ExpandOrCollapseAll(TVE_COLLAPSE); }

void CLayersView::OnContextMenu(CWnd*, CPoint point) {
  CRect tree;
  if (m_tree.m_hWnd) {
    m_tree.GetClientRect(&tree);
    // The menu point is in screen coordinates, so the tree's rectangle is converted before the
    // test.
    m_tree.ClientToScreen(&tree);
  }
  if (m_tree.m_hWnd && tree.PtInRect(point)) {
    TrackMenuPopup(IDM_LAYERS_MENU, this, point.x, point.y);
    return;
  }
  Default();
}
