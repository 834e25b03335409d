// The "Annotation" element of a viewer annotation: its attributes, the Author, Subject and
// Popup children, and the stand-alone document that carries one.
#include <string>
#include <utility>

#include "annotations/AnnotXmlNodes.h"
#include "annotations/AnnotXmlRules.h"
#include "annotations/CTavroAnnotation.h"
#include "services/xml/CXMLDoc.h"
#include "services/xml/CXMLElement.h"

using namespace kv::annot;

namespace {

// A BSTR owned for the length of a call.
struct Bstr {
  BSTR s;
  // Null text becomes an allocated empty string, while the default constructor leaves a null
  // pointer for a COM call to fill in. Copying is forbidden because two owners would free the same
  // string.
  explicit Bstr(LPCWSTR text) : s(::SysAllocString(text ? text : L"")) {}
  Bstr() : s(nullptr) {}
  ~Bstr() { ::SysFreeString(s); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
};

// The text of the child element, or false when there is no such child.
bool childText(IXMLDOMElement* parent, LPCWSTR name, std::wstring* text) {
  IXMLDOMElement* child = ChildElementNamed(parent, name);
  if (!child) return false;
  Bstr value;
  const bool ok = SUCCEEDED(child->get_text(&value.s));
  child->Release();
  // On failure *text is left untouched, so a caller can tell a missing child from an empty one.
  if (!ok) return false;
  *text = value.s ? std::wstring(value.s, ::SysStringLen(value.s)) : std::wstring();
  return true;
}

}  // namespace

namespace kv::annot {

// The element comes back with a reference that the caller must release, or null on failure. A null
// text adds no text at all.
IXMLDOMElement* AppendChildElement(IXMLDOMDocument* doc, IXMLDOMElement* parent, LPCWSTR name, LPCWSTR text) {
  IXMLDOMElement* child = nullptr;
  Bstr tag(name);
  if (FAILED(doc->createElement(tag.s, &child)) || !child) return nullptr;
  if (text) {
    Bstr value(text);
    child->put_text(value.s);
  }
  IXMLDOMNode* added = nullptr;
  if (FAILED(parent->appendChild(child, &added))) {
    // On failure no one else will release the child, so it is done here.
    child->Release();
    return nullptr;
  }
  // appendChild hands out a second reference to the same node; keeping it would leak the node.
  if (added) added->Release();
  return child;
}

// Looks at direct children only and gives the first whose name matches in case too. The caller
// must release the result.
IXMLDOMElement* ChildElementNamed(IXMLDOMElement* parent, LPCWSTR name) {
  IXMLDOMNode* node = nullptr;
  if (FAILED(parent->get_firstChild(&node))) return nullptr;
  while (node) {
    DOMNodeType kind = NODE_INVALID;
    IXMLDOMElement* found = nullptr;
    // Text and comment nodes stand among the children too, so the kind is checked before the name.
    if (SUCCEEDED(node->get_nodeType(&kind)) && kind == NODE_ELEMENT) {
      Bstr tag;
      if (SUCCEEDED(node->get_nodeName(&tag.s)) && tag.s && wcscmp(tag.s, name) == 0)
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&found));
    }
    if (found) {
      node->Release();
      return found;
    }
    // The sibling must be fetched before the node is released. A failed call counts as the end of
    // the list.
    IXMLDOMNode* next = nullptr;
    if (FAILED(node->get_nextSibling(&next))) next = nullptr;
    node->Release();
    node = next;
  }
  return nullptr;
}

}  // namespace kv::annot

CStringA CTavroAnnotation::ToXmlString() {
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.CreateDocument(L"UTF-8");
  if (!doc) return CStringA();
  CStringA text;
  IXMLDOMElement* root = nullptr;
  Bstr tag(L"Annotation");
  if (SUCCEEDED(doc->createElement(tag.s, &root)) && root) {
    IXMLDOMNode* added = nullptr;
    if (SUCCEEDED(doc->appendChild(root, &added))) {
      if (added) added->Release();
      WriteXml(doc, root);
      // Taken only when the root is in the document; on the failure paths the text stays empty
      // while root and doc are still released.
      text = xml.GetXMLUtf8();
    }
    root->Release();
  }
  doc->Release();
  return text;
}

// Answers 1 even when there is nothing to write to, so the result does not tell whether anything
// was written.
int CTavroAnnotation::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  if (!doc || !element) return 1;
  CXMLElement e(element);
  e.SetAttributeInt(L"type", type);
  e.SetAttributeInt(L"version", version);
  e.SetAttributeInt(L"page", page);
  e.SetAttribute(L"bbox", BBoxAttribute(box).c_str());
  // Times are written whole: a 64-bit time after 2038 is not cut to 32 bits.
  e.SetAttribute(L"ctime", TimeAttribute(creationTime).c_str());
  e.SetAttribute(L"mtime", TimeAttribute(modificationTime).c_str());
  e.SetAttribute(L"color", ColorAttribute(color).c_str());
  if (HasFillColor()) e.SetAttribute(L"fillcolor", FillColorAttribute(fillColor).c_str());
  e.SetAttributeInt(L"opacity", opacity);
  // Written even when empty. On reading, an empty Author clears the field, whereas a missing one
  // would leave the login name that the constructor put there.
  for (auto [name, text] : {std::pair{L"Author", &author}, std::pair{L"Subject", &subject}})
    if (IXMLDOMElement* child = AppendChildElement(doc, element, name, text->c_str())) child->Release();
  if (IXMLDOMElement* popup = AppendChildElement(doc, element, L"Popup", nullptr)) {
    CXMLElement p(popup);
    p.SetAttributeBool(L"show", popupShown != 0);
    p.SetAttributeDouble(L"x", popupLeft);
    p.SetAttributeDouble(L"y", popupTop);
    p.SetAttributeInt(L"w", popupWidth);
    p.SetAttributeInt(L"h", popupHeight);
    popup->Release();
  }
  return 1;
}

int CTavroAnnotation::FromXmlString(const char* text) {
  if (!text) return -1;
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.LoadText(text);
  if (!doc) return -1;
  // Stays 0 when the text parses but its root is missing or has another name; ReadXml is then not
  // called and no field changes.
  int result = 0;
  IXMLDOMElement* root = nullptr;
  if (SUCCEEDED(doc->get_documentElement(&root)) && root) {
    Bstr tag;
    if (SUCCEEDED(root->get_tagName(&tag.s)) && tag.s && wcscmp(tag.s, L"Annotation") == 0)
      result = ReadXml(root);
    root->Release();
  }
  doc->Release();
  return result;
}

// Missing parts are not all treated alike: an unreadable bbox and absent Author, Subject or Popup
// children leave the fields alone, while type, version, page, opacity and the times are assigned
// on every call.
int CTavroAnnotation::ReadXml(IXMLDOMElement* element) {
  if (!element) return 1;
  CXMLElement e(element);
  type = e.GetAttributeInt(L"type");
  version = e.GetAttributeInt(L"version");
  page = e.GetAttributeInt(L"page");
  const CString bbox = e.GetAttribute(L"bbox");
  double read[4];
  // The box is replaced as a whole or not at all, so a bad attribute cannot leave it half changed.
  if (ParseBBoxAttribute(bbox, read)) SetBBox(read[0], read[1], read[2], read[3]);
  color = ColorFromAttribute(e.GetAttribute(L"color"), color);
  // A class without a fill always gets -1, whatever the element says.
  fillColor = HasFillColor() ? FillColorFromAttribute(e.GetAttribute(L"fillcolor")) : -1;
  opacity = e.GetAttributeInt(L"opacity");
  creationTime = ParseTimeAttribute(e.GetAttribute(L"ctime"));
  modificationTime = ParseTimeAttribute(e.GetAttribute(L"mtime"));
  std::wstring text;
  // One string serves both children, since childText changes it only when it answers true.
  if (childText(element, L"Author", &text)) author = text;
  if (childText(element, L"Subject", &text)) subject = text;
  if (IXMLDOMElement* popup = ChildElementNamed(element, L"Popup")) {
    CXMLElement p(popup);
    popupShown = p.GetAttributeBool(L"show") ? 1 : 0;
    // A position that is infinite or not a number becomes 0 and does not reach the coordinate
    // mapping.
    popupLeft = FiniteOrZero(p.GetAttributeDouble(L"x"));
    popupTop = FiniteOrZero(p.GetAttributeDouble(L"y"));
    // Read as doubles although WriteXml writes integers, so a size with a fraction is accepted
    // too.
    popupWidth = WholeNumber(p.GetAttributeDouble(L"w"));
    popupHeight = WholeNumber(p.GetAttributeDouble(L"h"));
    popup->Release();
  }
  return 1;
}
