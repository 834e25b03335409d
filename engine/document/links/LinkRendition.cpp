/*
 * Builds rendition actions, which play or control media in an annotation, run a script, or both,
 * and reads the JS entry for script actions as well. The constructor collects the references,
 * takes the rendition from the document's cache or parses it, then cancels operations that lack
 * what they need. The getters afterwards answer from the rendition, which other actions may share,
 * and cope with its absence.
 */
#include "engine/document/links/LinkRendition.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/MediaClipData.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "engine/document/links/Rendition.h"

// Returns a new string the caller owns, or null when JS is neither a string nor a stream. An empty
// stream gives an empty string, not null.
ByteString* readScriptEntry(PdfDict* dict) {
  PdfObject js;
  dict->lookup("JS", &js);
  ByteString* script = nullptr;
  if (js.isString()) {
    script = js.getString()->copy();
  } else if (js.isStream()) {
    script = new ByteString();
    Stream* stream = js.getStream();
    stream->reset();
    char block[1000];
    int n;
    // The block that would cross the limit is dropped whole, so the script never exceeds
    // maxScriptBytes. The sum is taken as long long so it cannot overflow an int.
    while ((n = stream->readBlock(block, (int)sizeof block)) > 0) {
      // A compressed stream can unpack to far more than any script; the rest is dropped.
      if (script->length + (long long)n > maxScriptBytes) {
        reportError(errSyntaxWarning, -1, "Script is too long; the rest is ignored");
        break;
      }
      script->append(block, n);
    }
    stream->close();
  }
  js.release();
  return script;
}

LinkRendition::LinkRendition(PdfDocument* doc, PdfDict* action)
    : currentSubtitlePos(-1),
      subtitleStartPos(-1),
      renditionNum(0),
      renditionGen(0),
      op(opNone),
      script(nullptr),
      rendition(nullptr),
      quadPoints(nullptr),
      pointCount(0) {
  PdfObject obj;
  // Raw, to get the annotation's reference; without one annotNum keeps the 0 set by LinkMedia.
  action->lookupRaw("AN", &obj);
  PdfRef annot;
  if (obj.getSourceRef(&annot)) setAnnotRef(&annot);
  obj.release();
  action->lookupRaw("R", &obj);
  entrySourceRef(&obj, &renditionNum, &renditionGen);
  obj.release();
  action->lookup("OP", &obj);
  if (obj.isInt()) op = obj.getInt();
  obj.release();
  script = readScriptEntry(action);

  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  // The object number is the cache key, so a rendition written directly in the action, with number
  // 0, bypasses the cache and is parsed for this action alone.
  XRefObjectCache* cache = renditionNum > 0 ? (XRefObjectCache*)Rendition::cacheOf(xref) : nullptr;
  if (cache) rendition = (Rendition*)cache->lookup(PdfRef{renditionNum, renditionGen});
  if (!rendition) {
    action->lookup("R", &obj);
    if (obj.isDict()) {
      Rendition* parsed = new Rendition(renditionNum, renditionGen);
      if (parsed->reset(obj.getDict()) && parsed->isOk()) {
        rendition = parsed;
        // Two threads may parse the same rendition at once; the cache keeps the first, and
        // the second stays with its own action.
        if (cache) cache->insert(rendition);
      } else {
        // Not yet shared with anyone, so a plain delete is enough here, unlike in the destructor.
        delete parsed;
      }
    }
    obj.release();
  }
  // Starting playback needs a rendition, and the whole range from opPlay to opPlayOrResume needs
  // an annotation. A play action with neither rendition nor script thus ends as opNone and is
  // reported below.
  if ((op == opPlay || op == opPlayOrResume) && !rendition) op = opNone;
  if (op >= opPlay && op <= opPlayOrResume && annotNum <= 0) op = opNone;
  if (op == opNone && !script)
    reportError(errSyntaxError, -1, "Rendition action is missing both the OP and JS key ");
}

LinkRendition::~LinkRendition() {
  // Released, not deleted, because the cache or another action may still hold it.
  if (rendition) ReleaseSharedObject(rendition);
  delete script;
  free(quadPoints);
}

MultimediaFile* LinkRendition::getMediaFile() {
  if (!rendition || !rendition->clip) return nullptr;
  return rendition->clip->file;
}

// Without a rendition, 3 stands for playing inside the annotation's rectangle.
int LinkRendition::getWindowType() { return rendition ? rendition->windowType : 3; }

int LinkRendition::getSubtitleCount() const {
  return rendition && rendition->subtitles ? (int)rendition->subtitles->size() : 0;
}

MediaSubtitleInfo* LinkRendition::getSubtitle(int index) const {
  if (index < 0 || index >= getSubtitleCount()) return nullptr;
  return (*rendition->subtitles)[index];
}

void LinkRendition::fillSubtitlePages(int page) {
  for (int i = 0; i < getSubtitleCount(); ++i) {
    MediaSubtitleInfo* entry = getSubtitle(i);
    // Fills only entries without a page: after calls with 5 and then 7, they keep 5.
    if (entry->page < 1) entry->page = page;
  }
}

// Copies count points of two doubles each, so 4 points take 8 doubles. The old copy is freed
// first, so points must not refer to it; null or a count of 0 just clears the list.
void LinkRendition::setQuadPoints(const double* points, int count) {
  free(quadPoints);
  quadPoints = nullptr;
  pointCount = 0;
  if (!points || count <= 0) return;
  quadPoints = (double*)memAllocArray(count, 2 * (int)sizeof(double));
  memcpy(quadPoints, points, (size_t)count * 2 * sizeof(double));
  pointCount = count;
}
