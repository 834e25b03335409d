// Opening documents: local files and files copied into a block-cached stream, the common steps
// of every open and the failure report.
#include <memory>

#include "book/BookResource.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/CUserPasswdDlg.h"
#include "book/engine/CMyPDF.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/files/FileUtils.h"

CString BookString(UINT id, LPCWSTR fallback) {
  CString text;
  // A resource that is missing or empty gives the fallback, so messages keep a text.
  if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
  return text;
}

// Null when no factory is set, so callers must test the result.
BookUiServices* CPDFBook::Ui() {
  BookManagerFactory* factory = GetBookManagerFactory();
  return factory ? factory->GetUiServices() : nullptr;
}

HWND CPDFBook::HostWindow() { return view && view->host && IsWindow(view->host) ? view->host : nullptr; }

void CPDFBook::DropProgressWindow() {
  if (!progressWindow) return;
  if (BookUiServices* ui = Ui()) ui->CloseProgressWindow(progressWindow);
  // Cleared even when no UI services were there to close the window, so a second call does
  // nothing.
  progressWindow = nullptr;
}

void CPDFBook::CloseBeforeOpen() {
  if (IsOpen()) {
    Close(false);
  } else if (pdf->GetDocument() || !tempFolder.IsEmpty() || !documentKey.IsEmpty()) {
    // What a failed or interrupted open left behind goes, the view settings stay.
    Close(true);
  }
  // Cleared after the closing, so that the error fields describe only the coming open.
  errorText.Empty();
  errorCode = 0;
}

void CPDFBook::MakeDocumentFolder(LPCWSTR path) {
  wchar_t key[64] = {};
  PercentEncodeURL(path, key);
  documentKey = key;
  tempFolder = MakeTempFileName(documentKey);
}

// Reads from pdf, so both open paths call it before they close anything.
void CPDFBook::FetchOpenError() {
  std::wstring text;
  int code = 0;
  pdf->GetOpenErrorText(&text, &code);
  errorText = text.c_str();
  errorCode = code;
}

// The stored password in the code page the security handler compares in; null without one, so
// that the prompt asks.
const char* CPDFBook::OpenPassword() {
  if (openPassword.IsEmpty()) return nullptr;
  // The bytes are kept in a member because the returned pointer must outlive this call; the next
  // call replaces them.
  openPasswordBytes = CStringA(CW2A(openPassword, CP_ACP));
  return openPasswordBytes;
}

void CPDFBook::ReportOpenFailure(bool showMessage) {
  HWND host = HostWindow();
  // Without a live host window nothing is shown, but errorText and errorCode stay for the caller
  // to read.
  if (!host) return;
  view->Invalidate();
  if (showMessage && !errorText.IsEmpty()) AfxMessageBox(errorText, MB_OK | MB_ICONWARNING);
}

int CPDFBook::Open(LPCWSTR pathArg) {
  CString path;
  // A pointer value below 65536 is a string resource number, so 101 loads string 101. Null would
  // pass this test too, hence the check before it.
  if (pathArg && IS_INTRESOURCE(pathArg)) {
    path.LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(pathArg)));
  } else if (pathArg) {
    path = pathArg;
  }
  CString trace;
  trace.Format(L"CPDFBook::Open:%s\n", static_cast<LPCWSTR>(path));
  OutputDebugStringW(trace);
  // Leaving before CloseBeforeOpen keeps the present book open when the path is null or empty.
  if (!pathArg || path.IsEmpty()) return 0;

  CloseBeforeOpen();
  if (documentKey.IsEmpty() || tempFolder.IsEmpty()) MakeDocumentFolder(path);

  // The caches of a local document keep their block files plain.
  const int cipher = 0;
  int ok = 0;
  {
    PasswordPromptDocument prompted(path);
    ok = pdf->Open(path, OpenPassword(), tempFolder, cipher);
  }
  if (ok) {
    OnDocumentOpened();
    LoadCustomData(path);
  } else {
    // The error is fetched before Close and shown after it, so Close must leave errorText alone.
    FetchOpenError();
    Close(false);
    ReportOpenFailure(true);
  }
  if (ok) InitWriter(true);
  modified = 0;
  savedEditsBeyondBase = false;
  return ok ? 1 : 0;
}

// Copies the file into a block stream on doc.tmp in the temporary folder and opens the document
// from that copy. A null path takes the same failure branch as a file that cannot be opened.
int CPDFBook::OpenFromStream(LPCWSTR path, LPCWSTR name) {
  CloseBeforeOpen();
  displayName = name && *name ? name : L"Untitled";
  sourcePath = displayName;
  openString.Empty();
  streamState = 0;
  MakeDocumentFolder(path ? path : L"");
  const CString downloadPath = tempFolder + L"\\doc.tmp";

  // Enciphered: the copy lies in the temporary folder, where anyone may read it.
  std::unique_ptr<CachedBlockStream> stream(
      new CachedBlockStream(0, CW2A(downloadPath, CP_UTF8), nullptr, 1, 10 * 1024 / 10, 0, nullptr));
  int ok = 0;
  // Share mode 0 makes this fail while another handle has the file open, and shuts others out
  // until the copy is done.
  HANDLE file =
      path ? CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
           : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    errorText = BookString(IDS_BOOK_DAMAGED, CMyPDF::damagedText);
    errorCode = -1;
  } else {
    bool copied = true;
    std::unique_ptr<char[]> buffer(new char[10240]);
    stream->seek(0);
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file, buffer.get(), 10240, &got, nullptr)) {
        copied = false;
        break;
      }
      // A successful read of no bytes is the end of the file: 25000 bytes arrive as 10240, 10240,
      // 4520 and then 0.
      if (got == 0) break;
      // A short write counts as a failure, since the copy would lack bytes.
      if (stream->write(buffer.get(), static_cast<int>(got)) != static_cast<int>(got)) {
        copied = false;
        break;
      }
    }
    stream->seek(0);
    CloseHandle(file);
    if (!copied) {
      errorText = BookString(IDS_BOOK_DAMAGED, CMyPDF::damagedText);
      errorCode = -1;
    } else if (PasswordPromptDocument prompted(PromptedName(displayName));
               pdf->OpenStream(stream.release(), OpenPassword(), tempFolder)) {
      OnDocumentOpened();
      InitWriter(true);
      ok = 1;
    } else {
      // The stream was released to pdf even though the open failed, so pdf is closed before
      // RemoveDownloadFiles deletes doc.tmp.
      FetchOpenError();
      pdf->Close();
    }
  }
  if (!ok) {
    // Frees the stream only if it was never handed over; after release() the pointer is already
    // null. The files go before Close because their removal needs tempFolder.
    stream.reset();
    RemoveDownloadFiles();
    Close(false);
    ReportOpenFailure(true);
  }
  // Reset last, on success and failure alike, so that nothing the steps above set counts as an
  // edit.
  modified = 0;
  savedEditsBeyondBase = false;
  return ok;
}

void CPDFBook::RemoveDownloadFiles() {
  if (tempFolder.IsEmpty()) return;
  DeleteFileW(tempFolder + L"\\doc.tmp");
  if (tempFolder.GetLength() > 3) RemoveDirectoryW(tempFolder);
}

// Null or empty clears the password, and OpenPassword then returns null.
void CPDFBook::SetOpenPassword(LPCWSTR password) { openPassword = password ? password : L""; }
