// The table of contents' plain rules, built and tested in both builds: which "toc_list" of
// config.xml belongs to the document, its "toc" entries in tree order with their item data
// (page, sample and needs-copy marks), the chapter folders, the widest entry, the content folder
// and the textbook's subject. The dialog walks the parsed file through TocTree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::panels {

constexpr uint32_t kTocSampleFlag = 0x01000000;
constexpr uint32_t kTocNeedsCopyFlag = 0x10000000;
constexpr uint32_t kTocPageMask = 0xEEFFFFFF;
// The pixels of indent per level that the widest-entry measure adds.
constexpr int kTocIndent = 15;
// Bounds for a file of any shape: deeper entries are left out with their children, and no
// more entries than this are read.
constexpr int kMaxTocDepth = 64;
constexpr size_t kMaxTocEntries = 20000;

// The page an entry's "page" text names: its leading decimal digits; 0 (the entry does not
// navigate) without any, and also when the number does not fit below the mark bits.
int TocPageOfText(std::wstring_view page);
uint32_t TocItemData(int page, bool sample, bool needsCopy);
// The page of an item's data: the two mark bits cleared.
int TocItemPage(uint32_t data);
// "true" in any case.
bool TocIsSample(const std::optional<std::wstring>& value);

// The folder of chapter n: the content folder, "\ch" and n.
std::wstring TocChapterFolder(std::wstring_view contentFolder, int chapter);
// The content folder that stands for the unset one: the folder of a local document; empty for
// a document opened from an address or given without a folder.
std::wstring ContentFolderOfDocument(std::wstring_view documentPath);
// The file name with extension of a path (either slash).
std::wstring DocumentFileName(std::wstring_view path);
// The textbook's subject: the subject text when the file gave one, else the file name without
// extension of the document named on the command line.
std::wstring ContentSubject(const std::optional<std::wstring>& subject,
                            std::wstring_view commandLineDocument);

// A parsed config.xml as the walk sees it; a node is never 0, 0 is "none".
class TocTree {
public:
  virtual ~TocTree() = default;
  virtual uintptr_t FirstChild(uintptr_t node) = 0;
  virtual uintptr_t NextSibling(uintptr_t node) = 0;
  // An element's name; anything else (text, comments) answers an empty name.
  virtual std::wstring Name(uintptr_t node) = 0;
  virtual std::optional<std::wstring> Attribute(uintptr_t node, const wchar_t* name) = 0;
};

// The first child of the first "toc_list" child of root (the "dorvan" element) whose
// "filename" names the document without regard to case; 0 when there is none or it is empty.
uintptr_t FindTocListStart(TocTree& tree, uintptr_t root, std::wstring_view documentName);

struct TocItem {
  int parent;  // index of the parent item, -1 for a top-level entry
  int level;   // 1 for a top-level entry
  std::wstring label;
  uint32_t data;
  bool hasChildren = false;
};

// The "toc" entries from first and its siblings, in tree order (a parent before its children):
// a "toc" without "label" is left out with its children and its siblings are read; every
// top-level "toc" takes the next chapter number (from 1) and is marked as needing a copy when
// chapterExists says its folder is missing. Walks without recursion, within kMaxTocDepth and
// kMaxTocEntries.
std::vector<TocItem> ReadTocEntries(TocTree& tree, uintptr_t first,
                                    const std::function<bool(int)>& chapterExists);

// The widest entry in pixels, indent included: the largest level * kTocIndent + measure(label);
// each entry measured once.
int TocWidestEntry(const std::vector<TocItem>& items, const std::function<int(const std::wstring&)>& measure);

// The dialog's new width when the tree is narrower than the widest entry, else 0.
int TocWidenedWidth(int dialogClient, int treeClient, int widest, int scrollBar);

}  // namespace kv::panels
