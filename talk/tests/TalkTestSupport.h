// What the talk tests share: COM for the parser, documents and elements made from texts, and
// the Talks texts of small stores.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/xml/CXMLDoc.h"
#include "tests/support/TestTempDir.h"

// COM initialised for each case: the XML documents are COM objects.
class TalkTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
  void TearDown() override { ::CoUninitialize(); }
};

// The root element of a narrow text parsed by the document (released by the caller); null when
// it does not parse.
inline IXMLDOMElement* ParseRoot(CXMLDoc& xml, const char* text) {
  IXMLDOMDocument* doc = xml.LoadText(text);
  if (!doc) return nullptr;
  IXMLDOMElement* root = nullptr;
  doc->get_documentElement(&root);
  doc->Release();
  return root;
}

inline std::string Narrow(const CString& text) { return std::string(CW2A(text, CP_UTF8)); }

// Whether the system's ANSI code page is the Korean one, which the EUC-KR texts need.
inline bool KoreanSystem() { return ::GetACP() == 949; }

// A fresh folder for a case's files, with Windows paths.
class TestTempFolder {
public:
  std::wstring Path(const wchar_t* name) const {
    std::wstring path(CA2W(dir.path(std::string(CW2A(name, CP_UTF8))).c_str(), CP_UTF8));
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    return path;
  }

private:
  TestTempDir dir;
};

inline std::string ReadTestFile(const std::wstring& path) {
  std::string bytes;
  if (FILE* file = _wfopen(path.c_str(), L"rb")) {
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    fclose(file);
  }
  return bytes;
}

inline bool WriteTestFile(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}
