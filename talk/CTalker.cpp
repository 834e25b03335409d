/*
 * Holds a talker's two ids and a map of user info, and moves them between memory and a "talker"
 * element. ReadXml and WriteXml mirror each other: the ids are attributes of the element itself,
 * while each map entry is an attribute of its "userinfo" child. GetAttribute and SetAttribute work
 * on the map alone and do not reach the ids.
 */
#include "talk/CTalker.h"

#include <string>

#include "services/xml/CXMLElement.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkValues.h"

CTalker* CTalker::Clone() const {
  CTalker* copy = new CTalker();
  copy->volumeId = volumeId;
  copy->macAddr = macAddr;
  POSITION at = userInfo.GetStartPosition();
  // GetNextAssoc moves the position on and makes it null after the last pair, which ends the loop.
  while (at) {
    CString key, value;
    userInfo.GetNextAssoc(at, key, value);
    copy->userInfo.SetAt(key, value);
  }
  return copy;
}

BOOL CTalker::ReadXml(IXMLDOMElement* element) {
  if (!element) return FALSE;
  {
    CXMLElement e(element);
    volumeId = e.GetAttribute(L"volumeId");
    macAddr = e.GetAttribute(L"macAddr");
  }
  IXMLDOMElement* info = kv::talk::FirstChildElement(element, L"userinfo");
  // A talker without "userinfo" still counts as read, with the map left as it was.
  if (!info) return TRUE;
  IXMLDOMNamedNodeMap* attributes = nullptr;
  if (SUCCEEDED(info->get_attributes(&attributes)) && attributes) {
    long count = 0;
    attributes->get_length(&count);
    for (long i = 0; i < count; ++i) {
      IXMLDOMNode* attribute = nullptr;
      if (FAILED(attributes->get_item(i, &attribute)) || !attribute) continue;
      kv::talk::Bstr name;
      if (SUCCEEDED(attribute->get_nodeName(&name.s)) && name.s) {
        const CString value = kv::talk::ElementText(attribute);
        const std::wstring kept =
            kv::talk::TrimTrailingBlanks(std::wstring(value.GetString(), value.GetLength()));
        userInfo.SetAt(CString(name.s), CString(kept.c_str(), static_cast<int>(kept.size())));
      }
      attribute->Release();
    }
    attributes->Release();
  }
  info->Release();
  return TRUE;
}

BOOL CTalker::WriteXml(IXMLDOMDocument* doc, IXMLDOMNode* parent) {
  if (!doc) return FALSE;
  IXMLDOMElement* element = kv::talk::AppendElement(doc, parent ? parent : doc, L"talker");
  if (!element) return FALSE;
  {
    CXMLElement e(element);
    e.SetAttribute(L"volumeId", volumeId);
    e.SetAttribute(L"macAddr", macAddr);
  }
  if (IXMLDOMElement* info = kv::talk::AppendElement(doc, element, L"userinfo")) {
    CXMLElement e(info);
    POSITION at = userInfo.GetStartPosition();
    while (at) {
      CString key, value;
      userInfo.GetNextAssoc(at, key, value);
      e.SetAttribute(key, value);
    }
    info->Release();
  }
  element->Release();
  return TRUE;
}

CString CTalker::GetAttribute(LPCWSTR key) {
  // Lookup leaves the value alone when the key is absent, so a miss or a null key gives the empty
  // string.
  CString value;
  if (key) userInfo.Lookup(key, value);
  return value;
}

int CTalker::SetAttribute(LPCWSTR key, LPCWSTR value) {
  // A null value is stored as empty text and does not remove the key; a null key changes nothing.
  if (key) userInfo.SetAt(key, value ? value : L"");
  return 1;
}
