/*
 * Turns an annotation of the editor's locked page into a plain record, and gathers its replies
 * into a tree. ReadPdfAnnotRecord filters on flags and subtype, then fills the record in stages
 * under the document lock. Later stages rest on earlier ones: the class picks the geometry, while
 * drag role, toggle layer and icons decide whether the viewer draws the annotation. The document
 * lock is dropped and retaken around page changes and image size queries. Linked lists, mouse-over
 * actions, play settings and the removed mark are also written back to the engine annotation.
 */
#include "annotations/AnnotLoadRules.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <set>

#include "annotations/AnnotDates.h"
#include "annotations/AnnotKeyReaders.h"
#include "annotations/AnnotTexts.h"
#include "annotations/AnnotationCore.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefEntry.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "engine/document/links/MultimediaFile.h"
#include "engine/document/links/Rendition.h"

namespace kv::annot {

namespace {

// Points of one path kept at most: far more than any real stroke, and a bound on what a
// hostile /InkList or /QuadPoints can make the loader allocate.
const int kMaxPathPoints = 1 << 20;
// Ink strokes kept at most.
const int kMaxPaths = 4096;
// Reply chains followed at most this deep.
const int kMaxReplyDepth = 64;

// The document lock of the loader's steps, released around the calls that must not run under
// it and taken again after.
class DocumentLock {
public:
  // Locks at once, which is why held starts out true. A null document turns locking and unlocking
  // into no-ops.
  explicit DocumentLock(PdfDocument* doc) : doc(doc) {
    if (doc) doc->lock();
  }
  ~DocumentLock() {
    if (doc && held) doc->unlock();
  }
  // May be called twice or before the destructor: held goes false here, so the lock is given back
  // once per take.
  void release() {
    if (doc && held) doc->unlock();
    held = false;
  }
  void take() {
    if (doc && !held) doc->lock();
    held = true;
  }

private:
  PdfDocument* doc;
  bool held = true;
};

// Packs red into the low byte, green above it and blue on top. For (1, 0.5, 0) the bytes are 255,
// 128 and 0, which gives 0x0080FF.
int32_t colorRef(double r, double g, double b) {
  return ColorByte(r) | (ColorByte(g) << 8) | (ColorByte(b) << 16);
}

// A missing key and a value that is no string both give an empty text, so callers cannot tell the
// two apart.
std::wstring textEntry(PdfDict* dict, const char* key) {
  ScopedObject v;
  dict->lookup(key, &v);
  return v.isString() ? PdfTextToWide(v.getString()) : std::wstring();
}

bool dateEntry(PdfDict* dict, const char* key, int64_t* out) {
  ScopedObject v;
  dict->lookup(key, &v);
  if (!v.isString()) return false;
  // A parse result of 0 counts as no date. On every false return *out keeps its old value, which
  // lets readReplies try two keys with the same variable.
  int64_t t = ParsePdfDate(v.getString());
  if (t == 0) return false;
  *out = t;
  return true;
}

// The points of a path, bounded.
std::vector<double> pathPoints(PdfAnnot* a, PdfDict* dict, int path) {
  // The first call has no buffer and only asks for the count; the second fills x, y pairs, hence
  // two doubles per point.
  int n = a->getPathPoints(dict, path, nullptr);
  // A path over the limit yields no points at all; it is not cut down to the limit.
  if (n <= 0 || n > kMaxPathPoints) return {};
  std::vector<double> points(2 * (size_t)n);
  int got = a->getPathPoints(dict, path, points.data());
  // If the second call reports another count, the result is clamped to what was allocated: with n
  // = 5, a count of 3 leaves 6 doubles and a negative one leaves none.
  if (got != n) points.resize(2 * (size_t)std::max(0, std::min(got, n)));
  return points;
}

// Exact, case-sensitive match. A subtype that is not in the table, such as Screen, becomes
// kAnnotTypeOther, and readClassGeometry then reads no geometry for it.
int typeOfSubtype(const std::string& s) {
  static const struct {
    const char* name;
    int type;
  } table[] = {{"Square", kAnnotTypeRectangle},
               {"Circle", kAnnotTypeEllipse},
               {"Text", kAnnotTypeStickyNote},
               {"Line", kAnnotTypeLine},
               {"Ink", kAnnotTypeInk},
               {"Highlight", kAnnotTypeHighlight},
               {"Underline", kAnnotTypeUnderline},
               {"StrikeOut", kAnnotTypeStrikeOut},
               {"FreeText", kAnnotTypeFreeText},
               {"Stamp", kAnnotTypeStamp},
               {"FileAttachment", kAnnotTypeFileAttach},
               {"Redact", kAnnotTypeRedact}};
  for (const auto& entry : table)
    if (s == entry.name) return entry.type;
  return kAnnotTypeOther;
}

// Whether the media action's rendition carries a play section of its own (a start, an end or a
// duration): such an action plays in time and is no animated poster.
bool mediaActionHasTiming(LinkAction* action) {
  // The kind has to be checked before the cast, because static_cast does not verify that the
  // action really is a rendition.
  if (!action || action->getKind() != actionRendition) return false;
  Rendition* r = static_cast<LinkRendition*>(action)->getRendition();
  return r && (r->clipBegin > 0 || r->clipEnd > 0 || r->duration > 0);
}

// The first two types must match completely, while the image types are searched as substrings, so
// a content type with parameters after "image/gif" still counts.
bool animatedContentType(LinkMedia* media) {
  MultimediaFile* file = media->getMediaFile();
  const ByteString* type = file ? file->getContentType() : nullptr;
  if (!type || !type->data) return false;
  std::string t(type->data, (size_t)type->length);
  return t == "application/vnd.tavro.zip-slideshow" || t == "application/vnd.tavro.zip-animation" ||
         t.find("image/gif") != std::string::npos || t.find("image/png") != std::string::npos;
}

// The page of a rendition's first subtitle entry, 0 when it names none.
int firstSubtitlePage(PdfDocument* doc, LinkAction* action) {
  if (GetMediaSubtitleCount(action) <= 0) return 0;
  MediaSubtitleInfo* first = LinkAction::GetSubtitle(action, 0);
  if (!first) return 0;
  // The entry names its page by reference; the page filled in from the annotation that
  // shows it only stands in when it names none.
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  if (catalog && first->pageRefNum > 0) {
    // A reference that leads to no page falls through to the page number stored in the entry.
    int page = catalog->findPage(first->pageRefNum, first->pageRefGen);
    if (page > 0) return page;
  }
  return first->page > 0 ? first->page : 0;
}

// The settings of a Screen on another page that plays the same rendition, copied into
// settings; false when the page has none. The caller holds the page lock of `page` and no
// document lock; the page lock is moved to `other` and back.
bool copySharedSettings(CPDFAnnotEditor* editor, int page, int other, LinkRendition* action,
                        MediaPlaySettings* settings) {
  bool found = false;
  editor->UnlockPage();
  if (editor->LockPage(other) >= 0) {
    for (int i = 0; i < editor->GetAnnotCount() && !found; ++i) {
      LinkAction* main = editor->GetAnnotAction(i, "/");
      if (!main || main == action || main->getKind() != actionRendition) continue;
      auto* rendition = static_cast<LinkRendition*>(main);
      // Sharing means the same rendition object, by number and generation. Renditions without a
      // positive number are passed over, since two of them would otherwise compare as equal.
      if (rendition->getRenditionNum() <= 0 || rendition->getRenditionNum() != action->getRenditionNum() ||
          rendition->getRenditionGen() != action->getRenditionGen())
        continue;
      // A matching rendition without play parameters does not end the search; a later annotation
      // on that page can still supply the settings.
      if (MediaPlayParams* params = rendition->getPlayParams()) {
        CopyMediaPlayKeys(params->settings, settings);
        found = true;
      }
    }
    editor->UnlockPage();
  }
  // Runs whether or not the other page could be locked, so the caller gets its own page lock back
  // on both paths.
  editor->LockPage(page);
  return found;
}

// The action must be a rendition, which readMediaAnnot has checked before it calls this. The
// rendition itself is asked first, then each subtitle entry until one names an animation.
bool renditionHasMouseOverAnimation(LinkAction* action) {
  Rendition* r = static_cast<LinkRendition*>(action)->getRendition();
  if (r && r->mouseOverAnimationNum > 0) return true;
  int count = GetMediaSubtitleCount(action);
  for (int i = 0; i < count; ++i) {
    MediaSubtitleInfo* info = LinkAction::GetSubtitle(action, i);
    if (info && info->mouseOverAnimationNum > 0) return true;
  }
  return false;
}

// The three linked lists and their durations into the engine annotation; the lists read.
void readLinkedLists(CPDFAnnotEditor* editor, PdfAnnot* a, PdfDict* dict, std::vector<int> lists[3],
                     int durations[3]) {
  // Kind 0 ends up as the record's concurrent list, kind 1 as its next list, and the first entry
  // of kind 2 is the target of the mouse-over actions.
  for (int kind = 0; kind < 3; ++kind) {
    lists[kind].clear();
    int count = editor->GetLinkedAnnots(a, dict, nullptr, 0, kind);
    if (count > 0 && count <= PdfArray::maxParsedLength) {
      std::vector<int> nums((size_t)count);
      // The list is taken only if the filling call returns the count that was announced; otherwise
      // it stays empty, as it does when it is longer than maxParsedLength.
      if (editor->GetLinkedAnnots(a, dict, nums.data(), count, kind) == count) {
        std::vector<ByteString*> texts;
        // Object numbers are stored as decimal text, 42 as "42". ReadPdfAnnotRecord turns them
        // back with atoi for media annotations. The strings made here are deleted right after the
        // call.
        for (int n : nums) texts.push_back(ByteString::format("{0:d}", n));
        a->setStringList(kind, texts.data(), count);
        for (ByteString* t : texts) delete t;
        lists[kind] = nums;
      }
    }
    // The duration is stored even when the list of its kind is empty or was refused.
    durations[kind] = editor->GetLinkedAnnotsDuration(dict, kind);
    a->setListValue(kind, durations[kind]);
  }
}

// Mouse-over play and stop of the first listed annotation, put in front of the actions of
// the same triggers.
void addMouseOverActions(PdfDocument* doc, PdfAnnot* a, int target) {
  if (!a->actions || target <= 0) return;
  CrossRefEntry* entry = doc->getXRef()->getEntry(target);
  // A free cross-reference entry names no object, so there would be nothing to play.
  if (!entry || entry->type == xrefEntryFree) return;
  // Objects kept in an object stream have generation 0 by definition; only the other entries carry
  // a generation of their own.
  int gen = entry->type == xrefEntryCompressed ? 0 : entry->gen;
  // E and X are the PDF triggers for the pointer entering and leaving the annotation's area, so
  // playing starts on the one and stops on the other.
  a->actions->add(new ByteString("E"), new LinkMediaExecute(new ByteString("tavro_play_annot"), target, gen));
  a->actions->add(new ByteString("X"), new LinkMediaExecute(new ByteString("tavro_stop_annot"), target, gen));
}

// Step for Link and Screen annotations; true when the annotation is kept (a poster role).
// The document lock is held on entry and on return.
bool readMediaAnnot(CPDFAnnotEditor* editor, int index, PdfAnnot* a, PdfDict* dict, DocumentLock* lock,
                    int* dragKind, int* posterImage) {
  PdfDocument* doc = editor->GetDocument();
  std::vector<int> lists[3];
  int durations[3];
  // This comes before any return, so a Link or a Screen that is not kept still gets its lists and
  // mouse-over actions.
  readLinkedLists(editor, a, dict, lists, durations);
  if (!lists[2].empty()) addMouseOverActions(doc, a, lists[2][0]);
  LinkAction* main = a->isSubtype("Screen") ? a->getAction("/") : nullptr;
  // A Link has no main action here and leaves at this point, so only a Screen with a rendition can
  // be kept.
  if (!main || main->getKind() != actionRendition) return false;
  auto* rendition = static_cast<LinkRendition*>(main);
  MediaPlayParams* params = rendition->getPlayParams();
  if (!params) return false;
  bool kept = false;
  int windowType = rendition->getWindowType();
  if (windowType == 3 && !mediaActionHasTiming(main)) {
    *posterImage = editor->GetWidgetImage(dict);
    // The image number stays in *posterImage even when the content type is not an animated one;
    // ReadMediaPlayKeys below and the icon step of ReadPdfAnnotRecord both use it.
    if (*posterImage > 0 && animatedContentType(rendition)) {
      *dragKind = kDragDropMedia;
      kept = true;
    }
  }
  // A reference into the engine's own play parameters: whatever is copied or read below is stored
  // there, even if the function then returns false.
  MediaPlaySettings& s = params->settings;
  int page = editor->GetCurrentPage();
  int other = firstSubtitlePage(doc, main);
  bool copied = false;
  if (other > 0 && other != page) {
    // The page lock comes before the document lock: leave the document lock while the page
    // lock moves to the other page and back.
    lock->release();
    copied = copySharedSettings(editor, page, other, rendition, &s);
    lock->take();
  }
  // The annotation's own keys are read only when no other page supplied settings; copied settings
  // are not overlaid with them.
  if (!copied) {
    Rendition* r = rendition->getRendition();
    bool withController = windowType == 2 && r && r->showControls;
    ReadMediaPlayKeys(dict, *posterImage > 0, withController, &s);
    SetPlayFlag(&s, kPlayHasMouseOverAnimation, renditionHasMouseOverAnimation(main));
  }
  // The flag is tested on the settings as copied or read above, so this has to come last. A role
  // found earlier is not replaced.
  if (*dragKind == kDragDropNone && PlayFlag(s, kPlayTogglePoster)) {
    *dragKind = kDragDropTogglePoster;
    kept = true;
  }
  (void)index;
  return kept;
}

// The icon images of a viewer-drawn Screen or a program Stamp. The document lock is held on
// entry and on return, released while the sizes are asked.
void readPosterImages(CPDFAnnotEditor* editor, int index, PdfDict* dict, int posterImage,
                      AnnotImageSizes* sizes, DocumentLock* lock, PdfAnnotRecord* r) {
  // Rotated annotations get no icon images, nor do those whose scale mode is 0.
  if (editor->GetRotation(index) != 0) return;
  int scaleMode = ReadPosterScaleMode(dict);
  if (scaleMode == 0) return;
  // The image found by readMediaAnnot goes before the "I" entry. For annotations that are no media
  // the number is still -1, so they use "I".
  int normal = posterImage > 0 ? posterImage : ReadIconImage(dict, "I");
  int rollover = ReadIconImage(dict, "I1");
  if (normal <= 0 && rollover <= 0) return;
  auto info = std::make_unique<PosterImageInfo>();
  info->scaleMode = scaleMode;
  lock->release();
  int w, h, bits;
  // The sizes are used only after a successful query with positive width and height. Each icon is
  // judged alone, so one bad image does not cost the other. A null sizes fails both tests.
  if (sizes && normal > 0 && sizes->GetImageInfo(normal, &w, &h, &bits) && w > 0 && h > 0) {
    info->normalImage = normal;
    info->normalWidth = w, info->normalHeight = h, info->normalBits = bits;
  }
  if (sizes && rollover > 0 && sizes->GetImageInfo(rollover, &w, &h, &bits) && w > 0 && h > 0) {
    info->rolloverImage = rollover;
    info->rolloverWidth = w, info->rolloverHeight = h, info->rolloverBits = bits;
  }
  lock->take();
  if (info->normalImage <= 0 && info->rolloverImage <= 0) return;
  // A toggle-layer stamp passes to the viewer only once at least one icon proved usable; without
  // one the engine goes on drawing it. Icons of an annotation that the viewer does not draw are
  // discarded.
  if (r->typeCode == kAnnotTypeStamp && r->toggleLayer) r->viewerDrawn = 1;
  if (r->viewerDrawn) r->posterImages = std::move(info);
}

void readClassGeometry(PdfAnnot* a, PdfDict* dict, PdfAnnotRecord* r) {
  auto inner = [&] {
    r->hasInnerRect = a->getGeometryBounds(dict, &r->innerRect[0], &r->innerRect[1], &r->innerRect[2],
                                           &r->innerRect[3]) != 0;
  };
  switch (r->typeCode) {
    case kAnnotTypeRectangle:
    case kAnnotTypeEllipse:
    case kAnnotTypeStamp:
      inner();
      break;
    case kAnnotTypeLine: {
      std::vector<double> p = pathPoints(a, dict, 0);
      // Two points make four doubles, exactly the size of r->line. Further points are ignored, and
      // with fewer hasLine stays false.
      if (p.size() >= 4) {
        r->hasLine = true;
        memcpy(r->line, p.data(), sizeof r->line);
      }
      ScopedObject le, n0, n1;
      dict->lookup("LE", &le);
      if (le.isArray() && le.getArray()->getLength() == 2) {
        le.getArray()->get(0, &n0);
        le.getArray()->get(1, &n1);
        // The endings are taken as a pair: unless both are names, both stay empty.
        if (n0.isName() && n1.isName()) {
          // The cast through unsigned char keeps bytes from 0x80 up from being sign-extended, so
          // 0xE9 becomes U+00E9.
          for (const char* c = n0.getName(); *c; ++c) r->startEnding += (wchar_t)(unsigned char)*c;
          for (const char* c = n1.getName(); *c; ++c) r->endEnding += (wchar_t)(unsigned char)*c;
        }
      }
      break;
    }
    case kAnnotTypeInk: {
      int paths = std::min(a->getPathCount(dict), kMaxPaths);
      for (int i = 0; i < paths; ++i) {
        std::vector<double> p = pathPoints(a, dict, i);
        // Empty strokes are left out, so a position in inkPaths need not equal the engine's path
        // number.
        if (!p.empty()) r->inkPaths.push_back(std::move(p));
      }
      break;
    }
    case kAnnotTypeHighlight:
    case kAnnotTypeUnderline:
    case kAnnotTypeStrikeOut: {
      std::vector<double> p = pathPoints(a, dict, 0);
      // A quad takes four corners of two coordinates, eight doubles. An incomplete rest is
      // dropped: 20 doubles give 2 quads.
      size_t quads = p.size() / 8;
      for (size_t q = 0; q < quads; ++q) {
        const double* c = &p[q * 8];
        // Corners in /QuadPoints order: upper left, upper right, lower left, lower right.
        double p0x = c[0], p0y = c[1], p1x = c[2], p1y = c[3], p2x = c[4], p2y = c[5], p3x = c[6], p3y = c[7];
        // The origin is the lower left corner, v runs to the upper left and h to the lower right.
        // Corners (10,30), (60,30), (10,20), (60,20) give {10, 20, 0, 10, 50, 0}. The upper right
        // corner is not stored, as origin + v + h stands for it.
        r->quads.push_back({p2x, p2y, p0x - p2x, p0y - p2y, p3x - p2x, p3y - p2y});
        // The underline runs at a tenth of the height and the strike-out at half of it. In a quad
        // from y 20 to y 30 that is y 21 and y 25. Both sides are computed separately, so the line
        // follows a slanted quad.
        if (r->typeCode == kAnnotTypeUnderline)
          r->markLines.push_back({p2x + 0.1 * (p0x - p2x), p2y + 0.1 * (p0y - p2y), p3x + 0.1 * (p1x - p3x),
                                  p3y + 0.1 * (p1y - p3y)});
        else if (r->typeCode == kAnnotTypeStrikeOut)
          r->markLines.push_back(
              {(p0x + p2x) * 0.5, (p0y + p2y) * 0.5, (p1x + p3x) * 0.5, (p1y + p3y) * 0.5});
      }
      break;
    }
    case kAnnotTypeFreeText: {
      std::string it;
      // Both spellings are accepted; CreatePdfAnnot writes the second one.
      r->typewriter = KeyName(dict, "IT", &it) && (it == "FreeTextTypewriter" || it == "FreeTextTypeWriter");
      inner();
      double cr, cg, cb;
      if (a->getTextColor(dict, &cr, &cg, &cb)) {
        r->textColor = colorRef(cr, cg, cb);
        r->textColorRead = true;
      }
      double size = a->getFontSize(dict);
      // A zero, negative or non-finite size leaves the record's 0.
      if (size > 0 && std::isfinite(size)) r->fontSize = size;
      // The name is a new string that has to be deleted here, also when it carries no data.
      if (ByteString* name = a->getFontName(dict)) {
        if (name->data) r->fontName.assign(name->data, (size_t)name->length);
        delete name;
      }
      break;
    }
    case kAnnotTypeRedact:
      r->overlayText = textEntry(dict, "OverlayText");
      break;
    default:
      break;
  }
  if (r->typeCode == kAnnotTypeStamp) {
    // The sticker flag takes precedence, so the /Name entry of such a stamp is not looked at.
    if (r->flags & annotFlagStickerStamp) {
      r->imageName = L"Tavro_Sticker_Stamp";
    } else {
      r->imageName = KeyNameWide(dict, "Name");
    }
  }
}

}  // namespace

AnnotLoadMode LoadModeOfText(const std::string& mode) {
  if (mode == "ZADIRIDIZ_ORODAR") return kLoadPlayer;
  if (mode == "TAVROBOOK_CLEAR") return kLoadClear;
  return kLoadNeither;
}

// Page 3 of 10 gives 3 to 3, and page 0 or 11 gives 1 to 10. An empty document gives 1 to 0, so a
// loop from first to last does nothing.
void LoadPageRange(int page, int pageCount, int* first, int* last) {
  if (page >= 1 && page <= pageCount) {
    *first = *last = page;
  } else {
    *first = 1;
    *last = pageCount;
  }
}

int ColorByte(double c) {
  // Written as a negated comparison because every comparison with NaN is false; NaN therefore ends
  // up as 0 together with the negatives.
  if (!(c > 0)) return 0;
  if (c >= 1) return 255;
  // Adding 0.5 before the cut rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
  return (int)(c * 255 + 0.5);
}

int PointsToPixels(double points, double dpi) {
  // There are 72 points to an inch. 100 points at 96 dpi are 133.33, plus 0.5 is 133.83, cut to
  // 133.
  double v = points * dpi / 72 + 0.5;
  if (!(v > 0)) return 0;
  // The cap is tested while the value is still a double, since converting one that does not fit an
  // int is undefined.
  return v >= 32767 ? 32767 : (int)v;
}

void PopupSizeFromRect(double x0, double y0, double x1, double y1, int* width, int* height) {
  // A rectangle of 200 by 100 points gives 200 by 120, and a width of 5000 gives 4096. Swapped
  // corners make a negative length and so get the minimum.
  auto side = [](double length, int least) {
    if (!(length >= least)) return least;  // NaN, negative, small
    return length >= kMaxPopupPixels ? kMaxPopupPixels : (int)length;
  };
  *width = side(x1 - x0, 150);
  *height = side(y1 - y0, 120);
}

// On false, out may already be partly filled and must not be used. The stored lists and actions of
// a media annotation remain in that case.
bool ReadPdfAnnotRecord(CPDFAnnotEditor* editor, int index, AnnotLoadMode mode, AnnotImageSizes* sizes,
                        PdfAnnotRecord* out) {
  PdfAnnot* a = editor->GetAnnot(index);
  PdfDocument* doc = editor->GetDocument();
  if (!a || !doc) return false;
  PdfAnnotRecord& r = *out;
  // Starts from a fresh record, so a caller can pass the same one for several annotations without
  // old fields showing through.
  r = PdfAnnotRecord();
  r.flags = (uint32_t)a->flags;
  // 1. Pop-ups and replies, annotations without a subtype.
  if ((r.flags & ((uint32_t)annotFlagPopupOrReply | (uint32_t)annotFlagPlainReply)) || !a->subtype ||
      !a->subtype->data)
    return false;
  r.subtype.assign(a->subtype->data, (size_t)a->subtype->length);
  bool playerOrClear = mode == kLoadPlayer || mode == kLoadClear;
  int posterImage = -1;
  bool media = (r.flags & annotFlagPageDrawn) != 0;
  // 2. Media and link annotations: only a Link's or Screen's lists and actions, and a poster.
  if (media) {
    if (!playerOrClear || (r.subtype != "Link" && r.subtype != "Screen")) return false;
    // Lives only in this block, so the lock is free again before step 5 takes it. The dictionary
    // object is declared after it and is therefore released first, still under the lock.
    DocumentLock lock(doc);
    ScopedObject dict;
    editor->FetchAnnotDict(index, &dict);
    if (!dict.isDict()) return false;
    if (!readMediaAnnot(editor, index, a, dict.getDict(), &lock, &r.dragKind, &posterImage)) return false;
  } else if (playerOrClear) {
    // 3. Toggle layers in player and clear mode, drag-and-drop roles in player mode.
    r.toggleSwitch = (r.flags & annotFlagToggleLayer) != 0;
    // In clear mode toggle layers are recognised, but drag-and-drop roles are not looked up.
    if (mode == kLoadPlayer && (r.flags & annotFlagDragDrop)) {
      DocumentLock lock(doc);
      ScopedObject dict;
      editor->FetchAnnotDict(index, &dict);
      if (dict.isDict()) r.dragKind = ReadDragDropKind(dict.getDict());
    }
  }
  // 4. Hidden ones unless they play a role; pop-ups, links and widgets.
  if ((r.flags & kAnnotFlagHidden) && r.dragKind == kDragDropNone && !r.toggleSwitch) return false;
  if (r.subtype == "Popup" || r.subtype == "Link" || r.subtype == "Widget") return false;
  // 5. The dictionary, under the document lock to the end.
  DocumentLock lock(doc);
  ScopedObject dictObj;
  editor->FetchAnnotDict(index, &dictObj);
  if (!dictObj.isDict()) return false;
  PdfDict* dict = dictObj.getDict();
  // 6. The class.
  r.typeCode = typeOfSubtype(r.subtype);
  r.objNum = a->ref.num;
  r.rect[0] = a->xMin, r.rect[1] = a->yMin, r.rect[2] = a->xMax, r.rect[3] = a->yMax;
  bool programStamp =
      r.typeCode == kAnnotTypeStamp && mode == kLoadPlayer && (r.dragKind != kDragDropNone || r.toggleSwitch);
  // 7. Common fields.
  r.lineWidth = editor->GetBorderWidth(index);
  int style = editor->GetBorderStyle(index);
  // The editor's styles count from 1 and the record's from 0: 1 becomes 0 (solid), 2 becomes 1
  // (dashed), and 0 or less is also taken as solid.
  r.borderStyle = style > 0 ? style - 1 : 0;
  int dashes = editor->GetBorderDash(index, nullptr);
  if (dashes > 0 && dashes <= PdfArray::maxParsedLength) {
    // The second call takes no buffer size, so there must be room for the whole pattern; it is
    // shortened to kMaxDashCount only afterwards.
    std::vector<double> dash((size_t)dashes);
    editor->GetBorderDash(index, dash.data());
    dash.resize(std::min(dashes, kMaxDashCount));
    r.dash = dash;
  }
  double opacity = a->getOpacity(dict);
  // A non-finite opacity counts as fully opaque. The rest is limited to 0 to 100 and cut, not
  // rounded: 0.456 gives 45.
  double percent = std::isfinite(opacity) ? opacity * 100 : 100;
  r.opacity = percent <= 0 ? 0 : percent >= 100 ? 100 : (int)percent;
  double cr, cg, cb;
  if (a->getColor(dict, &cr, &cg, &cb)) {
    r.color = colorRef(cr, cg, cb);
    r.colorRead = true;
  } else if (programStamp) {
    r.color = -1;
    r.colorCleared = true;
  }
  if (a->getFillColor(dict, &cr, &cg, &cb)) {
    r.fillColor = colorRef(cr, cg, cb);
    r.fillRead = true;
  }
  // Needs typeCode and flags, both set above: the type picks the geometry to read, and the flags
  // decide the image name of a stamp.
  readClassGeometry(a, dict, &r);
  r.viewerDrawn = r.typeCode == kAnnotTypeStickyNote ? 1 : 0;
  // 8. Toggle layer.
  if (playerOrClear && r.toggleSwitch) {
    r.toggleLayer = std::make_unique<ToggleLayerInfo>();
    // Receives the opacity computed in step 7, so it cannot move ahead of that step.
    ReadToggleLayerInfo(dict, r.opacity, r.toggleLayer.get());
  }
  // 9. Drag-and-drop item; sources and posters are drawn by the viewer.
  if (r.dragKind != kDragDropNone) {
    r.dragDrop = std::make_unique<DragDropInfo>();
    ReadDragDropInfo(dict, r.dragKind, r.dragDrop.get());
    // Items with another drag-and-drop role are still drawn by the engine, unless they are sticky
    // notes.
    if (r.dragKind == kDragDropSource || r.dragKind == kDragDropMedia || r.dragKind == kDragDropTogglePoster)
      r.viewerDrawn = 1;
  }
  // 10. Poster icons.
  bool posterCandidate = (r.subtype == "Screen" && r.viewerDrawn) ||
                         (r.typeCode == kAnnotTypeStamp && (r.toggleLayer || r.dragDrop));
  // A colour from the file rules out icons; for a drag source a fill colour does so as well. The
  // test relies on the roles and viewerDrawn as steps 8 and 9 left them.
  if (posterCandidate && !r.colorRead && (r.dragKind != kDragDropSource || !r.fillRead))
    readPosterImages(editor, index, dict, posterImage, sizes, &lock, &r);
  // 11. Linked lists in player mode.
  if (mode == kLoadPlayer) {
    std::vector<int> lists[3];
    int durations[3] = {1, 0, 1};
    // For media annotations readMediaAnnot has already stored the lists in the engine annotation,
    // so they are taken from there.
    if (!media) {
      readLinkedLists(editor, a, dict, lists, durations);
    } else {
      for (int kind = 0; kind < 3; ++kind) {
        durations[kind] = a->listValues[kind];
        PtrList* list = a->stringLists[kind];
        for (int i = 0; list && i < list->length; ++i)
          lists[kind].push_back(atoi(((ByteString*)list->items[i])->data));
      }
    }
    r.hasLinkedLists = true;
    r.linkedDuration = durations[0];
    r.concurrentList = lists[0];
    r.nextList = lists[1];
  }
  // 12. Texts.
  r.subject = textEntry(dict, "Subj");
  r.contents = textEntry(dict, "Contents");
  r.author = textEntry(dict, "T");
  // 13. Dates: each falls back on the other.
  int64_t created = 0, changed = 0;
  bool hasCreated = dateEntry(dict, "CreationDate", &created);
  bool hasChanged = dateEntry(dict, "M", &changed);
  if (hasCreated || hasChanged) {
    // Both flags are set together, so the record has both times or neither. With only /M present,
    // the creation time equals the modification time.
    r.hasCreation = r.hasModification = true;
    r.creationTime = hasCreated ? created : changed;
    r.modificationTime = hasChanged ? changed : created;
  }
  // 14. The engine no longer draws what the viewer draws.
  if (r.viewerDrawn) editor->MarkAnnotRemoved(index);
  lock.release();
  // 15. Pop-up and name, for annotations without a program role.
  r.takesPopupAndTalk = !media && !r.toggleLayer && !r.dragDrop;
  if (r.takesPopupAndTalk) {
    int popupNum = editor->GetPopupRef(index);
    // A pop-up reference that leads to no annotation gives -1, and the record then says it has no
    // pop-up.
    int popup = popupNum > 0 ? editor->FindAnnotByRef(popupNum) : -1;
    if (popup >= 0) {
      double x0, y0, x1, y1;
      r.hasPopup = true;
      r.popupShown = editor->GetAnnotBool(popup, "Open") == 1 ? 1 : 0;
      if (editor->GetAnnotRect(popup, &x0, &y0, &x1, &y1, false)) {
        // The y axis points up on a PDF page, so the top edge is the larger y. If the rectangle
        // cannot be read, hasPopup stays true with a size of 0.
        r.popupLeft = x0, r.popupTop = y1;
        PopupSizeFromRect(x0, y0, x1, y1, &r.popupWidth, &r.popupHeight);
      }
    }
    if (ByteString* nm = editor->GetAnnotName(index)) {
      r.uniqueName = PdfTextToWide(nm);
      delete nm;
    }
  }
  return true;
}

namespace {

// chain holds the object numbers on the path from the starting annotation down to this one, not
// all the replies met so far.
void readReplies(CPDFAnnotEditor* editor, int index, int depth, std::set<int>* chain,
                 std::vector<AnnotReplyRecord>* out) {
  if (depth >= kMaxReplyDepth) return;
  int count = editor->GetReplies(index, nullptr, 0);
  if (count <= 0) return;
  std::vector<int> nums((size_t)count);
  // Uses the smaller of the two counts, so entries that the second call did not fill are not read.
  count = std::min(count, editor->GetReplies(index, nums.data(), count));
  PdfDocument* doc = editor->GetDocument();
  for (int k = 0; k < count; ++k) {
    int num = nums[(size_t)k];
    int i = editor->FindAnnotByRef(num);
    // Skips replies that are not found on the locked page and those that are their own ancestors.
    if (i < 0 || chain->count(num)) continue;
    AnnotReplyRecord reply;
    reply.objNum = num;
    if (ByteString* nm = editor->GetAnnotName(i)) {
      reply.uniqueName = PdfTextToWide(nm);
      delete nm;
    }
    {
      // The block ends the lock before the recursion, because each deeper call locks the document
      // itself.
      DocumentLock lock(doc);
      ScopedObject dict;
      editor->FetchAnnotDict(i, &dict);
      if (dict.isDict()) {
        reply.contents = textEntry(dict.getDict(), "Contents");
        reply.author = textEntry(dict.getDict(), "T");
        int64_t t = 0;
        if (dateEntry(dict.getDict(), "CreationDate", &t)) reply.date = t;
        // Read second so that /M wins; if it is missing or unreadable, the creation date stays.
        if (dateEntry(dict.getDict(), "M", &t)) reply.date = t;
      }
    }
    // Taken out again after the recursion, so only ancestors block a reply. If B answers A and A
    // answers B, the chain is {A, B} when A turns up again, and the descent stops there.
    chain->insert(num);
    readReplies(editor, i, depth + 1, chain, &reply.replies);
    chain->erase(num);
    out->push_back(std::move(reply));
  }
}

}  // namespace

void ReadReplyRecords(CPDFAnnotEditor* editor, int index, std::vector<AnnotReplyRecord>* out) {
  out->clear();
  std::set<int> chain;
  // The starting annotation belongs to the chain too, otherwise a cycle through it would list it
  // as a reply to itself.
  if (PdfAnnot* a = editor->GetAnnot(index)) chain.insert(a->ref.num);
  readReplies(editor, index, 0, &chain, out);
}

}  // namespace kv::annot
