// Saves of the update layer: in place and to a new path, the history record that chains them,
// the private data under PieceInfo, and what a failing save leaves behind.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <climits>
#include <filesystem>
#include <regex>
#include <string>

#include "engine/core/base/EngineFiles.h"
#include "engine/document/render/PageRender.h"
#include "engine/core/objects/PdfDict.h"
#include "tests/support/FailingWrites.h"
#include "tests/support/OutputDevRecorder.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/update/XPDObjPrivateUpdateInfo.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

// By what the tests below check, items 0 and 1 are the startxref and Size before the update, 2 and
// 3 its start and length, 4 and 5 the startxref and Size after it, 6 the offset of the preceding
// record's object header or 0, and 7 the place in the chain, counted from 1.
struct Record {
  int num = 0;
  long long offset = -1;  // of its object header
  long long item[8] = {0};
  std::string date;
};

// The last history record in a file.
Record lastRecord(const std::string& pdf) {
  // The pattern wants the exact spelling of a saved record: eight numbers with ten digits each,
  // single spaces and a date string. A record rewritten with shorter numbers is therefore not
  // found.
  static const std::regex record(
      "(\\d+) 0 obj\\n\\[(-?\\d{10}) (-?\\d{10}) (-?\\d{10}) (-?\\d{10}) (-?\\d{10}) (-?\\d{10}) (-?\\d{10}) "
      "(-?\\d{10}) \\(([^)]*)\\)\\]\\nendobj\\n");
  Record r;
  // An update is appended, so the newest record is the last match and each match overwrites the
  // one before. Without a match num stays 0 and offset -1, which callers can test for.
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), record); it != std::sregex_iterator(); ++it) {
    r.num = std::stoi((*it)[1]);
    r.offset = it->position(0);
    // Group 1 is the object number, so item i comes from group i + 2 and the date from group 10.
    for (int i = 0; i < 8; ++i) r.item[i] = std::stoll((*it)[i + 2]);
    r.date = (*it)[10];
  }
  return r;
}

// The search runs from the end because every update adds a startxref of its own. The 10 skips the
// keyword and its newline, and stoll stops at the line end after the number. Without a keyword the
// result is -1.
long long lastStartXRef(const std::string& pdf) {
  size_t at = pdf.rfind("startxref\n");
  return at == std::string::npos ? -1 : std::stoll(pdf.substr(at + 10));
}

int lastSize(const std::string& pdf) {
  size_t at = pdf.rfind("/Size ");
  return at == std::string::npos ? -1 : std::stoi(pdf.substr(at + 6));
}

std::string historyOnePage() { return pageWithContent("0 0 0 rg 0 0 10 10 re f"); }

// One open, edit and save in place with the history record.
void editAndSave(const std::string& path, const std::string& content) {
  // The session ends with this function, so each call opens the file as the previous save left it.
  // A failing ASSERT leaves only this helper, not the test that called it.
  EditSession s(path);
  ASSERT_NE(s.append(1, content), nullptr);
  ASSERT_EQ(s.updater->saveUpdateInfo(path.c_str(), 1), 1);
}

void expectQpdfClean(const std::string& path) {
  // Without qpdf the check passes silently, so the tests still run on machines that lack it.
  if (!haveTool("qpdf")) return;
  std::string report;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(path) + " 2>&1", &report), 0) << report;
}

}  // namespace

TEST(UpdateHistory, TheRecordHoldsTheUpdatesRealFigures) {
  TestTempDir dir;
  std::string path = dir.write("book.pdf", historyOnePage());
  std::string source = readWholeFile(path);
  std::string out = dir.path("out.pdf");
  {
    EditSession s(path);
    ASSERT_NE(s.append(1, "1 0 0 rg 5 5 5 5 re f"), nullptr);
    ASSERT_EQ(s.updater->saveUpdateInfo(out.c_str(), 1), 1);
  }
  EXPECT_EQ(readWholeFile(path), source);
  std::string saved = readWholeFile(out);
  // The saved file must begin with the source byte for byte; only then do the offsets in the old
  // cross-reference sections still hold.
  ASSERT_EQ(saved.compare(0, source.size(), source), 0);
  Record r = lastRecord(saved);
  // A num of 0 means that no record was found; the appended bytes are then printed.
  ASSERT_GT(r.num, 0) << saved.substr(source.size());
  EXPECT_EQ(r.item[0], lastStartXRef(source));     // the source's last section
  EXPECT_EQ(r.item[1], lastSize(source));          // and its Size
  EXPECT_EQ(r.item[2], (long long)source.size());  // where the update starts
  EXPECT_EQ(r.item[3], (long long)(saved.size() - source.size()));
  EXPECT_EQ(r.item[4], lastStartXRef(saved));
  EXPECT_EQ(r.item[5], lastSize(saved));
  EXPECT_EQ(r.item[6], 0);  // no predecessor
  EXPECT_EQ(r.item[7], 1);
  EXPECT_EQ(r.date.rfind("D:", 0), 0u);
  expectQpdfClean(out);
  if (haveTool("qpdf")) {
    std::string shown;
    runCommandStatus("qpdf --show-object=" + std::to_string(r.num) + " " + shellQuote(out), &shown);
    // A separate parser must read the zero-padded figure as a plain integer, so the search uses
    // the unpadded form: 0000000700 in the file would be looked for as "[ 700".
    EXPECT_NE(shown.find("[ " + std::to_string(r.item[0])), std::string::npos) << shown;
  }
}

// Each number fills exactly ten characters, so a figure can be written over its place later
// without moving a byte. A minus sign uses one of the ten, which leaves nine digits: -5 becomes
// -000000005, and INT_MIN, with ten digits, is held at -999999999.
TEST(UpdateHistory, NumbersKeepTheirWidth) {
  struct Case {
    int value;
    const char* text;
  } cases[] = {{0, "0000000000"}, {-5, "-000000005"}, {1234567890, "1234567890"}, {INT_MIN, "-999999999"}};
  for (const Case& c : cases) {
    char out[12];
    XPDObjPrivateUpdateInfo::formatNumber(out, c.value);
    EXPECT_STREQ(out, c.text);
  }
}

TEST(UpdateHistory, SuccessiveSavesChainAndAForeignUpdateRestartsTheChain) {
  TestTempDir dir;
  std::string path = dir.write("book.pdf", historyOnePage());
  // The first cycle has no predecessor and so expects 0; afterwards this carries the offset of the
  // last record's object header, which the next record must hold in item 6.
  long long previous = 0;
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    std::string before = readWholeFile(path);
    editAndSave(path, "0 0 1 rg " + std::to_string(cycle * 10) + " 50 5 5 re f");
    std::string saved = readWholeFile(path);
    EXPECT_EQ(saved.compare(0, before.size(), before), 0);
    Record r = lastRecord(saved);
    EXPECT_EQ(r.item[7], cycle);
    EXPECT_EQ(r.item[6], previous);
    EXPECT_EQ(r.item[2], (long long)before.size());
    previous = r.offset;
    expectQpdfClean(path);
  }
  // Another program appends its own update: an object and a section of its own.
  std::string saved = readWholeFile(path);
  PdfFixture foreign("");
  // The saved bytes go in before object 90 is added, so that the offsets noted for the object and
  // its section count from the start of the whole file.
  foreign.data = saved;
  foreign.object(90, "(foreign)");
  int at = foreign.add("xref\n90 1\n" + PdfFixture::entry(foreign.offsets[90], 0, 'n'));
  // Prev points at the section of the third save, which keeps all earlier objects reachable. Size
  // is one more than the highest object number, 90.
  foreign.trailer("/Size 91 /Root 1 0 R /Prev " + std::to_string(lastStartXRef(saved)));
  foreign.startxref(at);
  writeWholeFile(path, foreign.data);
  editAndSave(path, "0 g 1 1 1 1 re f");
  Record r = lastRecord(readWholeFile(path));
  // The three older records are still in the file, but the last section is no longer the one that
  // the newest of them describes. The new record therefore starts again at 1 with no predecessor.
  EXPECT_EQ(r.item[7], 1);
  EXPECT_EQ(r.item[6], 0);
  expectQpdfClean(path);
}

// A second save counts 2 when it accepts the record before it and 1 when it starts a new chain. A
// record of six items has no count of its own, yet the save after it still counts 2.
TEST(UpdateHistory, OnlyRecordsOfSixOrNineItemsArePredecessors) {
  TestTempDir dir;
  struct Case {
    int items;
    int chain;
  } cases[] = {{6, 2}, {7, 1}, {8, 1}, {9, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    std::string path = dir.write("book.pdf", historyOnePage());
    editAndSave(path, "0 g 1 1 1 1 re f");
    // The record cut to its first items, padded so that no offset moves.
    std::string saved = readWholeFile(path);
    Record r = lastRecord(saved);
    // Both ends are found from the record's header offset, so other arrays in the file cannot be
    // taken for it. The span from open to close includes both brackets.
    size_t open = saved.find('[', (size_t)r.offset), close = saved.find("]\nendobj", open);
    std::string array = "[";
    // The loop stops at eight numbers because the ninth item is the date, added below. The numbers
    // are written without their leading zeros, which makes the array shorter than the space it
    // came from.
    for (int i = 0; i < c.items && i < 8; ++i) array += std::to_string(r.item[i]) + " ";
    if (c.items == 9) array += "(" + r.date + ")";
    array += "]";
    // The replacement must have the old array's exact length: the cross-reference section lies
    // behind it, and one byte more or less would make its startxref wrong.
    array.resize(close - open + 1, ' ');
    array.back() = ']';
    // In the shortened records the first bracket found is the one right after the items. Turning
    // it into a space leaves the bracket at the very end to close the array.
    if (c.items < 9) array[array.find(']')] = ' ';
    saved.replace(open, close - open + 1, array);
    writeWholeFile(path, saved);
    editAndSave(path, "0 g 2 2 1 1 re f");
    EXPECT_EQ(lastRecord(readWholeFile(path)).item[7], c.chain);
  }
}

// Both saves belong to one open document, so the second must replace the first update instead of
// adding to it: the file ends up as the source plus a single update.
TEST(UpdateHistory, TwoSavesInOneBindingLeaveTheSecondUpdateOnly) {
  TestTempDir dir;
  std::string path = dir.write("book.pdf", historyOnePage());
  std::string source = readWholeFile(path);
  {
    EditSession s(path);
    ASSERT_NE(s.append(1, "1 0 0 rg 5 5 50 50 re f"), nullptr);
    ASSERT_EQ(s.updater->saveUpdateInfo(path.c_str(), 1), 1);
    Record first = lastRecord(readWholeFile(path));
    expectQpdfClean(path);
    // The page is drawn from the open document between the saves.
    OutputDevRecorder recorder;
    // The file at the path has just been replaced, while the document was opened on the earlier
    // one. Drawing the page shows that its reads still work.
    renderPage(s.doc, 1, &recorder, PageRenderParams(), nullptr);
    EXPECT_FALSE(recorder.calls.empty());
    ASSERT_NE(s.append(1, "0 1 0 rg 6 6 3 3 re f"), nullptr);
    // Another spelling of the same file is the book too.
    std::string other = dir.path("") + "/./book.pdf";
    ASSERT_EQ(s.updater->saveUpdateInfo(other.c_str(), 1), 1);
    std::string saved = readWholeFile(path);
    ASSERT_EQ(saved.compare(0, source.size(), source), 0);
    std::string update = saved.substr(source.size());
    // The first and last startxref after the source's bytes are the same one, so just one update
    // follows the source.
    EXPECT_EQ(update.find("startxref"), update.rfind("startxref")) << update;
    Record second = lastRecord(saved);
    // The history record keeps its object number from one save to the next, and only its figures
    // change.
    EXPECT_EQ(second.num, first.num);
    EXPECT_EQ(second.item[3], (long long)update.size());
    EXPECT_EQ(second.item[4], lastStartXRef(saved));
    expectQpdfClean(path);
    // The open document still reads its bytes.
    PdfObject page = s.fetch(3);
    EXPECT_TRUE(page.isDict());
    page.release();
    std::unique_ptr<PdfDocument> reopened(new PdfDocument(new ByteString(path.c_str()), nullptr));
    EXPECT_EQ(reopened->getNumPages(), 1);
  }
  // The replaced file goes with its last reader (on Windows it is moved aside until then).
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"book.pdf"});
}

// A null path saves in place. With nothing edited no update is written, not even a history record
// when one is asked for, and a save to another path yields an exact copy. The second round also
// writes over the copy left by the first.
TEST(UpdateHistory, SavesWithoutEdits) {
  TestTempDir dir;
  std::string path = dir.write("book.pdf", historyOnePage());
  std::string source = readWholeFile(path);
  for (int history : {0, 1}) {
    EditSession s(path);
    EXPECT_EQ(s.updater->saveUpdateInfo(nullptr, history), 1);
    EXPECT_EQ(readWholeFile(path), source);
    std::string copy = dir.path("copy.pdf");
    EXPECT_EQ(s.updater->saveUpdateInfo(copy.c_str(), history), 1);
    EXPECT_EQ(readWholeFile(copy), source);
  }
}

TEST(UpdateHistory, AFailedWriteLeavesTheBookAndNoTemporaryFile) {
  TestTempDir dir;
  std::string path = dir.write("book.pdf", historyOnePage());
  std::string source = readWholeFile(path);
  // The listing taken before any save is the reference for both targets: neither a temporary file
  // nor a partly written other.pdf may appear beside the book.
  std::vector<std::string> names = folderNames(dir.path());
  for (const char* target : {"book.pdf", "other.pdf"}) {
    // The source's bytes go out in one write, the update in a second and the history record's
    // figures over their places in a third.
    for (int n : {1, 2, 3}) {
      SCOPED_TRACE(std::string(target) + " write " + std::to_string(n));
      EditSession s(path);
      ASSERT_NE(s.append(1, "1 0 0 rg 5 5 50 50 re f"), nullptr);
      // The error is cleared for each round, so the check below can only see one set by this save.
      lastFileError = 0;
      failNthWrite(n);
      EXPECT_EQ(s.updater->saveUpdateInfo(dir.path(target).c_str(), 1), 0);
      // The forced failure is switched off before the checks read the files.
      failNthWrite(0);
      EXPECT_NE(lastFileError, 0);
      EXPECT_EQ(readWholeFile(path), source);
      EXPECT_EQ(folderNames(dir.path()), names);
    }
  }
  EditSession s(path);
  EXPECT_EQ(s.updater->saveUpdateInfo(dir.path("missing/folder/out.pdf").c_str(), 1), 0);
  EXPECT_EQ(folderNames(dir.path()), names);
}

#ifndef _WIN32
// The two files get different modes, 0644 and 0640, to show whose access counts. Saving the book
// over other.pdf must keep the 0640 of the file being replaced, not carry over the book's 0644.
TEST(UpdateHistory, ASaveKeepsTheAccessOfTheFileItReplaces) {
  TestTempDir dir;
  std::string path = dir.write("book.pdf", historyOnePage());
  std::string other = dir.write("other.pdf", historyOnePage());
  namespace fs = std::filesystem;
  fs::permissions(
      path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(other, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EditSession s(path);
  ASSERT_NE(s.append(1, "1 0 0 rg 5 5 50 50 re f"), nullptr);
  ASSERT_EQ(s.updater->saveUpdateInfo(nullptr, 1), 1);
  ASSERT_EQ(s.updater->saveUpdateInfo(other.c_str(), 1), 1);
  std::string fresh = dir.path("new.pdf");
  ASSERT_EQ(s.updater->saveUpdateInfo(fresh.c_str(), 1), 1);
  auto mode = [](const std::string& p) { return (int)fs::status(p).permissions() & 0777; };
  EXPECT_EQ(mode(path), 0644);
  EXPECT_EQ(mode(other), 0640);
  // A new file gets what the process's creation mask leaves of read and write for all.
  mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(mode(fresh), 0666 & ~(int)mask);
}
#endif

TEST(UpdateHistory, EverySpellingOfTheBookIsTheBook) {
  TestTempDir dir;
  std::string path = dir.write("book.pdf", historyOnePage());
  // The folder has to exist, since a POSIX system resolves sub/../book.pdf by walking through sub.
  std::filesystem::create_directory(dir.path("sub"));
  dir.write("other.pdf", historyOnePage());
  std::error_code ec;
  // Creating a link can fail, for instance for lack of rights on Windows; ec then skips the checks
  // that need it.
  std::filesystem::create_symlink(path, dir.path("link.pdf"), ec);
  EditSession s(path);
  // Relative to the working folder, set to the book's folder for the while.
  std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::string relative = "book.pdf";
  // other.pdf has the same bytes as the book and still must answer 0: what counts is which file a
  // path leads to, not what it holds. A path to no file, or an empty one, answers 0 as well.
  struct Case {
    std::string path;
    int same;
  } cases[] = {{path, 1},
               {relative, 1},
               {dir.path("sub") + "/../book.pdf", 1},
               {"sub/../book.pdf", 1},
               {dir.path("other.pdf"), 0},
               {dir.path("missing.pdf"), 0},
               {"", 0}};
  // EXPECT does not leave the test on a mismatch, so the working folder is still restored on the
  // next line.
  for (const Case& c : cases) EXPECT_EQ(s.updater->isDocumentFile(c.path.c_str()), c.same) << c.path;
  std::filesystem::current_path(working);
  if (!ec) {
    EXPECT_EQ(s.updater->isDocumentFile(dir.path("link.pdf").c_str()), 1);
    // Opened and saved in place through the link, the book is replaced and the link stays.
    EditSession viaLink(dir.path("link.pdf"));
    ASSERT_NE(viaLink.append(1, "0 0 1 rg 1 1 5 5 re f"), nullptr);
    EXPECT_EQ(viaLink.updater->saveUpdateInfo(nullptr, 1), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.pdf")));
    EXPECT_GT(readWholeFile(path).size(), historyOnePage().size());
  }
  EXPECT_EQ(s.updater->isDocumentFile(nullptr), 0);
#ifdef _WIN32
  // Names differing in case, and the short name, are the same file there.
  std::string upper = dir.path("BOOK.PDF");
  EXPECT_EQ(s.updater->isDocumentFile(upper.c_str()), 1);
  std::string longName = dir.write("a textbook with a long name.pdf", historyOnePage());
  EditSession longOne(longName);
  char shortName[1024];
  DWORD n = GetShortPathNameA(longName.c_str(), shortName, sizeof shortName);
  // The call returns 0 on failure and the size it needs when the buffer is too small. A volume
  // without short names gives back the long one, which would test nothing.
  if (n > 0 && n < sizeof shortName && longName != shortName) {
    EXPECT_EQ(longOne.updater->isDocumentFile(shortName), 1) << shortName;
  }
#endif
}

// The value is reached from the catalog through PieceInfo, the player's entry, and its Private
// dictionary. When a step is missing or is not a dictionary, the result is a null object, yet the
// caller's pointer is still returned; only a null pointer passed in gives null back.
TEST(UpdateHistory, PlayerSettingsAreReadThroughDictionariesOnly) {
  TestTempDir dir;
  struct Case {
    const char* player;
    int value;  // -1: null
  } cases[] = {{"<< /Private << /Ostrel.Version 3 /QA.CheckOnClick 1 >> >>", 3},
               {"(not a dictionary)", -1},
               {"<< /Private [1 2] >>", -1},
               {"<< /Other 1 >>", -1}};
  for (const Case& c : cases) {
    std::string pdf = pageWithContent("", {std::string("<< /TavroPlayer ") + c.player + " >>"},
                                      "/Contents 4 0 R", "/PieceInfo 5 0 R");
    EditSession s(dir.write("p.pdf", pdf));
    PdfObject out;
    ASSERT_EQ(s.updater->getPrivateData("Ostrel.Version", &out), &out);
    if (c.value < 0) {
      EXPECT_TRUE(out.isNull()) << c.player;
    }
    if (c.value >= 0) {
      EXPECT_TRUE(out.isInt() && out.getInt() == c.value) << c.player;
    }
    out.release();
    EXPECT_EQ(s.updater->getPrivateData("Ostrel.Version", nullptr), nullptr);
  }
}

// The page's clip covers 0 to 20 on both axes. Were its state still in force, the appended square
// from 50 to 70 would be scaled to 100 to 140, off the page and outside the clip, and nothing blue
// would show.
TEST(UpdateHistory, PageContentThatLeavesStateOpenDoesNotReachTheAppendedContent) {
  if (!haveTool("mutool")) GTEST_SKIP() << "mutool is missing";
  TestTempDir dir;
  // The page's own content scales by 2 and clips to its lower left corner, and leaves both.
  std::string path = dir.write("book.pdf", pageWithContent("2 0 0 2 0 0 cm 0 0 10 10 re W n"));
  {
    EditSession s(path);
    ASSERT_NE(s.append(1, "0 0 1 rg 50 50 20 20 re f"), nullptr);
    ASSERT_EQ(s.updater->saveUpdateInfo(nullptr, 1), 1);
  }
  std::string ppm = dir.path("page.ppm");
  ASSERT_EQ(runCommandStatus("mutool draw -q -r 72 -o " + shellQuote(ppm) + " " + shellQuote(path) + " 1"),
            0);
  std::string image = readWholeFile(ppm);
  // At 72 dpi a point is a pixel, so the samples are the last 100 * 100 * 3 = 30000 bytes,
  // whatever the length of the header.
  size_t data = image.size() - 100 * 100 * 3;
  // Image rows run from the top while page coordinates run from the bottom, so callers pass 100 -
  // y.
  auto pixel = [&](int x, int y) { return image.substr(data + ((size_t)y * 100 + x) * 3, 3); };
  // The explicit length of 3 is needed because the colour starts with zero bytes, which would
  // otherwise end the string.
  EXPECT_EQ(pixel(60, 100 - 60), std::string("\0\0\xff", 3));
  EXPECT_EQ(pixel(30, 100 - 30), std::string("\xff\xff\xff", 3));
}
