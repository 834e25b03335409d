// The author of a talk, and the user of this computer: the identity of the author's system
// volume and network adapters, and the user info ("nm" the name shown as author, "telno",
// "email", "company"), read and written as a "talker" element with its "userinfo".
#pragma once

namespace kv::talk {
class XmlTextWriter;
}

#include <windows.h>

#include <msxml2.h>

#include "book/BookManagers.h"
#include "platform/mfc/base/CMapStringToString.h"
#include "platform/mfc/base/CString.h"

class CTalker : public BookTalker {
public:
  CTalker() = default;
  ~CTalker() override = default;
  CTalker(const CTalker&) = delete;
  CTalker& operator=(const CTalker&) = delete;

  // A new talker with copies of the ids and the user info.
  CTalker* Clone() const;
  // Reads a "talker" element: the two ids (replacing what was there), then each attribute of
  // its "userinfo" without trailing blanks (keys it does not carry keep their values).
  BOOL ReadXml(IXMLDOMElement* element);
  // Appends "talker" with its "userinfo" to parent; a null parent makes it the document's root.
  BOOL WriteXml(IXMLDOMDocument* doc, IXMLDOMNode* parent);
  // The same element as text; user-info keys that are no XML names are left out, as the
  // parser's document leaves them.
  void WriteText(kv::talk::XmlTextWriter& writer) const;
  // The user-info value, "" when absent.
  CString GetAttribute(LPCWSTR key) override;
  int SetAttribute(LPCWSTR key, LPCWSTR value);
  // MySelf.xml (null: the default path in the annotation data folder). LoadMySelf: 1 read, 0
  // no file or no "talker" root, -1 it does not parse. SaveMySelf: 1 written (a failed save
  // keeps the file as it was), -1 no document could be made.
  int LoadMySelf(LPCWSTR path);
  int SaveMySelf(LPCWSTR path);

  CString volumeId;
  CString macAddr;
  CMapStringToString userInfo{10};
};
