/*
 * Reads and writes an appearance element: the page as an attribute and the Base64 as the element's
 * text, passed on without decoding it.
 */
#include "talk/CTalkAppearance.h"

#include "services/xml/CXMLElement.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkValues.h"

BOOL CTalkAppearance::ReadXml(IXMLDOMElement* element) {
  if (!element) return FALSE;
  CXMLElement e(element);
  page = kv::talk::ReadDecimal(e.GetAttribute(L"page"));
  text = kv::talk::ElementText(element);
  return TRUE;
}

BOOL CTalkAppearance::WriteXml(IXMLDOMDocument* doc, IXMLDOMNode* parent) {
  IXMLDOMElement* element = kv::talk::AppendElement(doc, parent, L"appearance", text);
  if (!element) return FALSE;
  CXMLElement e(element);
  e.SetAttributeInt(L"page", page);
  // Gives back only this method's reference; the document keeps the element.
  element->Release();
  return TRUE;
}
