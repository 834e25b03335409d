#include "panels/OutlinePanelRules.h"

#include <algorithm>
#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkDest.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/outline/PdfOutlineItem.h"

namespace kv::panels {

std::wstring outlineTreeText(const std::wstring& title) {
  std::wstring text = title;
  for (wchar_t& ch : text)
    if (ch == L'\r' || ch == L'\n' || ch == L'\t') ch = L' ';
  return text;
}

std::wstring outlineTreeText(const ByteString* title) {
  if (!title) return std::wstring();
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(title));
  return outlineTreeText(std::wstring(wide.get()));
}

int outlineItemPage(PdfOutlineItem* entry, OutlineDestPages& pages) {
  LinkAction* action = entry ? entry->getAction() : nullptr;
  if (!action || action->getKind() != actionGoTo) return 0;
  LinkGoTo* goTo = static_cast<LinkGoTo*>(action);
  if (LinkDest* dest = goTo->getDest()) return std::max(0, pages.DestPage(dest));
  if (!goTo->getNamedDest()) return 0;
  std::unique_ptr<LinkDest> named(pages.FindNamedDest(goTo->getNamedDest()));
  return named ? std::max(0, pages.DestPage(named.get())) : 0;
}

uintptr_t findOutlineItemForPage(OutlinePageTree& tree, int page, bool exact) {
  uintptr_t reached = 0;
  int reachedPage = 0;
  std::vector<OutlinePageRecord> records;
  // One branch down: a level's children sorted by page (equal pages keep their order), the
  // last one not above the page taken. The depth is the tree's, each level visited once.
  for (uintptr_t parent = 0;;) {
    records.clear();
    tree.Children(parent, &records);
    if (records.empty()) break;
    std::stable_sort(records.begin(), records.end(),
                     [](const OutlinePageRecord& a, const OutlinePageRecord& b) { return a.page < b.page; });
    if (page < records.front().page) break;
    auto after = std::upper_bound(records.begin(), records.end(), page,
                                  [](int p, const OutlinePageRecord& r) { return p < r.page; });
    const OutlinePageRecord& chosen = *(after - 1);
    if (chosen.item == parent || chosen.item == 0) break;
    reached = chosen.item;
    reachedPage = chosen.page;
    parent = chosen.item;
  }
  // An entry whose page is unknown (0) is neither a match nor a candidate.
  if (!reached || reachedPage <= 0) return 0;
  if (reachedPage == page) return reached;
  return !exact && reachedPage < page ? reached : 0;
}

}  // namespace kv::panels
