#include "engine/content/font/SystemFontList.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontfile/FreeTypeFile.h"
#include "engine/content/fontfile/SfntFaceNames.h"
#include "engine/content/font/FontScanCache.h"
#include "engine/content/font/SystemFontEntry.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/DirReader.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "platform/os/File.h"

namespace {
// The first n bytes end with the ending and are longer than minLength.
bool endsWith(const ByteString* s, int n, const char* ending, int minLength) {
  int k = (int)strlen(ending);
  return n > minLength && n >= k && memcmp(s->data + n - k, ending, (size_t)k) == 0;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// The text begins with the key, compared without case; a shorter text never matches.
bool beginsWith(const ByteString* text, const ByteString* key) {
  if (!text || text->length < key->length) return false;
  for (int i = 0; i < key->length; ++i) {
    if (lower(text->data[i]) != lower(key->data[i])) return false;
  }
  return true;
}

bool sameText(const ByteString* a, const ByteString* b) {
  return a && b && a->length == b->length && beginsWith(a, b);
}

// The list holds this face already: the same file and face, or the same name and style.
bool listsFace(const PtrList* entries, const SystemFontEntry* face) {
  for (int i = 0; i < entries->length; ++i) {
    const SystemFontEntry* e = (const SystemFontEntry*)entries->items[i];
    if (sameText(e->path, face->path) && e->faceIndex == face->faceIndex) return true;
    if (sameText(e->name, face->name) && e->bold == face->bold && e->italic == face->italic) return true;
  }
  return false;
}

// Directory listings in name order (without case, as the system's own listings come), so
// that the prefix matches of find() do not depend on how a file system orders its files.
int compareNames(const void* a, const void* b) {
  const ByteString* x = *(const ByteString* const*)a;
  const ByteString* y = *(const ByteString* const*)b;
  int n = x->length < y->length ? x->length : y->length;
  for (int i = 0; i < n; ++i) {
    int cx = (unsigned char)lower(x->data[i]);
    int cy = (unsigned char)lower(y->data[i]);
    if (cx != cy) return cx - cy;
  }
  if (x->length != y->length) return x->length - y->length;
  return memcmp(x->data, y->data, (size_t)n);
}

bool matches(const SystemFontEntry* e, const ByteString* key, bool italic) {
  if (e->italic != italic) return false;
  return beginsWith(e->name, key) || beginsWith(e->familyName, key) || beginsWith(e->postScriptName, key) ||
         beginsWith(e->normalizedFamilyName, key) || beginsWith(e->normalizedPostScriptName, key);
}

// Families of the same metrics, by normalized name (no spaces or hyphens, no style).
const char* const metricCompatible[][2] = {
    {"Arial", "LiberationSans"},
    {"ArialNarrow", "LiberationSansNarrow"},
    {"Helvetica", "LiberationSans"},
    {"HelveticaNarrow", "LiberationSansNarrow"},
    {"TimesNewRoman", "LiberationSerif"},
    {"TimesRoman", "LiberationSerif"},
    {"Times", "LiberationSerif"},
    {"CourierNew", "LiberationMono"},
    {"Courier", "LiberationMono"},
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
    {"Georgia", "Gelasio"},
};

const char* metricCompatibleFamily(const ByteString* key) {
  for (const auto& pair : metricCompatible) {
    if (key->compare(pair[0]) == 0) return pair[1];
  }
  return nullptr;
}

SystemFontEntry* firstMatch(const PtrList* entries, const ByteString* key, bool bold, bool italic) {
  for (int i = 0; i < entries->length; ++i) {
    SystemFontEntry* e = (SystemFontEntry*)entries->items[i];
    if (e->bold == bold && matches(e, key, italic)) return e;
  }
  return nullptr;
}

uint32_t tagOf(const unsigned char* b) {
  return ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
}

void deleteKeysAndValues(StringHashMap* map, bool valuesAreStrings) {
  HashIterator* it;
  ByteString* key;
  void* value;
  map->startIteration(&it);
  while (map->getNext(&it, &key, &value)) {
    if (valuesAreStrings) delete (ByteString*)value;
  }
  delete map;
}
}  // namespace

ByteString* normalizeFontName(const ByteString* name, bool* bold, bool* italic) {
  ByteString* s = new ByteString();
  for (int i = 0; i < name->length; ++i) {
    char c = name->data[i];
    if (c != ' ' && c != ',' && c != '-' && c != '@') s->append(c);
  }
  int n = s->length;
  if (endsWith(s, n, "MT", 2)) n -= 2;
  if (endsWith(s, n, "Regular", 7)) n -= 7;
  *italic = false;
  if (endsWith(s, n, "Italic", 6)) {
    n -= 6;
    *italic = true;
  } else if (endsWith(s, n, "Oblique", 8)) {
    n -= 7;
    *italic = true;
  }
  *bold = false;
  if (endsWith(s, n, "Bold", 4)) {
    n -= 4;
    *bold = true;
  }
  if (endsWith(s, n, "MT", 2)) n -= 2;
  if (endsWith(s, n, "PS", 2)) n -= 2;
  if (endsWith(s, n, "IdentityH", 9)) n -= 9;
  s->remove(n, s->length - n);
  return s;
}

bool fontCoversText(const unsigned* sample, int count, FT_Library library, const ByteString* path,
                    int faceIndex, FontScanCache* cache) {
  long long size = 0, time = 0;
  if (cache && FontScanCache::fileStamp(path->data, &size, &time)) {
    std::string key(path->data, (size_t)path->length);
    int known = cache->coverage(key, size, time, faceIndex, sample, count);
    if (known >= 0) return known == 1;
    bool covers = fontCoversText(sample, count, library, path, faceIndex, nullptr);
    cache->storeCoverage(key, size, time, faceIndex, sample, count, covers);
    return covers;
  }
  // A face with CFF outlines is asked through its cmap alone: opening it reads the whole
  // charset, tens of milliseconds for a CJK face.
  int known = sfntCoversText(library, path->data, faceIndex, sample, count);
  if (known >= 0) return known == 1;
  FT_Face face;
  if (openFreeTypeFace(library, path->data, faceIndex, &face) != 0) return count == 0;
  bool covered = true;
  for (int i = 0; i < count && covered; ++i) covered = FT_Get_Char_Index(face, sample[i]) != 0;
  FT_Done_Face(face);
  return covered;
}

SystemFontList::SystemFontList()
    : entries(new PtrList()),
      scannedFolders(new StringHashMap(true, 7)),
      substitutions(new StringHashMap(true, 31)),
      deferredRegistry(new PtrList()),
      loaded(false) {}

SystemFontList::~SystemFontList() {
  for (int i = 0; i < entries->length; ++i) delete (SystemFontEntry*)entries->items[i];
  delete entries;
  delete scannedFolders;
  deleteKeysAndValues(substitutions, true);
  for (int i = 0; i < deferredRegistry->length; ++i) delete (ByteString*)deferredRegistry->items[i];
  delete deferredRegistry;
  delete ownedScanCache;
}

void SystemFontList::deferRegistryScan(const ByteString* folder) {
  if (folder) deferredRegistry->append(new ByteString(folder));
}

void SystemFontList::scanDeferredRegistry() {
  if (deferredRegistry->length == 0) return;
  PtrList* folders = deferredRegistry;
  deferredRegistry = new PtrList();
  for (int i = 0; i < folders->length; ++i) {
    scanRegistry((ByteString*)folders->items[i]);
    delete (ByteString*)folders->items[i];
  }
  delete folders;
}

SystemFontEntry* SystemFontList::find(const ByteString* name, bool relaxed, bool noSubstitutions) const {
  bool bold = false;
  bool italic = false;
  ByteString* key = relaxed ? normalizeFontName(name, &bold, &italic) : new ByteString(name);
  SystemFontEntry* found = firstMatch(entries, key, bold, italic);
  if (!found && !noSubstitutions) {
    ByteString* substitute = (ByteString*)substitutions->lookup(key);
    if (substitute) {
      delete key;
      key = new ByteString(substitute);
    }
    found = firstMatch(entries, key, bold, italic);
  }
  if (!found && !noSubstitutions) {
    // A family a Windows machine has, asked for where it is not installed: its free family of
    // the same metrics (the ones Debian and Wine install), so that text keeps its widths and
    // line breaks here as it has them there.
    if (const char* same = metricCompatibleFamily(key)) {
      ByteString family(same);
      found = firstMatch(entries, &family, bold, italic);
      if (!found && bold) found = firstMatch(entries, &family, false, italic);
      if (!found && (bold || italic)) found = firstMatch(entries, &family, false, false);
    }
  }
  // A bold or italic request falls back to the regular faces of the name.
  if (!found && bold) found = firstMatch(entries, key, false, italic);
  if (!found && (bold || italic)) found = firstMatch(entries, key, false, false);
  delete key;
  return found;
}

void SystemFontList::scanFolder(const ByteString* folder, FT_Library library) {
  loaded = true;
  if (scannedFolders->lookup(folder)) return;
  PtrList names;
  DirReader reader(folder->data, false);
  while (DirEntry* entry = reader.getNextEntry()) {
    names.append(entry->name);
    entry->name = nullptr;
    delete entry;
  }
  names.sort(&compareNames);
  for (int i = 0; i < names.length; ++i) {
    ByteString* path = new ByteString(folder);
    path->append('/');
    path->append((ByteString*)names.items[i]);
    // One query to the system tells a font file's size and time for the cache and that it is
    // no folder; only names it fails for are asked about again.
    FileStamp stamp;
    stamp.known = FontScanCache::fileStamp(path->data, &stamp.size, &stamp.time);
    if (stamp.known || !osIsDirectory(path->data)) scanFontFile(path, library, stamp);
    delete path;
    delete (ByteString*)names.items[i];
  }
  scannedFolders->add(new ByteString(folder), (void*)(intptr_t)2);
}

// The faces of one font file as FreeType names them, each handed to take (which may fill in
// its names) while FreeType still holds it open (as the list has always read them); none for
// a file of another kind.
static std::vector<ScannedFace> scanFaces(const ByteString* path, FT_Library library,
                                          const std::function<void(ScannedFace&)>& take) {
  std::vector<ScannedFace> found;
  FILE* f = openFileUtf8(path->data, "rb");
  if (!f) return found;
  unsigned char header[16];
  uint32_t tag = 0;
  uint32_t faces = 1;
  bool collection = false;
  if (fread(header, 1, 4, f) == 4) {
    tag = tagOf(header);
    if (tag == 0x74746366) {  // "ttcf"
      collection = true;
      unsigned char offset[4];
      if (fread(header + 4, 1, 12, f) == 12) {
        faces = tagOf(header + 8);
        memcpy(offset, header + 12, 4);
        tag = 0;
        if (fseek(f, (long)(tagOf(offset) & 0x7FFFFFFF), SEEK_SET) == 0 && fread(header, 1, 4, f) == 4) {
          tag = tagOf(header);
        }
      } else {
        tag = 0;
      }
    }
  }
  fclose(f);
  const uint32_t otto = 0x4F54544F;
  if (tag != 0x00010000 && tag != 0x00020000 && tag != otto) return found;

  // The names straight from the file's name tables, as FreeType would give them; only a file
  // they cannot answer for is opened face by face.
  auto add = [&](ScannedFace& scanned, const char* style) {
    scanned.bold = strstr(style, "Bold") != nullptr;
    scanned.italic = strstr(style, "Italic") != nullptr;
    scanned.kind = tag == otto ? 4 : (collection && faces > 1) ? 3 : 2;
    take(scanned);
    found.push_back(std::move(scanned));
  };
  std::vector<SfntFaceNames> named;
  uint32_t format = 0;
  if (readSfntFaceNames(path->data, &format, &named) && format == tag) {
    faces = (uint32_t)named.size();
    for (uint32_t i = 0; i < faces; ++i) {
      const SfntFaceNames& n = named[i];
      ScannedFace scanned;
      scanned.faceIndex = (int)i;
      if (n.hasPostScriptName) {
        scanned.name = n.postScriptName;
      } else if (n.hasFamilyName) {
        scanned.name = n.familyName + (n.hasStyleName ? n.styleName : std::string());
      } else {
        continue;
      }
      add(scanned, n.hasStyleName ? n.styleName.c_str() : "");
    }
    return found;
  }

  for (uint32_t i = 0; i < faces; ++i) {
    FT_Face face;
    if (openFreeTypeFace(library, path->data, (FT_Long)i, &face) != 0) {
      if (i == 0) break;
      continue;
    }
    // A collection header may claim any number of faces: FreeType's count bounds the walk.
    if (i == 0 && (uint32_t)face->num_faces < faces) faces = (uint32_t)face->num_faces;
    ByteString* name = nullptr;
    const char* psName = FT_Get_Postscript_Name(face);
    if (psName) {
      name = new ByteString(psName);
    } else if (face->family_name) {
      name = new ByteString(face->family_name);
      if (face->style_name) name->append(face->style_name);
    }
    if (name) {
      ScannedFace scanned;
      scanned.faceIndex = (int)i;
      scanned.name.assign(name->data, (size_t)name->length);
      add(scanned, face->style_name ? face->style_name : "");
    }
    delete name;
    FT_Done_Face(face);
  }
  return found;
}

int SystemFontList::scanFontFile(const ByteString* path, FT_Library library) {
  FileStamp stamp;
  stamp.known = scanCache && FontScanCache::fileStamp(path->data, &stamp.size, &stamp.time);
  return scanFontFile(path, library, stamp);
}

int SystemFontList::scanFontFile(const ByteString* path, FT_Library library, const FileStamp& stamp) {
  // A file whose size and time the cache knows is not opened: its faces and their names come
  // from the cache.
  long long size = stamp.size, time = stamp.time;
  bool stamped = scanCache && stamp.known;
  std::string key(path->data, (size_t)path->length);
  const std::vector<ScannedFace>* faces = stamped ? scanCache->find(key, size, time) : nullptr;
  int added = 0;
  auto take = [&](const ScannedFace& face) {
    ByteString name(face.name.data(), (int)face.name.size());
    bool bold, italic;
    ByteString* normalized = normalizeFontName(&name, &bold, &italic);
    auto text = [](bool has, const std::string& s) {
      return has ? new ByteString(s.data(), (int)s.size()) : nullptr;
    };
    SystemFontEntry* e = new SystemFontEntry(
        normalized, face.bold, face.italic, new ByteString(path), face.kind, face.faceIndex,
        text(face.hasFamilyName, face.familyName), text(face.hasPostScriptName, face.postScriptName));
    // A face listed already (by the registry, or under another folder) is not added
    // again; other styles of the same family are.
    if (listsFace(entries, e)) {
      delete e;
    } else {
      entries->append(e);
      ++added;
    }
  };
  if (faces) {
    for (const ScannedFace& face : *faces) take(face);
  } else {
    std::vector<ScannedFace> scanned = scanFaces(path, library, [&](ScannedFace& face) {
      ByteString *family, *postScript;
      SystemFontEntry::readFaceNames(path, face.faceIndex, &family, &postScript);
      face.hasFamilyName = family != nullptr;
      if (family) face.familyName.assign(family->data, (size_t)family->length);
      face.hasPostScriptName = postScript != nullptr;
      if (postScript) face.postScriptName.assign(postScript->data, (size_t)postScript->length);
      delete family;
      delete postScript;
      take(face);
    });
    if (stamped) scanCache->store(key, size, time, std::move(scanned));
  }
  return added;
}

int SystemFontList::readSubstitutions(const ByteString* path) {
  FILE* f = openFileUtf8(path->data, "r");
  if (!f) return 0;
  int added = 0;
  char line[512];
  while (readLineFromFile(line, 511, f)) {
    PtrList* words = EngineSettings::splitLine(line);
    if (words->length == 2) {
      ByteString* key = (ByteString*)words->items[0];
      ByteString* value = (ByteString*)words->items[1];
      if (key->length > 0 && key->data[0] != '#' && !substitutions->lookup(key)) {
        substitutions->add(key, value);
        words->items[0] = words->items[1] = nullptr;
        ++added;
      }
    }
    for (int i = 0; i < words->length; ++i) delete (ByteString*)words->items[i];
    delete words;
  }
  fclose(f);
  return added;
}
