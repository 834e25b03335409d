/*
 * Builds a frame window holding a two-column tree grid and, below it, a status line that reports
 * the grid's state as text. Creating the frame triggers its creation handler, which makes both
 * children, sets up columns and headers, fills the tree and writes the first report. After that
 * the grid's own key and mouse handlers refresh the status line. The grid borrows a pointer to the
 * status control, which the frame owns.
 */
#include "TreeGridPage.h"

#include "TreeGridPageLayout.h"

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatic.h"
#include "toolkit/grid/CSolTreeGridWnd.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/rules/GridBaseRules.h"

namespace gallery::treegrid {
namespace {

namespace rules = kv::toolkit;

class CPageTree : public CSolTreeGridWnd {
public:
  CStatic* m_pStatus = nullptr;
  void Report() {
    // Input can reach the grid before the status line is attached or after its window is gone;
    // such reports are dropped.
    if (!m_pStatus || !m_pStatus->m_hWnd) return;
    CString line;
    line.Format(L"rows %d focus %d", GetRowCount(), int(GetFocusCell().y));
    m_pStatus->SetWindowText(line);
  }
  BOOL OnKeyEvent(BOOL bDown, UINT nKey, UINT nRepeat, UINT nFlags) override {
    // The base class acts first, so the report shows the row count and focus that this key
    // produced.
    const BOOL handled = CSolTreeGridWnd::OnKeyEvent(bDown, nKey, nRepeat, nFlags);
    Report();
    return handled;
  }
  BOOL OnMouseClick(int nButton, int nKind, UINT nFlags, int x, int y) override {
    const BOOL handled = CSolTreeGridWnd::OnMouseClick(nButton, nKind, nFlags, x, y);
    // Handling the click may end the grid's window, so it is checked before the grid is queried.
    if (m_hWnd) Report();
    return handled;
  }
};

class CTreeFrame : public CFrameWnd {
public:
  CPageTree m_grid;
  CStatic m_status;

  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    // The strip starts 8 pixels under the grid: top 10 + 420 + 8 = 438, bottom 456, so 18 pixels
    // high.
    m_status.Create(
        L"", WS_CHILD | WS_VISIBLE,
        CRect(kGridLeft, kGridTop + kGridHeight + 8, kPageWidth - 20, kGridTop + kGridHeight + 26), this,
        kStatusId);
    m_status.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    m_grid.m_pStatus = &m_status;
    if (!m_grid.Create(this, CRect(kGridLeft, kGridTop, kGridLeft + kGridWidth, kGridTop + kGridHeight),
                       kGridId, rules::kGridSelectRows | rules::kGridHorzLines | 0x000A,
                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_TABSTOP))
      return -1;
    m_grid.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    // A page to look at and fold: its cells are not edited.
    m_grid.ModifyGridStyle(0,
                           CSolGridWnd::kEditData | CSolGridWnd::kEditOnClick |
                               CSolGridWnd::kEditOnFocusClick | CSolGridWnd::kEditOnDoubleClick |
                               CSolGridWnd::kEditOnReturn,
                           FALSE);
    m_grid.SetDefaultRowExtent(kRowHeight, FALSE);
    // Both columns must exist before the header loop and Row address them as 0 and 1.
    m_grid.InsertColumns(-1, 2, FALSE);
    m_grid.SetTopOuterRowCount(1, FALSE);
    m_grid.SetOuterRowExtent(TRUE, 0, kHeaderHeight);
    static const wchar_t* const kNames[2] = {L"Name", L"Number"};
    for (int c = 0; c < 2; ++c) {
      CSolGridCell* header = m_grid.GetCell(c, 0, RUNTIME_CLASS(CSolGridCellHeader), TRUE);
      if (!header) continue;
      header->SetText(kNames[c], 0);
      // The columns take 300 + 160 = 460 of the grid's 520 pixels, which leaves room for the
      // vertical scroll bar.
      header->SetExtent(c == 0 ? kNameWidth : kNumberWidth, 0);
      header->SetExtent(40, -1);
      header->SetExtent(1000, 1);
    }
    Fill();
    m_grid.UpdateScrollBars();
    m_grid.Redraw();
    m_grid.Report();
    return 0;
  }

  // The static_cast relies on the runtime class requested in the same call; a null cell is
  // skipped, leaving that column blank.
  void Row(HTREEITEM node, const CString& name, LONG number) {
    if (CSolGridCell* cell = m_grid.GetNodeCell(node, 0, 0, RUNTIME_CLASS(CSolGridCellString), TRUE, TRUE))
      cell->SetText(name, 0);
    if (auto* cell = static_cast<CSolGridCellVariant*>(
            m_grid.GetNodeCell(node, 1, 0, RUNTIME_CLASS(CSolGridCellVariant), TRUE, TRUE)))
      cell->SetVariantType(number, VT_I4);
  }

  // 20 books of 9 chapters of 10 sections: 2,000 nodes; every second book starts collapsed.
  void Fill() {
    // Numbers run depth first, a parent before its children. A book takes 1 + 9 + 90 = 100
    // numbers, so Book 2 is 101, Chapter 2.3 is 124 and Section 2.3.4 is 128.
    LONG number = 1;
    HTREEITEM book = m_grid.InsertChildNodes(nullptr, -1, kBooks, FALSE);
    for (int b = 0; b < kBooks && book; ++b, book = m_grid.GetNextSiblingNode(book)) {
      CString name;
      name.Format(L"Book %d", b + 1);
      Row(book, name, number++);
      HTREEITEM chapter = m_grid.InsertChildNodes(book, -1, kChapters, FALSE);
      for (int c = 0; c < kChapters && chapter; ++c, chapter = m_grid.GetNextSiblingNode(chapter)) {
        name.Format(L"Chapter %d.%d", b + 1, c + 1);
        Row(chapter, name, number++);
        HTREEITEM section = m_grid.InsertChildNodes(chapter, -1, kSections, FALSE);
        for (int s = 0; s < kSections && section; ++s, section = m_grid.GetNextSiblingNode(section)) {
          name.Format(L"Section %d.%d.%d", b + 1, c + 1, s + 1);
          Row(section, name, number++);
        }
        // Chapters 1, 4 and 7 of each book stay as inserted; 2, 3, 5, 6, 8 and 9 are collapsed,
        // after their sections are in.
        if (c % 3 != 0) m_grid.ExpandNode(m_grid.GetChildNodeAt(book, c), rules::kTreeCollapse, FALSE);
      }
      if (b % 2 == 1) m_grid.ExpandNode(book, rules::kTreeCollapse, FALSE);
    }
  }
  DECLARE_MESSAGE_MAP()
};

// OnCreate is reached through this map; without the entry the frame would open empty.
BEGIN_MESSAGE_MAP(CTreeFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

}  // namespace
}  // namespace gallery::treegrid

// Returns null if creation fails, including when OnCreate returns -1. The style lacks WS_VISIBLE,
// so the caller has to show the frame.
CFrameWnd* CreateTreeGridPage(const wchar_t* title) {
  using namespace gallery::treegrid;
  auto* frame = new CTreeFrame;
  if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CRect(0, 0, kPageWidth, kPageHeight)))
    return nullptr;
  return frame;
}
