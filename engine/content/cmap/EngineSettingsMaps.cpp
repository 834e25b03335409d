#include <cstring>
#include <string_view>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/cmap/PdfCMapCache.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/content/cmap/ToUnicodeMapCache.h"
#include "engine/content/cmap/UnicodeMap.h"
#include "engine/content/cmap/UnicodeMapTables.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/objects/PdfDocEncoding.h"
#include "engine/core/objects/PdfTextString.h"

// The settings' lookups of CMap files and character-to-Unicode map files, with their caches, and
// the resident Unicode maps: the members of the settings that need the maps live here, so that
// the settings include nothing of this folder.

void EngineSettings::createMapCaches() {
  cidToUnicodeCache = new ToUnicodeMapCache();
  unicodeToUnicodeCache = new ToUnicodeMapCache();
  cMapCache = new PdfCMapCache();
}

void EngineSettings::deleteMapCaches() {
  delete cidToUnicodeCache;
  delete unicodeToUnicodeCache;
  delete cMapCache;
}

// The resident maps go whatever their counts: nothing may use them after the settings.
void EngineSettings::deleteResidentUnicodeMaps() {
  HashIterator* iter = nullptr;
  ByteString* key;
  void* value;
  residentUnicodeMaps->startIteration(&iter);
  while (residentUnicodeMaps->getNext(&iter, &key, &value)) {
    delete (UnicodeMap*)value;
  }
  delete residentUnicodeMaps;
}

void EngineSettings::createResidentUnicodeMaps() {
  UnicodeMap* maps[] = {
      new UnicodeMap("Latin1", latin1UnicodeRanges, latin1UnicodeRangeCount),
      new UnicodeMap("ASCII7", ascii7UnicodeRanges, ascii7UnicodeRangeCount),
      new UnicodeMap("Symbol", symbolUnicodeRanges, symbolUnicodeRangeCount),
      new UnicodeMap("ZapfDingbats", zapfDingbatsUnicodeRanges, zapfDingbatsUnicodeRangeCount),
      new UnicodeMap("UTF-8", mapUnicodeToUTF8),
      new UnicodeMap("UCS-2", mapUnicodeToUCS2),
      new UnicodeMap("UCS-2LE", mapUnicodeToUCS2LE),
      new UnicodeMap("PDFDOC", mapUnicodeToPdfDoc),
  };
  for (UnicodeMap* map : maps) {
    // The table does not own its keys: they are the maps' own names.
    residentUnicodeMaps->add((ByteString*)map->getName(), map);
  }
  residentTextEncoder = &encodeWithResidentMap;
}

// Text strings in a named encoding, for the object layer (which cannot see the maps): through
// whichever settings are installed, so the hook never outlives the maps it reaches.
bool EngineSettings::encodeWithResidentMap(const char* encoding, const wchar_t* text, ByteString* out) {
  EngineSettings* settings = gEngineSettings;
  if (!settings) return false;
  ByteString name(encoding);
  UnicodeMap* map = settings->getResidentUnicodeMap(&name);
  if (!map) return false;
  int n = 0;
  while (text[n]) ++n;
  unicodeToEncoding(map, text, n, out);
  map->release();
  return true;
}

UnicodeMap* EngineSettings::getResidentUnicodeMap(const ByteString* encodingName) {
  UnicodeMap* map;
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    map = (UnicodeMap*)residentUnicodeMaps->lookup(encodingName);
  }
  if (map) {
    map->addRef();
  }
  return map;
}

PdfCMap* EngineSettings::getCMap(const ByteString* collection, const ByteString* cMapName) {
  std::lock_guard<std::recursive_mutex> guard(cMapCacheLock);
  return cMapCache->get(collection, cMapName);
}

namespace {

// The first of folder + "/" + name that opens for reading, over the folders of the list (its
// path in *opened when asked).
FILE* openInFolders(const PtrList* folders, const ByteString* name, std::string* opened = nullptr) {
  if (!folders) {
    return nullptr;
  }
  for (int i = 0; i < folders->length; ++i) {
    ByteString* path = ((ByteString*)folders->items[i])->copy();
    joinPath(path, name->data);
    FILE* f = openFileUtf8(path->data, "rb");
    if (f && opened) opened->assign(path->data, (size_t)path->length);
    delete path;
    if (f) {
      return f;
    }
  }
  return nullptr;
}

}  // namespace

FILE* EngineSettings::findCMapFile(const ByteString* collection, const ByteString* cMapName,
                                   std::string* path) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return openInFolders((PtrList*)cMapDirs->lookup(collection), cMapName, path);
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
  ByteString* fileName = collection->copy();
  fileName->append("-UCS2");
  FILE* f = openInFolders(toUnicodeDirs, fileName);
  delete fileName;
  if (f) {
    map = ToUnicodeMap::parseCMapFile(f);
    fclose(f);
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
    if (font.find(std::string_view(key->data, (size_t)key->length)) != std::string_view::npos) {
      fileName = (ByteString*)value;
      unicodeToUnicodeFiles->endIteration(&iter);
      break;
    }
  }
  if (!fileName) {
    return nullptr;
  }
  ToUnicodeMap* map = unicodeToUnicodeCache->find(fileName);
  if (!map) {
    map = ToUnicodeMap::readUnicodeToUnicodeFile(fileName);
    if (map) {
      unicodeToUnicodeCache->add(map);
    }
  }
  return map;
}
