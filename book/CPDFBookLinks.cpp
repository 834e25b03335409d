// Links and annotations under the pointer: the page's link and annotation lists, links made from
// the web addresses in the page text, the lookups by client point and by reference, and the
// annotation editor's changes turned into repaints.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/interaction/LinkCoverage.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"
#include "platform/mfc/base/CSingleLock.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

// Finds the links and annotations at a client point or behind an object reference. The point
// lookups turn the point into page coordinates and walk the page's list from its end, so a later
// entry wins over an earlier one it overlaps. GetPageLinks supplies the links and, when this
// switch is on, adds those for web addresses once per page; LoadPageAnnots supplies the
// annotations. FindAnnotationAt and its popup twin only choose the pages and leave the test to
// annotManager. FlushAnnotChanges works the other way, from the editor's change records to
// repaints.
int autoLinkWebAddresses = 0;
const wchar_t* webAddressMarkers = L"http:// https:// ftp:// mailto: @ www.";

namespace {

// Bits of annot->flags: 2 and 0x40 are the Hidden and ReadOnly flags of the PDF standard.
const int kAnnotHidden = 2;
const int kAnnotReadOnly = 0x40;
// Lies above the annotation flags that the PDF standard defines, so it cannot be mistaken for one
// read from a file.
const int kAnnotFilteredOut = 0x10000;

LinkRect linkRect(const PdfLink* link) {
  return {link->getX1(), link->getY1(), link->getX2(), link->getY2()};
}

// The bounding box of the selection's first quadrilateral.
bool firstQuadBounds(const CTextSelection* selection, LinkRect* box) {
  // On false the box is not filled in, and GetPageLinks then makes no link for that address.
  if (!selection->quads || selection->quads->length < 1) return false;
  const CParallelogram* q = static_cast<const CParallelogram*>(selection->quads->items[0]);
  // The corners are the origin, the origin plus u, plus v, and plus both. With x = 10, ux = 50 and
  // vx = -5 they lie at 10, 60, 5 and 55, so the box runs from 5 to 60. Taking the least and
  // greatest keeps the box ordered whichever way the vectors point.
  double xs[4] = {q->x, q->x + q->ux, q->x + q->vx, q->x + q->ux + q->vx};
  double ys[4] = {q->y, q->y + q->uy, q->y + q->vy, q->y + q->uy + q->vy};
  *box = {xs[0], ys[0], xs[0], ys[0]};
  for (int i = 1; i < 4; ++i) {
    box->x0 = std::min(box->x0, xs[i]), box->x1 = std::max(box->x1, xs[i]);
    box->y0 = std::min(box->y0, ys[i]), box->y1 = std::max(box->y1, ys[i]);
  }
  return true;
}

// A link made from an address: a URI action that says it came from the page text.
PdfLink* makeWebAddressLink(const LinkRect& box, const CTextSelection* address) {
  // Copying by length gives makePdfTextString a terminated string. An address without text gives
  // an empty one.
  std::wstring text;
  if (address->text)
    text.assign(reinterpret_cast<const wchar_t*>(address->text), (size_t)address->textLength);
  ByteString* uri = makePdfTextString(text.c_str(), nullptr);
  return new PdfLink(box.x0, box.y0, box.x1, box.y1, new LinkURI(uri, 1));
}

// Both tests must pass: a point inside the rectangle but outside the link's quadrilaterals is no
// hit.
bool linkHolds(const PdfLink* link, double x, double y) {
  return link->isInsideRect(x, y) && link->isInsideQuads(x, y);
}

}  // namespace

// Pages count from 1. Null means there is no editor, no open document, no such page or no list.
PdfAnnotList* CPDFBook::LoadPageAnnots(int page) {
  if (!annotEditor || !pdf || !IsOpen() || page < 1 || page > pdf->GetPageCount()) return nullptr;
  // A negative answer means no lock was taken. The list is fetched all the same, but UnlockPage
  // must then not be called.
  bool locked = annotEditor->LockPage(page) >= 0;
  PdfAnnotList* list = nullptr;
  if (PdfPage* p = GetPDFDoc()->getCatalog()->getPage(page)) list = p->getAnnotList(true);
  if (locked) annotEditor->UnlockPage();
  return list;
}

// Takes renderLock around LoadPageAnnots, which does not take it itself.
PdfAnnotList* CPDFBook::GetPageAnnots(int page) {
  CSingleLock lock(&renderLock, TRUE);
  return LoadPageAnnots(page);
}

PdfLinkList* CPDFBook::GetPageLinks(int page) {
  if (!pdf || pageCount < 1 || page < 1 || page > pageCount) return nullptr;
  PdfLinkList* list = pdf->GetPageLinks(page);
  if (!list || !autoLinkWebAddresses) return list;
  // One mark per page, made at the first use; page 3 has index 2. The marks go with the list that
  // pdf->GetPageLinks returns: the added links are kept there and nowhere else.
  if (webLinksDone.empty()) webLinksDone.assign((size_t)pageCount, 0);
  if ((size_t)page > webLinksDone.size() || webLinksDone[(size_t)page - 1]) return list;
  // Marked before the search, so that each page is tried once whatever the search finds, and a
  // second call does not add the same links again.
  webLinksDone[(size_t)page - 1] = 1;
  if (!textService) return list;
  PtrList* addresses =
      textService->FindWebAddresses(page, reinterpret_cast<const uint16_t*>(webAddressMarkers));
  if (!addresses) return list;
  // Taken before anything is added, so an address is compared with the links the page already had
  // and not with the ones made in the loop below.
  std::vector<LinkRect> existing;
  for (int i = 0; i < list->getCount(); ++i) existing.push_back(linkRect(list->getLink(i)));
  for (int i = 0; i < addresses->length; ++i) {
    CTextSelection* address = static_cast<CTextSelection*>(addresses->items[i]);
    LinkRect box;
    if (firstQuadBounds(address, &box) && !AddressCoveredByLink(box, existing))
      list->appendLink(makeWebAddressLink(box, address));
  }
  // The selections and their array are this method's to delete. The new links do not need them,
  // since makeWebAddressLink copied the text.
  for (int i = 0; i < addresses->length; ++i) delete static_cast<CTextSelection*>(addresses->items[i]);
  delete addresses;
  return list;
}

PdfLink* CPDFBook::FindLinkByObject(int num, int gen, int page) {
  PdfLinkList* list = GetPageLinks(page);
  if (!list) return nullptr;
  for (int i = list->getCount() - 1; i >= 0; --i) {
    PdfLink* link = list->getLink(i);
    // A negative gen matches any generation.
    if (link->getRefNum() == num && (gen < 0 || link->getRefGen() == gen)) return link;
  }
  return nullptr;
}

// Looks where the annotation most likely is before it walks the whole document: the given page,
// else the page its own /P entry names, else the pages of the current spread, else the rest in
// order. A negative gen matches any generation.
PdfAnnot* CPDFBook::FindAnnotByRef(int num, int gen, int page) {
  if (!IsOpen()) return nullptr;
  int count = pdf->GetPageCount();
  auto searchPage = [&](int p) -> PdfAnnot* {
    PdfAnnotList* list = LoadPageAnnots(p);
    for (int i = 0; list && i < list->getCount(); ++i) {
      PdfAnnot* annot = list->getAnnot(i);
      if (annot->ref.num == num && (gen < 0 || annot->ref.gen == gen)) return annot;
    }
    return nullptr;
  };
  // A given page is final: if the annotation is not on it, no other page is searched. Zero or less
  // means the page is unknown.
  if (page > 0) return page <= count ? searchPage(page) : nullptr;
  int owner = 0;
  {
    // The document lock covers only the reading of the object. It is released before searchPage,
    // where LoadPageAnnots takes the editor's page lock.
    OsLockGuard guard(pdf->GetDocLock());
    PdfObject object, parent;
    GetPDFDoc()->getXRef()->fetch(num, gen < 0 ? 0 : gen, &object);
    // The raw lookup keeps /P as a reference, whose numbers findPage needs. A missing or direct /P
    // leaves owner at 0 and the search goes on below.
    if (object.isDict() && object.getDict()->lookupRaw("P", &parent) && parent.isRef())
      owner = GetPDFDoc()->getCatalog()->findPage(parent.getRefNum(), parent.getRefGen());
    parent.release();
    object.release();
  }
  if (owner >= 1 && owner <= count) return searchPage(owner);
  int first = 0, last = 0;
  GetSpreadPages(&first, &last);
  for (int p = std::max(first, 1); p <= last && p <= count; ++p)
    if (PdfAnnot* annot = searchPage(p)) return annot;
  for (int p = 1; p <= count; ++p) {
    // The spread was searched above. With pages 4 and 5 of 10 on screen the order is 4, 5, then 1
    // to 3, then 6 to 10.
    if (p >= first && p <= last) continue;
    if (PdfAnnot* annot = searchPage(p)) return annot;
  }
  return nullptr;
}

PdfLink* CPDFBook::FindLinkAtViewPoint(int x, int y) {
  if (!IsOpen()) return nullptr;
  PagePoint point = ViewToPagePoint(x, y, nullptr);
  PdfLinkList* list = GetPageLinks(point.page);
  if (!list) return nullptr;
  for (int i = list->getCount() - 1; i >= 0; --i) {
    PdfLink* link = list->getLink(i);
    // The point first: the annotation of a link is looked up only for the links under the
    // pointer, so that a mouse move over a page of many links stays one pass over them.
    if (!linkHolds(link, point.x, point.y)) continue;
    // A link without an object number has no annotation to look up and is returned without the
    // flag checks.
    if (link->getRefNum() > 0) {
      PdfAnnot* annot = FindAnnotByRef(link->getRefNum(), link->getRefGen(), point.page);
      // Goes on instead of giving up, so that a link beneath a hidden one can still be found.
      if (annot && (annot->flags & kAnnotHidden)) continue;
      LinkAction* action = link->getAction();
      // Passes over a read-only annotation whose rendition action targets that same annotation:
      // link 12 with target 12 is skipped, with target 15 it is returned. The kind must be checked
      // before the cast to LinkRendition.
      if (annot && (annot->flags & kAnnotReadOnly) && action && action->getKind() == actionRendition) {
        PdfRef target = static_cast<LinkRendition*>(action)->getAnnotRef();
        if (target.num == link->getRefNum()) continue;
      }
    }
    return link;
  }
  return nullptr;
}

PdfAnnot* CPDFBook::FindAnnotAtViewPoint(int x, int y) {
  if (!IsOpen()) return nullptr;
  PagePoint point = ViewToPagePoint(x, y, nullptr);
  PdfAnnotList* annots = LoadPageAnnots(point.page);
  if (!annots || annots->getCount() == 0) return nullptr;
  PdfLinkList* links = GetPageLinks(point.page);
  for (int i = annots->getCount() - 1; i >= 0; --i) {
    PdfAnnot* annot = annots->getAnnot(i);
    if (annot->flags & (kAnnotHidden | kAnnotFilteredOut)) continue;
    if ((annot->flags & kAnnotReadOnly) && annot->isSubtype("Screen")) continue;
    // The edges belong to the annotation, so a point exactly on xMax still hits.
    if (!(annot->xMin <= point.x && point.x <= annot->xMax && annot->yMin <= point.y &&
          point.y <= annot->yMax))
      continue;
    // If the annotation also has a link, found by the same object number, the link's
    // quadrilaterals narrow the hit. Without one the bounding box alone decides.
    PdfLink* own = nullptr;
    for (int k = 0; links && k < links->getCount(); ++k)
      if (links->getLink(k)->getRefNum() == annot->ref.num) own = links->getLink(k);
    if (own && !linkHolds(own, point.x, point.y)) continue;
    return annot;
  }
  return nullptr;
}

BookAnnotation* CPDFBook::FindAnnotationAt(int x, int y) {
  if (!annotManager || !IsOpen()) return nullptr;
  int first = 0, last = 0;
  switch (viewMode) {
    // In the column modes the page comes from the point itself; the modes below take it from the
    // current spread. A mode that is not listed finds nothing.
    case kViewModeOneColumn:
    case kViewModeTwoColumns:
      return annotManager->HitTest(this, ViewToPagePoint(x, y, nullptr).page, x, y);
    case kViewModeSingle:
      GetSpreadPages(&first, &last);
      return annotManager->HitTest(this, first, x, y);
    case kViewModeTwoPages: {
      // The first page of the spread is asked first here, while FindAnnotationPopupAt asks the
      // second one first.
      GetSpreadPages(&first, &last);
      BookAnnotation* found = annotManager->HitTest(this, first, x, y);
      return found ? found : annotManager->HitTest(this, first + 1, x, y);
    }
    default:
      return nullptr;
  }
}

BookAnnotation* CPDFBook::FindAnnotationPopupAt(int x, int y) {
  if (!annotManager || !IsOpen()) return nullptr;
  int first = 0, last = 0;
  switch (viewMode) {
    case kViewModeOneColumn:
    case kViewModeTwoColumns:
      return annotManager->HitTestPopup(this, ViewToPagePoint(x, y, nullptr).page, x, y);
    case kViewModeSingle:
      GetSpreadPages(&first, &last);
      return annotManager->HitTestPopup(this, first, x, y);
    case kViewModeTwoPages: {
      // A popup may reach over the gutter: the right-hand page's lies on top.
      GetSpreadPages(&first, &last);
      BookAnnotation* found = annotManager->HitTestPopup(this, first + 1, x, y);
      return found ? found : annotManager->HitTestPopup(this, first, x, y);
    }
    default:
      return nullptr;
  }
}

// Returns how many changes of kind 0 or 1 fell on visible pages. Every record is dropped at the
// end, counted or not.
int CPDFBook::FlushAnnotChanges() {
  if (!annotEditor) return 0;
  // A document without pages gives no lock: then there is none to release either.
  bool locked = annotEditor->LockPage(1) >= 0;
  int counted = 0;
  HWND host = HostWindow();
  for (int i = 0; i < annotEditor->GetChangeCount(); ++i) {
    const AnnotChangeRecord* change = annotEditor->GetChange(i);
    if (!change) continue;
    // Only these two kinds reach InvalidatePageArea, and they do so before the visibility test, so
    // pages out of sight are covered too. Other kinds only repaint the window.
    bool shownOrHidden = change->kind == 0 || change->kind == 1;
    if (shownOrHidden)
      InvalidatePageArea(change->page, change->kind, change->x0, change->y0, change->x1, change->y1);
    if (!IsPageVisible(change->page)) continue;
    // A change without width or height names no area, so the whole view is repainted.
    if (change->x1 == change->x0 || change->y1 == change->y0) {
      if (view) view->Invalidate();
    } else {
      double rect[4] = {change->x0, change->y0, change->x1, change->y1};
      RECT client = PageToViewRect(change->page, rect);
      // The emptiness test must come before the rectangle grows: two pixels on each side would
      // turn an empty rectangle into one of 4 by 4. A span from 100 to 200 becomes 98 to 202.
      if (host && !IsRectEmpty(&client)) {
        InflateRect(&client, 2, 2);
        InvalidateRect(host, &client, FALSE);
      }
    }
    if (shownOrHidden) ++counted;
  }
  // Cleared only after the loop, which reads the records through the editor's pointers, and before
  // the page lock is given back.
  annotEditor->ClearChanges();
  if (locked) annotEditor->UnlockPage();
  // Painting must now wait for the page image with the changed annotations instead of showing
  // a cached image of another zoom.
  if (counted > 0) deferRendering = 0;
  return counted;
}
