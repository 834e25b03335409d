/*
 * Runs the full-save writer on small PDFs built in temporary files and judges the result by its
 * bytes, by reopening it in the engine and, where installed, by qpdf. A test opens a document,
 * hands it to open(), perhaps edits objects, then saves through setOutput() and save() into a
 * buffer or through writeToFile() to a path. The tests do not delete a document after handing it
 * to a writer, while reopened ones sit in a unique_ptr. Failure cases compare the target's bytes
 * and the folder listing before and after.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/OutputDevRecorder.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"

namespace {

// One page whose content stream (object 4) paints nothing, an Info dictionary, a free
// entry (6) and an unused object (7).
std::string onePage(const std::string& trailerExtra = "") {
  // Number 6 is skipped so that the table has a gap: a save that renumbers must move object 7 and
  // leave 1 to 5 alone.
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  f.stream(4, "", "% nothing");
  f.object(5, "<< /Title (T\\(1\\)) /Scale 0.000488281 >>");
  f.object(7, "[1 2.5 /N]");
  return f.finishClassic("/Root 1 0 R /Info 5 0 R " + trailerExtra);
}

// Creates the lock before the document. The result may be a document that failed to load, so
// callers test isOk() or the code open() gives.
PdfDocument* openPath(const std::string& path) {
  createRefCountLock();
  return new PdfDocument(new ByteString(path.c_str()), nullptr);
}

// Each call gives the writer a fresh buffer, so a second save does not append to the first. The
// string is built from data and length because a PDF may hold zero bytes.
std::string saveToMemory(XTavroWriter* w) {
  XBuffer* out = new XBuffer(0, 4096);
  w->setOutput(out);
  EXPECT_EQ(w->save(), 0);
  return std::string((const char*)out->data, (size_t)out->length);
}

// Searches from the end so that an /ID[ inside the body is passed over, and gives an empty string
// when there is none. With "/ID[<00><01>]" at 100 the bracket closes at 112, so 13 characters are
// returned.
std::string trailerId(const std::string& pdf) {
  size_t at = pdf.rfind("/ID[");
  return at == std::string::npos ? "" : pdf.substr(at, pdf.find(']', at) - at + 1);
}

// The text is copied without its terminator, and Length is set to the same strlen, so the
// dictionary and the data agree. Text holding a zero byte would be cut there.
PdfObject* makeContent(const char* text, PdfObject* out) {
  PdfObject dict, n;
  dict.makeDict(nullptr);
  dict.getDict()->set("Length", n.makeInt((int)strlen(text)));
  char* block = (char*)malloc(strlen(text));
  memcpy(block, text, strlen(text));
  return out->makeStream(new MemStream(block, 0, (int)strlen(text), &dict, true));
}

// rfind with position 0 can match nowhere but at the start, which makes it a prefix test: whatever
// follows the name in a recorded call does not matter.
bool fills(const std::vector<std::string>& calls) {
  for (const std::string& c : calls)
    if (c.rfind("fillPath", 0) == 0) return true;
  return false;
}

}  // namespace

// One writer takes all the calls in turn, so a refused open must leave it able to take the next
// document.
TEST(XTavroWriter, OpenAnswersItsCodes) {
  XTavroWriter w;
  EXPECT_EQ(w.open(nullptr), 18);
  TempFile junk("this is no PDF at all");
  EXPECT_EQ(w.open(openPath(junk.path)), 3);
  TempFile good(onePage());
  PdfDocument* doc = openPath(good.path);
  ASSERT_TRUE(doc->isOk());
  // A key that cannot be carried over.
  doc->getXRef()->encrypted = true;
  // The encrypted flag is set by hand on a plain file, so the key length alone decides: 33 is one
  // more than the 32 bytes of an AES-256 key, and 0 is no key. The document is used again after
  // the first refusal, so answer 4 must leave it alive.
  doc->getXRef()->fileKey.length = 33;
  EXPECT_EQ(w.open(doc), 4);
  doc->getXRef()->fileKey.length = 0;
  EXPECT_EQ(w.open(doc), 4);
}

TEST(XTavroWriter, AFullSaveReopensWithTheSameObjects) {
  TempFile source(onePage());
  XTavroWriter w;
  ASSERT_EQ(w.open(openPath(source.path)), 0);
  std::string saved = saveToMemory(&w);
  // Sixteen bytes: nine for the version line, five for the percent sign and four bytes above 127
  // that mark the file as binary, two for the line end.
  EXPECT_EQ(saved.compare(0, 16, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\r\n"), 0);
  // Six objects renumbered densely (the free entry 6 drops out): a table of seven lines.
  EXPECT_NE(saved.find("xref\n0 7 \n0000000000 65535 f\r\n"), std::string::npos) << saved;
  // Size is the highest number plus one, 6 + 1. Root and Info keep their numbers because the gap
  // lies above them.
  EXPECT_NE(saved.find("trailer\n<</Size 7/Root 1 0 R/Info 5 0 R/ID["), std::string::npos) << saved;
  // Object 7 moves down to 6. Nothing refers to it, yet it must still be saved.
  EXPECT_NE(saved.find("6 0 obj\n[1 2.5/N]\nendobj"), std::string::npos) << saved;
  // Nine decimals must survive; rounding to fewer would change the value.
  EXPECT_NE(saved.find("/Scale 0.000488281"), std::string::npos);
  TempFile out(saved);
  std::unique_ptr<PdfDocument> reopened(openPath(out.path));
  ASSERT_TRUE(reopened->isOk());
  EXPECT_EQ(reopened->getNumPages(), 1);
  PdfObject title;
  reopened->getXRef()->fetch(5, 0, &title);
  PdfObject t;
  ASSERT_TRUE(title.isDict());
  // The source escapes the inner parentheses, so the value read back is the four bytes T(1),
  // whichever way the writer spelled it.
  title.getDict()->lookup("Title", &t);
  ASSERT_TRUE(t.isString());
  EXPECT_EQ(std::string(t.getString()->data, (size_t)t.getString()->length), "T(1)");
  t.release();
  title.release();
  if (haveTool("qpdf")) {
    std::string report;
    EXPECT_TRUE(runCommand("qpdf --check " + shellQuote(out.path) + " 2>&1", &report)) << report;
  }
}

// Saving twice from one writer must give the same pair of identifiers; the first of the pair comes
// from the source.
TEST(XTavroWriter, IdentifiersStayAcrossSavesAndTheSourceKeepsItsFirst) {
  TempFile withId(onePage("/ID [<00112233445566778899AABBCCDDEEFF> <FFEEDDCCBBAA99887766554433221100>]"));
  XTavroWriter w;
  ASSERT_EQ(w.open(openPath(withId.path)), 0);
  std::string first = trailerId(saveToMemory(&w));
  EXPECT_EQ(first, trailerId(saveToMemory(&w)));
  // 39 characters are "/ID[<" (5), 32 hex digits and "><" (2), so the comparison stops just before
  // the second identifier.
  EXPECT_EQ(first.compare(0, 39, "/ID[<00112233445566778899AABBCCDDEEFF><"), 0) << first;
  EXPECT_EQ(first.find("FFEEDDCCBBAA99887766554433221100"), std::string::npos);  // a new second one

  // An identifier of 2,000 bytes is written whole.
  std::string longId = "/ID [<" + std::string(4000, 'A') + "> <01>]";
  TempFile withLongId(onePage(longId));
  XTavroWriter w2;
  ASSERT_EQ(w2.open(openPath(withLongId.path)), 0);
  // 4005 is the five characters of "/ID[<" plus two hex digits for each of the 2,000 bytes.
  EXPECT_EQ(trailerId(saveToMemory(&w2)).compare(0, 4005, "/ID[<" + std::string(4000, 'A')), 0);
}

// While the writer is the table's overlay, what it holds is what the engine reads and draws.
TEST(XTavroWriter, TheEngineSeesEditsAtOnce) {
  TempFile source(onePage());
  PdfDocument* doc = openPath(source.path);
  XTavroWriter w;
  ASSERT_EQ(w.open(doc), 0);
  CrossRefTable* table = doc->getXRef();
  // From here the table holds a pointer to a local object, so it is cleared at the end of the
  // test.
  table->writer = &w;

  XPDObj* content = w.getObject(4, 0);
  ASSERT_NE(content, nullptr);
  PdfObject s;
  content->setValue(makeContent("0 0 1 rg 10 10 50 50 re f", &s));
  EXPECT_TRUE(s.isNone());  // the value moved into the writer object
  // The source's page paints nothing, so a recorded fillPath can come from the edited stream
  // alone.
  OutputDevRecorder recorder;
  renderPage(doc, 1, &recorder, PageRenderParams(), nullptr);
  EXPECT_TRUE(fills(recorder.calls)) << ::testing::PrintToString(recorder.calls);

  EXPECT_EQ(w.removeObject(7, 0), 1);
  PdfObject gone;
  EXPECT_TRUE(table->fetch(7, 0, &gone)->isNull());

  XPDObj* added = w.newObject();
  PdfObject v;
  added->setValue(v.makeInt(42));
  PdfObject ref, fetched;
  // A new object has no number in the file yet: it is named by its origNum with generation -1, and
  // makeRef turns that into a direct link to the writer object.
  table->makeRef(added->origNum, -1, &ref);
  ASSERT_TRUE(ref.isXPDObj());
  EXPECT_EQ(ref.getXPDObj(), added);
  ref.fetch(table, &fetched);
  EXPECT_TRUE(fetched.isInt() && fetched.getInt() == 42);
  EXPECT_TRUE(table->fetch(added->origNum, -1, &fetched)->isInt());
  EXPECT_FALSE(w.isObjectFree(added->origNum, -1));
  // Copied now because removeObject deletes the object, after which added must not be read.
  int provisional = added->origNum;
  PdfObject addedRef;
  addedRef.makeXPDObj(added);
  EXPECT_EQ(w.removeObject(&addedRef), 1);  // a new object is taken out and deleted
  EXPECT_TRUE(w.isObjectFree(provisional, -1));

  std::string saved = saveToMemory(&w);
  EXPECT_NE(saved.find("0 0 1 rg 10 10 50 50 re f"), std::string::npos);
  table->writer = nullptr;
}

TEST(XTavroWriter, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TestTempDir dir;
  std::string sourcePath = dir.write("source.pdf", onePage());
  std::string target = dir.write("target.pdf", "old bytes");
  auto before = folderNames(dir.path());
  // The failing write moves from the first to later ones, so the save is broken off at different
  // depths. Every round opens a new writer, and failNthWrite(0) ends the fault before the folder
  // is read back.
  for (int n : {1, 2, 5, 12}) {
    XTavroWriter w;
    ASSERT_EQ(w.open(openPath(sourcePath)), 0);
    failNthWrite(n);
    EXPECT_EQ(w.writeToFile(target.c_str()), 10) << n;
    failNthWrite(0);
    EXPECT_EQ(readWholeFile(target), "old bytes") << n;
    EXPECT_EQ(folderNames(dir.path()), before) << n;
  }
  XTavroWriter w;
  ASSERT_EQ(w.open(openPath(sourcePath)), 0);
  // A target that cannot be created answers 1, apart from the 10 of a write that fails.
  EXPECT_EQ(w.writeToFile(dir.path("missing/folder/out.pdf").c_str()), 1);
  EXPECT_EQ(folderNames(dir.path()), before);
}

TEST(XTavroWriter, SavesOntoTheOpenSource) {
  TestTempDir dir;
  std::string path = dir.write("book.pdf", onePage());
  {
    // The document still reads from this path while it is being saved, so the old bytes must stay
    // readable until the new file is complete. The block ends the writer before the file is opened
    // again.
    XTavroWriter w;
    ASSERT_EQ(w.open(openPath(path)), 0);
    ASSERT_EQ(w.writeToFile(path.c_str()), 0);
  }
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"book.pdf"});
  std::unique_ptr<PdfDocument> reopened(openPath(path));
  EXPECT_TRUE(reopened->isOk());
  EXPECT_EQ(reopened->getNumPages(), 1);
}

// A stream whose data the file cuts short of its Length is written with the length it has.
TEST(XTavroWriter, AStreamCutShortIsWrittenWithItsTrueLength) {
  // A file cut inside its last stream: no table, so the engine rebuilds it by scanning.
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 8 0 R >>");
  f.trailer("/Root 1 0 R");
  // Length promises 5000 bytes, but only 300 follow and the file ends there.
  f.add("8 0 obj\n<< /Length 5000 >>\nstream\n");
  f.add(std::string(300, 'x'));
  TempFile source(f.data);
  ErrorCapture errors;
  XTavroWriter w;
  PdfDocument* doc = openPath(source.path);
  ASSERT_EQ(w.open(doc), 0);
  // saveToMemory is not used because it expects answer 0, and here a refusal is allowed too.
  XBuffer* out = new XBuffer(0, 4096);
  w.setOutput(out);
  int r = w.save();
  std::string saved((const char*)out->data, (size_t)out->length);
  ASSERT_TRUE(doc->isOk());
  // Two outcomes pass: a save with true lengths, or answer 10. A save that succeeds with a wrong
  // length does not.
  if (r == 0) {
    EXPECT_NE(saved.find("/Length 300>>"), std::string::npos) << saved;
    size_t at = saved.find("/Length ");
    // Checks every Length in the output against its data: for 300, the line end and endstream must
    // begin exactly 300 bytes after "stream\r\n". The 8 skips "/Length " in one place and
    // "stream\r\n" in the other.
    while (at != std::string::npos) {
      int announced = atoi(saved.c_str() + at + 8);
      size_t data = saved.find("stream\r\n", at) + 8;
      EXPECT_EQ(saved.compare(data + announced, 12, "\r\nendstream\n"), 0) << saved.substr(at, 40);
      at = saved.find("/Length ", at + 1);
    }
  } else {
    EXPECT_EQ(r, 10);
  }
}

namespace {

// The number of page 1's content stream.
int firstContentNum(PdfDocument* doc) {
  // Walks from the trailer to the first page; a missing or mistyped step leaves the later objects
  // empty and the answer 0.
  PdfObject root, pages, kids, page, contents;
  doc->getXRef()->trailer.getDict()->lookup("Root", &root);
  if (root.isDict()) root.getDict()->lookup("Pages", &pages);
  if (pages.isDict()) pages.getDict()->lookup("Kids", &kids);
  if (kids.isArray() && kids.getArray()->getLength() > 0) kids.getArray()->get(0, &page);
  // lookupRaw keeps the reference itself, whose number is wanted; lookup would follow it to the
  // stream. Contents given as an array therefore answers 0.
  if (page.isDict()) page.getDict()->lookupRaw("Contents", &contents);
  int num = contents.isRef() ? contents.getRefNum() : 0;
  for (PdfObject* o : {&root, &pages, &kids, &page, &contents}) o->release();
  return num;
}

// The first bytes of object num's stream data as they lie in the file.
std::string streamHead(const std::string& pdf, int num, size_t count) {
  // The leading line break keeps a search for object 4 from stopping at "14 0 obj".
  size_t at = pdf.find("\n" + std::to_string(num) + " 0 obj");
  if (at == std::string::npos) return "";
  at = pdf.find("stream", at);
  if (at == std::string::npos) return "";
  at += 6;
  // The data may follow LF or CR LF. With "stream" at 100, at is 106: after CR LF it becomes 107
  // and the data starts at 108; after a bare LF the data starts at 107.
  if (pdf.compare(at, 2, "\r\n") == 0) ++at;
  return pdf.substr(at + 1, count);
}

// The search resumes one character on, so overlapping matches count: "aa" occurs twice in "aaa".
// An empty text counts as 0, since it would match everywhere.
size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); !what.empty() && at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

}  // namespace

// A large stream of an encrypted document keeps its encrypted bytes where the output object's
// key is the one they were made with (AES-256 has one key for the file; RC4 one for each
// object number): deciphering and enciphering a gigabyte again took minutes. A copy under a
// new number is enciphered anew under RC4. qpdf reads every copy back as the data.
TEST(XTavroWriter, LargeEncryptedStreamsKeepTheirBytesWhereTheirKeyStays) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf is missing";
  std::string content;
  while (content.size() < 1500000) content += "0 0 1 rg 10 10 50 50 re f\n";  // past the in-memory size
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  f.stream(4, "", content);
  TestTempDir dir;
  std::string plain = dir.write("plain.pdf", f.finishClassic("/Root 1 0 R"));
  struct Case {
    const char* name;
    const char* qpdfKey;
    size_t copiesOfTheSourceBytes;  // the content stream, and the copy when its key is the same
  } cases[] = {{"aes256", "256", 2}, {"rc4", "128 --use-aes=n", 1}};
  for (const Case& c : cases) {
    std::string enc = dir.path(std::string(c.name) + ".pdf"),
                out = dir.path(std::string(c.name) + "-out.pdf");
    std::string report;
    // qpdf exits with 0 on success, 2 on errors and 3 on warnings, so the remainder by 3 lets
    // warnings pass. Stream compression is off because this repetitive text would otherwise shrink
    // far below the size under test.
    ASSERT_EQ(runCommandStatus("qpdf --allow-weak-crypto --compress-streams=n --encrypt u o " +
                                   std::string(c.qpdfKey) + " -- " + shellQuote(plain) + " " +
                                   shellQuote(enc) + " 2>&1",
                               &report) %
                  3,
              0)
        << report;
    createRefCountLock();
    PdfOpenOptions options;
    options.password = "u";
    PdfDocument* doc = new PdfDocument(new ByteString(enc.c_str()), options);
    ASSERT_TRUE(doc->isOk()) << c.name;
    // Looked up rather than taken as 4, because qpdf may renumber objects when it writes the
    // encrypted file.
    int num = firstContentNum(doc);
    ASSERT_GT(num, 0) << c.name;
    XTavroWriter w;
    ASSERT_EQ(w.open(doc), 0) << c.name;
    PdfObject stream;
    doc->getXRef()->fetch(num, 0, &stream);
    ASSERT_TRUE(stream.isStream()) << c.name;
    XPDObj* copy = w.newObject();
    // The value moves into the copy, so the source stream and the new object both lead to the same
    // encrypted bytes.
    copy->setValue(&stream);
    ASSERT_EQ(w.writeToFile(out.c_str()), 0) << c.name;
    // Under AES the first 16 of the 48 bytes are the random initialization vector, so data
    // enciphered again would not match this head.
    std::string head = streamHead(readWholeFile(enc), num, 48);
    ASSERT_EQ(head.size(), 48u) << c.name;
    EXPECT_EQ(occurrences(readWholeFile(out), head), c.copiesOfTheSourceBytes) << c.name;
    EXPECT_TRUE(runCommand("qpdf --password=u --check " + shellQuote(out) + " 2>&1", &report)) << report;
    // copy->num is read after the save because a new object gets its final number there.
    for (int n : {num, copy->num}) {
      std::string data = runAndCapture("qpdf --password=u --show-object=" + std::to_string(n) +
                                       " --filtered-stream-data " + shellQuote(out));
      EXPECT_TRUE(data == content) << c.name << " object " << n << ": " << data.size() << " bytes";
    }
  }
}
