// The order in which a host handles book notifications, seen from a real scrolling view with a
// frame behind it.
#include <gtest/gtest.h>

#include "book/BookInternals.h"
#include "book/tests/BookTestSupport.h"

namespace {

LRESULT SendToHost(CTestBookHost* host, WPARAM code, LPARAM value) {
  return SendMessageW(host->GetSafeHwnd(), kBookNotifyMessage, code, value);
}

bool Has(const CodeList& codes, WPARAM code, LPARAM value) {
  for (const auto& c : codes) {
    if (c.first == code && c.second == value) return true;
  }
  return false;
}

}  // namespace

TEST(BookHostDispatch, QueriesAndImmediateCodesAreAnsweredEvenWhileTheHostLaysOut) {
  CBookTestApp app;
  HostWindows windows;
  CTestBookHost* host = windows.host;
  host->dispatch.BeginLayout();
  const POINT at = host->CScrollView::GetScrollPosition();
  ASSERT_GT(at.y, 0);
  EXPECT_EQ(SendToHost(host, kBookQueryScrollX, 0), at.x);
  EXPECT_EQ(SendToHost(host, kBookQueryScrollY, 0), at.y);
  EXPECT_EQ(SendToHost(host, kBookQueryScroll, 0), (at.y << 16) | (at.x & 0xFFFF));
  EXPECT_EQ(SendToHost(host, kBookQueryZoom, 0), 0);  // no book attached
  EXPECT_EQ(SendToHost(host, kBookHostAction, 77), 1);
  EXPECT_EQ(SendToHost(host, kBookOpenPending, 78), 1);
  EXPECT_EQ(host->immediateCodes, (CodeList{{kBookHostAction, 77}, {kBookOpenPending, 78}}));

  // Everything else waits for the layout to end.
  EXPECT_EQ(SendToHost(host, kBookPageChanged, 3), 0);
  EXPECT_TRUE(host->hostCodes.empty());
  EXPECT_TRUE(windows.frame.codes.empty());
  host->dispatch.EndLayout();
  EXPECT_EQ(SendToHost(host, kBookPageChanged, 3), 1);
  EXPECT_EQ(host->hostCodes, (CodeList{{kBookPageChanged, 3}}));
  EXPECT_EQ(windows.frame.codes, (CodeList{{kBookPageChanged, 3}}));
}

TEST(BookHostDispatch, TheToolAndTheLayersSeeACodeFirstAndStopItWhenTheyHandleIt) {
  CBookTestApp app;
  HostWindows windows;
  CTestBookHost* host = windows.host;
  RecordingHandler tool, layer1, layer2;
  layer1.handles = {kBookAnnotsChanged};
  host->handlers = {&tool, &layer1, &layer2};

  EXPECT_EQ(SendToHost(host, kBookAnnotsChanged, 0x20000005), 1);
  EXPECT_EQ(tool.codes, (CodeList{{kBookAnnotsChanged, 0x20000005}}));
  EXPECT_EQ(layer1.codes, (CodeList{{kBookAnnotsChanged, 0x20000005}}));
  EXPECT_TRUE(layer2.codes.empty());
  EXPECT_TRUE(host->hostCodes.empty());
  // A handled code ends there: the frame does not see it either.
  EXPECT_TRUE(windows.frame.codes.empty());

  // 260 ends after the layers: neither the host nor the frame sees it.
  windows.frame.codes.clear();
  SendToHost(host, kBookFrameMoved, 1);
  EXPECT_TRUE(Has(layer2.codes, kBookFrameMoved, 1));
  EXPECT_TRUE(host->hostCodes.empty());
  EXPECT_TRUE(windows.frame.codes.empty());

  // Any other code goes through to the host and on to the frame with its value.
  SendToHost(host, kBookStructureChanged, 1);
  EXPECT_EQ(host->hostCodes, (CodeList{{kBookStructureChanged, 1}}));
  EXPECT_EQ(windows.frame.codes, (CodeList{{kBookStructureChanged, 1}}));
}

TEST(BookHostDispatch, ASecondResetCommandWhileTheFirstIsHandledIsIgnored) {
  CBookTestApp app;
  HostWindows windows;
  CTestBookHost* host = windows.host;
  LRESULT nested = -1;
  LRESULT closeAnswer = -1;
  host->onHost = [&](WPARAM code, LPARAM value) {
    if (code != kBookDocCommand || value != 0) return;
    nested = SendToHost(host, kBookDocCommand, 1);
    closeAnswer = SendToHost(host, kBookDocCommand, -1);  // not a reset: not guarded
  };
  SendToHost(host, kBookDocCommand, 0);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(closeAnswer, 1);
  EXPECT_FALSE(Has(host->hostCodes, kBookDocCommand, 1));
  EXPECT_TRUE(Has(host->hostCodes, kBookDocCommand, -1));
  // Once the first has ended, the next reset is handled again.
  EXPECT_EQ(SendToHost(host, kBookDocCommand, 1), 1);
  EXPECT_TRUE(Has(host->hostCodes, kBookDocCommand, 1));
}

TEST(BookHostDispatch, DownloadCompletionRunsTheBookOnceThenDeliversTheSecondValue) {
  CBookTestApp app;
  RecordingFactory factory;
  HostWindows windows;
  CTestBookHost* host = windows.host;
  CPDFBook* book = CPDFBook::Create();
  Internals(book).noLastSettings = 1;
  host->book = book;
  RecordingHandler layer;
  host->handlers = {&layer};
  int statesSeen = 0;
  host->onHost = [&](WPARAM code, LPARAM value) {
    if (code == kBookDownloadState && value == kDownloadCompleteDelivered) statesSeen = book->streamState;
  };
  book->streamState = 1;  // as while a byte-range document downloads
  SendToHost(host, kBookDownloadState, kDownloadComplete);
  EXPECT_EQ(book->streamState, 2);
  EXPECT_EQ(statesSeen, 2);  // the book had finished when the second value went round
  EXPECT_EQ(host->hostCodes, (CodeList{{kBookDownloadState, kDownloadComplete},
                                       {kBookDownloadState, kDownloadCompleteDelivered}}));
  EXPECT_TRUE(Has(layer.codes, kBookDownloadState, kDownloadCompleteDelivered));
  EXPECT_TRUE(Has(windows.frame.codes, kBookDownloadState, kDownloadCompleteDelivered));
  EXPECT_TRUE(Has(windows.frame.codes, kBookDownloadState, kDownloadComplete));
  delete book;
}

TEST(BookHostDispatch, ProgressTextsAreFreedOnceAndReachTheFrameUnlessAHandlerTookThem) {
  CBookTestApp app;
  HostWindows windows;
  CTestBookHost* host = windows.host;
  RecordingHandler layer;
  host->handlers = {&layer};
  // No book attached, a layer that takes the code, a host laying out: each text is taken over
  // by the dispatch and freed once, and the frame reads it while it is delivered.
  SendToHost(host, kBookDownloadProgress, reinterpret_cast<LPARAM>(new CString(L"no book")));
  layer.handles = {kBookDownloadProgress};
  SendToHost(host, kBookDownloadProgress, reinterpret_cast<LPARAM>(new CString(L"handled")));
  host->dispatch.BeginLayout();
  SendToHost(host, kBookDownloadProgress, reinterpret_cast<LPARAM>(new CString(L"busy")));
  host->dispatch.EndLayout();
  SendToHost(host, kBookDownloadProgress, 0);
  EXPECT_EQ(windows.frame.progressTexts, (std::vector<CString>{L"no book"}));
  EXPECT_EQ(layer.codes.size(), 3u);  // all but the one sent while the host laid out
}

TEST(BookView, ACachedScrollPositionIsAnsweredWithoutAskingTheHost) {
  CBookTestApp app;
  HostWindows windows;
  CPDFBookView view;
  EXPECT_EQ(view.GetScrollX(), 0);  // no host
  view.host = windows.host->GetSafeHwnd();
  view.cachedScrollX = 0;
  view.cachedScrollY = 7;
  EXPECT_EQ(view.GetScrollX(), 0);
  EXPECT_EQ(view.GetScrollY(), 7);
  EXPECT_EQ(windows.host->queries, 0);
  view.cachedScrollX = -1;
  EXPECT_EQ(view.GetScrollX(), windows.host->CScrollView::GetScrollPosition().x);
  EXPECT_EQ(windows.host->queries, 1);
  view.PostNotify12(32771);
  EXPECT_EQ(view.GetLastToolCommand(), 32771);
}
