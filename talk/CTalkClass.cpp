/*
 * Fills a talk class from XML: LoadXml parses the text and hands its root to ReadXml, which makes
 * one CTalkInput for each detail element.
 */
#include "talk/CTalkClass.h"

#include <vector>

#include "services/xml/CXMLDoc.h"
#include "services/xml/CXMLElement.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkValues.h"

CTalkClass::CTalkClass(int needLogin) : needLogin(needLogin) {}

CTalkClass::~CTalkClass() { Clear(); }

void CTalkClass::Clear() {
  // The class owns its inputs; emptying the list afterwards keeps a second Clear from deleting
  // them twice.
  for (INT_PTR i = 0; i < inputs.GetSize(); ++i) delete inputs[i];
  inputs.RemoveAll();
}

int CTalkClass::ReadXml(IXMLDOMElement* element) {
  // Runs before the null test, so a null element also empties the inputs, while sq and nm stay.
  Clear();
  if (!element) return 0;
  {
    CXMLElement e(element);
    sq = e.GetAttribute(L"sq");
    nm = e.GetAttribute(L"nm");
    needLogin = kv::talk::IsYes(e.GetAttribute(L"needLogin")) ? 1 : 0;
    use = kv::talk::IsYes(e.GetAttribute(L"use")) ? 1 : 0;
  }
  if (IXMLDOMElement* details = kv::talk::FirstChildElement(element, L"details")) {
    std::vector<IXMLDOMElement*> children = kv::talk::ChildElements(details, L"detail");
    for (IXMLDOMElement* child : children) {
      CTalkInput* input = new CTalkInput();
      input->ReadXml(child);
      inputs.Add(input);
    }
    kv::talk::ReleaseAll(children);
    details->Release();
  }
  return static_cast<int>(inputs.GetSize());
}

int CTalkClass::LoadXml(const char* text) {
  if (!text) return -1;
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.LoadText(text);
  if (!doc) return -1;
  int result = 0;
  // ReadXml starts by clearing, so it is called only once the root is known to fit.
  if (IXMLDOMElement* root = kv::talk::RootElement(doc, L"TalkClass")) {
    result = ReadXml(root);
    root->Release();
  }
  doc->Release();
  return result;
}
