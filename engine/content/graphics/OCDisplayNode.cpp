/*
 * Frees a display tree recursively, with each node deleting its label and kids.
 */
#include "engine/content/graphics/OCDisplayNode.h"

#include "engine/core/base/ByteString.h"

OCDisplayNode::~OCDisplayNode() {
  delete label;
  for (OCDisplayNode* kid : kids) delete kid;
}
