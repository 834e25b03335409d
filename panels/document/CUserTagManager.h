// The user tags of a book: coloured bookmarks on its pages, each a saved view (CPageViewInfo)
// with a title and a tag colour. The manager owns them in the order they were added (their
// indices) and keeps a sorted index over them for painting and for the bookmark panel; it
// reads and writes bookmark files (".bmk"), reads the tag records older books archived in
// their "ColoredBookmark" data, and mirrors the tags into the document's bookmark list.
// Portable: the book and the bookmark panel call it on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

class CPageViewInfo;
class CTavroBookmarkList;

// An entry of the sorted index: the tag (not owned) and its index in the tag array, which is
// also the tag's slot along the page edge.
struct CUserTagSortData {
  CPageViewInfo* tag = nullptr;
  int index = 0;
};

class CUserTagManager {
public:
  // A colour argument that leaves the tag's own colour.
  static const unsigned int kKeepColor = 0xFFFFFFFFu;
  // The process-wide draw-tags setting a new manager starts from; the book stores its
  // manager's flag back when it is destroyed.
  static int drawTagsSetting;

  CUserTagManager();
  virtual ~CUserTagManager();
  CUserTagManager(const CUserTagManager&) = delete;
  CUserTagManager& operator=(const CUserTagManager&) = delete;

  static CUserTagManager* Create() { return new CUserTagManager; }

  // Takes the tag over; it gets the colour unless kKeepColor and the title unless null. The
  // new index (count - 1); a null tag changes nothing and answers count - 1. It does not check
  // whether the page has a tag already.
  int AddTag(CPageViewInfo* tag, const wchar_t* title = nullptr, unsigned int color = kKeepColor);
  // Null outside 0..count - 1.
  CPageViewInfo* GetTag(int index) const;
  CUserTagSortData* GetSortedTag(int position) const;
  int GetTagCount() const { return (int)tags.size(); }
  // -1 for null or absent.
  int FindTag(const CPageViewInfo* tag) const;
  // The first tag in array order on the page, or -1.
  int FindTagByPage(int page) const;
  // A negative index removes all and answers 0; past the count -1, nothing changes; else the
  // tag is deleted, later ones move down and the index is rebuilt: answers the index.
  int RemoveTag(int index);

  // Bookmark files, named by UTF-8 paths. The export writes a file beside the target and
  // replaces the target only when complete; with no tags it deletes the file. TRUE (1) when
  // done. The import adds the file's records for untagged pages and answers how many.
  int ExportToFile(const char* path) const;
  int ImportFromFile(const char* path);
  // The same reader over an open file (read from its position).
  int ImportFromStream(FILE* file);

  // Replaces every tag by the records of a "ColoredBookmark" archive (the bytes of the
  // custom-data entry); the number kept. A cut or damaged archive keeps what was read before.
  int LoadFromDocument(const unsigned char* bytes, size_t length);

  // The document's bookmark list: one tag per item appended (the number of items, 0 when the
  // list has none); every tag's item added or updated (how many changed); one tag's item added
  // (its object number or 0) or updated (0, 1 or 2 edits).
  int LoadFromBookmarkList(CTavroBookmarkList* list);
  int SyncToBookmarkList(CTavroBookmarkList* list);
  int AddToBookmarkList(CTavroBookmarkList* list, CPageViewInfo* tag);
  int UpdateBookmarkItem(CTavroBookmarkList* list, CPageViewInfo* tag);

  // Set by whoever edits the tags, cleared by the auto-save once the file is written.
  bool GetModified() const { return modified != 0; }
  void SetModified(bool value) { modified = value ? 1 : 0; }
  // Whether the book paints the tags.
  bool GetDrawTags() const { return drawTags != 0; }
  void SetDrawTags(bool value) { drawTags = value ? 1 : 0; }

private:
  int modified = 0;
  std::vector<CPageViewInfo*> tags;
  int drawTags = 1;
  std::vector<CUserTagSortData*> sorted;

  void clearSorted();
  void rebuildSorted();
  void sortIndex();
  void appendSorted(CPageViewInfo* tag, int index);
};
