/*
 * Parses a rendition dictionary into plain fields and supplies the hooks by which a cache shares
 * the result. reset() frees the old contents, sets the initial values and calls parse(), which
 * descends through selectors until a media rendition yields a usable clip. A media rendition is
 * read in steps: name, clip, screen parameters, play parameters, then the program's own keys. The
 * readers use the current field as the fallback, so an absent or mistyped entry leaves the value
 * as it was. parse() called by itself does not restore the initial values.
 */
#include "engine/document/links/Rendition.h"

#include <cstring>

#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/MediaClipData.h"
#include "engine/document/links/MediaSubtitleInfo.h"

namespace {

// The cache knows its items only as void*, so these adapters cast back to Rendition and go through
// the shared reference count.
void cacheAddRef(void* item) { sharedIncRefThird((Rendition*)item); }
void cacheRelease(void* item) { ReleaseSharedObject((Rendition*)item); }
int cacheCost(void*) { return (int)sizeof(Rendition); }
// The key is read from the rendition itself, so refNum and refGen must not change while it is
// cached.
PdfRef cacheGetKey(void* item) { return PdfRef{((Rendition*)item)->refNum, ((Rendition*)item)->refGen}; }
const XRefCacheItemOps renditionCacheOps = {cacheAddRef, cacheRelease, cacheCost, cacheGetKey};

// A value of another type, a real number included, gives the fallback.
int renditionInt(PdfDict* dict, const char* key, int fallback) {
  PdfObject obj;
  dict->lookup(key, &obj);
  int value = obj.isInt() ? obj.getInt() : fallback;
  obj.release();
  return value;
}

int boolEntry(PdfDict* dict, const char* key, int fallback) {
  PdfObject obj;
  dict->lookup(key, &obj);
  int value = obj.isBool() ? (obj.getBool() ? 1 : 0) : fallback;
  obj.release();
  return value;
}

// A time span dictionary (S T, T << S S V n >>): its seconds into *seconds.
bool readTimeOffset(PdfObject* span, double* seconds) {
  // *seconds is written only when the result is true; callers leave it uninitialised and must test
  // the result first.
  if (!span->isDict()) return false;
  PdfObject s, t, ts, v;
  span->getDict()->lookup("S", &s);
  bool found = false;
  if (s.isName("T")) {
    span->getDict()->lookup("T", &t);
    if (t.isDict()) {
      t.getDict()->lookup("S", &ts);
      t.getDict()->lookup("V", &v);
      if (ts.isName("S") && v.isNum()) {
        *seconds = v.getNum();
        found = true;
      }
    }
  }
  s.release();
  t.release();
  ts.release();
  v.release();
  return found;
}

// A component 0..1 as a byte, truncated after adding a half. A negative result stays negative
// (the players then show no background); values no int holds are bounded first.
int renditionColorByte(double c) {
  // 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes 255.5, cut to 255. A slightly negative component
  // such as -0.001 gives 0.245 and so 0.
  double v = c * 255 + 0.5;
  // Only NaN differs from itself; it gets -1, the value of a colour that was not given.
  if (!(v == v)) return -1;
  // Converting a double outside the range of int is undefined, hence the limits before the cast.
  if (v > 1e9) v = 1e9;
  if (v < -1e9) v = -1e9;
  return (int)v;
}

}  // namespace

// The cache hangs on the cross-reference table, so renditions are shared within one table; without
// a table there is no cache and the answer is null.
void* Rendition::cacheOf(CrossRefTable* xref) {
  if (!xref) return nullptr;
  return XRefObjectCache::installOnce(&xref->renditionCache, &renditionCacheOps);
}

Rendition::Rendition(int refNumA, int refGenA)
    : refNum(refNumA), refGen(refGenA), clip(nullptr), name(nullptr), title(nullptr), subtitles(nullptr) {
  // The initialisers above must null the owned pointers first, because reset() begins with
  // clear(), which deletes them.
  reset(nullptr);
}

Rendition::~Rendition() { clear(); }

// Each pointer is nulled after its delete, so clear() can run again, from reset() or the
// destructor, without freeing twice.
void Rendition::clear() {
  delete clip;
  clip = nullptr;
  delete name;
  name = nullptr;
  delete title;
  title = nullptr;
  if (subtitles) {
    for (MediaSubtitleInfo* entry : *subtitles) delete entry;
    delete subtitles;
    subtitles = nullptr;
  }
}

bool Rendition::isOk() const { return clip && clip->isOk(); }

int Rendition::reset(PdfDict* dict) {
  clear();
  windowType = 3;
  // These must start at zero, because readClip() adds the offsets of each clip section to them.
  clipBegin = clipEnd = 0;
  // -1 means that no colour was given; a black background would be 0 0 0.
  bgRed = bgGreen = bgBlue = -1;
  floatPosition = 4;
  floatWidth = 100;
  floatHeight = 20;
  titleBar = 1;
  relativeTo = 0;
  resize = 0;
  userClose = 1;
  volume = 100;
  showControls = 0;
  duration = 0;
  autoPlay = 1;
  repeatCount = 1.0;
  animationNum = animationGen = 0;
  animationDuration = 1;
  completeAnimationNum = completeAnimationGen = 0;
  completeAnimationDuration = 1;
  mouseOverAnimationNum = mouseOverAnimationGen = 0;
  mouseOverAnimationDuration = 1;
  return dict ? parse(dict) : 1;
}

int Rendition::parse(PdfDict* dict) {
  // One counter is passed down by pointer, so the selectors at every level draw on the same 256
  // dictionaries.
  int budget = maxRenditionDicts;
  return parseLevel(dict, 0, &budget);
}

int Rendition::parseLevel(PdfDict* dict, int depth, int* budget) {
  if (--*budget < 0) return isOk() ? 1 : 0;
  PdfObject s;
  dict->lookup("S", &s);
  if (s.isName("SR")) {
    s.release();
    // A selector: the first of its renditions that parses with a usable clip is the one.
    PdfObject list;
    dict->lookup("R", &list);
    // The outermost selector has depth 0, so selectors at depths 0 to 15 are followed, while the
    // list of one at depth 16 is not read.
    if (list.isArray() && depth < maxSelectorDepth) {
      // The budget is tested before each item, so even a very long R array stops being read once
      // it is used up.
      for (int i = 0; i < list.getArray()->getLength() && *budget > 0; ++i) {
        PdfObject item;
        list.getArray()->get(i, &item);
        int result = item.isDict() ? parseLevel(item.getDict(), depth + 1, budget) : 0;
        item.release();
        if (result) {
          list.release();
          return result;
        }
      }
    }
    list.release();
    return isOk() ? 1 : 0;
  }
  bool media = s.isName("MR");
  s.release();
  // A dictionary with another S, or with none, changes nothing; the answer then depends on the
  // clip already held.
  if (media) readMediaRendition(dict);
  return isOk() ? 1 : 0;
}

void Rendition::readMediaRendition(PdfDict* dict) {
  PdfObject obj;
  dict->lookup("N", &obj);
  if (obj.isString()) {
    delete name;
    // The string belongs to obj and goes with its release, so the rendition keeps a copy.
    name = obj.getString()->copy();
  }
  obj.release();
  readClip(dict);
  readScreenParams(dict);
  readPlayParams(dict);
  readProgramKeys(dict);
}

void Rendition::readClip(PdfDict* dict) {
  PdfObject clipDict, clipRef;
  dict->lookup("C", &clipDict);
  if (!clipDict.isDict()) {
    clipDict.release();
    return;
  }
  // The resolved dictionary no longer shows which object it came from, so the raw entry is carried
  // beside it for MediaClipData.
  dict->lookupRaw("C", &clipRef);
  // Clip sections nest their data in D; each adds its begin and end offsets. The walk is
  // bounded: a section whose D leads back to itself would otherwise never end.
  for (int level = 0; level < 64; ++level) {
    PdfObject s;
    clipDict.getDict()->lookup("S", &s);
    if (s.isName("MCD")) {
      s.release();
      // An earlier candidate of a selector may have left a clip that was not usable.
      delete clip;
      clip = new MediaClipData(&clipDict, &clipRef);
      break;
    }
    bool section = s.isName("MCS");
    s.release();
    if (!section) break;
    PdfObject be;
    clipDict.getDict()->lookup("BE", &be);
    if (be.isDict()) {
      PdfObject span;
      double seconds;
      be.getDict()->lookup("E", &span);
      if (readTimeOffset(&span, &seconds)) clipEnd = clipEnd + clipBegin + seconds;
      span.release();
      be.getDict()->lookup("B", &span);
      // The begin offsets of nested sections add up: 10 seconds outside and 5 inside start the
      // clip at 15.
      if (readTimeOffset(&span, &seconds)) clipBegin = clipBegin + seconds;
      span.release();
    }
    be.release();
    PdfObject data, dataRef;
    clipDict.getDict()->lookup("D", &data);
    // A section without data dictionary ends the descent: there is no clip then.
    if (!data.isDict()) {
      data.release();
      break;
    }
    clipDict.getDict()->lookupRaw("D", &dataRef);
    // The old pair is released before it is overwritten. data and dataRef are not released here,
    // since clipDict and clipRef now stand for them and are released on the next turn or after the
    // loop.
    clipDict.release();
    clipRef.release();
    clipDict = data;
    clipRef = dataRef;
  }
  clipDict.release();
  clipRef.release();
}

void Rendition::readScreenParams(PdfDict* dict) {
  PdfObject sp, be;
  dict->lookup("SP", &sp);
  if (sp.isDict()) sp.getDict()->lookup("BE", &be);
  if (be.isDict()) {
    PdfDict* d = be.getDict();
    // Read before F, because the floating-window entries count only for type 0 and the initial
    // type is 3.
    windowType = renditionInt(d, "W", windowType);
    PdfObject b;
    d->lookup("B", &b);
    // Only an array of exactly three is used; a component that is not a number keeps its -1 while
    // the others are set.
    if (b.isArray() && b.getArray()->getLength() == 3) {
      int* out[3] = {&bgRed, &bgGreen, &bgBlue};
      for (int i = 0; i < 3; ++i) {
        PdfObject c;
        b.getArray()->get(i, &c);
        if (c.isNum()) *out[i] = renditionColorByte(c.getNum());
        c.release();
      }
    }
    b.release();
    PdfObject f;
    d->lookup("F", &f);
    if (windowType == 0 && f.isDict()) readFloatingWindow(f.getDict());
    f.release();
  }
  be.release();
  sp.release();
}

void Rendition::readFloatingWindow(PdfDict* window) {
  PdfObject size;
  window->lookup("D", &size);
  if (size.isArray() && size.getArray()->getLength() == 2) {
    PdfObject w, h;
    size.getArray()->get(0, &w);
    size.getArray()->get(1, &h);
    // Width and height are taken separately: with [300 (x)] the width becomes 300 and the height
    // keeps its initial 20.
    if (w.isInt()) floatWidth = w.getInt();
    if (h.isInt()) floatHeight = h.getInt();
    w.release();
    h.release();
  }
  size.release();
  floatPosition = renditionInt(window, "P", floatPosition);
  titleBar = boolEntry(window, "T", titleBar);
  relativeTo = renditionInt(window, "RT", relativeTo);
  resize = renditionInt(window, "R", resize);
  // UC and TT are read only for a window with a title bar; otherwise userClose and title keep what
  // they had.
  if (!titleBar) return;
  userClose = boolEntry(window, "UC", userClose);
  PdfObject tt;
  window->lookup("TT", &tt);
  ByteString* language = gEngineSettings ? gEngineSettings->getPreferredLanguage() : nullptr;
  ByteString* chosen = chooseWindowTitle(&tt, language);
  // The language string is this method's to free; without settings it is null, and deleting null
  // does nothing.
  delete language;
  if (chosen) {
    delete title;
    title = chosen;
  }
  tt.release();
}

ByteString* chooseWindowTitle(PdfObject* tt, const ByteString* language) {
  if (!tt->isArray() || tt->getArray()->getLength() < 2) return nullptr;
  std::vector<ByteString*> texts;
  for (int i = 0; i < tt->getArray()->getLength(); ++i) {
    PdfObject item;
    tt->getArray()->get(i, &item);
    if (item.isString()) texts.push_back(item.getString()->copy());
    item.release();
  }
  // Languages stand at even indexes and titles at odd ones; a string left over is dropped, so five
  // strings make two pairs.
  int pairs = (int)texts.size() / 2;
  int chosen = -1;
  // "en-US" gives "en" and "en" stays as it is, so "en" and "en-GB" match each other in the second
  // pass.
  auto primary = [](const ByteString* text) {
    const char* dash = strchr(text->data, '-');
    return std::string(text->data, dash ? (size_t)(dash - text->data) : (size_t)text->length);
  };
  if (language && language->length > 0) {
    // Each pass runs only while chosen is still -1. For the language de-AT and the pairs (en, A)
    // (de, B), the exact pass finds nothing and the next one picks B.
    for (int p = 0; p < pairs && chosen < 0; ++p)
      if (texts[2 * p]->compare(language) == 0) chosen = p;
    std::string wanted = primary(language);
    for (int p = 0; p < pairs && chosen < 0; ++p)
      if (primary(texts[2 * p]) == wanted) chosen = p;
  }
  for (int p = 0; p < pairs && chosen < 0; ++p)
    if (texts[2 * p]->length == 0) chosen = p;
  if (chosen < 0 && pairs > 0) chosen = 0;
  // The title is copied before all the texts are freed; the caller owns the copy.
  ByteString* result = chosen >= 0 ? texts[2 * chosen + 1]->copy() : nullptr;
  for (ByteString* text : texts) delete text;
  return result;
}

void Rendition::readPlayParams(PdfDict* dict) {
  PdfObject p, be;
  dict->lookup("P", &p);
  if (p.isDict()) p.getDict()->lookup("BE", &be);
  if (be.isDict()) {
    PdfDict* d = be.getDict();
    volume = renditionInt(d, "V", volume);
    showControls = boolEntry(d, "C", showControls);
    autoPlay = boolEntry(d, "A", autoPlay);
    PdfObject obj;
    d->lookup("RC", &obj);
    if (obj.isNum()) repeatCount = obj.getNum();
    obj.release();
    d->lookup("D", &obj);
    if (obj.isDict()) {
      PdfObject s;
      obj.getDict()->lookup("S", &s);
      double seconds;
      if (s.isName("I"))
        duration = 0;
      else if (s.isName("F"))
        duration = -1;
      else if (readTimeOffset(&obj, &seconds))
        duration = seconds;
      s.release();
    }
    obj.release();
  }
  be.release();
  p.release();
}

void Rendition::readProgramKeys(PdfDict* dict) {
  PdfObject list;
  dict->lookup("TAVRO_SUBTITLES", &list);
  if (list.isArray()) readSubtitles(&list);
  list.release();
  // Pointers to the members let one loop fill the three animation sets; a new set needs only a new
  // row.
  struct {
    const char* key;
    const char* durationKey;
    int* num;
    int* gen;
    int* duration;
  } animations[] = {
      {"TAVRO_ANIMATION", "TAVRO_ANIMATION_DURATION", &animationNum, &animationGen, &animationDuration},
      {"TAVRO_COMPLETE_ANIMATION", "TAVRO_COMPLETE_ANIMATION_DURATION", &completeAnimationNum,
       &completeAnimationGen, &completeAnimationDuration},
      {"TAVRO_MOUSEOVER_ANIMATION", "TAVRO_MOUSEOVER_ANIMATION_DURATION", &mouseOverAnimationNum,
       &mouseOverAnimationGen, &mouseOverAnimationDuration},
  };
  for (auto& a : animations) {
    PdfObject raw;
    // A plain lookup would resolve the reference and lose its number. num and gen are used only on
    // success, so a missing entry keeps the earlier reference, while the duration is read either
    // way.
    dict->lookupRaw(a.key, &raw);
    int num, gen;
    if (entrySourceRef(&raw, &num, &gen)) {
      *a.num = num;
      *a.gen = gen;
    }
    raw.release();
    *a.duration = renditionInt(dict, a.durationKey, *a.duration);
  }
}

void Rendition::readSubtitles(PdfObject* list) {
  PdfArray* array = list->getArray();
  for (int i = 0; i < array->getLength(); ++i) {
    // The limit counts entries kept, not array items, so malformed items do not use it up.
    if (subtitles && (int)subtitles->size() >= maxSubtitles) break;
    PdfObject item;
    array->get(i, &item);
    if (!item.isDict()) {
      item.release();
      continue;
    }
    PdfDict* d = item.getDict();
    PdfObject range, r0, r1;
    d->lookup("Range", &range);
    bool good = range.isArray() && range.getArray()->getLength() == 2;
    if (good) {
      range.getArray()->get(0, &r0);
      range.getArray()->get(1, &r1);
      good = r0.isInt() && r1.isInt();
    }
    if (good) {
      PdfObject titleObj, raw, quads;
      d->lookup("Title", &titleObj);
      d->lookupRaw("Page", &raw);
      int pageNum, pageGen;
      entrySourceRef(&raw, &pageNum, &pageGen);
      raw.release();
      std::vector<double> points;
      d->lookup("QuadPoints", &quads);
      if (quads.isArray() && quads.getArray()->getLength() >= 8) {
        // Rounded down to whole quadrilaterals of eight numbers: 19 numbers use 16, which make 8
        // points.
        int count = quads.getArray()->getLength() / 8 * 8;
        for (int k = 0; k < count; ++k) {
          PdfObject v;
          quads.getArray()->get(k, &v);
          bool number = v.isNum();
          if (number) points.push_back(v.getNum());
          v.release();
          if (!number) {
            // A single entry that is not a number drops all the points; the subtitle itself is
            // still kept, without an area.
            points.clear();
            break;
          }
        }
      }
      quads.release();
      d->lookupRaw("Animation", &raw);
      int animNum, unused;
      entrySourceRef(&raw, &animNum, &unused);
      raw.release();
      d->lookupRaw("MouseOverAnimation", &raw);
      int overNum;
      entrySourceRef(&raw, &overNum, &unused);
      raw.release();
      // titleObj and points must live through this call, since it receives pointers into them; the
      // title is released only afterwards.
      MediaSubtitleInfo* entry = new MediaSubtitleInfo(
          r0.getInt(), r1.getInt(), titleObj.isString() ? titleObj.getString() : nullptr,
          points.empty() ? nullptr : points.data(), (int)points.size() / 2, animNum,
          renditionInt(d, "AnimationDuration", 0), overNum, renditionInt(d, "MouseOverAnimationDuration", 0),
          renditionInt(d, "Color", -1), pageNum, pageGen);
      titleObj.release();
      if (!subtitles) subtitles = new std::vector<MediaSubtitleInfo*>();
      subtitles->push_back(entry);
    }
    r0.release();
    r1.release();
    range.release();
    item.release();
  }
}
