// The font-file lookups of the engine settings: configured font files and folders, the
// standard fonts bound at start-up, and the installed system fonts with the collection
// probes that find a font for each CJK character collection.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontfile/FontFileIdentifier.h"
#include "engine/content/fontfile/FreeTypeFile.h"
#include "engine/content/font/FontScanCache.h"
#include "engine/content/font/SystemFontEntry.h"
#include "engine/content/font/SystemFontList.h"
#include "engine/content/font/SystemFontPlatform.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "platform/os/File.h"

namespace {
// One standard font with the file names setupBaseFonts tries for it. The Type 1 search takes
// type1File, then urwName with ".pfb", then urwName with ".t1"; the TrueType search takes the
// font's own name with ".ttf", then trueTypeFile.
struct BaseFont {
  const char* name;
  const char* type1File;
  const char* trueTypeFile;  // null: none
  // The same font in the URW base 35 as current systems install it (".pfb" or ".t1"), tried
  // where the older file name is missing.
  const char* urwName;
};

const BaseFont baseFonts[] = {
    {"Courier", "n022003l.pfb", "Courier Prime.ttf", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "n022004l.pfb", "Courier Prime Bold.ttf", "NimbusMonoPS-Bold"},
    {"Courier-BoldOblique", "n022024l.pfb", "Courier Prime Bold Italic.ttf", "NimbusMonoPS-BoldItalic"},
    {"Courier-Oblique", "n022023l.pfb", "Courier Prime Italic.ttf", "NimbusMonoPS-Italic"},
    {"Helvetica", "n019003l.pfb", "arial.ttf", "NimbusSans-Regular"},
    {"Helvetica-Bold", "n019004l.pfb", "arialbd.ttf", "NimbusSans-Bold"},
    {"Helvetica-BoldOblique", "n019024l.pfb", "arialbi.ttf", "NimbusSans-BoldItalic"},
    {"Helvetica-Oblique", "n019023l.pfb", "ariali.ttf", "NimbusSans-Italic"},
    {"Symbol", "s050000l.pfb", nullptr, "StandardSymbolsPS"},
    {"Times-Bold", "n021004l.pfb", "timesbd.ttf", "NimbusRoman-Bold"},
    {"Times-BoldItalic", "n021024l.pfb", "timesbi.ttf", "NimbusRoman-BoldItalic"},
    {"Times-Italic", "n021023l.pfb", "timesi.ttf", "NimbusRoman-Italic"},
    {"Times-Roman", "n021003l.pfb", "times.ttf", "NimbusRoman-Regular"},
    {"ZapfDingbats", "d050000l.pfb", nullptr, "D050000L"},
};

// What decides whether an installed font can serve a collection. The candidates are in order of
// preference and must end with a null pointer, because the loops over them stop only there.
// sampleLength has to match the sample array by hand.
struct CollectionProbe {
  const char* collection;
  const char* const* candidates;
  const unsigned* sample;
  int sampleLength;
};

const char* const koreaCandidates[] = {"Gulim",         "GulimChe",      "Dotum",         "DotumChe",
                                       "NanumGothic",   "NanumMyeongjo", "NotoSansCJKkr", "DroidSansFallback",
                                       "SamsungKorean", nullptr};
const char* const japanCandidates[] = {
    "MS Gothic",         "MS PGothic",        "MS Mincho",   "MS PMincho",    "Yu Gothic",
    "Yu Gothic UI",      "Yu Mincho",         "NanumGothic", "NanumMyeongjo", "NotoSansCJKjp",
    "DroidSansJapanese", "DroidSansFallback", nullptr};
const char* const cnsCandidates[] = {
    "MingLiU",     "PMingLiU",      "Microsoft JhengHei", "Microsoft JhengHei UI",
    "NanumGothic", "NanumMyeongjo", "NotoSansCJKtc",      "DroidSansFallback",
    nullptr};
const char* const gbCandidates[] = {
    "SimHei",      "SimSun",        "NSimSun",       "Microsoft YaHei",   "Microsoft YagHei UI",
    "NanumGothic", "NanumMyeongjo", "NotoSansCJKsc", "DroidSansFallback", nullptr};
// The serif (Mincho, Batang, Myeongjo, Song, Ming) faces of each collection, and the sans ones
// that a bold request looks through; the plain sans choice stays the collection's own font.
const char* const koreaSerif[] = {"Batang", "BatangChe", "NotoSerifCJKkr", "NanumMyeongjo", nullptr};
const char* const japanSerif[] = {"MS Mincho", "MS PMincho", "Yu Mincho", "NotoSerifCJKjp", nullptr};
const char* const cnsSerif[] = {"PMingLiU", "MingLiU", "NotoSerifCJKtc", nullptr};
const char* const gbSerif[] = {"SimSun", "NSimSun", "NotoSerifCJKsc", nullptr};
const char* const koreaSans[] = {"Dotum", "Gulim", "NotoSansCJKkr", "NanumGothic", nullptr};
const char* const japanSans[] = {"MS Gothic", "Yu Gothic", "NotoSansCJKjp", nullptr};
const char* const cnsSans[] = {"Microsoft JhengHei", "NotoSansCJKtc", nullptr};
const char* const gbSans[] = {"SimHei", "Microsoft YaHei", "NotoSansCJKsc", nullptr};

const unsigned koreaSample[] = {0xAC01, 0xB09C, 0xB2EB, 0xB784};
const unsigned japanSample[] = {0x3042, 0x3044, 0x3046, 0x3048, 0x304A, 0x97D3, 0x56FD};
const unsigned cnsSample[] = {0x97D3, 0x570B};
const unsigned gbSample[] = {0x97E9, 0x56FD};
const unsigned zapfDingbatsSample[] = {0x2713, 0x2714};

// The order of these rows is tied to collectionStyles, which is read with the same index; a
// collection added or moved here needs the same change there.
const CollectionProbe collectionProbes[] = {
    {"Adobe-Korea1", koreaCandidates, koreaSample, 4},
    {"Adobe-Japan1", japanCandidates, japanSample, 7},
    {"Adobe-CNS1", cnsCandidates, cnsSample, 2},
    {"Adobe-GB1", gbCandidates, gbSample, 2},
};

struct CollectionStyles {
  const char* const* serif;
  const char* const* sans;
};

// Row i belongs to collectionProbes[i]. For "Adobe-CNS1" findCollectionStyleFontFile gets index 2
// and reads cnsSerif or cnsSans from here.
const CollectionStyles collectionStyles[] = {
    {koreaSerif, koreaSans},
    {japanSerif, japanSans},
    {cnsSerif, cnsSans},
    {gbSerif, gbSans},
};

bool fileExists(const ByteString* path) {
  // Most names probed at start-up are not there: a status query answers those without
  // setting up a C file each.
  long long size;
  int64_t modified;
  if (!osFileStatus(path->data, &size, &modified)) return false;
  // The status query alone is not enough: a file that is there but cannot be opened for reading
  // counts as missing, so the search goes on to the next name.
  FILE* f = openFileUtf8(path->data, "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

// Builds a new string that the caller must delete. Folder "/fonts", name "Courier" and ending
// ".pfb" give "/fonts/Courier.pfb".
ByteString* joined(const ByteString* folder, const char* name, const char* ending = "") {
  ByteString* path = new ByteString(folder);
  path->append('/');
  path->append(name);
  path->append(ending);
  return path;
}

// The first of folder/first and folder/second (second may be null) that exists.
ByteString* firstExisting(const ByteString* folder, const ByteString* first, const char* second) {
  ByteString* path = joined(folder, first->data);
  if (fileExists(path)) return path;
  delete path;
  if (!second) return nullptr;
  path = joined(folder, second);
  if (fileExists(path)) return path;
  delete path;
  return nullptr;
}

// The list as lookups read it: with the registry scans that set-up deferred done. Callers
// hold the settings' lock.
SystemFontList* fontList(EngineSettings* settings) {
  if (!settings->systemFonts) settings->systemFonts = new SystemFontList();
  settings->systemFonts->scanDeferredRegistry();
  return settings->systemFonts;
}

// The record gets a string of its own instead of the list entry's path, because replaceRecord
// deletes fileName together with the record.
FontFileRecord* makeRecord(const ByteString* path, int faceIndex) {
  FontFileRecord* record = new FontFileRecord;
  record->fileName = new ByteString(path);
  record->faceIndex = faceIndex;
  return record;
}

// Works only on tables whose values are FontFileRecord, since the stored pointer is cast without a
// check. Any pointer to the old record, or to its file name, is dead after this call.
void replaceRecord(StringHashMap* table, const char* key, FontFileRecord* record) {
  FontFileRecord* old = (FontFileRecord*)table->remove(key);
  if (old) {
    delete old->fileName;
    delete old;
  }
  table->add(new ByteString(key), record);
}

// Chooses the font of a character collection: a "FontMap" substitute or an installed
// candidate that really has the sample characters, replacing a configured one that lacks
// them.
void pickCollectionFont(EngineSettings* settings, FT_Library library, const CollectionProbe& probe) {
  SystemFontList* list = fontList(settings);
  FontFileRecord* existing = (FontFileRecord*)settings->fontFilesCC->lookup(probe.collection);
  ByteString collection(probe.collection);
  auto covers = [&](const SystemFontEntry* e) {
    return fontCoversText(probe.sample, probe.sampleLength, library, e->path, e->faceIndex, list->scanCache);
  };
  // A substitute found under the collection's own name comes first, ahead of a configured font,
  // but only if it covers the sample.
  const SystemFontEntry* chosen = list->find(&collection, true, false);
  if (chosen && !covers(chosen)) chosen = nullptr;
  // With no usable substitute, a configured font that covers the sample stays as it is and no
  // candidate is tried.
  if (!chosen && existing &&
      fontCoversText(probe.sample, probe.sampleLength, library, existing->fileName, existing->faceIndex,
                     list->scanCache)) {
    return;
  }
  for (int i = 0; !chosen && probe.candidates[i]; ++i) {
    ByteString candidate(probe.candidates[i]);
    const SystemFontEntry* e = list->find(&candidate, true, false);
    if (e && covers(e)) chosen = e;
  }
  // None of the named candidates covers the sample, so the first installed font of whatever name
  // that does is taken.
  for (int i = 0; !chosen && i < list->entries->length; ++i) {
    const SystemFontEntry* e = (const SystemFontEntry*)list->entries->items[i];
    if (covers(e)) chosen = e;
  }
  // Nothing installed covers the sample. The first candidate that is installed is taken without
  // the coverage test; if there is none either, chosen stays null and a configured record is left
  // in place.
  for (int i = 0; !chosen && probe.candidates[i]; ++i) {
    ByteString candidate(probe.candidates[i]);
    chosen = list->find(&candidate, true, false);
  }
  if (chosen)
    replaceRecord(settings->fontFilesCC, probe.collection, makeRecord(chosen->path, chosen->faceIndex));
}

// Records "__TTF__<collection>" for the writer's font embedder, which needs a TrueType
// font of the collection when the display font is not one.
void registerTrueTypeAlias(EngineSettings* settings, FT_Library library, const CollectionProbe& probe) {
  SystemFontList* list = fontList(settings);
  // This has to run after pickCollectionFont for the same collection, so that the record seen here
  // is the final display font. If that one covers the sample and is TrueType already, no alias is
  // needed.
  FontFileRecord* record = (FontFileRecord*)settings->fontFilesCC->lookup(probe.collection);
  if (record && fontCoversText(probe.sample, probe.sampleLength, library, record->fileName, record->faceIndex,
                               list->scanCache)) {
    int kind = identifyFontFile(record->fileName->data);
    if (kind == fontFileTrueType || kind == fontFileTrueTypeCollection) return;
  }
  for (int i = 0; probe.candidates[i]; ++i) {
    ByteString candidate(probe.candidates[i]);
    const SystemFontEntry* e = list->find(&candidate, true, false);
    // Both tests must pass: a candidate of another font kind is skipped before its coverage is
    // looked at, and the first one that passes both becomes the alias.
    if (!e || (e->kind != systemFontTrueType && e->kind != systemFontTrueTypeCollection)) continue;
    if (!fontCoversText(probe.sample, probe.sampleLength, library, e->path, e->faceIndex, list->scanCache))
      continue;
    ByteString alias("__TTF__");
    alias.append(probe.collection);
    bool bold, italic;
    ByteString* key = normalizeFontName(&alias, &bold, &italic);
    // An earlier value under the same normalized key is freed before the new one goes in. The bold
    // and italic results of the normalizing are not used.
    delete (ByteString*)list->substitutions->remove(key);
    list->substitutions->add(key, new ByteString(probe.candidates[i]));
    return;
  }
}

// Compares the folder names as text, so "/fonts" and "/fonts/" count as two different folders.
bool listed(const PtrList* folders, const char* folder) {
  for (int i = 0; i < folders->length; ++i) {
    if (((ByteString*)folders->items[i])->compare(folder) == 0) return true;
  }
  return false;
}
}  // namespace

// The settings own the system font list; it is made and freed here, beside its lookups, so that
// the settings include nothing of the fonts.
void EngineSettings::createSystemFontList() { systemFonts = new SystemFontList(); }

void EngineSettings::deleteSystemFontList() { delete systemFonts; }

// A configured record wins and is returned without checking that its file exists. Otherwise the
// font folders are searched in order, with all four endings tried in one folder before the next:
// "X.ttc" in the first folder beats "X.pfa" in the second. The caller owns the returned path.
ByteString* EngineSettings::findFontFile(const ByteString* fontName, int* faceIndex) {
  // Set before any return, so the index is defined for a file found in a folder and for a null
  // result too.
  if (faceIndex) *faceIndex = 0;
  std::lock_guard<std::recursive_mutex> guard(lock);
  FontFileRecord* record = (FontFileRecord*)fontFiles->lookup(fontName);
  if (record) {
    if (faceIndex) *faceIndex = record->faceIndex;
    return new ByteString(record->fileName);
  }
  ByteString* utf8Name = narrowNameToUtf8(fontName);
  // A name that cannot be converted ends only the folder search; the configured fonts were already
  // looked up under the unconverted name.
  if (!utf8Name) return nullptr;
  static const char* const endings[] = {".pfa", ".pfb", ".ttf", ".ttc"};
  for (int i = 0; i < fontDirs->length; ++i) {
    for (const char* ending : endings) {
      ByteString* path = joined((ByteString*)fontDirs->items[i], utf8Name->data, ending);
      if (fileExists(path)) {
        delete utf8Name;
        return path;
      }
      delete path;
    }
  }
  delete utf8Name;
  return nullptr;
}

// Takes ownership of both strings in either case, so the caller must not use or delete them
// afterwards. The first entry for a name stays, and a later one is freed without a report.
void EngineSettings::addFontFile(ByteString* fontName, ByteString* path) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (fontFiles->lookup(fontName)) {
    delete fontName;
    delete path;
    return;
  }
  FontFileRecord* record = new FontFileRecord;
  record->fileName = path;
  record->faceIndex = 0;
  fontFiles->add(fontName, record);
}

// Binds a file to each standard font that has none yet. The lock is taken in short stretches
// around the shared tables, not for the whole run; dir may be null, in which case only fontDirs
// and the system's fonts folder are searched.
void EngineSettings::setupBaseFonts(const char* dir) {
  ByteString* windowsFonts = systemFontsFolder();
  ByteString* folder = dir ? new ByteString(dir) : nullptr;
  for (const BaseFont& font : baseFonts) {
    {
      std::lock_guard<std::recursive_mutex> guard(lock);
      // A font configured earlier keeps its file, and no missing-font report is made for it.
      if (fontFiles->lookup(font.name)) continue;
    }
    ByteString* type1 = nullptr;
    ByteString urwPfb(font.urwName), urwT1(font.urwName);
    urwPfb.append(".pfb");
    urwT1.append(".t1");
    const char* type1Names[] = {font.type1File, urwPfb.data, urwT1.data};
    // The file name is the outer loop, so a name is tried in all folders before the next name:
    // "n022003l.pfb" in the last font folder beats "NimbusMonoPS-Regular.pfb" in dir. Once type1
    // is set, the remaining rounds do nothing.
    for (const char* type1Name : type1Names) {
      if (folder && !type1) {
        type1 = joined(folder, type1Name);
        if (!fileExists(type1)) {
          delete type1;
          type1 = nullptr;
        }
      }
      std::lock_guard<std::recursive_mutex> guard(lock);
      for (int i = 0; !type1 && i < fontDirs->length; ++i) {
        type1 = joined((ByteString*)fontDirs->items[i], type1Name);
        if (!fileExists(type1)) {
          delete type1;
          type1 = nullptr;
        }
      }
    }
    // For "Courier" each folder is asked for "Courier.ttf" and then "Courier Prime.ttf". "Symbol"
    // has no second name, so only "Symbol.ttf" is tried.
    ByteString pdfFile(font.name);
    pdfFile.append(".ttf");
    ByteString* trueType = nullptr;
    if (folder) trueType = firstExisting(folder, &pdfFile, font.trueTypeFile);
    {
      std::lock_guard<std::recursive_mutex> guard(lock);
      for (int i = 0; !trueType && i < fontDirs->length; ++i) {
        trueType = firstExisting((ByteString*)fontDirs->items[i], &pdfFile, font.trueTypeFile);
      }
    }
    if (!trueType && windowsFonts) trueType = firstExisting(windowsFonts, &pdfFile, font.trueTypeFile);

    // With both kinds present the Type 1 file serves under the plain name, and the TrueType file
    // stays reachable as, for example, "__TTF__Courier". addFontFile takes over both paths.
    if (type1 && trueType) {
      ByteString* alias = new ByteString("__TTF__");
      alias->append(font.name);
      addFontFile(alias, trueType);
      addFontFile(new ByteString(font.name), type1);
    } else if (trueType) {
      addFontFile(new ByteString(font.name), trueType);
    } else if (type1) {
      // A Type 1 file alone serves as well.
      addFontFile(new ByteString(font.name), type1);
    } else {
      reportError(errConfigError, -1, "No display font for '{0:s}'", font.name);
    }
  }
  if (windowsFonts) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!systemFonts) systemFonts = new SystemFontList();
    // The registry is not read here, which keeps start-up short; fontList has the scan done when a
    // lookup first needs the list.
    systemFonts->deferRegistryScan(windowsFonts);
  }
  if (folder) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Putting dir at the front makes later searches look there first, and the check keeps a second
    // call with the same dir from adding it again.
    if (!listed(fontDirs, folder->data)) fontDirs->insert(0, new ByteString(folder));
  }
  delete windowsFonts;
  delete folder;

  bool available = false;
  int faceIndex = 0;
  ByteString zapf("ZapfDingbats");
  // Runs after dir has joined fontDirs, so a ZapfDingbats file there with one of findFontFile's
  // endings is found even if no record was made above.
  ByteString* path = findFontFile(&zapf, &faceIndex);
  if (path) {
    int kind = identifyFontFile(path->data);
    // A Type 1 file is accepted by its kind alone. TrueType and CID files must really have U+2713
    // and U+2714; another kind, or a FreeType that does not start, leaves the answer false.
    if (kind == fontFileType1PFA || kind == fontFileType1PFB) {
      available = true;
    } else if (kind == fontFileTrueType || kind == fontFileTrueTypeCollection || kind == fontFileCffCid) {
      FT_Library library;
      if (FT_Init_FreeType(&library) == 0) {
        available = fontCoversText(zapfDingbatsSample, 2, library, path, faceIndex);
        FT_Done_FreeType(library);
      }
    }
    delete path;
  }
  std::lock_guard<std::recursive_mutex> guard(lock);
  zapfDingbatsAvailable = available;
}

// Fills the system font list and then settles the collection fonts. The lookups below call it
// first, so it must stay cheap once the list is loaded. It takes the lock itself, which is
// recursive, so callers may already hold it.
void EngineSettings::loadSystemFonts() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  SystemFontList* list = fontList(this);
  // Without font folders this returns before scanCache is set, so code that runs after a load
  // cannot count on having a cache.
  if (list->loaded || fontDirs->length == 0) return;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return;
  // What earlier runs found in unchanged font files is taken from the cache file, which stays
  // loaded for the coverage questions of later lookups.
  if (!list->ownedScanCache) {
    list->ownedScanCache = new FontScanCache(FontScanCache::defaultFile());
    list->ownedScanCache->load();
  }
  list->scanCache = list->ownedScanCache;
  for (int i = 0; i < fontDirs->length; ++i) list->scanFolder((ByteString*)fontDirs->items[i], library);
  // The configured embedding font is scanned by itself because its file may lie outside the font
  // folders.
  FontFileRecord* embedding = (FontFileRecord*)fontFiles->lookup("__DEFAULT_EMBEDDING_TT__");
  if (embedding) list->scanFontFile(embedding->fileName, library);
  for (int i = 0; i < fontDirs->length; ++i) {
    ByteString* fontMap = joined((ByteString*)fontDirs->items[i], "FontMap");
    list->readSubstitutions(fontMap);
    delete fontMap;
  }
  // Comes after all scans and FontMap files, because the choice searches both the entries and the
  // substitutions. The alias loop then reads the records this loop leaves.
  for (const CollectionProbe& probe : collectionProbes) pickCollectionFont(this, library, probe);
  for (const CollectionProbe& probe : collectionProbes) registerTrueTypeAlias(this, library, probe);
  // Saved only now, so that the answers to the coverage questions of the two loops above are kept
  // as well.
  list->scanCache->save();
  FT_Done_FreeType(library);
}

// Returns the first entry whose PostScript name equals the given one; entries without such a name
// are passed over. On a null result kind and faceIndex are left untouched, so callers must test
// the path first.
ByteString* EngineSettings::findSystemFontByFaceName(const ByteString* name, int* kind, int* faceIndex) {
  loadSystemFonts();
  std::lock_guard<std::recursive_mutex> guard(lock);
  PtrList* entries = fontList(this)->entries;
  for (int i = 0; i < entries->length; ++i) {
    SystemFontEntry* e = (SystemFontEntry*)entries->items[i];
    if (e->postScriptName && e->postScriptName->compare(name) == 0) {
      if (kind) *kind = e->kind;
      if (faceIndex) *faceIndex = e->faceIndex;
      return new ByteString(e->path);
    }
  }
  return nullptr;
}

// The first find is the narrower one, and the second, which also lets substitutes in, runs only if
// it gives nothing. The caller owns the path; kind and faceIndex are written only on success.
ByteString* EngineSettings::findSystemFontFile(const ByteString* name, int* kind, int* faceIndex) {
  loadSystemFonts();
  std::lock_guard<std::recursive_mutex> guard(lock);
  SystemFontList* list = fontList(this);
  SystemFontEntry* e = list->find(name, false, false);
  if (!e) e = list->find(name, true, false);
  if (!e) return nullptr;
  if (kind) *kind = e->kind;
  if (faceIndex) *faceIndex = e->faceIndex;
  return new ByteString(e->path);
}

ByteString* EngineSettings::findSystemFontAlias(const ByteString* name, bool* bold, bool* italic) {
  loadSystemFonts();
  std::lock_guard<std::recursive_mutex> guard(lock);
  SystemFontList* list = fontList(this);
  SystemFontEntry* e = list->find(name, false, false);
  if (!e) e = list->find(name, true, false);
  // An entry without a family name ends the lookup with null; the wider find is not tried in that
  // case.
  if (!e || !e->familyName) return nullptr;
  if (bold) *bold = e->bold;
  if (italic) *italic = e->italic;
  return new ByteString(e->familyName);
}

ByteString* EngineSettings::findCollectionFontFile(const ByteString* collection, int* faceIndex) {
  if (faceIndex) *faceIndex = 0;
  // Loading has to come before the record is read, because pickCollectionFont may replace a
  // configured font that lacks the sample characters.
  loadSystemFonts();
  std::lock_guard<std::recursive_mutex> guard(lock);
  FontFileRecord* record = (FontFileRecord*)fontFilesCC->lookup(collection);
  if (!record) return nullptr;
  if (faceIndex) *faceIndex = record->faceIndex;
  return new ByteString(record->fileName);
}

// Finds an installed font of the collection in the wanted style. For "Adobe-Japan1", serif and
// bold, it asks for "MS Mincho,Bold", "MS PMincho,Bold" and so on, then for the same names without
// ",Bold". Unlike pickCollectionFont it never settles for a font that lacks the sample: the result
// is null then.
ByteString* EngineSettings::findCollectionStyleFontFile(const ByteString* collection, bool serif, bool bold,
                                                        int* faceIndex) {
  if (faceIndex) *faceIndex = 0;
  int which = -1;
  for (int i = 0; i < (int)(sizeof collectionProbes / sizeof collectionProbes[0]); ++i) {
    if (collection->compare(collectionProbes[i].collection) == 0) which = i;
  }
  // An unknown collection returns here, before the cost of loading the system fonts.
  if (which < 0) return nullptr;
  const CollectionProbe& probe = collectionProbes[which];
  const char* const* candidates = serif ? collectionStyles[which].serif : collectionStyles[which].sans;
  loadSystemFonts();
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  ByteString* path = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    SystemFontList* list = fontList(this);
    // A bold face first when bold is asked for; the regular face of the same family is still
    // the right design when no bold one is installed.
    for (int pass = bold ? 0 : 1; !path && pass < 2; ++pass) {
      for (int i = 0; !path && candidates[i]; ++i) {
        ByteString name(candidates[i]);
        if (pass == 0) name.append(",Bold");
        const SystemFontEntry* e = list->find(&name, true, true);
        // The bold pass takes only faces marked bold. Otherwise a regular face returned for "MS
        // Mincho,Bold" would win over a real bold "Yu Mincho" further down the list.
        if (!e || (pass == 0 && !e->bold)) continue;
        if (!fontCoversText(probe.sample, probe.sampleLength, library, e->path, e->faceIndex,
                            list->scanCache))
          continue;
        path = new ByteString(e->path);
        if (faceIndex) *faceIndex = e->faceIndex;
      }
    }
    // The cache can be null when loadSystemFonts returned early. Saving here keeps the coverage
    // answers this search added.
    if (list->scanCache) list->scanCache->save();
  }
  FT_Done_FreeType(library);
  return path;
}
