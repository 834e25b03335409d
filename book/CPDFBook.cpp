#include "book/CPDFBook.h"

#include "book/CPDFBookView.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"

const wchar_t* const kBookModeText = L"ZADIRIDIZ_ORODAR";

CPDFBook* CPDFBook::Create() { return new CPDFBook(); }

CPDFBook::CPDFBook() {
  mode = kBookModeText;
  pdf = new CMyPDF();
  pageRects.reserve(4);
  view = new CPDFBookView();
  pageImageCache = new CPageImageCache();
  overlayCache = new CPageImageCache();
  thumbnailCache = new CPageImageCache();
}

CPDFBook::~CPDFBook() {
  Close(0);
  ReleaseRenderPipeline();
  delete pageImageCache;
  delete overlayCache;
  delete thumbnailCache;
  delete pdf;
  delete view;
}

int CPDFBook::AttachView(CPDFBookView* bookView, int startPage) {
  view = bookView;
  (void)startPage;
  return currentPage;
}

int CPDFBook::SetViewMode(int newMode) {
  viewMode = newMode;
  return newMode;
}

bool CPDFBook::IsOpen() { return pdf && pdf->GetDocument(); }

PdfDocument* CPDFBook::GetPDFDoc() { return pdf ? pdf->GetDocument() : nullptr; }

int CPDFBook::SetBackgroundColor(int color) {
  backgroundColor = color;
  return 0;
}

int CPDFBook::SetPageShadowColor(int color) {
  frameColor = color;
  return 0;
}

void CPDFBook::Close(int keepSettings) { (void)keepSettings; }

CString CPDFBook::GetTalkDocumentId() { return CString(); }

CString CPDFBook::GetFilePath() { return CString(); }

void CPDFBook::StopBackgroundWork() {}
