// The document's bookmark list over hand-made files: reading, adding, removing, retitling and
// recolouring through the update layer, and what qpdf reads in the incrementally saved file;
// the tags the manager makes from the list and the items it writes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "panels/document/CTavroBookmarkList.h"
#include "panels/document/CUserTagManager.h"
#include "platform/os/Lock.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "text/CPageViewInfo.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

// Three pages (objects 3, 4, 5) whose catalog's "TAVROBookmarks" is the given value; extra
// objects from 6 on.
std::string listPdf(const std::string& name, const std::string& list, const std::vector<std::string>& extra) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R" +
                    (list.empty() ? std::string() : " /TAVROBookmarks " + list) + " >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  for (int n = 3; n <= 5; ++n) pdf.object(n, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  for (size_t i = 0; i < extra.size(); ++i) pdf.object(6 + (int)i, extra[i]);
  const std::string path = tempFile(name + ".pdf");
  writeWholeFile(path, pdf.finishClassic("/Root 1 0 R"));
  return path;
}

std::string item(int pageObject, const std::string& more = "") {
  return "<< /Type /TAVROBookmark /P " + std::to_string(pageObject) + " 0 R" +
         (more.empty() ? "" : " " + more) + " >>";
}

struct ListSession : EditSession {
  OsLock docLock;
  CTavroBookmarkList list;

  explicit ListSession(const std::string& path) : EditSession(path) {
    doc->setLock(&docLock);
    list.Bind(doc, updater.get());
  }
  ~ListSession() {
    list.Clear();
    doc->setLock(nullptr);
  }
  bool save(const std::string& out) { return updater->saveUpdateInfo(out.c_str(), 0) == 1; }
  // The array's elements as the writer holds them: "R" a reference, "W" a writer object, "D"
  // a direct dictionary, each with the page object its /P names.
  std::string elements() {
    XPDObj* array = list.GetBookmarkArray();
    if (!array || !array->value || !array->value->isArray()) return "none";
    std::string out;
    PdfArray* a = array->value->getArray();
    for (int i = 0; i < a->getLength(); ++i) {
      PdfObject raw, value, p;
      a->getRaw(i, &raw);
      a->get(i, &value);
      out += raw.isRef() ? "R" : raw.isXPDObj() ? "W" : raw.isDict() ? "D" : "?";
      if (value.isDict()) {
        value.getDict()->lookupRaw("P", &p);
        if (p.isRef()) out += std::to_string(p.getRefNum());
      }
      out += " ";
      p.release();
      value.release();
      raw.release();
    }
    return out;
  }
};

std::string listQpdfCheck(const std::string& path) {
  if (!haveTool("qpdf")) return "";
  std::string report;
  const int status = runCommandStatus("qpdf --check " + shellQuote(path) + " 2>&1", &report);
  return status == 0 && report.find("WARNING") == std::string::npos ? "" : report;
}

bool havePeers() { return haveTool("qpdf") && haveTool("python3"); }

// The list as qpdf's JSON shows it: one line per element, "page|title|r g b|type", then
// "gone N" for each object number given that the file no longer has.
std::string qpdfList(const std::string& path, const std::string& goneNumbers) {
  const std::string script = tempFile("qpdf-list.py");
  writeWholeFile(script, R"PY(
import json, sys
objs = json.load(open(sys.argv[1], encoding="utf-8"))["qpdf"][1]
def get(v):
    if isinstance(v, str) and v.endswith(" R"):
        o = objs.get("obj:" + v)
        return o.get("value") if o else None
    return v
root = get(objs["trailer"]["value"]["/Root"])
pages = get(get(root["/Pages"])["/Kids"])
for el in get(root.get("/TAVROBookmarks")) or []:
    d = get(el)
    t = d.get("/T", "")
    c = " ".join("%g" % x for x in d.get("/C", []))
    page = pages.index(d["/P"]) + 1 if d.get("/P") in pages else 0
    print("%d|%s|%s|%s" % (page, t, c, d.get("/Type")))
for n in sys.argv[2:]:
    if "obj:%s 0 R" % n not in objs:
        print("gone", n)
)PY");
  const std::string json = tempFile("qpdf-list.json");
  if (!runCommand("qpdf --json --json-key=qpdf " + shellQuote(path) + " > " + shellQuote(json)))
    return "qpdf failed";
  std::string out;
  runCommand("python3 " + shellQuote(script) + " " + shellQuote(json) + " " + goneNumbers, &out);
  return out;
}

// The raw /T bytes of an object of a saved file.
std::string titleBytes(const std::string& path, int num, int gen = 0) {
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  PdfObject dict, value;
  doc.getXRef()->fetch(num, gen, &dict);
  std::string out = "none";
  if (dict.isDict()) dict.getDict()->lookup("T", &value);
  if (value.isString()) out.assign(value.getString()->data, (size_t)value.getString()->length);
  value.release();
  dict.release();
  return out;
}

}  // namespace

TEST(BookmarkList, ReadsItemsAndTheirColours) {
  const std::string path =
      listPdf("read", "6 0 R",
              {"[7 0 R " + item(5, "/T (direct)") + " 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R]",
               item(3, "/T (two components) /C [0 0.5]"), item(4, "/T <FEFFD55CAE00> /C [0 0.5 1]"),
               "<< /Type /Other /P 3 0 R >>", "<< /Type /TAVROBookmark /P 0 0 R >>",
               item(4, "/C [1.2 -0.5 0.5]"), "<< /Type /TAVROBookmark /T (no page) >>"});
  ListSession s(path);
  ASSERT_TRUE(s.list.HasItems());
  ASSERT_EQ(s.list.GetItemCount(), 4);
  const CTavroBookmarkItem* first = s.list.GetItem(0);
  EXPECT_EQ(first->objNum, 7);
  EXPECT_EQ(first->pageNum, 3);
  EXPECT_EQ(first->position, 0);
  EXPECT_EQ(s.list.GetItem(1)->objNum, 0);  // direct in the array
  EXPECT_EQ(s.list.GetItem(1)->position, 1);
  EXPECT_EQ(s.list.GetItem(3)->position, 5);
  EXPECT_EQ(s.list.FindItemByPage(1), 0);
  EXPECT_EQ(s.list.FindItemByPage(3), 1);
  EXPECT_EQ(s.list.FindItemByPage(2), 2);  // the first item of the page
  EXPECT_EQ(s.list.FindItemByPage(0), -1);
  EXPECT_EQ(s.list.FindItemByPage(4), -1);

  CUserTagManager tags;
  EXPECT_EQ(tags.LoadFromBookmarkList(&s.list), 4);
  ASSERT_EQ(tags.GetTagCount(), 4);
  EXPECT_EQ(tags.GetTag(0)->page, 1);
  EXPECT_EQ(tags.GetTag(0)->title, L"two components");
  EXPECT_EQ(tags.GetTag(0)->tagColor, 255u);  // [0 0.5] keeps red
  EXPECT_EQ(tags.GetTag(1)->page, 3);
  EXPECT_EQ(tags.GetTag(1)->title, L"direct");
  EXPECT_EQ(tags.GetTag(2)->title, std::wstring(1, (wchar_t)0xD55C) + (wchar_t)0xAE00);
  EXPECT_EQ(tags.GetTag(2)->tagColor, 0xFF8000u);         // red 0, green 128, blue 255
  EXPECT_EQ(tags.GetTag(3)->tagColor, 0x800000u | 255u);  // clamped: 255, 0, 128

  // Nothing to read: no entry, a number, a dictionary, a reference loop.
  for (const char* value : {"", "42", "<< /Type /TAVROBookmark /P 3 0 R >>", "6 0 R"}) {
    SCOPED_TRACE(value);
    ListSession none(listPdf("none", value, {"6 0 R"}));
    EXPECT_FALSE(none.list.HasItems());
    CUserTagManager empty;
    EXPECT_EQ(empty.LoadFromBookmarkList(&none.list), 0);
    EXPECT_EQ(none.list.RemoveStale(), 0);
  }
}

TEST(BookmarkList, EditsReachTheSavedFile) {
  const std::string path = listPdf("edit", "[6 0 R 7 0 R 8 0 R " + item(4, "/T (direct)") + "]",
                                   {item(3, "/T (one)"), item(4, "/T (two)"), item(5, "/T (three)")});
  const std::string saved = tempFile("edit-saved.pdf");
  {
    ListSession s(path);
    ASSERT_EQ(s.list.GetItemCount(), 4);
    EXPECT_EQ(s.elements(), "R3 R4 R5 D4 ");

    // An item direct in the array gets an object of its own in the element's place.
    EXPECT_EQ(s.list.SetItemTitle(3, L"retitled"), 1);
    EXPECT_EQ(s.elements(), "R3 R4 R5 W4 ");
    EXPECT_GT(s.list.GetItem(3)->objNum, 0);

    // Removing the first of three, then the former third.
    EXPECT_EQ(s.list.RemoveItem(0), 0);
    EXPECT_EQ(s.elements(), "R4 R5 W4 ");
    EXPECT_EQ(s.list.GetItem(1)->pageNum, 5);
    EXPECT_EQ(s.list.RemoveItem(1), 0);
    EXPECT_EQ(s.elements(), "R4 W4 ");
    EXPECT_EQ(s.list.GetItem(1)->position, 1);
    EXPECT_EQ(s.list.RemoveItem(5), 0);  // outside: nothing
    EXPECT_EQ(s.list.GetItemCount(), 2);

    // A page with an item gets no second one; a new page does.
    EXPECT_EQ(s.list.AddItem(2, L"again", 0, 0, 1), 0);
    const int added = s.list.AddItem(1, L"\x4E2D\x6587", 0, 0.5, 1);
    EXPECT_GT(added, 0);
    EXPECT_EQ(s.elements(), "R4 W4 W3 ");
    EXPECT_EQ(s.list.FindItemByPage(1), 2);

    EXPECT_EQ(s.list.SetItemColor(0, 0, 1, 0), 1);
    EXPECT_EQ(s.list.SetItemTitle(0, L"plain"), 1);
    EXPECT_EQ(s.list.SetItemTitle(7, L"x"), 0);
    EXPECT_EQ(s.list.SetItemColor(-1, 0, 0, 0), 0);
    ASSERT_TRUE(s.save(saved));
  }
  EXPECT_EQ(listQpdfCheck(saved), "");
  if (havePeers()) {
    EXPECT_EQ(qpdfList(saved, "6 8"),
              "2|u:plain|0 1 0|/TAVROBookmark\n"
              "2|u:retitled||/TAVROBookmark\n"
              "1|u:\xE4\xB8\xAD\xE6\x96\x87|0 0.5 1|/TAVROBookmark\n"
              "gone 6\ngone 8\n");
  }
  // Titles as PDF text strings: PDFDocEncoding, or UTF-16BE behind FE FF.
  EXPECT_EQ(titleBytes(saved, 7), "plain");
  PdfDocument doc(new ByteString(saved.c_str()), nullptr);
  PdfObject catalog, list, third, title;
  doc.getXRef()->fetch(doc.getXRef()->rootNum, doc.getXRef()->rootGen, &catalog);
  ASSERT_TRUE(catalog.isDict());
  catalog.getDict()->lookup("TAVROBookmarks", &list);
  ASSERT_TRUE(list.isArray());
  list.getArray()->get(2, &third);
  ASSERT_TRUE(third.isDict());
  third.getDict()->lookup("T", &title);
  ASSERT_TRUE(title.isString());
  EXPECT_EQ(std::string(title.getString()->data, (size_t)title.getString()->length),
            "\xFE\xFF\x4E\x2D\x65\x87");
  title.release();
  third.release();
  list.release();
  catalog.release();
}

TEST(BookmarkList, ListsMadeWhereThereWasNone) {
  for (const char* value : {"", "[" /* direct */ "]", "6 0 R"}) {
    SCOPED_TRACE(value);
    const std::string path = listPdf("made", value, {"[]"});
    const std::string saved = tempFile("made-saved.pdf");
    {
      ListSession s(path);
      EXPECT_FALSE(s.list.HasItems());
      // Page 3 held by the writer: the new item's /P is the writer's object, counted by its number.
      ASSERT_NE(s.writer->getObject(5, 0), nullptr);
      EXPECT_GT(s.list.AddItem(3, L"", 1, 0, 0), 0);
      EXPECT_EQ(s.list.GetItem(0)->pageNum, 5);
      EXPECT_EQ(s.list.FindItemByPage(3), 0);
      EXPECT_GT(s.list.AddItem(9, L"past the end", -1, 0, 0), 0);  // page 1, no /C
      EXPECT_EQ(s.list.GetItemCount(), 2);
      ASSERT_TRUE(s.save(saved));
    }
    EXPECT_EQ(listQpdfCheck(saved), "");
    if (havePeers()) {
      EXPECT_EQ(qpdfList(saved, ""), "3||1 0 0|/TAVROBookmark\n1|u:past the end||/TAVROBookmark\n");
    }
  }
}

TEST(BookmarkList, StaleItemsGoWithTheirObjects) {
  // Item 7 names object 9, which is no page; item 8 names page 4 by another generation.
  const std::string path =
      listPdf("stale", "[6 0 R 7 0 R 8 0 R]",
              {item(3, "/T (kept)"), "<< /Type /TAVROBookmark /P 9 0 R /T (stale) >>",
               "<< /Type /TAVROBookmark /P 4 1 R /T (generation) >>", "<< /Type /Font >>"});
  const std::string saved = tempFile("stale-saved.pdf");
  {
    ListSession s(path);
    ASSERT_EQ(s.list.GetItemCount(), 3);
    EXPECT_EQ(s.list.FindItemByPage(2), 2);  // object numbers only
    EXPECT_EQ(s.list.RemoveStale(), 1);
    EXPECT_EQ(s.list.GetItemCount(), 1);
    EXPECT_EQ(s.elements(), "R3 ");
    CUserTagManager tags;
    EXPECT_EQ(tags.LoadFromBookmarkList(&s.list), 1);
    EXPECT_EQ(tags.GetTag(0)->page, 1);
    ASSERT_TRUE(s.save(saved));
  }
  EXPECT_EQ(listQpdfCheck(saved), "");
  if (havePeers()) {
    EXPECT_EQ(qpdfList(saved, "7 8 9"), "1|u:kept||/TAVROBookmark\ngone 7\ngone 8\n");
  }
}

TEST(BookmarkList, TagsSyncIntoTheList) {
  const std::string path =
      listPdf("sync", "[6 0 R 7 0 R]", {item(3, "/T (same) /C [1 0 0]"), item(4, "/T (old) /C [0 0 1]")});
  const std::string saved = tempFile("sync-saved.pdf");
  {
    ListSession s(path);
    CUserTagManager tags;
    ASSERT_EQ(tags.LoadFromBookmarkList(&s.list), 2);
    // Nothing differs yet.
    EXPECT_EQ(tags.SyncToBookmarkList(&s.list), 0);
    tags.GetTag(1)->SetTitle(L"new");
    tags.GetTag(1)->tagColor = 0x00FF00;
    EXPECT_EQ(tags.UpdateBookmarkItem(&s.list, tags.GetTag(1)), 2);
    CPageViewInfo* third = CPageViewInfo::Create();
    third->page = 3;
    tags.AddTag(third, L"third", 0x0000FF);
    EXPECT_EQ(tags.SyncToBookmarkList(&s.list), 1);
    EXPECT_EQ(tags.AddToBookmarkList(&s.list, third), 0);  // the page has its item now
    EXPECT_EQ(tags.UpdateBookmarkItem(&s.list, third), 0);
    ASSERT_TRUE(s.save(saved));
  }
  EXPECT_EQ(listQpdfCheck(saved), "");
  if (havePeers()) {
    EXPECT_EQ(
        qpdfList(saved, ""),
        "1|u:same|1 0 0|/TAVROBookmark\n2|u:new|0 1 0|/TAVROBookmark\n3|u:third|1 0 0|/TAVROBookmark\n");
  }
}

// The list and an archive that tag the same page give two tags.
TEST(BookmarkList, ListTagsJoinArchivedOnes) {
  const std::string path = listPdf("both", "[6 0 R]", {item(4, "/T (listed)")});
  ListSession s(path);
  CUserTagManager tags;
  // One archived record for page 2: count 1, then page, ten fields, an empty title, colour.
  std::vector<unsigned char> archive(4 + 4 + 40 + 1 + 4, 0);
  archive[0] = 1;
  archive[4] = 2;
  ASSERT_EQ(tags.LoadFromDocument(archive.data(), archive.size()), 1);
  EXPECT_EQ(tags.LoadFromBookmarkList(&s.list), 1);
  ASSERT_EQ(tags.GetTagCount(), 2);
  EXPECT_EQ(tags.GetTag(0)->page, 2);
  EXPECT_EQ(tags.GetTag(1)->page, 2);
  EXPECT_EQ(tags.GetTag(1)->title, L"listed");
}
