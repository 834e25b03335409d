// Printing through the book onto Wine's PostScript driver (the test printer tools/wine-prefix
// registers): permissions, the raster patches of transparent content, and PostScript files that
// book_print_peer_check renders with Ghostscript on the host and compares with mutool's pages.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "book/BookInternals.h"
#include "book/engine/CMyPDF.h"
#include "book/output/PrintPlacement.h"
#include "book/render/PageImageRequest.h"
#include "book/tests/BookTestSupport.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/gdi/CDC.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/FontDictTestSupport.h"

namespace {

const wchar_t* const kPrinter = L"Kaviro Test PostScript";
const std::string kFixtures = BOOK_PRINT_FIXTURES;
const std::string kOutput = BOOK_PRINT_OUTPUT;
const std::string kCorpus = BOOK_PRINT_CORPUS;

struct PrintSettings {
  int dpi = 300;
  short paper = DMPAPER_A4;
  int fit = 1, centre = 1, autoRotate = 1;
  int flags = 0;
  int maxImageDpi = 150;
};

// A device context of the test printer at the resolution and paper asked; null when the prefix
// has no test printer.
HDC PrinterDC(const PrintSettings& s) {
  DEVMODEW mode = {};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PRINTQUALITY | DM_YRESOLUTION | DM_PAPERSIZE | DM_ORIENTATION;
  mode.dmPrintQuality = (short)s.dpi;
  mode.dmYResolution = (short)s.dpi;
  mode.dmPaperSize = s.paper;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  return CreateDCW(L"WINSPOOL", kPrinter, nullptr, &mode);
}

bool HaveTestPrinter() {
  HDC dc = PrinterDC(PrintSettings());
  if (dc) DeleteDC(dc);
  return dc != nullptr;
}

struct PrintResult {
  int answer = -1;
  PrinterGeometry printer;
};

// One document of one page into the PostScript file at path; call prints the page (or not).
template <class Call>
PrintResult PrintDocument(const PrintSettings& s, const std::string& path, Call call) {
  PrintResult r;
  HDC dc = PrinterDC(s);
  if (!dc) return r;
  r.printer.dpi = GetDeviceCaps(dc, LOGPIXELSX);
  r.printer.width = GetDeviceCaps(dc, HORZRES);
  r.printer.height = GetDeviceCaps(dc, VERTRES);
  r.printer.paperWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  r.printer.paperHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
  r.printer.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  r.printer.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  std::wstring output = WidePath(path).GetString();
  DeleteFileW(output.c_str());
  DOCINFOW doc = {sizeof doc};
  doc.lpszDocName = L"Kaviro print test";
  doc.lpszOutput = output.c_str();
  if (StartDocW(dc, &doc) > 0) {
    StartPage(dc);
    CDC cdc;
    cdc.Attach(dc);
    r.answer = call(&cdc);
    cdc.Detach();
    EndPage(dc);
    EndDoc(dc);
  }
  DeleteDC(dc);
  return r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every run starts a new list of printed pages. The engine's settings (fonts, anti-aliasing)
// are there as in the program.
class PrintedList : public ::testing::Environment {
public:
  void SetUp() override {
    std::ofstream(kOutput + "/printed.tsv", std::ios::trunc);
    if (!gEngineSettings) settings = std::make_unique<fonttest::ConfiguredSettings>("");
  }
  void TearDown() override { settings.reset(); }

private:
  std::unique_ptr<fonttest::ConfiguredSettings> settings;
};
::testing::Environment* const printedList = ::testing::AddGlobalTestEnvironment(new PrintedList);

class BookPrint : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveTestPrinter())
      GTEST_SKIP()
          << "the Wine prefix has no test printer \"Kaviro Test PostScript\" (tools/wine-prefix adds it)";
  }
  void Open(const std::string& path) {
    book = NewBook();
    ASSERT_EQ(book->Open(WidePath(path)), 1) << path;
  }
  PrintResult Print(int page, const PrintSettings& s, const std::string& path) {
    return PrintDocument(s, path, [&](CDC* dc) {
      return book->PrintPage(dc, page, s.fit, s.centre, s.autoRotate, s.flags, s.maxImageDpi);
    });
  }
  // The page as the book placed it, for the host's comparison with Ghostscript and mutool.
  void Record(const std::string& name, const std::string& pdf, int page, const PrintSettings& s,
              const PrintResult& r) {
    PdfDocument* doc = book->GetPDFDoc();
    double w = GetPageBoxWidth(doc, page), h = GetPageBoxHeight(doc, page);
    if (doc->getCatalog()->getPageRotate(page) % 180) std::swap(w, h);
    PrintPlacement at = PlacePrintedPage(r.printer, w, h, s.fit, s.centre, s.autoRotate);
    std::ofstream list(kOutput + "/printed.tsv", std::ios::app);
    list << name << ".ps\t" << pdf << "\t" << page << "\t" << r.printer.dpi << "\t" << at.resolution << "\t"
         << at.rotation << "\t" << at.x + r.printer.offsetX << "\t" << at.y + r.printer.offsetY << "\t"
         << at.width << "\t" << at.height << "\t" << r.printer.offsetX << "\t" << r.printer.offsetY << "\t"
         << r.printer.width << "\t" << r.printer.height << "\n";
  }
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book;
};

TEST_F(BookPrint, APageThatMayNotOrCannotBePrintedPrintsNothing) {
  PrintSettings s;
  PrintResult none = PrintDocument(s, kOutput + "/blank.ps", [](CDC*) { return 0; });
  ASSERT_EQ(none.answer, 0);
  const std::string blank = ReadFile(kOutput + "/blank.ps");
  ASSERT_FALSE(blank.empty());
  struct Case {
    const char* file;
    int page;
  } cases[] = {{"noprint.pdf", 1}, {"landscape.pdf", 0}, {"landscape.pdf", 2}, {"landscape.pdf", -1}};
  for (const Case& c : cases) {
    Open(kFixtures + "/" + c.file);
    PrintResult r = Print(c.page, s, kOutput + "/forbidden.ps");
    EXPECT_EQ(r.answer, 0) << c.file << " " << c.page;
    // The same bytes as a page on which nothing was drawn.
    EXPECT_EQ(ReadFile(kOutput + "/forbidden.ps"), blank) << c.file << " " << c.page;
  }
}

TEST_F(BookPrint, WhileADocumentStreamsOnlyCopyingFollowsThePermissions) {
  struct Case {
    const char* file;
    int print, modify, copy;
  } cases[] = {{"landscape.pdf", 1, 1, 1}, {"nocopy.pdf", 1, 1, 0}, {"noprint.pdf", 0, 1, 1}};
  for (const Case& c : cases) {
    Open(kFixtures + "/" + c.file);
    EXPECT_EQ(book->CanPrint(), c.print) << c.file;
    EXPECT_EQ(book->CanModify(), c.modify) << c.file;
    EXPECT_EQ(book->CanCopy(), c.copy) << c.file;
    book->streamState = 1;
    EXPECT_EQ(book->CanPrint(), 0) << c.file;
    EXPECT_EQ(book->CanModify(), 0) << c.file;
    EXPECT_EQ(book->CanCopy(), c.copy) << c.file;
    book->streamState = 2;
    EXPECT_EQ(book->CanPrint(), c.print) << c.file;
  }
  std::unique_ptr<CPDFBook> closed = NewBook();
  EXPECT_EQ(closed->CanPrint(), 0);
  EXPECT_EQ(closed->CanCopy(), 0);
  CDC none;
  EXPECT_EQ(closed->PrintPage(&none, 1, 1, 1, 1, 0, 300), 0);
}

TEST_F(BookPrint, EachEnclosingRasterAreaIsRenderedOnce) {
  // At actual size: the patches of a 1200-dpi printer are rendered at 400 dpi and stretched.
  struct Case {
    const char* file;
    int dpi, renders;
  } cases[] = {
      {"transparent-side", 1200, 2},  // two groups side by side
      {"transparent-side", 300, 2},
      {"transparent-nested", 600, 1},  // a group with another inside: one area
  };
  for (const Case& c : cases) {
    const std::string file = kFixtures + "/" + c.file + ".pdf";
    Open(file);
    PrintSettings s;
    s.dpi = c.dpi;
    s.fit = s.centre = s.autoRotate = 0;
    std::string name = std::string(c.file) + "-" + std::to_string(c.dpi);
    PrintResult r = Print(1, s, kOutput + "/" + name + ".ps");
    ASSERT_EQ(r.answer, 1) << name;
    EXPECT_EQ(r.printer.dpi, c.dpi);
    EXPECT_EQ(Internals(book).printPatchRenders, c.renders) << name;
    // Ghostscript's A4 sheet at 1200 dpi takes the host longer than all other pages together;
    // the stretched patches are compared at 600 dpi (divisor 2).
    if (c.dpi <= 600) Record(name, file, 1, s, r);
  }
  // The page without transparency has no patches.
  Open(kFixtures + "/landscape.pdf");
  PrintSettings s;
  ASSERT_EQ(Print(1, s, kOutput + "/plain.ps").answer, 1);
  EXPECT_EQ(Internals(book).printPatchRenders, 0);
}

TEST_F(BookPrint, PrintingLeavesAntialiasingAsItWas) {
  ASSERT_NE(gEngineSettings, nullptr);
  Open(kFixtures + "/landscape.pdf");
  for (const char* before : {"yes", "no"}) {
    gEngineSettings->setAntialias(before);
    ASSERT_EQ(Print(1, PrintSettings(), kOutput + "/antialias.ps").answer, 1);
    EXPECT_EQ(gEngineSettings->getAntialias(), std::string(before) == "yes");
  }
  gEngineSettings->setAntialias("yes");
}

TEST_F(BookPrint, RenderWorkersAreStoppedBeforeAntialiasingIsSwitchedOff) {
  // The workers read the process-wide switch while they draw: one still running while a page
  // prints would make, and cache, a screen image without anti-aliasing.
  const std::string file = kCorpus + "/auto-multiple-choice--auto-multiple-choice.en.pdf";
  if (GetFileAttributesW(WidePath(file)) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no corpus file " << file;
  ASSERT_NE(gEngineSettings, nullptr);
  gEngineSettings->setAntialias("yes");
  Open(file);
  PageImageRequest thumbnails = PageImageRequest::Thumbnail(1, 400);
  thumbnails.lastPage = book->pageCount;
  ASSERT_EQ(book->RequestPageImage(thumbnails), 1);
  ASSERT_GT(book->GetPendingRenderCount(), 0);
  std::atomic<bool> printing{true};
  std::atomic<int> offSamples{0}, busyWhileOff{0};
  std::thread watcher([&] {
    while (printing) {
      const bool off = !gEngineSettings->getAntialias();
      const int pending = book->GetPendingRenderCount();
      if (off && !gEngineSettings->getAntialias()) {
        ++offSamples;
        if (pending > 0) ++busyWhileOff;
      }
    }
  });
  PrintSettings s;
  const int answer = Print(3, s, kOutput + "/while-rendering.ps").answer;
  printing = false;
  watcher.join();
  EXPECT_EQ(answer, 1);
  EXPECT_GT(offSamples.load(), 0);
  EXPECT_EQ(busyWhileOff.load(), 0);
  EXPECT_EQ(book->GetPendingRenderCount(), 0);
  EXPECT_TRUE(gEngineSettings->getAntialias());
}

// Fixture and corpus pages through both roads, with the placements of the Part's cases; the
// host compares each file with mutool's page (book_print_peer_check).
TEST_F(BookPrint, PagesBecomePostScriptThatTheHostComparesWithMutool) {
  struct Case {
    const char* name;
    std::string file;
    int page;
    int fit, centre, autoRotate;
    short paper;
    int flags;
    int maxImageDpi = 150;
  } cases[] = {
      {"landscape-turned", kFixtures + "/landscape.pdf", 1, 1, 1, 1, DMPAPER_A4, 0},
      {"landscape-unturned", kFixtures + "/landscape.pdf", 1, 1, 1, 0, DMPAPER_A4, 0},
      {"landscape-actual-size", kFixtures + "/landscape.pdf", 1, 0, 0, 0, DMPAPER_A4, 0},
      {"landscape-image", kFixtures + "/landscape.pdf", 1, 1, 1, 1, DMPAPER_A4, 1},
      {"stencil-vector", kFixtures + "/stencil.pdf", 1, 1, 1, 1, DMPAPER_A4, 0},
      {"testpage-vector", kCorpus + "/cups-filters--default-testpage.pdf", 1, 1, 1, 1, DMPAPER_A4, 0},
      {"testpage-image", kCorpus + "/cups-filters--default-testpage.pdf", 1, 1, 1, 1, DMPAPER_A4, 1},
      {"transparency-vector", kCorpus + "/gen-gs-transparency-example.pdf", 1, 1, 1, 1, DMPAPER_LETTER, 0},
      {"manual-vector", kCorpus + "/auto-multiple-choice--auto-multiple-choice.en.pdf", 3, 1, 1, 1,
       DMPAPER_A4, 0},
      // Text needs the printer's resolution in the image road.
      {"manual-image", kCorpus + "/auto-multiple-choice--auto-multiple-choice.en.pdf", 3, 1, 1, 1, DMPAPER_A4,
       1, 300},
      {"manual-actual-centred", kCorpus + "/auto-multiple-choice--auto-multiple-choice.en.pdf", 3, 0, 1, 0,
       DMPAPER_LETTER, 0},
  };
  int printed = 0;
  for (const Case& c : cases) {
    if (GetFileAttributesW(WidePath(c.file)) == INVALID_FILE_ATTRIBUTES) {
      std::printf("no corpus file %s: not printed\n", c.file.c_str());
      continue;
    }
    Open(c.file);
    PrintSettings s;
    s.fit = c.fit;
    s.centre = c.centre;
    s.autoRotate = c.autoRotate;
    s.paper = c.paper;
    s.flags = c.flags;
    s.maxImageDpi = c.maxImageDpi;
    PrintResult r = Print(c.page, s, kOutput + "/" + c.name + ".ps");
    ASSERT_EQ(r.answer, 1) << c.name;
    Record(c.name, c.file, c.page, s, r);
    ++printed;
  }
  EXPECT_GE(printed, 4);
}

}  // namespace
