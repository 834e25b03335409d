/*
 * Runs page edits, exports and the tree, annotation and form work beneath them on small generated
 * files, then inspects the result. The helpers write a fixture whose object numbers can be
 * computed, so a test can name a page or annotation by number. A test opens the file in an
 * EditSession, edits it through a PageComposer or directly through the updater, and checks the
 * objects in memory or in the saved file. Where qpdf, mutool or python3 are installed, they give a
 * second reading of the saved files, independent of the engine.
 */
#include "writer/compose/PageComposer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/StringHashMap.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/PdfPageAttrs.h"
#include "platform/os/File.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

// n pages that print "Page i", page i being 200 + 10 (i - 1) wide and 100 high, under one
// flat node (object 2). Page i's content is object 2i + 2, its dictionary 2i + 3; extras[i]
// adds entries to page i, resources[i] to its Resources; more objects follow from 2n + 4.
std::string numberedPdf(int n, std::map<int, std::string> extras = {},
                        const std::vector<std::string>& more = {}, std::map<int, std::string> resources = {},
                        const std::string& catalogEntries = "") {
  // With three pages the contents are objects 4, 6 and 8, the page dictionaries 5, 7 and 9, and
  // more[0] is object 10. Tests rely on these numbers, so a change to the scheme breaks references
  // written into their fixtures.
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
  std::string kids;
  for (int i = 1; i <= n; ++i) kids += std::to_string(2 * i + 3) + " 0 R ";
  f.object(2, "<< /Type /Pages /Count " + std::to_string(n) + " /Kids [" + kids + "] >>");
  f.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 1; i <= n; ++i) {
    f.stream(2 * i + 2, "", "BT /F1 24 Tf 20 40 Td (Page " + std::to_string(i) + ") Tj ET");
    // Indexing the maps adds an empty string for a page they do not name, which is why they are
    // taken by value. The width differs from page to page, so a page can be told by its size even
    // when it has no text.
    f.object(2 * i + 3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(200 + 10 * (i - 1)) +
                            " 100] /Contents " + std::to_string(2 * i + 2) +
                            " 0 R /Resources << /Font << /F1 3 0 R >> " + resources[i] + " >> " + extras[i] +
                            " >>");
  }
  for (size_t k = 0; k < more.size(); ++k) f.object(2 * n + 4 + (int)k, more[k]);
  return f.finishClassic("/Root 1 0 R");
}

std::string writeFixture(const std::string& name, const std::string& data) {
  std::string path = tempFile(name);
  writeWholeFile(path, data);
  return path;
}

// The text mutool finds on each page, trimmed ("" for a blank page).
std::vector<std::string> pageTexts(const std::string& path) {
  std::string out;
  EXPECT_TRUE(runCommand("mutool draw -q -F txt -o - " + shellQuote(path) + " 2>/dev/null", &out));
  std::vector<std::string> pages;
  size_t at = 0, ff;
  // mutool ends the text of a page with a form feed, so a blank page still gives an entry and the
  // list has one item per page. Anything after the last form feed is dropped.
  while ((ff = out.find('\f', at)) != std::string::npos) {
    std::string t = out.substr(at, ff - at);
    // For a blank page the search finds nothing and the whole string is erased. The next line then
    // works on an empty string, where npos + 1 is 0, which is harmless.
    t.erase(0, t.find_first_not_of(" \n\r"));
    t.erase(t.find_last_not_of(" \n\r") + 1);
    pages.push_back(t);
    at = ff + 1;
  }
  return pages;
}

// What a Python script says of files read through qpdf --json (objects and trailer; the
// script's load(path) gives them as a dictionary keyed "N G R" and "trailer", get(objects, v)
// resolves a reference). Empty output means the script found nothing wrong; without python3
// or qpdf the check is left out and "" returned.
std::string qpdfJsonCheck(const std::string& script, const std::string& args) {
  // A missing tool gives the same empty answer as a check that passed, so tests using this must
  // not depend on it alone.
  if (!haveTool("qpdf") || !haveTool("python3")) return "";
  std::string file = tempFile("qpdf-json-check.py");
  // The shared helpers go in front of the test's script. qpdf names objects "obj:N G R", and
  // key[4:] cuts the first four characters so that keys match the references found in values. For
  // a stream only the dictionary is kept.
  writeWholeFile(file, std::string(R"PY(
import json, subprocess, sys
def load(path):
    out = subprocess.run(['qpdf', '--json', '--json-stream-data=none', path], capture_output=True).stdout
    objects = {}
    for key, value in json.loads(out)['qpdf'][1].items():
        body = value.get('value', value.get('stream', {}).get('dict'))
        objects['trailer' if key == 'trailer' else key[4:]] = body
    return objects
def get(objects, v):
    return objects.get(v) if isinstance(v, str) and v.endswith(' R') else v
)PY") + script);
  std::string out;
  // Error output is captured with the rest, so a Python exception produces text and fails a test
  // that expects an empty answer.
  runCommandStatus("python3 " + shellQuote(file) + " " + args + " 2>&1", &out);
  return out;
}

// Asks for both a zero exit status and a report without warnings, since a file that was repaired
// while being read is not good enough here. Does nothing when qpdf is missing.
void expectQpdfClean(const std::string& path) {
  if (!haveTool("qpdf")) return;
  std::string report;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(path) + " 2>&1", &report), 0) << report;
  EXPECT_EQ(report.find("WARNING"), std::string::npos) << report;
}

// A file whose streams (number -> content) are plain objects and whose other objects are
// packed into one object stream, under a cross-reference stream.
std::string packedPdf(const std::map<int, std::string>& objects, const std::map<int, std::string>& streams) {
  // Streams cannot be stored inside an object stream, so they are written first as ordinary
  // objects. The map of other objects must not be empty, because its last key is read below.
  PdfFixture f;
  for (const auto& [num, content] : streams) f.stream(num, "", content);
  // The two extra streams take the numbers after the highest one in use: if that is 13, the pack
  // is object 14 and the cross-reference stream object 15.
  int last = std::max(objects.rbegin()->first, streams.empty() ? 0 : streams.rbegin()->first);
  const int packNum = last + 1, xrefNum = last + 2;
  std::string head, body;
  std::map<int, int> index;
  for (const auto& [num, text] : objects) {
    // The right side is evaluated before the left one adds the key, as C++17 guarantees, so the
    // first object gets index 0 and not 1.
    index[num] = (int)index.size();
    // The pack opens with pairs of object number and offset, the offset counting from the first
    // object's text. That is why the length of head is later written as First.
    head += std::to_string(num) + " " + std::to_string(body.size()) + " ";
    body += text + "\n";
  }
  f.stream(packNum,
           "/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " + std::to_string(head.size()),
           head + body);
  std::vector<PdfFixture::XEntry> entries = {{0, 0, 65535}};
  // A packed object gets type 2 with the pack's number and its index there, a plain one type 1
  // with its file offset, and a number nobody uses type 0, which is free. A gap in the numbering
  // therefore stays valid.
  for (int num = 1; num < xrefNum; ++num) {
    if (index.count(num))
      entries.push_back({2, packNum, index[num]});
    else if (f.offsets.count(num))
      entries.push_back({1, f.offsets[num], 0});
    else
      entries.push_back({0, 0, 0});
  }
  // The table has to list the stream that holds it. That stream is written next, so its offset is
  // the present size of the file.
  entries.push_back({1, f.size(), 0});
  // Bytes per field, which must agree with the W array in the dictionary below: 1 for the type, 4
  // for an offset or pack number and 2 for an index or generation, enough for 65535.
  const int w[3] = {1, 4, 2};
  const int at =
      f.stream(xrefNum, "/Type /XRef /Size " + std::to_string(xrefNum + 1) + " /W [1 4 2] /Root 1 0 R",
               PdfFixture::xrefStreamData(entries, w));
  f.startxref(at);
  return f.data;
}

// True when the writer has taken an existing object over for change. Tests use it to show that an
// edit with no effect left the object alone; an object the writer has no entry for counts as not
// held.
bool held(EditSession& s, int num) {
  XPDObj* o = s.writer->findObject(num, 0, s.doc, false);
  return o && o->state == xpdObjHeld;
}

bool havePeers() { return haveTool("mutool") && haveTool("qpdf"); }

// The value in PDF-like syntax, for failure messages.
std::string dictText(PdfObject* v) {
  std::string s;
  // printTo writes to a FILE, so the text makes a detour through a temporary file. If none can be
  // made the result is empty, which costs a failure message its detail and nothing more.
  FILE* f = tmpfile();
  if (!f) return s;
  v->printTo(f);
  rewind(f);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// The length is checked even without qpdf. With it, the embedded table's offsets are tested too,
// since qpdf warns when they miss their objects.
TEST(PageComposer, SkeletonIsACompleteFile) {
  std::string path = writeFixture("skeleton.pdf", PageComposer::skeleton());
  EXPECT_EQ(PageComposer::skeleton().size(), 719u);
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf is missing";
  expectQpdfClean(path);
}

TEST(PageComposer, RotationIsBroughtToQuarterTurns) {
  std::string path = writeFixture("rotate.pdf", numberedPdf(2));
  struct Case {
    int requested, expected;
  } cases[] = {{-90, 270}, {45, 0}, {450, 90}, {-450, 270}, {180, 180}, {-1, 270}, {359, 270}};
  for (const Case& c : cases) {
    // A new session for each case, so each starts from the file's unrotated page and no result
    // depends on the case before.
    EditSession s(path);
    PageComposer composer(s.updater.get(), 0);
    EXPECT_EQ(composer.rotatePage(2, c.requested), 1);
    // Both places are checked: the page as loaded, which a viewer draws from, and the dictionary
    // that will be saved.
    EXPECT_EQ(s.doc->getCatalog()->getPage(2)->getRotate(), c.expected) << c.requested;
    PdfRef ref;
    PdfObject page = s.page(2, &ref), rotate;
    // For a request of 45 the page already has the resulting rotation 0, so no Rotate entry is
    // written. A missing entry is therefore read as 0.
    EXPECT_EQ(page.getDict()->lookup("Rotate", &rotate)->isInt() ? rotate.getInt() : 0, c.expected);
    rotate.release();
    page.release();
  }
  // Setting the rotation a page has leaves the page object alone.
  EditSession s(path);
  PageComposer composer(s.updater.get(), 0);
  EXPECT_EQ(composer.rotatePage(1, 360), 1);
  // 360 comes down to 0, which page 1 already has. Object 5 is its dictionary and must not have
  // been taken over by the writer.
  EXPECT_FALSE(held(s, 5));
}

TEST(PageComposer, EditsOfAnOpenDocumentAreSavedIncrementally) {
  if (!havePeers()) GTEST_SKIP() << "mutool or qpdf is missing";
  std::string three = writeFixture("three.pdf", numberedPdf(3));
  std::string six = writeFixture("six.pdf", numberedPdf(6));
  // One edit of the three-page file with its expected return value. The texts show which page
  // stands where; the widths do so for blank pages too, which have no text.
  struct Case {
    const char* name;
    std::function<int(PageComposer&)> edit;
    int result;
    std::vector<std::string> texts;
    std::vector<int> widths;
  } cases[] = {
      {"delete", [](PageComposer& c) { return c.deletePage(2); }, 1, {"Page 1", "Page 3"}, {200, 220}},
      {"blank first",
       [](PageComposer& c) { return c.insertBlankPage(0); },
       1,
       {"", "Page 1", "Page 2", "Page 3"},
       {200, 200, 210, 220}},
      {"blank after 2",
       [](PageComposer& c) { return c.insertBlankPage(2); },
       1,
       {"Page 1", "Page 2", "", "Page 3"},
       {200, 210, 210, 220}},
      {"move first to last",
       [](PageComposer& c) { return c.movePage(1, 3); },
       1,
       {"Page 2", "Page 3", "Page 1"},
       {210, 220, 200}},
      {"move last to front",
       [](PageComposer& c) { return c.movePage(3, 0); },
       1,
       {"Page 3", "Page 1", "Page 2"},
       {220, 200, 210}},
      {"move onto itself", [](PageComposer& c) { return c.movePage(3, 2); }, 0, {}, {}},
      {"copy",
       [](PageComposer& c) { return c.copyPage(1, 3); },
       1,
       {"Page 1", "Page 2", "Page 3", "Page 1"},
       {200, 210, 220, 200}},
      {"insert ranges",
       [&six](PageComposer& c) {
         // 5 to 0 means page 5 to the last, so pages 5, 6 and then 2 of the six-page file go
         // behind page 1. Their widths 240, 250 and 210 then stand between 200 and the target's
         // own 210.
         std::vector<int> ranges = {5, 0, 2, 2};
         return c.insertPagesFromFile(1, six.c_str(), &ranges);
       },
       1,
       {"Page 1", "Page 5", "Page 6", "Page 2", "Page 2", "Page 3"},
       {200, 240, 250, 210, 210, 220}},
      {"insert all first",
       [&three](PageComposer& c) { return c.insertPagesFromFile(0, three.c_str(), nullptr); },
       1,
       {"Page 1", "Page 2", "Page 3", "Page 1", "Page 2", "Page 3"},
       {200, 210, 220, 200, 210, 220}},
      {"insert missing file",
       [](PageComposer& c) { return c.insertPagesFromFile(1, "/nonexistent.pdf", nullptr); },
       0,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = tempFile("edit.pdf");
    // Every case starts from a new copy, because the save below writes the edit into the same
    // file.
    writeWholeFile(path, readWholeFile(three));
    {
      EditSession s(path);
      PageComposer composer(s.updater.get(), 0);
      ASSERT_EQ(c.edit(composer), c.result);
      // A refused edit must leave the three pages in place. There is nothing to save, so the case
      // ends here.
      if (c.result == 0) {
        EXPECT_EQ(s.doc->getNumPages(), 3);
        continue;
      }
      // Saving is the last step inside this block. The session closes before the other programs
      // and the second session open the file.
      ASSERT_EQ(s.updater->saveUpdateInfo(path.c_str(), 1), 1);
    }
    expectQpdfClean(path);
    EXPECT_EQ(pageTexts(path), c.texts);
    EditSession reopened(path);
    ASSERT_EQ(reopened.doc->getNumPages(), (int)c.widths.size());
    // Page 1 is 200 wide, page 2 is 210 and page 3 is 220. A blank page behind page 2 takes that
    // page's 210, and one at the front takes the first page's 200.
    for (size_t i = 0; i < c.widths.size(); ++i)
      EXPECT_EQ(reopened.doc->getCatalog()->getPage((int)i + 1)->getMediaBox()[2], c.widths[i]) << i;
  }
}

// Page 2 (object 7, packed in an object stream) is named by a named destination, an entry of
// the catalog's Dests, an outline item and a link on page 1. After the page is deleted and the
// file saved, none of them names a free object, and they are kept as they were.
TEST(PageComposer, DeletedPageLeavesNoReferenceToAFreeObject) {
  // The fixture names object 7 in four ways, from the catalog, an outline item, a name tree and a
  // link, so that each kind of reference meets the deleted page.
  if (!havePeers()) GTEST_SKIP() << "mutool or qpdf is missing";
  std::map<int, std::string> objects = {
      {1,
       "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /Names << /Dests 12 0 R >> /Dests << /two [7 0 R "
       "/Fit] >> >>"},
      {2, "<< /Type /Pages /Count 3 /Kids [5 0 R 7 0 R 9 0 R] >>"},
      {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
      {10, "<< /Type /Outlines /First 11 0 R /Last 11 0 R /Count 1 >>"},
      {11, "<< /Title (Two) /Parent 10 0 R /Dest [7 0 R /Fit] >>"},
      {12, "<< /Names [(two) [7 0 R /XYZ 0 100 0]] >>"},
      {13, "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest [7 0 R /Fit] >>"}};
  std::map<int, std::string> streams;
  // Contents become objects 4, 6 and 8 and pages 5, 7 and 9, the same numbers as in numberedPdf.
  // Page 1 alone carries the link, object 13.
  for (int i = 1; i <= 3; ++i) {
    streams[2 * i + 2] = "BT /F1 24 Tf 20 40 Td (Page " + std::to_string(i) + ") Tj ET";
    objects[2 * i + 3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " +
                         std::to_string(2 * i + 2) + " 0 R /Resources << /Font << /F1 3 0 R >> >>" +
                         (i == 1 ? " /Annots [13 0 R]" : "") + " >>";
  }
  const std::string path = writeFixture("deleted-target.pdf", packedPdf(objects, streams));
  // Checked before the edit as well, so that a complaint afterwards must come from the deletion
  // and its save.
  expectQpdfClean(path);
  {
    EditSession s(path);
    PageComposer composer(s.updater.get(), 0);
    ASSERT_EQ(composer.deletePage(2), 1);
    ASSERT_EQ(s.updater->saveUpdateInfo(path.c_str(), 1), 1);
  }
  expectQpdfClean(path);
  EXPECT_EQ(pageTexts(path), (std::vector<std::string>{"Page 1", "Page 3"}));
  EditSession reopened(path);
  ASSERT_EQ(reopened.doc->getNumPages(), 2);
  // The page's number must still resolve, now to null, for the destinations that go on naming it.
  PdfObject page = reopened.fetch(7);
  EXPECT_TRUE(page.isNull()) << dictText(&page);
  page.release();
  // These are the catalog, the outline item, the name tree and the link. Deleting a page does not
  // search for references to it, so all four must survive as dictionaries.
  for (int num : {1, 11, 12, 13}) {
    PdfObject kept = reopened.fetch(num);
    EXPECT_TRUE(kept.isDict()) << num;
    kept.release();
  }
}

TEST(PageComposer, OnlyPageIsNotDeleted) {
  std::string path = writeFixture("one.pdf", numberedPdf(1));
  EditSession s(path);
  PageComposer composer(s.updater.get(), 0);
  // The composer refuses when fewer than two pages exist, because a page tree needs at least one
  // page to show.
  EXPECT_EQ(composer.deletePage(1), 0);
  EXPECT_EQ(s.doc->getNumPages(), 1);
}

TEST(PageComposer, CopiedPageHasItsOwnContentsAndAnnotations) {
  if (!havePeers()) GTEST_SKIP() << "mutool or qpdf is missing";
  // Page 1 carries a square annotation; object 8 is it.
  std::string path = writeFixture(
      "copy.pdf",
      numberedPdf(2, {{1, "/Annots [8 0 R]"}},
                  {"<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] /C [1 0 0] /P 5 0 R >>"}));
  {
    EditSession s(path);
    PageComposer composer(s.updater.get(), 0);
    // The copy goes directly behind its source, so it becomes page 2 and the old page 2 becomes
    // page 3.
    ASSERT_EQ(composer.copyPage(1, 1), 1);
    // Text is added to the copy alone. If both pages still used one content stream, it would show
    // up on page 1 as well.
    ASSERT_NE(s.append(2, "BT /F1 12 Tf 20 10 Td (added) Tj ET\n"), nullptr);
    ASSERT_EQ(s.updater->saveUpdateInfo(path.c_str(), 1), 1);
  }
  expectQpdfClean(path);
  std::vector<std::string> texts = pageTexts(path);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Page 1");
  EXPECT_NE(texts[1].find("added"), std::string::npos) << texts[1];
  EditSession s(path);
  // The saved file is read again to compare the two pages' references, not just what they draw.
  PdfRef first, second;
  PdfObject p1 = s.page(1, &first), p2 = s.page(2, &second), c1, c2, a1, a2, i1, i2, pOf2;
  p1.getDict()->lookupRaw("Contents", &c1);
  p2.getDict()->lookupRaw("Contents", &c2);
  EXPECT_NE(dictText(&c1), dictText(&c2));
  ASSERT_TRUE(p1.getDict()->lookup("Annots", &a1)->isArray());
  ASSERT_TRUE(p2.getDict()->lookup("Annots", &a2)->isArray());
  a1.getArray()->getRaw(0, &i1);
  a2.getArray()->getRaw(0, &i2);
  // Two different numbers mean that the annotation was duplicated. With a shared one, editing it
  // on the copy would change the source page too.
  EXPECT_NE(i1.getRefNum(), i2.getRefNum());
  PdfObject copied;
  i2.fetch(s.table(), &copied);
  ASSERT_TRUE(copied.isDict());
  // P names the page an annotation belongs to. The source's says object 5, and the duplicate must
  // name the new page instead.
  ASSERT_TRUE(copied.getDict()->lookupRaw("P", &pOf2)->isRef());
  EXPECT_EQ(pOf2.getRefNum(), second.num);
  for (PdfObject* o : {&p1, &p2, &c1, &c2, &a1, &a2, &i1, &i2, &pOf2, &copied}) o->release();
}

TEST(PageComposer, ExportWritesTheChosenPagesIntoANewFile) {
  if (!havePeers()) GTEST_SKIP() << "mutool or qpdf is missing";
  std::string path = writeFixture("export-src.pdf", numberedPdf(6));
  // With 6 pages, {2, 3, 5, 0} gives 2, 3, 5 and 6. In {4, 2, 1, 1} the reversed pair drops out
  // and page 1 is left, while {4, 2} alone chooses nothing. {0, 2} begins at page 1, and {6, 99}
  // ends at page 6.
  struct Case {
    std::vector<int> ranges;
    std::vector<std::string> texts;  // empty: nothing chosen, no file
  } cases[] = {
      {{2, 3, 5, 0}, {"Page 2", "Page 3", "Page 5", "Page 6"}},
      {{4, 2, 1, 1}, {"Page 1"}},
      {{4, 2}, {}},
      {{0, 2}, {"Page 1", "Page 2"}},
      {{6, 99}, {"Page 6"}},
  };
  for (const Case& c : cases) {
    EditSession s(path);
    PageComposer composer(s.updater.get(), 0);
    std::string out = tempFile("exported.pdf");
    // The cases share one output name, so the file of the case before is removed. Otherwise it
    // would hide a failed export, or look like a file made for an empty choice.
    remove(out.c_str());
    int result = composer.extractPages(&c.ranges, out.c_str());
    if (c.texts.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_FALSE(osFileStatus(out.c_str(), nullptr, nullptr));
      continue;
    }
    ASSERT_EQ(result, 1);
    expectQpdfClean(out);
    EXPECT_EQ(pageTexts(out), c.texts);
    // The new file's dates are set and both identifiers are one fresh value.
    std::string data = readWholeFile(out);
    // This is the date written into the skeleton. Finding it here would mean that the new
    // document's dates had not been replaced.
    EXPECT_EQ(data.find("20110807152334"), std::string::npos);
    EXPECT_NE(data.find("/CreationDate"), std::string::npos);
    size_t id = data.rfind("/ID[<");
    ASSERT_NE(id, std::string::npos);
    // The first identifier starts 5 characters after the match. Its 32 digits and the two brackets
    // between the values put the second at 5 + 32 + 2 = 39.
    EXPECT_EQ(data.substr(id + 5, 32), data.substr(id + 39, 32));
    // The digits are the skeleton's own, which an exported file must not carry.
    EXPECT_NE(data.substr(id + 5, 32), "4B415649524F534B454C45544F4E3031");
  }
}

TEST(PageComposer, ExportWithoutAPathAnswersAStreamHandle) {
  std::string path = writeFixture("export-stream.pdf", numberedPdf(3));
  EditSession s(path);
  PageComposer composer(s.updater.get(), 0);
  std::vector<int> ranges = {2, 2};
  int handle = composer.extractPages(&ranges, nullptr);
  // A handle is 1000 or more, which keeps it apart from 0 for failure and from the 1 that an
  // export to a path returns.
  ASSERT_GE(handle, 1000);
  // Taking the stream hands it to the test, which deletes it. It must start with the file header,
  // so the export has to rewind it after writing.
  Stream* made = (Stream*)s.updater->takeEncoder(handle);
  ASSERT_NE(made, nullptr);
  std::string bytes = decoded(made);
  delete made;
  EXPECT_EQ(bytes.compare(0, 8, "%PDF-1.4"), 0);
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
}

TEST(PageComposer, SharedFormIsCopiedOnceAndOtherPagesStayBehind) {
  // Pages 1 and 2 both hold form 12 and page 1 names page 2 in a link's destination.
  std::string form = "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream";
  // With four pages the extra objects begin at 2 * 4 + 4 = 12, so the form is object 12 and this
  // link is 13. The destination 7 0 R is page 2.
  std::string link = "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /Dest [7 0 R /Fit] >>";
  std::string path = writeFixture(
      "shared.pdf", numberedPdf(4, {{1, "/Annots [13 0 R]"}}, {form, link},
                                {{1, "/XObject << /Fm 12 0 R >>"}, {2, "/XObject << /Fm 12 0 R >>"}}));
  EditSession s(path);
  PageComposer composer(s.updater.get(), 0);
  std::string out = tempFile("shared-out.pdf");
  std::vector<int> ranges = {1, 2};
  ASSERT_EQ(composer.extractPages(&ranges, out.c_str()), 1);
  std::string data = readWholeFile(out);
  // Counts the places where the text is not followed by notNext. With 's' a search for
  // "/Type/Page" passes over "/Type/Pages"; with 0 nothing is passed over. The spacing is that of
  // the full writer's output, not of the fixture.
  auto count = [&](const std::string& what, char notNext) {
    int n = 0;
    for (size_t at = data.find(what); at != std::string::npos; at = data.find(what, at + 1))
      n += at + what.size() < data.size() && data[at + what.size()] != notNext ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count("/Type/Page", 's'), 2) << data;
  EXPECT_EQ(count("/Subtype/Form", 0), 1) << data;
  // Now page 2 is not chosen, although the link on page 1 names it. It must not be pulled in
  // through that destination, so one page is expected.
  ranges = {1, 1};
  ASSERT_EQ(composer.extractPages(&ranges, out.c_str()), 1);
  data = readWholeFile(out);
  EXPECT_EQ(count("/Type/Page", 's'), 1) << data;
  EXPECT_EQ(count("/Subtype/Form", 0), 1) << data;
}

TEST(PageComposer, ExportHoldsEachObjectThePagesReachOnce) {
  // Pages 1 and 2 share one Resources dictionary (fonts 8 and 9, form 12); page 3 has its own
  // with font 8 and font 10, which shares descriptor 11 and widths 17 with font 9. Page 1's
  // Annots is a direct array holding a link to page 2.
  PdfFixture f;
  // The pages inherit their MediaBox from the tree node, and the resources, fonts and form are
  // indirect objects. Copying page by page without remembering what was already copied would write
  // the shared ones twice.
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Count 3 /Kids [5 0 R 6 0 R 7 0 R] /MediaBox [0 0 200 100] >>");
  f.object(3, "<< /Font << /F1 8 0 R /F2 9 0 R >> /XObject << /Fm 12 0 R >> >>");
  f.object(5, "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents 13 0 R /Annots [16 0 R] >>");
  f.object(6, "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents 14 0 R >>");
  f.object(7,
           "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 8 0 R /F2 10 0 R >> >> "
           "/Contents 15 0 R >>");
  f.object(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int n : {9, 10})
    f.object(n,
             "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 32 "
             "/Widths 17 0 R /FontDescriptor 11 0 R >>");
  f.object(11,
           "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [0 0 1000 1000] "
           "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>");
  f.stream(12, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");
  for (int i = 1; i <= 3; ++i)
    f.stream(12 + i, "", "BT /F1 24 Tf 20 40 Td (Page " + std::to_string(i) + ") Tj ET /Fm Do");
  f.object(16, "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /Dest [6 0 R /Fit] >>");
  f.object(17, "[500]");
  std::string path = writeFixture("reach.pdf", f.finishClassic("/Root 1 0 R"));
  // All three pages reach 14 objects: 3 pages, 3 contents, the shared Resources, 3 fonts, the
  // descriptor, the widths, the form and the link. Pages 1 and 2 alone leave out a page, a font
  // and a content stream, which makes 11.
  struct Case {
    std::vector<int> ranges;
    int objects;  // what the pages reach, then the new catalog, page tree and information
  } cases[] = {
      {{1, 0}, 14 + 3}, {{1, 2}, 11 + 3},  // page 3, its font 10 and content 15 stay behind
  };
  for (const Case& c : cases) {
    EditSession s(path);
    PageComposer composer(s.updater.get(), 0);
    std::string out = tempFile("reach-out.pdf");
    ASSERT_EQ(composer.extractPages(&c.ranges, out.c_str()), 1);
    expectQpdfClean(out);
    // The output is opened as an ordinary document, so the count below is of what a reader finds
    // in the file, not of what the writer held in memory.
    PdfDocument made(new ByteString(out.c_str()), nullptr);
    ASSERT_TRUE(made.isOk());
    CrossRefTable* xref = made.getXRef();
    int objects = 0;
    // Entry 0 is the head of the free list and is left out. An object copied twice, or one left
    // over from the skeleton's own page, would raise the count.
    for (int i = 1; i < xref->size; ++i) objects += xref->getEntry(i)->type != xrefEntryFree ? 1 : 0;
    EXPECT_EQ(objects, c.objects) << readWholeFile(out);
    // The shared Resources stays one object and the list of links stays inside its page.
    PdfObject first, other, r1, r2, list;
    xref->fetch(made.getCatalog()->getPageRef(1)->num, made.getCatalog()->getPageRef(1)->gen, &first);
    xref->fetch(made.getCatalog()->getPageRef(2)->num, made.getCatalog()->getPageRef(2)->gen, &other);
    ASSERT_TRUE(first.isDict() && other.isDict());
    ASSERT_TRUE(first.getDict()->lookupRaw("Resources", &r1)->isRef()) << dictText(&first);
    ASSERT_TRUE(other.getDict()->lookupRaw("Resources", &r2)->isRef()) << dictText(&other);
    // Both pages must refer to one Resources object, as they do in the source.
    EXPECT_EQ(r1.getRefNum(), r2.getRefNum());
    EXPECT_TRUE(first.getDict()->lookupRaw("Annots", &list)->isArray()) << dictText(&first);
    list.release();
    first.release();
    other.release();
    // The link still leads to the copy of page 2, from the list inside page 1.
    PdfObject annots, link, dest, target;
    ASSERT_TRUE(made.getCatalog()->getPage(1));
    made.getCatalog()->getPage(1)->getAnnots()->copyTo(&annots);
    ASSERT_TRUE(annots.isArray());
    ASSERT_EQ(annots.getArray()->getLength(), 1);
    annots.getArray()->get(0, &link);
    ASSERT_TRUE(link.isDict());
    ASSERT_TRUE(link.getDict()->lookup("Dest", &dest)->isArray());
    // Read raw, because the reference itself is wanted and not the page it leads to. It has to
    // carry the number that page 2 has in the new file.
    dest.getArray()->getRaw(0, &target);
    ASSERT_TRUE(target.isRef());
    PdfRef* second = made.getCatalog()->getPageRef(2);
    EXPECT_EQ(target.getRefNum(), second->num);
    annots.release();
    link.release();
    dest.release();
  }
}

TEST(PageComposer, FlatTreeOfManyPagesIsRebuiltIntoBalancedNodes) {
  struct Case {
    int pages;
    std::vector<int> nodeCounts;  // Count of the root's kids; empty: left as it was
  } cases[] = {{250, {100, 100, 50}}, {20, {}}};
  for (const Case& c : cases) {
    std::string path = writeFixture("tree.pdf", numberedPdf(c.pages));
    EditSession s(path);
    // 250 pages go into 25 leaves of 10, and at most ten leaves share a node: 10, 10 and 5 leaves,
    // so nodes of 100, 100 and 50 pages. A flat tree of 20 is small enough to be left alone.
    ASSERT_EQ(s.updater->rebuildPageTree(), 1);
    XPDObj* root = s.writer->findObject(2, 0, s.doc, false);
    if (c.nodeCounts.empty()) {
      // Object 2 is the flat root node. If it is not held, the rebuild did not write to it.
      EXPECT_FALSE(held(s, 2));
      continue;
    }
    ASSERT_NE(root, nullptr);
    PdfObject kids, count;
    ASSERT_TRUE(root->value->getDict()->lookup("Kids", &kids)->isArray());
    // The root keeps its object number and its total; only the levels beneath it are new.
    EXPECT_EQ(root->value->getDict()->lookup("Count", &count)->getInt(), c.pages);
    ASSERT_EQ(kids.getArray()->getLength(), (int)c.nodeCounts.size());
    int page = 0;
    for (int i = 0; i < kids.getArray()->getLength(); ++i) {
      PdfObject node, n, leaves;
      kids.getArray()->get(i, &node);
      EXPECT_EQ(node.getDict()->lookup("Count", &n)->getInt(), c.nodeCounts[i]);
      node.getDict()->lookup("Kids", &leaves);
      // Walks down to the pages in order. The variable page runs on across leaves and nodes, so a
      // page lost, repeated or swapped anywhere shows up as a wrong number.
      for (int j = 0; j < leaves.getArray()->getLength(); ++j) {
        PdfObject leaf, lc, pages;
        leaves.getArray()->get(j, &leaf);
        EXPECT_EQ(leaf.getDict()->lookup("Count", &lc)->getInt(), 10);
        leaf.getDict()->lookup("Kids", &pages);
        for (int k = 0; k < pages.getArray()->getLength(); ++k) {
          PdfObject ref;
          pages.getArray()->getRaw(k, &ref);
          PdfRef r;
          ASSERT_TRUE(ref.getSourceRef(&r));
          // The counter goes up before use, so the first page is expected as object 5, the second
          // as 7 and the last, page 250, as 503.
          EXPECT_EQ(r.num, 2 * ++page + 3);
          ref.release();
        }
        for (PdfObject* o : {&leaf, &lc, &pages}) o->release();
      }
      for (PdfObject* o : {&node, &n, &leaves}) o->release();
    }
    EXPECT_EQ(page, c.pages);
    kids.release();
    count.release();
    // The pages read from the new tree keep their boxes.
    for (int n = 1; n <= c.pages; n += 37)
      EXPECT_EQ(s.doc->getCatalog()->getPage(n)->getMediaBox()[2], 200 + 10 * (n - 1));
    // And so does the saved file as qpdf reads it: the nodes, the 10-page leaves, the page
    // order and each page's effective boxes, rotation and resources.
    std::string saved = tempFile("tree-saved.pdf");
    // Saved under another name, so that the source stays as it was for the comparison.
    ASSERT_EQ(s.updater->saveUpdateInfo(saved.c_str(), 1), 1);
    expectQpdfClean(saved);
    // The script compares both files page by page. effective climbs through the parents for the
    // keys a page may inherit, at most 64 levels so that a loop ends. Boxes are compared as
    // numbers, so 100 and 100.0 are equal, and a missing CropBox counts as the MediaBox. The last
    // argument holds the expected node counts.
    EXPECT_EQ(qpdfJsonCheck(R"PY(
saved, source = load(sys.argv[1]), load(sys.argv[2])
def tree(objects):
    root = get(objects, get(objects, objects['trailer']['/Root'])['/Pages'])
    return root, [get(objects, k) for k in root['/Kids']]
def pages(objects, node, depth=0):
    for k in node['/Kids']:
        kid = get(objects, k)
        if kid.get('/Type') == '/Pages':
            yield from pages(objects, kid, depth + 1)
        else:
            yield k, kid
def effective(objects, page):
    found, node, seen = {}, page, 0
    while node is not None and seen < 64:
        for key in ('/MediaBox', '/CropBox', '/Rotate', '/Resources'):
            if key in node and key not in found:
                found[key] = get(objects, node[key])
        node, seen = get(objects, node.get('/Parent')), seen + 1
    found['/MediaBox'] = [float(x) for x in found['/MediaBox']]
    found['/CropBox'] = [float(x) for x in found.get('/CropBox', found['/MediaBox'])]
    found.setdefault('/Rotate', 0)
    return found
root, nodes = tree(saved)
counts = [n['/Count'] for n in nodes]
if counts != [int(c) for c in sys.argv[3].split(',')]:
    print('node counts', counts)
for n in nodes:
    for leaf in (get(saved, k) for k in n['/Kids']):
        if leaf['/Count'] != 10 or len(leaf['/Kids']) != 10:
            print('a leaf of', leaf['/Count'])
new, old = list(pages(saved, root)), list(pages(source, tree(source)[0]))
if [r for r, _ in new] != [r for r, _ in old]:
    print('page order differs')
differ = [r for (r, a), (_, b) in zip(new, old) if effective(saved, a) != effective(source, b)]
if differ:
    print('pages whose effective attributes differ:', differ[:3])
)PY",
                            shellQuote(saved) + " " + shellQuote(path) + " 100,100,50"),
              "");
  }
}

TEST(PageComposer, RemovingTheOnlyPageOfALeafRemovesTheLeaf) {
  // Node 3 holds page 5 alone, and node 4 holds pages 6 and 7. Taking out page 1 empties node 3,
  // which should leave the tree with it, because a node without pages serves no purpose.
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R] >>");
  f.object(3, "<< /Type /Pages /Parent 2 0 R /Count 1 /Kids [5 0 R] >>");
  f.object(4, "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [6 0 R 7 0 R] >>");
  for (int n : {5, 6, 7})
    f.object(n,
             "<< /Type /Page /Parent " + std::string(n == 5 ? "3" : "4") + " 0 R /MediaBox [0 0 10 10] >>");
  std::string path = writeFixture("leaf.pdf", f.finishClassic("/Root 1 0 R"));
  EditSession s(path);
  // The updater is called directly, so this tests the tree edit without the null object that
  // deletePage puts in the page's place.
  ASSERT_EQ(s.updater->removePageRef(1), 1);
  EXPECT_EQ(s.doc->getNumPages(), 2);
  PdfObject root = s.fetch(2), kids, count;
  // The total has to go from 3 to 2 in the root as well, one level above the node that lost the
  // page.
  EXPECT_EQ(root.getDict()->lookup("Count", &count)->getInt(), 2);
  ASSERT_TRUE(root.getDict()->lookup("Kids", &kids)->isArray());
  ASSERT_EQ(kids.getArray()->getLength(), 1);
  PdfObject only;
  kids.getArray()->getRaw(0, &only);
  PdfRef r;
  ASSERT_TRUE(only.getSourceRef(&r));
  // Of the root's two kids the one left must be node 4; a count of one would not show that the
  // right node went.
  EXPECT_EQ(r.num, 4);
  for (PdfObject* o : {&root, &kids, &count, &only}) o->release();
}

TEST(PageComposer, TreeWalksEndAtCyclesAndWrongTypes) {
  // Node 3 names node 4 as its parent and node 4 names node 3: every walk up meets the loop.
  PdfFixture f;
  // Going down from the root finds pages 5 and 6 at once, so the document opens with two pages.
  // The loop is met only on the way up from page 5, through nodes 3 and 4 and back to 3.
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Count 2 /Kids [5 0 R 6 0 R] >>");
  f.object(3, "<< /Type /Pages /Parent 4 0 R /Count 1 /Kids [5 0 R] >>");
  f.object(4, "<< /Type /Pages /Parent 3 0 R /Count 1 /Kids [3 0 R] >>");
  f.object(5, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 10 10] >>");
  f.object(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  std::string looped = writeFixture("loop.pdf", f.finishClassic("/Root 1 0 R"));
  {
    ErrorCapture errors;
    EditSession s(looped);
    ASSERT_EQ(s.doc->getNumPages(), 2);
    // Removing or inserting must correct the counts of the nodes above the page. With no end to
    // that climb, both calls have to fail and leave the tree as it was.
    EXPECT_EQ(s.updater->removePageRef(1), 0);
    EXPECT_EQ(s.updater->insertPageRef(0, 6, 0), 0);
    EXPECT_EQ(s.doc->getNumPages(), 2);
    EXPECT_TRUE(errors.has("Loop or excessive depth in the page tree")) << errors.joined();
    PageComposer composer(s.updater.get(), 0);
    // The composer stops as soon as the tree edit fails, before it would turn the page object into
    // null.
    EXPECT_EQ(composer.deletePage(1), 0);
  }
  // A catalog whose Pages became a direct dictionary: the tree cannot be rebuilt.
  std::string path = writeFixture("direct.pdf", numberedPdf(3));
  ErrorCapture errors;
  EditSession s(path);
  // The catalog is taken into the writer and its reference to the tree replaced by the dictionary
  // itself. A rebuild needs an object number for the root, so it reports the wrong type and
  // changes nothing.
  XPDObj* catalog = s.writer->getObject(1, 0);
  PdfObject pages = s.fetch(2);
  catalog->value->getDict()->set("Pages", &pages);
  EXPECT_EQ(s.updater->rebuildPageTree(), 0);
  EXPECT_TRUE(errors.has("Top-level pages reference is wrong type (dictionary)")) << errors.joined();
}

TEST(PageComposer, ReparentingUnderTheSameParentChangesNothing) {
  std::string path = writeFixture("reparent.pdf", numberedPdf(3));
  EditSession s(path);
  PdfPage* page = s.doc->getCatalog()->getPage(1);
  // Page 5 is to move beside page 9, and both already sit under node 2. The answer 0 means that
  // nothing was needed; writing the page again would only make the saved update larger.
  EXPECT_EQ(s.updater->reparentPage(page, 5, 0, 9, 0), 0);
  EXPECT_FALSE(held(s, 5));
}

TEST(PageComposer, CopiedPageTakesOnlyTheBoxesItNeeds) {
  // Page 1 of the source inherits a 300 x 300 MediaBox and has no Contents.
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 300 300] >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R >>");
  std::string src = writeFixture("inherits.pdf", f.finishClassic("/Root 1 0 R"));
  // The source page is 300 wide. A target whose tree already gives 300 needs no MediaBox of its
  // own, while one that gives 200 does, or the page would shrink.
  struct Case {
    int destWidth;
    bool mediaBoxWritten;
  } cases[] = {{300, false}, {200, true}};
  for (const Case& c : cases) {
    PdfFixture g;
    g.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    g.object(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 " + std::to_string(c.destWidth) +
                    " 300] >>");
    g.object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    g.stream(4, "", "q Q");
    std::string dest = writeFixture("dest.pdf", g.finishClassic("/Root 1 0 R"));
    EditSession s(dest);
    PdfDocument other(new ByteString(src.c_str()), (const ByteString*)nullptr);
    // Copies onto an existing page and does not insert one, so the target page keeps its object
    // number 3.
    ASSERT_EQ(s.updater->copyPage(1, &other, 1), 1);
    // The marks refer to objects of the other document, so they are cleared before it goes out of
    // scope.
    s.updater->clearCopyMarks();
    PdfObject page = s.fetch(3), box, contents;
    EXPECT_EQ(!page.getDict()->lookup("MediaBox", &box)->isNull(), c.mediaBoxWritten);
    // The source has no Contents, so the target's old stream must go. Left in place, it would
    // still be drawn on the copied page.
    EXPECT_TRUE(page.getDict()->lookupRaw("Contents", &contents)->isNull());
    // Whether the box is written or inherited, the loaded page must measure 300. Its cached
    // attributes have to follow the change.
    EXPECT_EQ(s.doc->getCatalog()->getPage(1)->getMediaBox()[2], 300);
    for (PdfObject* o : {&page, &box, &contents}) o->release();
  }
}

TEST(PageComposer, CopiedAnnotationsKeepTheirLinksAmongThemselves) {
  // Page 1 (object 5): a text note 10 with its popup 11, a link 12 to page 1 and a link 13 to
  // page 2. Exporting page 1 with all annotations, and with the note alone.
  std::vector<std::string> more = {
      "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Popup 11 0 R /P 5 0 R >>",
      "<< /Type /Annot /Subtype /Popup /Rect [20 0 60 40] /Parent 10 0 R >>",
      "<< /Type /Annot /Subtype /Link /Rect [0 50 10 60] /Dest [5 0 R /Fit] >>",
      "<< /Type /Annot /Subtype /Link /Rect [0 70 10 80] /Dest [7 0 R /Fit] >>"};
  std::string path =
      writeFixture("annots.pdf", numberedPdf(3, {{1, "/Annots [10 0 R 11 0 R 12 0 R 13 0 R]"}}, more));
  // Stands in for a viewer that takes just one annotation along. It leaves the widget count alone,
  // so no form is merged.
  struct OnlyFirst : PageAnnotCollector {
    void collect(PdfDocument*, int, const char*, std::vector<PdfRef>* ids, int*) override {
      ids->push_back(PdfRef{10, 0});
    }
  } onlyNote;
  for (bool all : {true, false}) {
    SCOPED_TRACE(all ? "all" : "note alone");
    EditSession s(path);
    PageComposer composer(s.updater.get(), 0);
    if (!all) composer.setAnnotCollector(&onlyNote);
    std::string out = tempFile("annots-out.pdf");
    std::vector<int> ranges = {1, 1};
    ASSERT_EQ(composer.extractPages(&ranges, out.c_str()), 1);
    EditSession e(out);
    PdfRef pageRef;
    PdfObject page = e.page(1, &pageRef), annots;
    ASSERT_TRUE(page.getDict()->lookup("Annots", &annots)->isArray());
    // With all annotations the list keeps its order, which the checks below rely on: note, popup,
    // link to page 1, link to page 2.
    ASSERT_EQ(annots.getArray()->getLength(), all ? 4 : 1);
    PdfObject note, popup, popupRaw;
    annots.getArray()->get(0, &note);
    note.getDict()->lookupRaw("Popup", &popupRaw);
    if (all) {
      PdfObject second, parent;
      annots.getArray()->getRaw(1, &second);
      ASSERT_TRUE(popupRaw.isRef());
      // The note must lead to the popup's copy, the second item of the new list, and not to a
      // further copy of it.
      EXPECT_EQ(popupRaw.getRefNum(), second.getRefNum());
      note.getDict()->lookup("Popup", &popup);
      // The copied popup has no Parent entry, so the pair is tied together from the note's side
      // alone.
      EXPECT_TRUE(popup.getDict()->lookup("Parent", &parent)->isNull());
      PdfObject toSelf, toOther, d1, d2, t1, t2;
      annots.getArray()->get(2, &toSelf);
      annots.getArray()->get(3, &toOther);
      toSelf.getDict()->lookup("Dest", &d1)->getArray()->getRaw(0, &t1);
      toOther.getDict()->lookup("Dest", &d2)->getArray()->getRaw(0, &t2);
      // The link to the page it sits on must follow that page to its new object number.
      EXPECT_TRUE(t1.isRef() && t1.getRefNum() == pageRef.num) << dictText(&d1);
      // Page 2 was not exported, so the destination has null in the place of its page. That keeps
      // the link without bringing the page in.
      EXPECT_TRUE(t2.isNull()) << dictText(&d2);
      for (PdfObject* o : {&second, &parent, &toSelf, &toOther, &d1, &d2, &t1, &t2}) o->release();
    } else {
      // The popup was not chosen, so the note's entry for it is gone and does not drag it along.
      EXPECT_TRUE(popupRaw.isNull()) << dictText(&popupRaw);
    }
    for (PdfObject* o : {&page, &annots, &note, &popup, &popupRaw}) o->release();
  }
}

TEST(PageComposer, AnnotationsCopiedOntoAnOpenPageJoinItsList) {
  // The target's page 1 has a square (object 8) whose list the viewer already holds; the
  // source's page 1 has two annotations, copied onto it.
  std::string target = writeFixture(
      "open-target.pdf",
      numberedPdf(2, {{1, "/Annots [8 0 R]"}}, {"<< /Type /Annot /Subtype /Square /Rect [5 5 15 15] >>"}));
  std::string source = writeFixture("open-source.pdf",
                                    numberedPdf(1, {{1, "/Annots [6 0 R 7 0 R]"}},
                                                {"<< /Type /Annot /Subtype /Square /Rect [20 20 30 30] >>",
                                                 "<< /Type /Annot /Subtype /Circle /Rect [40 40 50 50] >>"}));
  // Run once with the page's annotation list already built and once without, because copying has
  // to extend an existing list but may leave a missing one to be built later from the page.
  for (bool listBuilt : {true, false}) {
    SCOPED_TRACE(listBuilt ? "list built before" : "list built after");
    EditSession s(target);
    PdfPage* page = s.doc->getCatalog()->getPage(1);
    ASSERT_NE(page, nullptr);
    PdfAnnotList* before = listBuilt ? page->getAnnotList(true) : nullptr;
    // The pointer is kept to find out below whether the same annotation object is still in the
    // list after the copy.
    PdfAnnot* square = before ? before->getAnnot(0) : nullptr;
    ASSERT_TRUE(!listBuilt || (before->getCount() == 1 && square));
    PdfOpenOptions options;
    std::unique_ptr<PdfDocument> src(new PdfDocument(new ByteString(source.c_str()), options));
    std::vector<PdfRef> ids = {PdfRef{6, 0}, PdfRef{7, 0}};
    // The answer is the number of annotations copied. The source has one page, so its extra
    // objects begin at 2 * 1 + 4 = 6, which gives the ids 6 and 7.
    ASSERT_EQ(s.updater->copyPageAnnots(1, src.get(), 1, &ids), 2);
    ASSERT_TRUE(page->getAnnots()->isArray());
    EXPECT_EQ(page->getAnnots()->getArray()->getLength(), 3);
    PdfAnnotList* after = page->getAnnotList(true);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->getCount(), 3);
    // Whatever the viewer holds of the list stays alive.
    if (listBuilt) {
      // Comparing pointers shows that the list was extended and not built anew. A new list would
      // leave a viewer holding an annotation that no longer exists.
      EXPECT_EQ(after->getAnnot(0), square);
    }
    EXPECT_TRUE(after->getAnnot(1)->isSubtype("Square"));
    // The left edges 20 and 40 come from the source's rectangles and show that the copies stand
    // behind the old square in their original order.
    EXPECT_EQ(after->getAnnot(1)->xMin, 20);
    EXPECT_TRUE(after->getAnnot(2)->isSubtype("Circle"));
    EXPECT_EQ(after->getAnnot(2)->xMin, 40);
  }
}

TEST(PageComposer, FailedInsertionIsTakenBack) {
  // The source's second page is no page dictionary (it has no Type): the copy stops there.
  PdfFixture f;
  // Page 1 of the source is sound, so when the failure comes the target already has blank pages
  // and possibly copied objects. Undoing has to deal with both.
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  f.object(4, "<< /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  std::string broken = writeFixture("broken-src.pdf", f.finishClassic("/Root 1 0 R"));
  std::string path = writeFixture("target.pdf", numberedPdf(3));
  EditSession s(path);
  PageComposer composer(s.updater.get(), 0);
  int objectsBefore = s.writer->objects.length;
  // The test depends on the second page being refused. If the reader accepts it after all, nothing
  // fails and there is nothing to take back, so the test is skipped.
  if (composer.insertPagesFromFile(1, broken.c_str(), nullptr) == 1)
    GTEST_SKIP() << "the source read as two pages";
  EXPECT_EQ(s.doc->getNumPages(), 3);
  // The three original pages must be back in order as objects 5, 7 and 9; a count of 3 alone could
  // hide a wrong page taken out.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(s.doc->getCatalog()->getPageRef(n)->num, 2 * n + 3);
  // Removing the pages from the tree is not enough. An object still marked new would be written by
  // the next save although nothing refers to it.
  int newObjects = 0;
  for (int i = 0; i < s.writer->objects.length; ++i)
    newObjects += ((XPDObj*)s.writer->objects.items[i])->state == xpdObjNew ? 1 : 0;
  EXPECT_EQ(newObjects, 0);
  (void)objectsBefore;
}

}  // namespace

namespace {

// The top-level fields' names of the form, in order, and the form dictionary.
std::vector<std::string> topFieldNames(EditSession& s, PdfObject* form) {
  // The form is handed back through the pointer and the caller releases it. A document without a
  // form gives an empty list, and a field without a name appears as "?", so that positions stay
  // right.
  PdfObject catalog = s.fetch(s.table()->rootNum, s.table()->rootGen), fields;
  catalog.getDict()->lookup("AcroForm", form);
  std::vector<std::string> names;
  if (form->isDict() && form->getDict()->lookup("Fields", &fields)->isArray()) {
    for (int i = 0; i < fields.getArray()->getLength(); ++i) {
      PdfObject field, t;
      fields.getArray()->get(i, &field);
      names.push_back(field.isDict() && field.getDict()->lookup("T", &t)->isString() ? t.getString()->data
                                                                                     : "?");
      field.release();
      t.release();
    }
  }
  fields.release();
  catalog.release();
  return names;
}

// Pages printing their numbers; page 1 holds one text field per name (each its own widget),
// valued value; the form's DR has /Helv, and /ZaDb with extraFont.
std::string formPdf(int pages, const std::vector<std::string>& names, const std::string& value,
                    bool extraFont) {
  std::vector<std::string> more;
  std::string annots, fields;
  // With one page and one name the field is object 6, the two fonts are 7 and 8 and the form is 9.
  // With two names everything behind the fields moves up by one.
  int first = 2 * pages + 4;
  for (size_t i = 0; i < names.size(); ++i) {
    int num = first + (int)i;
    // Field and widget share one dictionary here. Copying such a page therefore copies a field as
    // well, which is what makes names clash.
    more.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + names[i] + ") /V (" + value +
                   ") /Rect [10 10 150 30] /P 5 0 R /DA (/Helv 12 Tf 0 g) >>");
    annots += std::to_string(num) + " 0 R ";
    fields += std::to_string(num) + " 0 R ";
  }
  int fontNum = first + (int)names.size();
  more.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Name /Helv >>");
  // The second font is always written, and extraFont merely decides whether the form names it. The
  // form's number is the same either way.
  more.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  std::string dr = "/Helv " + std::to_string(fontNum) + " 0 R" +
                   (extraFont ? " /ZaDb " + std::to_string(fontNum + 1) + " 0 R" : "");
  more.push_back("<< /Fields [" + fields + "] /DA (/Helv 0 Tf 0 g) /DR << /Font << " + dr + " >> >> >>");
  return numberedPdf(pages, {{1, "/Annots [" + annots + "]"}}, more, {},
                     "/AcroForm " + std::to_string(fontNum + 2) + " 0 R");
}

}  // namespace

TEST(PageComposer, CopiedFieldsAreRenamedWhenTheirNamesAreTaken) {
  // The copied field "X" meets "X" (and "X_1") in the form: it becomes "X_1" (or "X_2").
  struct Case {
    std::vector<std::string> destNames;
    std::vector<std::string> expected;
  } cases[] = {{{"X"}, {"X", "X_1"}}, {{"X", "X_1"}, {"X", "X_1", "X_2"}}, {{"Y"}, {"Y", "X"}}};
  // The source's value and its additional font differ from the target's, so the origin of each
  // field and font can be told after merging.
  std::string src = writeFixture("form-src.pdf", formPdf(1, {"X"}, "there", true));
  for (const Case& c : cases) {
    std::string path = writeFixture("form-dest.pdf", formPdf(1, c.destNames, "here", false));
    EditSession s(path);
    PageComposer composer(s.updater.get(), 0);
    // Inserting the page brings its widget along. That makes the widget count positive, and the
    // composer then merges the form fields.
    ASSERT_EQ(composer.insertPagesFromFile(1, src.c_str(), nullptr), 1);
    PdfObject form, dr, fonts, helv;
    EXPECT_EQ(topFieldNames(s, &form), c.expected);
    // The form's own DR font stays, the one it lacked is added.
    ASSERT_TRUE(form.getDict()->lookup("DR", &dr)->isDict());
    ASSERT_TRUE(dr.getDict()->lookup("Font", &fonts)->isDict());
    fonts.getDict()->lookupRaw("Helv", &helv);
    // With the single field "X" the target's font is object 2 + 4 + 1 = 7. The reference must
    // still say so, because the fields already there draw with that font.
    EXPECT_TRUE(helv.isRef() && helv.getRefNum() == 2 * 1 + 4 + (int)c.destNames.size()) << dictText(&fonts);
    PdfObject zadb;
    EXPECT_FALSE(fonts.getDict()->lookupRaw("ZaDb", &zadb)->isNull());
    for (PdfObject* o : {&form, &dr, &fonts, &helv, &zadb}) o->release();
    // The saved form as qpdf reads it: the fields' full names with their values, and the DR
    // fonts; mutool draws each value. (The renaming cases only: the peers take seconds.)
    if (c.expected.back() == "X") continue;
    ASSERT_EQ(s.updater->saveUpdateInfo(path.c_str(), 1), 1);
    expectQpdfClean(path);
    // For the fields "X" and "X_1" this gives "X=here X_1=there ". The copied field is the last
    // one and keeps the source's value under its new name; the script strips the space at the end.
    std::string expected;
    for (const std::string& name : c.expected)
      expected += name + "=" + (&name == &c.expected.back() ? "there" : "here") + " ";
    // qpdf writes text strings with a two-character prefix, which [2:] cuts off. The script also
    // requires exactly the two font names in the merged DR.
    EXPECT_EQ(qpdfJsonCheck(R"PY(
o = load(sys.argv[1])
form = get(o, get(o, o['trailer']['/Root'])['/AcroForm'])
fields = [get(o, r) for r in form['/Fields']]
names = ' '.join('%s=%s' % (f['/T'][2:], f['/V'][2:]) for f in fields)
if names != sys.argv[2].strip():
    print(names)
if sorted(get(o, form['/DR'])['/Font']) != ['/Helv', '/ZaDb']:
    print(sorted(get(o, form['/DR'])['/Font']))
)PY",
                            shellQuote(path) + " " + shellQuote(expected)),
              "");
    if (haveTool("mutool")) {
      std::string all;
      for (const std::string& text : pageTexts(path)) all += text + "\n";
      for (const char* value : {"here", "there"}) EXPECT_NE(all.find(value), std::string::npos) << all;
    }
  }
}

TEST(PageComposer, DuplicatedWidgetOfItsOwnFieldGetsAParentField) {
  std::string path = writeFixture("form-dup.pdf", formPdf(1, {"X"}, "here", false));
  EditSession s(path);
  PageComposer composer(s.updater.get(), 0);
  // The page's widget is a field in its own right, so a plain copy would put a second "X" beside
  // the first. Two fields of one name would have to share a value.
  ASSERT_EQ(composer.copyPage(1, 1), 1);
  PdfObject form;
  EXPECT_EQ(topFieldNames(s, &form), std::vector<std::string>{"X"});
  PdfObject fields, field, kids, v;
  form.getDict()->lookup("Fields", &fields);
  fields.getArray()->get(0, &field);
  // One field "X" remains and has become a parent with both widgets as its kids.
  ASSERT_TRUE(field.getDict()->lookup("Kids", &kids)->isArray());
  EXPECT_EQ(kids.getArray()->getLength(), 2);
  // The value moved up to the parent, so both widgets show it and filling in one fills in the
  // other.
  EXPECT_TRUE(field.getDict()->lookup("V", &v)->isString());
  for (PdfObject* o : {&form, &fields, &field, &kids, &v}) o->release();
}

// An exported page keeps every key a page needs beside its resources and contents: its unit
// (the page is as large in the peers), its transparency group (it blends the same), tab
// order, actions, box colours and private data with what they refer to. Its structure
// parents would name another document's tree, so the copy carries none.
TEST(PageComposer, ExportedPagesKeepTheirPageKeys) {
  // These entries sit on the page beside what the other tests cover. Object 8 hangs below
  // PieceInfo, so it comes along only if the copy follows references inside such entries.
  const std::string keys =
      "/UserUnit 2 /Tabs /S /StructParents 0 /Group << /S /Transparency /CS /DeviceCMYK /I true /K true >> "
      "/AA << /O << /S /JavaScript /JS (1) >> >> /BoxColorInfo << /CropBox << /C [1 0 0] >> >> "
      "/PieceInfo << /Kaviro << /LastModified (D:20200101) /Private 8 0 R >> >> /LastModified (D:20200101)";
  // Overlapping fills that blend by Difference show the group's colour space in the result.
  const std::string gs = "/ExtGState << /D << /BM /Difference /ca 0.7 >> >>";
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 80] /Contents 4 0 R /Resources << " + gs +
                  " >> " + keys + " >>");
  // The second rectangle overlaps the first from 30 to 70 across and 20 to 60 up, and blends
  // there. Losing the transparency group would change the colour of that area.
  f.stream(4, "", "1 0 0 rg 10 10 60 50 re f /D gs 0 0 1 rg 30 20 60 50 re f");
  f.object(8, "<< /Data 1 >>");
  std::string path = writeFixture("page-keys.pdf", f.finishClassic("/Root 1 0 R"));
  EditSession s(path);
  PageComposer composer(s.updater.get(), 0);
  std::string out = tempFile("page-keys-out.pdf");
  // One page is enough, so the skeleton's own page takes the copy and no blank page is inserted.
  std::vector<int> ranges = {1, 1};
  ASSERT_EQ(composer.extractPages(&ranges, out.c_str()), 1);

  createRefCountLock();
  PdfDocument exported(new ByteString(out.c_str()), nullptr);
  ASSERT_TRUE(exported.isOk());
  PdfObject page;
  PdfRef* ref = exported.getCatalog()->getPageRef(1);
  ASSERT_NE(ref, nullptr);
  exported.getXRef()->fetch(ref->num, ref->gen, &page);
  ASSERT_TRUE(page.isDict());
  PdfDict* d = page.getDict();
  PdfObject v;
  EXPECT_EQ(d->lookup("UserUnit", &v)->isNum() ? v.getNum() : 0, 2);
  v.release();
  EXPECT_TRUE(d->lookup("Tabs", &v)->isName("S"));
  v.release();
  EXPECT_TRUE(d->lookup("Group", &v)->isDict());
  v.release();
  EXPECT_TRUE(d->lookup("AA", &v)->isDict());
  v.release();
  EXPECT_TRUE(d->lookup("BoxColorInfo", &v)->isDict());
  v.release();
  EXPECT_TRUE(d->lookup("LastModified", &v)->isString());
  v.release();
  EXPECT_TRUE(d->lookup("StructParents", &v)->isNull());
  v.release();
  // The private data's own object came along.
  PdfObject piece, kaviro, priv, data;
  d->lookup("PieceInfo", &piece);
  ASSERT_TRUE(piece.isDict());
  piece.getDict()->lookup("Kaviro", &kaviro);
  ASSERT_TRUE(kaviro.isDict());
  kaviro.getDict()->lookup("Private", &priv);
  ASSERT_TRUE(priv.isDict());
  EXPECT_TRUE(priv.getDict()->lookup("Data", &data)->isInt());
  data.release();
  priv.release();
  kaviro.release();
  piece.release();
  page.release();

  // The checks of the keys above have already run at this point, so the test ends here as passed
  // and not as skipped.
  if (!havePeers()) return;
  expectQpdfClean(out);
  // The peers draw the exported page as large as the source, blended the same.
  auto drawn = [](const std::string& file) {
    std::string png = tempFile("page-keys-drawn.pnm");
    EXPECT_TRUE(runCommand("mutool draw -q -r 36 -o " + shellQuote(png) + " " + shellQuote(file) + " 1"));
    return readWholeFile(png);
  };
  // Both drawings use the same temporary name. That works because the first is read into memory
  // before the second replaces it.
  std::string source = drawn(path), copy = drawn(out);
  EXPECT_FALSE(source.empty());
  EXPECT_EQ(source.substr(0, 16), copy.substr(0, 16));  // the header: same width and height
  // Compared as a truth value, so that a failure prints the message and not the bytes of two
  // images.
  EXPECT_TRUE(source == copy) << "the exported page draws differently";
}
