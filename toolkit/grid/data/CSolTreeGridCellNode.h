// A node of the tree grid: a grid cell with extents that also knows its place in the tree (its
// parent, its children in display order, its siblings), how many descendants it has and how
// many of them are shown below its row, its indent in pixels and whether it is expanded. The
// node cells live in the tree provider's cell storage, which owns them; a node owns only its
// child array. The counting and the row arithmetic are rules/TreeGridModel.
#pragma once

#include "toolkit/grid/data/CSolGCE.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/rules/TreeGridModel.h"

class CSolTreeGridCellNode : public CSolGCE<CSolGridCell> {
  DECLARE_DYNCREATE(CSolTreeGridCellNode)
public:
  explicit CSolTreeGridCellNode(CSolGridDataProvider* pDataProvider = nullptr);
  ~CSolTreeGridCellNode() override;

  // With an allocator a node placed in its memory (cell data and extents, no tree links);
  // without one a plain cell with extents.
  CSolGridCell* Clone(IMalloc* pMalloc = nullptr) const override;

  virtual int GetIndent() const;
  virtual void SetIndent(int nIndent);
  // 0 without children, 1 expanded, 2 collapsed.
  virtual int GetExpandState() const;
  virtual BOOL IsDisplayed() const;
  // Bit 0 only; the shown rows are not touched.
  virtual void SetExpandedFlag(bool bExpanded);
  virtual BOOL IsExpanded() const;
  // Among all nodes or among the shown ones; the root answers 0.
  virtual int GetRowIndex(bool bDisplayed) const;

  CSolTreeGridCellNode* GetParentNode() const { return m_tree.parent; }
  CSolTreeGridCellNode* GetNextSiblingNode() const { return m_tree.next; }
  CSolTreeGridCellNode* GetPrevSiblingNode() const { return m_tree.prev; }
  int GetChildCount() const { return int(m_tree.children.size()); }
  // Null outside the children.
  CSolTreeGridCellNode* GetChildAt(int nIndex) const;
  int GetIndexInParent() const { return kv::toolkit::tree::IndexInParent(this); }
  int GetDescendantCount(bool bDisplayed) const { return bDisplayed ? m_tree.displayed : m_tree.total; }
  int CountDisplayedDescendants() const { return kv::toolkit::tree::CountDisplayedDescendants(this); }

  kv::toolkit::TreeLinks<CSolTreeGridCellNode> m_tree;
};
