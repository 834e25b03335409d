// Children of an annotation's XML element: appending a new one and finding the first one of a
// name. The type elements of the annotation classes are read and written through these.
#pragma once

#include <windows.h>
#include <msxml2.h>

namespace kv::annot {

// A new element of the document with the text (none when null), appended to parent; the new
// element (released by the caller) or null.
IXMLDOMElement* AppendChildElement(IXMLDOMDocument* doc, IXMLDOMElement* parent, LPCWSTR name, LPCWSTR text);
// The first child of parent that is an element named name (released by the caller), or null.
// Children of other kinds (text, comments, instructions) never count, whatever their name.
IXMLDOMElement* ChildElementNamed(IXMLDOMElement* parent, LPCWSTR name);

}  // namespace kv::annot
