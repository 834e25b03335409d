/*
 * Finds CMap files and character-to-Unicode map files for the settings and keeps the maps it reads
 * in caches. A map to Unicode is looked for in its cache first, then read from a file and added; a
 * failure is not remembered, so the next call tries the files again. These steps run under lock,
 * while getCMap holds cMapCacheLock instead.
 */
#include <cstring>
#include <string_view>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/cmap/PdfCMapCache.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/content/cmap/ToUnicodeMapCache.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"

// The settings' lookups of CMap files and character-to-Unicode map files, with their caches.

PdfCMap* EngineSettings::getCMap(const ByteString* collection, const ByteString* cMapName) {
  std::lock_guard<std::recursive_mutex> guard(cMapCacheLock);
  return cMapCache->get(collection, cMapName);
}

namespace {

// The first of folder + "/" + name that opens for reading, over the folders of the list.
FILE* openInFolders(const PtrList* folders, const ByteString* name) {
  // findCMapFile passes null when no cMapDir line named the collection.
  if (!folders) {
    return nullptr;
  }
  for (int i = 0; i < folders->length; ++i) {
    // joinPath changes the path it is given, so it works on a copy and the folder in the list
    // stays as it was.
    ByteString* path = ((ByteString*)folders->items[i])->copy();
    joinPath(path, name->data);
    FILE* f = openFileUtf8(path->data, "rb");
    delete path;
    if (f) {
      return f;
    }
  }
  return nullptr;
}

}  // namespace

FILE* EngineSettings::findCMapFile(const ByteString* collection, const ByteString* cMapName) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return openInFolders((PtrList*)cMapDirs->lookup(collection), cMapName);
}

FILE* EngineSettings::findToUnicodeFile(const ByteString* name) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return openInFolders(toUnicodeDirs, name);
}

ToUnicodeMap* EngineSettings::getToUnicodeFromFile(const ByteString* collection) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  ToUnicodeMap* map = cidToUnicodeCache->find(collection);
  if (map) {
    return map;
  }
  // For a collection "Abc" the folders are searched for "Abc-UCS2". Such a file wins; the
  // cidToUnicode entry is tried only if none opens.
  ByteString* fileName = collection->copy();
  fileName->append("-UCS2");
  FILE* f = openInFolders(toUnicodeDirs, fileName);
  delete fileName;
  if (f) {
    map = ToUnicodeMap::parseCMapFile(f);
    fclose(f);
    // The lookup above asks by collection, so the map gets that name before it is added.
    map->setName(collection->copy());
    cidToUnicodeCache->add(map);
    return map;
  }
  ByteString* cidFile = (ByteString*)cidToUnicodeFiles->lookup(collection);
  if (cidFile) {
    map = ToUnicodeMap::readCidToUnicodeFile(cidFile, collection);
    if (map) {
      cidToUnicodeCache->add(map);
    }
  }
  return map;
}

ToUnicodeMap* EngineSettings::getUnicodeToUnicode(const ByteString* fontName) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  std::string_view font(fontName->data, (size_t)fontName->length);
  ByteString* fileName = nullptr;
  HashIterator* iter = nullptr;
  ByteString* key;
  void* value;
  unicodeToUnicodeFiles->startIteration(&iter);
  while (unicodeToUnicodeFiles->getNext(&iter, &key, &value)) {
    // A key matches anywhere inside the font name: "Foo" fits "BarFoo-Bold". If several keys fit,
    // the table's iteration order decides.
    if (font.find(std::string_view(key->data, (size_t)key->length)) != std::string_view::npos) {
      fileName = (ByteString*)value;
      // The loop is left before getNext has run out, so the iteration is ended explicitly.
      unicodeToUnicodeFiles->endIteration(&iter);
      break;
    }
  }
  if (!fileName) {
    return nullptr;
  }
  // Cached by file name, so different keys that name the same file share one map.
  ToUnicodeMap* map = unicodeToUnicodeCache->find(fileName);
  if (!map) {
    map = ToUnicodeMap::readUnicodeToUnicodeFile(fileName);
    if (map) {
      unicodeToUnicodeCache->add(map);
    }
  }
  return map;
}
