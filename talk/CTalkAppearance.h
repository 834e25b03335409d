// How a top-level talk is shown on its page: the page and the Base64 text of the annotation's
// XML, read and written as an "appearance" element.
#pragma once

#include <windows.h>

#include <msxml2.h>

#include "platform/mfc/base/CString.h"

class CTalkAppearance {
public:
  CTalkAppearance() = default;
  virtual ~CTalkAppearance() = default;
  CTalkAppearance(const CTalkAppearance&) = delete;
  CTalkAppearance& operator=(const CTalkAppearance&) = delete;

  // "page" (decimal) and the element's text; FALSE for a null element.
  BOOL ReadXml(IXMLDOMElement* element);
  // Appends "appearance" to parent; FALSE when it could not be made.
  BOOL WriteXml(IXMLDOMDocument* doc, IXMLDOMNode* parent);

  int page = 0;
  CString text;
};
