/*
 * Owns the annotations of a book and answers which ones are registered, shown, hit or drawn.
 * idTable maps object numbers to the annotations it owns, and pageTable lists the same pointers
 * per page in the order they were added. tablesLock guards both tables; longer walks work on a
 * Snapshot of a page's list so that the lock is not held while annotations are tested or drawn.
 * Drawing goes through a list forwards and hit testing backwards, so the annotation painted last
 * is hit first. The free functions at the end build annotations from a type code or an XML
 * element.
 */
#include "annotations/CTavroAnnotManager.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <cwctype>

#include "annotations/AnnotLoadRules.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroEllipseAnnot.h"
#include "annotations/CTavroFileAttachAnnot.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/CTavroInkAnnot.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/CTavroPolylineAnnot.h"
#include "annotations/CTavroRectangleAnnot.h"
#include "annotations/CTavroRedactAnnot.h"
#include "annotations/CTavroStampAnnot.h"
#include "annotations/CTavroStickyNoteAnnot.h"
#include "annotations/CTavroStrikeOutAnnot.h"
#include "annotations/CTavroUnderlineAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "services/xml/CXMLDoc.h"
#include "services/settings/ViewerPreferences.h"
#include "services/xml/CXMLElement.h"

namespace {

// Bits that keep an annotation out of the first drawing pass: Hidden, NoView, hidden by the
// viewer.
const uint32_t kUndrawnFlags = 0x2 | 0x20 | 0x10000;

// A null name and an empty one share the same key.
std::wstring key(LPCWSTR name) { return name ? std::wstring(name) : std::wstring(); }

// Annotations with such a record are passed over by HitTest and kept by RemoveAnnot when
// keepSpecial is set.
bool hasSpecialRecord(CTavroAnnotation* a) { return a->toggleLayer || a->dragDrop; }

// Folds only A to Z, so the result does not depend on the locale; other letters must match
// exactly.
bool sameIgnoringAsciiCase(const std::wstring& a, const CString& b) {
  size_t n = (size_t)b.GetLength();
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    wchar_t x = a[i], y = b[(int)i];
    if (x >= L'A' && x <= L'Z') x = (wchar_t)(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = (wchar_t)(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

// The pixels of a device context that holds a 32-bit DIB section under a plain mapping, as a
// GDI+ bitmap over the same memory: GDI+ draws images into memory many times faster than
// through a device context (under Wine the context road blends image by image), and the view
// paints into such a bitmap. Null for any other context.
std::unique_ptr<Gdiplus::Bitmap> dibBitmapOf(HDC dc, POINT* origin) {
  // The caller takes over only an offset from the context, so any mapping that could scale, flip
  // or turn is refused here.
  if (GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) == GM_ADVANCED) return nullptr;
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  DIBSECTION dib = {};
  // GetObjectW fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
  // returns the smaller size of a BITMAP.
  if (!bitmap || GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits ||
      dib.dsBm.bmBitsPixel != 32 || dib.dsBmih.biCompression != BI_RGB)
    return nullptr;
  const int width = dib.dsBm.bmWidth, height = std::abs(dib.dsBm.bmHeight);
  const int stride = dib.dsBm.bmWidthBytes;
  BYTE* bits = static_cast<BYTE*>(dib.dsBm.bmBits);
  // A bottom-up section is walked from its last row with a negative stride.
  const bool topDown = dib.dsBmih.biHeight < 0;
  // With 100 rows of 400 bytes, a bottom-up section starts at byte 39600 and steps by -400.
  BYTE* scan0 = topDown ? bits : bits + (size_t)(height - 1) * stride;
  // This constructor does not copy the pixels. The memory stays with the context's bitmap, which
  // has to outlive the returned object.
  auto out = std::make_unique<Gdiplus::Bitmap>(width, height, topDown ? stride : -stride, PixelFormat32bppRGB,
                                               scan0);
  if (out->GetLastStatus() != Gdiplus::Ok) return nullptr;
  *origin = {0, 0};
  // Logical (0, 0) is converted to its pixel, which gives the offset the caller has to add.
  LPtoDP(dc, origin, 1);
  return out;
}

}  // namespace

CTavroAnnotManager::CTavroAnnotManager() { LoadDefaults(); }

CTavroAnnotManager::~CTavroAnnotManager() {
  // The page lists hold the same pointers as idTable, so they are only cleared; deleting through
  // both would free each annotation twice.
  pageTable.clear();
  for (auto& [id, annot] : idTable) delete annot;
  idTable.clear();
  ClearDefaults();
}

void CTavroAnnotManager::RemoveAll() {
  {
    OsLockGuard tables(&tablesLock);
    pageTable.clear();
    for (auto& [id, annot] : idTable) delete annot;
    idTable.clear();
  }
  modified = 0;
  // loadLock is taken after tablesLock has been released, so the two are never held together here.
  OsLockGuard guard(&loadLock);
  LoadedPageSet.clear();
}

// --- authors and filters ---

int CTavroAnnotManager::AddAuthor(LPCWSTR name) {
  std::wstring k = key(name);
  auto it = authorIndex.find(k);
  // The index is the author's position in the list and is returned again for the same name; names
  // that differ in letter case are different authors.
  if (it != authorIndex.end()) return it->second;
  int index = (int)authors.size();
  authors.push_back(CString(k.c_str()));
  authorIndex[k] = index;
  return index;
}

CString CTavroAnnotManager::GetAuthor(int index) {
  return index >= 0 && index < (int)authors.size() ? authors[(size_t)index] : CString();
}

void CTavroAnnotManager::SetShowAllAuthors(int showAll) {
  // Forgets the names chosen so far, so ShowAuthor has to be called after this, not before.
  shownAuthors.clear();
  showAllAuthors = showAll;
}

void CTavroAnnotManager::ShowAuthor(LPCWSTR name) { shownAuthors.emplace(key(name), 1); }

// The single visibility filter behind counting, hit testing and drawing. It looks at page, author
// and type, not at the annotation's flags. A negative page skips the page test.
bool CTavroAnnotManager::IsAnnotShown(CTavroAnnotation* annot, int page) {
  if (!annot) return false;
  if (page >= 0 && page != annot->page) return false;
  std::wstring name = annot->author;
  if (talkClient && talkClient->IsLoggedIn()) {
    if (BookTalk* talk = talkClient->FindTalk(annot->talkId.c_str())) {
      // While logged in, the talker's name replaces the stored author for the filter, so
      // shownAuthors must hold that name for the annotation to pass. An empty talker name leaves
      // the stored author in force.
      CString talker = talk->GetTalkerName();
      if (!talker.IsEmpty()) name = (LPCWSTR)talker;
    }
  }
  bool authorPasses = showAllAuthors != 0 || shownAuthors.count(name) > 0;
  bool typePasses = showAllTypes != 0 || shownTypes.count(annot->type) > 0;
  return authorPasses && typePasses;
}

int CTavroAnnotManager::CountShownAnnots() {
  int pages = book ? book->GetPageCount() : 0;
  int count = 0;
  // Pages are numbered from 1. Each snapshot already belongs to one page, so the filter is asked
  // with -1.
  for (int page = 1; page <= pages; ++page)
    for (CTavroAnnotation* a : Snapshot(page))
      if (IsAnnotShown(a, -1)) ++count;
  return count;
}

// --- registration and lookup ---

std::vector<CTavroAnnotation*>* CTavroAnnotManager::PageList(int page) {
  // The result points into pageTable, so it may be used only while tablesLock is held.
  auto it = pageTable.find(page);
  return it == pageTable.end() ? nullptr : &it->second;
}

// The copy stays valid when the page's list changes, but it holds pointers only: deleting an
// annotation leaves its entry dangling.
std::vector<CTavroAnnotation*> CTavroAnnotManager::Snapshot(int page) {
  OsLockGuard tables(&tablesLock);
  std::vector<CTavroAnnotation*>* list = PageList(page);
  return list ? *list : std::vector<CTavroAnnotation*>();
}

void CTavroAnnotManager::Unlist(CTavroAnnotation* annot) {
  // Searches the list of the annotation's current page, so the page field must still be the one it
  // was added under.
  if (std::vector<CTavroAnnotation*>* list = PageList(annot->page)) {
    for (size_t i = list->size(); i-- > 0;) {
      if ((*list)[i] == annot) {
        list->erase(list->begin() + (long)i);
        break;
      }
    }
  }
}

// Registers the annotation under its object number, so objNum, page and author have to be set
// before the call. From then on the manager deletes it, unless RemoveAnnot takes it out by id.
int CTavroAnnotManager::AddAnnot(CTavroAnnotation* annot) {
  if (!annot) return -1;
  AddAuthor(annot->author.c_str());
  int id = annot->objNum;
  OsLockGuard tables(&tablesLock);
  // An id already in use keeps its first annotation. The new one is not listed and stays with the
  // caller, although the same id is returned.
  if (idTable.count(id)) return id;
  idTable[id] = annot;
  std::vector<CTavroAnnotation*>& list = pageTable[annot->page];
  if (list.capacity() == 0) list.reserve(8);
  list.push_back(annot);
  return id;
}

// A BookAnnotation of another class casts to null, which gives -1.
int CTavroAnnotManager::AddAnnot(BookAnnotation* annot) {
  return AddAnnot(dynamic_cast<CTavroAnnotation*>(annot));
}

// Works in two ways. An id of 0 or more takes that annotation out of both tables without deleting
// it, so the caller has to hold its pointer; the answer is -1 whether or not it was found. A
// negative id deletes the annotations on all pages of the book and returns 0.
int CTavroAnnotManager::RemoveAnnot(int id, int keepSpecial) {
  OsLockGuard tables(&tablesLock);
  if (id >= 0) {
    auto it = idTable.find(id);
    if (it != idTable.end()) {
      Unlist(it->second);
      idTable.erase(it);
    }
    return -1;
  }
  int pages = book ? book->GetPageCount() : 0;
  bool removed = false;
  for (int page = 1; page <= pages; ++page) {
    std::vector<CTavroAnnotation*>* list = PageList(page);
    // Walked from the end, so that erasing an entry does not shift those still to be visited.
    for (size_t i = list ? list->size() : 0; i-- > 0;) {
      CTavroAnnotation* a = (*list)[i];
      // With keepSpecial set, redactions stay as well as annotations with a toggle or drag record.
      if (keepSpecial && (hasSpecialRecord(a) || a->type == kAnnotTypeRedact)) continue;
      list->erase(list->begin() + (long)i);
      auto it = idTable.find(a->objNum);
      // The id is erased only when it leads to this very object, so another annotation registered
      // under the same number keeps its entry.
      if (it != idTable.end() && it->second == a) idTable.erase(it);
      delete a;
      removed = true;
    }
  }
  modified = removed ? 1 : 0;
  return 0;
}

int CTavroAnnotManager::GetAnnotCount(int page) {
  OsLockGuard tables(&tablesLock);
  // A page of 0 or less asks for the total over the whole book.
  if (page > 0) {
    std::vector<CTavroAnnotation*>* list = PageList(page);
    return list ? (int)list->size() : 0;
  }
  return (int)idTable.size();
}

// The meaning of index depends on page: with a page above 0 it is a position in that page's list,
// counted from 0; otherwise it is an object number and must be above 0.
CTavroAnnotation* CTavroAnnotManager::GetAnnot(int index, int page) {
  OsLockGuard tables(&tablesLock);
  if (page > 0) {
    std::vector<CTavroAnnotation*>* list = PageList(page);
    return list && index >= 0 && index < (int)list->size() ? (*list)[(size_t)index] : nullptr;
  }
  // FindAnnot takes tablesLock again while it is held here, so the lock has to allow re-entry by
  // the same thread.
  return index > 0 ? FindAnnot(index) : nullptr;
}

CTavroAnnotation* CTavroAnnotManager::FindAnnot(int id) {
  OsLockGuard tables(&tablesLock);
  auto it = idTable.find(id);
  return it == idTable.end() ? nullptr : it->second;
}

int CTavroAnnotManager::GetAnnotId(CTavroAnnotation* annot) {
  if (!annot) return -1;
  OsLockGuard tables(&tablesLock);
  std::vector<CTavroAnnotation*>* list = PageList(annot->page);
  // Compares pointers, so an object that carries a registered number but was never added gives -1.
  // The annotation must still exist, because its page is read first.
  if (!list || std::find(list->begin(), list->end(), annot) == list->end()) return -1;
  return annot->objNum;
}

int CTavroAnnotManager::GetAnnotIdOf(int id) {
  CTavroAnnotation* a = FindAnnot(id);
  // The id counts only when idTable and the page's list both know the annotation.
  return a && GetAnnotId(a) >= 0 ? id : -1;
}

// Annotations are matched by the id of the first talk in a chain, so a reply is followed up to its
// root before the pages are searched.
CTavroAnnotation* CTavroAnnotManager::FindAnnotByTalk(BookTalk* talk) {
  if (!talk) return nullptr;
  BookTalk* root = talk;
  // A reply chain is bounded by the talks the client holds; the count guards a looped one.
  for (int steps = 0; root->GetParent() && steps < 1000000; ++steps) root = root->GetParent();
  CString id = root->GetId();
  int pages = book ? book->GetPageCount() : 0;
  for (int page = 1; page <= pages; ++page) {
    std::vector<CTavroAnnotation*> list = Snapshot(page);
    for (size_t i = list.size(); i-- > 0;)
      if (sameIgnoringAsciiCase(list[i]->talkId, id)) return list[i];
  }
  return nullptr;
}

// The leading :: selects the free function; without it the method would call itself.
CTavroAnnotation* CTavroAnnotManager::ParseAnnotXml(const char* xml) { return ::ParseAnnotXml(xml); }

// --- hit testing and drawing ---

CTavroAnnotation* CTavroAnnotManager::HitTest(CPDFBook* target, int page, int x, int y) {
  std::vector<CTavroAnnotation*> list = Snapshot(page);
  // Starts with the annotation added last, which is drawn on top. The annotation's own test gives
  // a negative number for a miss.
  for (size_t i = list.size(); i-- > 0;) {
    CTavroAnnotation* a = list[i];
    if (hasSpecialRecord(a)) continue;
    if (IsAnnotShown(a, page) && a->HitTest(target, x, y) >= 0) return a;
  }
  return nullptr;
}

CTavroAnnotation* CTavroAnnotManager::HitTestPopup(CPDFBook* target, int page, int x, int y) {
  std::vector<CTavroAnnotation*> list = Snapshot(page);
  for (size_t i = list.size(); i-- > 0;) {
    CTavroAnnotation* a = list[i];
    if (a->popupShown <= 0 || !IsAnnotShown(a, page)) continue;
    POINT p = target->PageToViewPoint(page, (float)a->popupLeft, (float)a->popupTop);
    // The corner follows the page, but width and height are pixels, so the window keeps its size
    // at any zoom. Right and bottom edges are outside: a popup at 100 with width 200 covers 100 to
    // 299. The sums are made in 64 bits so that they cannot overflow.
    if (x >= p.x && y >= p.y && (long long)x < (long long)p.x + a->popupWidth &&
        (long long)y < (long long)p.y + a->popupHeight)
      return a;
  }
  return nullptr;
}

void CTavroAnnotManager::DrawPage(CPDFBook* target, int page, HDC dc) {
  if (!annotationsShown || !target || !dc) return;
  // The page's list as it is now: a render worker may add to it meanwhile.
  const std::vector<CTavroAnnotation*> list = Snapshot(page);
  const int n = (int)list.size();
  if (n <= 0) return;
  RECT clip;
  if (GetClipBox(dc, &clip) == ERROR) return;
  RECT layout = target->GetPageLayoutRect(page);
  CPDFBookView* view = target->GetBookView();
  int scrollX = view ? view->GetScrollX() : 0, scrollY = view ? view->GetScrollY() : 0;
  // Moves the page from book coordinates into the view: a page at 500 with a scroll of 200 starts
  // at 300.
  OffsetRect(&layout, -scrollX, -scrollY);
  float r = g_viewerPreferences.DeviceResolution > 0 ? g_viewerPreferences.DeviceResolution : 96.0f;
  // The resolution for fixed-size annotations is held between 36 and 360 dpi, with 96 standing in
  // when none is set.
  r = std::min(360.0f, std::max(36.0f, r));
  {
    // This block ends the GDI+ objects before the popups are drawn through the context itself, so
    // the two do not paint on the same surface at once.
    POINT origin = {0, 0};
    std::unique_ptr<Gdiplus::Bitmap> pixels = dibBitmapOf(dc, &origin);
    // Declared after pixels, so it is destroyed first; a Graphics must not outlive the bitmap it
    // draws on.
    std::unique_ptr<Gdiplus::Graphics> drawing(pixels ? new Gdiplus::Graphics(pixels.get())
                                                      : new Gdiplus::Graphics(dc));
    Gdiplus::Graphics& graphics = *drawing;
    if (pixels) {
      // The context's logical units on its pixels, and its clip.
      graphics.TranslateTransform((float)origin.x, (float)origin.y);
      // A clip slows every image down: set only when the context's is smaller than its pixels.
      RECT all = {-origin.x, -origin.y, (LONG)pixels->GetWidth() - origin.x,
                  (LONG)pixels->GetHeight() - origin.y};
      // GetClipBox answers in logical units, so the bitmap's bounds are compared in the same
      // units, after the shift by origin.
      if (clip.left > all.left || clip.top > all.top || clip.right < all.right || clip.bottom < all.bottom)
        graphics.SetClip(Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    }
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // Puts the origin where the upright page's top left corner lands and then turns the axes. GDI+
    // applies the transform added last to points first, so the translation has to come before the
    // rotation. For a 600 x 800 page turned by 90 into an 800 x 600 layout at (0, 0), page point
    // (0, 0) lands at (800, 0) and (600, 800) at (0, 600).
    switch (((target->GetViewRotation() % 360) + 360) % 360) {
      case 0:
        graphics.TranslateTransform((float)layout.left, (float)layout.top);
        break;
      case 90:
        graphics.TranslateTransform((float)layout.right, (float)layout.top);
        graphics.RotateTransform(90);
        break;
      case 180:
        graphics.TranslateTransform((float)layout.right, (float)layout.bottom);
        graphics.RotateTransform(180);
        break;
      case 270:
        graphics.TranslateTransform((float)layout.left, (float)layout.bottom);
        graphics.RotateTransform(270);
        break;
      default:
        break;
    }
    for (int i = 0; i < n; ++i) {
      CTavroAnnotation* a = list[(size_t)i];
      // The flags are tested here because IsAnnotShown does not look at them.
      if (!a || !IsAnnotShown(a, page) || !a->viewerDrawn || a->opacity <= 0 || (a->flags & kUndrawnFlags))
        continue;
      RECT box;
      if (a->flags & kAnnotFlagNoZoom) {
        // A NoZoom annotation is anchored at its left edge and its larger y, the top in page
        // coordinates. Its size comes from the device resolution, not the zoom, and extends right
        // and down from there.
        POINT p = target->PageToViewPoint(page, (float)a->box[0], (float)a->box[3]);
        box = {p.x, p.y, p.x + kv::annot::PointsToPixels(a->box[2] - a->box[0], r),
               p.y + kv::annot::PointsToPixels(a->box[3] - a->box[1], r)};
      } else {
        box = target->PageToViewRect(page, a->box);
      }
      // IntersectRect takes a rectangle with reversed sides as empty, so the corners are ordered
      // first; a turned view can swap them.
      RECT normal = {std::min(box.left, box.right), std::min(box.top, box.bottom),
                     std::max(box.left, box.right), std::max(box.top, box.bottom)};
      RECT meet;
      if (IntersectRect(&meet, &normal, &clip)) a->Draw(target, &graphics, target->GetViewDpi());
    }
  }
  // A second pass, so that popups lie above all annotations of the page, whatever their order in
  // the list.
  for (int i = 0; i < n; ++i) {
    CTavroAnnotation* a = list[(size_t)i];
    if (a && a->popupShown > 0 && IsAnnotShown(a, page)) a->DrawPopup(target, dc, nullptr, 0);
  }
}

// Prefers the talker's nm attribute, then the Windows account name, and gives an empty string when
// neither is available.
CString CTavroAnnotManager::CurrentUserName() {
  if (talkClient) {
    if (BookTalker* talker = talkClient->GetTalker()) {
      CString nm = talker->GetAttribute(L"nm");
      if (!nm.IsEmpty()) return nm;
    }
  }
  wchar_t name[257] = {};
  // Room for the 256 characters a Windows user name may have and the terminator; GetUserNameW
  // takes the size in characters.
  DWORD size = 257;
  return GetUserNameW(name, &size) ? CString(name) : CString();
}

// --- free functions ---

CTavroAnnotation* CreateAnnotOfType(int code) {
  if (code < 0) return nullptr;
  // The remainder is the plain type and the thousands carry the typewriter flag: 1010 creates free
  // text with the flag set, 10 without it. The caller owns the new object, and an unknown code
  // gives null.
  switch (code % 1000) {
    case kAnnotTypeHighlight:
      return new CTavroHighlightAnnot();
    case kAnnotTypeStickyNote:
      return new CTavroStickyNoteAnnot(0, 0);
    case kAnnotTypeLine:
      return new CTavroLineAnnot();
    case kAnnotTypePolyline:
      return new CTavroPolylineAnnot();
    case kAnnotTypeUnderline:
      return new CTavroUnderlineAnnot();
    case kAnnotTypeRectangle:
      return new CTavroRectangleAnnot(0, 0, 0, 0, 0);
    case kAnnotTypeEllipse:
      return new CTavroEllipseAnnot(0, 0, 0, 0, 0);
    case kAnnotTypeInk:
      return new CTavroInkAnnot();
    case kAnnotTypeStrikeOut:
      return new CTavroStrikeOutAnnot();
    case kAnnotTypeFreeText:
      return new CTavroFreeTextAnnot(1.0, code / 1000 == 1 ? 1 : 0, 0, 0, 0, 0);
    case kAnnotTypeStamp:
      return new CTavroStampAnnot(0, 0, 0, 0, 0);
    case kAnnotTypeFileAttach:
      return new CTavroFileAttachAnnot(0, 0, 0, 0);
    case kAnnotTypeRedact:
      return new CTavroRedactAnnot(0, 0, 0, 0);
    default:
      return nullptr;
  }
}

CTavroAnnotation* ParseAnnotXml(const char* text) {
  // Returns a new annotation that the caller owns, or null when the text does not load, the root
  // is not named exactly Annotation, or the type is unknown. The object number comes with the
  // element's data, so AddAnnot belongs after this call.
  if (!text) return nullptr;
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.LoadText(text);
  if (!doc) return nullptr;
  CTavroAnnotation* annot = nullptr;
  IXMLDOMElement* root = nullptr;
  if (SUCCEEDED(doc->get_documentElement(&root)) && root) {
    BSTR tag = nullptr;
    if (SUCCEEDED(root->get_tagName(&tag)) && tag && wcscmp(tag, L"Annotation") == 0) {
      CXMLElement e(root);
      int type = e.GetAttributeInt(L"type");
      CString version = e.GetAttribute(L"version");
      // An old polyline element is ink: the comparison is textual, so "10" is old too.
      if (type == kAnnotTypePolyline && wcscmp((LPCWSTR)version, L"2") <= 0) type = kAnnotTypeInk;
      // The class is chosen after the version check, so a polyline element of version 2 is built
      // and read as ink.
      annot = CreateAnnotOfType(type);
      if (annot) annot->ReadXml(root);
    }
    // SysFreeString accepts null, so this also covers a failed tag query. The element and the
    // document are released on every path that obtained them.
    SysFreeString(tag);
    root->Release();
  }
  doc->Release();
  return annot;
}
