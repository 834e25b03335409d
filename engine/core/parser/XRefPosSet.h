#pragma once

// The offsets of the cross-reference sections already read while following one chain of
// Prev and XRefStm links; a repeated offset means the chain loops.
class XRefPosSet {
public:
  XRefPosSet();
  ~XRefPosSet();
  XRefPosSet(const XRefPosSet&) = delete;
  XRefPosSet& operator=(const XRefPosSet&) = delete;

  // Adding an offset that is present changes nothing.
  void add(int offset);
  bool contains(int offset) const;
  int getLength() const { return length; }

private:
  int* offsets;  // sorted
  int capacity;
  int length;

  // Index of the first offset not below the given one.
  int find(int offset) const;
};
