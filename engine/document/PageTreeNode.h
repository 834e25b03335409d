#pragma once
#include <vector>

class PdfPageAttrs;

// One node of the lazily read page tree: count is the pages below it (1 for a page), or
// unknownCount until the node's own object has been read; kids stay empty until the node is
// expanded.
class PageTreeNode {
public:
  static constexpr int unknownCount = -1;

  PageTreeNode(int objNum, int objGen, int count, PageTreeNode* parent);
  ~PageTreeNode();
  PageTreeNode(const PageTreeNode&) = delete;
  PageTreeNode& operator=(const PageTreeNode&) = delete;

  int objNum, objGen;
  int count;
  PageTreeNode* parent;
  bool expanded;
  std::vector<PageTreeNode*> kids;
  PdfPageAttrs* attrs;
};
