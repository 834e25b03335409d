// The full-screen reader's frame: the top-level window of the skinned textbook reader. The main
// view opens it over its hidden classic window (mode 1); the media player opens it for a clip
// full screen (mode 3; mode 2 is laid out as 3) or inside a host window or as a popup (mode 4).
// It owns its page window (CFullScreenWnd), the top and bottom bars, the scroll bar, the side
// panels and the activity popup (ReaderFrameParts.h), slides the bars in and out under the
// pointer, follows the book's notifications, takes the keys first, routes and runs the reader's
// commands (CFullScreenFrameCommands.cpp), reads the chapter table of the skin's config.xml and
// asks before closing. In mode 1 its end ends the program.
#pragma once

#include <vector>
#include <string>

#include "platform/mfc/window/CFrameWnd.h"
#include "reader/CFullScreenWnd.h"
#include "reader/rules/ReaderFrameRules.h"

class CFullScreenTool;
class CFullScreenBottomTool;
class CFullScreenScrollBar;
class CFullScreenPanel;
class CLoadingWnd;
class CPDFBook;

// Timers of the frame.
const UINT_PTR kReaderHideBarsTimer = 32910;
const UINT_PTR kReaderSlidersTimer = 916;
// Messages to the frame.
const UINT kReaderOpenTocDocument = 0x481;
const UINT kReaderGoToTocPage = 0x482;
const UINT kReaderZoomEntered = 0x4C8;
// Posted to the frame when it is activated: its owned popups (the bars, the buttons over the
// pages) come back above it.
const UINT kReaderRaiseOwned = WM_APP + 122;
// The book-notification code (WM_USER + 100) the frame's destructor sends the view that opened it:
// the reader is going, and the view forgets it.
const WPARAM kBookReaderFrameGone = 1795;

class CFullScreenFrame : public CFrameWnd {
public:
  // embedded: the main view's reader (no parent window, owner told of closing, page-icon
  // requests from other processes taken).
  explicit CFullScreenFrame(int embedded = 0);
  ~CFullScreenFrame() override;
  using CFrameWnd::Create;

  // Makes the window with its page window and bars showing the book; FALSE when it could not
  // be made (the frame has then deleted itself). skinFile replaces the reader's bar skin when
  // given; windowName is the window's first title.
  virtual BOOL Create(CWnd* owner, CPDFBook* book, LPCWSTR skinFile, DWORD style, DWORD exStyle,
                      const RECT& rect, LPCWSTR windowName = nullptr);
  // The reader's previous and next page buttons over its page window.
  virtual void CreatePageButtons();
  // The window that shows the pages.
  virtual CWnd* GetPageWindow();
  // The view that opened the reader.
  CWnd* GetOwnerView() const { return m_pOwner; }

  void ShowTopBar(BOOL show);
  void ShowBottomBar(BOOL expand);
  void LayoutTopBar(BOOL useFrameAlignment, BOOL layoutPage);
  void LayoutBottomBar(BOOL useFrameAlignment);
  // kind 0 shown, 1 moved, 2 sized.
  void LayoutPageOverlays(int kind);
  // The pointer at (x, y) of the page window: the bars slide; the new state.
  int TrackTopBar(int x, int y);
  int TrackBottomBar(int x, int y);
  BOOL ShowLoadingWindow();
  // Whether the printed page number may be gone to; the range message shown when not.
  BOOL CheckPageNumber(int n);
  void LoadTableOfContents();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;

  // --- state, in the order the reader keeps it; public for the openers and the tests
  int m_nMode = 1;
  CLoadingWnd* m_pLoadingWnd = nullptr;
  int m_nAccelId = 129;
  HACCEL m_hAccel = nullptr;
  CFullScreenWnd m_wndPage;
  int m_bBarsShown = 0;
  CFullScreenTool* m_pTopBar = nullptr;
  CFullScreenScrollBar* m_pScrollBar = nullptr;
  CFullScreenPanel* m_pOutline = nullptr;
  CFullScreenPanel* m_pSearch = nullptr;
  CFullScreenPanel* m_pThumbnails = nullptr;
  int m_bEnableBookmark = 0;
  CFullScreenPanel* m_pBookmarks = nullptr;
  int m_bEnableAnnotation = 0;
  CFullScreenPanel* m_pAnnotations = nullptr;
  int m_bEnableAttachments = 0;
  CFullScreenPanel* m_pAttachments = nullptr;
  int m_bEnableLayers = 0;
  CFullScreenPanel* m_pLayers = nullptr;
  CWnd* m_pOwner = nullptr;
  int m_bClosing = 0;
  CString m_strSkinFile;
  int m_bEmbedded = 0;
  int m_nTopAlign = 5;
  int m_bMenuProfile = 1;
  int m_bNotifyOwner = 0;
  int m_nOwnerValue = 0;
  int m_nLastOriginX = 0, m_nLastOriginY = 0;
  int m_nBottomAlign = 4;
  int m_bBottomExpanded = 0;
  CFullScreenBottomTool* m_pBottomBar = nullptr;
  BYTE m_bBottomSlides = 1;
  BYTE m_bTopSlides = 1;
  BYTE m_bTopWanted = 1;
  BYTE m_bFullWidthBars = 0;
  kv::reader::PageHistory m_history;
  int m_nLastChapterPage = 0;
  std::vector<std::wstring> m_chapters;
  CWnd* m_pActivity = nullptr;
  int m_nLastX = 0, m_nLastY = 0, m_nLastCx = 0, m_nLastCy = 0;
  // The page window wants a scroll bar, of this colour (-1: its own).
  int m_bWantsScrollBar = 0;
  COLORREF m_scrollBarColor = static_cast<COLORREF>(-1);
  // A mode-1 reader's end ends the program; hosts that keep running (tests) clear it.
  bool m_bEndsApplication = true;

protected:
  // Makes the page window as the frame's child; tests make it fail.
  virtual BOOL CreatePageWindowChild();
  CPDFBook* Book() const { return m_wndPage.book; }
  bool IsBookOpen() const;
  void CreateTopBar();
  void CreateBottomBar(int pageCount);
  void SetBottomBarImage(bool handle);
  void ShowSliders(bool show);
  void CloseActivityPopup();
  void DeleteChildren();
  // Commands (CFullScreenFrameCommands.cpp).
  bool RunFrameCommand(UINT id);
  bool UpdateFrameCommand(UINT id, CCmdUI* ui);
  void RefreshPageNumber();
  void GoToTypedPage();
  void ShowHistoryPage(int page);
  void StepHistory(bool forward);
  void StepZoom(bool larger);
  void ZoomToTyped();
  void FitPageZoom();
  void TogglePanel(kv::reader::ReaderPanelKind kind);
  CFullScreenPanel*& PanelSlot(kv::reader::ReaderPanelKind kind);
  void OpenActivityPopup();
  bool RefusedOnOldWindows();
  void StartCompanion(UINT id);
  void OpenCourseDocument();
  void OpenHomePage();
  void OnReturn();
  void OnExit();
  void OnPageNotify(WPARAM code, LPARAM value);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnDestroy();
  afx_msg void OnMove(int x, int y);
  afx_msg void OnMoving(UINT side, LPRECT rect);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data);
  afx_msg LRESULT OnBookViewNotify(WPARAM code, LPARAM value);
  afx_msg LRESULT OnOpenTocDocument(WPARAM kind, LPARAM);
  afx_msg LRESULT OnGoToTocPage(WPARAM, LPARAM);
  afx_msg LRESULT OnZoomEntered(WPARAM, LPARAM);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg LRESULT OnRaiseOwned(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  // The window was made; messages after WM_DESTROY touch nothing.
  bool m_bCreated = false;
  bool m_bDestroying = false;
};

// The reader's frame and its page window while it is open (the process-wide full-screen
// frame and window), else null.
extern CFullScreenFrame* gFullScreenFrame;
extern CWnd* gFullScreenWindow;

// How the view makes a reader frame: tests put a recording double in its place.
using FullScreenFrameMaker = CFullScreenFrame* (*)();
extern FullScreenFrameMaker gMakeFullScreenFrame;

// How config.xml is read: its bytes scanned first (kv::reader::ScanConfigToc), the system's XML
// parser only for a file the scan does not read; or the parser alone.
enum class ConfigTocReader { kScanFirst, kParserOnly };
// The nodes of the first "toc_list" of config.xml's root "dorvan" that names the document, no
// more than a chapter table of limit entries takes; false when the file is missing, weighs more
// than 16 MB, is no XML or names no list for the document.
bool ReadConfigToc(const CString& file, const std::wstring& documentName, size_t limit,
                   std::vector<kv::reader::TocNode>* nodes,
                   ConfigTocReader reader = ConfigTocReader::kScanFirst);
