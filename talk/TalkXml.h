// The DOM steps the talk records take on the parser's documents: child elements by exact name
// in document order (only elements count, whatever the names of text or comments), the text
// of an element, new elements with text or one CDATA section. Every element handed out carries
// one reference the caller releases.
#pragma once

#include <windows.h>

#include <msxml2.h>

#include <vector>

#include "platform/mfc/base/CString.h"

namespace kv::talk {

// A BSTR owned for the length of a call.
struct Bstr {
  BSTR s = nullptr;
  Bstr() = default;
  explicit Bstr(LPCWSTR text) : s(::SysAllocString(text ? text : L"")) {}
  ~Bstr() { ::SysFreeString(s); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
};

// The first child element of parent named name, or null.
IXMLDOMElement* FirstChildElement(IXMLDOMNode* parent, LPCWSTR name);
// The element reached by a path of child names separated by "/", or null.
IXMLDOMElement* SelectElement(IXMLDOMNode* parent, LPCWSTR path);
// Every child element of parent named name, in document order.
std::vector<IXMLDOMElement*> ChildElements(IXMLDOMNode* parent, LPCWSTR name);
void ReleaseAll(std::vector<IXMLDOMElement*>& elements);
// The document's root element when it is named name, else null.
IXMLDOMElement* RootElement(IXMLDOMDocument* doc, LPCWSTR name);

// The element's text ("" for null or none).
CString ElementText(IXMLDOMNode* element);
// The text of the element at the path below parent; "" when there is none.
CString PathText(IXMLDOMNode* parent, LPCWSTR path);

// A new element named name, with the text when not null, appended to parent (the document
// itself makes it the root); null when it could not be made.
IXMLDOMElement* AppendElement(IXMLDOMDocument* doc, IXMLDOMNode* parent, LPCWSTR name,
                              LPCWSTR text = nullptr);
// Appends one CDATA section holding the text to the element.
bool AppendCData(IXMLDOMDocument* doc, IXMLDOMElement* element, LPCWSTR text);

}  // namespace kv::talk
