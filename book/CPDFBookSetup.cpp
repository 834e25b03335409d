// The setup that follows an open and the writer set-up; the opens call them where they must.
#include <string>
#include <vector>

#include "book/BookRegistry.h"
#include "book/BookResource.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "book/setup/BookSetupRules.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/threads/ArticleList.h"
#include "panels/document/COutlineEditor.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/xml/CFormXMLDoc.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/encoders/CEncoder.h"
#include "writer/update/AddDataStore.h"
#include "writer/update/XPDUpdater.h"

namespace {

// The catalog's entry resolved into out (a null object when the catalog is not a dictionary).
void CatalogEntry(PdfDocument* doc, const char* key, PdfObject* out) {
  // Nulled before the early returns, so a caller may test and release it on each path, also for a
  // null doc or one without a cross-reference table.
  out->makeNull();
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  if (!xref) return;
  PdfObject catalog;
  xref->fetch(xref->rootNum, xref->rootGen, &catalog);
  if (catalog.isDict()) catalog.lookupInDict(key, out);
  catalog.release();
}

// A name entry of a dictionary object, or empty when absent or not a name.
std::string NameEntry(PdfObject* dict, const char* key) {
  if (!dict->isDict()) return std::string();
  PdfObject value;
  dict->lookupInDict(key, &value);
  // The name is copied into the string before the release, so the result does not depend on the
  // object.
  std::string name = value.isName() ? value.getName() : "";
  value.release();
  return name;
}

kv::book::StoredValue LastValue(LPCWSTR name) {
  kv::book::StoredValue stored;
  DWORD value = 0;
  // present keeps a stored 0 apart from a setting that does not exist.
  stored.present = ReadSettingsDWord(name, &value);
  stored.value = value;
  return stored;
}

// The declaration of a document without one: the string resource, else the built-in text.
CString DefaultTalkDeclaration() {
  CString text;
  // A resource that loads but holds an empty string counts as missing.
  if (text.LoadString(IDS_BOOK_TALK_DECLARATION) && !text.IsEmpty()) return text;
  // The name bytes are escaped in the encoding the XML declares, so the literal does not depend on
  // how this source is saved.
  static const char kBuiltIn[] =
      "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><TalkActivate><TalkClassDeclaration activationNm=\"LOCAL\">"
      "<TalkClass sq=\"1\" nm=\"\xB3\xEB\xC6\xAE\" needLogin=\"N\" use=\"Y\"><details><detail sq=\"1\" "
      "nm=\"\xB3\xBB\xBF\xEB\" elementNm=\"note\" type=\"TEXTAREA\" size=\"1999\" mandatory=\"Y\" "
      "/></details>"
      "</TalkClass></TalkClassDeclaration></TalkActivate>";
  // EUC-KR is a part of code page 949, which every system has.
  return CString(CA2W(kBuiltIn, 949));
}

void Trace(const char* step) {
  CString text;
  // In a wide format string %S takes narrow text, which lets the callers pass plain literals.
  text.Format(L"        CPDFBook::InitWriter() - %S\n", step);
  OutputDebugStringW(text);
}

}  // namespace

// The opens from a URL call this once pdf holds the document and before InitWriter. It uses pdf
// without a check, so pdf must be there.
void CPDFBook::OnDocumentOpened() {
  const CString filePath = GetFilePath();
  const CString source = IsOpen() ? sourcePath : CString();

  // A new document starts with empty caches of the book's budgets.
  ClearPageImages();
  // Page images and overlays are budgeted in bytes (0x3200000 is 50 MB, 0x1400000 is 20 MB),
  // thumbnails by a count of 300; the other measure is set to 0 in each cache.
  pageImageCache->itemLimit = 0;
  pageImageCache->byteBudget = 0x3200000;
  overlayCache->itemLimit = 0;
  overlayCache->byteBudget = 0x1400000;
  thumbnailCache->itemLimit = 300;
  thumbnailCache->byteBudget = 0;

  spreadFirstPage = 0;
  currentPage = 1;
  pageCount = pdf->GetPageCount();

  displayName = kv::book::BookDisplayName(std::wstring(static_cast<LPCWSTR>(source)),
                                          std::wstring(static_cast<LPCWSTR>(filePath)))
                    .c_str();

  ApplyInitialLayout();

  // Replaces the view mode ApplyInitialLayout has just chosen but leaves its startAtLeft and
  // readingOrderR2L, so it has to come after that call.
  if (autoPageFace) {
    // For two pages or more this value is provisional: the block below overwrites it from the size
    // and rotation of page 1.
    viewMode = pageCount < 2 ? kViewModeSingle : kViewModeTwoPages;
    if (pageCount >= 2) {
      OsLockGuard guard(pdf->GetDocLock());
      PdfDocument* doc = GetPDFDoc();
      // The page's own rotation and the view's are added without wrapping: 270 and 180 are passed
      // on as 450. Without a catalog the page counts as 0.
      const int rotation =
          (doc && doc->getCatalog() ? doc->getCatalog()->getPageRotate(1) : 0) + viewRotation;
      viewMode = kv::book::AutoPageFaceViewMode(pageCount, GetPageBoxWidth(doc, 1), GetPageBoxHeight(doc, 1),
                                                rotation, viewDpi);
    }
  }

  if (userTags) userTags->SetModified(false);

  if (talkClient) {
    CStringA documentId, declaration;
    BookManagerFactory* factory = GetBookManagerFactory();
    CTalkDeclarationReader* reader = factory ? factory->GetTalkDeclarationReader() : nullptr;
    // Without a reader or an open document both strings stay empty, and the default declaration
    // below is used.
    if (reader && IsOpen()) {
      OsLockGuard guard(pdf->GetDocLock());
      reader->Read(GetPDFDoc(), &documentId, &declaration);
    }
    CString id(CA2W(documentId, CP_ACP));
    CString text(CA2W(declaration, CP_ACP));
    // The id and the declaration count as a pair. A document with an id but no declaration is
    // activated with an empty id and the default text.
    if (id.IsEmpty() || text.IsEmpty()) {
      id.Empty();
      text = DefaultTalkDeclaration();
    }
    talkClient->Activate(id, text);
  }

  if (annotManager) annotManager->SetModified(false);
  // The keys of page images contain layerRevision, so it has to match the new document's layers
  // before its pages are rendered.
  UpdateLayerRevision();
}

// Works on a copy of the three layout values: the document's catalog is consulted first, then the
// last used settings for what is still unset, and the result is written back under renderLock.
void CPDFBook::ApplyInitialLayout() {
  if (!IsOpen()) return;
  // Taken before the document lock, the same order as in ResetLayerStates and OnDownloadComplete.
  // The reverse order here could deadlock against them.
  CSingleLock render(&renderLock, TRUE);
  kv::book::InitialLayout layout;
  layout.viewMode = viewMode;
  layout.startAtLeft = startAtLeft;
  layout.readingOrderR2L = readingOrderR2L;
  {
    OsLockGuard guard(pdf->GetDocLock());
    PdfDocument* doc = GetPDFDoc();
    PdfObject pageLayout;
    CatalogEntry(doc, "PageLayout", &pageLayout);
    if (pageLayout.isName()) kv::book::ApplyPageLayout(&layout, pageLayout.getName());
    pageLayout.release();
    // A reading order already set goes before the document's viewer preferences, which are then
    // not even read.
    if (!kv::book::FlagIsSet(layout.readingOrderR2L)) {
      PdfObject preferences;
      CatalogEntry(doc, "ViewerPreferences", &preferences);
      const std::string direction = NameEntry(&preferences, "Direction");
      const std::string pageDirection = NameEntry(&preferences, "PageDirection");
      // An absent entry is passed as null, not as an empty name. The strings are copies, so
      // preferences can be released afterwards.
      kv::book::ApplyReadingDirection(&layout, direction.empty() ? nullptr : direction.c_str(),
                                      pageDirection.empty() ? nullptr : pageDirection.c_str());
      preferences.release();
    }
  }
  // The document lock is released by now. A setting is read just for the values still unset.
  kv::book::LastLayoutValues last;
  if (!kv::book::ViewModeIsSet(layout.viewMode)) last.viewMode = LastValue(L"LastViewMode");
  if (!kv::book::FlagIsSet(layout.startAtLeft)) last.startAtLeft = LastValue(L"LastStartAtLeft");
  if (!kv::book::FlagIsSet(layout.readingOrderR2L)) last.readingOrderR2L = LastValue(L"LastReadingOrderR2L");
  kv::book::ApplyLastLayoutValues(&layout, last);
  viewMode = layout.viewMode;
  startAtLeft = layout.startAtLeft;
  readingOrderR2L = layout.readingOrderR2L;
}

// The byte-range open passes loadAnnots as false, because counting annotations would walk pages
// not downloaded yet; OnDownloadComplete loads them later. It may also call this itself when no
// writer was made.
void CPDFBook::InitWriter(bool loadAnnots) {
  Trace("S");
  PdfDocument* doc = GetPDFDoc();
  if (!doc || !doc->getXRef()) {
    Trace("E");
    return;
  }
  {
    OsLockGuard guard(pdf->GetDocLock());
    // The update goes after the bytes the document was opened from.
    const int baseLength = doc->getBaseStream() ? doc->getBaseStream()->getLength() : 0;
    // A writer from an earlier call is kept, while the binding below is done again.
    if (!writer) {
      XTavroIncrementalWriter* made = new XTavroIncrementalWriter(baseLength);
      if (!tempFolder.IsEmpty()) made->setTempPath(CW2A(tempFolder, CP_UTF8));
      if (made->open(doc) == xtwOk) {
        // The cross-reference table and the book now point at the same writer, so code that
        // deletes it has to deal with both pointers.
        doc->getXRef()->writer = made;
        writer = made;
      } else {
        // A writer that could not open the document edits nothing: the book goes on without one.
        made->detachDocument();
        delete made;
      }
    }
    Trace("1");

    // Comes before the Bind calls, so the editors receive an updater that already has its writer.
    if (writer && updater) {
      updater->attachWriter(writer, doc->getSecurityHandler() ? 1 : 0);
      if (AnnotFontEmbedder* fonts = updater->getFontEmbedder())
        fonts->setPreferredCollection(kv::book::PreferredCidCollection(GetSystemDefaultLangID()));
    }
    Trace("2");

    // Bound whether or not a writer could be made.
    if (outlineEditor) outlineEditor->Bind(doc, updater);
    if (bookmarkList) bookmarkList->Bind(doc, updater);
    if (annotEditor) annotEditor->Bind(doc, updater);
    if (formModel) formModel->Load(doc, updater);
    Trace("3");

    // Articles loaded earlier are kept. LoadArticles takes no lock itself and runs here under the
    // document lock.
    if (!articles) LoadArticles();
    embeddedFileWriter.doc = doc;
    embeddedFileWriter.updater = updater;
    Trace("4");
  }
  // Needs the bookmark list already bound to the document above.
  if (userTags && bookmarkList) userTags->LoadFromBookmarkList(bookmarkList);

  if (loadAnnots && annotEditor && annotManager) {
    // A disc is slow to seek: its pages are walked as they are shown.
    if (!doc->getCatalog() || !doc->getCatalog()->isOnCdrom()) annotEditor->CountAllAnnots();
    // Loads page 1 alone, even when the annotations of the whole document were counted.
    annotManager->LoadPageAnnots(annotEditor, 1);
  }
  Trace("5");

  // Comes after formModel has loaded the fields. ReadPrivateData takes the document lock itself,
  // and the block above has let go of it.
  if (formModel) LoadStoredFormData();

  if (testManager) testManager->ScanFields();
  Trace("E");
}

void CPDFBook::LoadStoredFormData() {
  if (std::unique_ptr<std::string> data = ReadPrivateData()) {
    formXml->Close();
    // Cleared first, so that an error text found below comes from this load.
    formXml->m_strLastError.Empty();
    if (LoadFormXmlBuffer(formXml, reinterpret_cast<const BYTE*>(data->data()),
                          static_cast<UINT>(data->size()))) {
      ApplyFormXml(formXml);
    } else {
      if (!formXml->m_strLastError.IsEmpty()) AfxMessageBox(formXml->m_strLastError, MB_OK);
      // A failed load may leave formXml half filled, so the last snapshot is put back.
      formXmlSnapshot->CopyTo(formXml);
    }
  }
  // Reached with or without stored data, and after a failed load too, so formXml and its snapshot
  // agree on return.
  CollectFormXml(formXml);
  formXml->CopyTo(formXmlSnapshot);
}

void CPDFBook::LoadArticles() {
  PdfDocument* doc = GetPDFDoc();
  // Cleared before the delete, or the text service would hold a dangling pointer.
  if (textService) textService->articles = nullptr;
  delete articles;
  articles = nullptr;
  PdfObject threads;
  CatalogEntry(doc, "Threads", &threads);
  // This test also covers a null doc: CatalogEntry then leaves threads null, so doc is not
  // dereferenced below.
  if (threads.isArray() && threads.getArray()->getLength() > 0) {
    articles = new ArticleList(&threads, doc->getCatalog());
    if (!textService) textService = new CTextService(doc);
    textService->articles = articles;
  }
  threads.release();
}

// Returns null for no form model, no stream, an empty one, one above kMaxPrivateData or one that
// yields no bytes.
std::unique_ptr<std::string> CPDFBook::ReadPrivateData() {
  if (!formModel || !IsOpen()) return nullptr;
  OsLockGuard guard(pdf->GetDocLock());
  AddDataStore store;
  store.doc = GetPDFDoc();
  store.updater = updater;
  store.writer = writer;
  std::unique_ptr<CachedBlockStream> stream(store.openRead());
  if (!stream) return nullptr;
  const int length = stream->getLength();
  // Checked before the reserve, so a wrong length cannot ask for a huge buffer.
  if (length <= 0 || length > kMaxPrivateData) return nullptr;
  std::unique_ptr<std::string> data(new std::string());
  data->reserve(static_cast<size_t>(length));
  char block[4096];
  stream->seek(0);
  // 10000 bytes arrive as 4096, 4096 and 1808 when the reads are full. A stream that ends early
  // returns what was read so far.
  for (int got; data->size() < static_cast<size_t>(length) && (got = stream->read(block, sizeof block)) > 0;)
    data->append(block, static_cast<size_t>(got));
  if (data->empty()) return nullptr;
  return data;
}

int CPDFBook::AddDataStream(const char* data, int length) {
  // A length of 0 is accepted, even with null data, and skips the write. ReadPrivateData reports
  // such an empty stream as null.
  if (!formModel || !writer || !IsOpen() || length < 0 || (length > 0 && !data)) return 0;
  OsLockGuard guard(pdf->GetDocLock());
  AddDataStore store;
  store.doc = GetPDFDoc();
  store.updater = updater;
  store.writer = writer;
  CEncoder* chain = store.beginWrite();
  if (!chain) return 0;
  // A write that fell short keeps the stored data as it was instead of replacing it.
  if (length > 0 && chain->write(data, length) != length) {
    updater->abortStream(chain);
    return 0;
  }
  return store.commitWrite(chain);
}

// Turns the on/off states of the layers into one number; 0 stands for a document without layers.
int CPDFBook::UpdateLayerRevision() {
  layerRevision = 0;
  PdfDocument* doc = GetPDFDoc();
  OptionalContent* content = doc ? doc->getOptContent() : nullptr;
  if (!content || content->getNumGroups() <= 0) return 0;
  std::vector<bool> groupsOn(static_cast<size_t>(content->getNumGroups()));
  for (int i = 0; i < content->getNumGroups(); ++i) {
    OptionalContentGroup* group = content->getGroup(i);
    // A null group counts as off but keeps its place: on, null, off gives true, false, false.
    groupsOn[static_cast<size_t>(i)] = group && group->state != 0;
  }
  layerRevision = layerStates.Revision(groupsOn);
  return layerRevision;
}

OCDisplayNode* CPDFBook::GetLayerDisplayOrder() {
  PdfDocument* doc = GetPDFDoc();
  OptionalContent* content = doc ? doc->getOptContent() : nullptr;
  // Optional content without groups is treated like none at all.
  return content && content->getNumGroups() > 0 ? content->getDisplayRoot() : nullptr;
}

// No render or search may run over a state that is being changed; what they found belongs to
// the old state.
void CPDFBook::StopLayerJobs() {
  // Stopped first, so that no background job still works on the results and selections dropped
  // below.
  StopBackgroundWork();
  if (findTool) findTool->ClearResults();
  // Deleting and clearing share one lock, so no other holder of it finds a deleted selection in
  // the list.
  CSingleLock lock(&selectionLock, TRUE);
  for (CTextSelection* selection : selections) delete selection;
  selections.clear();
}

void CPDFBook::SetLayerState(OptionalContentGroup* group, bool on) {
  if (!group) return;
  // Done before renderLock is taken, since a worker that needs that lock to finish could otherwise
  // hang the stop.
  if (pdf) StopLayerJobs();
  CSingleLock render(&renderLock, TRUE);
  const int before = layerRevision;
  group->state = on ? 1 : 0;
  // A change that leaves the revision as it was asks for no repaint.
  if (UpdateLayerRevision() != before && HostWindow()) InvalidateRect(HostWindow(), nullptr, TRUE);
}

// Unlike SetLayerState, this asks for no repaint; that is left to the caller.
void CPDFBook::ResetLayerStates() {
  if (!IsOpen()) return;
  StopLayerJobs();
  CSingleLock render(&renderLock, TRUE);
  OsLockGuard guard(pdf->GetDocLock());
  if (OptionalContent* content = GetPDFDoc()->getOptContent()) content->resetStates();
  UpdateLayerRevision();
}

// Gives top-level talks an annotation in the PDF and returns how many talks were handled, plus
// what WriteTalkReplies returns for their replies.
int CPDFBook::ApplyTalksToAnnotations(LPCWSTR talkFile) {
  if (!IsOpen() || !annotManager || !talkClient || !annotEditor) return 0;
  if (talkFile && *talkFile) talkClient->ImportTalks(talkFile);
  int count = 0;
  const int talks = talkClient->GetTalkCount();
  for (int i = 0; i < talks; ++i) {
    BookTalk* talk = talkClient->GetTalk(i);
    // Replies are skipped here because WriteTalkReplies writes them under their parent's
    // annotation.
    if (!talk || talk->GetParent()) continue;
    // Both are copied before AddFromTalk, to be compared afterwards with the annotation it
    // returns.
    const CStringA appearance = talk->GetAppearanceXml();
    const CString text = talk->GetText();
    BookAnnotation* annot = annotManager->AddFromTalk(talk);
    if (annot) {
      // An object number above 0 marks a talk already tied to a PDF annotation; it is neither
      // rewritten nor counted, though its replies are still handled below.
      if (talk->GetObjNum() <= 0) {
        const bool appearanceChanged = annot->GetAppearanceXml() != appearance;
        const bool textChanged = annot->GetContents() != text;
        // The PDF object has to exist before WriteAnnotToPdf can bring its changed parts up to
        // date.
        if (annot->GetObjNum() <= 0) annotManager->CreatePdfAnnot(annotEditor, annot, 0, 0);
        if (appearanceChanged) annot->ReadFromXml(appearance);
        if (textChanged) annot->SetContents(text);
        if (appearanceChanged || textChanged)
          annotManager->WriteAnnotToPdf(annotEditor, annot, appearanceChanged, textChanged);
        // Noted on the talk, so a later run passes over it.
        talk->SetObjNum(annot->GetObjNum());
        ++count;
      }
    } else {
      annot = annotManager->ParseAnnotXml(appearance);
      // A talk whose appearance does not read as an annotation has nothing to show.
      if (!annot) continue;
      annot->SetContents(text);
      annot->SetTalkId(talk->GetId());
      annot->SetPage(talk->GetPage());
      annotManager->AddAnnot(annot);
      annotManager->CreatePdfAnnot(annotEditor, annot, 0, 0);
      talk->SetObjNum(annot->GetObjNum());
      ++count;
    }
    // Replies need the parent's object number and its page locked. A negative LockPage result
    // skips them, and UnlockPage pairs with a successful lock.
    if (talk->GetReplyCount() > 0 && annot->GetObjNum() > 0 && annotEditor->LockPage(annot->GetPage()) >= 0) {
      count += annotManager->WriteTalkReplies(annotEditor, annot, annot->GetObjNum(), talk);
      annotEditor->UnlockPage();
    }
  }
  // With nothing counted, the document keeps its modified state.
  if (count > 0) {
    annotManager->SetModified(true);
    modified = 1;
  }
  return count;
}
