// One detail field of a talk class ("detail") and the values it allows ("enum/item"), as a
// book's talk declaration or a talk server's talkScheme answer declares them.
#pragma once

#include <windows.h>

#include <msxml2.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/CTypedPtrArray.h"
#include "platform/mfc/base/CPtrArray.h"

// One allowed value of an input.
class CTalkInputEnum {
public:
  CTalkInputEnum() = default;
  virtual ~CTalkInputEnum() = default;
  CTalkInputEnum(const CTalkInputEnum&) = delete;
  CTalkInputEnum& operator=(const CTalkInputEnum&) = delete;

  // Reads an "item" element: "sq", "nm" and "val"; 1, or 0 for a null element.
  int ReadXml(IXMLDOMElement* element);

  CString sq;
  CString nm;
  CString val;
};

class CTalkInput {
public:
  CTalkInput() = default;
  virtual ~CTalkInput();
  CTalkInput(const CTalkInput&) = delete;
  CTalkInput& operator=(const CTalkInput&) = delete;

  // Reads a "detail" element: its attributes, then each "enum/item" in document order, added
  // to the items already there; 1, or 0 for a null element.
  int ReadXml(IXMLDOMElement* element);

  CString sq;
  CString nm;
  // The name of the field's element in a talk's "contents", and the key of its value.
  CString elementNm;
  CString type;
  // The longest value in characters; 0 (no "size") or below limits nothing.
  int size = 0;
  int mandatory = 0;
  CTypedPtrArray<CPtrArray, CTalkInputEnum*> items;
};
