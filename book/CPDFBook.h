// The viewer's document object ("book"): one per open document window. It owns the engine
// document wrapper, the page-image caches, the render requests, the layout of the view modes,
// the writer and update layer used for every edit, the managers of annotations, forms, tests,
// talk, bookmarks and user tags, and the adaptor through which it notifies its host window.
//
// The class is defined in several files by concern; each section below belongs to one of them.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "book/BookManagers.h"
#include "book/interaction/TextSelectionPlan.h"
#include "book/layout/BookLayout.h"
#include "book/layout/PageCoordinates.h"
#include "book/layout/PageLabelMap.h"
#include "book/setup/BookSetupRules.h"
#include "services/http/HttpStream.h"
#include "writer/update/EmbeddedFiles.h"
#include "platform/mfc/base/CCriticalSection.h"
#include "platform/mfc/base/CPtrList.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/CStringArray.h"

class ArticleList;
class OCDisplayNode;
class OptionalContentGroup;
class BookRenderHost;
struct BookPaint;
struct BookShownPages;
struct PageTurnBitmaps;
struct TileGrid;
class PageImage;
class RenderCancel;
struct BookViewState;
struct PageImageRequest;
class CFormXMLDoc;
class CMyPDF;
class CPageImageCache;
class CPageTurnTool;
class CPDFBookView;
class CPropertyMap;
class CTextFindTool;
class CTextSelection;
class CTextService;
class ByteString;
class IntHashMap;
class LinkAction;
class LinkDest;
class PdfAnnot;
class PdfAnnotList;
class PdfLink;
class PdfLinkList;
class CachedBlockStream;
class CSolPropertyCategory;
class CDC;
class CEncoder;
class PdfDocument;
class PdfObject;
class StringHashMap;
class WebRequest;
class XPDUpdater;
class XTavroIncrementalWriter;
namespace Gdiplus {
class GpGraphics;
class Bitmap;
class Graphics;
class Image;
class ImageAttributes;
class SolidBrush;
}  // namespace Gdiplus

enum BookViewMode {
  kViewModeNone = 0,  // article reading
  kViewModeSingle = 1,
  kViewModeTwoPages = 2,
  kViewModeOneColumn = 3,
  kViewModeTwoColumns = 4,
  kViewModeNotChosen = 5,  // resolved after the open
};

// The book's mode text, set by the constructor and never changed.
extern const wchar_t* const kBookModeText;
// The other mode text that the drawing and printing code recognise.
extern const wchar_t* const kClearModeText;
// The process-wide copy of the last book's mode text, for the annotation code.
extern CString g_bookModeText;
// Whether pages get links made from the web addresses in their text (0 by default), and the
// markers of such addresses handed to the text service.
extern int autoLinkWebAddresses;
extern const wchar_t* webAddressMarkers;

// Where the document's bytes stand: a local file (or whole from the start), a download still
// arriving, a download finished.
enum BookStreamState { kBookStreamLocal = 0, kBookStreamDownloading = 1, kBookStreamDownloaded = 2 };

class CPDFBook {
public:
  // The only way hosts make a book.
  static CPDFBook* Create();
  virtual ~CPDFBook();
  CPDFBook(const CPDFBook&) = delete;
  CPDFBook& operator=(const CPDFBook&) = delete;

  // --- lifecycle, opening and saving ---

  // Binds the host's adaptor, takes the page count and places the current page; the page.
  int AttachView(CPDFBookView* bookView, int startPage);
  int SetViewMode(int mode);
  bool IsOpen();
  PdfDocument* GetPDFDoc();
  // -1 selects the default; the GDI+ status of re-colouring the brush.
  int SetBackgroundColor(int color);
  int SetPageShadowColor(int color);
  // Without keepSettings the view settings are restored from the preferences too.
  void Close(bool keepSettings);
  int Save(LPCWSTR path);
  int SaveCopyAs(LPCWSTR path);
  // Whether the path names the open document's file, in any spelling.
  bool IsOwnFile(LPCWSTR path);
  CString GetTalkDocumentId();
  // The path of the open document's file; empty without one.
  CString GetFilePath();

  // A local file path, or a string-resource id whose text is the path (MAKEINTRESOURCE).
  int Open(LPCWSTR path);
  int OpenURL(LPCWSTR url, LPCWSTR cookie, bool showProgress, LPCWSTR progressTitle, HWND progressParent,
              int fastOpenLevel, int tempDocumentMode);
  int OpenFromStream(LPCWSTR path, LPCWSTR name);
  // The password the opens hand to the engine first; the prompt comes only when it fails.
  void SetOpenPassword(LPCWSTR password);

  // Download notifications, called by the host.
  void OnDownloadProgress(LPCWSTR text);
  void OnDownloadError(int value);
  // The text of the last range fetch that failed on the calling thread (a render worker's);
  // empty when none did.
  static CString LastFetchFailureOnThisThread();
  void OnDownloadComplete();
  void ShowDownloadProgress();

  // Post-open setup and writer set-up (CPDFBookSetup.cpp).
  void OnDocumentOpened();
  void InitWriter(bool loadAnnots);

  // Cancels and waits for the render requests and the text-search jobs before the document
  // is closed or rewritten.
  void StopBackgroundWork();

  // --- what the host reads and sets ---

  // An engine document is open (perhaps still arriving, perhaps without pages yet).
  bool HasDocument() const { return pdf != nullptr; }
  int GetCurrentPage() const { return currentPage; }
  int GetPageCount() const { return pageCount; }
  int GetViewMode() const { return viewMode; }
  // The size of the last layout (document pixels).
  SIZE GetLaidOutSize() const { return SIZE{docWidth, docHeight}; }
  // The part of the document the host shows, as its last paint saw it (document pixels).
  void SetVisibleDocRect(const RECT& rect) { visibleDocRect = rect; }
  // The text of the book's mode (kBookModeText or kClearModeText), set when the book is made.
  const CString& GetModeText() const { return mode; }
  const CString& GetDisplayName() const { return displayName; }
  // Where a document that is not opened from its own file came from: the address of a download,
  // the name of a stream open; empty for a local file.
  const CString& GetOpenSource() const { return sourcePath; }
  BookStreamState GetStreamState() const { return static_cast<BookStreamState>(streamState); }
  bool IsModified() const { return modified != 0; }
  void SetModified(bool changed) { modified = changed ? 1 : 0; }
  int GetLastErrorCode() const { return errorCode; }
  void ClearLastError();
  int GetBackgroundColor() const { return backgroundColor; }
  int GetPageShadowColor() const { return frameColor; }
  CPDFBookView* GetBookView() const { return view; }
  // The book's properties, read by its layers; null when the program has none.
  CPropertyMap* GetProperties() const { return properties; }
  // Without it the book writes no last view settings into the registry when it goes.
  bool RemembersLastSettings() const { return noLastSettings == 0; }
  void SetRemembersLastSettings(bool remember) { noLastSettings = remember ? 0 : 1; }
  // Whether a paint only asks for the page images it lacks, which the workers render while the
  // host goes on; without, the host's paint waits for its tiles.
  bool RendersInBackground() const { return backgroundRendering != 0; }
  void SetBackgroundRendering(bool background) { backgroundRendering = background ? 1 : 0; }
  // The requests the last paint made and still waits for.
  int GetPaintRequestCount() const { return pendingRenderCount; }
  // What the annotations' appearance images ask of the book: whether their renders go to the
  // workers (the background switch above, which the program's document turns off so that its
  // annotations show at once), whether a render may wait for a worker now (not after a flush of
  // annotation changes: the changed look shows at once), and how many annotation renders were
  // queued for the workers since the count was reset (the view repaints while it is above 0).
  bool DefersAnnotImages() const { return backgroundRendering != 0; }
  bool IsDeferralReady() const { return deferRendering != 0; }
  void SetDeferralReady(bool ready) { deferRendering = ready ? 1 : 0; }
  int GetDeferredAnnotRenders() const { return deferredAnnotRenders; }
  void AddDeferredAnnotRender() { ++deferredAnnotRenders; }
  void ResetDeferredAnnotRenders() { deferredAnnotRenders = 0; }
  // How many annotation-layer images were rendered rather than found in the overlay cache.
  int GetAnnotLayerRenderCount() const { return annotLayerRenders.load(); }
  // The page modes' turns: the animation (0 none, else the page-turn tool's kind), its direction
  // (out of range until the registry's last value resolves it), the spread's order.
  int GetPageTurnMode() const { return pageTurnMode; }
  PageTurnDirection GetPageTurnDirection() const { return static_cast<PageTurnDirection>(pageTurnDir); }
  void SetPageTurnDirection(PageTurnDirection direction) { pageTurnDir = direction; }
  bool StartsAtLeft() const { return startAtLeft == 1; }
  bool ReadsRightToLeft() const { return readingOrderR2L == 1; }
  // Which side a two-page spread starts on and which way it reads; the caller lays the pages
  // out again (GoToPage, then its own relayout).
  void SetStartAtLeft(bool left) { startAtLeft = left ? 1 : 0; }
  void SetReadsRightToLeft(bool rightToLeft) { readingOrderR2L = rightToLeft ? 1 : 0; }
  // Whether the open document has article threads.
  bool HasArticles() const;
  // The article list read from the catalog's threads; null without threads.
  ArticleList* GetArticles() const { return articles; }
  // Article reading: the bead shown, its rectangle (x1, y1, x2, y2 in PDF user space), which the
  // layout without a view mode fits into the window, and its object number (0 none).
  void SetArticleBead(const double* rect, int objNum);
  int GetArticleBeadObject() const { return articleBeadObject; }
  // Whether a page turn is under way (its tool exists).
  bool IsTurningPage() const { return pageTurnTool != nullptr; }
  // The cursor the book chose for the pointer over a page (a PageCursor value), and forgetting it
  // when a tool takes the pointer.
  int GetPageCursor() const { return pageCursor; }
  void ClearPageCursor() { pageCursor = 0; }
  // A layer's choice: a cursor resource of the program, or a system cursor id (IDC_HAND).
  void SetPageCursor(int id) { pageCursor = id; }
  // In article reading with a bead: whether a document point lies outside the bead, where the
  // view ignores the mouse.
  bool IsOutsideArticleBead(POINT docPoint) const;
  // From the second page of a spread in two-page mode: single-page mode on that page, the
  // spread left by a move to it without a notification; the current page.
  int ShowCurrentPageAlone();
  // The page's display box (PDF user space) and its own rotation; false without the page.
  bool GetPageBox(int page, double* box, int* rotation);

  // The engine document, and the state that the page renders (CPDFBookRender.cpp) read from
  // outside the class.
  CMyPDF* pdf = nullptr;
  int pageCount = 0;
  CString mode;
  int streamState = kBookStreamLocal;
  CPageImageCache* pageImageCache = nullptr;
  BookAnnotManager* annotManager = nullptr;
  XTavroIncrementalWriter* writer = nullptr;
  BookAnnotEditor* annotEditor = nullptr;
  // The classroom talk client of the book, or null.
  BookTalkClient* GetTalkClient() const { return talkClient; }
  // The book's outline editor, bound to its document and update layer while one is open.
  COutlineEditor* GetOutlineEditor() const { return outlineEditor; }
  // The book's user tags, and the document's bookmark list bound while a document is open.
  CUserTagManager* GetUserTags() const { return userTags; }
  CTavroBookmarkList* GetBookmarkList() const { return bookmarkList; }
  // The form-field model, the test manager and the form-data XML the book made; null when the
  // program's factory made none.
  CFormFieldModel* GetFormModel() const { return formModel; }
  CTestManager* GetTestManager() const { return testManager; }
  CFormXMLDoc* GetFormXml() const { return formXml; }

private:
  // The render pipeline's host and the layout's view of the book work on the state; the book's
  // other helpers that are no members, its tests and its benchmarks reach it through
  // BookInternals (book/BookInternals.h).
  friend class BookRenderHost;
  friend struct BookLayoutView;
  friend struct BookInternals;

  // Appearance.
  int backgroundColor = 0;
  Gdiplus::SolidBrush* backgroundBrush = nullptr;
  int frameColor = 0;
  Gdiplus::SolidBrush* frameBrush = nullptr;
  int pageGap = 4;
  int drawCenterShadow = 0;
  int drawVolumeEffect = 0;
  int autoPageFace = 0;

  // Document and files.
  CPropertyMap* properties = nullptr;
  CString documentKey;
  CString tempFolder;
  CString sourcePath;
  CString openString;
  CString displayName;
  CString mediaDocumentPath;
  CString errorText;
  int errorCode = 0;
  CProgressDlg* progressWindow = nullptr;
  int modified = 0;
  // An in-place save wrote edits that the document's base bytes lack (the update layer holds
  // them): copies are written through the update layer from then on.
  bool savedEditsBeyondBase = false;
  // The key (OpenFileKey) of the file the host window was registered for; 0 once closed.
  DWORD registeredFileKey = 0;
  int noLastSettings = 0;
  std::map<CString, CString> tempFiles;
  CString openPassword;
  CStringA openPasswordBytes;

  // Rendering and layout.
  CPageImageCache* overlayCache = nullptr;
  CCriticalSection renderLock;
  CPageImageCache* thumbnailCache = nullptr;
  int currentPage = 1;
  int spreadFirstPage = 0;
  int viewMode = kViewModeNotChosen;
  int renderable = 1;
  int pageTurnMode = 0;
  CPDFBookView* view = nullptr;
  std::vector<RECT> pageRects;
  int pageTurnDir = 0;
  CPageTurnTool* pageTurnTool = nullptr;
  // The rectangles (document pixels) the last turn animation repainted, one for each step that
  // changed something; the step limit of the animation bounds them.
  std::vector<RECT> turnRepaints;
  // The time of each frame of the last turn animation (its step and repaint), in milliseconds.
  std::vector<double> turnFrameMs;
  // The off-screen copies the turn animation paints its frames in, kept from one turn to the
  // next while the visible part keeps its size: under Wine the first touches of fresh memory
  // cost more than the frames drawn in it.
  PageTurnBitmaps* turnBitmaps = nullptr;
  int readingOrderR2L = 2;
  int startAtLeft = 2;
  // The optional-content states seen while the document is open, numbered as revisions.
  kv::book::LayerRevisions layerStates;
  int layerRevision = 0;
  // The view's resolution (its zoom on this screen) and rotation in degrees (0, 90, 180 or 270),
  // set by SetZoom and SetRotation. Every render of the document is handed them with
  // layerRevision (ViewState); the engine document keeps none of them.
  float viewDpi = 72.0f;
  int viewRotation = 0;
  double* articleBead = nullptr;  // four doubles, owned
  int articleBeadObject = 0;      // the bead shown while reading, 0 none
  int articleBeadNext = -1;
  CCriticalSection requestLock;
  CPtrList requests;

  // Text and selection.
  CTextService* textService = nullptr;
  CTextFindTool* findTool = nullptr;
  CCriticalSection selectionLock;
  std::vector<CTextSelection*> selections;
  int selectionSource = 0;
  int deferredStart[3] = {-1, -1, -1};
  int deferredEnd[3] = {-1, -1, -1};

  // Pending document and links.
  CString pendingPath;
  CString pendingUrl;
  std::vector<int> webLinksDone;

  // Managers and editing.
  CUserTagManager* userTags = nullptr;
  COutlineEditor* outlineEditor = nullptr;
  BookTalkClient* talkClient = nullptr;
  XPDUpdater* updater = nullptr;
  CTavroBookmarkList* bookmarkList = nullptr;
  CFormFieldModel* formModel = nullptr;
  CTestManager* testManager = nullptr;
  CFormXMLDoc* formXml = nullptr;
  CFormXMLDoc* formXmlSnapshot = nullptr;
  ArticleList* articles = nullptr;
  UINT clipboardFormat = 0;
  CStringArray strings;

public:
  // --- layout and navigation ---

  // Layout and coordinates (CPDFBookLayout.cpp): document pixels unless said otherwise.
  void LayoutPages(CPDFBookView* hostView);
  // dpi <= 0 (mode 0: < 0) the current resolution; page < 0 the spread's first page.
  void GetDocumentSize(float dpi, int page, int* width, int* height);
  RECT GetPageLayoutRect(int page);
  // Where page's image of width x height pixels (as shown) lies when its page is laid out at
  // pageRect (document or client pixels): the image keeps its own size, which may pass the
  // rectangle by a pixel.
  RECT PlacedPageImageRect(int page, const RECT& pageRect, int width, int height);
  // The same for the page's image at the current zoom, rendered or not: the rectangle its tiles
  // cover (pageRect itself when the page has no size yet).
  RECT PageImageRect(int page, const RECT& pageRect);
  // The tiles of page's image at the current zoom, laid out at pageRect and turned by rotation:
  // their grid, in the image's pixels; imageRect receives where the image lies.
  TileGrid PageTileGrid(int page, const RECT& pageRect, int rotation, RECT* imageRect);
  int GetPageCropBox(int page, double* box);
  bool IsPageLoaded(int page);
  bool IsPageVisible(int page);
  void GetSpreadPages(int* first, int* last);
  void GetVisiblePageRange(int* first, int* last);
  // page may be null; the page under the point, clamped to 1..page count, also stored there.
  int HitTestPage(int* page, int x, int y);
  BOOL DocToPagePoint(int x, int y, PagePoint* out);
  POINT PageToDocPoint(int page, double x, double y);
  RECT PageRectToDoc(const PageRect& rect);
  // Client pixels.
  PagePoint ViewToPagePoint(int x, int y, int* page);
  PageRect ViewToPageRect(const RECT& client, int* page);
  void PageToViewPoints(int page, const double* points, POINT* out, int count);
  POINT PageToViewPoint(int page, float x, float y);
  RECT PageToViewRect(int page, const double* rect);
  // Page-image pixels at dpi.
  RECT PageRectToImage(int page, const double* rect, float dpi);
  void PagePointsToImage(int page, const double* points, POINT* out, int count, float dpi);
  void PagePointsToImageF(int page, const float* points, POINT* out, int count, float dpi);

  // Navigation (CPDFBookNavigation.cpp).
  // With notify the host hears of the move (kBookShowPage) besides the page change.
  int GoToPage(int page, bool notify);
  int TurnToPage(int page);
  // Keeps the page just chosen current while the view scrolls to it.
  void PinCurrentPage() { currentPagePinned = true; }
  bool CanGoPrevPage();
  int GoPrevPage();
  bool CanGoNextPage();
  int GoNextPage();
  bool CanGoFirstPage();
  int GoFirstPage();
  bool CanGoLastPage();
  int GoLastPage();
  int SyncCurrentPageToView(const RECT& client);
  // A press at a document point: the page under it becomes current (the spread's page in
  // two-page mode, the column's page in the continuous modes); a press on a turn handle in the
  // page modes starts a turn that follows the pointer (OnPageTurnMouseMove, OnPageTurnMouseUp).
  // Non-zero when the press started a turn, which takes it.
  int SelectPageAtPoint(int x, int y);
  int GetDestPageNumber(LinkDest* dest);
  int BuildPageLabelMap();
  int GetPageLabel(int page, wchar_t* buffer, int length);
  int FindPageByLabel(const wchar_t* label);

  // Zoom and rotation (CPDFBookZoom.cpp).
  int SetZoom(int percent);
  int SetRotation(int degrees);
  int GetZoomStep(bool in, int current, int fitWidth, int fitHeight);
  int GetFitZoom(int page, int fitType);
  int SetFitZoom(int page, int fitType);
  int GetFitRectZoom(const double* rect);
  bool CanRenderAtZoom(int percent);
  void TogglePageTurnMode();
  void SetPageTurnMode(int turnMode);
  // The zoom of the current resolution, in whole percent.
  int CurrentZoom();
  float GetViewDpi() const { return viewDpi; }
  int GetViewRotation() const { return viewRotation; }
  // What a render of the document is handed of the view.
  BookViewState ViewState() const;
  // Width and height in pixels of page at dpi (0 or less: the view's), turned by the view
  // rotation; 0 for a page outside the document.
  void GetPagePixelSize(int page, float dpi, int* width, int* height);

  // Page turning (CPDFBookPageTurn.cpp), on the user-interface thread: the animated turn of
  // the previous and next commands, the animation of the book's tool run to its end, and the
  // host's mouse moves (document pixels) while a tool exists, and for the cursor otherwise.
  int TurnPageByCommand(bool forward);
  // A turn dragged from the handle at the document point (x, y) with the host's mouse captured;
  // false when the point lies on no handle or the book cannot turn that way.
  bool StartPageTurnDrag(int x, int y);
  // Makes the turn's tool at the handle of that direction, the uncovered pages asked for.
  bool BeginPageTurn(bool forward);
  void RunPageTurnAnimation(CPageTurnTool* tool);
  int OnPageTurnMouseMove(CPDFBookView* hostView, int x, int y);
  int OnPageTurnMouseUp(CPDFBookView* hostView, int x, int y);
  // Whether the tool turns backward (its direction flag read for the reading order).
  bool PageTurnIsBackward(const CPageTurnTool* tool);

private:
  RECT docRect = {0, 0, 0, 0};
  int docWidth = 0;
  int docHeight = 0;
  RECT visibleDocRect = {0, 0, 0, 0};
  int centerInWindow = 1;
  bool verticalTurn = false;
  RECT articleBeadRect = {0, 0, 0, 0};
  bool currentPagePinned = false;
  int pageCursor = 0;
  // Made for the document whose label ranges it reads (pageLabelDoc), remade for another.
  std::unique_ptr<PageLabelMap> pageLabelMap;
  const void* pageLabelDoc = nullptr;
  // What the last layout made; pageRects, docRect and the sizes above mirror it.
  BookLayoutResult layoutResult;

  // The layout's view of the book's state now, and of its pages.
  BookLayoutInput LayoutInput();
  // The host's scroll position as last asked on the host's thread: other threads (the render
  // workers asking whether a page is visible) read it instead of sending the host a query,
  // which would wait for a thread that may itself be waiting for them.
  std::atomic<int> knownScrollX{0}, knownScrollY{0};
  bool PagesStreamUnordered();

public:
  // --- set-up after open and document information ---

  // View mode, spread start and reading order that are still unset, from the document's
  // /PageLayout and /ViewerPreferences, then the last book's values, then the defaults.
  void ApplyInitialLayout();

  // The document's private data stream, read whole; null when there is none, it is empty or
  // larger than kMaxPrivateData, or the book has no form-field model.
  std::unique_ptr<std::string> ReadPrivateData();
  // Writes the bytes as the document's new private data stream through the update layer; 1
  // when the catalog took it, 0 without a form-field model or writer, or when it failed.
  int AddDataStream(const char* data, int length);
  // Imports the talk file when one is given, then gives every talk its annotation in the
  // document; the number of annotations written or updated.
  int ApplyTalksToAnnotations(LPCWSTR talkFile);
  static const int kMaxPrivateData = 64 * 1024 * 1024;

  // Layers: the revision of the current optional-content state (0 without optional content),
  // kept in the page-image keys so that each state's images stay apart.
  int UpdateLayerRevision();
  // The document's display tree of the layers, or null.
  OCDisplayNode* GetLayerDisplayOrder();
  // Both stop the renders and searches first: none may see a half-changed state.
  void SetLayerState(OptionalContentGroup* group, bool on);
  void ResetLayerStates();
  // Stops the renders and searches and drops the selections made over the current layer states,
  // before they change.
  void StopLayerJobs();

  // Paths and names (CPDFBookInfo.cpp).
  // sourcePath while a usable document is open, else empty.
  CString GetSourcePath();
  void SetDocumentName(LPCWSTR name);
  void SetMediaDocumentPath(LPCWSTR path);
  // The program's temporary folder, "\", the key's document key and the extension; one path
  // per key, deleted with the book.
  CString GetTempFilePath(LPCWSTR key, LPCWSTR extension);

  // Information. name: ASCII text or a string-resource id (MAKEINTRESOURCEA). With a
  // dictionary its string entry, else the placeholders "_FILE_LENGTH_" and "_FILE_PATH_".
  // Without a buffer the answer's length, with one the answer cut to capacity - 1 and 0.
  int GetInfoString(PdfObject* dictionary, LPCSTR name, wchar_t* buffer, int capacity);
  // The document properties' categories, each new for the caller's store (defined with the
  // dialog in panels/dialogs): the Info entries, the figures, the reading direction, the
  // security method and the restrictions summary.
  CSolPropertyCategory* BuildDocumentInfoCategory();
  CSolPropertyCategory* BuildPdfInfoCategory();
  CSolPropertyCategory* BuildViewCategory();
  CSolPropertyCategory* BuildSecurityMethodCategory();
  CSolPropertyCategory* BuildRestrictionsCategory();
  CString GetLastErrorText();
  // The engine document's lock for callers outside the book; calls pair up on one thread.
  void LockDocument();
  void UnlockDocument();

  // The document's player settings (/PieceInfo /TavroPlayer /Private); the defaults without a
  // usable document.
  int GetPlayerSettingInt(const char* key, int defaultValue);
  int GetCheckOnClick();
  int GetPlayerSettingIntArray(const char* key, int* values);
  // "Viewer.Background.Color" as the background and page-frame colour when it is exactly
  // three integers, else the preference colours.
  void ApplyPlayerBackgroundColor();

  // The open-file window list under the current user, shared by every viewer process.
  static CString GetOpenFileListKey();
  // The window registered for the file, when it still exists and answers OpenFileQueryMessage
  // that its book shows the file now; null otherwise. A handle left by a closed window may name
  // any window since: a window of another program, or a viewer showing another book.
  static HWND FindWindowForFile(LPCWSTR path);
  // The message a host window answers 1 to when its book shows the file whose key
  // (OpenFileKey) comes as wParam; registered once per session.
  static UINT OpenFileQueryMessage();
  // A 32-bit key of the file's upper-cased full path; 0 for a path without one.
  static DWORD OpenFileKey(LPCWSTR path);
  // Whether this book shows the file with that key: the one it last registered its window for,
  // until it closes.
  bool ShowsFile(DWORD key);
  // Registers the host window for the file; nothing when the path or the key fail.
  void RegisterWindowForFile(LPCWSTR path);

  // --- rendering and painting ---

private:
  int deferRendering = 1;
  int backgroundRendering = 1;
  int pendingRenderCount = 0;
  int deferredAnnotRenders = 0;
  std::atomic<int> annotLayerRenders{0};
  RECT prevHandleRect = {0, 0, 0, 0};
  RECT nextHandleRect = {0, 0, 0, 0};

  // The render pipeline: the request list with its workers (under its own lock), the renderer
  // they call back, and the renders that yielded nothing at the current zoom and revision.
  BookRenderHost* renderHost = nullptr;

public:
  // The pipeline, made on first use; never null.
  BookRenderHost* RenderPipeline();
  // Stops the workers and frees the pipeline (the destructor).
  void ReleaseRenderPipeline();

  // What the render pipeline reads of the book. A usable document with pages is open.
  bool HasPages();
  // The view's host window, or null.
  HWND GetViewWindow() const;
  // The host's client area at the view's scroll position, in document pixels; false without a
  // host window.
  bool GetViewArea(RECT* area);
  RECT GetReadAheadRect() const { return readAheadRect; }
  // The pages the view shows now and where their images lie (CPDFBookShown.cpp), on the painting
  // thread, which owns the layout and the scroll position.
  BookShownPages ShownPages();
  // Posts a notification to the view's host; nothing without a view.
  void PostToView(int code, unsigned int value);
  // The annotation manager's own annotations of page, loaded.
  void LoadViewerAnnots(int page);

  // Page images in the caches (CPDFBookRender.cpp). "Locked": the call returns with the lock of
  // the cache that holds the image, released by ReleasePageImage or ReleaseOverlayImage once
  // the image is drawn. A zoom of 0 or less means the current resolution.
  PageImage* FindPageImage(int page);
  PageImage* FindPageImageNearestZoom(int page);
  PageImage* FindPageSliceImage(int page, int left, int top, int right, int bottom);
  void ReleasePageImage(PageImage* image);
  // The image the request asks for (a page, a slice, an annotation layer or a thumbnail): found in
  // its cache or rendered on this thread now, polling the request's cancel object; null when none
  // could be made, or the render was cancelled.
  PageImage* RenderPageImage(const PageImageRequest& image);
  // Slices of page cut from one render of the rectangle that bounds those not cached yet, each
  // stored under its own slice key; stored[i] tells whether slices[i] is in the cache now. False
  // when they are not rendered together (the GDI+ road, fewer than two slices, no usable page,
  // a cancel): each then renders alone.
  bool RenderPageSlices(int page, int zoom, const std::vector<RECT>& slices, std::vector<char>* stored,
                        RenderCancel* cancel);
  // ignoreNoZoom: the image of a NoZoom annotation made at the zoom asked for (its size at
  // 100 % drawn at that resolution), not at its fixed 72 dots per inch.
  PageImage* FindAnnotLayerImage(int page, int annotNum, int zoom, bool ignoreNoZoom = false);
  void ReleaseOverlayImage(PageImage* image);
  int PurgeAnnotLayerImages(int page, int annotNum);
  PageImage* RenderXObjectImage(int objNum, int width, int height);
  PageImage* FindXObjectImage(int objNum, int width, int height);
  // Drops the images of page (0 or less: all) that an edit of the area (PDF user space) made
  // stale; the number of whole-page images removed.
  int InvalidatePageArea(int page, int keepDiskAndText, double x0, double y0, double x1, double y1);
  RECT GetThumbnailRect(const RECT& cell, int page);
  bool DrawThumbnail(Gdiplus::GpGraphics* graphics, const RECT& cell, int page);
  // The thumbnail cache, which the page strip sizes to its window: emptied; its item limit (the
  // oldest pictures go at once when it shrinks); how many pictures it holds.
  void ClearThumbnails();
  void SetThumbnailLimit(int items);
  int GetThumbnailLimit() const;
  int GetThumbnailCount();
  // Empties the three caches and the failure memory (a document opened, closed or changed its
  // page set).
  void ClearPageImages();

  // Render requests (CPDFBookRequests.cpp); each queueing call returns at once.
  // The image (a page or a range of pages, a slice, an annotation layer, thumbnails of a range)
  // queued for a render worker: 1 when a request stands for it.
  int RequestPageImage(const PageImageRequest& image);
  // Slices of one page queued together, so that they can render as one; how many were queued.
  int RequestSliceRenders(int page, bool repaint, const std::vector<RECT>& slices);
  // Slices of one page that a paint waits for, without a repaint (those not in the cache by now):
  // in a band of whole rows or columns for each processor, each band rendered once, so that the
  // bands render side by side and no processor interprets the page twice.
  int RequestWaitedSlices(int page, const std::vector<RECT>& slices);
  int RequestLoadAllAnnots(int lastPage);
  int CancelRenderRequests(int highest);
  int CancelPageRenderRequests(int page);
  void WaitRenderIdle();
  int GetPendingRenderCount();
  // The view's host moves its window's pixels and its scroll position between these two (the
  // user-interface thread): a render that completes meanwhile repaints where its image shows
  // after the move.
  void BeginViewMove();
  void EndViewMove();

  // What the view shows and shows next (CPDFBookShown.cpp), in the modes whose paints only ask
  // for images (the others answer 0). Asks for the images of what the view shows at its scroll
  // position that are neither cached nor failed, so that a scroll's renders start before its
  // paint, and answers how many requests stand for them: a paint of part of the window learns
  // from it whether the rest still waits. Once nothing shown is missing, the screen beyond it
  // in the direction of the last scroll is asked for too, so that the next scroll finds its
  // images made.
  int RequestShownPageRenders();
  // The missing image of a whole page, asked for (with a repaint); 1 when a request stands for it.
  int RequestMissingPageImage(int page);
  // The tiles of page, laid out at viewRect (client or device pixels) and turned by rotation,
  // that shown() answers for and the cache lacks: each not failed is asked for (with a repaint).
  // Answers how many requests stand for them; missingBox (when given) receives the union of
  // their view rectangles, failed ones included. Asked together (one render can make them all),
  // or, for tiles a paint waits for, as RequestWaitedSlices asks.
  int RequestMissingTiles(int page, const RECT& viewRect, int rotation,
                          const std::function<bool(const RECT&)>& shown, RECT* missingBox,
                          bool waited = false);
  // The pages whose layout rectangles meet area (document pixels) in the continuous modes, the
  // visible ones in the others; first > last when there are none.
  void GetPageRangeMeeting(const RECT& area, int* first, int* last);

private:
  // The screen asked for ahead of the view (document pixels; empty when none). Its pages count
  // as visible to the render workers, so that their renders are not cancelled as hidden.
  RECT readAheadRect = {0, 0, 0, 0};
  // The scroll position of the last request for what is shown, and the direction it last moved
  // in (1 down, -1 up): the side the next screen is read on.
  int shownScrollY = 0;
  int readAheadDirection = 1;

public:
  // Painting (CPDFBookDraw.cpp), on the user-interface thread. In page modes the host's device
  // context has its origin at the scroll position (document pixels); in continuous modes it is
  // the client's (the book subtracts the scroll position).
  void Draw(HDC dc, const RECT* update);
  void DrawPages(BookPaint& paint, const RECT& documentRect, const RECT& update);
  bool DrawPage(BookPaint& paint, const RECT& pageRect, int page);
  void DrawViewBackground(BookPaint& paint, const RECT& documentRect, const RECT& update);
  void DrawCenterShadow(BookPaint& paint, const RECT& documentRect, const RECT& update);
  void DrawPageTurnHandles(BookPaint& paint, const RECT& documentRect, const RECT& update);
  // The turning page over the painted spread while a page-turn tool exists.
  void DrawPageTurn(HDC dc);
  // The player modes draw the viewer's annotations over the page images.
  bool DrawsAnnotationsOverPages();
  // The selection inverted for hosts that paint with GDI: a second call erases the first. The
  // selections of at most 20 pages are kept; building the 21st deletes the oldest.
  void DrawTextSelection(HDC dc);
  void DrawPageSelectionXor(HDC dc, int page);
  // Whether the selection is one added as such (found text) rather than dragged: such a
  // selection is removed by repainting the window, not by drawing it once more.
  bool RepaintsSelection() const { return selectionSource != 0; }
  // The text caret: a 2-pixel XOR frame of grey 0x9B9B9B around a rectangle (x0, y0, x1, y1)
  // of a page's PDF space; drawing it again removes it.
  void DrawPageRectXor(HDC dc, int page, const double* rect);
  // The selections of the shown pages (page modes: the spread; continuous: the pages in view) and
  // of one page, filled translucent over the pages with client coordinates.
  void DrawSelections(Gdiplus::GpGraphics* graphics);
  void DrawPageSelection(Gdiplus::GpGraphics* graphics, int page);
  // The inverted line between the corners (x0, y0) and (x1, y1) of a rectangle of the page, in
  // PDF units; nothing without one. Drawn twice, it is gone.
  void DrawPageLineXor(HDC dc, int page, const double* rect);
  // User tags (CPDFBookUserTags.cpp): the coloured tabs of the tag manager's tags at the page
  // edges, behind the pages (front false) or in front of them. Sides: 0 left, 1 right, 2 top,
  // 3 bottom. The hit test takes client pixels and answers the tag whose tab is under the point.
  bool ShowsUserTags();
  void DrawUserTags(Gdiplus::GpGraphics* graphics, bool front);
  void DrawPageUserTags(Gdiplus::GpGraphics* graphics, const RECT& pageRect, int first, int last,
                        int highlighted, int side);
  // The same through a graphics object, whose transform places pageRect.
  void DrawPageUserTags(Gdiplus::Graphics* graphics, const RECT& pageRect, int first, int last,
                        int highlighted, int side);
  CPageViewInfo* HitTestUserTag(int x, int y);
  CPageViewInfo* FindUserTagOnSide(const RECT& pageRect, int first, int last, int highlighted, int side,
                                   int x, int y);

  // --- selection, links and actions ---

  // Text selection and copying (CPDFBookSelect.cpp). The text service and the find tool are made
  // on first use while a usable document is open; null otherwise.
  CTextService* GetTextService();
  CTextFindTool* GetTextFindTool();
  // Enters selectionLock and stays inside until UnlockTextSelection; the first selection or null.
  CTextSelection* LockTextSelection();
  void UnlockTextSelection();
  int ClearTextSelection();
  // How many page selections the book holds (a drag over several pages makes one for each).
  int GetTextSelectionCount();
  // The book owns the selection from now on (a selection without quadrilaterals is deleted at
  // once); its number of quadrilaterals.
  int AddTextSelection(CTextSelection* selection, int source);
  // Removes the selection from the list without deleting it; callers hold selectionLock.
  CTextSelection* TakeTextSelection(int index);
  // The quadrilaterals selected; 1 for a range kept as its ends (more than 21 pages).
  int SelectText(BookTextPosition start, BookTextPosition end, int mode);
  // The number of characters put on the clipboard; 0 when nothing was copied.
  int CopySelectedText();

  // Links and annotations under the pointer (CPDFBookLinks.cpp). Lists belong to their page.
  PdfAnnotList* LoadPageAnnots(int page);
  // The same under renderLock, for callers that may race with the render workers.
  PdfAnnotList* GetPageAnnots(int page);
  // The page's links, with links made from its web addresses once when that is switched on.
  PdfLinkList* GetPageLinks(int page);
  // gen < 0 matches any generation; page <= 0 for FindAnnotByRef: the caller has no page.
  PdfLink* FindLinkByObject(int num, int gen, int page);
  PdfAnnot* FindAnnotByRef(int num, int gen, int page);
  // The topmost link or engine annotation under a client point.
  PdfLink* FindLinkAtViewPoint(int x, int y);
  PdfAnnot* FindAnnotAtViewPoint(int x, int y);
  // The topmost viewer annotation whose body, or open popup, lies under a client point.
  BookAnnotation* FindAnnotationAt(int x, int y);
  BookAnnotation* FindAnnotationPopupAt(int x, int y);
  // Repaints the annotation editor's changed areas; the shown or hidden changes on visible pages.
  int FlushAnnotChanges();

  // Actions (CPDFBookActions.cpp), on the user-interface thread. The number of actions handled,
  // the Next chain's included; an action object met twice in one call (visited, made when
  // null) runs once. Files, addresses and the viewer itself start through the BookLauncher.
  int ExecuteAction(LinkAction* action, PdfAnnot* annot, IntHashMap* visited, LPCWSTR triggerName);
  // Runs the action of every annotation of the page under the trigger ("" their own action).
  void FireAnnotTriggers(const char* triggerName, int page);
  // Opens what a remote go-to queued; the open error text, null on success or with nothing
  // pending.
  LPCWSTR OpenPendingDocument(int page);
  // A new destination the caller deletes, or null.
  LinkDest* FindNamedDest(ByteString* name);

  // --- form data and annotation exchange ---

  // Form-data XML (CPDFBookForms.cpp), on the user-interface thread. Sources and targets are
  // texts or string-resource numbers. A load merges into a document that xml already holds.
  bool LoadFormXml(CFormXMLDoc* xml, LPCWSTR source);
  bool LoadFormXmlBuffer(CFormXMLDoc* xml, const BYTE* bytes, UINT length);
  // Posts formXml to an http target, else saves it beside the target and then replaces it.
  bool SendFormXml(LPCWSTR target);
  void ApplyFormXml(CFormXMLDoc* xml);
  int CollectFormXml(CFormXMLDoc* xml);
  int ImportFormXml(LPCWSTR source);
  int ExportFormXml(LPCWSTR target);
  CString GetFormXmlString();

  // FDF and XFDF (CPDFBookFormsFdf.cpp): the counts of what was taken in, or whether a file
  // was written.
  int ImportAnnotsFdf(LPCWSTR path);
  int ExportAnnotsFdf(LPCWSTR path, StringHashMap* filter);
  int ImportFormFdf(LPCWSTR path);
  int ExportFormFdf(LPCWSTR path);
  int ImportAnnotsXfdf(LPCWSTR path);
  bool ExportAnnotsXfdf(LPCWSTR path);
  int ImportFormXfdf(LPCWSTR path);
  bool ExportFormXfdf(LPCWSTR path);

  // Printing (CPDFBookPrint.cpp), on the user-interface thread. PrintPage puts one page onto a
  // printer between the page's start and end, with flags of PrintFlags (the image road at most
  // at maxImageDpi); 1 when printed, 0 when the document forbids printing or nothing could be
  // placed. The queries answer false while a streamed document is still arriving (CanCopy only
  // follows the document).
  enum PrintFlags { kPrintAsImage = 0x1, kPrintWithAnnots = 0x100 };
  int PrintPage(CDC* dc, int page, bool fit, bool centre, bool autoRotate, int flags, int maxImageDpi);
  bool CanPrint();
  bool CanModify();
  bool CanCopy();

private:
  // The raster-patch slice renders of the last PrintPage, each retry included, and the highest
  // resolution one of them was rendered at (0 without any).
  int printPatchRenders = 0;
  float printPatchDpi = 0;

public:
  // --- page commands, images and attachments ---

  // Page commands (CPDFBookPages.cpp), on the user-interface thread. Each stops every render
  // and search job, holds renderLock for its whole run and edits through a page composer over
  // the update layer; the composer's result (above 0 on success, 0 when nothing was done).

  // Cancels and waits for the render and search jobs and drops the find hits and the text
  // selection; 0 without a document wrapper.
  int StopAllJobs();
  int DeletePage(int page);
  int InsertBlankPage(int page);
  int MovePage(int page, int behindPage);
  int CopyPage(int page, int behindPage);
  int RotatePage(int page, int delta);
  // position: after that page (below 1 in front, beyond the count at the end). path: a file
  // path or a string-resource id.
  int InsertPagesFromFile(int position, LPCWSTR path);
  // ranges: count pairs (first, last), 1-based; a last of 0 or less means the last page. The
  // open document stays as it is.
  int ExtractPages(const int* ranges, int count, LPCWSTR path);
  // Brings every cache and manager in line with an edited page tree; the new page count.
  int OnPagesChanged();
  // The object number of page n's page object (loading the page first when pages load on
  // demand); 0 for a page outside the document.
  int GetPageObjectNumber(int page);
  // The first page whose page object has the number (any generation), or 0.
  int FindPageByObjectNumber(int objNum);

  // Image XObjects and attachments (CPDFBookImages.cpp). "Create": the new object's number;
  // "Add": the id (1000 or more) of the registered encoder the annotation code places later.
  // 0 when nothing was made.
  int CreateImageXObjectFromFile(LPCWSTR path);
  int AddImageXObjectFromFile(LPCWSTR path);
  int CreateImageXObjectFromBitmap(Gdiplus::Bitmap* bitmap);
  int AddImageXObjectFromBitmap(Gdiplus::Bitmap* bitmap);
  int AttachFile(LPCWSTR path);
  // Width, height and bits per pixel of an image object (left alone when it is none).
  int GetImageObjectInfo(int objNum, int* width, int* height, int* bitsPerPixel);

private:
  // Writes attachments: bound by the writer set-up and after every page change, emptied by
  // Close.
  EmbeddedFileWriter embeddedFileWriter;

  // One action without its Next chain: its handled value.
  int PerformAction(LinkAction* action, PdfAnnot* annot);
  int PerformRemoteGoTo(LinkAction* action);
  int PerformLaunch(LinkAction* action);
  int PerformUri(LinkAction* action);
  int PerformNamed(LinkAction* action);
  int PerformRendition(LinkAction* action, PdfAnnot* annot);
  // Fills a media action's play record once, before its first play (see CPDFBookActions.cpp).
  void PrepareMediaPlay(LinkMedia* media, PdfAnnot* annot);
  int PerformMediaCommand(LinkAction* action);
  int PerformLayerSwitch(LinkAction* action);
  int PerformSubmitForm(LinkAction* action);
  int PerformHide(LinkAction* action);
  // The hidden flag of one annotation on a known page; whether it changed.
  bool SetAnnotHidden(int page, int num, int gen, bool hide, BookAnnotation* viewerAnnot);
  int PerformResetForm(LinkAction* action, PdfAnnot* annot);
  void MarkFormsModified();
  // After form values were imported and changed: formXml and its snapshot take the fields'
  // values, the book counts as modified and the widgets refresh (kBookFormValuesImported).
  void FormValuesImported();
  // Rebuilds the annotation manager's list from the document after an annotation import.
  void ReloadImportedAnnots();
  // The document's name and identifiers in an FDF file about to be written.
  void SetFdfIdentity(XQzFDFWriter* fdf);
  // The form data the document stores, applied to its fields; formXml and its snapshot then
  // hold every field's value.
  void LoadStoredFormData();
  // Sets or clears the hidden flag of an annotation; whether a flag changed.
  bool ShowAnnotation(int num, int gen, bool hide);
  // The launch warning for the target; whether the user agreed.
  bool ConfirmLaunch(const CString& target);
  bool IsPlayerMode();

  // What the HTTP stream of a byte-range document asks of its book.
  struct StreamOwner : HttpStreamOwner {
    explicit StreamOwner(CPDFBook* book) : book(book) {}
    HWND GetNotifyWindow() override;
    // While the document opens a failed fetch fails the open; once it is open, only the read
    // (and the page that needed it).
    bool OnFetchFailed(int code, const char* text) override;
    CPDFBook* book;
    std::atomic<int> fetchError{0};
    std::atomic<bool> documentOpen{false};
  };

  CPDFBook();
  BookUiServices* Ui();
  // The host window while it exists, else null.
  HWND HostWindow();
  // Every open starts from a closed book, also after an open that failed halfway.
  void CloseBeforeOpen();
  void MakeDocumentFolder(LPCWSTR path);
  void FetchOpenError();
  const char* OpenPassword();
  void ReportOpenFailure(bool showMessage);
  // The book's own download file and its temporary folder (when empty).
  void RemoveDownloadFiles();
  // A saved book: its tags and annotations count as saved too.
  void ClearModified();
  HttpStream* GetHttpStream();
  void SetProgress(int position);
  // The reader-data blocks of a local file: the user tags and the talks.
  void LoadCustomData(LPCWSTR path);
  StreamOwner streamOwner{this};
  // The page-turn settings that the preferences leave unchosen come from the last book.
  void ApplyRegistryStartValues();
  void RestoreViewSettings();
  void DropProgressWindow();
  // The catalog's article threads, made again (none when the catalog has none) and handed to
  // the text service; callers hold the document lock.
  void LoadArticles();
  // The image roads: finish (1) the stream into a new object or register (0) its encoder.
  int ImageXObjectFromFile(LPCWSTR path, int finish);
  int ImageXObjectFromBitmap(Gdiplus::Bitmap* bitmap, int finish);
  // A finished or registered stream: the object number or the id; 0 when it failed.
  int CompleteStream(CEncoder* chain, int finish);
};

// One download of the download road: the request whose body is copied, the stream it goes to.
// The copy runs on a worker thread; the window's thread reads `done` for the progress it shows
// and sets `cancel`, which the request's reads watch between the pieces that arrive, so that a
// server trickling a few bytes a second is left within a moment of Cancel.
struct DownloadJob {
  WebRequest* request = nullptr;
  CachedBlockStream* stream = nullptr;
  long long length = 0;  // 0: unknown
  std::atomic<long long> done{0};
  std::atomic<int> cancel{0};
};
// The copy itself, on any thread: 1 complete, 0 a read or write failed (the request keeps the
// library's error), -1 cancelled.
int CopyDownloadToStream(DownloadJob* job);
// The copy on a worker while the calling window thread goes on answering the messages sent to
// its windows and painting them (posted commands wait for the end of the open), the progress
// window (when given) showing the bytes and its Cancel ending the copy; `blocked` is kept
// disabled meanwhile, as under a modal dialog. The copy's result.
int RunDownload(DownloadJob* job, BookUiServices* ui, CProgressDlg* window, HWND blocked);

// The system's message for a Windows error code (0: the thread's last error); empty when the
// system has none.
CString GetSystemErrorText(DWORD code);

// The drawing resources every book shares, made on first use on the UI thread and released by
// the destructor of any book.
Gdiplus::Bitmap* GetPageShadowBitmap();
// The shadow without its top and bottom 20 rows into the rectangle, turned by quarter turns.
void DrawPageShadow(Gdiplus::Graphics* graphics, int quarterTurns, float x, float y, float width,
                    float height);
// The viewer's annotations of one page drawn over its image, with the graphics moved to (x, y),
// the image's top-left corner.
void DrawPageAnnotations(CPDFBook* book, Gdiplus::Graphics* graphics, int page, float x, float y);
// The viewer's annotations of every page of the shown spread, each in its page rectangle turned
// by the document's rotation.
void DrawSpreadAnnotations(CPDFBook* book, Gdiplus::Graphics* graphics);
// 173 next, 174 previous, 30402 previous vertical, 30403 next vertical; null for another id.
// From the skin's [PageTurnHandle] section when it names a file, else the bitmap resource.
Gdiplus::Image* GetPageTurnHandleImage(int id);
// Draws the handles with pure green transparent and their alpha halved.
Gdiplus::ImageAttributes* GetPageTurnHandleAttributes();
void ReleaseSharedDrawingResources();
void ReleasePageTurnBitmaps(PageTurnBitmaps* bitmaps);
// A PDF text string as UTF-16 text; its length. A null text empties out.
int PdfStringToCString(CString& out, const ByteString* text);
