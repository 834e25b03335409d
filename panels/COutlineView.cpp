/*
 * Shows a book's outline as a tree in a resizable panel and writes renames and moves back through
 * the book's outline editor. SetBook fills the tree; each item's data points to its outline entry,
 * and closed branches hold a placeholder until ExpandItem loads them. A click posts a message to
 * the panel itself, whose handler runs the entry's action, while SyncToPage selects the item for a
 * page with that action held back. A drag passes through begin, move and button-up to DropAt,
 * which changes the document before the tree. Item data borrows the book's objects, so HasOpenBook
 * is checked before the handlers use the entries.
 */
#include "panels/COutlineView.h"

#include <functional>
#include <memory>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkDest.h"
#include "engine/document/outline/PdfOutline.h"
#include "engine/document/outline/PdfOutlineItem.h"
#include "panels/OutlinePanelRules.h"
#include "panels/PanelsResource.h"
#include "panels/document/COutlineEditor.h"
#include "platform/mfc/window/AfxDDX.h"
#include "platform/mfc/window/CDataExchange.h"
#include "shell/EngineSetup.h"
#include "shell/WindowHelpers.h"

namespace {

// Only the text shown; code recognises a placeholder by its item data of 0, so real items must
// carry a non-null entry pointer.
const wchar_t kPlaceholder[] = L"...";
const wchar_t kPlacementSection[] = L"TavroReader-resizable-dialog-positions";
const wchar_t kPlacementEntry[] = L"COutlineView-Saved-Position";

// The book's answers to the page of a destination, bounded by its pages.
class BookDestPages : public kv::panels::OutlineDestPages {
public:
  explicit BookDestPages(CPDFBook* bookA) : book(bookA) {}
  // Pages count from 1, and 0 stands for no page. In a book of 10 pages an answer of 10 passes,
  // while 11 or -1 becomes 0.
  int DestPage(LinkDest* dest) override {
    const int page = book->GetDestPageNumber(dest);
    return page >= 1 && page <= book->pageCount ? page : 0;
  }
  LinkDest* FindNamedDest(ByteString* name) override { return book->FindNamedDest(name); }

private:
  CPDFBook* book;
};

// The tree as the page search walks it: the children of an item, its placeholder loaded first.
class TreePages : public kv::panels::OutlinePageTree {
public:
  TreePages(COutlineView* viewA, std::function<int(PdfOutlineItem*)> pageOfA)
      : view(viewA), pageOf(std::move(pageOfA)) {}
  // An item of 0 asks for the top level. Siblings are appended in tree order, and items without an
  // entry, such as a placeholder, are left out.
  void Children(uintptr_t item, std::vector<kv::panels::OutlinePageRecord>* out) override {
    CTreeCtrl& tree = view->GetTree();
    HTREEITEM parent = reinterpret_cast<HTREEITEM>(item);
    // Loading a branch also expands it on screen, so a page search can leave branches open that
    // were closed before.
    if (parent) view->ExpandItem(parent);
    HTREEITEM first = parent ? tree.GetChildItem(parent) : tree.GetRootItem();
    for (HTREEITEM child = first; child; child = tree.GetNextSiblingItem(child)) {
      auto* entry = reinterpret_cast<PdfOutlineItem*>(tree.GetItemData(child));
      if (entry) out->push_back({reinterpret_cast<uintptr_t>(child), pageOf(entry)});
    }
  }

private:
  COutlineView* view;
  std::function<int(PdfOutlineItem*)> pageOf;
};

}  // namespace

// Answers 0 for a missing book or entry and for a book that is not open, the same value as for a
// destination without a usable page.
int GetOutlineItemPage(CPDFBook* book, PdfOutlineItem* entry) {
  if (!book || !entry || !book->IsOpen()) return 0;
  BookDestPages pages(book);
  return kv::panels::outlineItemPage(entry, pages);
}

// The panel that last finished OnInitDialog. The destructor and OnDestroy clear it only when it
// still names their own object, so an older panel going away leaves a newer one registered.
COutlineView* COutlineView::s_pCurrent = nullptr;

BEGIN_MESSAGE_MAP(COutlineView, CSolResizableDialog)
ON_WM_DESTROY()
ON_COMMAND(IDC_OUTLINE_SYNC, OnSyncButton)
ON_WM_CLOSE()
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_NOTIFY(TVN_ITEMEXPANDEDW, IDC_OUTLINE_TREE, OnItemExpanded)
ON_NOTIFY(TVN_ENDLABELEDITW, IDC_OUTLINE_TREE, OnEndLabelEdit)
ON_NOTIFY(NM_CLICK, IDC_OUTLINE_TREE, OnTreeClick)
ON_NOTIFY(TVN_BEGINDRAGW, IDC_OUTLINE_TREE, OnBeginDrag)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

COutlineView::COutlineView(CWnd* pParent) : CSolResizableDialog(IDD_OUTLINE_VIEW, pParent) {}

COutlineView::~COutlineView() {
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

void COutlineView::DoDataExchange(CDataExchange* pDX) {
  CSolResizableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OUTLINE_SYNC, m_btnSync);
  DDX_Control(pDX, IDC_OUTLINE_OPTION, m_btnOption);
  DDX_Control(pDX, IDC_OUTLINE_TREE, m_tree);
}

BOOL COutlineView::OnInitDialog() {
  CSolResizableDialog::OnInitDialog();
  // The window and button icons (185, 139, 138) and the tree's pictures (161) are the skin's;
  // until it provides them the panel shows its text buttons and a tree without pictures.
  m_btnSync.SetStyleBit01(FALSE);
  m_btnSync.SetTooltipTextStr(LoadResString(IDS_OUTLINE_SYNC_TIP), TRUE);
  m_images.Create(16, 16, ILC_COLORDDB | ILC_MASK, 2, 1);
  m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  AddAnchor(m_tree.m_hWnd, 0, 0, 100, 100);
  // The saved place, the window left hidden: its owner shows it.
  if (m_bSavePlacement) EnableSaveRestore(kPlacementSection, kPlacementEntry, TRUE);
  s_pCurrent = this;
  // Both buttons are hidden once they are set up, so the tree is what the panel first shows.
  m_btnOption.ShowWindow(SW_HIDE);
  m_btnSync.ShowWindow(SW_HIDE);
  return TRUE;
}

// The keys are swallowed here, before the dialog's own handling could turn them into OnOK or
// OnCancel and hide the panel.
BOOL COutlineView::PreTranslateMessage(MSG* pMsg) {
  // Return and Escape never close the panel: they give the tree the focus.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    if (m_tree.m_hWnd) m_tree.SetFocus();
    return TRUE;
  }
  return CSolResizableDialog::PreTranslateMessage(pMsg);
}

// The base class is not called, as it would end the dialog. Hiding keeps the window, the filled
// tree and s_pCurrent for the next time the panel is shown.
void COutlineView::OnOK() { ShowWindow(SW_HIDE); }

void COutlineView::OnCancel() { ShowWindow(SW_HIDE); }

void COutlineView::OnClose() { ShowWindow(SW_HIDE); }

void COutlineView::OnDestroy() {
  if (s_pCurrent == this) s_pCurrent = nullptr;
  // The book goes first: deleting items can change the selection and send notifications, and
  // handlers that run then find no open book and leave the entries alone.
  m_pBook = nullptr;
  m_pDocument = m_pOutline = nullptr;
  m_pages.clear();
  if (m_tree.m_hWnd) {
    m_tree.SetRedraw(FALSE);
    DeleteSubtree(nullptr);
    // The tree does not own its image list, so the list is detached here before it is deleted
    // below.
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
  }
  m_images.DeleteImageList();
  CSolResizableDialog::OnDestroy();
}

// Compares the book's present document and outline with those SetBook recorded. If either was
// replaced, the entry pointers in the tree belong to the former outline and must not be followed.
// The document is compared before its outline is read.
bool COutlineView::HasOpenBook() const {
  if (!m_pBook || !m_pBook->IsOpen()) return false;
  PdfDocument* doc = m_pBook->GetPDFDoc();
  return doc == m_pDocument && doc->getOutline() == m_pOutline;
}

// Does nothing before the window exists, so the book must be set after creation. A null or closed
// book leaves an empty tree.
void COutlineView::SetBook(CPDFBook* book) {
  if (!m_hWnd) return;
  m_pBook = book;
  // The cache is keyed by entry pointers, which mean nothing for another book.
  m_pages.clear();
  m_tree.SetRedraw(FALSE);
  DeleteSubtree(nullptr);
  PdfDocument* doc = book && book->IsOpen() ? book->GetPDFDoc() : nullptr;
  m_pDocument = doc;
  m_pOutline = doc ? doc->getOutline() : nullptr;
  PdfOutline* outline = doc ? doc->getOutline() : nullptr;
  if (outline && outline->getItems() && !outline->getItems()->empty()) {
    InsertOutlineItems(TVI_ROOT, *outline->getItems());
    // The characters beyond ASCII of the first titles decide whether the tree needs another
    // face.
    std::wstring sample;
    // The sample is bounded: at most 200 top-level rows are read and at most 256 different
    // characters kept. Titles in deeper levels do not count.
    int rows = 0;
    for (HTREEITEM item = m_tree.GetRootItem(); item && rows < 200;
         item = m_tree.GetNextSiblingItem(item), ++rows) {
      const CString text = m_tree.GetItemText(item);
      for (int i = 0; i < text.GetLength() && sample.size() < 256; ++i)
        if (text[i] > 0x7F && sample.find(text[i]) == std::wstring::npos) sample += text[i];
    }
    if (!sample.empty()) FitTreeFont(sample);
  }
  m_tree.SetRedraw(TRUE);
  m_tree.Invalidate();
}

// Returns the number of entries inserted at all levels, placeholders not counted. Needs m_pBook
// set, because loading an open entry locks its document.
int COutlineView::InsertOutlineItems(HTREEITEM parent, const std::vector<PdfOutlineItem*>& entries) {
  // One frame per list being inserted: the tree item it goes under and the next entry. Open
  // entries are inserted already expanded (their state set with the item, no notification and
  // no layout per item), closed ones with children get the placeholder.
  struct Frame {
    HTREEITEM parent;
    const std::vector<PdfOutlineItem*>* list;
    size_t next;
  };
  // Walks depth first with its own stack, so deep outlines do not use up the call stack. For A
  // (open, with child A1) and B: A goes in, its list is pushed, A1 goes in, that list is popped,
  // then B follows, giving a count of 3.
  std::vector<Frame> stack{{parent, &entries, 0}};
  int added = 0;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.list->size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before any push, and the parent is copied below, because push_back may
    // move the frames and leave the reference dangling. Do not use frame after the push.
    PdfOutlineItem* entry = (*frame.list)[frame.next++];
    const HTREEITEM under = frame.parent;
    bool open = false;
    if (entry->hasKids() && entry->isOpen()) {
      m_pBook->LockDocument();
      entry->open();
      m_pBook->UnlockDocument();
      // An entry marked open whose children did not load counts as closed and gets a placeholder,
      // so expanding it later tries again.
      open = entry->getKids() && !entry->getKids()->empty();
    }
    const std::wstring text = kv::panels::outlineTreeText(entry->getTitle());
    TVINSERTSTRUCTW insert = {};
    insert.hParent = under;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    // The control copies the text during the insert, so the local string need not outlive this
    // pass; the cast only satisfies the structure's non-const field.
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(entry);
    insert.item.state = open ? TVIS_EXPANDED : 0;
    insert.item.stateMask = TVIS_EXPANDED;
    HTREEITEM item = m_tree.InsertItem(&insert);
    if (!item) continue;
    ++added;
    if (open) {
      stack.push_back({item, entry->getKids(), 0});
    } else if (entry->hasKids()) {
      m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, kPlaceholder, 0, 0, 0, 0, 0, item, TVI_LAST);
    }
  }
  return added;
}

// Replaces a placeholder with the real children. An item without children, or whose first child
// has an entry, is left as it is, so repeated calls are harmless.
void COutlineView::ExpandItem(HTREEITEM item) {
  if (!item || !m_pBook) return;
  HTREEITEM first = m_tree.GetChildItem(item);
  if (!first || m_tree.GetItemData(first) != 0) return;
  m_tree.DeleteItem(first);
  auto* entry = reinterpret_cast<PdfOutlineItem*>(m_tree.GetItemData(item));
  if (!entry || !HasOpenBook() || !entry->hasKids()) return;
  m_pBook->LockDocument();
  entry->open();
  m_pBook->UnlockDocument();
  if (!entry->getKids()) return;
  InsertOutlineItems(item, *entry->getKids());
  // The page search gets here without the user having opened the item, so it is expanded
  // explicitly.
  m_tree.Expand(item, TVE_EXPAND);
}

// Results of 0 are cached too, so entries without a page are not resolved again at each search.
int COutlineView::PageOf(PdfOutlineItem* entry) {
  auto it = m_pages.find(entry);
  if (it != m_pages.end()) return it->second;
  const int page = GetOutlineItemPage(m_pBook, entry);
  m_pages.emplace(entry, page);
  return page;
}

HTREEITEM COutlineView::FindItemForPage(int page, BOOL exact) {
  if (!HasOpenBook() || !m_tree.m_hWnd || !m_tree.GetRootItem()) return nullptr;
  TreePages tree(this, [this](PdfOutlineItem* entry) { return PageOf(entry); });
  return reinterpret_cast<HTREEITEM>(kv::panels::findOutlineItemForPage(tree, page, exact != FALSE));
}

// The flag must stay set until the message loop has drained: the click request is posted, so it
// would arrive after a flag cleared right after SelectItem, and the action would run.
void COutlineView::SyncToPage(int page, BOOL exact) {
  m_bSyncing = 1;
  if (HTREEITEM item = FindItemForPage(page, exact)) {
    m_tree.EnsureVisible(item);
    m_tree.SelectItem(item);
    m_tree.Expand(item, TVE_EXPAND);
  }
  // A click request the selection posted arrives while syncing and runs no action.
  MSG msg;
  // The null window takes messages for the whole thread, so other windows' handlers can run inside
  // this call.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessage has removed the quit message, so it is posted again for the outer loop to end
    // on.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  m_bSyncing = 0;
}

void COutlineView::OnSyncButton() {
  if (HasOpenBook()) SyncToPage(m_pBook->GetCurrentPage(), FALSE);
}

// Answers 0 without a valid book and 1 otherwise. The value must be this panel's own address, so a
// click in another panel is ignored, as are clicks while syncing or hidden.
LRESULT COutlineView::OnBookNotify(WPARAM code, LPARAM value) {
  if (!HasOpenBook()) return 0;
  if (code != kBookOutlineClicked || value != reinterpret_cast<LPARAM>(this)) return 1;
  if (m_bSyncing || !IsWindowVisible()) return 1;
  HTREEITEM item = m_tree.GetSelectedItem();
  auto* entry = item ? reinterpret_cast<PdfOutlineItem*>(m_tree.GetItemData(item)) : nullptr;
  if (entry && entry->getAction()) m_pBook->ExecuteAction(entry->getAction(), nullptr, nullptr, L"");
  return 1;
}

void COutlineView::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* info = reinterpret_cast<NMTREEVIEWW*>(pNMHDR);
  // This notification comes for collapsing as well; ExpandItem then finds real children and
  // returns.
  ExpandItem(info->itemNew.hItem);
  *pResult = 0;
}

// The result stays 0, so the control drops the typed label, and the text is set here only once the
// editor has accepted the rename. A null text means the edit was cancelled; empty or unchanged
// text is ignored too.
void COutlineView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* info = reinterpret_cast<NMTVDISPINFOW*>(pNMHDR);
  *pResult = 0;
  HTREEITEM item = info->item.hItem;
  if (!info->item.pszText || !*info->item.pszText || !item || !HasOpenBook()) return;
  if (m_tree.GetItemText(item) == CString(info->item.pszText)) return;
  auto* entry = reinterpret_cast<PdfOutlineItem*>(m_tree.GetItemData(item));
  COutlineEditor* editor = m_pBook->GetOutlineEditor();
  if (!entry || !editor) return;
  if (editor->RenameItem(entry, info->item.pszText) > 0) {
    m_tree.SetItemText(item, kv::panels::outlineTreeText(std::wstring(info->item.pszText)).c_str());
    m_pBook->SetModified(true);
  }
}

// The click notification carries no position, so the cursor's is read and hit-tested. Clicks on
// the expand button or the indent post nothing.
void COutlineView::OnTreeClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CPoint point;
  ::GetCursorPos(&point);
  m_tree.ScreenToClient(&point);
  UINT flags = 0;
  HTREEITEM item = m_tree.HitTest(point, &flags);
  // Posted: the tree finishes changing its selection before the action runs.
  if (item && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)))
    PostMessage(kBookNotifyMessage, kBookOutlineClicked, reinterpret_cast<LPARAM>(this));
}

// Climbs the parents from item, which counts as inside its own subtree: the answer is true when
// item equals root.
bool COutlineView::InSubtree(HTREEITEM item, HTREEITEM root) const {
  for (HTREEITEM a = item; a; a = m_tree.GetParentItem(a))
    if (a == root) return true;
  return false;
}

int COutlineView::SiblingIndex(HTREEITEM item) const {
  int index = 0;
  for (HTREEITEM s = m_tree.GetPrevSiblingItem(item); s; s = m_tree.GetPrevSiblingItem(s)) ++index;
  return index;
}

// Works out where a drop at this point would go; a null target means nowhere. A label hit means
// first child of the target, an icon hit means next sibling after it. Placeholders are refused, as
// is the source's own subtree.
COutlineView::DropPlace COutlineView::DropPlaceAt(HTREEITEM source, CPoint treePoint) {
  DropPlace place;
  UINT flags = 0;
  HTREEITEM target = m_tree.HitTest(treePoint, &flags);
  if (!source || !target || target == source || !m_tree.GetItemData(target)) return place;
  flags &= TVHT_ONITEMICON | TVHT_ONITEMLABEL;
  if (!flags || InSubtree(target, source)) return place;
  // Onto the icon of the previous sibling, or onto the label of the parent of a first child:
  // the entry would stay where it is.
  if ((flags & TVHT_ONITEMICON) && m_tree.GetNextSiblingItem(target) == source) return place;
  if ((flags & TVHT_ONITEMLABEL) && m_tree.GetParentItem(source) == target &&
      m_tree.GetChildItem(target) == source)
    return place;
  place.target = target;
  place.flags = (flags & TVHT_ONITEMICON) ? TVHT_ONITEMICON : TVHT_ONITEMLABEL;
  return place;
}

// XOR with white inverts pixels, so a second call with the same place restores them; each drawn
// mark needs exactly one matching call. For a label from x 60 to 120 with bottom 48, the line runs
// from 64 to 120 at y 46 and the box spans 60 to 64. An icon drop shifts both 20 pixels left.
void COutlineView::DrawDropMark(const DropPlace& place) {
  if (!place.target) return;
  CRect rc;
  if (!m_tree.GetItemRect(place.target, &rc, TRUE)) return;
  if (place.flags & TVHT_ONITEMICON) rc.OffsetRect(-20, 0);
  HDC dc = ::GetDC(m_tree.m_hWnd);
  const int oldRop = ::SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  ::MoveToEx(dc, rc.left + 4, rc.bottom - 2, nullptr);
  ::LineTo(dc, rc.right, rc.bottom - 2);
  ::Rectangle(dc, rc.left, rc.bottom - 4, rc.left + 4, rc.bottom);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::SetROP2(dc, oldRop);
  ::ReleaseDC(m_tree.m_hWnd, dc);
}

void COutlineView::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* info = reinterpret_cast<NMTREEVIEWW*>(pNMHDR);
  *pResult = 0;
  m_hDragSource = info->itemNew.hItem;
  m_drop = DropPlace();
  m_bDragging = 1;
  m_tree.SelectDropTarget(m_hDragSource);
  // With the capture the dialog, not the tree, gets the mouse messages, in its own client
  // coordinates, which is why OnMouseMove converts the point.
  SetCapture();
}

void COutlineView::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bDragging) {
    CPoint treePoint = point;
    ClientToScreen(&treePoint);
    m_tree.ScreenToClient(&treePoint);
    DrawDropMark(m_drop);  // XOR: drawing it again erases it
    m_drop = DropPlaceAt(m_hDragSource, treePoint);
    DrawDropMark(m_drop);
  }
  CSolResizableDialog::OnMouseMove(nFlags, point);
}

void COutlineView::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bDragging) {
    // Erases the last mark before the tree changes, while its item still lies where the mark was
    // drawn.
    DrawDropMark(m_drop);
    m_tree.SelectDropTarget(nullptr);
    m_bDragging = 0;
    ::ReleaseCapture();
    // The drag state is reset before DropAt deletes and inserts items, so no stale target handle
    // stays in m_drop.
    const DropPlace place = m_drop;
    m_drop = DropPlace();
    DropAt(m_hDragSource, place);
    m_hDragSource = nullptr;
  }
  CSolResizableDialog::OnLButtonUp(nFlags, point);
}

// Returns TRUE only when the entry moved. Dropping into the source's own subtree is refused again
// here, since the copy would land inside the branch that is then deleted.
BOOL COutlineView::DropAt(HTREEITEM source, const DropPlace& place) {
  // A drag whose book closed meanwhile moves nothing.
  if (!source || !place.target || place.target == source || InSubtree(place.target, source) || !HasOpenBook())
    return FALSE;
  COutlineEditor* editor = m_pBook->GetOutlineEditor();
  auto* entry = reinterpret_cast<PdfOutlineItem*>(m_tree.GetItemData(source));
  if (!editor || !entry) return FALSE;
  HTREEITEM newParent;
  int position;
  if (place.flags & TVHT_ONITEMLABEL) {
    newParent = place.target;
    position = 0;
  } else {
    newParent = m_tree.GetParentItem(place.target);
    // The index counts the source if it is an earlier sibling. With A, B, C and A dropped on C's
    // icon, the position is 2 + 1 = 3; the copy goes in after C, and deleting the old A leaves B,
    // C, A.
    position = SiblingIndex(place.target) + 1;
  }
  auto* parentEntry = newParent ? reinterpret_cast<PdfOutlineItem*>(m_tree.GetItemData(newParent)) : nullptr;
  // The document moves first, and a result of 0 or less leaves the tree untouched. A null parent
  // entry stands for the top level.
  if (editor->MoveItem(entry, parentEntry, position) <= 0) return FALSE;
  // A tree control cannot move an item, so the branch is copied and the old one deleted. The
  // copies carry the same entry pointers, but the old handles are dead afterwards.
  HTREEITEM copy = CopySubtree(source, newParent ? newParent : TVI_ROOT, position);
  DeleteSubtree(source);
  if (copy) m_tree.Expand(copy, TVE_EXPAND);
  if (newParent) m_tree.Expand(newParent, TVE_EXPAND);
  m_pages.clear();
  m_pBook->SetModified(true);
  return TRUE;
}

// Null clears the whole tree. Leaves go first, so each DeleteItem removes a single item. For a top
// with children B and C the order is B, C, top: after C no sibling is left, so the walk climbs to
// the parent, now childless.
void COutlineView::DeleteSubtree(HTREEITEM top) {
  HTREEITEM item = top ? top : m_tree.GetRootItem();
  while (item) {
    if (HTREEITEM child = m_tree.GetChildItem(item)) {
      item = child;
      continue;
    }
    HTREEITEM next = nullptr;
    if (item != top) {
      // The next item is looked up before the delete, because the handle is useless afterwards.
      next = m_tree.GetNextSiblingItem(item);
      if (!next) next = m_tree.GetParentItem(item);
    }
    // With a given top, its siblings stay; the walk ends when the top itself goes.
    if (top && item != top && !next) next = top;
    m_tree.DeleteItem(item);
    item = next;
  }
}

// Copies the branch with its placeholders, whose data of 0 is kept, so unloaded parts still load
// on demand in the copy. Returns the new top item, or null if it could not be inserted.
HTREEITEM COutlineView::CopySubtree(HTREEITEM source, HTREEITEM newParent, int position) {
  auto copyItem = [this](HTREEITEM from, HTREEITEM parent, HTREEITEM after) -> HTREEITEM {
    const CString text = m_tree.GetItemText(from);
    int image = 0, selected = 0;
    m_tree.GetItemImage(from, image, selected);
    return m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text.GetString(),
                             image, selected, 0, 0, LPARAM(m_tree.GetItemData(from)), parent, after);
  };
  HTREEITEM after = TVI_FIRST;
  if (position > 0) {
    // After the child at position - 1, counted while the source is still in the tree.
    HTREEITEM child = newParent == TVI_ROOT ? m_tree.GetRootItem() : m_tree.GetChildItem(newParent);
    // Position 3 steps twice from the first child to index 2 and inserts after it. If the children
    // run out, the copy goes last.
    for (int i = 0; child && i < position - 1; ++i) child = m_tree.GetNextSiblingItem(child);
    after = child ? child : TVI_LAST;
  }
  HTREEITEM top = copyItem(source, newParent, after);
  if (!top) return nullptr;
  // The children in order, each last under its copied parent, without recursion; copied
  // children whose entries are open are expanded.
  std::vector<std::pair<HTREEITEM, HTREEITEM>> work{{source, top}};
  std::vector<HTREEITEM> toExpand;
  while (!work.empty()) {
    auto [from, to] = work.back();
    work.pop_back();
    for (HTREEITEM child = m_tree.GetChildItem(from); child; child = m_tree.GetNextSiblingItem(child)) {
      HTREEITEM copied = copyItem(child, to, TVI_LAST);
      if (!copied) continue;
      work.push_back({child, copied});
      auto* entry = reinterpret_cast<PdfOutlineItem*>(m_tree.GetItemData(child));
      if (entry && entry->isOpen()) toExpand.push_back(copied);
    }
  }
  // Expanding waits until the copies have their children, since an item without children does not
  // expand.
  for (HTREEITEM item : toExpand) m_tree.Expand(item, TVE_EXPAND);
  return top;
}

namespace {

// Whether the font has a glyph for every character.
bool FontShows(HFONT font, const std::wstring& characters) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  std::vector<WORD> glyphs(characters.size());
  // With this flag a character without a glyph yields 0xFFFF instead of the font's default glyph;
  // a failed call counts as not showing the text.
  const DWORD done = ::GetGlyphIndicesW(dc, characters.c_str(), int(characters.size()), glyphs.data(),
                                        GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  if (done == GDI_ERROR) return false;
  for (WORD g : glyphs)
    if (g == 0xFFFF) return false;
  return true;
}

}  // namespace

// Keeps the present font if it shows all the characters, otherwise takes the first listed face
// that does. If none fits, the font stays as it was.
void COutlineView::FitTreeFont(const std::wstring& characters) {
  HFONT current = reinterpret_cast<HFONT>(m_tree.SendMessage(WM_GETFONT));
  if (!current) current = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  if (FontShows(current, characters)) return;
  LOGFONTW base = {};
  ::GetObjectW(current, sizeof base, &base);
  // Faces that carry Hangul and the other CJK scripts, the system's own first.
  static const wchar_t* const kFaces[] = {
      L"Malgun Gothic",        L"Gulim",   L"Dotum",         L"NanumGothic",       L"NanumSquare",
      L"Noto Sans CJK KR",     L"UnDotum", L"Baekmuk Gulim", L"Noto Serif CJK KR", L"Noto Sans CJK JP",
      L"Noto Sans Mono CJK KR"};
  for (const wchar_t* face : kFaces) {
    LOGFONTW found = {};
    if (!FindFontFamily(face, &found)) continue;
    // Size, weight and style come from the present font; only the face and character set change.
    LOGFONTW wanted = base;
    lstrcpynW(wanted.lfFaceName, found.lfFaceName, LF_FACESIZE);
    wanted.lfCharSet = DEFAULT_CHARSET;
    CFont candidate;
    if (!candidate.CreateFontIndirect(&wanted)) continue;
    // A rejected candidate is freed by its destructor at the end of the pass.
    if (!FontShows(static_cast<HFONT>(candidate.GetSafeHandle()), characters)) continue;
    m_fallbackFont.DeleteObject();
    // The tree uses the font without owning it, so the handle moves into the member, which must
    // live as long as the tree uses it. No redraw is asked for, as SetBook repaints at its end.
    m_fallbackFont.Attach(candidate.Detach());
    m_tree.SetFont(&m_fallbackFont, FALSE);
    return;
  }
}
