// The user tags' readers on hostile bytes: the input read as a bookmark file, as a
// "ColoredBookmark" archive and as a document whose bookmark list is read, turned into tags,
// edited through the update layer and saved. Each reads what it can and allocates no more
// than the input can hold.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/document/PdfDocument.h"
#include "fuzz/FuzzDocumentInput.h"
#include "fuzz/FuzzUpdateSession.h"
#include "panels/document/CTavroBookmarkList.h"
#include "panels/document/CUserTagManager.h"
#include "platform/os/Lock.h"
#include "text/CPageViewInfo.h"

namespace {

void readBookmarkFile(const uint8_t* data, size_t size) {
  if (size == 0) return;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return;
  CUserTagManager tags;
  tags.ImportFromStream(file);
  fclose(file);
  for (int i = 0; i < tags.GetTagCount(); ++i)
    if (!tags.GetTag(i) || tags.GetTag(i)->page < 1) abort();
}

void readArchive(const uint8_t* data, size_t size) {
  CUserTagManager tags;
  const int kept = tags.LoadFromDocument(data, size);
  // Every record takes more than 40 bytes.
  if (kept < 0 || (size_t)kept * 40 > size) abort();
}

void editDocumentList(const uint8_t* data, size_t size) {
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk() || doc.getNumPages() < 1) return;
  const int pages = doc.getNumPages();
  FuzzUpdateSession session(input);
  if (!session.ok()) return;
  OsLock docLock;
  doc.setLock(&docLock);
  {
    CTavroBookmarkList list;
    list.Bind(&doc, &session.updater());
    CUserTagManager tags;
    tags.LoadFromBookmarkList(&list);
    const unsigned char pick = data[size - 1];
    list.SetItemTitle(0, L"fuzz \x4E2D");
    list.SetItemColor(pick % 3, 1.5, NAN, pick / 255.0);
    list.RemoveItem(pick % 2);
    CPageViewInfo* tag = CPageViewInfo::Create();
    tag->page = 1 + pick % pages;
    tags.AddTag(tag, L"added", pick);
    tags.SyncToBookmarkList(&list);
    list.RemoveStale();
    list.Clear();
    list.Bind(&doc, &session.updater());
    tags.RemoveTag(-1);
    tags.LoadFromBookmarkList(&list);
    list.Clear();
  }
  doc.setLock(nullptr);
  // The edits are saved and read back with the pages they had: a new list or item never takes
  // a number that the page tree names (a missing kid would become a "page").
  char name[96];
  snprintf(name, sizeof name, "/fuzz_user_tags_%d.pdf", (int)getpid());
  const std::string path = std::string(tempDirPath[0] ? tempDirPath : "/tmp") + name;
  const int before = doc.getNumPages();
  if (session.updater().saveUpdateInfo(path.c_str(), 0)) {
    PdfDocument reopened(new ByteString(path.c_str()), nullptr);
    if (reopened.isOk() && reopened.getNumPages() != before) abort();
  }
  remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  readBookmarkFile(data, size);
  readArchive(data, size);
  if (size > 0) editDocumentList(data, size);
  return 0;
}
