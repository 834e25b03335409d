// The viewer's main view: the scroll view that shows the document's book. The book lays pages
// out and paints them; the view keeps the scroll geometry, the zoom and fit it asks the book
// for, the layout bracket that hides the window while pages move, the double-buffered paint
// with the page layers and the active tool over the pages, the view history, and the answers
// to the book's notifications.
#pragma once

#include <set>
#include <vector>

#include "app/ViewCommandRules.h"
#include "book/BookHostDispatch.h"
#include "book/layout/PageCoordinates.h"
#include "layers/CLayerStack.h"
#include "platform/mfc/window/CScrollView.h"

class CCmdUI;
struct CPrintInfo;
class CFullScreenFrame;
class CPageViewInfo;
class CPDFBook;
class CPDFBookView;
class CStickerAnimationManager;
class CViewHistoryManager;
class LinkAction;
class LinkDest;

// The view is the host of its book's notifications (BookHostDispatch): queries are answered at
// once, the rest reaches the tool and the layers of its stack, then the view's own reaction and
// the frame, unless a handler took it.
class CQuorrelView : public CScrollView, public BookNotifyHost {
  DECLARE_DYNCREATE(CQuorrelView)
public:
  // A skin-mode start: the reader opens over the view when its document is open.
  void OpenSkinReader();
  CQuorrelView();
  ~CQuorrelView() override;

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void OnInitialUpdate() override;
  void OnPrepareDC(CDC* pDC, void* pInfo = nullptr) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;
  BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;

  // Attaches a book (null detaches).
  void SetBook(CPDFBook* newBook);
  void BeginLayoutChange();
  void EndLayoutChange();
  void UpdateScrollSizes();
  // mode < 0 keeps the reading position; mode >= 0 puts the top of that page at the top-left.
  void RelayoutKeepPage(int mode);
  void ScrollTo(int x, int y);
  void ScrollToPageTop(int page);
  // rect: x0, y0, x1, y1 in the page's PDF space; 1 when anything changed.
  int ScrollPageRectIntoView(int page, const double* rect);
  void SetZoomKeepPosition(int percent);
  void ZoomAtPoint(int zoom, int page, double x, double y);
  // 0 when the destination names no page of the document.
  int GoToDest(LinkDest* dest);
  CPageViewInfo* MakeViewInfo(int clientWidth, int clientHeight, int scrollX, int scrollY);
  void RecordHistory(int clientWidth, int clientHeight, int scrollX, int scrollY);
  void RestoreView(const CPageViewInfo* info, bool fromHistory);
  // The zoom percent shown: the book's resolution in percent of the device's; 0 without a book.
  int GetZoomPercent();

  // Printing: commands 57607 (with the print dialog), 57608 (at once) and 303 run the view's own
  // print loop over the class library's protocol.
  void OnFilePrint(UINT id);
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  // Turns the default printer to page 1's orientation.
  void MatchPrinterOrientation();

  // Commands: the layers from last to first, then the tool, then the view's own table.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The view's own command handling (ids already made classic); false for ids it has no rule for.
  bool RunViewCommand(UINT id);
  // Selecting a tool: a 0 id or null cursor is taken from the tool; the same id changes nothing.
  void SetTool(int commandId, HCURSOR newCursor, CToolBase* newTool);
  void SelectHandTool();
  void SelectTool(int commandId);

  // Whether the book shows the file of the open-file list's key (1) or not (0).
  afx_msg LRESULT OnOpenFileQuery(WPARAM key, LPARAM);
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

  CPDFBook* book;
  CPDFBookView* bookView;
  HACCEL accelerators;
  CFullScreenFrame* fullScreenFrame;
  int printJobId;
  // The pages the running print has sent to the spooler whole.
  int printedPageCount = 0;
  int layoutDepth;
  UINT_PTR slideShowTimer;
  HCURSOR handCursor;
  int fitMode;
  // The page layers and the tool slot; the view routes its traffic through it.
  CLayerStack stack;
  BookHostDispatch dispatch;
  CStickerAnimationManager* stickers;
  CViewHistoryManager* history;
  UINT_PTR settleTimer;
  BYTE fullQualityPending;
  bool firstPaintNotified;
  int annotationLayerEnabled;
  int bookmarkLayerEnabled;
  // The book has been painted once since it was attached.
  bool paintedOnce;
  // Pages whose arrival while streaming has already caused a relayout: each causes one only.
  std::set<int> relaidPages;
  // The visible pages of a streaming continuous view whose object arrived with another size
  // than they are laid out at, and that were not relaid for it yet.
  std::vector<int> ArrivedPagesOfOtherSize();
  bool focusBeforeLayout = false;

protected:
  bool IsBookOpen();
  // The document may be printed and no download runs.
  bool CanPrintBook();
  // Whether every page of the print reached the spooler.
  bool RunPrint(bool direct, HWND disable);
  static CString LoadText(UINT id);
  // Keeps the book view's copy of the scroll position current, so that the book's render
  // workers never have to ask the window (and wait for it while it waits for them).
  void SyncScrollToBook();
  bool IsContinuous();
  kv::app::ViewCommandState CommandState();
  bool UpdateViewCommand(UINT id, CCmdUI* ui);
  void SyncModifiedFlag();
  PagePoint TopLeftPagePoint();
  void ScrollToPagePoint(const PagePoint& point);
  void ToggleFit(int fit);
  void ZoomStep(bool in);
  void ChangeViewMode(int mode);
  void Rotate(int degrees);
  void GoHistory(int step);
  void ArrowCommand(UINT id);
  void ToggleSlideShow();
  void Escape();
  void Deselect();
  void SelectAll();
  void CopySelection();
  void SaveCopy();
  // Full screen: the view hands its book to the skinned reader and takes it back.
  void OpenFullScreen();
  bool OpenFullScreenReader(LPCWSTR skin);
  void CloseFullScreenReader();
  void ShowToolMenu(CPoint screenPoint);
  // Pans the view while the left button is held: true when the mouse moved.
  bool TrackHandPan(CPoint start);
  void PrepareVisiblePages();
  // The viewer-drawn annotations of the visible pages over the book, under the layers.
  void PaintViewerAnnotations(CDC* dc);
  // BookNotifyHost.
  CPDFBook* GetBook() override { return book; }
  POINT GetScrollPosition() override;
  LRESULT OnImmediateCode(WPARAM code, LPARAM value) override;
  void GetNotifyHandlers(std::vector<BookNotifyHandler*>* handlers) override;
  LRESULT OnHostNotify(WPARAM code, LPARAM value) override;
  void RefreshModified() override;
  HWND GetForwardWindow() override;
  bool KeepsOwnAnswer(WPARAM code) override;
  LRESULT OnViewReaction(WPARAM code, LPARAM value);
  // The named actions of the book's links that concern the view; 0 for any other action.
  LRESULT RunNamedAction(LinkAction* action);
  // Makes the view's window the foreground window, even from behind another program's.
  void BringToFront();

  DECLARE_MESSAGE_MAP()
};

// Timer ids of the view.
const UINT_PTR kSlideShowTimerId = 32818;
const UINT_PTR kSettleTimerId = 32904;
