// The reader-data blocks that a book file carries after its last cross-reference section: the
// user tags ("ColoredBookmark") and the talks ("Talk"), each talk without an annotation of its
// own becoming one.
#include "book/CPDFBook.h"

#include <vector>

#include "platform/mfc/base/StringConversion.h"
#include "writer/customdata/CCustomDataDict.h"

void CPDFBook::LoadCustomData(LPCWSTR path) {
  CCustomDataDict dict;
  dict.LoadFromFile(CW2A(path, CP_UTF8));

  const CCustomData* tags = dict.Lookup("ColoredBookmark");
  // The archived tag records; a damaged block keeps the records before the damage and the
  // open goes on.
  if (tags && tags->length > 0 && userTags)
    userTags->LoadFromDocument(reinterpret_cast<const unsigned char*>(tags->data.data()), tags->data.size());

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
