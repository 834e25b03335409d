// The reader-data blocks that a book file carries after its last cross-reference section: the
// user tags ("ColoredBookmark") and the talks ("Talk"), each talk without an annotation of its
// own becoming one.
#include "book/CPDFBook.h"

#include <vector>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CMemFile.h"
#include "platform/mfc/base/StringConversion.h"
#include "writer/customdata/CCustomDataDict.h"

void CPDFBook::LoadCustomData(LPCWSTR path) {
  CCustomDataDict dict;
  dict.LoadFromFile(CW2A(path, CP_UTF8));

  const CCustomData* tags = dict.Lookup("ColoredBookmark");
  if (tags && tags->length > 0 && userTags) {
    std::vector<BYTE> bytes(tags->data.begin(), tags->data.end());
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive archive(&file, CArchive::load, 4096);
    // A damaged block loses the tags, not the document.
    try {
      userTags->LoadFromDocument(archive);
    } catch (CException* e) {
      e->Delete();
    }
  }

  const CCustomData* talks = dict.Lookup("Talk");
  if (talks && talks->length > 0 && talkClient && annotManager) {
    std::string xml(talks->data.begin(), talks->data.end());
    talkClient->LoadTalks(xml.c_str(), static_cast<int>(xml.size()));
    const int count = talkClient->GetTalkCount();
    for (int i = 0; i < count; ++i) {
      BookTalk* talk = talkClient->GetTalk(i);
      if (!talk || annotManager->AddFromTalk(talk)) continue;
      const CStringA appearance = talk->GetAppearanceXml();
      BookAnnotation* annot = annotManager->ParseAnnotXml(appearance);
      if (!annot) continue;
      annot->SetTalkId(talk->GetId());
      annotManager->AddAnnot(annot);
    }
  }
  dict.RemoveAll();
}
