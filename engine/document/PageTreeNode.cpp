/*
 * Makes page tree nodes unexpanded and frees them by subtree.
 */
#include "engine/document/PageTreeNode.h"

#include "engine/document/PdfPageAttrs.h"

PageTreeNode::PageTreeNode(int num, int gen, int countA, PageTreeNode* parentA)
    : objNum(num), objGen(gen), count(countA), parent(parentA), expanded(false), attrs(nullptr) {}

PageTreeNode::~PageTreeNode() {
  // Deleting a kid frees its own kids in turn; parent is not owned.
  for (PageTreeNode* kid : kids) delete kid;
  delete attrs;
}
