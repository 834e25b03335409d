#include "services/xml/CFormXMLDoc.h"

#include "services/xml/FormPathRules.h"
#include "services/xml/XmlRules.h"

#include <functional>
#include <string>

const wchar_t FormXmlEncoding[] = L"UTF-8";

using kv::xml::FormPathStep;

namespace {

// A COM interface pointer that releases itself.
template <class T> struct Com
{
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() { reset(); }
    void reset(T* q = nullptr)
    {
        if (p)
            p->Release();
        p = q;
    }
    T** out()
    {
        reset();
        return &p;
    }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

struct FormBstr
{
    BSTR s;
    explicit FormBstr(const std::wstring& text)
        : s(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~FormBstr() { ::SysFreeString(s); }
    FormBstr(const FormBstr&) = delete;
    FormBstr& operator=(const FormBstr&) = delete;
};

std::wstring Text(LPCWSTR textOrResource)
{
    const CString text(textOrResource);  // loads a string resource for a MAKEINTRESOURCE value
    return std::wstring(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Nodes that the XPath selects below the element, or from the document without one.
HRESULT Select(IXMLDOMDocument* doc, IXMLDOMElement* from, const std::wstring& xpath,
               Com<IXMLDOMNodeList>& list, long& count)
{
    count = 0;
    FormBstr query(xpath);
    const HRESULT hr = from ? from->selectNodes(query.s, list.out()) : doc->selectNodes(query.s, list.out());
    if (FAILED(hr))
        return hr;
    return list ? list->get_length(&count) : S_OK;
}

// The node at the index as an element; null when it is another kind of node.
HRESULT ElementAt(IXMLDOMNodeList* list, long index, Com<IXMLDOMElement>& element)
{
    Com<IXMLDOMNode> node;
    const HRESULT hr = list->get_item(index, node.out());
    element.reset();
    if (SUCCEEDED(hr) && node)
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.out()));
    return hr;
}

HRESULT HasElementChildren(IXMLDOMDocument* doc, IXMLDOMElement* element, bool& has)
{
    Com<IXMLDOMNodeList> list;
    long count = 0;
    const HRESULT hr = Select(doc, element, L"./*", list, count);
    has = count > 0;
    return hr;
}

// The first step, searched anywhere in the document: 1 with its match (null when the match is
// no element), -1 when there is none at the index.
int FindFirst(IXMLDOMDocument* doc, const FormPathStep& step, Com<IXMLDOMElement>& match, HRESULT& hr)
{
    // The name goes into an XPath: one that is no name fails as the parser would, without
    // reaching it (a name from a document must not become an expression).
    if (!kv::xml::isValidFormName(step.name)) {
        hr = E_INVALIDARG;
        return -1;
    }
    Com<IXMLDOMNodeList> list;
    long count = 0;
    hr = Select(doc, nullptr, L"//" + step.name, list, count);
    if (FAILED(hr) || !kv::xml::isUsableFormIndex(step.index) || step.index >= count)
        return -1;
    hr = ElementAt(list.p, static_cast<long>(step.index), match);
    return SUCCEEDED(hr) ? 1 : -1;
}

// Walks element steps from the current element (null: the document) until the path ends or
// an attribute step comes, which is handed back in terminal. 1 when the walk got through, -1
// not found, -3 an invalid step.
int WalkDown(IXMLDOMDocument* doc, Com<IXMLDOMElement>& current, std::wstring& path, FormPathStep& terminal,
             bool& hasTerminal, HRESULT& hr)
{
    hasTerminal = false;
    std::wstring step;
    while (kv::xml::takeFormPathStep(path, step)) {
        const FormPathStep s = kv::xml::parseFormPathStep(step);
        if (s.kind != FormPathStep::Element) {
            terminal = s;
            hasTerminal = true;
            return 1;
        }
        if (!s.validName)
            return -3;
        if (!kv::xml::isUsableFormIndex(s.index))
            return -1;  // a negative index selects nothing
        Com<IXMLDOMNodeList> list;
        long count = 0;
        hr = Select(doc, current.p, (current ? L"./" : L"/") + s.name, list, count);
        if (FAILED(hr) || s.index >= count)
            return -1;
        Com<IXMLDOMElement> next;
        hr = ElementAt(list.p, static_cast<long>(s.index), next);
        if (FAILED(hr))
            return -1;
        current.reset(next.p);
        next.p = nullptr;
    }
    return 1;
}

// Follows a read path: its first step found anywhere in the document, the element steps below
// it; current is the element reached and terminal the path's last step when that is no element
// step. FindFirst's or WalkDown's result.
int FollowPath(IXMLDOMDocument* doc, std::wstring path, Com<IXMLDOMElement>& current, FormPathStep& terminal,
               bool& hasTerminal, HRESULT& hr)
{
    std::wstring step;
    kv::xml::takeFormPathStep(path, step);
    hasTerminal = false;
    const int result = FindFirst(doc, kv::xml::parseFormPathStep(step), current, hr);
    if (result != 1)
        return result;
    return WalkDown(doc, current, path, terminal, hasTerminal, hr);
}

int TextOf(IXMLDOMDocument* doc, IXMLDOMElement* element, CString& value, HRESULT& hr)
{
    if (!element)
        return -3;
    bool children = false;
    hr = HasElementChildren(doc, element, children);
    if (FAILED(hr))
        return -1;
    if (children)
        return -2;
    BSTR text = nullptr;
    hr = element->get_text(&text);
    if (SUCCEEDED(hr))
        value = text ? text : L"";
    ::SysFreeString(text);
    return SUCCEEDED(hr) ? 1 : -1;
}

// The attribute whose name equals `name` exactly (case counts), in the element's order.
int AttributeOf(IXMLDOMElement* element, const std::wstring& name, CString& value, HRESULT& hr)
{
    Com<IXMLDOMNamedNodeMap> attributes;
    hr = element->get_attributes(attributes.out());
    long count = 0;
    if (SUCCEEDED(hr) && attributes)
        hr = attributes->get_length(&count);
    for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
        Com<IXMLDOMNode> attribute;
        hr = attributes->get_item(i, attribute.out());
        if (FAILED(hr) || !attribute)
            continue;
        BSTR nodeName = nullptr;
        hr = attribute->get_nodeName(&nodeName);
        const bool equal = SUCCEEDED(hr) && nodeName && name == nodeName;
        ::SysFreeString(nodeName);
        if (!equal)
            continue;
        BSTR text = nullptr;
        hr = attribute->get_text(&text);
        if (SUCCEEDED(hr))
            value = text ? text : L"";
        ::SysFreeString(text);
        return SUCCEEDED(hr) ? 1 : -1;
    }
    return -1;
}

int SetText(IXMLDOMDocument* doc, IXMLDOMElement* element, const std::wstring& value, HRESULT& hr)
{
    if (!element)
        return -3;
    bool children = false;
    hr = HasElementChildren(doc, element, children);
    if (FAILED(hr))
        return 0;
    if (children)
        return -2;
    FormBstr text(value);
    hr = element->put_text(text.s);
    return SUCCEEDED(hr) ? 1 : 0;
}

// The writer's walk: elements missing on the way are created. The result of the end of the
// walk, with 2 added for each element created when it is positive.
int WriteDown(IXMLDOMDocument* doc, Com<IXMLDOMElement>& current, std::wstring path,
              const std::wstring& value, HRESULT& hr)
{
    int created = 0;
    int result = 0;
    std::wstring step;
    while (true) {
        if (!kv::xml::takeFormPathStep(path, step)) {
            result = SetText(doc, current.p, value, hr);
            break;
        }
        const FormPathStep s = kv::xml::parseFormPathStep(step);
        if (s.kind == FormPathStep::OwnText) {
            result = SetText(doc, current.p, value, hr);
            break;
        }
        if (s.kind == FormPathStep::Attribute) {
            if (!current || !s.validName) {
                result = -3;
            } else {
                FormBstr name(s.name);
                VARIANT text;
                ::VariantInit(&text);
                text.vt = VT_BSTR;
                text.bstrVal = ::SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
                hr = current->setAttribute(name.s, text);
                ::VariantClear(&text);
                result = SUCCEEDED(hr) ? 1 : 0;
            }
            break;
        }
        if (!s.validName || s.index > kv::xml::kMaxFormIndex) {
            result = -3;
            break;
        }
        if (s.index < 0) {
            result = -1;
            break;
        }
        Com<IXMLDOMNodeList> list;
        long count = 0;
        hr = Select(doc, current.p, (current ? L"./" : L"/") + s.name, list, count);
        if (FAILED(hr))
            break;
        if (s.index < count) {
            Com<IXMLDOMElement> next;
            hr = ElementAt(list.p, static_cast<long>(s.index), next);
            if (FAILED(hr))
                break;
            current.reset(next.p);
            next.p = nullptr;
            continue;
        }
        // New elements follow the last match when an element comes after it, else they end
        // the current element's (or the document's) children; each new one is the next last.
        Com<IXMLDOMNode> last;
        if (count > 0 && FAILED(hr = list->get_item(count - 1, last.out())))
            break;
        IXMLDOMNode* parent = current ? static_cast<IXMLDOMNode*>(current.p) : static_cast<IXMLDOMNode*>(doc);
        for (long have = count; have <= s.index && SUCCEEDED(hr); ++have) {
            Com<IXMLDOMElement> fresh;
            FormBstr name(s.name);
            hr = doc->createElement(name.s, fresh.out());
            if (FAILED(hr))
                break;
            Com<IXMLDOMNode> next;
            DOMNodeType type = NODE_INVALID;
            if (last)
                last->get_nextSibling(next.out());
            Com<IXMLDOMNode> added;
            if (next && SUCCEEDED(next->get_nodeType(&type)) && type == NODE_ELEMENT) {
                Com<IXMLDOMNode> lastParent;
                hr = last->get_parentNode(lastParent.out());
                if (SUCCEEDED(hr) && lastParent) {
                    VARIANT before;
                    ::VariantInit(&before);
                    before.vt = VT_UNKNOWN;
                    before.punkVal = next.p;
                    hr = lastParent->insertBefore(fresh.p, before, added.out());
                }
            } else {
                hr = parent->appendChild(fresh.p, added.out());
            }
            if (SUCCEEDED(hr) && added) {
                last.reset(added.p);
                added.p = nullptr;
                ++created;
            }
        }
        if (FAILED(hr))
            break;
        Com<IXMLDOMElement> made;
        if (last)
            last->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(made.out()));
        current.reset(made.p);
        made.p = nullptr;
    }
    if (FAILED(hr))
        return 0;
    return result > 0 ? result + 2 * created : result;
}

}  // namespace

CFormXMLDoc::CFormXMLDoc() = default;
CFormXMLDoc::~CFormXMLDoc() = default;

int CFormXMLDoc::GetValue(LPCWSTR pathArg, CString& value)
{
    if (!m_pDoc)
        return 0;
    HRESULT hr = S_OK;
    Com<IXMLDOMElement> current;
    FormPathStep terminal;
    bool hasTerminal = false;
    int result = FollowPath(m_pDoc, Text(pathArg), current, terminal, hasTerminal, hr);
    if (result == 1 && SUCCEEDED(hr)) {
        if (!hasTerminal || terminal.kind == FormPathStep::OwnText)
            result = TextOf(m_pDoc, current.p, value, hr);
        else if (!current || !terminal.validName)
            result = -3;
        else
            result = AttributeOf(current.p, terminal.name, value, hr);
    }
    if (FAILED(hr)) {
        SetComError(hr);
        return -1;
    }
    return result;
}

int CFormXMLDoc::SetValue(LPCWSTR pathArg, LPCWSTR valueArg)
{
    if (!m_pDoc) {
        IXMLDOMDocument* created = CreateDocument(FormXmlEncoding);
        if (!created)
            return 0;
        created->Release();
    }
    const std::wstring whole = Text(pathArg);
    const std::wstring value = Text(valueArg);
    std::wstring rest = whole, step;
    kv::xml::takeFormPathStep(rest, step);
    const FormPathStep first = kv::xml::parseFormPathStep(step);
    HRESULT hr = S_OK;
    Com<IXMLDOMNodeList> list;
    long count = 0;
    int result = 0;
    hr = kv::xml::isValidFormName(first.name) ? Select(m_pDoc, nullptr, L"//" + first.name, list, count)
                                              : E_INVALIDARG;
    if (SUCCEEDED(hr)) {
        Com<IXMLDOMElement> current;
        if (first.index >= 0 && first.index < count) {
            hr = ElementAt(list.p, static_cast<long>(first.index), current);
            if (SUCCEEDED(hr))
                result = WriteDown(m_pDoc, current, rest, value, hr);
        } else if (first.index < 0) {
            result = -1;  // a negative index selects nothing
        } else {
            // Written from the root element when there is one, else from the document.
            Com<IXMLDOMNodeList> roots;
            long rootCount = 0;
            hr = Select(m_pDoc, nullptr, L"/*", roots, rootCount);
            if (SUCCEEDED(hr) && rootCount == 1)
                hr = ElementAt(roots.p, 0, current);
            if (SUCCEEDED(hr))
                result = WriteDown(m_pDoc, current, whole, value, hr);
        }
    }
    if (FAILED(hr)) {
        SetComError(hr);
        return 0;
    }
    return result;
}

int CFormXMLDoc::ReadValue(LPCWSTR pathArg, LPCWSTR attributeName, CString& value)
{
    if (!m_pDoc)
        return 0;
    const std::wstring name = Text(attributeName);
    HRESULT hr = S_OK;
    Com<IXMLDOMElement> current;
    FormPathStep terminal;
    bool hasTerminal = false;
    int result = FollowPath(m_pDoc, Text(pathArg), current, terminal, hasTerminal, hr);
    if (result == 1 && SUCCEEDED(hr)) {
        if (hasTerminal)
            result = -3;  // element steps only
        else if (!current)
            result = -1;
        else if (!kv::xml::isValidFormName(name))
            result = -3;
        else
            result = AttributeOf(current.p, name, value, hr);
    }
    if (FAILED(hr)) {
        SetComError(hr);
        return -1;
    }
    return result;
}

HRESULT CFormXMLDoc::MergeElement(IXMLDOMNode* element, const std::wstring& prefix, int depth)
{
    if (depth > kMaxMergeDepth)
        return S_OK;  // deeper levels of a hostile file are left out
    BSTR nodeName = nullptr;
    HRESULT hr = element->get_nodeName(&nodeName);
    if (FAILED(hr))
        return hr;
    const std::wstring name = nodeName ? nodeName : L"";
    ::SysFreeString(nodeName);
    const std::wstring key = prefix.empty() ? name : prefix + L"." + name;

    // Attributes go only to elements that are there already.
    Com<IXMLDOMNamedNodeMap> attributes;
    long count = 0;
    hr = element->get_attributes(attributes.out());
    if (SUCCEEDED(hr) && attributes)
        hr = attributes->get_length(&count);
    for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
        Com<IXMLDOMNode> attribute;
        BSTR attrName = nullptr, attrText = nullptr;
        hr = attributes->get_item(i, attribute.out());
        if (SUCCEEDED(hr) && attribute)
            hr = attribute->get_nodeName(&attrName);
        if (SUCCEEDED(hr) && attribute)
            hr = attribute->get_text(&attrText);
        if (SUCCEEDED(hr) && attrName) {
            HRESULT walkHr = S_OK;
            Com<IXMLDOMElement> target;
            FormPathStep terminal;
            bool hasTerminal = false;
            if (FollowPath(m_pDoc, key, target, terminal, hasTerminal, walkHr) == 1 && !hasTerminal &&
                target) {
                VARIANT text;
                ::VariantInit(&text);
                text.vt = VT_BSTR;
                text.bstrVal = ::SysAllocString(attrText ? attrText : L"");
                target->setAttribute(attrName, text);  // a name the document refuses is left out
                ::VariantClear(&text);
            }
        }
        ::SysFreeString(attrName);
        ::SysFreeString(attrText);
    }
    if (FAILED(hr))
        return hr;

    VARIANT_BOOL hasChildren = VARIANT_FALSE;
    hr = element->hasChildNodes(&hasChildren);
    if (FAILED(hr))
        return hr;
    if (hasChildren != VARIANT_TRUE) {
        SetValue(key.c_str(), L"");  // empty elements are made in the form data too
        return S_OK;
    }
    Com<IXMLDOMNodeList> children;
    long childCount = 0;
    hr = element->get_childNodes(children.out());
    if (SUCCEEDED(hr) && children)
        hr = children->get_length(&childCount);
    for (long i = 0; SUCCEEDED(hr) && i < childCount; ++i) {
        Com<IXMLDOMNode> child;
        hr = children->get_item(i, child.out());
        DOMNodeType type = NODE_INVALID;
        if (SUCCEEDED(hr) && child)
            hr = child->get_nodeType(&type);
        if (FAILED(hr) || !child)
            continue;
        if (type == NODE_ELEMENT) {
            hr = MergeElement(child.p, key, depth + 1);
        } else if (type == NODE_TEXT) {
            BSTR text = nullptr;
            hr = child->get_text(&text);
            if (SUCCEEDED(hr))
                SetValue(key.c_str(), text ? text : L"");  // a failure loses only this value
            ::SysFreeString(text);
        }
        // Comments, CDATA sections and processing instructions are not values.
    }
    return hr;
}

IXMLDOMDocument* CFormXMLDoc::Merge(IXMLDOMDocument* source)
{
    Com<IXMLDOMElement> root;
    HRESULT hr = source->get_documentElement(root.out());
    if (SUCCEEDED(hr) && root)
        hr = MergeElement(root.p, std::wstring(), 0);
    if (FAILED(hr)) {
        // The values merged so far stay: the form data is not thrown away for one bad file.
        SetComError(hr);
        return nullptr;
    }
    return Handout();
}

IXMLDOMDocument*
CFormXMLDoc::LoadOrMerge(const std::function<HRESULT(IXMLDOMDocument*, VARIANT_BOOL*)>& parse)
{
    const bool merge = m_pDoc != nullptr;
    // Form data comes from documents and exchange files: no DTDs, no external entities.
    Com<IXMLDOMDocument> doc;
    doc.reset(NewParserDocument(!merge, true));
    if (!doc)
        return merge ? Handout() : nullptr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_parseRefused = false;
    const HRESULT hr = parse(doc.p, &ok);
    if (FAILED(hr)) {
        SetComError(hr);
        return nullptr;
    }
    if (ok != VARIANT_TRUE) {
        m_parseRefused = true;
        RecordParseError(doc.p);
        return merge ? Handout() : nullptr;
    }
    if (merge)
        return Merge(doc.p);
    Close();
    m_pDoc = doc.p;
    doc.p = nullptr;
    return Handout();
}

IXMLDOMDocument* CFormXMLDoc::LoadFile(LPCWSTR pathArg)
{
    const CString path(pathArg);
    return LoadOrMerge([&](IXMLDOMDocument* doc, VARIANT_BOOL* ok) { return ParseFile(doc, path, ok); });
}

IXMLDOMDocument* CFormXMLDoc::LoadXMLText(LPCWSTR textArg)
{
    const CString text(textArg);
    return LoadOrMerge([&](IXMLDOMDocument* doc, VARIANT_BOOL* ok) {
        BSTR xml = ::SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
        HRESULT hr = doc->loadXML(xml, ok);
        ::SysFreeString(xml);
        // The text is UTF-16 already, whatever its declaration names (a copy of a document
        // read from EUC-KR bytes says EUC-KR): some parsers refuse that, so it is read again
        // without the name.
        std::wstring plain, name;
        if (SUCCEEDED(hr) && *ok != VARIANT_TRUE &&
            kv::xml::dropDeclaredEncoding(std::wstring_view(text.GetString(), text.GetLength()), plain,
                                          name)) {
            FormBstr again(plain);
            hr = doc->loadXML(again.s, ok);
        }
        return hr;
    });
}

bool CFormXMLDoc::CopyTo(CFormXMLDoc* target)
{
    if (!target)
        return false;
    if (!m_pDoc) {
        target->Close();
        return false;
    }
    if (IXMLDOMDocument* doc = target->LoadXMLText(GetXML()))
        doc->Release();
    return target->m_pDoc != nullptr;
}
