// Opening documents from the loopback servers of tests/support/http: the byte-range road and
// the download road, the probe, the failures, and the download notifications through a host.
#include <gtest/gtest.h>

#include <cstdio>

#include <atomic>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "book/BookInternals.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PageImageRequest.h"
#include "book/tests/BookTestSupport.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/files/FileUtils.h"
#include "services/http/HttpStream.h"
#include "services/http/Request.h"
#include "tests/support/TestTempDir.h"
#include "tests/support/HttpTestServer.h"

#include <psapi.h>

namespace {

CString Url(int port, const char* path) { return CString(httptest::url(port, path).c_str()); }

struct Log {
  int wholeGets = 0;   // GETs of the document without a Range header
  int rangedGets = 0;  // with one
  std::vector<std::string> ranges;
  std::vector<long long> wholeStarts;  // start_ms of each GET without a Range header
  int wholeAnswers = 0;                // answers of 200 that carried the whole file to its end
};

Log ReadLog(int port, const std::string& path) {
  Log log;
  for (const JsonValue& r : httptest::requests(port)) {
    if (r.find("path")->text != path) continue;
    const JsonValue* range = r.find("range");
    if (range) {
      ++log.rangedGets;
      log.ranges.push_back(range->text);
    } else {
      ++log.wholeGets;
      log.wholeStarts.push_back(static_cast<long long>(r.find("start_ms")->number()));
    }
    if (r.find("status")->number() == 200 && r.find("complete")->boolean) ++log.wholeAnswers;
  }
  return log;
}

// The ranged GETs of the document the server has answered, once there are at least `least`
// (a request enters the log when it ends) or after a second.
int RangedGets(int port, int least) {
  int n = 0;
  for (int tries = 0; tries < 50; ++tries) {
    n = ReadLog(port, "/book.pdf").rangedGets;
    if (n >= least) break;
    Sleep(20);
  }
  return n;
}

std::string Narrow(const CString& text) { return std::string(CW2A(text, CP_UTF8)); }

class BookURLTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!httptest::available()) GTEST_SKIP() << "not run under tests/support/http/test_server.py";
  }
  CBookTestApp app;
  RecordingFactory factory;
};

}  // namespace

TEST_F(BookURLTest, AnOrdinaryDocumentIsDownloadedWholeAtLevelOneAndReadByRangesOtherwise) {
  const int port = httptest::start("plain=3");
  ASSERT_GT(port, 0);
  HostWindows windows;
  struct Case {
    int level, tempMode;
    int streamState;
  } cases[] = {{1, 2, 0}, {2, 2, 1}, {1, 3, 1}, {2, 3, 1}};
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " mode " << c.tempMode);
    std::unique_ptr<CPDFBook> book = NewBook();
    Internals(book).view->host = windows.host->GetSafeHwnd();
    ASSERT_EQ(book->OpenURL(Url(port, "/plain.pdf"), L"sid=42", false, L"", nullptr, c.level, c.tempMode), 1)
        << Narrow(Internals(book).errorText);
    EXPECT_EQ(book->streamState, c.streamState);
    EXPECT_EQ(book->pdf->GetPageCount(), 3);
    if (c.tempMode == 3) EXPECT_FALSE(Exists(Internals(book).tempFolder + L"\\doc.tmp"));
    std::vector<JsonValue> all = httptest::requests(port);
    std::vector<JsonValue> mine(all.begin() + seen, all.end());
    seen = all.size();
    int whole = 0, probes = 0;
    for (const JsonValue& r : mine) {
      if (!r.find("range")) ++whole;
      if (r.find("range") && r.find("range")->text == "bytes=0-1023") ++probes;
      // The cookie text reaches the server with every request.
      const JsonValue* cookie = r.find("headers")->find("cookie");
      EXPECT_TRUE(cookie && cookie->text.find("sid=42") != std::string::npos);
    }
    // The download road's plain GET; the byte-range road asks for no whole file before the
    // first paint.
    EXPECT_EQ(whole, c.streamState == 0 ? 1 : 0);
    EXPECT_EQ(probes, 1);  // the 1024-byte head, asked first
    ASSERT_FALSE(mine.empty());
    ASSERT_NE(mine[0].find("range"), nullptr);
    EXPECT_EQ(mine[0].find("range")->text, "bytes=0-1023");
    if (c.tempMode == 3) {
      // No download at all in this mode, even once the host painted.
      const int before = ReadLog(port, "/plain.pdf").wholeGets;
      book->ShowDownloadProgress();
      Sleep(800);
      EXPECT_EQ(ReadLog(port, "/plain.pdf").wholeGets, before);
    }
    book->Close(false);
    seen = httptest::requests(port).size();
  }
}

TEST_F(BookURLTest, WithoutByteRangesEveryLevelDownloadsTheWholeFile) {
  const int port = httptest::start("plain=2&ranges=0");
  ASSERT_GT(port, 0);
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    std::unique_ptr<CPDFBook> book = NewBook();
    ASSERT_EQ(book->OpenURL(Url(port, "/plain.pdf"), nullptr, false, L"", nullptr, level, 2), 1);
    EXPECT_EQ(book->streamState, 0);
    EXPECT_EQ(book->pdf->GetPageCount(), 2);
  }
  // One request each: at level 0 a plain GET; above it the head's GET, whose range the server
  // ignores, and whose whole answer is the download.
  const Log log = ReadLog(port, "/plain.pdf");
  EXPECT_EQ(log.wholeGets, 1);
  EXPECT_EQ(log.rangedGets, 2);
  EXPECT_EQ(log.wholeAnswers, 3);
}

TEST_F(BookURLTest, ABodyThatIsNoPdfFailsBeforeAnyDownload) {
  const int port = httptest::start("size=50000");
  ASSERT_GT(port, 0);
  HostWindows windows;
  std::unique_ptr<CPDFBook> book = NewBook();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  EXPECT_EQ(book->OpenURL(Url(port, "/bytes.bin"), nullptr, true, L"Opening", nullptr, 1, 2), 0);
  EXPECT_EQ(Internals(book).errorCode, 1);
  EXPECT_EQ(Internals(book).errorText, L"Cannot open: Damaged document.");
  ASSERT_EQ(app.prompts.size(), 1u);
  EXPECT_EQ(app.prompts[0], L"Cannot open: Damaged document.");
  const Log log = ReadLog(port, "/bytes.bin");
  EXPECT_EQ(log.wholeGets, 0);
  EXPECT_EQ(log.ranges, std::vector<std::string>{"bytes=0-1023"});
  EXPECT_EQ(factory.openWindows, 0);
  EXPECT_TRUE(Internals(book).tempFolder.IsEmpty());
}

TEST_F(BookURLTest, ABodyWithoutALengthIsCopiedBlockByBlockAndCountedInKilobytes) {
  const int port = httptest::start("plain=3&nolength=1");
  ASSERT_GT(port, 0);
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->OpenURL(Url(port, "/plain.pdf"), nullptr, true, L"Opening", nullptr, 1, 2), 1)
      << Narrow(Internals(book).errorText);
  EXPECT_EQ(book->pdf->GetPageCount(), 3);
  ASSERT_FALSE(factory.progressMessages.empty());
  EXPECT_TRUE(std::regex_match(factory.progressMessages.back(), std::regex(">> Downloading: [0-9]+\\(KB\\)")))
      << factory.progressMessages.back();
  EXPECT_EQ(factory.openWindows, 0);
}

TEST_F(BookURLTest, ADeadServerGivesTheHttpErrorAndLeavesNothingBehind) {
  const int port = httptest::freePort();
  ASSERT_GT(port, 0);
  HostWindows windows;
  std::unique_ptr<CPDFBook> book = NewBook();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  const CString url = Url(port, "/plain.pdf");
  wchar_t key[64] = {};
  PercentEncodeURL(url, key);
  const CString folder = MakeTempFileName(key);
  EXPECT_EQ(book->OpenURL(url, nullptr, true, L"Opening", nullptr, 1, 2), 0);
  EXPECT_EQ(Internals(book).errorCode, 1);
  EXPECT_EQ(Internals(book).errorText.Find(L"HTTP Error:("), 0) << Narrow(Internals(book).errorText);
  // The reason, not the status of an answer that never came.
  EXPECT_EQ(Internals(book).errorText.Find(L"(-1)"), -1) << Narrow(Internals(book).errorText);
  EXPECT_GE(Internals(book).errorText.Find(L"refused"), 0) << Narrow(Internals(book).errorText);
  ASSERT_EQ(app.prompts.size(), 1u);
  EXPECT_EQ(app.prompts[0], Internals(book).errorText + L"\n\n문서를 내려받지 못했습니다.");
  EXPECT_FALSE(Exists(folder));
  EXPECT_EQ(factory.openWindows, 0);
  EXPECT_FALSE(book->IsOpen());
}

TEST_F(BookURLTest, CancellingTheProgressWindowClosesWithoutAMessage) {
  const int port = httptest::start("plain=4");
  ASSERT_GT(port, 0);
  HostWindows windows;
  factory.cancelProgress = true;
  std::unique_ptr<CPDFBook> book = NewBook();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  EXPECT_EQ(book->OpenURL(Url(port, "/plain.pdf"), nullptr, true, L"Opening", nullptr, 0, 2), 0);
  EXPECT_TRUE(app.prompts.empty());
  EXPECT_FALSE(book->IsOpen());
  EXPECT_TRUE(Internals(book).tempFolder.IsEmpty());
  EXPECT_EQ(factory.openWindows, 0);
}

// The download runs beside the window, not on its thread: with a server trickling 500 bytes a
// second, a probe that sends the window a message every 50 ms never waits 100 ms for an answer,
// and Cancel in the progress window ends the download within a second, without a message.
TEST_F(BookURLTest, ATricklingDownloadLeavesTheWindowAnsweringAndEndsSoonAfterCancel) {
  const int port = httptest::start("plain=4&wholerate=500");
  ASSERT_GT(port, 0);
  HostWindows windows;
  std::unique_ptr<CPDFBook> book = NewBook();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  const HWND probed = windows.host->GetSafeHwnd();
  std::atomic<bool> stop{false};
  std::atomic<DWORD> longest{0};
  std::atomic<DWORD> cancelledAt{0};
  std::atomic<int> probes{0};
  std::atomic<bool> probing{true};
  std::thread probe([&] {
    const DWORD began = GetTickCount();
    while (!stop) {
      const DWORD before = GetTickCount();
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(probed, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
      const DWORD waited = GetTickCount() - before;
      if (waited > longest) longest = waited;
      ++probes;
      if (!cancelledAt && GetTickCount() - began >= 2000) {
        cancelledAt = GetTickCount();
        factory.cancelProgress = true;
      }
      Sleep(50);
    }
    probing = false;
  });
  const int opened = book->OpenURL(Url(port, "/plain.pdf"), nullptr, true, L"Opening", nullptr, 0, 2);
  const DWORD returned = GetTickCount();
  stop = true;
  // A probe sent as the open returned is answered here: the window's thread goes on taking its
  // messages until the probe has stopped, as the program's message loop would.
  while (probing) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  probe.join();
  EXPECT_EQ(opened, 0);
  ASSERT_NE(cancelledAt.load(), 0u) << "the open ended before the probe cancelled it";
  std::printf("cancel to return %lu ms, longest probe wait %lu ms over %d probes\n",
              static_cast<unsigned long>(returned - cancelledAt), static_cast<unsigned long>(longest.load()),
              probes.load());
  EXPECT_LT(returned - cancelledAt, 1000u);
  EXPECT_LT(longest.load(), 100u);
  EXPECT_GE(probes.load(), 20);
  EXPECT_TRUE(app.prompts.empty());
  EXPECT_FALSE(book->IsOpen());
  EXPECT_EQ(factory.openWindows, 0);
  EXPECT_TRUE(Internals(book).tempFolder.IsEmpty());
  // The progress window showed the download in kilobytes of the whole.
  ASSERT_FALSE(factory.progressMessages.empty());
  EXPECT_TRUE(std::regex_match(factory.progressMessages.back(),
                               std::regex(">> Downloading\\([0-9]+%\\): [0-9]+\\(KB\\) / [0-9]+\\(KB\\)")))
      << factory.progressMessages.back();
}

// An ordinary (not page-ordered) document of 2.6 MB opened by byte ranges from a throttled
// server: the engine reads on one block at a time, each ask reads ahead over the missing blocks
// after it, and the page tree's kids are read only up to page 1's, so that page 1 is drawn after
// a few requests, not one per block touched nor one for each kid spread over the file.
TEST_F(BookURLTest, AnOrdinaryDocumentReadByRangesShowsPageOneAfterAFewRequests) {
  const int port = httptest::start("plain=23&rate=4000000");
  ASSERT_GT(port, 0);
  HostWindows windows;
  std::unique_ptr<CPDFBook> book = NewBook();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  const DWORD start = GetTickCount();
  ASSERT_EQ(book->OpenURL(Url(port, "/plain.pdf"), nullptr, false, L"", nullptr, 2, 3), 1)
      << Narrow(Internals(book).errorText);
  EXPECT_EQ(book->streamState, 1);
  EXPECT_EQ(book->pdf->GetPageCount(), 23);
  // The page loads as the render workers load it, then draws.
  {
    OsLockGuard guard(book->pdf->GetDocLock());
    EXPECT_NE(book->GetPDFDoc()->getCatalog()->getPage(1), nullptr);
  }
  BookPageRender params;
  params.page = 1;
  params.dpi = 36;
  params.view = book->ViewState();
  params.printMode = -1;
  std::unique_ptr<RasterBitmap> page1(book->pdf->RenderRasterPage(params));
  const DWORD shown = GetTickCount();
  EXPECT_NE(page1, nullptr);
  Log log;
  for (int tries = 0; tries < 50; ++tries) {
    log = ReadLog(port, "/plain.pdf");
    if (log.rangedGets > 0) break;
    Sleep(20);
  }
  Sleep(200);  // a request enters the log when it ends
  log = ReadLog(port, "/plain.pdf");
  std::string ranges;
  for (const std::string& r : log.ranges) ranges += " " + r;
  std::printf("page 1 of a 2.6 MB document after %d ranged requests, %lu ms:%s\n", log.rangedGets,
              static_cast<unsigned long>(shown - start), ranges.c_str());
  EXPECT_EQ(log.wholeGets, 0);
  // The head, the file's end, and whole read-ahead windows over what page 1 needs: the page
  // tree's other kids, spread over the file, are not read for it.
  EXPECT_LE(log.rangedGets, 8);
  book->Close(false);
}

// A range the server fails after the open is the failure of the page that needed it: that page
// yields no image and shows the failure's text, the book stays open with its stream sound and no
// message box, the other pages render, and the failed page renders once the server sends it and
// it is asked again.
TEST_F(BookURLTest, AFailedRangeFailsOnlyItsPageAndThePageLoadsWhenAskedAgain) {
  const int port = httptest::start("plain=23");
  ASSERT_GT(port, 0);
  HostWindows windows;
  std::unique_ptr<CPDFBook> book = NewBook();
  windows.host->book = book.get();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  ASSERT_EQ(book->OpenURL(Url(port, "/plain.pdf"), nullptr, false, L"", nullptr, 2, 3), 1)
      << Narrow(Internals(book).errorText);
  ASSERT_NE(book->RenderPageImage(PageImageRequest::Page(1, 100)), nullptr);

  // A late page whose picture has not arrived; its picture's bytes fail from now on.
  CrossRefTable* xref = book->GetPDFDoc()->getXRef();
  HttpStream* stream = dynamic_cast<HttpStream*>(book->GetPDFDoc()->getBaseStream());
  ASSERT_NE(stream, nullptr);
  int failing = 0, at = -1;
  for (int page = 23; page >= 19 && !failing; --page) {
    const CrossRefEntry* image = xref->getEntry(6 + 3 * (page - 1));
    ASSERT_NE(image, nullptr);
    const int offset = xref->start + image->offset;
    if (!stream->hasBlock(offset / stream->getBlockSize())) {
      failing = page;
      at = offset + 64;
    }
  }
  ASSERT_NE(failing, 0) << "every late page had arrived already";
  ASSERT_EQ(httptest::fetch(httptest::url(port, "/fail?at=" + std::to_string(at))), "failing");

  BookRenderHost* pipeline = book->RenderPipeline();
  EXPECT_NE(book->RenderPageImage(PageImageRequest::Page(12, 100)), nullptr);
  EXPECT_EQ(book->RenderPageImage(PageImageRequest::Page(failing, 100)), nullptr);
  std::wstring reason;
  ASSERT_TRUE(pipeline->fetchFailures.Find(failing, &reason));
  EXPECT_EQ(reason, L"HTTP Error(500): Failed to read block");
  EXPECT_FALSE(pipeline->fetchFailures.Find(12, nullptr));
  EXPECT_TRUE(book->IsOpen());
  EXPECT_EQ(stream->getErrorCode(), 0);
  EXPECT_EQ(book->GetPDFDoc()->getErrorCode(), 0);
  // Another page, and one already shown at another size, still render.
  EXPECT_NE(book->RenderPageImage(PageImageRequest::Page(5, 100)), nullptr);
  EXPECT_NE(book->RenderPageImage(PageImageRequest::Page(1, 50)), nullptr);
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(book->IsOpen());
  EXPECT_TRUE(app.prompts.empty());
  for (const auto& code : windows.frame.codes) EXPECT_NE(code.first, kBookDownloadState);
  for (const auto& code : windows.host->hostCodes) EXPECT_NE(code.first, kBookDownloadState);

  // The server sends the page again: asked again, it renders and its failure is forgotten.
  ASSERT_EQ(httptest::fetch(httptest::url(port, "/fail?at=-1")), "failing");
  pipeline->failures.ForgetPage(failing);
  EXPECT_NE(book->RenderPageImage(PageImageRequest::Page(failing, 100)), nullptr);
  EXPECT_FALSE(pipeline->fetchFailures.Find(failing, nullptr));
  int failedAnswers = 0;
  for (const JsonValue& r : httptest::requests(port))
    if (r.find("failed")) ++failedAnswers;
  EXPECT_GE(failedAnswers, 1);
  book->Close(false);
}

TEST_F(BookURLTest, APageOrderedTextbookRendersFromRangesWhileItDownloadsBehind) {
  const int port = httptest::start("book=16&rate=1500000");
  ASSERT_GT(port, 0);
  HostWindows windows;
  std::unique_ptr<CPDFBook> book = NewBook();
  windows.host->book = book.get();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  std::vector<int> states{book->streamState};
  ASSERT_EQ(book->OpenURL(Url(port, "/book.pdf"), nullptr, false, L"", nullptr, 1, 2), 1)
      << Narrow(Internals(book).errorText);
  states.push_back(book->streamState);
  EXPECT_EQ(book->pdf->GetPageCount(), 16);

  // Page 1 comes from the first part and ranged reads alone: at most one for its group.
  const int rangedAtOpen = RangedGets(port, 0);
  BookPageRender params;
  params.page = 1;
  params.dpi = 36;
  params.view = book->ViewState();
  params.printMode = -1;
  std::unique_ptr<RasterBitmap> page1(book->pdf->RenderRasterPage(params));
  EXPECT_NE(page1, nullptr);
  EXPECT_EQ(ReadLog(port, "/book.pdf").wholeGets, 0);
  const int rangedAfterPage1 = RangedGets(port, rangedAtOpen);
  EXPECT_LE(rangedAfterPage1 - rangedAtOpen, 1);

  const long long shownAt = httptest::mark(port, "shown");
  book->ShowDownloadProgress();
  EXPECT_NE(Internals(book).progressWindow, nullptr);
  // Another page renders while the download runs, once its group has been fetched (as the
  // render workers do).
  {
    OsLockGuard guard(book->pdf->GetDocLock());
    PdfCatalog* catalog = book->GetPDFDoc()->getCatalog();
    catalog->requestPageBytes(9);
    EXPECT_NE(catalog->getPage(9), nullptr);
  }
  params.page = 9;
  std::unique_ptr<RasterBitmap> page9(book->pdf->RenderRasterPage(params));
  EXPECT_NE(page9, nullptr);
  // Its group was missing: one ranged GET, and rendering it again fetches nothing.
  EXPECT_EQ(RangedGets(port, rangedAfterPage1 + 1) - rangedAfterPage1, 1);
  params.dpi = 48;
  std::unique_ptr<RasterBitmap> again(book->pdf->RenderRasterPage(params));
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(RangedGets(port, rangedAfterPage1 + 2) - rangedAfterPage1, 1);
  ASSERT_TRUE(PumpUntil([&] { return book->streamState == 2; }, 30000));
  states.push_back(book->streamState);
  EXPECT_EQ(states, (std::vector<int>{0, 1, 2}));

  const Log log = ReadLog(port, "/book.pdf");
  EXPECT_EQ(log.wholeGets, 1);  // the background download's
  ASSERT_EQ(log.wholeStarts.size(), 1u);
  EXPECT_GE(log.wholeStarts[0] - shownAt, 400);
  bool progress = false, complete = false;
  for (const auto& code : windows.host->hostCodes) {
    if (code.first == kBookDownloadProgress) progress = true;
    if (code.first == kBookDownloadState && code.second == kDownloadComplete) complete = progress;
  }
  EXPECT_TRUE(progress);
  EXPECT_TRUE(complete);  // the completion came after progress texts
  EXPECT_FALSE(windows.frame.progressTexts.empty());
  EXPECT_EQ(Internals(book).progressWindow, nullptr);
  book->Close(false);
}

TEST_F(BookURLTest, AServerThatDiesMidDownloadClosesTheBookWithTheDownloadError) {
  const int port = httptest::start("book=30&rate=300000");
  ASSERT_GT(port, 0);
  HostWindows windows;
  std::unique_ptr<CPDFBook> book = NewBook();
  windows.host->book = book.get();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  ASSERT_EQ(book->OpenURL(Url(port, "/book.pdf"), nullptr, false, L"", nullptr, 1, 2), 1);
  const CString folder = Internals(book).tempFolder;
  book->ShowDownloadProgress();
  ASSERT_TRUE(PumpUntil([&] { return !windows.frame.progressTexts.empty(); }, 20000));
  httptest::kill(port);
  ASSERT_TRUE(PumpUntil([&] { return !book->IsOpen(); }, 30000));
  PumpUntil([&] { return app.prompts.size() == 1; }, 2000);
  bool negative = false, failed = false;
  for (const auto& code : windows.frame.codes) {
    if (code.first == kBookDownloadState && code.second < 0) negative = true;
    if (code.first == kBookOpenFailed) failed = true;
  }
  EXPECT_TRUE(negative);
  EXPECT_TRUE(failed);
  ASSERT_EQ(app.prompts.size(), 1u);
  EXPECT_EQ(app.prompts[0].Find(L"Download Error["), 0) << Narrow(app.prompts[0]);
  EXPECT_EQ(Internals(book).errorCode, 1);
  EXPECT_FALSE(Exists(folder));
}

TEST_F(BookURLTest, ABookDestroyedMidDownloadEndsItsThread) {
  const int port = httptest::start("book=30&rate=300000");
  ASSERT_GT(port, 0);
  HostWindows windows;
  CPDFBook* book = CPDFBook::Create();
  Internals(book).noLastSettings = 1;
  windows.host->book = book;
  Internals(book).view->host = windows.host->GetSafeHwnd();
  ASSERT_EQ(book->OpenURL(Url(port, "/book.pdf"), nullptr, false, L"", nullptr, 1, 2), 1);
  book->ShowDownloadProgress();
  ASSERT_TRUE(PumpUntil([&] { return !windows.frame.progressTexts.empty(); }, 20000));
  delete book;
  // Whatever the thread still posted arrives at a host without a book.
  PumpUntil([] { return false; }, 500);
  EXPECT_EQ(windows.host->book, nullptr);
}

TEST_F(BookURLTest, AServerThatStopsSendingEndsTheOpenWithinTheRequestTimeOut) {
  const int port = httptest::start("plain=4&stall=60000");
  ASSERT_GT(port, 0);
  const DWORD previous = Request::GetDefaultTimeout();
  Request::SetDefaultTimeout(2000);
  std::unique_ptr<CPDFBook> book = NewBook();
  const DWORD start = GetTickCount();
  EXPECT_EQ(book->OpenURL(Url(port, "/plain.pdf"), nullptr, true, L"Opening", nullptr, 0, 2), 0);
  const DWORD took = GetTickCount() - start;
  Request::SetDefaultTimeout(previous);
  EXPECT_EQ(Internals(book).errorCode, 1);
  EXPECT_EQ(Internals(book).errorText.Find(L"HTTP Error:("), 0) << Narrow(Internals(book).errorText);
  // The time-out's own text, not "200 OK" of the answer's head.
  EXPECT_GE(Internals(book).errorText.Find(L"timed out"), 0) << Narrow(Internals(book).errorText);
  EXPECT_LT(took, 20000u);
  EXPECT_EQ(factory.openWindows, 0);
  EXPECT_TRUE(Internals(book).tempFolder.IsEmpty());
}

TEST_F(BookURLTest, DownloadCompletionDoesNothingForALocalDocumentAndRepeatsOnceFinished) {
  std::unique_ptr<CPDFBook> book = NewBook();
  BookUiServices* ui = factory.GetUiServices();
  Internals(book).progressWindow = ui->OpenProgressWindow(L"", nullptr);
  book->OnDownloadComplete();
  EXPECT_TRUE(factory.progressPositions.empty());
  EXPECT_NE(Internals(book).progressWindow, nullptr);
  EXPECT_EQ(book->streamState, 0);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    book->streamState = round == 1 ? 1 : 2;
    if (!Internals(book).progressWindow)
      Internals(book).progressWindow = ui->OpenProgressWindow(L"", nullptr);
    factory.progressPositions.clear();
    book->OnDownloadComplete();
    EXPECT_EQ(book->streamState, 2);
    EXPECT_EQ(factory.progressPositions, (std::vector<std::pair<long long, long long>>{{100, 100}}));
    EXPECT_EQ(Internals(book).progressWindow, nullptr);
  }
  book->streamState = 0;
}

TEST_F(BookURLTest, AWholeDownloadKeepsAboutTenMegabytesInMemory) {
  // 200 MB of bytes that are no PDF: the download runs to its end, then the open fails.
  // In the build folder, which the server reaches by its own name.
  const std::string hostPath = std::string(BOOK_URL_TEST_FOLDER) + "/large.bin";
  const std::string path = "Z:" + hostPath;
  {
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + i / 251);
    FILE* f = _wfopen(WidePath(path), L"wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 200; ++i) fwrite(block.data(), 1, block.size(), f);
    fclose(f);
  }
  const int port = httptest::start("file=" + hostPath);
  ASSERT_GT(port, 0);
  PROCESS_MEMORY_COUNTERS before = {};
  before.cb = sizeof before;
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
  std::unique_ptr<CPDFBook> book = NewBook();
  EXPECT_EQ(book->OpenURL(Url(port, "/file.pdf"), nullptr, false, L"", nullptr, 0, 2), 0);
  PROCESS_MEMORY_COUNTERS after = {};
  after.cb = sizeof after;
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
  const Log log = ReadLog(port, "/file.pdf");
  EXPECT_EQ(log.wholeGets, 1);
  const double grownMB =
      (static_cast<double>(after.PeakWorkingSetSize) - before.PeakWorkingSetSize) / 1048576.0;
  std::printf("peak working set grew by %.1f MB over a 200 MB download\n", grownMB);
  EXPECT_LT(grownMB, 20.0);
  DeleteFileW(WidePath(path));
}
