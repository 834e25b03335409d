#include "tests/support/GfxTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/base/Memory.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/base/RefCountLock.h"

namespace gfxtest {

void ensureEngine() { createRefCountLock(); }

ErrorLog::ErrorLog() {
  savedCallback = errorCallback;
  savedContext = errorCallbackContext;
  errorCallback = &ErrorLog::receive;
  errorCallbackContext = this;
}

ErrorLog::~ErrorLog() {
  errorCallback = savedCallback;
  errorCallbackContext = savedContext;
}

void ErrorLog::receive(void* context, int category, int position, const char* text) {
  ((ErrorLog*)context)->reports.push_back({category, position, text});
}

int ErrorLog::count(const std::string& text) const {
  int n = 0;
  for (const Report& r : reports) {
    if (r.text == text) ++n;
  }
  return n;
}

std::string ErrorLog::joined() const {
  std::string out;
  for (const Report& r : reports) out += r.text + "\n";
  return out;
}

namespace {

char* copyBlock(const std::string& data) {
  char* block = (char*)memAlloc(data.size() > 0 ? (int)data.size() : 1);
  if (!data.empty()) memcpy(block, data.data(), data.size());
  return block;
}

}  // namespace

PdfObject parseObject(const std::string& text, CrossRefTable* xref) {
  MemStream* stream = new MemStream(copyBlock(text), 0, (int)text.size(), nullptr, true);
  PdfParser parser(xref, new PdfLexer(xref, stream), false);
  PdfObject out;
  parser.getObject(&out);
  return out;
}

PdfObject makeStream(const std::string& dictText, const std::string& data) {
  PdfObject dict = parseObject(dictText);
  PdfObject out;
  out.makeStream(new MemStream(copyBlock(data), 0, (int)data.size(), &dict, true));
  return out;
}

TestDocument::~TestDocument() {
  delete xref;
  delete base;
}

void TestDocument::object(int num, const std::string& body) { bodies[num] = body; }

void TestDocument::stream(int num, const std::string& dictEntries, const std::string& bytes) {
  bodies[num] = "<< /Length " + std::to_string(bytes.size()) + " " + dictEntries + " >>\nstream\n" +
                bytes + "\nendstream";
}

CrossRefTable* TestDocument::open() {
  // Every document needs a catalog; tests number their own objects from 2.
  if (!bodies.count(1)) bodies[1] = "<< /Type /Catalog >>";
  data = "%PDF-1.7\n";
  int size = bodies.empty() ? 1 : bodies.rbegin()->first + 1;
  std::vector<long long> offsets((size_t)size, -1);
  for (const auto& entry : bodies) {
    offsets[(size_t)entry.first] = (long long)data.size();
    data += std::to_string(entry.first) + " 0 obj\n" + entry.second + "\nendobj\n";
  }
  long long xrefAt = (long long)data.size();
  data += "xref\n0 " + std::to_string(size) + "\n";
  for (int i = 0; i < size; ++i) {
    char line[32];
    if (offsets[(size_t)i] < 0) snprintf(line, sizeof line, "%010d %05d f\r\n", 0, i == 0 ? 65535 : 0);
    else snprintf(line, sizeof line, "%010lld %05d n\r\n", offsets[(size_t)i], 0);
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(xrefAt) + "\n%%EOF\n";
  base = new MemStream((char*)data.data(), 0, (int)data.size(), nullptr, false);
  xref = new CrossRefTable(base, false, nullptr);
  return xref;
}

bool haveTool(const char* name) {
#ifdef _WIN32
  (void)name;
  return false;
#else
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return system(command.c_str()) == 0;
#endif
}

bool runCommand(const std::string& command, std::string* output) {
#ifdef _WIN32
  (void)command;
  (void)output;
  return false;
#else
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  output->clear();
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output->append(buf, n);
  return pclose(pipe) == 0;
#endif
}

}  // namespace gfxtest
