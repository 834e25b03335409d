/*
 * Turns a parsed contents tree into a flat list of entries and works out the paths and widths that
 * go with it. FindTocListStart picks the list that belongs to the document, and its result is the
 * starting node for ReadTocEntries, which packs each entry's page and marks through TocItemData.
 * TocItemPage takes the page out again. The widest entry measured from that list then feeds
 * TocWidenedWidth. The tree and the folder check are reached only through the interface and
 * callback passed in.
 */
#include "panels/TocRules.h"

#include <algorithm>
#include <cwctype>

#include "reader/rules/ReaderFrameRules.h"

namespace kv::panels {

// Reading stops at the first character that is not a digit: "12a" gives 12, "a12" gives 0.
int TocPageOfText(std::wstring_view page) {
  uint32_t value = 0;
  size_t i = 0;
  for (; i < page.size() && page[i] >= L'0' && page[i] <= L'9'; ++i) {
    value = value * 10 + static_cast<uint32_t>(page[i] - L'0');
    // Tested after every digit, so the 32-bit value cannot wrap however long the text is.
    if (value > 0x00FFFFFF) return 0;
  }
  return static_cast<int>(value);
}

uint32_t TocItemData(int page, bool sample, bool needsCopy) {
  // A page that would reach into the mark bits becomes 0, so adding the flags cannot carry. Page
  // 12 with both marks gives 0x1100000C.
  uint32_t data = page > 0 && page <= 0x00FFFFFF ? static_cast<uint32_t>(page) : 0;
  if (sample) data += kTocSampleFlag;
  if (needsCopy) data += kTocNeedsCopyFlag;
  return data;
}

int TocItemPage(uint32_t data) { return static_cast<int>(data & kTocPageMask); }

bool TocIsSample(const std::optional<std::wstring>& value) {
  if (!value || value->size() != 4) return false;
  std::wstring lower = *value;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower == L"true";
}

std::wstring TocChapterFolder(std::wstring_view contentFolder, int chapter) {
  return std::wstring(contentFolder) + L"\\ch" + std::to_wstring(chapter);
}

namespace {
size_t LastSlash(std::wstring_view path) {
  const size_t a = path.rfind(L'\\'), b = path.rfind(L'/');
  // A missing slash is npos, the largest value, so the maximum alone would choose it over a real
  // position.
  if (a == std::wstring_view::npos) return b;
  if (b == std::wstring_view::npos) return a;
  return std::max(a, b);
}
}  // namespace

std::wstring ContentFolderOfDocument(std::wstring_view documentPath) {
  // Tested first because an address has slashes too and would otherwise yield a folder.
  if (documentPath.find(L"://") != std::wstring_view::npos) return {};
  const size_t slash = LastSlash(documentPath);
  if (slash == std::wstring_view::npos) return {};
  return std::wstring(documentPath.substr(0, slash));
}

std::wstring DocumentFileName(std::wstring_view path) {
  const size_t slash = LastSlash(path);
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

std::wstring ContentSubject(const std::optional<std::wstring>& subject,
                            std::wstring_view commandLineDocument) {
  // A subject that is present but empty is returned as it is; only an absent one falls back to the
  // file name.
  if (subject) return *subject;
  std::wstring name = DocumentFileName(commandLineDocument);
  const size_t dot = name.rfind(L'.');
  // Only the last extension goes: "math.v2.pdf" becomes "math.v2".
  if (dot != std::wstring::npos) name.resize(dot);
  return name;
}

uintptr_t FindTocListStart(TocTree& tree, uintptr_t root, std::wstring_view documentName) {
  if (!root) return 0;
  for (uintptr_t node = tree.FirstChild(root); node; node = tree.NextSibling(node)) {
    if (tree.Name(node) != L"toc_list") continue;
    const auto file = tree.Attribute(node, L"filename");
    // The first matching list decides. If it has no children the answer is 0, and later lists are
    // not tried.
    if (file && kv::reader::SameDocumentName(*file, documentName)) return tree.FirstChild(node);
  }
  return 0;
}

std::vector<TocItem> ReadTocEntries(TocTree& tree, uintptr_t first,
                                    const std::function<bool(int)>& chapterExists) {
  std::vector<TocItem> items;
  struct Frame {
    uintptr_t node;
    int parent;
    int level;
  };
  // One frame per open level, holding the next node to read there; a frame whose node is 0 is
  // finished and gets popped.
  std::vector<Frame> stack;
  if (first) stack.push_back({first, -1, 1});
  int chapter = 1;
  while (!stack.empty() && items.size() < kMaxTocEntries) {
    Frame& top = stack.back();
    if (!top.node) {
      stack.pop_back();
      continue;
    }
    const uintptr_t node = top.node;
    const int parent = top.parent, level = top.level;
    // Advanced before any child is pushed, because a push may move the stack's storage and leave
    // top dangling. The values needed later are copied out for the same reason.
    top.node = tree.NextSibling(node);
    if (tree.Name(node) != L"toc") continue;
    bool needsCopy = false;
    const auto label = tree.Attribute(node, L"label");
    if (level == 1) {
      if (label) needsCopy = !chapterExists(chapter);
      // Counted even without a label, so an entry left out does not shift the chapter folders of
      // those behind it.
      ++chapter;
    }
    if (!label) continue;
    const auto page = tree.Attribute(node, L"page");
    TocItem item{parent, level, *label,
                 TocItemData(page ? TocPageOfText(*page) : 0, TocIsSample(tree.Attribute(node, L"isSample")),
                             needsCopy)};
    items.push_back(std::move(item));
    const int index = static_cast<int>(items.size()) - 1;
    // Set only once a child is really stored, so a parent whose children are all skipped stays
    // without the mark. Parents are held by index because the growing list may move its items.
    if (parent >= 0) items[parent].hasChildren = true;
    if (level < kMaxTocDepth)
      if (const uintptr_t child = tree.FirstChild(node)) stack.push_back({child, index, level + 1});
  }
  return items;
}

int TocWidestEntry(const std::vector<TocItem>& items,
                   const std::function<int(const std::wstring&)>& measure) {
  int widest = 0;
  for (const TocItem& item : items) widest = std::max(widest, item.level * kTocIndent + measure(item.label));
  return widest;
}

int TocWidenedWidth(int dialogClient, int treeClient, int widest, int scrollBar) {
  if (treeClient >= widest) return 0;
  // Keeps the space around the tree and adds room for the scroll bar and 30 pixels more: 400, 300,
  // 350 and 17 give 100 + 350 + 17 + 30 = 497.
  return dialogClient - treeClient + widest + scrollBar + 30;
}

}  // namespace kv::panels
