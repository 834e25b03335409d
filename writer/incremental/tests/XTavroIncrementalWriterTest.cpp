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

// A page whose two annotations (5, 6) live in an object stream (4), with a cross-reference
// stream (7).
std::string withObjectStream() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [5 0 R 6 0 R] >>");
  const std::string five = "<< /Type /Annot /Subtype /Square /Rect [10 10 40 40] >>",
                    six = "<< /Type /Annot /Subtype /Circle /Rect [50 50 90 90] >>";
  const std::string head = "5 0 6 " + std::to_string(five.size() + 1) + " ";
  f.stream(4, "/Type /ObjStm /N 2 /First " + std::to_string(head.size()), head + five + "\n" + six);
  int at = f.size();
  std::vector<PdfFixture::XEntry> entries = {{0, 0, 65535},
                                             {1, f.offsets[1], 0},
                                             {1, f.offsets[2], 0},
                                             {1, f.offsets[3], 0},
                                             {1, f.offsets[4], 0},
                                             {2, 4, 0},
                                             {2, 4, 1},
                                             {1, at, 0}};
  const int w[3] = {1, 4, 2};
  f.stream(7, "/Type /XRef /Size 8 /W [1 4 2] /Root 1 0 R", PdfFixture::xrefStreamData(entries, w));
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

// A source whose table had to be rebuilt has no section to point back at: the update lists
// every object of the table itself, without Prev, and the file reads without a rebuild.
TEST(XTavroIncrementalWriter, ARebuiltSourceGetsAWholeTable) {
  TestTempDir dir;
  std::string pdf = tenObjects();
  size_t at = pdf.rfind("startxref\n");
  pdf = pdf.substr(0, at) + "startxref\n999999\n%%EOF\n";
  std::string path = dir.write("damaged.pdf", pdf);
  Opened o = openWith(path, (int)pdf.size());
  ASSERT_TRUE(o.doc->wasReconstructed());
  setString(o.writer.get(), 6, "edited");
  std::string u = update(o.writer.get());
  EXPECT_EQ(u.find("/Prev"), std::string::npos) << u;
  EXPECT_NE(u.find("xref\n0 11 \n"), std::string::npos) << u;
  std::string saved = dir.write("saved.pdf", pdf + u);
  std::unique_ptr<PdfDocument> reopened(new PdfDocument(new ByteString(saved.c_str()), nullptr));
  ASSERT_TRUE(reopened->isOk());
  EXPECT_FALSE(reopened->wasReconstructed());
  EXPECT_EQ(reopened->getNumPages(), 1);
  PdfObject v;
  reopened->getXRef()->fetch(6, 0, &v);
  EXPECT_TRUE(v.isString() && std::string(v.getString()->data, v.getString()->length) == "edited");
  v.release();
  if (!haveTool("qpdf")) return;
  std::string report;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(saved) + " 2>&1", &report), 0) << report;
}

// New objects take numbers that nothing in the source names: a page tree whose kid is missing
// or past the table, a trailer's Size past its table, a trailer entry naming a missing object.
// Numbered after the highest object present, a new object would become that kid (one page
// more for every reader) or that entry.
TEST(XTavroIncrementalWriter, NewObjectsTakeNoNumberAReferenceNames) {
  struct Case {
    const char* name;
    const char* kids;
    const char* trailer;  // entries besides Size and Root
    int size;             // the trailer's Size (the table lists 0 to 4)
    int named;            // the highest number something names
  };
  const Case cases[] = {
      {"a kid missing from the table", "[3 0 R 4 0 R 5 0 R]", "", 5, 5},
      {"a kid past the table", "[3 0 R 9 0 R 4 0 R]", "", 5, 9},
      {"a Size past the table", "[3 0 R 4 0 R]", "", 12, 11},
      {"a trailer entry naming a missing object", "[3 0 R 4 0 R]", "/Info 7 0 R", 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfFixture f;
    f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.object(2, std::string("<< /Type /Pages /Kids ") + c.kids + " /Count 3 >>");
    f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    f.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    int at = f.xref(0, 5);
    f.trailer("/Size " + std::to_string(c.size) + " /Root 1 0 R " + c.trailer);
    f.startxref(at);
    TestTempDir dir;
    std::string path = dir.write("dangling.pdf", f.data);
    Opened o = openWith(path, (int)f.data.size());
    // What a bookmark list adds: a dictionary that a kid's number would turn into a page.
    PdfObject v;
    XPDObj* added[2];
    for (XPDObj*& a : added) {
      a = o.writer->newObject();
      PdfObject name;
      v.makeDict(o.doc->getXRef())->getDict()->set("Type", name.makeName("Page"));
      a->setValue(&v);
    }
    std::string u = update(o.writer.get());
    EXPECT_EQ(added[0]->num, c.named + 1) << u;
    EXPECT_EQ(added[1]->num, c.named + 2) << u;
    EXPECT_NE(u.find("/Size " + std::to_string(c.named + 3)), std::string::npos) << u;

    // The engine finds the named number still empty and the pages as they were: a kid naming
    // it is skipped, now inside the table's range as before past it.
    std::string saved = dir.write("saved.pdf", o.source + u);
    std::unique_ptr<PdfDocument> reopened(new PdfDocument(new ByteString(saved.c_str()), nullptr));
    ASSERT_TRUE(reopened->isOk()) << reopened->getErrorText();
    EXPECT_FALSE(reopened->wasReconstructed());
    EXPECT_EQ(reopened->getNumPages(), 2);
    EXPECT_TRUE(reopened->getXRef()->fetch(c.named, 0, &v)->isNull());
    v.release();
    EXPECT_TRUE(reopened->getXRef()->fetch(c.named + 1, 0, &v)->isDict());
    v.release();

    // The peers find the named number still empty and the pages as they were.
    if (haveTool("qpdf")) {
      std::string before, after, shown;
      runCommandStatus("qpdf --show-npages " + shellQuote(path) + " 2>/dev/null", &before);
      runCommandStatus("qpdf --show-npages " + shellQuote(saved) + " 2>/dev/null", &after);
      EXPECT_EQ(after, before);
      runCommandStatus(
          "qpdf --show-object=" + std::to_string(c.named) + " " + shellQuote(saved) + " 2>/dev/null", &shown);
      EXPECT_EQ(shown, "null\n");
    }
    if (haveTool("mutool")) {
      std::string before, after, shown;
      runCommandStatus("mutool pages " + shellQuote(path) + " 2>/dev/null | grep -c '<page '", &before);
      runCommandStatus("mutool pages " + shellQuote(saved) + " 2>/dev/null | grep -c '<page '", &after);
      EXPECT_EQ(after, before);
      runCommandStatus("mutool show " + shellQuote(saved) + " " + std::to_string(c.named + 1) + " 2>&1",
                       &shown);
      EXPECT_NE(shown.find("/Type /Page"), std::string::npos) << shown;
    }
  }
}

// Numbers past the largest object number no reader takes are no object's: a reference to one
// does not move the new objects. One naming the largest leaves no number for them, and the
// update fails rather than number them where no reader looks.
TEST(XTavroIncrementalWriter, TheLargestObjectNumberBoundsTheNewOnes) {
  struct Case {
    const char* info;
    int result;
    int num;  // of the new object
  } cases[] = {{"/Info 99999999 0 R", xtwOk, 5},
               {"/Info 8388606 0 R", xtwOk, 8388607},
               {"/Info 8388607 0 R", xtwNoObjectNumber, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    PdfFixture f;
    f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    f.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    TestTempDir dir;
    std::string path = dir.write("far.pdf", f.finishClassic(std::string("/Root 1 0 R ") + c.info));
    Opened o = openWith(path, (int)f.data.size());
    PdfObject v;
    XPDObj* added = o.writer->newObject();
    added->setValue(v.makeInt(1));
    XBuffer* out = new XBuffer(0, 4096);
    o.writer->setOutput(out);
    EXPECT_EQ(o.writer->save(), c.result);
    o.writer->setOutput(nullptr);
    if (c.result == xtwOk) {
      EXPECT_EQ(added->num, c.num);
    }
  }
}

// Deleting an object that the source kept in an object stream, whether the page still names it
// or not: every reader (qpdf's check among them) reads the update without a warning, the object
// reads as null and its neighbour in the stream as it was.
TEST(XTavroIncrementalWriter, DeletingAMemberOfAnObjectStream) {
  for (bool unlinked : {false, true}) {
    SCOPED_TRACE(unlinked ? "no longer named by the page" : "still named by the page");
    TestTempDir dir;
    std::string path = dir.write("objstm.pdf", withObjectStream());
    Opened o = openWith(path, (int)readWholeFile(path).size());
    if (unlinked) {
      XPDObj* page = o.writer->getObject(3, 0);
      ASSERT_NE(page, nullptr);
      PdfObject v, item;
      v.makeDict(nullptr);
      v.getDict()->set("Type", item.makeName("Page"));
      v.getDict()->set("Parent", item.makeRef(2, 0));
      item.makeArray(nullptr);
      for (int edge : {0, 0, 100, 100}) {
        PdfObject n;
        item.getArray()->add(n.makeInt(edge));
      }
      v.getDict()->set("MediaBox", &item);
      item.makeArray(nullptr);
      PdfObject six;
      item.getArray()->add(six.makeRef(6, 0));
      v.getDict()->set("Annots", &item);
      page->setValue(&v);
    }
    EXPECT_EQ(o.writer->removeObject(5, 0), 1);
    std::string saved = dir.write("saved.pdf", o.source + update(o.writer.get()));
    std::unique_ptr<PdfDocument> reopened(new PdfDocument(new ByteString(saved.c_str()), nullptr));
    ASSERT_TRUE(reopened->isOk());
    EXPECT_FALSE(reopened->wasReconstructed());
    PdfObject v;
    EXPECT_TRUE(reopened->getXRef()->fetch(5, 0, &v)->isNull());
    ASSERT_TRUE(reopened->getXRef()->fetch(6, 0, &v)->isDict());
    v.release();
    if (!haveTool("qpdf")) continue;
    std::string report;
    EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(saved) + " 2>&1", &report), 0) << report;
    EXPECT_EQ(runCommandStatus("qpdf --json " + shellQuote(saved) + " 2>&1 >/dev/null", &report), 0)
        << report;
  }
}
