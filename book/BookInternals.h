// The book's state for what works on it from outside its members: the helpers of the book's
// own files that are no members, and the book's tests and benchmarks, which set it up and check
// it directly. Nothing above the book includes this header; hosts read and set the book through
// its methods.
#pragma once

#include <memory>

#include "book/CPDFBook.h"

// Gives direct read and write access to a book's fields by binding one reference to each field it
// names. No field is copied, so a write through a member changes the book at once, and a later
// change in the book shows here. Copies of the struct refer to the same book, and the references
// dangle once that book is deleted. Construction takes no lock; a caller that needs renderLock
// must enter it itself.
struct BookInternals {
  // The book must not be null, since each initialiser goes through the pointer. A non-const int or
  // pointer reference binds only to a field of that very type, so changing such a field's type in
  // the book means changing the member here too.
  explicit BookInternals(CPDFBook* book)
      : backgroundColor(book->backgroundColor),
        backgroundBrush(book->backgroundBrush),
        frameColor(book->frameColor),
        frameBrush(book->frameBrush),
        pageGap(book->pageGap),
        drawCenterShadow(book->drawCenterShadow),
        drawVolumeEffect(book->drawVolumeEffect),
        documentKey(book->documentKey),
        tempFolder(book->tempFolder),
        sourcePath(book->sourcePath),
        openString(book->openString),
        displayName(book->displayName),
        mediaDocumentPath(book->mediaDocumentPath),
        errorText(book->errorText),
        errorCode(book->errorCode),
        progressWindow(book->progressWindow),
        modified(book->modified),
        noLastSettings(book->noLastSettings),
        tempFiles(book->tempFiles),
        overlayCache(book->overlayCache),
        renderLock(book->renderLock),
        thumbnailCache(book->thumbnailCache),
        currentPage(book->currentPage),
        spreadFirstPage(book->spreadFirstPage),
        viewMode(book->viewMode),
        renderable(book->renderable),
        pageTurnMode(book->pageTurnMode),
        view(book->view),
        pageTurnDir(book->pageTurnDir),
        pageTurnTool(book->pageTurnTool),
        turnRepaints(book->turnRepaints),
        turnFrameMs(book->turnFrameMs),
        turnBitmaps(book->turnBitmaps),
        readingOrderR2L(book->readingOrderR2L),
        startAtLeft(book->startAtLeft),
        layerRevision(book->layerRevision),
        viewDpi(book->viewDpi),
        viewRotation(book->viewRotation),
        articleBead(book->articleBead),
        textService(book->textService),
        selections(book->selections),
        selectionSource(book->selectionSource),
        deferredStart(book->deferredStart),
        deferredEnd(book->deferredEnd),
        pendingPath(book->pendingPath),
        webLinksDone(book->webLinksDone),
        userTags(book->userTags),
        talkClient(book->talkClient),
        updater(book->updater),
        formModel(book->formModel),
        formXml(book->formXml),
        formXmlSnapshot(book->formXmlSnapshot),
        articles(book->articles),
        clipboardFormat(book->clipboardFormat),
        docRect(book->docRect),
        docWidth(book->docWidth),
        docHeight(book->docHeight),
        verticalTurn(book->verticalTurn),
        articleBeadRect(book->articleBeadRect),
        pageCursor(book->pageCursor),
        pageLabelMap(book->pageLabelMap),
        pageLabelDoc(book->pageLabelDoc),
        deferRendering(book->deferRendering),
        backgroundRendering(book->backgroundRendering),
        annotLayerRenders(book->annotLayerRenders),
        prevHandleRect(book->prevHandleRect),
        nextHandleRect(book->nextHandleRect),
        printPatchRenders(book->printPatchRenders),
        printPatchDpi(book->printPatchDpi) {}

  int& backgroundColor;
  // Refers to the book's pointer, not to the brush: assigning here replaces the pointer and frees
  // nothing. The same holds for the other raw pointers below.
  Gdiplus::SolidBrush*& backgroundBrush;
  int& frameColor;
  Gdiplus::SolidBrush*& frameBrush;
  int& pageGap;
  int& drawCenterShadow;
  int& drawVolumeEffect;
  CString& documentKey;
  CString& tempFolder;
  CString& sourcePath;
  CString& openString;
  CString& displayName;
  CString& mediaDocumentPath;
  CString& errorText;
  int& errorCode;
  CProgressDlg*& progressWindow;
  int& modified;
  int& noLastSettings;
  // Looking up a missing key with [] inserts an empty entry into the book's own map; find leaves
  // it unchanged.
  std::map<CString, CString>& tempFiles;
  CPageImageCache*& overlayCache;
  CCriticalSection& renderLock;
  CPageImageCache*& thumbnailCache;
  int& currentPage;
  int& spreadFirstPage;
  int& viewMode;
  int& renderable;
  int& pageTurnMode;
  CPDFBookView*& view;
  int& pageTurnDir;
  CPageTurnTool*& pageTurnTool;
  std::vector<RECT>& turnRepaints;
  std::vector<double>& turnFrameMs;
  PageTurnBitmaps*& turnBitmaps;
  int& readingOrderR2L;
  int& startAtLeft;
  int& layerRevision;
  float& viewDpi;
  int& viewRotation;
  double*& articleBead;
  CTextService*& textService;
  std::vector<CTextSelection*>& selections;
  int& selectionSource;
  // A reference to the whole array keeps its length, so sizeof and range-for still see three ints.
  int (&deferredStart)[3];
  int (&deferredEnd)[3];
  CString& pendingPath;
  std::vector<int>& webLinksDone;
  CUserTagManager*& userTags;
  BookTalkClient*& talkClient;
  XPDUpdater*& updater;
  CFormFieldModel*& formModel;
  CFormXMLDoc*& formXml;
  CFormXMLDoc*& formXmlSnapshot;
  ArticleList*& articles;
  UINT& clipboardFormat;
  RECT& docRect;
  int& docWidth;
  int& docHeight;
  bool& verticalTurn;
  RECT& articleBeadRect;
  int& pageCursor;
  // Unlike with the raw pointers, assigning a new map here deletes the old one.
  std::unique_ptr<PageLabelMap>& pageLabelMap;
  const void*& pageLabelDoc;
  int& deferRendering;
  int& backgroundRendering;
  std::atomic<int>& annotLayerRenders;
  RECT& prevHandleRect;
  RECT& nextHandleRect;
  int& printPatchRenders;
  float& printPatchDpi;
};

// The temporary can be used directly: Internals(book).currentPage = 3 leaves 3 in the book after
// the temporary is gone.
inline BookInternals Internals(CPDFBook* book) { return BookInternals(book); }
// Ownership stays with the unique_ptr, and its const does not reach the book, so the fields remain
// writable. It must hold a book, because an empty one hands null to the constructor.
inline BookInternals Internals(const std::unique_ptr<CPDFBook>& book) { return BookInternals(book.get()); }
