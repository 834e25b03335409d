// Finding, recording and choosing the operator lists of content streams.
#include "engine/content/interpreter/GfxContentParser.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/cache/XRefObjectCache.h"

GfxOpList* GfxInterpreter::findOpList(const PdfRef* key) {
  XRefObjectCache* cache = xref ? xref->opListCache : nullptr;
  if (!cache || !key) return nullptr;
  return (GfxOpList*)cache->lookup(*key);
}

GfxOpList* GfxInterpreter::recordOpList(const PdfRef* key, PdfObject* content, GfxResources* resources) {
  XRefObjectCache* cache = xref ? xref->opListCache : nullptr;
  if (!cache || !key) return nullptr;
  // Recording holds the table lock, so a second thread that wants the same list waits here
  // and then finds it in the cache.
  xref->lock();
  GfxOpList* list = (GfxOpList*)cache->lookup(*key);
  if (list) {
    xref->unlock();
    return list;
  }
  list = new GfxOpList(*key);

  // The handlers only append ops, but path construction still builds the state's path, and
  // W, W*, BX and EX change the interpreter; none of that may leak into the caller's state.
  GfxOpList* savedList = opList;
  GfxContentParser* savedParser = parser;
  int savedPendingClip = pendingClip;
  int savedCompatLevel = compatLevel;
  GfxPathData* savedPath = state->path;
  double savedX = state->curX, savedY = state->curY;
  state->path = new GfxPathData();
  pendingClip = 0;
  compatLevel = 0;

  opList = list;
  parser = new GfxContentParser(xref, content, false);
  if (parser->isOk()) {
    if (resources) pushResources(resources);
    run(false);
    if (resources) popResources();
  }
  delete parser;

  sharedPathRelease(state->path);
  state->path = savedPath;
  state->curX = savedX;
  state->curY = savedY;
  pendingClip = savedPendingClip;
  compatLevel = savedCompatLevel;
  parser = savedParser;
  opList = savedList;

  // A list cut short by an abort is never cached or used.
  if (renderAborted(cancel)) {
    xref->unlock();
    list->destroy();
    return nullptr;
  }
  cache->insert(list);
  xref->unlock();
  return list;
}

const PdfRef* GfxInterpreter::ownListKey(const PdfRef* key, GfxResources* r) {
  bool own = r && (r->fonts || r->xObjects || r->colorSpaces || r->patterns || r->shadings || r->extGStates ||
                   r->properties);
  return own ? key : nullptr;
}

int GfxInterpreter::chooseOpList(const PdfRef* key, PdfObject* content, GfxResources* resources,
                                 GfxOpList** list) {
  *list = nullptr;
  // Content without an object of its own (no usable key) cannot be cached: it runs directly.
  if (opListMode < 0 || !xref || !xref->opListCache || !key || key->num <= 0) return opListDirect;
  // Mode 0 only replays what an earlier drawing recorded; mode 1 records what is missing.
  GfxOpList* found = findOpList(key);
  if (!found && opListMode >= 1) found = recordOpList(key, content, resources);
  if (!found) return opListMode == 0 ? opListDirect : opListSkip;
  if (found->getLength() == 0) {
    found->release();
    return opListSkip;
  }
  *list = found;
  return opListReplay;
}
