// The book's lifecycle: construction with its defaults, attaching a view, closing and
// destruction.

#include "book/CPDFBook.h"

#include <gdiplus.h>

#include "book/BookRegistry.h"
#include "book/CPDFBookView.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "book/layout/BookNavigation.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/threads/ArticleList.h"
#include "panels/document/COutlineEditor.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/files/FileUtils.h"
#include "services/settings/CPropertyMap.h"
#include "services/settings/ViewerPreferences.h"
#include "services/xml/CFormXMLDoc.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/WordSearcher.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

const wchar_t* const kBookModeText = L"ZADIRIDIZ_ORODAR";
const wchar_t* const kClearModeText = L"TAVROBOOK_CLEAR";
CString g_bookModeText;

namespace {

// Takes a Windows colour, with red in the lowest byte: 0x0000FF gives opaque red.
Gdiplus::Color OpaqueColor(int color) {
  return Gdiplus::Color(255, GetRValue(color), GetGValue(color), GetBValue(color));
}

// The mask drops the top byte, so the result can never equal the -1 by which the setters ask for
// the default.
int DefaultBackgroundColor() { return static_cast<int>(g_viewerPreferences.BKColor & 0xFFFFFF); }

}  // namespace

CPDFBook* CPDFBook::Create() { return new CPDFBook(); }

// Builds a closed book that is ready for an open. Preferences come first, because the registry
// step only replaces page-turn values that they leave out of range. Managers from the factory stay
// null without one, so later code tests them before use, while the XML documents, the caches and
// the update layer are made unconditionally.
CPDFBook::CPDFBook() {
  const kv::settings::ViewerPreferenceRecord& prefs = g_viewerPreferences;
  BookManagerFactory* factory = GetBookManagerFactory();

  // Colours, brushes and the drawing preferences.
  backgroundColor = DefaultBackgroundColor();
  frameColor = backgroundColor;
  backgroundBrush = new Gdiplus::SolidBrush(OpaqueColor(backgroundColor));
  frameBrush = new Gdiplus::SolidBrush(OpaqueColor(0xFFFFFF));
  pageGap = prefs.PageMargin;
  drawCenterShadow = prefs.DrawCenterShadow;
  drawVolumeEffect = prefs.DrawVolumeEffect;
  autoPageFace = prefs.AutoPageFace;

  viewMode = prefs.DefaultViewMode;
  pageTurnMode = prefs.DefaultPageTurnMode;
  pageTurnDir = prefs.DefaultPageTurnDir;
  readingOrderR2L = prefs.ReadingOrder;
  startAtLeft = prefs.StartAtLeft;
  formXml = new CFormXMLDoc();
  formXmlSnapshot = new CFormXMLDoc();

  mode = kBookModeText;
  properties = new CPropertyMap();
  GetTempFolder();
  pdf = new CMyPDF();
  currentPage = 1;
  spreadFirstPage = 0;
  pageCount = 0;

  // Must follow the reading of the preferences: it examines the page-turn values just copied.
  ApplyRegistryStartValues();
  renderable = 1;
  pageRects.reserve(4);

  view = new CPDFBookView();

  pageImageCache = new CPageImageCache();
  overlayCache = new CPageImageCache();
  thumbnailCache = new CPageImageCache();
  thumbnailCache->itemLimit = 300;
  thumbnailCache->byteBudget = 0;

  userTags = CUserTagManager::Create();
  if (factory) {
    annotManager = factory->CreateAnnotManager();
    talkClient = factory->CreateTalkClient();
  }
  if (annotManager) {
    annotManager->SetBook(this);
    annotManager->SetTalkClient(talkClient);
  }
  CString author;
  // Without a talker the author stays empty: the annotation manager is then given no name, while
  // the annotation editor below still receives the empty text.
  if (talkClient && talkClient->GetTalker()) author = talkClient->GetTalker()->GetAttribute(L"nm");
  if (annotManager && talkClient && talkClient->GetTalker()) annotManager->SetAuthorName(author);

  // Makes the shared shadow now rather than during the first paint; the result is not kept here.
  GetPageShadowBitmap();

  g_bookModeText = mode;
  errorText.Empty();
  errorCode = 0;
  streamState = 0;
  progressWindow = nullptr;
  {
    // Its temporary streams live in the program's temporary folder until a document binds it.
    const ByteString prefix(static_cast<const char*>(CW2A(GetTempFolder(), CP_UTF8)));
    updater = new XPDUpdater(&prefix);
  }
  outlineEditor = new COutlineEditor();
  bookmarkList = new CTavroBookmarkList();
  if (factory) {
    annotEditor = factory->CreateAnnotEditor();
    formModel = factory->CreateFormModel();
  }
  if (annotEditor) {
    // A PDF text string (UTF-16BE with its byte-order mark).
    const ByteString pdfAuthor(static_cast<LPCWSTR>(author));
    annotEditor->SetAuthor(pdfAuthor.data, pdfAuthor.length);
  }
  // The form model is bound to the annotation editor, and the test manager takes both, so they are
  // made in this order. The editor may be null here.
  if (formModel) formModel->Bind(annotEditor, nullptr);
  if (factory) testManager = factory->CreateTestManager(this, annotEditor, formModel);
  layerRevision = 0;
  modified = 0;

  clipboardFormat = RegisterClipboardFormatW(L"TAVRO_PRO");
  articleBeadObject = 0;
  articleBeadNext = -1;

  if (factory && factory->GetMediaPlayers()) factory->GetMediaPlayers()->ArmFirstPlay();
}

// Missing or unreadable values leave the preferences in place; values out of range give 0.
void CPDFBook::ApplyRegistryStartValues() {
  // Modes 0 to 2 are valid; anything else in the preferences means that the last book's value is
  // wanted. A preference of 3 with a stored 2 gives 2, with a stored 7 or no stored value 0.
  if (pageTurnMode < 0 || pageTurnMode > 2) {
    DWORD value = static_cast<DWORD>(pageTurnMode);
    const bool present = ReadSettingsDWord(L"LastPageTurnMode", &value);
    // The value is unsigned, so a stored -1 reads as 0xFFFFFFFF and fails the upper bound as well.
    pageTurnMode = present && value <= 2 ? static_cast<int>(value) : 0;
  }
  // The same rule with four directions, 0 to 3.
  if (pageTurnDir < 0 || pageTurnDir > 3) {
    DWORD value = static_cast<DWORD>(pageTurnDir);
    const bool present = ReadSettingsDWord(L"LastPageTurnDir", &value);
    pageTurnDir = present && value <= 3 ? static_cast<int>(value) : 0;
  }
}

CPDFBook::~CPDFBook() {
  // Written before Close(false), which puts the preferences back over these very fields;
  // afterwards the user's last choices would be lost.
  if (!noLastSettings) {
    WriteSettingsDWord(L"LastViewMode", static_cast<DWORD>(viewMode));
    WriteSettingsDWord(L"LastStartAtLeft", static_cast<DWORD>(startAtLeft));
    WriteSettingsDWord(L"LastReadingOrderR2L", static_cast<DWORD>(readingOrderR2L));
    WriteSettingsDWord(L"LastPageTurnMode", static_cast<DWORD>(pageTurnMode));
    WriteSettingsDWord(L"LastPageTurnDir", static_cast<DWORD>(pageTurnDir));
  }
  Close(false);
  // The host may still call the book while it handles this: everything is still alive.
  if (view && view->host && IsWindow(view->host)) view->Send(kBookDestroyed, 0);

  // Close has already emptied the list; this catches selections added since, for instance while
  // the host handled the notification.
  for (CTextSelection* selection : selections) delete selection;
  selections.clear();
  // The render workers go before the caches and the engine document, which they read and fill.
  ReleaseRenderPipeline();
  delete pageImageCache;
  delete overlayCache;
  delete thumbnailCache;
  pageImageCache = overlayCache = thumbnailCache = nullptr;
  pageRects.clear();
  delete pdf;
  pdf = nullptr;
  delete outlineEditor;
  delete textService;
  delete findTool;
  textService = nullptr;
  findTool = nullptr;
  // The next book starts with this one's choice.
  if (userTags) CUserTagManager::drawTagsSetting = userTags->GetDrawTags() ? 1 : 0;
  delete userTags;
  delete annotManager;
  delete talkClient;

  // These are shared by every book: others still open get them made anew at their next use.
  ReleaseSharedDrawingResources();
  ReleasePageTurnBitmaps(turnBitmaps);
  turnBitmaps = nullptr;

  for (const auto& entry : tempFiles) DeleteFileW(entry.second);
  tempFiles.clear();

  // The book owns the adaptor handed to AttachView and deletes it, only after the host has been
  // notified through it.
  delete view;
  view = nullptr;
  delete properties;
  delete updater;
  updater = nullptr;
  delete annotEditor;
  delete bookmarkList;
  delete testManager;
  delete formModel;
  delete formXml;
  delete formXmlSnapshot;
  delete[] articleBead;
  delete backgroundBrush;
  delete frameBrush;
}

// Clamps the start page and, in two-page mode, moves it to the first page of its spread. The
// result can be 0, the empty slot before page 1, while the current page is at least 1.
int CPDFBook::AttachView(CPDFBookView* bookView, int startPage) {
  view = bookView;
  pageCount = pdf->GetPageCount();
  int page = startPage;
  if (viewMode == kViewModeTwoPages) {
    if (page > pageCount) page = pageCount;
    if (page < 0) page = 0;
    // Spreads start on odd pages here, so 6 becomes 5; in the other branch they start on even
    // ones, so 7 becomes 6 and 1 becomes 0.
    if (startAtLeft == 1) {
      if (page == 0) page = 1;
      if (page % 2 == 0) page -= 1;
    } else {
      page -= page % 2;
    }
  } else {
    // The lower bound is applied last, so a document without pages gives 1.
    if (page > pageCount) page = pageCount;
    if (page < 1) page = 1;
  }
  spreadFirstPage = page;
  currentPage = page < 1 ? 1 : page;
  return page;
}

int CPDFBook::SetViewMode(int newMode) {
  viewMode = newMode;
  // The spread belongs to the mode: the single-page modes keep the current page as the first,
  // while two pages without start-at-left pair page 1 with the empty slot before it. A spread
  // left from the old mode would lay out one pair of pages and draw another.
  if (pageCount > 0)
    spreadFirstPage = GoToPageMove(newMode, startAtLeft == 1, pageCount, currentPage).spreadFirst;
  // A bead is only used in article reading (mode 0); any other mode frees it.
  if (newMode != kViewModeNone) {
    delete[] articleBead;
    articleBead = nullptr;
  }
  return newMode;
}

// Stricter than HasDocument, which only tests the wrapper: here an engine document must exist and
// have been read without failure.
bool CPDFBook::IsOpen() {
  PdfDocument* doc = pdf ? pdf->GetDocument() : nullptr;
  return doc && doc->isOk();
}

PdfDocument* CPDFBook::GetPDFDoc() { return pdf ? pdf->GetDocument() : nullptr; }

// Only the colour and its brush change; nothing is repainted here.
int CPDFBook::SetBackgroundColor(int color) {
  backgroundColor = color == -1 ? DefaultBackgroundColor() : color;
  return static_cast<int>(backgroundBrush->SetColor(OpaqueColor(backgroundColor)));
}

int CPDFBook::SetPageShadowColor(int color) {
  frameColor = color == -1 ? 0xFFFFFF : color;
  return static_cast<int>(frameBrush->SetColor(OpaqueColor(frameColor)));
}

// Asks the document for its name first, then its base stream, and last falls back to the download
// file. Names are UTF-8 bytes. Empty without a document, or when neither a name nor a temporary
// folder exists.
CString CPDFBook::GetFilePath() {
  PdfDocument* doc = GetPDFDoc();
  if (!doc) return CString();
  ByteString* name = doc->getFileName();
  if (!name && doc->getBaseStream() && doc->getBaseStream()->hasFileName())
    name = doc->getBaseStream()->getFileName();
  // A downloaded or stream-opened document lives in the book's own download file.
  if (!name) return tempFolder.IsEmpty() ? CString() : tempFolder + L"\\doc.tmp";
  return CString(CA2W(name->data, CP_UTF8));
}

// Each kind of job is cancelled before it is waited for, so the wait covers only what is already
// running. The calls return once renders and both kinds of text search have ended.
void CPDFBook::StopBackgroundWork() {
  // No render worker may touch the document while it is closed or rewritten.
  CancelRenderRequests(2);
  WaitRenderIdle();
  CancelWordFinderJobs();
  WaitWordFinderJobs();
  CancelWordSearcherJobs();
  WaitWordSearcherJobs();
}

// Brings the book back to its closed state; it also works when nothing is open. Background jobs
// end first, then whatever is bound to the document lets go of it, then the engine closes it, and
// the files and names go last. The managers themselves survive for the next open.
void CPDFBook::Close(bool keepSettings) {
  StopBackgroundWork();

  // The update layer lets go of the writer before the writer goes.
  if (updater) updater->detach();
  if (writer) {
    PdfDocument* doc = GetPDFDoc();
    // The cross-reference table is cleared only when it still points at this writer, so that it
    // keeps no pointer to a deleted object.
    if (doc && doc->getXRef() && doc->getXRef()->writer == writer) doc->getXRef()->writer = nullptr;
    writer->detachDocument();
    delete writer;
    writer = nullptr;
  }
  // These helpers hold on to the document or its update layer, so they are unbound while both
  // still exist.
  if (outlineEditor) outlineEditor->Bind(nullptr, nullptr);
  if (bookmarkList) bookmarkList->Clear();
  if (annotEditor) annotEditor->Unbind();
  if (formModel) {
    formModel->Unbind();
    formModel->DeleteFieldList();
  }
  formXml->Close();
  formXmlSnapshot->Close();
  if (testManager) testManager->Clear();
  embeddedFileWriter = EmbeddedFileWriter();

  if (textService) textService->Release();
  delete findTool;
  delete textService;
  findTool = nullptr;
  textService = nullptr;
  delete articles;
  articles = nullptr;
  {
    // The lock that LockTextSelection enters: no caller can be inside the list while its
    // selections are deleted.
    CSingleLock lock(&selectionLock, TRUE);
    for (CTextSelection* selection : selections) delete selection;
    selections.clear();
  }

  if (IsOpen() && userTags) {
    userTags->RemoveTag(-1);
    // Reset after the removal, so that the tags end up unmodified.
    userTags->SetModified(false);
  }
  if (IsOpen() && annotManager) annotManager->RemoveAll();
  if (talkClient) talkClient->Reset();

  webLinksDone.clear();
  ClearPageImages();

  // Taken before the engine closes, because the path comes from the document and its stream; the
  // test below needs it afterwards.
  const CString filePath = GetFilePath();
  streamState = 0;
  pdf->Close();
  DropProgressWindow();

  // Only the book's own download file and folder are removed: sourcePath can name the user's
  // own file (a stream open), and the file path of a local open is the user's document.
  if (!sourcePath.IsEmpty() && sourcePath.CompareNoCase(filePath) != 0 && !tempFolder.IsEmpty())
    DeleteFileW(tempFolder + L"\\doc.tmp");
  // A length of 3 or less would be a bare drive root such as C:\. The call removes only an empty
  // folder, so one that still holds files stays.
  if (tempFolder.GetLength() > 3) RemoveDirectoryW(tempFolder);

  documentKey.Empty();
  // Cleared only now: the deletions above and GetFilePath build their paths from it.
  tempFolder.Empty();
  sourcePath.Empty();
  displayName.Empty();
  mediaDocumentPath.Empty();
  layerStates.Clear();
  layerRevision = 0;
  strings.RemoveAll();
  modified = 0;
  savedEditsBeyondBase = false;
  registeredFileKey = 0;
  delete[] articleBead;
  articleBead = nullptr;
  articleBeadObject = 0;
  articleBeadNext = -1;

  if (!keepSettings) RestoreViewSettings();
}

void CPDFBook::RestoreViewSettings() {
  const kv::settings::ViewerPreferenceRecord& prefs = g_viewerPreferences;
  SetBackgroundColor(-1);
  SetPageShadowColor(-1);
  // Only the stored colour follows the background; the brush keeps the white just set, the same
  // pair that the constructor makes.
  frameColor = backgroundColor;
  viewMode = prefs.DefaultViewMode;
  startAtLeft = prefs.StartAtLeft;
  readingOrderR2L = prefs.ReadingOrder;
  pageGap = prefs.PageMargin;
  autoPageFace = prefs.AutoPageFace;
  drawCenterShadow = prefs.DrawCenterShadow;
  drawVolumeEffect = prefs.DrawVolumeEffect;
  pageTurnMode = prefs.DefaultPageTurnMode;
  pageTurnDir = prefs.DefaultPageTurnDir;
}

// Prefers the id known to the talk client, else takes the first string of the trailer's ID array.
// Empty when there is no document or cross-reference table, or when the entry is no array, is
// empty or does not begin with a string.
CString CPDFBook::GetTalkDocumentId() {
  if (talkClient) {
    const CString id = talkClient->GetDocumentId();
    if (!id.IsEmpty()) return id;
  }
  PdfDocument* doc = GetPDFDoc();
  if (!doc || !doc->getXRef()) return CString();
  // Held until the return, so that the trailer is read under the document lock.
  OsLockGuard guard(pdf->GetDocLock());
  CString result;
  PdfObject ids;
  doc->getXRef()->trailer.lookupInDict("ID", &ids);
  if (ids.isArray() && ids.getArray()->getLength() > 0) {
    PdfObject first;
    ids.getArray()->get(0, &first);
    if (first.isString()) {
      // The converted text is a new array that belongs to this function; the result takes its own
      // copy before the array is freed.
      wchar_t* text = pdfTextToNewWide(first.getString());
      result = text;
      delete[] text;
    }
    // Both looked-up objects must be released, whatever type they turned out to have.
    first.release();
  }
  ids.release();
  return result;
}
