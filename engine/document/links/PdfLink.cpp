/*
 * Turns an annotation dictionary into a clickable link: a rectangle, optional quadrilaterals
 * inside it and one action. The constructor reads the rectangle first, then picks the action by
 * the annotation's Subtype, and keeps the link only if that action is usable. Quadrilaterals come
 * from QuadPoints or, for a screen, from the subtitle areas of its rendition, so they are read
 * after the action. isInsideQuads then answers hit tests from the stored points.
 */
#include "engine/document/links/PdfLink.h"

#include <cstdlib>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "engine/document/links/MultimediaFile.h"
#include "engine/document/geometry/QuadGeometry.h"

namespace {

// The action of one entry of the annotation (resolved value, unresolved entry).
LinkAction* parseEntry(PdfDocument* doc, PdfDict* dict, const char* key, const PdfRef* annotRef) {
  PdfObject value, raw;
  dict->lookup(key, &value);
  dict->lookupRaw(key, &raw);
  LinkAction* action = LinkAction::parse(doc, &value, &raw, annotRef, 0);
  value.release();
  raw.release();
  return action;
}

// The action of an entry of the AA dictionary, when that entry is a dictionary.
LinkAction* parseAdditional(PdfDocument* doc, PdfObject* aa, const char* key, const PdfRef* annotRef) {
  // The value is looked up here only to test its type; parseEntry fetches it again together with
  // the unresolved entry.
  PdfObject value;
  aa->getDict()->lookup(key, &value);
  bool isDict = value.isDict();
  value.release();
  return isDict ? parseEntry(doc, aa->getDict(), key, annotRef) : nullptr;
}

bool usable(LinkAction* action) { return action && action->isOk() && action->getKind() != actionUnknown; }

// Returns the action as a rendition when it has at least one subtitle, null otherwise. The kind is
// checked before the cast, and the result still belongs to the link.
LinkRendition* renditionWithSubtitles(LinkAction* action) {
  if (!action || action->getKind() != actionRendition || !action->isOk()) return nullptr;
  LinkRendition* rendition = (LinkRendition*)action;
  return rendition->getSubtitleCount() > 0 ? rendition : nullptr;
}

}  // namespace

PdfLink::PdfLink(PdfDocument* doc, PdfDict* annotDict, int page, int refNumA, int refGenA)
    : x1(0),
      y1(0),
      x2(0),
      y2(0),
      quadCount(0),
      quads(nullptr),
      action(nullptr),
      ok(false),
      refNum(refNumA),
      refGen(refGenA) {
  // The rectangle must be known before any quadrilaterals are read, since they take their limits
  // or default coordinates from it. A bad one leaves ok false and action null.
  if (!readRect(annotDict)) return;
  PdfRef self = {refNum, refGen};
  PdfObject subtype;
  annotDict->lookup("Subtype", &subtype);
  if (subtype.isName("Link")) {
    PdfObject a, dest;
    annotDict->lookup("A", &a);
    // A takes precedence over Dest: once A is present, Dest is not read, even if A yields no
    // action.
    if (!a.isNull() && !a.isNone()) {
      action = parseEntry(doc, annotDict, "A", &self);
    } else {
      annotDict->lookup("Dest", &dest);
      if (!dest.isNull() && !dest.isNone()) action = LinkAction::parseDest(&dest);
    }
    a.release();
    dest.release();
    readLinkQuads(annotDict);
  } else if (subtype.isName("RichMedia")) {
    action = parseRichMediaAction(annotDict, &self);
  } else if (subtype.isName("Movie")) {
    PdfObject movie, a;
    annotDict->lookup("Movie", &movie);
    annotDict->lookup("A", &a);
    // An A of false switches the movie off; a missing A or any other value lets it play.
    if (movie.isDict() && !(a.isBool() && !a.getBool())) action = parseMovieAction(&movie, &self, nullptr);
    movie.release();
    a.release();
  } else if (subtype.isName("Sound")) {
    PdfObject sound;
    annotDict->lookup("Sound", &sound);
    if (sound.isStream()) action = parseSoundAction(&sound, &sound, &self);
    sound.release();
  } else if (subtype.isName("Screen")) {
    PdfObject a, aa;
    annotDict->lookup("A", &a);
    if (a.isDict()) action = parseEntry(doc, annotDict, "A", &self);
    annotDict->lookup("AA", &aa);
    // Screens play on release (U) before press (D).
    if (aa.isDict() && !action) action = parseAdditional(doc, &aa, "U", &self);
    if (aa.isDict() && !action) action = parseAdditional(doc, &aa, "D", &self);
    a.release();
    aa.release();
    // This has to follow the choice of the action, whose subtitles may supply the areas.
    readScreenQuads(annotDict, page);
  } else if (subtype.isName("FileAttachment")) {
    PdfObject fs, raw;
    annotDict->lookup("FS", &fs);
    if (fs.isDict()) {
      annotDict->lookupRaw("FS", &raw);
      MultimediaFile* file = new MultimediaFile(&fs, nullptr, &raw);
      // An attachment that only names an outside file gives no action, and its file object is
      // deleted here.
      if (file->hasEmbeddedStream())
        action = new LinkFileAttachment(file);
      else
        delete file;
    }
    fs.release();
    raw.release();
  } else if (subtype.isName("Widget")) {
    PdfObject parent, a, aa;
    annotDict->lookup("Parent", &parent);
    // A widget that has a Parent gets no action here.
    if (parent.isNull() || parent.isNone()) {
      annotDict->lookup("A", &a);
      if (a.isDict()) {
        action = parseEntry(doc, annotDict, "A", &self);
        // An unusable A is dropped at once, because the AA entries are tried only while action is
        // null.
        if (!usable(action)) {
          delete action;
          action = nullptr;
        }
      }
      annotDict->lookup("AA", &aa);
      // Buttons act on press (D) before release (U).
      if (aa.isDict() && !action) action = parseAdditional(doc, &aa, "D", &self);
      if (aa.isDict() && !action) action = parseAdditional(doc, &aa, "U", &self);
    }
    parent.release();
    a.release();
    aa.release();
  }
  subtype.release();
  // The common check for all subtypes: an action that is not ok or of unknown kind is dropped, and
  // the link stays not ok.
  if (action && !usable(action)) {
    delete action;
    action = nullptr;
  }
  if (!action) return;
  ok = true;
  if (LinkRendition* rendition = renditionWithSubtitles(action)) rendition->fillSubtitlePages(page);
}

// Makes a link from ready values and takes over the action. The corners are stored as given, so
// the caller passes them in order, lower-left first.
PdfLink::PdfLink(double x1A, double y1A, double x2A, double y2A, LinkAction* actionA)
    : x1(x1A),
      y1(y1A),
      x2(x2A),
      y2(y2A),
      quadCount(0),
      quads(nullptr),
      action(actionA),
      ok(true),
      refNum(0),
      refGen(0) {}

PdfLink::~PdfLink() {
  delete action;
  free(quads);
}

// Puts the corners in order whichever two opposite ones the file gives: [100 700 50 650] becomes
// x1 50, y1 650, x2 100, y2 700.
bool PdfLink::readRect(PdfDict* annotDict) {
  PdfObject rect;
  annotDict->lookup("Rect", &rect);
  if (!rect.isArray()) {
    rect.release();
    reportError(errSyntaxError, -1, "Annotation rectangle is wrong type");
    return false;
  }
  double v[4];
  bool good = true;
  for (int i = 0; i < 4; ++i) {
    PdfObject item;
    rect.getArray()->get(i, &item);
    if (item.isNum())
      v[i] = item.getNum();
    else
      good = false;
    item.release();
  }
  rect.release();
  // Some of v may be unset after a bad item, so the method returns before using it.
  if (!good) {
    reportError(errSyntaxError, -1, "Bad annotation rectangle");
    return false;
  }
  x1 = v[0] < v[2] ? v[0] : v[2];
  x2 = v[0] < v[2] ? v[2] : v[0];
  y1 = v[1] < v[3] ? v[1] : v[3];
  y2 = v[1] < v[3] ? v[3] : v[1];
  return true;
}

// Drops the old array and makes room for count quadrilaterals of eight doubles, at most maxQuads.
// A count of zero or less leaves the array null.
void PdfLink::setQuadCount(int count) {
  free(quads);
  quads = nullptr;
  quadCount = count > maxQuads ? maxQuads : count;
  if (quadCount > 0) quads = (double*)memAllocArray(quadCount, 8 * (int)sizeof(double));
}

void PdfLink::readLinkQuads(PdfDict* annotDict) {
  PdfObject points;
  annotDict->lookup("QuadPoints", &points);
  if (points.isArray() && points.getArray()->getLength() >= 8) {
    // Whole groups of eight only: 20 numbers give two quadrilaterals and the last four are
    // ignored.
    setQuadCount(points.getArray()->getLength() / 8);
    // Each point is kept inside the rectangle; a value that is no number takes the
    // rectangle's lower-left coordinate.
    for (int i = 0; i < quadCount * 8; ++i) {
      PdfObject item;
      points.getArray()->get(i, &item);
      bool isX = (i % 2) == 0;
      double lo = isX ? x1 : y1, hi = isX ? x2 : y2;
      double v = item.isNum() ? item.getNum() : lo;
      // Written as a negation so that a NaN also becomes the lower limit. In a rectangle from x 50
      // to 100, an x of 120 becomes 100 and one of 30 becomes 50.
      if (!(v >= lo)) v = lo;
      if (v > hi) v = hi;
      quads[i] = v;
      item.release();
    }
  }
  points.release();
}

void PdfLink::readScreenQuads(PdfDict* annotDict, int page) {
  // The subtitle areas of this page are the clickable parts of a screen whose rendition has
  // them; their points are in counter-clockwise order P2, P3, P1, P0 of each group of four.
  if (LinkRendition* rendition = renditionWithSubtitles(action)) {
    // Pages have to be filled in before the loops below, which pick the entries by comparing their
    // page with this one.
    rendition->fillSubtitlePages(page);
    long long sum = 0;
    for (int i = 0; i < rendition->getSubtitleCount(); ++i) {
      MediaSubtitleInfo* entry = rendition->getSubtitle(i);
      if (entry->page == page && entry->pointCount >= 4) sum += entry->pointCount;
    }
    if (sum >= 4) {
      setQuadCount((int)(sum / 4 > maxQuads ? maxQuads : sum / 4));
      int q = 0;
      for (int i = 0; i < rendition->getSubtitleCount(); ++i) {
        MediaSubtitleInfo* entry = rendition->getSubtitle(i);
        if (entry->page != page || entry->pointCount < 4) continue;
        for (int g = 0; g + 4 <= entry->pointCount && q < quadCount; g += 4, ++q) {
          const double* p = entry->points + 2 * g;
          // Stored top-left, top-right, bottom-left, bottom-right, the points (0,10), (10,10),
          // (0,0), (10,0) come out as (0,0), (10,0), (10,10), (0,10), the counter-clockwise order
          // that isInsideQuads needs.
          const int order[4] = {2, 3, 1, 0};
          for (int k = 0; k < 4; ++k) {
            quads[8 * q + 2 * k] = p[2 * order[k]];
            quads[8 * q + 2 * k + 1] = p[2 * order[k] + 1];
          }
        }
      }
      return;
    }
  }
  // Reached only when no subtitle area belongs to this page; the annotation's own QuadPoints then
  // serve. Unlike those of links, they are reordered and not limited to the rectangle.
  PdfObject points;
  annotDict->lookup("QuadPoints", &points);
  if (points.isArray() && points.getArray()->getLength() >= 8) {
    setQuadCount(points.getArray()->getLength() / 8);
    for (int q = 0; q < quadCount; ++q) {
      double p[8];
      for (int i = 0; i < 8; ++i) {
        PdfObject item;
        points.getArray()->get(8 * q + i, &item);
        // As for links, a value that is no number takes the rectangle's lower-left coordinate.
        p[i] = item.isNum() ? item.getNum() : (i % 2 == 0 ? x1 : y1);
        item.release();
      }
      const int order[4] = {2, 3, 1, 0};
      for (int k = 0; k < 4; ++k) {
        quads[8 * q + 2 * k] = p[2 * order[k]];
        quads[8 * q + 2 * k + 1] = p[2 * order[k] + 1];
      }
    }
  }
  points.release();
}

// Without quadrilaterals the answer is true, and the rectangle itself is not tested here, so that
// check is left to the caller. Otherwise one quadrilateral containing the point is enough.
bool PdfLink::isInsideQuads(double x, double y) const {
  if (quadCount == 0 || !quads) return true;
  for (int q = 0; q < quadCount; ++q) {
    const double* p = quads + 8 * q;
    bool inside = true;
    for (int e = 0; e < 4 && inside; ++e) {
      // The last edge runs from point 3 back to point 0. In the square (0,0), (10,0), (10,10),
      // (0,10), the point (5,5) is left of all four edges, while (15,5) fails at the second one
      // and ends the loop.
      int f = (e + 1) % 4;
      inside = PointSideOfSegment(p[2 * e], p[2 * e + 1], p[2 * f], p[2 * f + 1], x, y) != 0;
    }
    if (inside) return true;
  }
  return false;
}
