// The byte-range document stream against throttled servers on 127.0.0.1 that serve a
// page-ordered textbook, with the remote-open road of the book in small (read the head by range,
// then the first part, open the document over the stream, start the download).
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/SortedHeader.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "services/http/HttpRules.h"
#include "services/http/HttpStream.h"
#include "services/http/WebRequest.h"

#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kPages = 20;

// A message-only window that collects the stream's notifications.
struct Notification
{
    int code;
    LPARAM value;
    CString text;
    DWORD when;
};
std::vector<Notification> g_notes;

LRESULT CALLBACK NoteProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_BOOK_NOTIFY) {
        Notification n{static_cast<int>(wParam), lParam, CString(), GetTickCount()};
        if (n.code == kNotifyDownloadProgress)
            n.text = HttpStream::TakeProgressText(lParam);
        g_notes.push_back(n);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct NoteWindow
{
    HWND hwnd = nullptr;
    NoteWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = NoteProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KvHttpStreamNotes";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                               nullptr);
        g_notes.clear();
    }
    ~NoteWindow() { DestroyWindow(hwnd); }
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // Pumps until the notification code arrives or the time is up.
    bool WaitFor(int code, DWORD ms)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            Pump();
            for (const Notification& n : g_notes) {
                if (n.code == code)
                    return true;
            }
            Sleep(20);
        }
        return false;
    }
    int Count(int code) const
    {
        int n = 0;
        for (const Notification& note : g_notes)
            n += note.code == code;
        return n;
    }
};

struct TestOwner : HttpStreamOwner
{
    HWND window = nullptr;
    int failedWith = 0;
    std::string failedText;
    bool keepsDocument = false;  // as an open book: a failed fetch fails only its read
    HWND GetNotifyWindow() override { return window; }
    bool OnFetchFailed(int code, const char* text) override
    {
        failedWith = code;
        failedText = text ? text : "";
        return keepsDocument;
    }
};

// The byte-range road of a remote open: the head by range, the stream over its request with
// the first part loaded by one more ranged GET. Null when the server does not take ranges (the
// open then downloads the whole file first).
struct RemoteOpen
{
    HttpStream* stream = nullptr;
    bool ranges = false;
    bool pageOrdered = false;
    int length = 0;
    int firstPart = 0;
};

RemoteOpen OpenRemote(const CString& url, HttpStreamOwner* owner)
{
    RemoteOpen open;
    std::unique_ptr<WebRequest> main(new WebRequest());
    if (main->Open(url) <= 0)
        return open;
    char head[1024];
    int n = 0;
    long long length = 0;
    const Request::HeadAnswer answer = main->ReadHead(head, sizeof head, &n, &length);
    open.length = static_cast<int>(length);
    open.ranges = answer == Request::kHeadRanged;
    if (!open.ranges || open.length <= 0)
        return open;
    open.pageOrdered = GetSortedHeaderSize(head, n) > 0 && GetSortedLastPartLength(head, n) == open.length;
    open.firstPart = open.pageOrdered ? GetSortedFirstPartLength(head, n) : 0;
    main->CloseRequest();
    open.stream =
        new HttpStream(url, main.release(), open.length, open.pageOrdered, nullptr, nullptr, owner, 1);
    if (open.firstPart > 0)
        open.stream->LoadInitialBlocks(open.firstPart, nullptr);
    open.stream->PrepareDownload();
    return open;
}

// Reads a page's image and content streams to their ends (objects of page p: image
// 6 + 3(p - 1), content 7 + 3(p - 1), as make_textbook.py lays them out); the bytes read.
long long ReadPageStreams(PdfDocument& doc, int page)
{
    long long total = 0;
    for (int num : {6 + 3 * (page - 1), 7 + 3 * (page - 1)}) {
        PdfObject obj;
        doc.getXRef()->fetch(num, 0, &obj);
        if (!obj.isStream()) {
            obj.release();
            return -1;
        }
        Stream* s = obj.getStream();
        s->reset();
        while (s->readChar() != -1)
            ++total;
        s->close();
        obj.release();
    }
    return total;
}

std::vector<JsonValue> RangedGets(const std::vector<JsonValue>& log)
{
    std::vector<JsonValue> out;
    for (const JsonValue& r : log) {
        if (r.find("range") && r.find("path")->text == "/book.pdf")
            out.push_back(r);
    }
    return out;
}

// The server logs a request once it has answered it: the count of ranged GETs once it reaches
// `least` (or after a second).
int RangedCount(int port, int least)
{
    int n = 0;
    for (int tries = 0; tries < 50; ++tries) {
        n = static_cast<int>(RangedGets(httptest::requests(port)).size());
        if (n >= least)
            break;
        Sleep(20);
    }
    return n;
}

class HttpStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!httptest::available())
            GTEST_SKIP() << "not run under tests/support/http/test_server.py";
        createRefCountLock();
        errorCallback = Quiet;
        owner.window = notes.hwnd;
    }
    void TearDown() override { errorCallback = nullptr; }
    static void Quiet(void*, int, int, const char*) {}

    CString BookUrl(int port) const { return CString(httptest::url(port, "/book.pdf").c_str()); }

    NoteWindow notes;
    TestOwner owner;
};

}  // namespace

// A throttled server: page 1 is read before the download ends; each later page whose group is
// missing costs one ranged GET; the whole-file GET starts after the download's delay; the
// cache ends up holding the file.
TEST_F(HttpStreamTest, PageOrderedTextbookReadsPagesBeforeTheDownloadEnds)
{
    const int port = httptest::start("book=20&rate=600000");
    ASSERT_NE(port, 0);
    RemoteOpen open = OpenRemote(BookUrl(port), &owner);
    ASSERT_NE(open.stream, nullptr);
    ASSERT_TRUE(open.pageOrdered);
    HttpStream* stream = open.stream;
    PdfDocument doc(stream, nullptr);
    ASSERT_TRUE(doc.isOk());
    EXPECT_EQ(doc.getNumPages(), kPages);

    // The first paint starts the download; page 1 comes from the first part.
    const long long marked = httptest::mark(port, "download");
    const DWORD started = GetTickCount();
    ASSERT_EQ(stream->StartDownload(), 1);
    EXPECT_EQ(stream->StartDownload(), 0);  // once only
    EXPECT_GT(ReadPageStreams(doc, 1), 100000);
    const DWORD page1 = GetTickCount();

    // Later pages, from the end, while the download is still near the start.
    CString pageTimes;
    for (int page : {20, 14, 9}) {
        const int before = RangedCount(port, 0);
        const DWORD asked = GetTickCount();
        ASSERT_NE(doc.getCatalog()->getPage(page), nullptr) << page;
        EXPECT_GT(ReadPageStreams(doc, page), 100000) << page;
        pageTimes.AppendFormat(L" %d: %lu ms", page, static_cast<unsigned long>(GetTickCount() - asked));
        EXPECT_EQ(RangedCount(port, before + 1) - before, 1) << "page " << page;
    }
    EXPECT_FALSE(stream->IsDownloadFinished());
    EXPECT_LT(stream->GetDownloadedLength(), open.length / 2);

    ASSERT_TRUE(notes.WaitFor(kNotifyDownloadDone, 30000));
    const DWORD finished = GetTickCount();
    EXPECT_LT(page1, finished);
    EXPECT_TRUE(stream->IsDownloadFinished());
    EXPECT_EQ(stream->GetDownloadedLength(), open.length);
    EXPECT_EQ(g_notes.back().value, 0x7fffffff);
    const long long blocks = kv::http::blockCount(open.length, kv::http::kBlockSize);
    EXPECT_EQ(notes.Count(kNotifyDownloadProgress), blocks);
    const Notification* last = nullptr;
    for (const Notification& n : g_notes)
        if (n.code == kNotifyDownloadProgress)
            last = &n;
    ASSERT_NE(last, nullptr);
    const kv::http::DownloadFigures figures = kv::http::downloadFigures(open.length, open.length);
    CString expected;
    expected.Format(L">> Downloading(%d%%): %ld(KB) / %ld(KB)", figures.percent, figures.kbDone,
                    figures.kbTotal);
    EXPECT_EQ(last->text, expected);
    for (int b = 0; b < blocks; ++b)
        EXPECT_TRUE(stream->hasBlock(b)) << b;

    // The server's log: the open's head and first part by range, one ranged GET per page
    // fetched, and one whole-file GET that began after the download's delay. Nothing before
    // the download asked for more than it read: every answer was sent to its end.
    std::vector<JsonValue> log;
    std::vector<const JsonValue*> book;
    for (int wait = 0; wait < 100; ++wait) {
        log = httptest::requests(port);
        book.clear();
        for (const JsonValue& r : log)
            if (r.find("path")->text == "/book.pdf")
                book.push_back(&r);
        if (book.size() >= 6u)
            break;
        Sleep(100);
    }
    // In the order the requests began (the log is written as they end).
    std::sort(book.begin(), book.end(), [](const JsonValue* a, const JsonValue* b) {
        return a->find("start_ms")->number() < b->find("start_ms")->number();
    });
    ASSERT_EQ(book.size(), 6u);
    ASSERT_NE(book[0]->find("range"), nullptr);
    EXPECT_EQ(book[0]->find("range")->text, "bytes=0-1023");
    const long long firstBlocks =
        kv::http::blockCount(open.firstPart, kv::http::kBlockSize) * kv::http::kBlockSize;
    ASSERT_NE(book[1]->find("range"), nullptr);
    EXPECT_EQ(book[1]->find("range")->text, "bytes=0-" + std::to_string(firstBlocks - 1));
    EXPECT_EQ(RangedGets(log).size(), 5u);
    for (const JsonValue* r : book)
        EXPECT_TRUE(r->find("complete")->boolean);
    const JsonValue* whole = nullptr;
    for (size_t i = 2; i < book.size(); ++i)
        if (!book[i]->find("range"))
            whole = book[i];
    ASSERT_NE(whole, nullptr);
    EXPECT_GE(whole->find("start_ms")->number() - marked, kv::http::kDownloadDelayMs - 20);
    EXPECT_EQ(whole->find("sent")->number(), open.length);
    std::printf("[ timing ] page 1 read %lu ms after the download started; download done after %lu ms; "
                "file %d bytes, first part %d bytes; pages fetched by range (at 600 KB/s):%s\n",
                static_cast<unsigned long>(page1 - started), static_cast<unsigned long>(finished - started),
                open.length, open.firstPart, CStringA(pageTimes).GetString());

    // What the cache holds is the file (the same book from a server that does not throttle).
    const std::string file = httptest::fetch(httptest::url(httptest::start("book=20"), "/book.pdf"));
    ASSERT_EQ(static_cast<int>(file.size()), open.length);
    std::vector<char> cached(file.size());
    stream->seek(0);
    ASSERT_EQ(stream->read(cached.data(), static_cast<int>(cached.size())), open.length);
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), file.begin()));
}

TEST_F(HttpStreamTest, AServerWithoutRangesTakesTheFullDownloadRoad)
{
    const int port = httptest::start("book=4&ranges=0");
    RemoteOpen open = OpenRemote(BookUrl(port), &owner);
    EXPECT_FALSE(open.ranges);
    EXPECT_EQ(open.stream, nullptr);
    EXPECT_GT(open.length, 0);

    // A stream made over such a server all the same: every ranged fetch is refused (200),
    // while the whole-file download fills the cache.
    WebRequest* shared = new WebRequest();
    ASSERT_EQ(shared->Open(BookUrl(port)), 1);
    HttpStream* stream =
        new HttpStream(BookUrl(port), shared, open.length, false, nullptr, nullptr, &owner, 0);
    char byte = 0;
    EXPECT_EQ(stream->read(&byte, 1), 0);
    EXPECT_EQ(stream->getErrorCode(), 10);
    EXPECT_STREQ(stream->getErrorMessage(), "HTTP Error(200): Failed to read block");
    EXPECT_EQ(owner.failedWith, 10);
    EXPECT_TRUE(notes.WaitFor(kNotifyDownloadDone, 2000));
    EXPECT_EQ(g_notes.back().value, -1);
    g_notes.clear();
    stream->PrepareDownload();
    ASSERT_EQ(stream->StartDownload(), 1);
    ASSERT_TRUE(notes.WaitFor(kNotifyDownloadDone, 20000));
    EXPECT_EQ(g_notes.back().value, 0x7fffffff);
    for (int b = 0; b < kv::http::blockCount(open.length, kv::http::kBlockSize); ++b)
        EXPECT_TRUE(stream->hasBlock(b)) << b;
    delete stream;
}

// A ranged read from a slow server holds the fetch lock for as long as it runs; the copies of
// the stream that every object read makes go on meanwhile.
TEST_F(HttpStreamTest, CopiesOfTheStreamDoNotWaitForASlowFetch)
{
    const int length =
        static_cast<int>(httptest::fetch(httptest::url(httptest::start("book=4"), "/book.pdf")).size());
    ASSERT_GT(length, kv::http::kBlockSize);
    // One block takes about 1.6 s at this rate.
    const int port = httptest::start("book=4&rate=20000");
    WebRequest* shared = new WebRequest();
    ASSERT_EQ(shared->Open(BookUrl(port)), 1);
    HttpStream* stream = new HttpStream(BookUrl(port), shared, length, false, nullptr, nullptr, &owner, 0);
    std::atomic<int> fetched{-1};
    std::thread reader([&] {
        std::unique_ptr<Stream> copy(stream->clone());
        char byte = 0;
        copy->reset();
        fetched = copy->readBlock(&byte, 1);
    });
    Sleep(300);
    const DWORD start = GetTickCount();
    for (int i = 0; i < 100; ++i)
        delete stream->makeSubStream(i, false, 0, nullptr);
    const DWORD took = GetTickCount() - start;
    const bool stillFetching = fetched == -1;
    reader.join();
    EXPECT_TRUE(stillFetching);
    EXPECT_LT(took, 300u);
    EXPECT_EQ(fetched, 1);
    std::printf("[ timing ] 100 copies made during a slow fetch took %lu ms\n",
                static_cast<unsigned long>(took));
    delete stream;
}

TEST_F(HttpStreamTest, KillingTheServerMidDownloadReportsTheError)
{
    const int port = httptest::start("book=20&rate=200000");
    RemoteOpen open = OpenRemote(BookUrl(port), &owner);
    ASSERT_NE(open.stream, nullptr);
    HttpStream* stream = open.stream;
    PdfDocument doc(stream, nullptr);
    ASSERT_TRUE(doc.isOk());
    ASSERT_EQ(stream->StartDownload(), 1);
    ASSERT_TRUE(notes.WaitFor(kNotifyDownloadProgress, 10000));
    ASSERT_TRUE(httptest::kill(port));
    ASSERT_TRUE(notes.WaitFor(kNotifyDownloadDone, 20000));
    EXPECT_EQ(g_notes.back().code, kNotifyDownloadDone);
    EXPECT_EQ(g_notes.back().value, -1);
    EXPECT_TRUE(stream->IsDownloadFinished());
    EXPECT_NE(stream->GetErrorCode(), 0);
    EXPECT_FALSE(stream->GetErrorText().IsEmpty());

    // Pages not yet there fail cleanly: the stream and the document are in error 10.
    EXPECT_EQ(doc.preloadPage(kPages), -10);
    EXPECT_EQ(owner.failedWith, 10);
    CStringA expected;
    expected.Format("HTTP Error(%d): Failed to read block", ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_STREQ(stream->getErrorMessage(), expected.GetString());
}

TEST_F(HttpStreamTest, DestroyingTheStreamMidDownloadEndsTheThread)
{
    const int port = httptest::start("book=20&rate=150000");
    RemoteOpen open = OpenRemote(BookUrl(port), &owner);
    ASSERT_NE(open.stream, nullptr);
    ASSERT_EQ(open.stream->StartDownload(), 1);
    ASSERT_TRUE(notes.WaitFor(kNotifyDownloadProgress, 10000));
    const DWORD start = GetTickCount();
    delete open.stream;
    const DWORD took = GetTickCount() - start;
    // One block at 150 KB/s takes about 220 ms; the thread stops after the block it reads.
    EXPECT_LT(took, 1500u);
    g_notes.clear();
    Sleep(500);
    notes.Pump();
    EXPECT_EQ(notes.Count(kNotifyDownloadDone), 0);  // a stop asked for posts nothing
    // At most the progress of the block read when the stop came, queued before the thread ended.
    EXPECT_LE(notes.Count(kNotifyDownloadProgress), 1);
    // The server saw the whole-file GET end early: the thread closed its request.
    bool cut = false;
    for (int tries = 0; tries < 100 && !cut; ++tries) {
        for (const JsonValue& r : httptest::requests(port))
            cut |= r.find("path")->text == "/book.pdf" && !r.find("range") && r.find("sent")->number() > 0 &&
                   !r.find("complete")->boolean && r.find("sent")->number() < open.length;
        Sleep(50);
    }
    EXPECT_TRUE(cut);
    std::printf("[ timing ] the stream's destructor took %lu ms\n", static_cast<unsigned long>(took));
}

// A server that trickles a few bytes at a time never lets the receive time-out fire: the fetch
// ends at its deadline instead (at 50 bytes a second a block would take about 20 minutes).
TEST_F(HttpStreamTest, ATricklingServerFailsTheFetchAtItsDeadline)
{
    const int length =
        static_cast<int>(httptest::fetch(httptest::url(httptest::start("book=4"), "/book.pdf")).size());
    const int port = httptest::start("book=4&rate=50");
    const DWORD deadline = Request::GetDefaultFetchDeadline();
    Request::SetDefaultFetchDeadline(1500);
    WebRequest* shared = new WebRequest();
    ASSERT_EQ(shared->Open(BookUrl(port)), 1);
    HttpStream* stream = new HttpStream(BookUrl(port), shared, length, false, nullptr, nullptr, &owner, 0);
    std::unique_ptr<Stream> copy(stream->clone());
    copy->reset();
    char byte = 0;
    const DWORD start = GetTickCount();
    const int got = copy->readBlock(&byte, 1);
    const DWORD took = GetTickCount() - start;
    Request::SetDefaultFetchDeadline(deadline);
    EXPECT_LE(got, 0);
    EXPECT_GE(took, 1400u);
    EXPECT_LT(took, 4000u);
    EXPECT_EQ(owner.failedWith, 10);
    CStringA expected;
    expected.Format("HTTP Error(%d): Failed to read block", ERROR_INTERNET_TIMEOUT);
    EXPECT_STREQ(dynamic_cast<HttpStream*>(copy.get())->getErrorMessage(), expected.GetString());
    std::printf("[ timing ] a trickled fetch ended after %lu ms\n", static_cast<unsigned long>(took));
    copy.reset();
    delete stream;
}

// The download thread reads only what has arrived and watches the stop flag between pieces, so
// a trickling whole-file answer holds neither the thread nor the stream's destructor.
TEST_F(HttpStreamTest, DestroyingTheStreamWhileTheDownloadTricklesIsQuick)
{
    const int length =
        static_cast<int>(httptest::fetch(httptest::url(httptest::start("book=4"), "/book.pdf")).size());
    const int port = httptest::start("book=4&wholerate=50");
    WebRequest* shared = new WebRequest();
    ASSERT_EQ(shared->Open(BookUrl(port)), 1);
    HttpStream* stream = new HttpStream(BookUrl(port), shared, length, false, nullptr, nullptr, &owner, 0);
    stream->PrepareDownload();
    ASSERT_EQ(stream->StartDownload(), 1);
    Sleep(1500);  // past the start delay: the thread is inside its whole-file read
    const DWORD start = GetTickCount();
    delete stream;
    const DWORD took = GetTickCount() - start;
    EXPECT_LT(took, 200u);
    g_notes.clear();
    Sleep(300);
    notes.Pump();
    EXPECT_EQ(notes.Count(kNotifyDownloadDone), 0);  // a stop asked for posts nothing
    std::printf("[ timing ] the destructor during a trickled download took %lu ms\n",
                static_cast<unsigned long>(took));
}

namespace {

// Makes the server cut its next `count` ranged answers halfway.
void DropNextRanges(int port, int count)
{
    httptest::fetch(httptest::url(port, "/drop?next=" + std::to_string(count)));
}

int DroppedAnswers(int port)
{
    int n = 0;
    for (const JsonValue& r : httptest::requests(port))
        n += r.find("dropped") != nullptr;
    return n;
}

// The text of page n's content stream, reached through the page tree.
std::string PageText(PdfDocument& doc, int n)
{
    PdfPage* page = doc.getCatalog()->getPage(n);
    if (!page)
        return std::string();
    PdfObject contents;
    page->getContents()->fetch(doc.getXRef(), &contents);
    std::string text;
    if (contents.isStream()) {
        Stream* s = contents.getStream();
        s->reset();
        for (int c = s->readChar(); c != -1; c = s->readChar())
            text += static_cast<char>(c);
        s->close();
    }
    contents.release();
    return text;
}

}  // namespace

// An ordinary remote PDF (no page index) whose page tree is read through ranged fetches: an
// answer the server cuts short is asked again, and every page is its own, with no error.
TEST_F(HttpStreamTest, ARangeCutShortIsAskedAgainAndEveryPageIsItsOwn)
{
    const int port = httptest::start("plain=6");
    RemoteOpen open = OpenRemote(CString(httptest::url(port, "/plain.pdf").c_str()), &owner);
    ASSERT_NE(open.stream, nullptr);
    ASSERT_FALSE(open.pageOrdered);
    PdfDocument doc(open.stream, nullptr);
    ASSERT_TRUE(doc.isOk());
    ASSERT_EQ(doc.getNumPages(), 6);
    DropNextRanges(port, 1);
    for (int n = 6; n >= 1; --n) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "(Page %d of the remote textbook.)", n);
        EXPECT_NE(PageText(doc, n).find(expected), std::string::npos) << n;
        EXPECT_EQ(doc.getCatalog()->getPageRef(n)->num, 8 + 3 * (n - 1)) << n;
    }
    EXPECT_EQ(DroppedAnswers(port), 1);
    EXPECT_EQ(open.stream->getErrorCode(), 0);
    EXPECT_EQ(owner.failedWith, 0);
    notes.Pump();
    EXPECT_EQ(notes.Count(kNotifyDownloadDone), 0);
}

// A page whose range fails on both tries is not loaded (no placeholder), the stream and the
// owner get error 10 with its text, and the host hears of it; two threads that then ask for
// another page both get the error without a fetch.
TEST_F(HttpStreamTest, APageWhoseRangeFailsTwiceIsReportedNotLoaded)
{
    const int port = httptest::start("book=6");
    RemoteOpen open = OpenRemote(BookUrl(port), &owner);
    ASSERT_NE(open.stream, nullptr);
    ASSERT_TRUE(open.pageOrdered);
    PdfDocument doc(open.stream, nullptr);
    ASSERT_TRUE(doc.isOk());
    EXPECT_EQ(doc.preloadPage(2), 1);
    DropNextRanges(port, 2);
    EXPECT_EQ(doc.preloadPage(4), -10);
    EXPECT_FALSE(doc.getCatalog()->isPageLoaded(4));
    EXPECT_EQ(doc.getCatalog()->getPage(4), nullptr);
    EXPECT_EQ(DroppedAnswers(port), 2);
    EXPECT_EQ(owner.failedWith, 10);
    const std::string message = open.stream->getErrorMessage();
    EXPECT_TRUE(message == "HTTP Error(-1): Failed to read block" ||
                message == "HTTP Error(12030): Failed to read block")
        << message;
    ASSERT_TRUE(notes.WaitFor(kNotifyDownloadDone, 2000));
    EXPECT_EQ(g_notes.back().value, -1);

    const int before = RangedCount(port, 0);
    std::atomic<int> results[2] = {{0}, {0}};
    std::thread first([&] { results[0] = doc.preloadPage(5); });
    std::thread second([&] { results[1] = doc.preloadPage(5); });
    first.join();
    second.join();
    EXPECT_EQ(results[0], -10);
    EXPECT_EQ(results[1], -10);
    EXPECT_EQ(RangedCount(port, 0), before);
    EXPECT_FALSE(doc.getCatalog()->isPageLoaded(5));
}

// An owner whose document is open keeps it: a page whose range fails on both tries is not
// loaded, the owner hears the failure with its text, but the stream stays sound, the host is
// told nothing, and the other pages go on loading; the failed page loads when asked again.
TEST_F(HttpStreamTest, AFailedRangeOfAnOpenDocumentFailsOnlyItsPage)
{
    const int port = httptest::start("book=6");
    owner.keepsDocument = true;
    RemoteOpen open = OpenRemote(BookUrl(port), &owner);
    ASSERT_NE(open.stream, nullptr);
    PdfDocument doc(open.stream, nullptr);
    ASSERT_TRUE(doc.isOk());
    DropNextRanges(port, 2);
    const unsigned failedBefore = CachedBlockStream::failedFetchesOnThisThread();
    EXPECT_EQ(doc.preloadPage(4), 0);
    EXPECT_EQ(DroppedAnswers(port), 2);
    EXPECT_FALSE(doc.getCatalog()->isPageLoaded(4));
    EXPECT_NE(CachedBlockStream::failedFetchesOnThisThread(), failedBefore);
    EXPECT_EQ(owner.failedWith, 10);
    EXPECT_TRUE(owner.failedText == "HTTP Error(-1): Failed to read block" ||
                owner.failedText == "HTTP Error(12030): Failed to read block")
        << owner.failedText;
    EXPECT_EQ(open.stream->getErrorCode(), 0);
    EXPECT_TRUE(open.stream->isUsable());
    EXPECT_FALSE(notes.WaitFor(kNotifyDownloadDone, 300));

    EXPECT_EQ(doc.preloadPage(5), 1);
    EXPECT_NE(PageText(doc, 5).find("(Page 5 of the remote textbook.)"), std::string::npos);
    EXPECT_EQ(doc.preloadPage(4), 1);
    EXPECT_NE(PageText(doc, 4).find("(Page 4 of the remote textbook.)"), std::string::npos);
}

// The whole-file download fails (the server cuts its answer) while the server still answers
// ranges: the download's error is kept for the host, and pages go on loading by range.
TEST_F(HttpStreamTest, AFailedDownloadLeavesThePagesToRangedReads)
{
    const int port = httptest::start("book=6&cut=40000");
    RemoteOpen open = OpenRemote(BookUrl(port), &owner);
    ASSERT_NE(open.stream, nullptr);
    ASSERT_TRUE(open.pageOrdered);
    PdfDocument doc(open.stream, nullptr);
    ASSERT_TRUE(doc.isOk());
    ASSERT_EQ(open.stream->StartDownload(), 1);
    ASSERT_TRUE(notes.WaitFor(kNotifyDownloadDone, 10000));
    EXPECT_EQ(g_notes.back().value, -1);
    EXPECT_TRUE(open.stream->IsDownloadFinished());
    EXPECT_NE(open.stream->GetErrorCode(), 0);
    EXPECT_EQ(open.stream->getErrorCode(), 0);
    EXPECT_EQ(doc.preloadPage(5), 1);
    EXPECT_NE(PageText(doc, 5).find("(Page 5 of the remote textbook.)"), std::string::npos);
    EXPECT_EQ(owner.failedWith, 0);
}

// A page whose bytes the running download has already stored is read from them, with no ranged
// GET; a page the download has not reached yet is asked for by range at once, not waited for.
TEST_F(HttpStreamTest, PagesTheDownloadHasPassedAreReadFromItsBytes)
{
    const int port = httptest::start("book=8&wholerate=300000");
    RemoteOpen open = OpenRemote(BookUrl(port), &owner);
    ASSERT_NE(open.stream, nullptr);
    ASSERT_TRUE(open.pageOrdered);
    PdfDocument doc(open.stream, nullptr);
    ASSERT_TRUE(doc.isOk());
    ASSERT_EQ(open.stream->StartDownload(), 1);
    // Of the 919,000 bytes, page 3's group ends before byte 345,000 (its last block, before
    // 400,000); page 8's group begins in the block that starts at 786,432.
    const long long pageThreeEnd = 400000, pageEightStart = 786432;
    for (int wait = 0; wait < 1000 && open.stream->GetDownloadedLength() < pageThreeEnd; ++wait)
        Sleep(10);
    ASSERT_GE(open.stream->GetDownloadedLength(), pageThreeEnd);

    const int before = RangedCount(port, 0);
    EXPECT_NE(PageText(doc, 3).find("(Page 3 of the remote textbook.)"), std::string::npos);
    const bool ahead =
        open.stream->GetDownloadedLength() < pageEightStart && !open.stream->IsDownloadFinished();
    EXPECT_NE(PageText(doc, 8).find("(Page 8 of the remote textbook.)"), std::string::npos);
    EXPECT_EQ(RangedCount(port, before + 2) - before, ahead ? 1 : 0)
        << "page 8 read ahead of the download: " << ahead;
    std::printf("[ reads  ] page 8 %s\n",
                ahead ? "read ahead of the download, by range" : "reached by the download first");
    EXPECT_EQ(owner.failedWith, 0);
}
