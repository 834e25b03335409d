// The managers a book owns and calls whose subsystems sit above the book in the layer order:
// annotations and their editor, media players, form fields and classroom tests, talk, progress
// windows and skin files. The book sees each through one small interface here; those
// subsystems implement them and the program installs a factory that makes them (tests install
// recording doubles). Without a factory, or when the factory answers null,
// the book runs with that manager absent. The outline editor, the user tags and the bookmark
// list lie below the book and are the book's own.
#pragma once

#include "book/BookAnnotEditor.h"
#include "panels/document/CTavroBookmarkList.h"
#include "panels/document/CUserTagManager.h"
#include "platform/mfc/base/CString.h"

class ByteString;
class CIniFile;
class FdfFieldList;
class LinkMedia;
class XQzFDFWriter;
class CPDFBook;
class PdfDocument;
class XPDUpdater;
class XTavroWriter;
namespace Gdiplus {
class GpBitmap;
class Graphics;
class Image;
}  // namespace Gdiplus

// --- annotations ---

// One viewer annotation as the book sees it; the annotations' own class (CTavroAnnotation in
// annotations/) implements it.
class BookAnnotation {
public:
  virtual ~BookAnnotation() = default;
  virtual int GetPage() = 0;
  virtual int GetObjNum() = 0;
  virtual int GetFlags() = 0;
  virtual void SetFlags(int flags) = 0;
  virtual void SetContents(LPCWSTR text) = 0;
  virtual void SetTalkId(LPCWSTR id) = 0;
  virtual CString GetTalkId() { return CString(); }
  // The annotation's bounding box on its page (x0, y0, x1, y1, PDF user space); false when it
  // has none yet.
  virtual bool GetBoundingBox(double* rect) { return false; }
  // The layer-toggling settings the annotation was made with: 0 none, 1 enabled, 2 disabled.
  virtual int GetToggleLayerState() { return 0; }
  // What the book's painting of annotations over page images reads: the opacity (0 to 100),
  // the kind of the linked record (-1 without one), the appearance marker, and the drawing
  // itself onto a graphics whose origin is the top-left corner of the page's image at dpi
  // dots per inch (0 or less: the book's current resolution).
  virtual int GetOpacity() { return 100; }
  virtual int GetLinkedRecordKind() { return -1; }
  virtual bool HasAppearanceMarker() { return false; }
  virtual void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {}
  // The annotation as an "Annotation" element (narrow text), its contents, and reading its
  // properties again from such an element.
  virtual CStringA GetAppearanceXml() { return CStringA(); }
  virtual CString GetContents() { return CString(); }
  virtual void ReadFromXml(const char* xml) {}
  virtual void SetPage(int page) {}
};

class BookTalk;
class BookTalkClient;

// The viewer's annotation objects of one book (the annotations' manager, CTavroAnnotManager in
// annotations/, implements it).
class BookAnnotManager {
public:
  virtual ~BookAnnotManager() = default;
  virtual void SetBook(CPDFBook* book) = 0;
  virtual void SetTalkClient(BookTalkClient* talk) = 0;
  virtual void SetAuthorName(LPCWSTR name) = 0;
  virtual bool GetModified() = 0;
  virtual void SetModified(bool modified) = 0;
  // Page 0 (or any page outside the document) loads all pages.
  virtual int LoadPageAnnots(BookAnnotEditor* editor, int page) = 0;
  virtual void RemoveAll() = 0;
  // Takes the annotation; its id in the manager (below 0 when it was not taken).
  virtual int AddAnnot(BookAnnotation* annot) = 0;
  // Copies the manager's default properties for the annotation's kind (its type code, plus 1000
  // for a typewriter) over what the annotation was made with, and the manager's user name as its
  // author; nothing when the manager keeps no defaults for the kind.
  virtual void ApplyDefaultProperties(BookAnnotation* annot) {}
  virtual BookAnnotation* FindAnnot(int objNum) = 0;
  // The annotation tied to the talk's root record, or null.
  virtual BookAnnotation* AddFromTalk(BookTalk* talk) = 0;
  // A new annotation read from one "Annotation" element, or null.
  virtual BookAnnotation* ParseAnnotXml(const char* xml) = 0;
  // The topmost annotation of the page whose body, or whose open popup window, lies under the
  // client point; null when none.
  virtual BookAnnotation* HitTest(CPDFBook* book, int page, int x, int y) { return nullptr; }
  virtual BookAnnotation* HitTestPopup(CPDFBook* book, int page, int x, int y) { return nullptr; }
  // Paints the page's viewer-drawn annotations and open pop-ups over the view (client pixels of
  // the book's host window).
  virtual void DrawPage(CPDFBook* book, int page, HDC dc) {}
  // The annotations listed for a page, bottom to top.
  virtual int GetAnnotCount(int page) { return 0; }
  virtual BookAnnotation* GetAnnot(int index, int page) { return nullptr; }
  // Creates the annotation's PDF annotation through the editor; the new object number (also
  // kept by the annotation).
  virtual int CreatePdfAnnot(BookAnnotEditor* editor, BookAnnotation* annot, int encoderId, int formObjNum) {
    return 0;
  }
  virtual void WriteAnnotToPdf(BookAnnotEditor* editor, BookAnnotation* annot, bool writeProperties,
                               bool writeContents) {}
  // Writes the talk's replies as reply annotations under parentObjNum, the caller holding the
  // editor's page lock; how many were created or updated, over all levels.
  virtual int WriteTalkReplies(BookAnnotEditor* editor, BookAnnotation* annot, int parentObjNum,
                               BookTalk* talk) {
    return 0;
  }
};

// --- talk ---

class BookTalker {
public:
  virtual ~BookTalker() = default;
  virtual CString GetAttribute(LPCWSTR name) = 0;
};

class BookTalk {
public:
  virtual ~BookTalk() = default;
  virtual CString GetId() = 0;
  virtual int GetPage() = 0;
  // The annotation XML, narrow text.
  virtual CStringA GetAppearanceXml() = 0;
  // The talk this one replies to, null for a top-level talk, and the removal of a reply.
  virtual BookTalk* GetParent() { return nullptr; }
  virtual void RemoveReply(BookTalk* reply) {}
  // The text of the talk's detail field, the PDF object of its annotation (0 none) and its
  // number of replies.
  virtual CString GetText() { return CString(); }
  virtual int GetObjNum() { return 0; }
  virtual void SetObjNum(int objNum) {}
  virtual int GetReplyCount() { return 0; }
  // The reply at index, null past the last; the time stamp text of the talk.
  virtual BookTalk* GetReply(int index) { return nullptr; }
  virtual CString GetTimeStamp() { return CString(); }
  // What the annotation loader writes into the talk of an annotation it reads: the detail
  // field's text, the page and annotation XML, the talker's name ("nm") and the time stamp
  // ("%4d%02d%02d%02d%02d%02d%03d" in local time).
  virtual void SetText(LPCWSTR text) {}
  virtual void SetPageAppearance(int page, const char* xml) {}
  virtual void SetTalkerName(LPCWSTR name) {}
  virtual CString GetTalkerName() { return CString(); }
  virtual void SetTimeStamp(LPCWSTR stamp) {}
};

// The classroom talk client of one book.
class BookTalkClient {
public:
  virtual ~BookTalkClient() = default;
  virtual CString GetDocumentId() = 0;
  // The local talker, or null when none is known.
  virtual BookTalker* GetTalker() = 0;
  // Readies the client for a document; 1 or more when its talk classes are in place.
  virtual int Activate(LPCWSTR documentId, LPCWSTR declarationXml) = 0;
  virtual void LoadTalks(const char* talksXml, int length) = 0;
  // Merges a Talks XML file into the talks: 0 done, -1 when the file could not be read.
  virtual int ImportTalks(LPCWSTR path) { return -1; }
  virtual int GetTalkCount() = 0;
  virtual BookTalk* GetTalk(int index) = 0;
  // Registers a talk of the first talk class under id (a new id when empty); null when the
  // client keeps no talks.
  virtual BookTalk* NewTalk(LPCWSTR id) { return nullptr; }
  // The same as a reply of parent (null: a top-level talk).
  virtual BookTalk* NewReply(BookTalk* parent, LPCWSTR id) { return parent ? nullptr : NewTalk(id); }
  // The talk (top-level or reply) of the id, or null.
  virtual BookTalk* FindTalk(LPCWSTR id) { return nullptr; }
  // Enabled and logged in to the talk server: the talkers of talks are the authors then.
  virtual bool IsLoggedIn() { return false; }
  // Whether the local talker wrote the talk (any talk, without a login).
  virtual bool IsLocalTalk(BookTalk* talk) { return true; }
  // The talker of the client's list at index; the local talker for an index outside it.
  virtual BookTalker* GetTalkerAt(int index) { return GetTalker(); }
  virtual void Reset() = 0;
  // Takes the talk and its replies out of the client's lists and queues the id of a top-level
  // talk for deletion on the talk server; true when the talk now belongs to the caller, who
  // deletes it.
  virtual bool ForgetTalk(BookTalk* talk) { return false; }
};

// Reads the talk declaration a document carries (stored enciphered in it): the document's
// talk identity ("DOC") and the declaration XML ("TALK"), both in the ANSI code page; false
// when the document has none.
class CTalkDeclarationReader {
public:
  virtual ~CTalkDeclarationReader() = default;
  virtual bool Read(PdfDocument* doc, CStringA* documentId, CStringA* declaration) = 0;
};

// --- forms and classroom tests ---

class CFormField;

class CFormFieldModel {
public:
  virtual ~CFormFieldModel() = default;
  virtual void Bind(BookAnnotEditor* editor, XTavroWriter* writer) = 0;
  virtual void Unbind() = 0;
  virtual void Load(PdfDocument* doc, XPDUpdater* updater) = 0;
  virtual int GetFieldCount() = 0;
  // Frees the field list.
  virtual void DeleteFieldList() = 0;
  // Fields by index (0..GetFieldCount), by full name, by the object number of the field or of
  // one of its widget annotations; null when there is none.
  virtual CFormField* GetField(int index) { return nullptr; }
  virtual CFormField* FindFieldByName(LPCWSTR name) { return nullptr; }
  virtual CFormField* FindField(int num) { return nullptr; }
  virtual CFormField* FindFieldByRef(int annotNum) { return nullptr; }
  virtual CString GetFieldName(CFormField* field) { return CString(); }
  // 1 when the value changed, else 0.
  virtual int SetFieldValue(CFormField* field, LPCWSTR value) { return 0; }
  // A field's widget annotations: their number, and each one's page and object number.
  virtual int GetWidgetCount(CFormField* field) { return 0; }
  virtual int GetWidgetPage(CFormField* field, int index) { return 0; }
  virtual int GetWidgetRef(CFormField* field, int index, int* gen) { return 0; }
  // The current value as a new PDF text string (the caller deletes it), or null.
  virtual ByteString* GetFieldValue(CFormField* field) { return nullptr; }
  // Sets the fields the FDF names; how many were set.
  virtual int ImportFdfValues(FdfFieldList* fields) { return 0; }
  // Writes every field's name and value into the FDF writer; how many were written.
  virtual int ExportFdfValues(XQzFDFWriter* fdf) { return 0; }
};

class CTestManager {
public:
  virtual ~CTestManager() = default;
  virtual void ScanFields() = 0;
  virtual void Clear() = 0;
  // The fields of a test group scored or emptied; how many.
  virtual int ScoreGroup(LPCWSTR group) { return 0; }
  virtual int ClearGroup(LPCWSTR group) { return 0; }
  // Draws the tests' marks into an image of the page just rendered, on the rendering thread: the
  // whole page, or the part of it the region gives (in pixels of the whole page at dpi).
  virtual void DrawTestMarks(Gdiplus::GpBitmap* image, int page, int regionLeft, int regionTop,
                             int regionRight, int regionBottom, double dpi) {}
};

// --- user tags, bookmarks, outline editing ---

// The user tags (CUserTagManager) and the document's bookmark list (CTavroBookmarkList) lie
// below the book in panels/document: the book makes and owns its own.
// The outline editor lies below the book (panels/document/COutlineEditor.h): the book makes
// and binds its own.
class COutlineEditor;

// --- media players ---

// The process's media players as the book reaches them (the media subsystem's player manager).
class BookMediaPlayers {
public:
  virtual ~BookMediaPlayers() = default;
  // A book exists: from now on the players' start gate lets clips start.
  virtual void ArmFirstPlay() = 0;
  // Completes the action's play record for the players (name, clip settings, window) and
  // extracts its embedded media into a file in the folder, recording its name and path.
  virtual void PrepareLinkMedia(LinkMedia* media, LPCWSTR tempFolder) {}
};

// --- progress windows and skin files ---

class CProgressDlg;

// Where a progress window stands along each axis of its anchor window.
enum ProgressAnchor { kAnchorStart = 1, kAnchorCentre = 2, kAnchorEnd = 3 };

// The worker of a modal progress dialog: its result is the dialog's.
typedef int (*ProgressWorker)(void* job, CProgressDlg* window);

class BookUiServices {
public:
  virtual ~BookUiServices() = default;
  // A modeless progress window over the parent, or null.
  virtual CProgressDlg* OpenProgressWindow(LPCWSTR text, HWND parent) = 0;
  virtual void SetProgressMessage(CProgressDlg* window, LPCWSTR text) = 0;
  virtual void SetProgressPosition(CProgressDlg* window, long long done, long long total) = 0;
  virtual void AnchorProgressWindow(CProgressDlg* window, HWND anchor, ProgressAnchor horizontal,
                                    ProgressAnchor vertical) = 0;
  virtual bool IsProgressCancelled(CProgressDlg* window) = 0;
  virtual void ShowProgressWindow(CProgressDlg* window) = 0;
  virtual void HideProgressWindow(CProgressDlg* window) = 0;
  virtual void ShowCloseButton(CProgressDlg* window, LPCWSTR caption) = 0;
  // Hides, destroys and deletes it.
  virtual void CloseProgressWindow(CProgressDlg* window) = 0;
  // The worker's result, or below -1 when the dialog could not run.
  virtual int RunProgressDialog(LPCWSTR text, ProgressWorker worker, void* job, HWND parent) = 0;
  // The current skin's INI file (fileName null), or null; the caller deletes it.
  virtual CIniFile* OpenSkinIniFile(LPCWSTR fileName) = 0;
  // An image file of the skin folder, or null; the caller deletes it.
  virtual Gdiplus::Image* LoadSkinBitmap(LPCWSTR fileName) = 0;
};

// --- the factory ---

class BookManagerFactory {
public:
  virtual ~BookManagerFactory() = default;
  virtual BookAnnotManager* CreateAnnotManager() { return nullptr; }
  virtual BookTalkClient* CreateTalkClient() { return nullptr; }
  virtual BookAnnotEditor* CreateAnnotEditor() { return nullptr; }
  virtual CFormFieldModel* CreateFormModel() { return nullptr; }
  virtual CTestManager* CreateTestManager(CPDFBook* book, BookAnnotEditor* editor, CFormFieldModel* model) {
    return nullptr;
  }
  // Process-wide services, not owned by the book.
  virtual BookMediaPlayers* GetMediaPlayers() { return nullptr; }
  virtual BookUiServices* GetUiServices() { return nullptr; }
  virtual CTalkDeclarationReader* GetTalkDeclarationReader() { return nullptr; }
};

// The factory books made from now on use; null (the default) makes books without managers.
void SetBookManagerFactory(BookManagerFactory* factory);
BookManagerFactory* GetBookManagerFactory();
