// Name lookups through the resource levels, innermost first.
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/content/graphics/OCMembership.h"

// Resolves resource names by walking resourceLevels from index 0 and taking the first non-null
// value, so a name on an inner level hides the same name further out. The map to search is chosen
// by a pointer to member, which lets findIn serve several resource kinds. findShared builds on it
// by reporting a missing name and taking a reference for the caller. Properties use findIn
// directly, and color spaces go through the lookup of the level itself.
static void* findIn(PtrList* levels, StringHashMap* GfxResources::*map, const char* name) {
  for (int i = 0; i < levels->length; ++i) {
    GfxResources* level = (GfxResources*)levels->items[i];
    // A null level, or one without this map, is passed over and the search goes on outward.
    if (!level || !(level->*map)) continue;
    void* value = (level->*map)->lookup(name);
    if (value) return value;
  }
  return nullptr;
}

static SharedObject* findShared(PtrList* levels, StringHashMap* GfxResources::*map, const char* name,
                                const char* message) {
  SharedObject* value = (SharedObject*)findIn(levels, map, name);
  if (!value) {
    reportError(errSyntaxError, -1, message, name);
    return nullptr;
  }
  // The caller owns this reference and must release it or hand it on, as opShadingFill does.
  sharedIncRef(value);
  return value;
}

SharedObject* GfxInterpreter::findXObject(const char* name) {
  return findShared(resourceLevels, &GfxResources::xObjects, name, "XObject '{0:s}' is unknown");
}

SharedObject* GfxInterpreter::findPattern(const char* name) {
  return findShared(resourceLevels, &GfxResources::patterns, name, "Unknown pattern '{0:s}'");
}

SharedObject* GfxInterpreter::findShading(const char* name) {
  return findShared(resourceLevels, &GfxResources::shadings, name, "Unknown shading '{0:s}'");
}

SharedObject* GfxInterpreter::findExtGState(const char* name) {
  return findShared(resourceLevels, &GfxResources::extGStates, name, "ExtGState '{0:s}' is unknown");
}

// Unlike the lookups above, a miss is not reported here and no reference is added here, so null is
// the caller's sole sign of an unknown name.
GfxColorSpace* GfxInterpreter::findColorSpace(const char* name) {
  for (int i = 0; i < resourceLevels->length; ++i) {
    GfxResources* level = (GfxResources*)resourceLevels->items[i];
    if (!level || !level->colorSpaces) continue;
    GfxColorSpace* space = level->findColorSpace(name);
    if (space) return space;
  }
  return nullptr;
}

OCMembership* GfxInterpreter::findProperties(const char* name) {
  OCMembership* value = (OCMembership*)findIn(resourceLevels, &GfxResources::properties, name);
  if (!value) {
    reportError(errSyntaxError, -1, "Properties '{0:s}' is unknown", name);
    return nullptr;
  }
  value->incRef();
  return value;
}
