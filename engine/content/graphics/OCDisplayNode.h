#pragma once
#include <vector>

class ByteString;
class OptionalContentGroup;

// One entry of the layers panel's tree, from the configuration's Order array: a group (with
// its name as label), a labelled array, or an unlabelled array.
class OCDisplayNode {
public:
  OCDisplayNode() : label(nullptr), group(nullptr) {}
  ~OCDisplayNode();
  OCDisplayNode(const OCDisplayNode&) = delete;
  OCDisplayNode& operator=(const OCDisplayNode&) = delete;

  int getNumKids() const { return (int)kids.size(); }
  OCDisplayNode* getKid(int i) const { return i >= 0 && i < (int)kids.size() ? kids[i] : nullptr; }

  ByteString* label;                 // owned, may be null
  OptionalContentGroup* group;       // not owned, may be null
  std::vector<OCDisplayNode*> kids;  // owned
};
