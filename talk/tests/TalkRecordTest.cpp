// Talks, their appearances and talkers as "Talk" elements: what is written, what reads back,
// the stamps, the detail values and their validation.
#include <memory>
#include <string>

#include "engine/core/crypto/QzEncLib.h"
#include "talk/CTalk.h"
#include "talk/CTalkAppearance.h"
#include "talk/CTalkClass.h"
#include "talk/CTalker.h"
#include "talk/TalkXml.h"
#include "talk/tests/TalkTestSupport.h"

namespace {

using TalkRecord = TalkTest;

const char kOld[] = "20000101000000000";

// A class with one input "note" of the size, mandatory or not.
CTalkClass* NoteClass(int size, bool mandatory) {
  CTalkClass* talkClass = new CTalkClass();
  const std::string text = "<TalkClass sq=\"1\" nm=\"Note\"><details><detail elementNm=\"note\" size=\"" +
                           std::to_string(size) + "\" mandatory=\"" + (mandatory ? "Y" : "N") +
                           "\"/></details></TalkClass>";
  talkClass->LoadXml(text.c_str());
  return talkClass;
}

// The talk's "Talk" element as UTF-8 text.
std::string Written(CTalk& talk) {
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.CreateDocument(L"UTF-8");
  if (!doc) return std::string();
  IXMLDOMElement* root = kv::talk::AppendElement(doc, doc, L"Talks");
  talk.WriteXml(doc, root);
  root->Release();
  doc->Release();
  return std::string(xml.GetXMLUtf8());
}

// A talk of the class read back from what the talk writes.
CTalk* ReadBack(CTalk& talk, CTalkClass* talkClass, int* result = nullptr) {
  const std::string text = Written(talk);
  CXMLDoc xml;
  IXMLDOMElement* root = ParseRoot(xml, text.c_str());
  if (!root) return nullptr;
  IXMLDOMElement* element = kv::talk::FirstChildElement(root, L"Talk");
  root->Release();
  if (!element) return nullptr;
  CTalk* read = new CTalk(talkClass);
  const int r = read->ReadXml(element);
  if (result) *result = r;
  element->Release();
  return read;
}

TEST_F(TalkRecord, WhatIsWrittenAndWhatReadsBack) {
  CTalkClass* note = NoteClass(4, false);
  struct Case {
    const char* what;
    const wchar_t* value;
    const char* written;      // inside the CDATA section
    const wchar_t* readBack;  // the value the written element gives
  };
  const Case cases[] = {
      {"a value that fits", L"abcd", "<![CDATA[abcd]]>", L"abcd"},
      {"a long value is cut to the size", L"0123456789", "<![CDATA[0123]]>", L"0123"},
      {"a CDATA end is written with a space", L"]]>", "<![CDATA[]] >]]>", L"]] >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTalk talk(note);
    talk.talkId = L"A";
    talk.SetFieldValue(L"note", c.value);
    const std::string text = Written(talk);
    EXPECT_NE(text.find("upperTalkId=\"\""), std::string::npos) << text;  // present though empty
    EXPECT_EQ(text.find("classNm"), std::string::npos) << text;
    EXPECT_NE(text.find(c.written), std::string::npos) << text;
    EXPECT_EQ(talk.GetFieldValue(L"note"), CString(c.value));  // the held value stays whole
    std::unique_ptr<CTalk> read(ReadBack(talk, note));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetFieldValue(nullptr), CString(c.readBack));
    EXPECT_EQ(read->tstamp, talk.tstamp);
    EXPECT_EQ(read->classSq, CString(L"1"));
  }

  // A negative size limits nothing.
  note->inputs[0]->size = -1;
  CTalk talk(note);
  talk.SetFieldValue(nullptr, L"0123456789");
  EXPECT_NE(Written(talk).find("<![CDATA[0123456789]]>"), std::string::npos);
  delete note;
}

TEST_F(TalkRecord, TalkersAppearancesAndMissingValues) {
  CTalkClass* twoInputs = new CTalkClass();
  twoInputs->LoadXml(
      "<TalkClass sq=\"2\"><details><detail elementNm=\"a\"/><detail elementNm=\"b\" mandatory=\"Y\"/>"
      "<detail elementNm=\"c\"/></details></TalkClass>");
  CXMLDoc xml;
  IXMLDOMElement* element = ParseRoot(
      xml,
      "<Talk talkId=\"T\" upperTalkId=\"P\" classSq=\"2\" classNm=\"Two\" tstamp=\"20261216090000123\">"
      "<talker volumeId=\"V\" macAddr=\"M\"><userinfo nm=\"  Kim \t\r\n\" email=\"k@x\"/></talker>"
      "<appearance page=\"5\">PGEvPg==</appearance>"
      "<contents><a><![CDATA[first]]></a><c>third</c></contents></Talk>");
  ASSERT_TRUE(element);
  CTalk talk(twoInputs);
  // The mandatory "b" is missing: 0, and the value read before it stays.
  EXPECT_EQ(talk.ReadXml(element), 0);
  element->Release();
  EXPECT_EQ(talk.talkId, CString(L"T"));
  EXPECT_EQ(talk.upperTalkId, CString(L"P"));
  EXPECT_EQ(talk.classNm, CString(L"Two"));
  EXPECT_EQ(talk.tstamp, CString(L"20261216090000123"));
  EXPECT_EQ(talk.GetFieldValue(L"a"), CString(L"first"));
  EXPECT_EQ(talk.GetFieldValue(L"c"), CString());
  ASSERT_TRUE(talk.talker);
  EXPECT_EQ(talk.talker->volumeId, CString(L"V"));
  EXPECT_EQ(talk.talker->GetAttribute(L"nm"), CString(L"  Kim"));
  EXPECT_EQ(talk.talker->GetAttribute(L"email"), CString(L"k@x"));
  ASSERT_TRUE(talk.appearance);
  EXPECT_EQ(talk.GetPage(), 5);
  EXPECT_EQ(std::string(talk.GetAppearanceXml()), "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><a/>");

  std::unique_ptr<CTalker> copy(talk.talker->Clone());
  EXPECT_EQ(copy->GetAttribute(L"nm"), CString(L"  Kim"));
  EXPECT_EQ(copy->macAddr, CString(L"M"));
  // Without a parent the talker is the document's root, as the user's own file keeps it.
  {
    CXMLDoc own;
    IXMLDOMDocument* doc = own.CreateDocument(L"UTF-8");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(copy->WriteXml(doc, nullptr));
    doc->Release();
    const std::string text(own.GetXMLUtf8());
    CXMLDoc back;
    IXMLDOMElement* root = ParseRoot(back, text.c_str());
    ASSERT_TRUE(root) << text;
    CTalker read;
    read.SetAttribute(L"telno", L"kept");
    EXPECT_TRUE(read.ReadXml(root));
    root->Release();
    EXPECT_EQ(read.volumeId, CString(L"V"));
    EXPECT_EQ(read.GetAttribute(L"email"), CString(L"k@x"));
    EXPECT_EQ(read.GetAttribute(L"telno"), CString(L"kept"));  // keys the element lacks stay
  }

  // The appearance's declaration.
  struct Appearance {
    const char* xml;
    const char* shown;
  };
  const Appearance appearances[] = {
      {"<?xml version=\"1.0\"?><Annotation/>", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><Annotation/>"},
      {"<Annotation/>", "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><Annotation/>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><A/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><A/>"},
  };
  for (const Appearance& a : appearances) {
    talk.tstamp = kOld;
    EXPECT_TRUE(talk.SetAppearance(3, a.xml));
    EXPECT_STRNE(CStringA(talk.tstamp), kOld);
    EXPECT_EQ(std::string(talk.GetAppearanceXml()), a.shown);
  }
  // The same XML again changes nothing but the page, and keeps the stamp.
  const CString stamp = talk.tstamp;
  EXPECT_FALSE(talk.SetAppearance(9, appearances[2].xml));
  EXPECT_EQ(talk.tstamp, stamp);
  EXPECT_EQ(talk.GetPage(), 9);
  EXPECT_FALSE(talk.SetAppearance(9, nullptr));
  delete twoInputs;
}

TEST_F(TalkRecord, ValidationRepairsOnlyWhenAsked) {
  CTalkClass* note = NoteClass(4, true);
  CTalk talk(note);
  talk.talker = new CTalker();
  talk.SetAppearance(1, "<A/>");
  talk.tstamp = kOld;
  EXPECT_EQ(talk.ValidateFields(FALSE), -3);
  EXPECT_EQ(talk.tstamp, CString(kOld));
  EXPECT_EQ(talk.ValidateFields(TRUE), 1);
  EXPECT_EQ(talk.GetFieldValue(nullptr), CString(L" "));
  EXPECT_NE(talk.tstamp, CString(kOld));

  talk.SetFieldValue(nullptr, L"0123456789");
  EXPECT_EQ(talk.ValidateFields(FALSE), -1);
  EXPECT_EQ(talk.ValidateFields(TRUE), 1);
  EXPECT_EQ(talk.GetFieldValue(nullptr), CString(L"0123"));

  // Incomplete talks: no talker; a top-level talk without appearance.
  CTalk noTalker(note);
  noTalker.SetAppearance(1, "<A/>");
  EXPECT_EQ(noTalker.ValidateFields(TRUE), 0);
  CTalk noAppearance(note);
  noAppearance.talker = new CTalker();
  EXPECT_EQ(noAppearance.ValidateFields(TRUE), 0);

  // A class-less talk keeps its value under "note", writes no contents and is never valid.
  CTalk bare(nullptr);
  bare.talker = new CTalker();
  bare.SetAppearance(1, "<A/>");
  EXPECT_TRUE(bare.SetFieldValue(L"", L"text"));
  EXPECT_FALSE(bare.SetFieldValue(nullptr, L"text"));
  EXPECT_EQ(bare.GetFieldValue(L"note"), CString(L"text"));
  EXPECT_EQ(bare.GetText(), CString(L"text"));
  EXPECT_EQ(Written(bare).find("contents"), std::string::npos);
  EXPECT_EQ(bare.ValidateFields(TRUE), 0);
  delete note;
}

TEST_F(TalkRecord, StampsAreSeventeenDigitsOfLocalTime) {
  CTalk talk(nullptr);
  ASSERT_EQ(talk.tstamp.GetLength(), 17);
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  wchar_t head[16];
  swprintf(head, 16, L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
  // The day, unless the test ran across midnight.
  if (now.wHour != 0 || now.wMinute != 0) {
    EXPECT_EQ(talk.tstamp.Left(8), CString(head));
  }
}

}  // namespace
