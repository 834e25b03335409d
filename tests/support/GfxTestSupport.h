#pragma once
// Helpers of the graphics tests (functions, colour spaces, graphics state, devices and the
// content tokenizer): captured reports, objects written as PDF text, small documents with a
// cross-reference table, and the peer tools.
#include <map>
#include <string>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfObject.h"

class BaseStream;
class CrossRefTable;

namespace gfxtest {

// Makes the engine-wide count lock (once per test program).
void ensureEngine();

struct Report {
  int category;
  int position;
  std::string text;
};

// Collects every engine report while it lives.
class ErrorLog {
public:
  ErrorLog();
  ~ErrorLog();
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  std::vector<Report> reports;
  int count(const std::string& text) const;
  bool has(const std::string& text) const { return count(text) > 0; }
  std::string joined() const;

private:
  ErrorCallbackFunc savedCallback;
  void* savedContext;
  static void receive(void* context, int category, int position, const char* text);
};

// One direct object written in PDF syntax; arrays and dictionaries resolve their references
// through xref when one is given.
PdfObject parseObject(const std::string& text, CrossRefTable* xref = nullptr);
// A stream object over a private copy of data, with the dictionary written in PDF syntax.
PdfObject makeStream(const std::string& dictText, const std::string& data);

// A small PDF file built in memory from numbered objects, with its cross-reference table.
class TestDocument {
public:
  TestDocument() = default;
  ~TestDocument();
  TestDocument(const TestDocument&) = delete;
  TestDocument& operator=(const TestDocument&) = delete;

  void object(int num, const std::string& body);
  // A stream object; Length is added.
  void stream(int num, const std::string& dictEntries, const std::string& data);
  // Writes the file and opens its table.
  CrossRefTable* open();
  CrossRefTable* xref = nullptr;

private:
  std::map<int, std::string> bodies;
  std::string data;
  BaseStream* base = nullptr;
};

// The peers, natively only (never under Wine).
bool haveTool(const char* name);
// Runs a command and answers its standard output; false when it cannot run or fails.
bool runCommand(const std::string& command, std::string* output);

}  // namespace gfxtest
