/*
 * Keeps one talk and its replies, and moves the talk between memory and its XML element. Field
 * values live in a map by element name; the class's inputs decide which of them are read, written
 * and checked. Changes through SetFieldValue and SetAppearance renew the time stamp only when the
 * text differs, while the XML readers fill the members directly and so keep the stamp they read.
 * The appearance is held as Base64 and is decoded only when its XML is asked for.
 */
#include "talk/CTalk.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/crypto/QzEncLib.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/xml/CXMLElement.h"
#include "talk/CTalkAppearance.h"
#include "talk/CTalkClass.h"
#include "talk/CTalker.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkStamp.h"
#include "talk/rules/TalkTree.h"
#include "talk/rules/TalkValues.h"

namespace {

std::wstring Wide(const CString& text) { return std::wstring(text.GetString(), text.GetLength()); }

CString FromWide(const std::wstring& text) { return CString(text.c_str(), static_cast<int>(text.size())); }

const char kEucKrDeclaration[] = "<?xml version=\"1.0\" encoding=\"EUC-KR\"?>";
const char kBareDeclaration[] = "<?xml version=\"1.0\"?>";

}  // namespace

// Tests only the upper end, so index must not be negative; GetReply checks that for its callers.
CTalk* TalkReplyAt(CTalk* talk, int index) {
  return index < talk->replies.GetSize() ? talk->replies[index] : nullptr;
}

BookTalk* CTalk::GetReply(int index) { return index >= 0 ? TalkReplyAt(this, index) : nullptr; }

CTalk::CTalk(CTalkClass* cls) : talkClass(cls) {
  if (cls) {
    classSq = cls->sq;
    classNm = cls->nm;
  }
  FormatTalkTimestamp();
}

CTalk::~CTalk() {
  // Every talk below this one loses its replies first, so that deleting it deletes only itself.
  std::vector<CTalk*> below = kv::talk::CollectSubtree(this, TalkReplyAt);
  for (CTalk* talk : below) talk->replies.RemoveAll();
  // The first entry is this talk itself, already being destroyed, so deleting starts at 1.
  for (size_t i = 1; i < below.size(); ++i) delete below[i];
  delete appearance;
  delete talker;
  values.RemoveAll();
}

// Makes the talker on first use; a null name is stored as an empty one, and the time stamp is left
// alone.
void CTalk::SetTalkerName(LPCWSTR name) {
  if (!talker) talker = new CTalker();
  talker->SetAttribute(L"nm", name ? name : L"");
}

CString CTalk::GetTalkerName() { return talker ? talker->GetAttribute(L"nm") : CString(); }

void CTalk::FormatTalkTimestamp() { tstamp = FromWide(kv::talk::CurrentTalkStamp()); }

int CTalk::GetPage() { return appearance ? appearance->page : 0; }

int CTalk::ReadXml(IXMLDOMElement* element) {
  if (!element) return 0;
  {
    CXMLElement e(element);
    talkId = e.GetAttribute(L"talkId");
    upperTalkId = e.GetAttribute(L"upperTalkId");
    // This replaces the sq the constructor copied from the class; talkClass itself is not looked
    // up again.
    classSq = e.GetAttribute(L"classSq");
    classNm = e.GetAttribute(L"classNm");
    tstamp = e.GetAttribute(L"tstamp");
  }
  if (IXMLDOMElement* child = kv::talk::FirstChildElement(element, L"talker")) {
    delete talker;
    talker = new CTalker();
    talker->ReadXml(child);
    child->Release();
  }
  if (IXMLDOMElement* child = kv::talk::FirstChildElement(element, L"appearance")) {
    delete appearance;
    appearance = new CTalkAppearance();
    appearance->ReadXml(child);
    child->Release();
  }
  // Without a class the field names are unknown, so the contents are skipped and the read still
  // counts as good.
  return talkClass ? ReadContents(element) : 1;
}

int CTalk::ReadContents(IXMLDOMElement* element) {
  if (!talkClass || !element || talkClass->inputs.GetSize() == 0) return 0;
  IXMLDOMElement* contents = kv::talk::FirstChildElement(element, L"contents");
  if (!contents) return 0;
  bool stored = false, complete = true;
  // With inputs a, b and c, where b is mandatory and missing, a is stored, c is never looked at
  // and the result is 0. An input without an element name counts as missing.
  for (INT_PTR i = 0; i < talkClass->inputs.GetSize(); ++i) {
    CTalkInput* input = talkClass->inputs[i];
    if (!input) continue;
    IXMLDOMElement* field =
        input->elementNm.IsEmpty() ? nullptr : kv::talk::FirstChildElement(contents, input->elementNm);
    if (field) {
      values.SetAt(input->elementNm, kv::talk::ElementText(field));
      stored = true;
      field->Release();
    } else if (input->mandatory) {
      complete = false;
      // Leaves only the loop, so that contents is still released below.
      break;
    }
  }
  contents->Release();
  return stored && complete ? 1 : 0;
}

int CTalk::WriteXml(IXMLDOMDocument* doc, IXMLDOMNode* parentElement) {
  IXMLDOMElement* element = kv::talk::AppendElement(doc, parentElement, L"Talk");
  if (!element) return 0;
  {
    CXMLElement e(element);
    e.SetAttribute(L"talkId", talkId);
    e.SetAttribute(L"upperTalkId", upperTalkId);
    e.SetAttribute(L"classSq", classSq);
    e.SetAttribute(L"tstamp", tstamp);
  }
  if (talker) talker->WriteXml(doc, element);
  if (appearance) appearance->WriteXml(doc, element);
  if (talkClass && values.GetCount() > 0) {
    if (IXMLDOMElement* contents = kv::talk::AppendElement(doc, element, L"contents")) {
      for (INT_PTR i = 0; i < talkClass->inputs.GetSize(); ++i) {
        CTalkInput* input = talkClass->inputs[i];
        CString value;
        // Only values the class declares are written, in the order of its inputs; one that was
        // never set gets no element.
        if (!input || input->elementNm.IsEmpty() || !values.Lookup(input->elementNm, value)) continue;
        // An elementNm that is no XML name makes no element; the other values are still written.
        IXMLDOMElement* field = kv::talk::AppendElement(doc, contents, input->elementNm);
        if (!field) continue;
        const std::wstring text = kv::talk::ContentsValueText(Wide(value), input->size);
        // CDATA lets the value hold characters such as < and & without escaping.
        kv::talk::AppendCData(doc, field, text.c_str());
        field->Release();
      }
      contents->Release();
    }
  }
  element->Release();
  return 0;
}

CStringA CTalk::GetAppearanceXml() {
  if (!appearance) return CStringA();
  const CStringA base64(CW2A(appearance->text, CP_ACP));
  int length = 0;
  uint8_t* bytes = QzEncBase64Decode(base64, &length);
  CStringA xml;
  // The length is passed because the decoded bytes need not end in a NUL.
  if (bytes && length > 0) xml = CStringA(reinterpret_cast<const char*>(bytes), length);
  std::free(bytes);
  if (xml.IsEmpty()) return xml;
  // XML without a declaration gets the EUC-KR one, and a declaration without an encoding is
  // swapped for it: <?xml version="1.0"?><a/> becomes <?xml version="1.0" encoding="EUC-KR"?><a/>.
  // A declaration that already names an encoding stays as it is.
  if (std::strncmp(xml, "<?xml", 5) != 0) xml = CStringA(kEucKrDeclaration) + xml;
  if (std::strncmp(xml, kBareDeclaration, sizeof kBareDeclaration - 1) == 0)
    xml = CStringA(kEucKrDeclaration) + xml.Mid(static_cast<int>(sizeof kBareDeclaration - 1));
  return xml;
}

BOOL CTalk::SetAppearance(int page, const char* xml) {
  if (!appearance) appearance = new CTalkAppearance();
  // The page is stored before any test, so a null xml moves the talk to another page and leaves
  // its text and stamp alone.
  appearance->page = page;
  if (!xml) return FALSE;
  const size_t length = std::strlen(xml);
  // Base64 of more than about 1.5 GB would not fit the encoder's int.
  if (length > 0x40000000u) return FALSE;
  char* base64 = QzEncBase64Encode(reinterpret_cast<const uint8_t*>(xml), static_cast<int>(length));
  const CString text(CA2W(base64, CP_ACP));
  std::free(base64);
  // Equal XML gives equal Base64, so the encoded texts can be compared without decoding the held
  // one.
  if (text == appearance->text) return FALSE;
  appearance->text = text;
  FormatTalkTimestamp();
  return TRUE;
}

CString CTalk::GetFieldValue(LPCWSTR name) {
  CString key = name ? CString(name) : CString();
  if (key.IsEmpty()) {
    if (talkClass && talkClass->inputs.GetSize() > 0 && talkClass->inputs[0])
      key = talkClass->inputs[0]->elementNm;
    else
      key = L"note";
  }
  CString value;
  // A name that is not held leaves value empty, so callers cannot tell a missing value from an
  // empty one.
  values.Lookup(key, value);
  return value;
}

BOOL CTalk::SetFieldValue(LPCWSTR name, LPCWSTR value) {
  // The key must be chosen exactly as in GetFieldValue, or a text set under a null name would not
  // be found again.
  CString key = name ? CString(name) : CString();
  if (key.IsEmpty()) {
    if (talkClass && talkClass->inputs.GetSize() > 0 && talkClass->inputs[0])
      key = talkClass->inputs[0]->elementNm;
    else
      key = L"note";
  }
  const CString text = value ? CString(value) : CString();
  CString held;
  // An empty text under a name not yet held still counts as a change: it is stored and the stamp
  // renewed.
  if (values.Lookup(key, held) && held == text) return FALSE;
  values.SetAt(key, text);
  FormatTalkTimestamp();
  return TRUE;
}

int CTalk::ValidateFields(BOOL repair) {
  // A reply passes without an appearance, since only a top-level talk needs one.
  if (!talker || (!parent && !appearance) || !talkClass) return 0;
  for (INT_PTR i = 0; i < talkClass->inputs.GetSize(); ++i) {
    CTalkInput* input = talkClass->inputs[i];
    if (!input) return -1;
    const CString value = GetFieldValue(input->elementNm);
    const kv::talk::FieldVerdict verdict =
        kv::talk::CheckFieldValue(Wide(value), input->size, input->mandatory != 0, repair != FALSE);
    // Mending goes through SetFieldValue, so a repaired value also renews the time stamp.
    if (verdict.store) SetFieldValue(input->elementNm, FromWide(verdict.value));
    // The first bad field ends the check; later fields are neither tested nor mended, and earlier
    // repairs stay.
    if (verdict.result < 1) return verdict.result;
  }
  return 1;
}

int CTalk::RemoveReply(CTalk* reply) {
  for (INT_PTR i = 0; i < replies.GetSize(); ++i) {
    if (replies[i] == reply) {
      // The reply's own parent pointer is not cleared; only this list changes.
      replies.RemoveAt(i);
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The cast result is a CTalk*, which selects the other overload, so this does not call itself. A
// BookTalk of another kind becomes null.
void CTalk::RemoveReply(BookTalk* reply) { RemoveReply(dynamic_cast<CTalk*>(reply)); }
