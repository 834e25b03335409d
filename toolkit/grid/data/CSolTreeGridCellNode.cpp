/*
 * A grid cell that is also a node of a tree: indent and children sit in its own tree record, while
 * expansion, display and row index are worked out by the shared tree functions, which get the node
 * itself. The runtime class is set up by hand and registered during static initialisation, so the
 * class can be created by name.
 */
#include "toolkit/grid/data/CSolTreeGridCellNode.h"

#include "platform/mfc/base/CException.h"

CObject* CSolTreeGridCellNode::CreateObject() { return new CSolTreeGridCellNode; }

CRuntimeClass CSolTreeGridCellNode::classCSolTreeGridCellNode = {"CSolTreeGridCellNode",
                                                                 int(sizeof(CSolTreeGridCellNode)),
                                                                 0xFFFF,
                                                                 &CSolTreeGridCellNode::CreateObject,
                                                                 &CSolGCE<CSolGridCell>::classCSolGCE,
                                                                 nullptr};

static AFX_CLASSINIT _init_CSolTreeGridCellNode(RUNTIME_CLASS(CSolTreeGridCellNode));

CRuntimeClass* CSolTreeGridCellNode::GetRuntimeClass() const { return RUNTIME_CLASS(CSolTreeGridCellNode); }

IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolTreeGridCellNode)

namespace tree = kv::toolkit::tree;

CSolTreeGridCellNode::CSolTreeGridCellNode(CSolGridDataProvider* pDataProvider)
    : CSolGCE<CSolGridCell>(pDataProvider) {
  // One pixel more than the height of a horizontal scroll bar: a 17 pixel bar gives 18.
  m_nExtentCurrent = ::GetSystemMetrics(SM_CYHSCROLL) + 1;
  m_nExtentMin = 0;
  m_nExtentMax = 0x7FFF;
}

CSolTreeGridCellNode::~CSolTreeGridCellNode() = default;

CSolGridCell* CSolTreeGridCellNode::Clone(IMalloc* pMalloc) const {
  // With an allocator the base class makes the copy. Without one the result is a plain cell, not a
  // tree node, so it has no indent or children of its own; a CException on the way gives null,
  // which callers must test for.
  if (pMalloc) return CSolGCE<CSolGridCell>::Clone(pMalloc);
  try {
    auto* pCell = new CSolGCE<CSolGridCell>(m_pDataProvider);
    pCell->Assign(*this);
    return pCell;
  } catch (CException* e) {
    e->Delete();
    return nullptr;
  }
}

int CSolTreeGridCellNode::GetIndent() const { return m_tree.indent; }

// Stores the number only; the indents of the children stay as they are.
void CSolTreeGridCellNode::SetIndent(int nIndent) { m_tree.indent = nIndent; }

int CSolTreeGridCellNode::GetExpandState() const { return tree::ExpandState(this); }

BOOL CSolTreeGridCellNode::IsDisplayed() const { return tree::IsDisplayed(this); }

void CSolTreeGridCellNode::SetExpandedFlag(bool bExpanded) { tree::SetExpandedFlag(this, bExpanded); }

BOOL CSolTreeGridCellNode::IsExpanded() const { return tree::IsExpanded(this); }

int CSolTreeGridCellNode::GetRowIndex(bool bDisplayed) const { return tree::RowIndex(this, bDisplayed); }

CSolTreeGridCellNode* CSolTreeGridCellNode::GetChildAt(int nIndex) const {
  // The negative test must come before the cast to size_t, which would turn -1 into a huge index.
  if (nIndex < 0 || nIndex >= GetChildCount()) return nullptr;
  return m_tree.children[size_t(nIndex)];
}
