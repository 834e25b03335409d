// Opening a document from a web server, by byte ranges while a background thread downloads
// it, or downloaded whole first; and the download notifications the host passes on.
#include "book/CPDFBook.h"

#include <wininet.h>

#include <memory>
#include <string>
#include <thread>

#include "book/BookResource.h"
#include "book/CPDFBookView.h"
#include "book/CUserPasswdDlg.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "engine/core/base/SortedHeader.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/base/StringConversion.h"
#include "platform/mfc/window/CWaitCursor.h"
#include "services/http/CookieJar.h"
#include "services/http/HttpRules.h"
#include "services/http/HttpStream.h"
#include "services/http/WebRequest.h"

CString BookString(UINT id, LPCWSTR fallback);

namespace {

const int kDownloadBlockSize = 102400;
// 10 MB of the download in memory, the rest in the download file.
const int kDownloadMemoryBlocks = 10 * 1024 / 100;

// Where the first part of a page-ordered document shows its progress.
class WindowLoadProgress : public HttpLoadProgress {
public:
  WindowLoadProgress(BookUiServices* ui, CProgressDlg* window) : ui(ui), window(window) {}
  void SetProgress(int position) override {
    if (ui && window) ui->SetProgressPosition(window, position, 100);
  }

private:
  BookUiServices* ui;
  CProgressDlg* window;
};

// The progress message of a download without a known length: the label of the known-length
// message followed by the kilobytes read.
CString UnknownLengthTemplate(CString known) {
  known.Replace(L"(%d%%)", L"");
  known.Replace(L"%ld(KB)", L"");
  known.TrimRight(L":/ ");
  return known + L": %ld(KB)";
}

}  // namespace

int CopyDownloadToStream(DownloadJob* job) {
  WebRequest* request = job->request;
  CachedBlockStream* stream = job->stream;
  const int blockSize = stream->getBlockSize();
  std::unique_ptr<char[]> block(new char[blockSize]);
  const long long length = job->length;
  request->m_cancel = &job->cancel;
  struct Detach {
    WebRequest* request;
    ~Detach() { request->m_cancel = nullptr; }
  } detach{request};
  long long written = 0;
  for (;;) {
    // The stream's offsets are ints: a body that would pass them is refused, not wrapped.
    if (length <= 0 && written > 0x7FFFFFFF - 2LL * blockSize) return 0;
    const long long left = length > 0 ? length - written : blockSize;
    if (left <= 0) return 1;
    const int want = static_cast<int>(left < blockSize ? left : blockSize);
    int got = 0;
    bool ended = false;
    while (got < want) {
      // Pieces, not the whole block: the read returns when they are there, so the progress
      // moves and a cancel is seen however slowly the server sends.
      const int piece = want - got < kv::http::kReadPiece ? want - got : kv::http::kReadPiece;
      const int n = request->Read(block.get() + got, piece);
      if (n < 0) return job->cancel.load() ? -1 : 0;
      if (n == 0) {
        ended = true;
        break;
      }
      got += n;
      job->done.store(written + got);
    }
    if (job->cancel.load()) return -1;
    if (got > 0 && stream->writeAt(block.get(), got, static_cast<int>(written)) != got) return 0;
    written += got;
    // A known length that ends early is a failure; an unknown one ends with the connection.
    if (ended) return length > 0 ? 0 : 1;
  }
}

namespace {

// The progress window's line and bar for the bytes received so far.
void ShowDownloaded(BookUiServices* ui, CProgressDlg* window, long long done, long long length) {
  const CString known = BookString(IDS_BOOK_DOWNLOADING_PROGRESS, L">> Downloading(%d%%): %ld(KB) / %ld(KB)");
  CString message;
  if (length > 0) {
    const kv::http::DownloadFigures figures = kv::http::downloadFigures(done, length);
    ui->SetProgressPosition(window, done * 100 / length, 100);
    message.Format(known, figures.percent, figures.kbDone, figures.kbTotal);
  } else {
    ui->SetProgressPosition(window, 50, 100);
    message.Format(UnknownLengthTemplate(known), static_cast<long>(done / 1024));
  }
  ui->SetProgressMessage(window, message);
}

}  // namespace

int RunDownload(DownloadJob* job, BookUiServices* ui, CProgressDlg* window, HWND blocked) {
  if (!ui) window = nullptr;
  HANDLE ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ended) return CopyDownloadToStream(job);
  int result = 0;
  std::thread worker([job, ended, &result] {
    result = CopyDownloadToStream(job);
    ::SetEvent(ended);
  });
  const bool wasEnabled = blocked && ::IsWindowEnabled(blocked);
  if (wasEnabled) ::EnableWindow(blocked, FALSE);
  bool quit = false;
  WPARAM quitCode = 0;
  long long shown = -1;
  for (bool running = true; running;) {
    // Woken by the worker's end or by any message; at the latest every 100 ms for the bar.
    running = ::MsgWaitForMultipleObjects(1, &ended, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0;
    // Only what keeps the windows answering and painted: a message sent to them is handled
    // inside any peek, paints are dispatched, and the progress window's own input is taken by
    // IsProgressCancelled. Posted commands wait in the queue until the open is over: a second
    // open over DDE or a menu command must not run inside this one.
    MSG msg;
    if (!quit && ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      // The program is ending: the download stops, and the quit is posted again after it.
      quit = true;
      quitCode = msg.wParam;
      job->cancel.store(1);
    }
    for (int paints = 0; paints < 64 && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE);
         ++paints)
      ::DispatchMessageW(&msg);
    const long long done = job->done.load();
    if (window && done != shown) {
      shown = done;
      ShowDownloaded(ui, window, done, job->length);
    }
    if (window && !job->cancel.load() && ui->IsProgressCancelled(window)) job->cancel.store(1);
    if (running) running = ::WaitForSingleObject(ended, 0) != WAIT_OBJECT_0;
  }
  worker.join();
  ::CloseHandle(ended);
  // A Cancel pressed as the last bytes came still cancels: the user asked not to open it.
  if (window && (job->cancel.load() || ui->IsProgressCancelled(window))) result = -1;
  if (window && result == 1 && job->done.load() != shown)
    ShowDownloaded(ui, window, job->done.load(), job->length);
  if (wasEnabled) ::EnableWindow(blocked, TRUE);
  if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
  return result;
}

HWND CPDFBook::StreamOwner::GetNotifyWindow() { return book->HostWindow(); }

namespace {
// Per reading thread: the render that needed the bytes runs on the thread that fetched them.
thread_local std::string lastFetchFailure;
}  // namespace

bool CPDFBook::StreamOwner::OnFetchFailed(int code, const char* text) {
  fetchError = code;
  lastFetchFailure = text ? text : "";
  return documentOpen.load();
}

CString CPDFBook::LastFetchFailureOnThisThread() { return CString(CA2W(lastFetchFailure.c_str(), CP_UTF8)); }

HttpStream* CPDFBook::GetHttpStream() {
  PdfDocument* doc = GetPDFDoc();
  BaseStream* base = doc ? doc->getBaseStream() : nullptr;
  return dynamic_cast<HttpStream*>(base);
}

void CPDFBook::SetProgress(int position) {
  BookUiServices* ui = Ui();
  if (ui && progressWindow) ui->SetProgressPosition(progressWindow, position, 100);
}

int CPDFBook::OpenURL(LPCWSTR url, LPCWSTR cookie, bool showProgress, LPCWSTR progressTitle,
                      HWND progressParent, int fastOpenLevel, int tempDocumentMode) {
  if (!url || !*url) return 0;
  CloseBeforeOpen();
  sourcePath = url;
  openString = cookie ? cookie : L"";
  streamState = 0;
  MakeDocumentFolder(url);
  const CString downloadPath = tempFolder + L"\\doc.tmp";
  const CStringA downloadPathUtf8(CW2A(downloadPath, CP_UTF8));
  const int cipher = tempDocumentMode > 1 ? 1 : 0;
  BookUiServices* ui = Ui();

  if (showProgress && ui) {
    progressWindow = ui->OpenProgressWindow(progressTitle, HostWindow());
    if (progressWindow) {
      ui->AnchorProgressWindow(progressWindow, progressParent, kAnchorCentre, kAnchorCentre);
      ui->SetProgressPosition(progressWindow, 1, 100);
    }
  }

  int ok = 0;
  bool cancelled = false;
  std::unique_ptr<WebRequest> request(new WebRequest());
  bool sent = request->Open(url) > 0;
  if (sent && !openString.IsEmpty()) {
    StoreCookies(request->GetBaseURL(), openString);
    request->ApplyCookies();
  }
  // Fast-open asks for the head first, by range: its answer gives the length, shows that ranges
  // are read and says whether the file is page-ordered. A whole-file GET is sent only for the
  // download road, and only when the head's answer does not already carry the whole file.
  char head[1024];
  int headBytes = 0;
  long long headLength = 0;
  Request::HeadAnswer answer = Request::kHeadOther;
  if (sent && fastOpenLevel > 0) {
    answer = request->ReadHead(head, static_cast<int>(sizeof head), &headBytes, &headLength);
    // Lengths past what the stream's int offsets carry are downloaded as unknown.
    if (answer == Request::kHeadRanged && headLength >= 0x7FFFFFFF) answer = Request::kHeadOther;
    sent = answer != Request::kHeadFailed;
  }
  bool damaged = false;
  bool pageOrdered = false;
  int firstPart = 0;
  bool rangeRoad = false;
  if (answer == Request::kHeadRanged) {
    const int headSize = GetSortedHeaderSize(head, headBytes);
    if (headSize < 0) {
      damaged = true;
    } else if (headSize > 0 && GetSortedLastPartLength(head, headBytes) == headLength) {
      pageOrdered = true;
      firstPart = GetSortedFirstPartLength(head, headBytes);
      if (firstPart > headLength) firstPart = static_cast<int>(headLength);
    }
    rangeRoad = !damaged && (pageOrdered || fastOpenLevel >= 2 || tempDocumentMode == 3);
  }
  if (sent && !damaged && !rangeRoad && answer != Request::kHeadWhole) {
    // The plain GET of the download road, on the head's connection when there was a head.
    if (fastOpenLevel > 0) {
      request->SetError(0, L"");
      sent = request->OpenRequest(nullptr, false, request->m_secure) > 0;
    }
    sent = sent && request->SendRequest(nullptr, 0, nullptr, 0) > 0;
  }
  if (!sent) {
    errorText = kv::http::httpFailureText(request->m_statusCode, request->m_statusText.GetString(),
                                          request->m_errorCode, request->m_errorText.GetString())
                    .c_str();
    errorCode = 1;
  } else {
    if (damaged) {
      errorText = BookString(IDS_BOOK_DAMAGED, CMyPDF::damagedText);
      errorCode = 1;
    } else if (rangeRoad) {
      // Byte-range road: the head's request becomes the stream's.
      const int length = static_cast<int>(headLength);
      request->CloseRequest();
      streamOwner.fetchError = 0;
      streamOwner.documentOpen = false;
      auto* stream =
          new HttpStream(url, request.release(), length, pageOrdered,
                         tempDocumentMode == 3 ? nullptr : static_cast<const char*>(downloadPathUtf8),
                         nullptr, &streamOwner, cipher);
      streamState = 1;
      SetProgress(30);
      if (firstPart > 0) {
        WindowLoadProgress progress(ui, progressWindow);
        stream->LoadInitialBlocks(firstPart, &progress);
      }
      if (tempDocumentMode != 3) stream->PrepareDownload();
      if (PasswordPromptDocument prompted(PromptedName(displayName));
          pdf->OpenStream(stream, OpenPassword(), tempFolder)) {
        SetProgress(70);
        OnDocumentOpened();
        SetProgress(90);
        InitWriter(false);
        ok = 1;
        HttpStream* opened = GetHttpStream();
        if (opened && opened->GetErrorCode() != 0) {
          errorCode = opened->GetErrorCode();
          errorText = opened->GetErrorText();
          ok = 0;
        } else if (opened && opened->getErrorCode() != 0) {
          errorCode = opened->getErrorCode();
          errorText = CA2W(opened->getErrorMessage() ? opened->getErrorMessage() : "", CP_ACP);
          ok = 0;
        }
        // From here a range the server fails is the failure of the page that needed it.
        if (ok) streamOwner.documentOpen = true;
      } else {
        FetchOpenError();
        pdf->Close();
      }
    } else {
      // Download road: the whole body into a block stream over the download file.
      const long long contentLength = request->m_contentLength;
      // Lengths past what the stream's int offsets carry are read as unknown.
      const int length =
          contentLength > 0 && contentLength < 0x7FFFFFFF ? static_cast<int>(contentLength) : 0;
      std::unique_ptr<CachedBlockStream> stream(new CachedBlockStream(
          length, downloadPathUtf8, nullptr, cipher, kDownloadMemoryBlocks, kDownloadBlockSize, nullptr));
      DownloadJob job;
      job.request = request.get();
      job.stream = stream.get();
      job.length = length;
      // The open's own window shows the download and takes its Cancel, while the window that
      // asked for the document keeps answering but takes no input until the copy ends.
      HWND blocked = progressParent ? progressParent : HostWindow();
      if (blocked) blocked = ::GetAncestor(blocked, GA_ROOT);
      const int result = RunDownload(&job, ui, showProgress ? progressWindow : nullptr, blocked);
      if (result == 0) {
        errorText = kv::http::httpFailureText(request->m_statusCode, request->m_statusText.GetString(),
                                              request->m_errorCode, request->m_errorText.GetString())
                        .c_str();
        errorCode = 1;
      }
      request.reset();
      if (result != 1) {
        stream.reset();
        cancelled = result == -1;
      } else {
        SetProgress(70);
        stream->seek(0);
        if (PasswordPromptDocument prompted(PromptedName(displayName));
            pdf->OpenStream(stream.release(), OpenPassword(), tempFolder)) {
          OnDocumentOpened();
          SetProgress(100);
          InitWriter(true);
          ok = 1;
        } else {
          FetchOpenError();
          pdf->Close();
        }
      }
    }
  }

  DropProgressWindow();
  if (!ok) {
    if (GetHttpStream()) pdf->Close();
    RemoveDownloadFiles();
    const CString shown =
        errorText.Find(L"HTTP Error") >= 0 ? errorText + L"\n\n문서를 내려받지 못했습니다." : errorText;
    Close(false);
    if (HWND host = HostWindow()) {
      view->Invalidate();
      if (!cancelled && !shown.IsEmpty()) AfxMessageBox(shown, MB_OK | MB_ICONWARNING);
      (void)host;
    }
  }
  modified = 0;
  savedEditsBeyondBase = false;
  return ok;
}

void CPDFBook::ShowDownloadProgress() {
  HttpStream* stream = GetHttpStream();
  if (!stream) return;
  if (stream->StartDownload() != 1) return;
  BookUiServices* ui = Ui();
  if (!ui) return;
  if (!progressWindow) {
    progressWindow =
        ui->OpenProgressWindow(BookString(IDS_BOOK_DOWNLOADING, L"파일 다운로드 중입니다..."), HostWindow());
    if (!progressWindow) return;
    ui->AnchorProgressWindow(progressWindow, HostWindow(), kAnchorStart, kAnchorEnd);
    ui->ShowCloseButton(progressWindow, BookString(IDS_BOOK_CLOSE, L"Close"));
  }
  ui->ShowProgressWindow(progressWindow);
}

void CPDFBook::OnDownloadProgress(LPCWSTR text) {
  HttpStream* stream = GetHttpStream();
  BookUiServices* ui = Ui();
  if (!progressWindow || !stream || !ui) return;
  ui->SetProgressMessage(progressWindow, text ? text : L"");
  ui->SetProgressPosition(progressWindow, stream->GetDownloadedLength(), stream->getLength());
}

void CPDFBook::OnDownloadError(int value) {
  HttpStream* stream = GetHttpStream();
  if (!stream) return;
  errorText.Format(L"Download Error[%d]:(%d) %s", value, stream->GetErrorCode(),
                   static_cast<LPCWSTR>(stream->GetErrorText()));
  errorCode = 1;
  Close(false);
  if (HostWindow()) {
    AfxMessageBox(errorText, MB_OK | MB_ICONWARNING);
    view->Send(kBookOpenFailed, 0);
  }
}

void CPDFBook::OnDownloadComplete() {
  if (streamState == 0) return;
  CWaitCursor wait;
  BookUiServices* ui = Ui();
  if (ui && progressWindow) ui->SetProgressPosition(progressWindow, 100, 100);
  streamState = 2;
  StopBackgroundWork();
  CSingleLock render(&renderLock, TRUE);
  {
    OsLockGuard docGuard(pdf->GetDocLock());
    PdfDocument* doc = GetPDFDoc();
    if (!GetHttpStream()) {
      Sleep(1000);
    } else if (doc && doc->getCatalog() && !doc->getCatalog()->isPageOrdered()) {
      PdfCatalog* catalog = doc->getCatalog();
      for (int page = 1; page <= catalog->getNumPages(); ++page) {
        if (!catalog->isPageLoaded(page)) catalog->getPage(page);
      }
    }
  }
  DropProgressWindow();
  if (!writer) {
    InitWriter(true);
  } else if (annotEditor && annotManager) {
    annotEditor->CountAllAnnots();
    annotManager->LoadPageAnnots(annotEditor, 1);
    view->Post(kBookAnnotsChanged, 0xA0000000);
  }
}
