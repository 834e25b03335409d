// The adaptor through which a book, its layers, tools and panels reach the one host window that
// shows it: every notification becomes the message WM_USER + 100 with the code in wParam and a
// code-dependent value in lParam; queries are answered by the host's return value. Without a
// host every call does nothing and answers 0, so a book without a window runs all its
// operations.
#pragma once

#include "platform/mfc/base/Afx.h"

// The message of book notifications.
const UINT kBookNotifyMessage = WM_USER + 100;

// The codes carried to book hosts (wParam of kBookNotifyMessage).
enum BookNotifyCode {
  kBookShowPage = 1,
  kBookPageChanged = 2,
  kBookSelectionChanged = 4,
  kBookThumbnailReady = 5,
  kBookOutlineClicked = 6,
  kBookUserTagsChanged = 7,
  kBookHideFloating = 8,
  kBookPageTurnEnded = 9,
  kBookGoToDest = 10,
  kBookAnnotsChanged = 11,
  kBookToolChanged = 12,
  kBookBeginLayoutChange = 13,
  kBookEndLayoutChange = 14,
  kBookShowViewInfo = 15,
  kBookScrollToRect = 16,
  kBookStartMedia = 18,
  kBookDocCommand = 19,
  kBookStopMedia = 20,
  kBookLinkTimer = 21,
  kBookHostAction = 23,
  kBookPlayAnnot = 26,
  kBookInstallTool = 32,
  kBookRestoreView = 33,
  kBookDownloadState = 37,
  kBookDownloadProgress = 38,
  kBookShowInOtherViewer = 48,
  kBookFirstPaint = 49,
  kBookAnnotChosen = 50,
  kBookAnnotEntryRebuilt = 52,
  kBookEndInPlaceEdit = 53,
  kBookSelectionDone = 55,
  kBookKtapClosed = 57,
  kBookReaderCommand = 100,
  kBookFormValuesImported = 227,
  kBookPageWindowShown = 256,
  kBookFrameMoved = 260,
  kBookAttached = 512,
  kBookPendingOpened = 513,
  kBookOpenPending = 514,
  kBookOpenFailed = 1024,
  kBookClosing = 1280,
  kBookFullScreenClosing = 1282,
  kBookEnterReader = 1536,
  kBookLeaveReader = 1537,
  kBookReaderTakeOver = 1792,
  kBookReaderShowChildren = 1793,
  kBookReaderWindowTakeOver = 1794,
  kBookQueryScroll = 2048,
  kBookQueryScrollX = 2049,
  kBookQueryScrollY = 2050,
  kBookQueryZoom = 2051,
  kBookSelectHandTool = 2304,
  kBookSaveCopyResult = 2560,
  kBookDestroyed = 3072,
  kBookPropertyChanged = 3074,
  kBookStructureChanged = 3328,
};

// Values of kBookDownloadState besides the page that arrived (0 or more) and a download error
// (negative).
const LPARAM kDownloadComplete = 0x7FFFFFFF;
const LPARAM kDownloadCompleteDelivered = 0x7FFFFFFE;

// Values of kBookDocCommand.
const LPARAM kDocCommandClose = -1;
const LPARAM kDocCommandResetPage = 0;
const LPARAM kDocCommandResetAllPages = 1;
const LPARAM kDocCommandOpenAllTaps = 3;
const LPARAM kDocCommandCloseAllTaps = 4;

class PdfAnnot;

// The value of kBookPlayAnnot: an annotation a page script plays, with the script's text (null
// when empty). It lives on the sender's stack for the length of the send.
struct BookPlayAnnotRecord {
  PdfAnnot* annot;
  LPCWSTR text;
};

class CPDFBookView {
public:
  CPDFBookView() = default;
  virtual ~CPDFBookView();
  CPDFBookView(const CPDFBookView&) = delete;
  CPDFBookView& operator=(const CPDFBookView&) = delete;

  // Hosts that draw away from the screen answer their own origin; the adaptor has none.
  virtual POINT GetOrigin();
  virtual void Invalidate();
  virtual void NotifyGoToPage(int page);
  virtual void NotifyPageChanged(int page);
  virtual void NotifySelectionChanged(LPARAM value);
  virtual void PostThumbnailReady(LPARAM value);
  virtual void PostOutlineClicked(LPARAM value);
  virtual void PostUserTagsChanged(LPARAM value);
  virtual void PostNotify12(LPARAM value);
  virtual int GetLastToolCommand();

  // SendMessage / PostMessage to the host; 0 without one.
  LRESULT Send(WPARAM code, LPARAM value);
  BOOL Post(WPARAM code, LPARAM value);
  // The cached position when it is not -1, else the host's answer, else 0.
  int GetScrollX();
  int GetScrollY();

  HWND host = nullptr;
  int lastToolCommand = 0;
  int cachedScrollX = -1;
  int cachedScrollY = -1;
};
