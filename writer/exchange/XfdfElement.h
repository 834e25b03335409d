// The little of an XML element that the XFDF records need: its name, attributes, text and
// child elements. The Windows build wraps the system parser's DOM in it; the records and the
// field tree are written against this interface only, so they run and are tested anywhere.
#pragma once

#include <memory>
#include <string>

namespace kv::xfdf {

class XfdfElement {
public:
  virtual ~XfdfElement() = default;

  // The element's name without a namespace prefix.
  virtual std::wstring name() const = 0;
  // False (value emptied) when the attribute is missing.
  virtual bool attribute(const wchar_t* attrName, std::wstring& value) const = 0;
  virtual void setAttribute(const wchar_t* attrName, const std::wstring& value) = 0;
  // The concatenated text of the element and its descendants.
  virtual std::wstring text() const = 0;
  virtual void setText(const std::wstring& value) = 0;
  // Child elements only: text, comments and processing instructions are not counted.
  virtual size_t childCount() const = 0;
  virtual std::unique_ptr<XfdfElement> child(size_t index) const = 0;
  // Appends a new child element; null when it cannot be made.
  virtual std::unique_ptr<XfdfElement> appendChild(const wchar_t* childName) = 0;

  // The attribute's text, empty when missing.
  std::wstring attributeText(const wchar_t* attrName) const {
    std::wstring value;
    attribute(attrName, value);
    return value;
  }
  // The first child element of that name, or null.
  std::unique_ptr<XfdfElement> firstChild(const wchar_t* childName) const {
    for (size_t i = 0, n = childCount(); i < n; ++i) {
      auto c = child(i);
      if (c && c->name() == childName) return c;
    }
    return nullptr;
  }
};

}  // namespace kv::xfdf
