// The outline panel's plain rules, built and tested in both builds: the text a tree item shows
// for an entry's title, the page an entry leads to, and the search for the entry that covers a
// page, which the panel runs over its tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ByteString;
class LinkDest;
class PdfOutlineItem;

namespace kv::panels {

// The tree item's text of a title in UTF-16 units: every CR, LF and tab is a space, so that a
// title shows on one line.
std::wstring outlineTreeText(const std::wstring& title);
// The same from the entry's PDF text string (null: empty).
std::wstring outlineTreeText(const ByteString* title);

// How the page of a destination is found: the book answers both (GetDestPageNumber,
// FindNamedDest); the tests answer from the document.
class OutlineDestPages {
public:
  virtual ~OutlineDestPages() = default;
  // The 1-based page of an explicit destination; 0 when it names no page of the document.
  virtual int DestPage(LinkDest* dest) = 0;
  // A new destination for the name (the caller deletes it), or null.
  virtual LinkDest* FindNamedDest(ByteString* name) = 0;
};

// The page an entry leads to: 0 for a null entry, an entry without an action, an action that
// is not a go-to, or a destination that names no page or no known name.
int outlineItemPage(PdfOutlineItem* entry, OutlineDestPages& pages);

// One child of a tree item as the page search sees it.
struct OutlinePageRecord {
  uintptr_t item;  // the tree's handle, never 0
  int page;        // 0 when the entry's page is unknown
};

// The tree the page search walks. Children answers the children of an item (0: the root) in
// tree order, loading an entry's children when they are not shown yet.
class OutlinePageTree {
public:
  virtual ~OutlinePageTree() = default;
  virtual void Children(uintptr_t item, std::vector<OutlinePageRecord>* out) = 0;
};

// The item of the entry that covers the page: from the root down, at each level the last child
// (by page, equal pages in tree order) whose page is not above the page; the item reached when
// its page is the page, else, unless exact, that item when its page is known and below the
// page; 0 otherwise. Walks down one branch without recursion.
uintptr_t findOutlineItemForPage(OutlinePageTree& tree, int page, bool exact);

}  // namespace kv::panels
