// The XFDF file through the system parser (MSXML 3.0): the DOM behind the element interface,
// loading without DTDs or external entities, and saving beside the target.
#include "writer/exchange/XfdfDocument.h"

#include <windows.h>

#include <vector>

#include "services/xml/CXMLDoc.h"

namespace kv::xfdf {

namespace {

struct Bstr {
  explicit Bstr(const wchar_t* text) : s(::SysAllocString(text ? text : L"")) {}
  ~Bstr() { ::SysFreeString(s); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR s;
};

std::wstring taken(BSTR text) {
  std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return out;
}

// One DOM element; new children are made in the element's own namespace.
class DomElement : public XfdfElement {
public:
  DomElement(IXMLDOMDocument* docA, IXMLDOMElement* elementA) : doc(docA), element(elementA) {
    doc->AddRef();
    element->AddRef();
  }
  ~DomElement() override {
    for (IXMLDOMElement* c : children) c->Release();
    element->Release();
    doc->Release();
  }
  DomElement(const DomElement&) = delete;
  DomElement& operator=(const DomElement&) = delete;

  std::wstring name() const override {
    BSTR text = nullptr;
    if (FAILED(element->get_baseName(&text))) return {};
    return taken(text);
  }
  bool attribute(const wchar_t* attrName, std::wstring& value) const override {
    value.clear();
    Bstr n(attrName);
    VARIANT v;
    ::VariantInit(&v);
    if (element->getAttribute(n.s, &v) != S_OK || v.vt != VT_BSTR) {
      ::VariantClear(&v);
      return false;
    }
    value.assign(v.bstrVal, ::SysStringLen(v.bstrVal));
    ::VariantClear(&v);
    return true;
  }
  void setAttribute(const wchar_t* attrName, const std::wstring& value) override {
    Bstr n(attrName);
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    element->setAttribute(n.s, v);
    ::VariantClear(&v);
  }
  std::wstring text() const override {
    BSTR t = nullptr;
    if (FAILED(element->get_text(&t))) return {};
    return taken(t);
  }
  void setText(const std::wstring& value) override {
    BSTR t = ::SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    element->put_text(t);
    ::SysFreeString(t);
  }
  size_t childCount() const override {
    listChildren();
    return children.size();
  }
  std::unique_ptr<XfdfElement> child(size_t index) const override {
    listChildren();
    return index < children.size() ? std::make_unique<DomElement>(doc, children[index]) : nullptr;
  }
  std::unique_ptr<XfdfElement> appendChild(const wchar_t* childName) override {
    BSTR ns = nullptr;
    element->get_namespaceURI(&ns);
    IXMLDOMElement* made = create(doc, childName, ns);
    ::SysFreeString(ns);
    if (!made) return nullptr;
    IXMLDOMNode* added = nullptr;
    const HRESULT hr = element->appendChild(made, &added);
    if (added) added->Release();
    std::unique_ptr<XfdfElement> out = SUCCEEDED(hr) ? std::make_unique<DomElement>(doc, made) : nullptr;
    made->Release();
    listed = false;
    for (IXMLDOMElement* c : children) c->Release();
    children.clear();
    return out;
  }

  // A new element of the document in namespace ns (none when empty); null on failure.
  static IXMLDOMElement* create(IXMLDOMDocument* doc, const wchar_t* elementName, BSTR ns) {
    VARIANT type;
    type.vt = VT_I4;
    type.lVal = NODE_ELEMENT;
    Bstr n(elementName);
    IXMLDOMNode* node = nullptr;
    if (FAILED(doc->createNode(type, n.s, ns, &node)) || !node) return nullptr;
    IXMLDOMElement* made = nullptr;
    node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&made));
    node->Release();
    return made;
  }

private:
  void listChildren() const {
    if (listed) return;
    listed = true;
    IXMLDOMNode* node = nullptr;
    if (FAILED(element->get_firstChild(&node))) return;
    while (node) {
      DOMNodeType type = NODE_INVALID;
      node->get_nodeType(&type);
      if (type == NODE_ELEMENT) {
        IXMLDOMElement* e = nullptr;
        if (SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e))) && e)
          children.push_back(e);
      }
      IXMLDOMNode* next = nullptr;
      node->get_nextSibling(&next);
      node->Release();
      node = next;
    }
  }

  IXMLDOMDocument* doc;
  IXMLDOMElement* element;
  mutable bool listed = false;
  mutable std::vector<IXMLDOMElement*> children;
};

// The wrapper with the load that files from elsewhere take: no DTDs, no external entities.
class UntrustedXmlDoc : public CXMLDoc {
public:
  bool LoadUntrusted(const wchar_t* path) {
    Close();
    if (!path || ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return false;
    m_pDoc = NewParserDocument(true, true);
    if (!m_pDoc) return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    return SUCCEEDED(ParseFile(m_pDoc, CString(path), &ok)) && ok == VARIANT_TRUE;
  }
};

}  // namespace

int XfdfDocument::load(const wchar_t* path) {
  UntrustedXmlDoc xml;
  if (!xml.LoadUntrusted(path)) return 0;
  IXMLDOMElement* root = nullptr;
  if (FAILED(xml.m_pDoc->get_documentElement(&root)) || !root) return 0;
  DomElement rootElement(xml.m_pDoc, root);
  root->Release();
  return readRoot(rootElement);
}

int XfdfDocument::save(const wchar_t* path, bool withAnnots, bool withFields) const {
  if (!path || !*path) return 0;
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.CreateDocument(L"UTF-8");
  if (!doc) return 0;
  doc->Release();
  // The elements are made without a namespace and the root carries the declaration as its
  // attribute: a serializer then writes each declaration once, and nothing on the children.
  IXMLDOMElement* root = DomElement::create(xml.m_pDoc, L"xfdf", nullptr);
  if (!root) return 0;
  IXMLDOMNode* added = nullptr;
  const HRESULT hr = xml.m_pDoc->appendChild(root, &added);
  if (added) added->Release();
  if (SUCCEEDED(hr)) {
    DomElement rootElement(xml.m_pDoc, root);
    createRoot(rootElement, withAnnots, withFields);
  }
  root->Release();
  if (FAILED(hr)) return 0;

  // Written beside the target and moved over it only when complete: a failed export leaves
  // an existing file as it was.
  std::wstring target(path);
  const size_t slash = target.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash + 1);
  wchar_t temp[MAX_PATH];
  if (!::GetTempFileNameW(folder.c_str(), L"xfd", 0, temp)) return 0;
  if (!xml.Save(temp) || !::MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(temp);
    return 0;
  }
  return 1;
}

}  // namespace kv::xfdf
