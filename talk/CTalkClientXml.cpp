// The Talks document of a talk client: merging texts and files into the store, and writing
// the store out depth first.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "annotations/AnnotTextUtils.h"
#include "services/xml/CXMLDoc.h"
#include "services/xml/CXMLElement.h"
#include "talk/CTalkClient.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkStamp.h"
#include "talk/rules/TalkTree.h"
#include "talk/rules/TalkValues.h"
#include "talk/rules/TalkXmlText.h"

namespace {

std::wstring_view TalkKey(const CString& text) {
  return std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength()));
}

}  // namespace

void CTalkClient::MergeTalk(IXMLDOMElement* element, bool byStamp) {
  CString talkId, stamp, classSq;
  {
    CXMLElement e(element);
    talkId = e.GetAttribute(L"talkId");
    stamp = e.GetAttribute(L"tstamp");
    classSq = e.GetAttribute(L"classSq");
  }
  if (!talkId.IsEmpty()) {
    if (CTalk* held = talkMap.Lookup(TalkKey(talkId))) {
      if (byStamp && !kv::talk::IsNewerStamp(TalkKey(stamp), TalkKey(held->tstamp))) return;
      DeleteTalk(held);
    }
  }
  CTalk* talk = new CTalk(FindClass(classSq));
  talk->ReadXml(element);
  // A talk without an id gets one of its own: under the empty key several talks of a text
  // would take each other's place in the map and be lost with their replies.
  if (talk->talkId.IsEmpty()) talk->talkId = NewAnnotId();
  if (talk->talkId.IsEmpty() || talkMap.Lookup(TalkKey(talk->talkId))) {
    delete talk;  // no id could be made
    return;
  }
  talkMap.SetAt(TalkKey(talk->talkId), talk);
}

int CTalkClient::LoadTalks(const char* text) {
  if (!text) return -1;
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.LoadText(text);
  if (!doc) return -1;
  const CString docId = kv::talk::PathText(doc, L"Talks/Identity/docId");
  const CString textUci = kv::talk::PathText(doc, L"Talks/Identity/uci");
  IXMLDOMElement* root = kv::talk::RootElement(doc, L"Talks");
  std::vector<IXMLDOMElement*> elements;
  if (root) elements = kv::talk::ChildElements(root, L"Talk");
  int result = 1;
  if (docId.CompareNoCase(documentId) != 0) {
    // Another document's talks change nothing.
    result = elements.empty() ? 1 : 0;
  } else {
    uci = textUci;
    for (IXMLDOMElement* element : elements) MergeTalk(element, true);
    RebuildTalkTree();
    CollectTalkers();
  }
  kv::talk::ReleaseAll(elements);
  if (root) root->Release();
  doc->Release();
  return result;
}

int CTalkClient::ImportTalks(LPCWSTR path) {
  if (!path || !*path) return -1;
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.Load(path);
  if (!doc) return -1;
  uci = kv::talk::PathText(doc, L"Talks/Identity/uci");
  if (IXMLDOMElement* root = kv::talk::RootElement(doc, L"Talks")) {
    std::vector<IXMLDOMElement*> elements = kv::talk::ChildElements(root, L"Talk");
    for (IXMLDOMElement* element : elements) MergeTalk(element, false);
    kv::talk::ReleaseAll(elements);
    root->Release();
  }
  doc->Release();
  RebuildTalkTree();
  CollectTalkers();
  return 0;
}

BOOL CTalkClient::WriteIdentity(IXMLDOMDocument* doc, IXMLDOMElement* root) {
  IXMLDOMElement* identity = kv::talk::AppendElement(doc, root, L"Identity");
  if (!identity) return FALSE;
  IXMLDOMElement* docId = kv::talk::AppendElement(doc, identity, L"docId", documentId);
  IXMLDOMElement* uciElement = kv::talk::AppendElement(doc, identity, L"uci", uci);
  const BOOL ok = docId && uciElement;
  if (docId) docId->Release();
  if (uciElement) uciElement->Release();
  identity->Release();
  return ok;
}

int CTalkClient::WriteTalk(CTalk* talk, IXMLDOMDocument* doc, IXMLDOMElement* parent) {
  kv::talk::WalkSubtree(talk, TalkReplyAt, [&](CTalk* node) { node->WriteXml(doc, parent); });
  return 1;
}

namespace {

// The Talks document of the client in xml; false when it could not be made.
bool BuildTalks(CTalkClient* client, CXMLDoc& xml) {
  IXMLDOMDocument* doc = xml.CreateDocument(L"UTF-8");
  if (!doc) return false;
  IXMLDOMElement* root = kv::talk::AppendElement(doc, doc, L"Talks");
  if (!root) {
    doc->Release();
    return false;
  }
  client->WriteIdentity(doc, root);
  for (INT_PTR i = 0; i < client->talks.GetSize(); ++i) client->WriteTalk(client->talks[i], doc, root);
  root->Release();
  doc->Release();
  return true;
}

}  // namespace

CStringA CTalkClient::GetTalksXml() {
  // Written as text: a push sends the whole store each time, and a parser's document of a
  // thousand talks takes longer to build than the exchange that sends it.
  kv::talk::XmlTextWriter writer;
  writer.Declaration();
  writer.Start(L"Talks");
  writer.Start(L"Identity");
  writer.Start(L"docId");
  writer.Text(TalkKey(documentId));
  writer.End();
  writer.Start(L"uci");
  writer.Text(TalkKey(uci));
  writer.End();
  writer.End();
  for (INT_PTR i = 0; i < talks.GetSize(); ++i)
    kv::talk::WalkSubtree(talks[i], TalkReplyAt, [&](CTalk* node) { node->WriteText(writer); });
  writer.End();
  const std::string& text = writer.Result();
  return CStringA(text.c_str(), static_cast<int>(text.size()));
}

void CTalk::WriteText(kv::talk::XmlTextWriter& writer) const {
  writer.Start(L"Talk");
  writer.Attribute(L"talkId", TalkKey(talkId));
  writer.Attribute(L"upperTalkId", TalkKey(upperTalkId));
  writer.Attribute(L"classSq", TalkKey(classSq));
  writer.Attribute(L"tstamp", TalkKey(tstamp));
  if (talker) talker->WriteText(writer);
  if (appearance) {
    writer.Start(L"appearance");
    writer.Attribute(L"page", std::to_wstring(appearance->page));
    writer.Text(TalkKey(appearance->text));
    writer.End();
  }
  if (talkClass && values.GetCount() > 0) {
    writer.Start(L"contents");
    for (INT_PTR i = 0; i < talkClass->inputs.GetSize(); ++i) {
      CTalkInput* input = talkClass->inputs[i];
      CString value;
      if (!input || !kv::talk::IsXmlName(TalkKey(input->elementNm)) ||
          !values.Lookup(input->elementNm, value))
        continue;
      writer.Start(TalkKey(input->elementNm));
      writer.CData(kv::talk::ContentsValueText(TalkKey(value), input->size));
      writer.End();
    }
    writer.End();
  }
  writer.End();
}

void CTalker::WriteText(kv::talk::XmlTextWriter& writer) const {
  writer.Start(L"talker");
  writer.Attribute(L"volumeId", TalkKey(volumeId));
  writer.Attribute(L"macAddr", TalkKey(macAddr));
  writer.Start(L"userinfo");
  POSITION at = userInfo.GetStartPosition();
  while (at) {
    CString key, value;
    userInfo.GetNextAssoc(at, key, value);
    if (kv::talk::IsXmlName(TalkKey(key))) writer.Attribute(TalkKey(key), TalkKey(value));
  }
  writer.End();
  writer.End();
}

CString CTalkClient::SavingPath(LPCWSTR path) { return CString(path ? path : L"") + L".saving"; }

int CTalkClient::SaveTalksXml(LPCWSTR path) {
  if (!path || !*path) return 0;
  CXMLDoc xml;
  if (!BuildTalks(this, xml)) return -1;
  // The parser's save removes its target when it fails: it writes beside the file, which is
  // replaced only by a whole document.
  const CString saving = SavingPath(path);
  if (!xml.Save(saving)) {
    ::DeleteFileW(saving);
    return 0;
  }
  if (!::MoveFileExW(saving, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(saving);
    return 0;
  }
  return 1;
}
