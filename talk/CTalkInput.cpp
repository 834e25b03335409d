/*
 * Turns one detail field and its allowed values from DOM elements into objects.
 * CTalkInput::ReadXml takes the attributes first, then makes one heap CTalkInputEnum per
 * "enum/item" element, and the destructor deletes those objects.
 */
#include "talk/CTalkInput.h"

#include <vector>

#include "services/xml/CXMLElement.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkValues.h"

int CTalkInputEnum::ReadXml(IXMLDOMElement* element) {
  if (!element) return 0;
  CXMLElement e(element);
  sq = e.GetAttribute(L"sq");
  nm = e.GetAttribute(L"nm");
  val = e.GetAttribute(L"val");
  return 1;
}

CTalkInput::~CTalkInput() {
  for (INT_PTR i = 0; i < items.GetSize(); ++i) delete items[i];
  items.RemoveAll();
}

int CTalkInput::ReadXml(IXMLDOMElement* element) {
  if (!element) return 0;
  CXMLElement e(element);
  sq = e.GetAttribute(L"sq");
  nm = e.GetAttribute(L"nm");
  elementNm = e.GetAttribute(L"elementNm");
  type = e.GetAttribute(L"type");
  size = kv::talk::ReadDecimal(e.GetAttribute(L"size"));
  mandatory = kv::talk::IsYes(e.GetAttribute(L"mandatory")) ? 1 : 0;
  if (IXMLDOMElement* list = kv::talk::FirstChildElement(element, L"enum")) {
    // Each element in the vector carries its own reference, apart from the one on the list, so
    // both releases below are needed. The items keep only strings and do not depend on the
    // elements afterwards.
    std::vector<IXMLDOMElement*> children = kv::talk::ChildElements(list, L"item");
    for (IXMLDOMElement* child : children) {
      CTalkInputEnum* item = new CTalkInputEnum();
      item->ReadXml(child);
      items.Add(item);
    }
    kv::talk::ReleaseAll(children);
    list->Release();
  }
  return 1;
}
