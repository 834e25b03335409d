// The document's bookmark list: the catalog entry "TAVROBookmarks", an array of dictionaries
// of /Type /TAVROBookmark with the tagged page (/P), the title (/T, a PDF text string) and the
// colour (/C, three reals). The list reads it when the book binds it and edits it through the
// writer's objects, so that the book's next save stores the edits. Portable; the book's user
// tags are rebuilt from it after the pages change.
#pragma once

#include <vector>

class ByteString;
class PdfDict;
class PdfDocument;
class PdfObject;
class XPDObj;
class XPDUpdater;
class XTavroWriter;

// One item of the list as it was read or added.
struct CTavroBookmarkItem {
  CTavroBookmarkItem() = default;
  ~CTavroBookmarkItem();
  CTavroBookmarkItem(const CTavroBookmarkItem&) = delete;
  CTavroBookmarkItem& operator=(const CTavroBookmarkItem&) = delete;

  ByteString* title = nullptr;  // /T's bytes as the file has them; null without one
  double red = 1, green = 0, blue = 0;
  int objNum = 0, objGen = 0;    // the dictionary's own object; 0, 0 when it is direct
  int pageNum = 0, pageGen = 0;  // /P
  int position = 0;              // its element in the array

  // Reads /P, /T and /C of an item's dictionary.
  void Read(PdfDict* dict);
};

class CTavroBookmarkList {
public:
  CTavroBookmarkList() = default;
  ~CTavroBookmarkList();
  CTavroBookmarkList(const CTavroBookmarkList&) = delete;
  CTavroBookmarkList& operator=(const CTavroBookmarkList&) = delete;

  // Reads the document's list (the book holds the document lock). 1, or 0 when the document
  // is missing or not valid.
  int Bind(PdfDocument* doc, XPDUpdater* updater);
  void Clear();

  // The item on the page (the first whose /P names the page's object number), or -1.
  int FindItemByPage(int page);
  // The writer object of the array, made when the catalog has none; null when the catalog is
  // no dictionary or cannot be written.
  XPDObj* GetBookmarkArray();
  // The writer object of the item's dictionary; an item direct in the array gets an object of
  // its own that takes its element's place. Null when it cannot be had.
  XPDObj* GetItemObject(CTavroBookmarkItem* item);

  // A new item for the page (the title UTF-16 units, may be empty; components below 0 leave
  // /C out): the new object's number, or 0 when the page has an item or nothing is bound.
  int AddItem(int page, const wchar_t* title, double red, double green, double blue);
  // Removes the item's element, its own object and the item. 0.
  int RemoveItem(int index);
  // Removes the items whose /P names no page any more. 1, or 0 when no items were read.
  int RemoveStale();
  // 1 when written.
  int SetItemTitle(int index, const wchar_t* title);
  int SetItemColor(int index, double red, double green, double blue);

  bool HasItems() const { return items != nullptr; }
  int GetItemCount() const { return items ? (int)items->size() : 0; }
  CTavroBookmarkItem* GetItem(int index) const;
  PdfDocument* GetDocument() const { return document; }

private:
  PdfDocument* document = nullptr;
  XPDUpdater* updater = nullptr;
  XTavroWriter* writer = nullptr;
  std::vector<CTavroBookmarkItem*>* items = nullptr;  // null until something was read or added

  bool usable() const;
  void freeItems();
  // The item's element, object and list entry, the caller holding the lock.
  void removeAt(int index);
  bool fetchCatalog(PdfObject* out);
};
