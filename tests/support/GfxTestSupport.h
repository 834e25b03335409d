#pragma once
// Helpers of the graphics tests (functions, colour spaces, graphics state, devices and the
// content tokenizer): captured reports, objects written as PDF text, small documents with a
// cross-reference table, and the peer tools.
#include <string>
#include <vector>

#include "engine/core/objects/PdfObject.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"

class BaseStream;
class CrossRefTable;

namespace gfxtest {

// Makes the engine-wide count lock (once per test program).
void ensureEngine();

using ::haveTool;
using ::runCommand;
using ErrorLog = ::ErrorCapture;
using Report = ::CapturedError;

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
  PdfFixture pdf{"%PDF-1.7\n"};
  std::string data;
  BaseStream* base = nullptr;
};

}  // namespace gfxtest
