/*
 * Walks, reads and extends MSXML documents while keeping COM references in balance.
 * EachChildElement is the walk behind FirstChildElement and ChildElements; SelectElement repeats
 * FirstChildElement for each step of a path, and PathText reads the text found at its end.
 * AppendElement and AppendCData create a node and attach it.
 */
#include "talk/TalkXml.h"

#include <cwchar>

namespace kv::talk {

namespace {

bool IsElementNamed(IXMLDOMNode* node, LPCWSTR name) {
  DOMNodeType kind = NODE_INVALID;
  // The node type is tested first because text and comment nodes have names too, such as "#text".
  // The name comparison is case-sensitive.
  if (FAILED(node->get_nodeType(&kind)) || kind != NODE_ELEMENT) return false;
  Bstr tag;
  return SUCCEEDED(node->get_nodeName(&tag.s)) && tag.s && std::wcscmp(tag.s, name) == 0;
}

IXMLDOMElement* AsElement(IXMLDOMNode* node) {
  IXMLDOMElement* element = nullptr;
  // QueryInterface adds a reference of its own, so the element stays valid after the walk releases
  // its node.
  if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) return nullptr;
  return element;
}

// Calls take(child) for each child element named name until it answers false.
template <class Take>
void EachChildElement(IXMLDOMNode* parent, LPCWSTR name, Take take) {
  if (!parent) return;
  IXMLDOMNode* node = nullptr;
  if (FAILED(parent->get_firstChild(&node))) return;
  while (node) {
    bool more = true;
    if (IsElementNamed(node, name)) {
      // The element's reference passes to take, which must keep or release it.
      if (IXMLDOMElement* element = AsElement(node)) more = take(element);
    }
    IXMLDOMNode* next = nullptr;
    // The next sibling is fetched before the node is released. A null next ends the loop, whether
    // take answered false, the call failed or no sibling is left.
    if (!more || FAILED(node->get_nextSibling(&next))) next = nullptr;
    node->Release();
    node = next;
  }
}

}  // namespace

IXMLDOMElement* FirstChildElement(IXMLDOMNode* parent, LPCWSTR name) {
  IXMLDOMElement* found = nullptr;
  EachChildElement(parent, name, [&found](IXMLDOMElement* element) {
    found = element;
    return false;
  });
  return found;
}

IXMLDOMElement* SelectElement(IXMLDOMNode* parent, LPCWSTR path) {
  if (!parent || !path) return nullptr;
  // The loop releases whatever it stands on, so the parent gets an extra reference first; without
  // it the first step would use up the caller's own.
  parent->AddRef();
  IXMLDOMNode* at = parent;
  const wchar_t* step = path;
  for (;;) {
    // For "a/b" the first pass takes the name "a" and moves step to "b"; the second finds no slash
    // and returns that child. An empty step, as in "a//b", matches no element and gives null.
    const wchar_t* end = std::wcschr(step, L'/');
    const CString name = end ? CString(step, static_cast<int>(end - step)) : CString(step);
    IXMLDOMElement* child = FirstChildElement(at, name);
    at->Release();
    if (!child) return nullptr;
    if (!end) return child;
    at = child;
    step = end + 1;
  }
}

std::vector<IXMLDOMElement*> ChildElements(IXMLDOMNode* parent, LPCWSTR name) {
  std::vector<IXMLDOMElement*> elements;
  EachChildElement(parent, name, [&elements](IXMLDOMElement* element) {
    elements.push_back(element);
    return true;
  });
  return elements;
}

void ReleaseAll(std::vector<IXMLDOMElement*>& elements) {
  for (IXMLDOMElement* element : elements) element->Release();
  // Emptying the vector keeps a second call from releasing the same elements again.
  elements.clear();
}

IXMLDOMElement* RootElement(IXMLDOMDocument* doc, LPCWSTR name) {
  if (!doc) return nullptr;
  IXMLDOMElement* root = nullptr;
  // A document without a root can answer with a success code and a null pointer, so both are
  // checked.
  if (FAILED(doc->get_documentElement(&root)) || !root) return nullptr;
  Bstr tag;
  if (SUCCEEDED(root->get_tagName(&tag.s)) && tag.s && std::wcscmp(tag.s, name) == 0) return root;
  root->Release();
  return nullptr;
}

CString ElementText(IXMLDOMNode* element) {
  if (!element) return CString();
  Bstr text;
  if (FAILED(element->get_text(&text.s)) || !text.s) return CString();
  // The length is the one stored with the BSTR, so the text is not measured by searching for a
  // null.
  return CString(text.s, static_cast<int>(::SysStringLen(text.s)));
}

CString PathText(IXMLDOMNode* parent, LPCWSTR path) {
  IXMLDOMElement* element = SelectElement(parent, path);
  if (!element) return CString();
  CString text = ElementText(element);
  element->Release();
  return text;
}

IXMLDOMElement* AppendElement(IXMLDOMDocument* doc, IXMLDOMNode* parent, LPCWSTR name, LPCWSTR text) {
  if (!doc || !parent) return nullptr;
  IXMLDOMElement* child = nullptr;
  Bstr tag(name);
  if (FAILED(doc->createElement(tag.s, &child)) || !child) return nullptr;
  // Empty text is treated like null: the element gets no text node.
  if (text && *text) {
    Bstr value(text);
    child->put_text(value.s);
  }
  IXMLDOMNode* added = nullptr;
  if (FAILED(parent->appendChild(child, &added))) {
    child->Release();
    return nullptr;
  }
  // appendChild hands back a second reference to the same child. That one is dropped, and the one
  // from createElement goes to the caller.
  if (added) added->Release();
  return child;
}

bool AppendCData(IXMLDOMDocument* doc, IXMLDOMElement* element, LPCWSTR text) {
  if (!doc || !element) return false;
  IXMLDOMCDATASection* section = nullptr;
  Bstr value(text);
  if (FAILED(doc->createCDATASection(value.s, &section)) || !section) return false;
  IXMLDOMNode* added = nullptr;
  const bool ok = SUCCEEDED(element->appendChild(section, &added));
  if (added) added->Release();
  // After a successful append the document keeps the section alive; after a failed one this
  // release frees it.
  section->Release();
  return ok;
}

}  // namespace kv::talk
