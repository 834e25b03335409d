#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"

namespace {

// Ten objects: a page (1-4), plain values 5 to 10, object 9 of generation 2.
std::string tenObjects() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  f.stream(4, "", "0 0 1 rg 10 10 20 20 re f");
  for (int n = 5; n <= 10; ++n) f.object(n, "(value " + std::to_string(n) + ")", n == 9 ? 2 : 0);
  int at = f.add("xref\n0 11\n" + PdfFixture::entry(0, 65535, 'f'));
  for (int n = 1; n <= 10; ++n) f.add(PdfFixture::entry(f.offsets[n], n == 9 ? 2 : 0, 'n'));
  f.trailer("/Size 11 /Root 1 0 R");
  f.startxref(at);
  return f.data;
}

// The same page with a cross-reference stream.
std::string withXRefStream() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  int at = f.size();
  std::vector<PdfFixture::XEntry> entries = {
      {0, 0, 65535}, {1, f.offsets[1], 0}, {1, f.offsets[2], 0}, {1, f.offsets[3], 0}, {1, at, 0}};
  const int w[3] = {1, 4, 2};
  f.stream(4, "/Type /XRef /Size 5 /W [1 4 2] /Root 1 0 R", PdfFixture::xrefStreamData(entries, w));
  f.startxref(at);
  return f.data;
}

struct Opened {
  std::unique_ptr<XTavroIncrementalWriter> writer;
  PdfDocument* doc;
  std::string source;
};

Opened openWith(const std::string& path, int base) {
  createRefCountLock();
  Opened o;
  o.source = readWholeFile(path);
  o.writer.reset(new XTavroIncrementalWriter(base));
  o.doc = new PdfDocument(new ByteString(path.c_str()), nullptr);
  EXPECT_EQ(o.writer->open(o.doc), 0);
  o.doc->getXRef()->writer = o.writer.get();
  return o;
}

std::string update(XTavroIncrementalWriter* w) {
  XBuffer* out = new XBuffer(0, 4096);
  w->setOutput(out);
  EXPECT_EQ(w->save(), 0);
  std::string text((const char*)out->data, (size_t)out->length);
  w->setOutput(nullptr);
  return text;
}

void setString(XTavroIncrementalWriter* w, int num, const char* text) {
  XPDObj* o = w->getObject(num, 0);
  ASSERT_NE(o, nullptr) << num;
  PdfObject v;
  o->setValue(v.makeString(new ByteString(text)));
}

// The offsets qpdf reads for each object of a file ("N/G: uncompressed; offset = O").
std::map<int, long long> qpdfOffsets(const std::string& path) {
  std::string out;
  runCommandStatus("qpdf --show-xref " + shellQuote(path) + " 2>&1", &out);
  std::map<int, long long> offsets;
  std::regex line("(\\d+)/\\d+: uncompressed; offset = (\\d+)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    offsets[std::stoi((*it)[1])] = std::stoll((*it)[2]);
  return offsets;
}

}  // namespace

TEST(XTavroIncrementalWriter, TheSectionListsExactlyWhatChanged) {
  struct Case {
    const char* name;
    void (*edit)(XTavroIncrementalWriter*);
    std::vector<std::string> lines;  // in the order they must appear in the section
    std::vector<int> gone;           // numbers qpdf must no longer find
  };
  const Case cases[] = {
      {"edits and a new object",
       [](XTavroIncrementalWriter* w) {
         // The page and its content, held with their values as read.
         EXPECT_NE(w->getObject(3, 0), nullptr);
         EXPECT_NE(w->getObject(4, 0), nullptr);
         PdfObject v;
         w->newObject()->setValue(v.makeInt(11));
       },
       {"xref\n0 1 \n0000000000 65535 f\r\n3 2 \n", "11 1 \n"},
       {}},
      {"two deletions chain their free entries",
       [](XTavroIncrementalWriter* w) {
         EXPECT_EQ(w->removeObject(5, 0), 1);
         PdfObject ref;
         ref.makeRef(7, 0);
         EXPECT_EQ(w->removeObject(&ref), 1);
         EXPECT_EQ(w->removeObject(&ref), 0);
       },
       {"5 1 \n0000000000 00001 f\r\n", "7 1 \n0000000005 00001 f\r\n"},
       {5, 7}},
      {"a deleted generation 2 object",
       [](XTavroIncrementalWriter* w) { EXPECT_EQ(w->removeObject(9, 2), 1); },
       {"9 1 \n0000000000 00003 f\r\n"},
       {9}},
      {"no edits",
       [](XTavroIncrementalWriter*) {},
       {"11 0 obj\nnull\nendobj\n", "xref\n0 1 \n0000000000 65535 f\r\n11 1 \n", "/Size 12/Prev "},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    std::string path = dir.write("ten.pdf", tenObjects());
    int base = (int)readWholeFile(path).size();
    Opened o = openWith(path, base);
    c.edit(o.writer.get());
    std::string u = update(o.writer.get());
    ASSERT_EQ(u[0], '\n');
    size_t at = 0;
    for (const std::string& l : c.lines) {
      size_t found = u.find(l, at);
      EXPECT_NE(found, std::string::npos) << l << "\n" << u;
      if (found != std::string::npos) at = found + l.size();
    }
    EXPECT_NE(u.find("/Prev " + std::to_string(o.doc->getXRef()->lastXRefPos)), std::string::npos);

    std::string saved = dir.write("saved.pdf", o.source + u);
    if (!haveTool("qpdf")) continue;
    std::string report;
    EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(saved) + " 2>&1", &report), 0) << report;
    std::map<int, long long> offsets = qpdfOffsets(saved);
    for (int n : c.gone) EXPECT_EQ(offsets.count(n), 0u) << n;
    for (auto& [num, offset] : offsets) {
      bool changed = u.find("\n" + std::to_string(num) + " 0 obj\n") != std::string::npos;
      if (changed) {
        EXPECT_GE(offset, base) << num;
      }
      if (!changed) {
        EXPECT_LT(offset, base) << num;
      }
    }
  }
}

TEST(XTavroIncrementalWriter, UpdatesAreReadBackByTheEngine) {
  TestTempDir dir;
  std::string path = dir.write("ten.pdf", tenObjects());
  Opened o = openWith(path, (int)readWholeFile(path).size());
  setString(o.writer.get(), 6, "edited");
  EXPECT_EQ(o.writer->removeObject(8, 0), 1);
  std::string saved = dir.write("saved.pdf", o.source + update(o.writer.get()));
  std::unique_ptr<PdfDocument> reopened(new PdfDocument(new ByteString(saved.c_str()), nullptr));
  ASSERT_TRUE(reopened->isOk());
  EXPECT_FALSE(reopened->wasReconstructed());
  EXPECT_EQ(reopened->getNumPages(), 1);
  PdfObject v;
  reopened->getXRef()->fetch(6, 0, &v);
  ASSERT_TRUE(v.isString());
  EXPECT_EQ(std::string(v.getString()->data, v.getString()->length), "edited");
  v.release();
  EXPECT_TRUE(reopened->getXRef()->fetch(8, 0, &v)->isNull());
}

TEST(XTavroIncrementalWriter, BaseZeroWritesTheWholeSourceFirst) {
  TestTempDir dir;
  std::string path = dir.write("ten.pdf", tenObjects());
  Opened o = openWith(path, 0);
  setString(o.writer.get(), 5, "five");
  std::string u = update(o.writer.get());
  ASSERT_EQ(u.compare(0, o.source.size(), o.source), 0);
  EXPECT_EQ(u[o.source.size()], '\n');
  size_t obj = u.find("5 0 obj\n(five)");
  ASSERT_NE(obj, std::string::npos);
  char line[32];
  snprintf(line, sizeof line, "%010zu 00000 n", obj);
  EXPECT_NE(u.find(line), std::string::npos) << u.substr(o.source.size());
}

TEST(XTavroIncrementalWriter, ASourceWithAStreamGetsAStream) {
  TestTempDir dir;
  std::string path = dir.write("stream.pdf", withXRefStream());
  int base = (int)readWholeFile(path).size();
  Opened o = openWith(path, base);
  ASSERT_NE(o.writer->getObject(3, 0), nullptr);  // held as it is
  PdfObject v;
  o.writer->newObject()->setValue(v.makeInt(1));
  std::string u = update(o.writer.get());
  EXPECT_EQ(u.find("\nxref\n"), std::string::npos);
  // Objects 5 (new) and 6 (the section's own stream) after 3.
  EXPECT_NE(u.find("6 0 obj\n<</Size 7/Prev "), std::string::npos) << u;
  EXPECT_NE(u.find("/W[1 4 1]/Index[3 1 5 2]"), std::string::npos) << u;
  std::string saved = dir.write("saved.pdf", o.source + u);
  std::unique_ptr<PdfDocument> reopened(new PdfDocument(new ByteString(saved.c_str()), nullptr));
  ASSERT_TRUE(reopened->isOk());
  EXPECT_FALSE(reopened->wasReconstructed());
  EXPECT_EQ(reopened->getNumPages(), 1);
  if (!haveTool("qpdf")) return;
  std::string report;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(saved) + " 2>&1", &report), 0) << report;
}

TEST(XTavroIncrementalWriter, AFailingOutputFailsTheSave) {
  TestTempDir dir;
  std::string path = dir.write("ten.pdf", tenObjects());
  Opened o = openWith(path, 100);
  setString(o.writer.get(), 5, "five");
  XBufferSink* sink =
      new XBufferSink{[](void*, const void*, int n) { return n > 40 ? n / 2 : n; }, nullptr, nullptr};
  o.writer->setOutput(new XBuffer(sink));
  EXPECT_EQ(o.writer->save(), xtwWriteFailed);
  o.writer->setOutput(nullptr);
}
