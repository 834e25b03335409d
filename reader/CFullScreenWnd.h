// The full-screen reader's page window: the host of one book in the reader's frame. It lays the
// book's pages out at a fit or a zoom, keeps its own scroll position (no scroll bars of its own),
// paints double-buffered with the page layers, the tool and a dim over them, answers the book's
// notifications, runs the reader's commands, routes the mouse and the keys through its tool and
// layers, turns pages with the curl, carries the overlay buttons (the skin's popup buttons, the
// page buttons and the chapter notice) and runs the slide show and the delayed full-quality
// repaint.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "book/BookHostDispatch.h"
#include "book/layout/PageCoordinates.h"
#include "layers/CLayerStack.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CWnd.h"
#include "reader/CIconData.h"
#include "reader/CSkinDlgEx.h"

class CCmdUI;
class CDC;
class CPDFBook;
class CPDFBookView;
class CSaveProgressDlg;
class DrawLayerFile;
class CScrollBar;
class CScrollerDlg;
class CFullScreenScrollBar;
class CFloatingDlg;
class CFullScreenThumbnailDlg;
class CTocDlg;
class TocDlgOwner;
class CStickerAnimationManager;
class LinkAction;
class LinkDest;

// Timer ids of the page window.
const UINT_PTR kReaderSlideTimerId = 32818;
const UINT_PTR kReaderRepaintTimerId = 32904;

// Messages other windows send the page window.
const UINT kReaderOverviewClosed = 0x47D;
const UINT kReaderOpenDocument = 0x483;
const UINT kReaderScrollByClientSize = 0x484;

// What the page window asks of the reader, which tests replace: a ".zip" link's open-or-save
// choice (CZipDlg), the path to save its copy at, and a message (CommonMessageBox).
class ReaderPrompts {
public:
  virtual ~ReaderPrompts() = default;
  // 1 open, 2 save, 0 closed without a choice.
  virtual int ZipChoice(CWnd* parent, LPCWSTR path);
  // The path to save a copy of the zip at; empty when cancelled.
  virtual CString SavePath(CWnd* parent, LPCWSTR defaultName);
  virtual int Message(CWnd* parent, LPCWSTR text, LPCWSTR title, UINT type);
};
ReaderPrompts* GetReaderPrompts();
// Null restores the window's own prompts.
void SetReaderPrompts(ReaderPrompts* prompts);

class CFullScreenWnd : public CWnd, public BookNotifyHost, public CPageIconHost {
  friend class PageWindowTocOwner;

public:
  // keepLayers: the layers are told at destruction that the window is not the last one.
  explicit CFullScreenWnd(bool keepLayers = false);
  ~CFullScreenWnd() override;

  // Makes the window as a child filling rect of the parent; FALSE when it could not be made.
  BOOL CreatePageWindow(CWnd* parent, const RECT& rect, UINT id);

  // --- the book and its layout
  void SetBook(CPDFBook* newBook);
  CPDFBook* GetBook() override { return book; }
  // page -1 keeps the page point at the top-left corner, a page number scrolls to its start.
  void RefreshLayout(int page);
  void ScrollTo(int x, int y);
  void ScrollToPage(int page);
  void ZoomTo(int percent);
  void ZoomToPoint(int percent, int page, double x, double y);
  // rect: x0, y0, x1, y1 in the page's PDF space; whether anything changed.
  BOOL ScrollRectIntoView(int page, const double* rect);
  void BeginUpdate();
  void EndUpdate();
  void UpdateOverlayButtons();
  void GetPageOrigin(int* x, int* y, int page);
  // The zoom percent shown (0 without an open book).
  int GetZoomPercent();
  LRESULT OnBookViewNotify(WPARAM code, LPARAM value);

  // --- tools, buttons and chapters
  void SetTool(int commandId, HCURSOR cursor, CToolBase* tool);
  void SelectHandTool();
  int LoadPopupButtons(LPCWSTR skinFile);
  int AddSkinButton(int commandId, HBITMAP bitmap, wchar_t horizontal, wchar_t vertical, int x, int y);
  int AddOverlayButton(int commandId, LPCWSTR imagePath, LPCWSTR anchors);
  void CreatePageButtons();
  void SetOverlayButtonImages(int index, LPCWSTR normalPath, LPCWSTR pressedPath);
  void PositionOverlayButton(CScrollerDlg* button);
  BOOL LoadChapterRanges();
  BOOL IsChapterAvailable(int page);
  void UpdateNoticeButton(int page);
  void ApplyRubyLayer();
  // Runs a tool command (3, 901 to 920).
  void DoToolCommand(int id);
  // Whether the command is one of the window's (with or without an update rule).
  bool RunCommand(UINT id);
  bool UpdateCommand(UINT id, CCmdUI* ui);

  // --- page icons and the drawing file (CFullScreenWndIcons.cpp)
  // An icon on the current page at the client point; nothing at a zoom of 0.
  void InsertIcon(const CString& name, int type, const CString& text, int x, int y);
  // "icondatas.dat" of the configuration folder, in frame mode 1 only; FALSE when it was not
  // written (the file-error box has said so; the icons stay).
  BOOL SaveIconData();
  void LoadIconData();
  void UpdateIconWindows();
  void RepositionIcons(int zoom);
  void RefreshIconLists() override;
  void SyncDrawLayerFile(BOOL save);
  // Makes the path's missing folders below the configuration folder; the joined path (empty when
  // the path is not below it).
  CString CreateFolderPath(const CString& path);
  CString IconDataPath() const;
  // The first page of the shown spread.
  int ShownSpreadFirstPage();
  // The modeless lesson-progress dialog (command 910), made once.
  void ShowProgressPanel();

  // CPageIconHost
  Record* FindIconRecord(CSkinDlgEx* icon) override;
  void RemoveIconRecord(CSkinDlgEx* icon) override;
  bool IconPageGeometry(kv::reader::IconPlaceInput& in) override;
  int SyncCurrentPageToView(const RECT& screen) override;
  void OpenIconTarget(const Record& record) override;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

  // --- state (see the class comment); public for the frame and the tests
  CPDFBook* book = nullptr;
  CPDFBookView* bookView = nullptr;
  CLayerStack stack;
  BookHostDispatch dispatch;
  CStickerAnimationManager* stickers = nullptr;
  std::vector<CScrollerDlg*> overlayButtons;
  std::vector<uint32_t> chapterRanges;
  int layersActive = 1;
  int invertColors = 0;
  int rubyOn = 0;
  HACCEL accel = nullptr;
  int enableAnnotation = 1, enableBookmark = 1;
  int clientWidth = 0, clientHeight = 0;
  int fitMode = 1;
  int viewerFit = -1;
  int scrollX = 0, scrollY = 0;
  int freezeCount = 0;
  COLORREF backColor = 0;
  COLORREF docBackColor = static_cast<COLORREF>(-1);
  bool keepLayers = false;
  int hideContextMenu = 0;
  UINT_PTR slideTimer = 0;
  UINT_PTR repaintTimer = 0;
  BYTE repaintPending = 0;
  int firstPaintPosted = 0;
  int verticalScroll = 1;
  int freeZoom = 1;
  int dimmed = 0;
  int toolPopupShown = 0, bottomBarExpanded = 0;
  // Whether the pointer slides the bottom bar (cleared while the bar is locked).
  int bottomBarTracking = 1;
  int contextMenuId = 144;
  int accelId = 129;
  // A page icon armed by another process's request: placed at the next click on a page (kind 0:
  // none armed).
  int pendingIconKind = 0;
  CString pendingIconLabel, pendingIconTarget;
  // The page icons with their windows, the zoom their windows were last placed at, and the icon
  // lists' reloads (the quick bar's lists, once it exists).
  std::vector<CIconData> icons;
  int iconZoom = 100;
  int iconListRefreshes = 0;
  // The drawing layer's file side (not owned; none until the drawing layer lands) and its file.
  DrawLayerFile* drawLayer = nullptr;
  CString drawFilePath;
  // The modeless lesson-progress dialog (owned).
  CSaveProgressDlg* progressPanel = nullptr;
  // A frame's page scroll bar (not owned); the layout counts one pixel less while it is set.
  CFullScreenScrollBar* scrollBar = nullptr;
  // The whole-page overview while it is open (it deletes itself).
  CFullScreenThumbnailDlg* overviewWnd = nullptr;
  // The floating quick bar (reader mode 1 only; owned).
  CFloatingDlg* quickBar = nullptr;
  // The table of contents while it is open (it deletes itself and clears this), and what it
  // asks of this window (owned).
  CTocDlg* tocDlg = nullptr;
  TocDlgOwner* tocOwner = nullptr;
  // Opens the table of contents anew for the book, at the window's right edge.
  void ShowTableOfContents();
  // The frame's mode (1 the reader; 2 to 4 page players); 0 outside a reader frame.
  int frameMode = 1;
  // The overview of whole pages is shown (process-wide in the reader).
  static bool overviewShown;
  // Counted for the tests: full paints and painted area of the last paint, in pixels.
  int paintCount = 0;
  long long lastPaintArea = 0;
  // Set when Windows 6.1 rules apply (repaint instead of scrolling).
  bool repaintOnScroll = false;

protected:
  bool IsBookOpen() const;
  bool IsContinuous() const;
  PagePoint TopLeftPagePoint();
  void ScrollToPagePoint(const PagePoint& point);
  void SyncScrollToBook();
  void FitPage(int page, int mode);
  void Paint(CDC* dc);
  void StartRepaintTimer();
  int GoToDestination(LinkDest* dest);
  LRESULT RunLinkAction(LinkAction* action);
  LRESULT RunLaunch(LinkAction* action);
  void HandleReaderRequest(LPARAM value);
  void ToggleFit(int mode);
  void ZoomStep(bool in);
  void RelativeZoom(int preset);
  void StepScroll(UINT id);
  void ChangeLayout(int viewMode);
  void Rotate(int degrees);
  void ToggleSlideShow();
  void SetPageTurnDirection(int direction);
  void TogglePageTurnAnimation();
  void Erase();
  void ShowContextMenu(CPoint screen);
  bool TrackHand(CPoint start);
  void ShowAllOverlayButtons(bool show);
  void CreateQuickBar();
  // Hides (or shows again) what floats over the pages while the overview is open.
  void ShowOverlayWindows(bool show);
  void ShowPageOverview();
  void ShowQuickBar(bool show);
  void DestroyOverlayButtons();
  CScrollerDlg* FindOverlayButton(int commandId, int* index);
  bool IsFixedSinglePageMode();
  kv::reader::IconView IconViewNow(bool screen);
  void PlaceIconWindow(CIconData& icon, const kv::reader::IconView& view, bool needLayers, bool raise);
  void DestroyIconWindows();
  // After a zoom change in the reader: the icon windows follow the new zoom.
  void IconsFollowZoom();

  // BookNotifyHost
  POINT GetScrollPosition() override { return POINT{scrollX, scrollY}; }
  LRESULT OnImmediateCode(WPARAM code, LPARAM value) override;
  void GetNotifyHandlers(std::vector<BookNotifyHandler*>* handlers) override;
  LRESULT OnHostNotify(WPARAM code, LPARAM value) override;
  HWND GetForwardWindow() override;
  bool KeepsOwnAnswer(WPARAM code) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg LRESULT OnOverviewClosed(WPARAM show, LPARAM mode);
  afx_msg LRESULT OnOpenDocumentMessage(WPARAM keepDrawings, LPARAM path);
  afx_msg LRESULT OnScrollByClientSizeMessage(WPARAM, LPARAM);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint pos);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

private:
  HCURSOR handCursor = nullptr;
  // Pages of a streaming continuous book relaid for their arrival: each causes one relayout.
  std::set<int> relaidPages;
  friend class CFSHandTracker;
};
