/*
 * Keeps two vectors in step: the tags, owned here in the order they were added, and heap-allocated
 * sort entries that point at those tags and repeat their indices. Adding a tag appends to both and
 * sorts again, while removing one rebuilds the entries from scratch. Items of the document's
 * bookmark list come in through AddTag, and tags go back out matched to items by page number
 * alone.
 */
#include "panels/document/CUserTagManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "panels/document/CTavroBookmarkList.h"
#include "panels/document/UserTagColors.h"
#include "text/CPageViewInfo.h"

int CUserTagManager::drawTagsSetting = 1;

// The shared setting is read once here, so changing it later leaves existing managers as they are.
CUserTagManager::CUserTagManager() : drawTags(drawTagsSetting) {}

CUserTagManager::~CUserTagManager() { RemoveTag(-1); }

void CUserTagManager::clearSorted() {
  for (CUserTagSortData* entry : sorted) delete entry;
  sorted.clear();
}

// Leaves the index unsorted: callers follow with sortIndex, once after a whole batch.
void CUserTagManager::appendSorted(CPageViewInfo* tag, int index) {
  auto* entry = new CUserTagSortData;
  entry->tag = tag;
  entry->index = index;
  sorted.push_back(entry);
}

void CUserTagManager::sortIndex() {
  // Descending page, then descending index: the panel inserts the entries one after another at
  // its top, so it shows ascending pages and, on one page, the order of adding.
  std::sort(sorted.begin(), sorted.end(), [](const CUserTagSortData* a, const CUserTagSortData* b) {
    // Tags added on pages 3, 1, 3 sort as page 3 (index 2), page 3 (index 0), page 1 (index 1);
    // inserting each at the top then shows 1, 3, 3 with index 0 above index 2.
    if (a->tag->page != b->tag->page) return a->tag->page > b->tag->page;
    return a->index > b->index;
  });
}

void CUserTagManager::rebuildSorted() {
  clearSorted();
  sorted.reserve(tags.size());
  for (size_t i = 0; i < tags.size(); ++i) appendSorted(tags[i], (int)i);
  sortIndex();
}

int CUserTagManager::AddTag(CPageViewInfo* tag, const wchar_t* title, unsigned int color) {
  if (!tag) return (int)tags.size() - 1;
  if (color != kKeepColor) tag->tagColor = color;
  if (title) tag->SetTitle(title);
  tags.push_back(tag);
  appendSorted(tag, (int)tags.size() - 1);
  // The sort reads the tag's page, so the page must be set before the tag is added.
  sortIndex();
  return (int)tags.size() - 1;
}

CPageViewInfo* CUserTagManager::GetTag(int index) const {
  return index >= 0 && index < (int)tags.size() ? tags[(size_t)index] : nullptr;
}

CUserTagSortData* CUserTagManager::GetSortedTag(int position) const {
  return position >= 0 && position < (int)sorted.size() ? sorted[(size_t)position] : nullptr;
}

int CUserTagManager::FindTag(const CPageViewInfo* tag) const {
  if (!tag) return -1;
  auto it = std::find(tags.begin(), tags.end(), tag);
  return it == tags.end() ? -1 : (int)(it - tags.begin());
}

int CUserTagManager::FindTagByPage(int page) const {
  for (size_t i = 0; i < tags.size(); ++i)
    if (tags[i]->page == page) return (int)i;
  return -1;
}

int CUserTagManager::RemoveTag(int index) {
  if (index < 0) {
    for (CPageViewInfo* tag : tags) delete tag;
    tags.clear();
    clearSorted();
    return 0;
  }
  if (index >= (int)tags.size()) return -1;
  delete tags[(size_t)index];
  tags.erase(tags.begin() + index);
  // Removing index 1 of four moves tags 2 and 3 to 1 and 2, so their entries' indices are stale,
  // and one entry still points at the deleted tag.
  rebuildSorted();
  return index;
}

// --- the document's bookmark list ---

int CUserTagManager::LoadFromBookmarkList(CTavroBookmarkList* list) {
  if (!list || !list->HasItems()) return 0;
  PdfDocument* doc = list->GetDocument();
  PdfCatalog* catalog = doc && doc->isOk() ? doc->getCatalog() : nullptr;
  const int count = list->GetItemCount();
  for (int i = 0; i < count; ++i) {
    CTavroBookmarkItem* item = list->GetItem(i);
    auto* tag = CPageViewInfo::Create();
    tag->page = catalog ? catalog->findPage(item->pageNum, item->pageGen) : 0;
    wchar_t* title = pdfTextToNewWide(item->title);
    AddTag(tag, title, tagColorOfComponents(item->red, item->green, item->blue));
    delete[] title;
  }
  return count;
}

int CUserTagManager::AddToBookmarkList(CTavroBookmarkList* list, CPageViewInfo* tag) {
  if (!list || !tag) return 0;
  // Red is the low byte. Dividing by 255 converts back to the same byte, so a later comparison
  // sees no change.
  return list->AddItem(tag->page, tag->title.c_str(), (tag->tagColor & 0xFF) / 255.0,
                       ((tag->tagColor >> 8) & 0xFF) / 255.0, ((tag->tagColor >> 16) & 0xFF) / 255.0);
}

int CUserTagManager::UpdateBookmarkItem(CTavroBookmarkList* list, CPageViewInfo* tag) {
  if (!list || !tag) return 0;
  const int index = list->FindItemByPage(tag->page);
  CTavroBookmarkItem* item = list->GetItem(index);
  if (!item) return 0;
  int changed = 0;
  wchar_t* title = pdfTextToNewWide(item->title);
  const bool sameTitle = tag->title == title;
  delete[] title;
  if (!sameTitle) changed += list->SetItemTitle(index, tag->title.c_str());
  // Compared as bytes, not as fractions: a component of 0.5 becomes 128, so a tag loaded from it
  // matches and the item is not rewritten as 128/255. The mask drops the tag's top byte, which the
  // components never fill.
  if (tagColorOfComponents(item->red, item->green, item->blue) != (tag->tagColor & 0xFFFFFF))
    changed +=
        list->SetItemColor(index, (tag->tagColor & 0xFF) / 255.0, ((tag->tagColor >> 8) & 0xFF) / 255.0,
                           ((tag->tagColor >> 16) & 0xFF) / 255.0);
  return changed;
}

int CUserTagManager::SyncToBookmarkList(CTavroBookmarkList* list) {
  if (!list) return 0;
  int count = 0;
  for (CPageViewInfo* tag : tags) {
    // Each tag counts once at most, since adding answers an object number and updating can answer
    // 2.
    if (list->FindItemByPage(tag->page) < 0)
      count += AddToBookmarkList(list, tag) > 0;
    else
      count += UpdateBookmarkItem(list, tag) > 0;
  }
  return count;
}
