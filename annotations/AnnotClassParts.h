// What the annotation classes that follow text and strokes share besides the base class: child
// elements of their XML elements, the pen of a stroke, and the outline of points drawn while
// dragging. Free functions without state.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <msxml2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "annotations/StrokeAnnotRules.h"

class CPDFBook;

namespace kv::annot {

// A new element named name appended to parent; the caller releases it. Null on failure.
IXMLDOMElement* AppendElement(IXMLDOMDocument* doc, IXMLDOMElement* parent, LPCWSTR name);
// The first child of parent that is an element named name (released by the caller), or null.
IXMLDOMElement* FirstChildElement(IXMLDOMElement* parent, LPCWSTR name);
// Calls visit for every child of parent that is an element named name, in document order.
void ForEachChildElement(IXMLDOMElement* parent, LPCWSTR name,
                         const std::function<void(IXMLDOMElement*)>& visit);
// Every "path/leaf" node below parent: each leaf child of each path child.
void ForEachNodeAt(IXMLDOMElement* parent, LPCWSTR path, LPCWSTR leaf,
                   const std::function<void(IXMLDOMElement*)>& visit);
// A number read from an attribute, 0 when it is missing, not a number or infinite.
double ReadNumber(IXMLDOMElement* element, LPCWSTR name);

// A pen of the colour (a colour reference) with alpha, width in pixels; flat or round caps
// and joins.
Gdiplus::Pen* NewStrokePen(int32_t color, int alpha, int width, bool round);

// The points as the outline of a drag: client points of the page, or mapped into target from
// the client rectangle of their bounds (a factor of 1 where that rectangle has no extent).
void DrawPointOutline(CPDFBook* book, int page, HDC dc, const TFPoint* points, size_t count,
                      const double* bounds, const RECT* target);

}  // namespace kv::annot
