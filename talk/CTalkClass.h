// One kind of talk a book declares: its id (sq), its name and its detail fields, read from a
// "TalkClass" element of a declaration or from a talk server's talkScheme answer.
#pragma once

#include <windows.h>

#include <msxml2.h>

#include "platform/mfc/base/CPtrArray.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/CTypedPtrArray.h"
#include "talk/CTalkInput.h"

class CTalkClass {
public:
  explicit CTalkClass(int needLogin = 0);
  virtual ~CTalkClass();
  CTalkClass(const CTalkClass&) = delete;
  CTalkClass& operator=(const CTalkClass&) = delete;

  // Clears the class and reads a "TalkClass" element; the number of inputs read.
  int ReadXml(IXMLDOMElement* element);
  // Reads a talkScheme answer (narrow text, decoded by its declaration) into the class: -1
  // when it is not XML and 0 when its root is no "TalkClass", the class unchanged either way;
  // else the number of inputs.
  int LoadXml(const char* text);
  // Deletes the inputs.
  void Clear();

  CString sq;
  CString nm;
  int needLogin;
  int use = 0;
  CTypedPtrArray<CPtrArray, CTalkInput*> inputs;
};
