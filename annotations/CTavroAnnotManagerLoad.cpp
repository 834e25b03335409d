// Loading a page's PDF annotations into viewer annotations, with their pop-ups and talk
// records, once per page; and the author filter written into the document's annotations.
#include <objbase.h>
#include <time.h>

#include <algorithm>

#include "annotations/AnnotLoadRules.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroEllipseAnnot.h"
#include "annotations/CTavroFileAttachAnnot.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/CTavroInkAnnot.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/CTavroRectangleAnnot.h"
#include "annotations/CTavroRedactAnnot.h"
#include "annotations/CTavroStampAnnot.h"
#include "annotations/CTavroStickyNoteAnnot.h"
#include "annotations/CTavroStrikeOutAnnot.h"
#include "annotations/CTavroUnderlineAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "text/CTextSelection.h"

using namespace kv::annot;

namespace {

// Book notification codes of a load (message 0x464).
const WPARAM kNotifyAnnotsChanged = 11;
// Posted after kNotifyAnnotsChanged, and just when the load added at least one file attachment.
const WPARAM kNotifyAttachments = 50;

// COM for the annotation XML of the talks, on whatever thread loads (the render workers too);
// a thread that has it already keeps its own.
struct ComScope {
  // S_FALSE, for a thread already in this mode, is a success too and must be balanced by
  // CoUninitialize. A thread in the other apartment mode gets a failure, so ok stays false and its
  // COM is left alone.
  ComScope() : ok(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComScope() {
    if (ok) CoUninitialize();
  }
  bool ok;
};

// Lets the record reader ask for image sizes through an interface, without knowing the book. It
// borrows the book pointer and lives for one load.
class BookImageSizes : public AnnotImageSizes {
public:
  explicit BookImageSizes(CPDFBook* book) : book(book) {}
  bool GetImageInfo(int num, int* w, int* h, int* bits) override {
    *w = *h = *bits = 0;
    int answer = book->GetImageObjectInfo(num, w, h, bits);
    // An image without width or height counts as not found, even when the book answered.
    return answer != 0 && *w > 0 && *h > 0;
  }
  CPDFBook* book;
};

// Keeps ASCII and puts one '?' for each other UTF-16 unit, so the length stays the same. That is
// enough for the mode text it is used on.
std::string narrow(const CString& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out += text[i] < 0x80 ? (char)text[i] : '?';
  return out;
}

// Gives 17 digits in local time, with the milliseconds fixed at 000: 5 March 2024, 14:07:09
// becomes 20240305140709000. A time the runtime can't convert gives an empty string.
CString timeStamp(int64_t t) {
  __time64_t time = (__time64_t)t;
  struct tm local = {};
  CString stamp;
  if (_localtime64_s(&local, &time) == 0)
    stamp.Format(L"%4d%02d%02d%02d%02d%02d%03d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour, local.tm_min, local.tm_sec, 0);
  return stamp;
}

CParallelogram quadOf(const AnnotQuadRecord& q) { return CParallelogram{q.ox, q.oy, q.vx, q.vy, q.hx, q.hy}; }
CPDFRect segmentOf(const AnnotSegmentRecord& s) { return CPDFRect{s.x0, s.y0, s.x1, s.y1}; }

// The viewer's object of the record's class with its geometry.
CTavroAnnotation* classFor(PdfAnnotRecord& r) {
  const double* rc = r.rect;
  // Without an inner rectangle in the record the outer one serves, so SetInnerRect gets usable
  // numbers either way.
  const double* in = r.hasInnerRect ? r.innerRect : r.rect;
  CTavroAnnotation* a = nullptr;
  // Set for the classes whose constructor isn't given the whole rectangle; they get it through
  // SetBBox at the end.
  bool rectIsBox = false;
  switch (r.typeCode) {
    case kAnnotTypeRectangle:
      a = new CTavroRectangleAnnot(0, rc[0], rc[1], rc[2], rc[3]);
      a->SetInnerRect(in[0], in[1], in[2], in[3]);
      break;
    case kAnnotTypeEllipse:
      a = new CTavroEllipseAnnot(0, rc[0], rc[1], rc[2], rc[3]);
      a->SetInnerRect(in[0], in[1], in[2], in[3]);
      break;
    case kAnnotTypeStickyNote: {
      auto* note = new CTavroStickyNoteAnnot(rc[0], rc[3]);
      double w = rc[2] - rc[0], h = rc[3] - rc[1];
      // The size is cut to whole units and held to 0..32767: a width of 20.7 gives 20, and a
      // reversed rectangle gives 0 instead of a negative size.
      note->noteWidth = w > 0 ? (int)std::min(w, 32767.0) : 0;
      note->noteHeight = h > 0 ? (int)std::min(h, 32767.0) : 0;
      a = note;
      rectIsBox = true;
      break;
    }
    case kAnnotTypeLine:
      // Without end points in the record, the line runs between the rectangle's corners.
      a = r.hasLine ? new CTavroLineAnnot(0, r.line[0], r.line[1], r.line[2], r.line[3])
                    : new CTavroLineAnnot(0, rc[0], rc[1], rc[2], rc[3]);
      a->startLineEnding = r.startEnding;
      a->endLineEnding = r.endEnding;
      break;
    case kAnnotTypeInk: {
      auto* ink = new CTavroInkAnnot();
      for (const std::vector<double>& path : r.inkPaths) {
        std::vector<TFPoint> points;
        // Coordinates come in x, y pairs; the test on i + 1 drops an unpaired last number, so five
        // values give two points.
        for (size_t i = 0; i + 1 < path.size(); i += 2) points.push_back({path[i], path[i + 1]});
        ink->AddPolyline(points.data(), (int)points.size());
      }
      a = ink;
      rectIsBox = true;
      break;
    }
    case kAnnotTypeHighlight: {
      auto* mark = new CTavroHighlightAnnot(2);
      for (const AnnotQuadRecord& q : r.quads) mark->quads.push_back(quadOf(q));
      a = mark;
      rectIsBox = true;
      break;
    }
    case kAnnotTypeUnderline: {
      auto* mark = new CTavroUnderlineAnnot(2);
      for (const AnnotQuadRecord& q : r.quads) mark->quads.push_back(quadOf(q));
      for (const AnnotSegmentRecord& s : r.markLines) mark->markLines.push_back(segmentOf(s));
      a = mark;
      rectIsBox = true;
      break;
    }
    case kAnnotTypeStrikeOut: {
      auto* mark = new CTavroStrikeOutAnnot(2);
      for (const AnnotQuadRecord& q : r.quads) mark->quads.push_back(quadOf(q));
      for (const AnnotSegmentRecord& s : r.markLines) mark->markLines.push_back(segmentOf(s));
      a = mark;
      rectIsBox = true;
      break;
    }
    case kAnnotTypeFreeText: {
      auto* text = new CTavroFreeTextAnnot(0, r.typewriter ? 1 : 0, rc[0], rc[1], rc[2], rc[3]);
      text->SetInnerRect(in[0], in[1], in[2], in[3]);
      // Colour, size and font are set just where the record has them; otherwise the constructor's
      // values stay.
      if (r.textColorRead) text->textColor = r.textColor;
      if (r.fontSize > 0) text->fontSize = r.fontSize;
      if (!r.fontName.empty()) {
        ByteString name(r.fontName.c_str());
        text->SetFontName(&name);
      }
      a = text;
      break;
    }
    case kAnnotTypeStamp: {
      auto* stamp = new CTavroStampAnnot(0, rc[0], rc[1], rc[2], rc[3]);
      stamp->SetInnerRect(in[0], in[1], in[2], in[3]);
      stamp->imageName = r.imageName;
      a = stamp;
      break;
    }
    case kAnnotTypeFileAttach:
      a = new CTavroFileAttachAnnot(rc[0], rc[1], rc[2], rc[3]);
      break;
    case kAnnotTypeRedact: {
      auto* redact = new CTavroRedactAnnot(rc[0], rc[1], rc[2], rc[3]);
      redact->SetOverlayText(r.overlayText.c_str());
      a = redact;
      break;
    }
    default:
      // A type without a class of its own still gets a plain annotation with its box, so this
      // function doesn't return null and the caller uses the result unchecked.
      a = new CTavroAnnotation();
      rectIsBox = true;
      break;
  }
  // Comes after the strokes and quads are added, so the rectangle from the file is the last one
  // set.
  if (rectIsBox) a->SetBBox(rc[0], rc[1], rc[2], rc[3]);
  return a;
}

// The record's common fields, records and texts onto the viewer annotation.
void fillCommon(CTavroAnnotation* a, PdfAnnotRecord& r, int page) {
  a->subtypeText = std::wstring(r.subtype.begin(), r.subtype.end());
  a->flags = r.flags;
  a->page = page;
  a->objNum = r.objNum;
  a->SetLineWidth(r.lineWidth);
  a->borderStyle = r.borderStyle;
  if (!r.dash.empty()) a->SetDashArray(r.dash.data(), (int)r.dash.size());
  a->opacity = r.opacity;
  // Without a colour in the file the class's own stays, but for a program stamp's none.
  if (r.colorRead || r.colorCleared) a->color = r.color;
  if (r.fillRead) a->fillColor = r.fillColor;
  // These three are moved out of the record; from here on read them from the annotation, not from
  // r.
  a->toggleLayer = std::move(r.toggleLayer);
  a->dragDrop = std::move(r.dragDrop);
  a->posterImages = std::move(r.posterImages);
  a->viewerDrawn = r.viewerDrawn;
  if (r.hasLinkedLists) {
    a->linkedDuration = r.linkedDuration;
    // The lists are appended to whatever the annotation already holds, not replaced.
    a->concurrentList.insert(a->concurrentList.end(), r.concurrentList.begin(), r.concurrentList.end());
    a->nextList.insert(a->nextList.end(), r.nextList.begin(), r.nextList.end());
  }
  if (!r.subject.empty()) a->subject = r.subject;
  if (!r.contents.empty()) a->contents = r.contents;
  // Assigned even when empty, unlike subject and contents, so an annotation without an author in
  // the file ends up with none.
  a->author = r.author;
  if (r.hasCreation) a->creationTime = r.creationTime;
  if (r.hasModification) a->modificationTime = r.modificationTime;
  if (r.hasPopup) {
    a->popupShown = r.popupShown;
    a->popupLeft = r.popupLeft;
    a->popupTop = r.popupTop;
    a->popupWidth = r.popupWidth;
    a->popupHeight = r.popupHeight;
  }
}

// Works depth first: a reply's talk must exist before its own replies can be attached to it, so
// each level creates the talk, fills it, then descends.
void addReplyTalks(BookTalkClient* client, BookTalk* parent, const std::vector<AnnotReplyRecord>& replies) {
  for (const AnnotReplyRecord& reply : replies) {
    BookTalk* talk = client->NewReply(parent, reply.uniqueName.c_str());
    // A reply without a record is skipped with its own replies.
    if (!talk) continue;
    talk->SetObjNum(reply.objNum);
    if (!reply.contents.empty()) talk->SetText(reply.contents.c_str());
    if (!reply.author.empty()) talk->SetTalkerName(reply.author.c_str());
    talk->SetTimeStamp(timeStamp(reply.date));
    addReplyTalks(client, talk, reply.replies);
  }
}

}  // namespace

void CTavroAnnotManager::LoadTalkReplies(CPDFAnnotEditor* editor, int index, BookTalkClient* client,
                                         BookTalk* parent) {
  if (!editor || !client) return;
  std::vector<AnnotReplyRecord> replies;
  // The whole reply tree is read into plain records first, and the talks are made from them
  // afterwards.
  ReadReplyRecords(editor, index, &replies);
  addReplyTalks(client, parent, replies);
}

// For each page not yet marked, reads every PDF annotation into a record, turns it into a viewer
// object with classFor and fillCommon, gives it a talk with its replies where the record calls for
// one, and registers it. The view is told once at the end, for all pages together.
int CTavroAnnotManager::LoadPageAnnots(BookAnnotEditor* bookEditor, int page) {
  if (!book) return 0;
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(bookEditor);
  int added = 0, attachments = 0;
  ComScope com;
  {
    // Held for the whole load, so when two threads ask for the same page the second waits, then
    // meets the first one's mark. The table calls inside take their own lock briefly.
    OsLockGuard guard(&loadLock);
    AnnotLoadMode mode = LoadModeOfText(narrow(book->GetModeText()));
    int first, last;
    LoadPageRange(page, book->GetPageCount(), &first, &last);
    BookImageSizes sizes(book);
    for (int p = first; p <= last; ++p) {
      // The map's operator enters 0 for a page not met before, so 0 reads as not loaded.
      int& loaded = LoadedPageSet[p];
      if (loaded != 0) continue;
      // Marked before the work starts: a page that can't be locked counts as loaded too, until
      // RemoveAll forgets the marks.
      loaded = p;
      if (!editor) continue;
      // Appearances for the visible annotations that have none (another program's), before the
      // loop marks the viewer-drawn ones removed: the generator passes over removed ones, and
      // the viewer draws those from their appearance.
      editor->GenerateMissingAppearances(p);
      if (editor->LockPage(p) < 0) continue;
      // Every continue in this loop goes on to the next annotation, so UnlockPage is still
      // reached. Keep it that way, or the page stays locked.
      for (int i = 0; i < editor->GetAnnotCount(); ++i) {
        PdfAnnotRecord r;
        if (!ReadPdfAnnotRecord(editor, i, mode, &sizes, &r)) continue;
        // An object number registered already (a talk record's annotation) keeps the first.
        if (FindAnnot(r.objNum)) continue;
        CTavroAnnotation* a = classFor(r);
        fillCommon(a, r, p);
        if (r.takesPopupAndTalk && talkClient) {
          CString id = r.uniqueName.c_str();
          // An annotation without a unique name gets one from the user and object number, for
          // example "user-27".
          if (id.IsEmpty()) id.Format(L"%s-%d", (LPCWSTR)CurrentUserName(), r.objNum);
          // A name can occur twice in a document, and the second talk must not take the first
          // one's id: with "note" in use, object 27 becomes "note-27".
          if (talkClient->FindTalk(id)) {
            CString suffix;
            suffix.Format(L"-%d", r.objNum);
            id += suffix;
          }
          BookTalk* talk = talkClient->NewTalk(id);
          if (talk) {
            a->SetTalkId(talk->GetId());
            talk->SetObjNum(r.objNum);
            talk->SetTalkerName(a->author.c_str());
            talk->SetText(a->contents.c_str());
            // The XML is made after fillCommon and SetTalkId, so it comes from the filled
            // annotation. This is the step that needs the COM scope above.
            talk->SetPageAppearance(p, a->ToXmlString());
            talk->SetTimeStamp(timeStamp(a->modificationTime));
          }
          // Must run while the page is locked, because i is an index into the locked page's
          // annotations.
          LoadTalkReplies(editor, i, talkClient, talk);
        }
        // The manager takes the object over. AddAnnot would leave one with a registered id to its
        // caller, and nothing here deletes it; the FindAnnot test before construction rules that
        // case out.
        AddAnnot(a);
        ++added;
        if (r.isFileAttachment()) ++attachments;
      }
      editor->UnlockPage();
    }
  }
  CPDFBookView* view = book->GetBookView();
  // Runs after loadLock is released, so code reached from the flush or the messages can start
  // another load without waiting for this one. Nothing is sent when no annotation was added.
  if (added > 0 && view) {
    book->FlushAnnotChanges();
    view->Post(kNotifyAnnotsChanged, (LPARAM)0xA0FFFFFF);
    if (attachments > 0) view->Post(kNotifyAttachments, (LPARAM)0x10FFFFFF);
  }
  return added;
}

// Walks the viewer's list, not the document's, so PDF annotations without a viewer object keep
// their state. Returns the sum of SetAnnotHidden's answers, or 0 when the page can't be locked.
int CTavroAnnotManager::ApplyAuthorFilterToPdf(CPDFAnnotEditor* editor, int page) {
  if (!editor || editor->LockPage(page) == -1) return 0;
  int sum = 0;
  for (int i = 0; i < GetAnnotCount(page); ++i) {
    CTavroAnnotation* a = GetAnnot(i, page);
    // Toggle layers and drag-and-drop items are left out of the author filter; their hidden state
    // isn't touched.
    if (!a || a->toggleLayer || a->dragDrop) continue;
    // The viewer's order and the document's can differ, so the annotation is looked up by object
    // number instead of reusing i; one not found on the page is passed over.
    int j = editor->FindAnnotByRef(a->objNum);
    // Set in both directions: an annotation the filter shows again gets hidden cleared, so a
    // lifted filter undoes an earlier one.
    if (j >= 0) sum += editor->SetAnnotHidden(j, !IsAnnotShown(a, page));
  }
  editor->UnlockPage();
  return sum;
}
