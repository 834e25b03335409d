// One talk: a discussion note on a page, or a reply to another talk. It keeps its id, the id
// of the talk it replies to, its class and time stamp, how it is shown (a top-level talk's
// appearance is its annotation's XML), its author, its detail values by element name, and its
// replies, which it owns. Read and written as a "Talk" element; a Talks document lists replies
// beside their parents (CTalkClient), never inside them.
#pragma once

namespace kv::talk {
class XmlTextWriter;
}

#include <windows.h>

#include <msxml2.h>

#include "book/BookManagers.h"
#include "platform/mfc/base/CMapStringToString.h"
#include "platform/mfc/base/CPtrArray.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/CTypedPtrArray.h"

class CTalkAppearance;
class CTalkClass;
class CTalker;

class CTalk : public BookTalk {
public:
  // All texts empty; with a class its sq and name are copied; the stamp is now.
  explicit CTalk(CTalkClass* talkClass = nullptr);
  // Deletes the appearance, the talker and every reply below it, without recursion, so that a
  // reply chain of any depth goes.
  ~CTalk() override;
  CTalk(const CTalk&) = delete;
  CTalk& operator=(const CTalk&) = delete;

  // Reads a "Talk" element into this newly made talk: 1, or with a class the result of
  // ReadContents; 0 for a null element.
  int ReadXml(IXMLDOMElement* element);
  // The detail values of the element's "contents": 1 when at least one was read and no
  // mandatory one was missing (the values read before a missing one stay), else 0.
  int ReadContents(IXMLDOMElement* element);
  // Appends one "Talk" element (not its replies) under parent; always 0.
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMNode* parent);
  // The same element as text (a push's Talks document is written without a parser's document).
  void WriteText(kv::talk::XmlTextWriter& writer) const;
  // The annotation XML the appearance carries, declared EUC-KR; "" without one.
  CStringA GetAppearanceXml() override;
  // Stores the page, and the XML when not null; whether the appearance's text changed (the
  // stamp is renewed then).
  BOOL SetAppearance(int page, const char* xml);
  // A null or empty name means the first input's element, or "note" without one.
  CString GetFieldValue(LPCWSTR name);
  // Whether the value changed (the stamp is renewed then).
  BOOL SetFieldValue(LPCWSTR name, LPCWSTR value);
  // 1 valid, 0 incomplete (no talker, no class, or a top-level talk without appearance), -1 a
  // value too long or a damaged input, -3 a mandatory value missing; with repair the values
  // are mended instead (" " for an empty mandatory one, cut for a long one).
  int ValidateFields(BOOL repair);
  // The index the reply had, -1 when it is not one of them; the reply is not deleted.
  int RemoveReply(CTalk* reply);
  // Sets the stamp to now.
  void FormatTalkTimestamp();

  // What the book asks.
  CString GetId() override { return talkId; }
  int GetPage() override;
  CTalk* GetParent() override { return parent; }
  void RemoveReply(BookTalk* reply) override;
  CString GetText() override { return GetFieldValue(nullptr); }
  int GetObjNum() override { return objNum; }
  void SetObjNum(int number) override { objNum = number; }
  int GetReplyCount() override { return static_cast<int>(replies.GetSize()); }
  BookTalk* GetReply(int index) override;
  CString GetTimeStamp() override { return tstamp; }
  void SetText(LPCWSTR text) override { SetFieldValue(nullptr, text); }
  void SetPageAppearance(int page, const char* xml) override { SetAppearance(page, xml); }
  void SetTalkerName(LPCWSTR name) override;
  CString GetTalkerName() override;
  void SetTimeStamp(LPCWSTR stamp) override { tstamp = stamp ? stamp : L""; }

  CString talkId;
  CString upperTalkId;
  CString classSq;
  CString classNm;
  CString tstamp;
  CTalkAppearance* appearance = nullptr;
  CTalker* talker = nullptr;
  CTalkClass* talkClass = nullptr;  // the client's; not owned
  CMapStringToString values{10};
  CTalk* parent = nullptr;
  CTypedPtrArray<CPtrArray, CTalk*> replies;
  void* marker = nullptr;  // the side panels'; never read here
  // The PDF object of the talk's annotation; 0 none.
  int objNum = 0;
};

// The i-th reply of a talk, or null past the last (for the tree walks).
CTalk* TalkReplyAt(CTalk* talk, int index);
