/*
 * Builds and walks the child elements of an MSXML element, makes GDI+ pens for strokes and draws a
 * run of page points with GDI. The two child walkers use the same loop: test a node with
 * isElementNamed, fetch its next sibling, then release it. ForEachNodeAt is one such walk nested
 * in another. References taken during a walk are given back there; the elements that AppendElement
 * and FirstChildElement return, and the pen from NewStrokePen, pass to the caller.
 */
#include "annotations/AnnotClassParts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "annotations/AnnotXmlRules.h"
#include "book/CPDFBook.h"
#include "services/xml/CXMLElement.h"

namespace kv::annot {

namespace {

// Owns one BSTR until the scope ends. The default constructor leaves it null so that &s can be an
// out parameter; SysFreeString accepts null. Copying is deleted because two owners would free the
// same string twice.
struct PartsBstr {
  BSTR s;
  explicit PartsBstr(LPCWSTR text) : s(::SysAllocString(text ? text : L"")) {}
  PartsBstr() : s(nullptr) {}
  ~PartsBstr() { ::SysFreeString(s); }
  PartsBstr(const PartsBstr&) = delete;
  PartsBstr& operator=(const PartsBstr&) = delete;
};

bool isElementNamed(IXMLDOMNode* node, LPCWSTR name) {
  DOMNodeType kind = NODE_INVALID;
  if (FAILED(node->get_nodeType(&kind)) || kind != NODE_ELEMENT) return false;
  PartsBstr tag;
  // The comparison is exact and case-sensitive: "Line" does not match "line".
  return SUCCEEDED(node->get_nodeName(&tag.s)) && tag.s && wcscmp(tag.s, name) == 0;
}

// A client coordinate mapped into the target, held to the int range.
int mapped(long origin, double offset, double factor) {
  const double v = origin + offset * factor;
  // Only NaN differs from itself; clamp would let it through, and casting it to int is undefined.
  if (!(v == v)) return origin;
  return (int)std::clamp(v, (double)INT_MIN, (double)INT_MAX);
}

}  // namespace

IXMLDOMElement* AppendElement(IXMLDOMDocument* doc, IXMLDOMElement* parent, LPCWSTR name) {
  if (!doc || !parent) return nullptr;
  IXMLDOMElement* child = nullptr;
  PartsBstr tag(name);
  if (FAILED(doc->createElement(tag.s, &child)) || !child) return nullptr;
  IXMLDOMNode* added = nullptr;
  if (FAILED(parent->appendChild(child, &added))) {
    child->Release();
    return nullptr;
  }
  // appendChild hands back a second reference to the same node. Only that one is dropped; the
  // reference from createElement goes to the caller.
  if (added) added->Release();
  return child;
}

void ForEachChildElement(IXMLDOMElement* parent, LPCWSTR name,
                         const std::function<void(IXMLDOMElement*)>& visit) {
  if (!parent) return;
  IXMLDOMNode* node = nullptr;
  if (FAILED(parent->get_firstChild(&node))) return;
  while (node) {
    if (isElementNamed(node, name)) {
      IXMLDOMElement* element = nullptr;
      if (SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) &&
          element) {
        visit(element);
        element->Release();
      }
    }
    // The sibling is fetched after visit has run, so visit must leave the element in its parent: a
    // detached node has no next sibling, and the walk would end there.
    IXMLDOMNode* next = nullptr;
    if (FAILED(node->get_nextSibling(&next))) next = nullptr;
    node->Release();
    node = next;
  }
}

IXMLDOMElement* FirstChildElement(IXMLDOMElement* parent, LPCWSTR name) {
  if (!parent) return nullptr;
  IXMLDOMNode* node = nullptr;
  if (FAILED(parent->get_firstChild(&node))) return nullptr;
  while (node) {
    if (isElementNamed(node, name)) {
      IXMLDOMElement* found = nullptr;
      // The element holds its own reference, so node can be released before returning.
      node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&found));
      node->Release();
      return found;
    }
    IXMLDOMNode* next = nullptr;
    if (FAILED(node->get_nextSibling(&next))) next = nullptr;
    node->Release();
    node = next;
  }
  return nullptr;
}

void ForEachNodeAt(IXMLDOMElement* parent, LPCWSTR path, LPCWSTR leaf,
                   const std::function<void(IXMLDOMElement*)>& visit) {
  // path is one element name, compared whole; slashes in it are not split.
  ForEachChildElement(parent, path, [&](IXMLDOMElement* group) { ForEachChildElement(group, leaf, visit); });
}

double ReadNumber(IXMLDOMElement* element, LPCWSTR name) {
  if (!element) return 0;
  CXMLElement e(element);
  return FiniteOrZero(e.GetAttributeDouble(name));
}

Gdiplus::Pen* NewStrokePen(int32_t color, int alpha, int width, bool round) {
  // A colour reference keeps red in its lowest byte, Gdiplus::Color takes alpha, red, green, blue:
  // 0x0000FF becomes red 255, green 0, blue 0.
  const Gdiplus::Color c((BYTE)alpha, (BYTE)(color & 0xFF), (BYTE)((color >> 8) & 0xFF),
                         (BYTE)((color >> 16) & 0xFF));
  auto* pen = new Gdiplus::Pen(c, (Gdiplus::REAL)width);
  const Gdiplus::LineCap cap = round ? Gdiplus::LineCapRound : Gdiplus::LineCapFlat;
  pen->SetLineCap(cap, cap, round ? Gdiplus::DashCapRound : Gdiplus::DashCapFlat);
  pen->SetLineJoin(round ? Gdiplus::LineJoinRound : Gdiplus::LineJoinMiter);
  return pen;
}

void DrawPointOutline(CPDFBook* book, int page, HDC dc, const TFPoint* points, size_t count,
                      const double* bounds, const RECT* target) {
  if (!book || !dc || !points || count == 0 || count > (size_t)INT_MAX) return;
  RECT r = book->PageToViewRect(page, bounds);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  double sx = 1, sy = 1;
  if (target) {
    // The rectangle is ordered by now but target is not, so a target with right < left gives a
    // negative factor and mirrors the outline.
    if (r.right != r.left) sx = (double)(target->right - target->left) / ((double)r.right - r.left);
    if (r.bottom != r.top) sy = (double)(target->bottom - target->top) / ((double)r.bottom - r.top);
  }
  std::vector<POINT> client(count);
  for (size_t i = 0; i < count; ++i) {
    const double p[2] = {points[i].x, points[i].y};
    POINT c = {0, 0};
    book->PageToViewPoints(page, p, &c, 1);
    // With r.left 100, r.right 200 and a target from 50 to 250, sx is 2, so a point at 130 lands
    // at 50 + 30 * 2 = 110.
    if (target)
      c = {mapped(target->left, (double)c.x - r.left, sx), mapped(target->top, (double)c.y - r.top, sy)};
    client[i] = c;
  }
  Polyline(dc, client.data(), (int)count);
}

}  // namespace kv::annot
