// Opening documents: local files, URLs and streams, and the download notifications.
#include "book/CPDFBook.h"

int CPDFBook::Open(LPCWSTR path) {
  (void)path;
  return 0;
}

int CPDFBook::OpenURL(LPCWSTR url, LPCWSTR cookie, int showProgress, LPCWSTR progressTitle,
                      HWND progressParent, int fastOpenLevel, int tempDocumentMode) {
  (void)url, (void)cookie, (void)showProgress, (void)progressTitle, (void)progressParent;
  (void)fastOpenLevel, (void)tempDocumentMode;
  return 0;
}

int CPDFBook::OpenFromStream(LPCWSTR path, LPCWSTR name) {
  (void)path, (void)name;
  return 0;
}

void CPDFBook::SetOpenPassword(LPCWSTR password) { openPassword = password ? password : L""; }

void CPDFBook::OnDownloadProgress(LPCWSTR text) { (void)text; }

void CPDFBook::OnDownloadError(int value) { (void)value; }

void CPDFBook::OnDownloadComplete() {}

void CPDFBook::ShowDownloadProgress() {}
