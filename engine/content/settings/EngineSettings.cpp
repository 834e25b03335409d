/*
 * Gives the engine settings their initial values, lets one configuration file change them, hands
 * them out under a lock and frees them at the end. The constructor creates the tables, lists and
 * strings first and reads the file last, because parsing works on members that must already exist.
 * The getters and the two setters here take the recursive settings lock, while the glyph-name
 * lookup takes none. The destructor frees the containers through small helpers, chosen by what the
 * values of each container own in turn.
 */
#include "engine/content/settings/EngineSettings.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/fontfile/tables/GlyphNameList.h"
#include "engine/content/settings/KeyBinding.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/objects/PdfDocEncoding.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/StringHashMap.h"
#include "platform/os/ProgramPath.h"

// The constructor does not store itself here; the code that creates the settings has to do it. The
// destructor does reset it.
EngineSettings* gEngineSettings = nullptr;

EngineSettings::EngineSettings(const char* configFileName) : includeDepth(0) {
  // The two settings locks are members and exist from here on.
  createRefCountLock();
  buildStandardFontWidths();

  // Downward, so that a name the encoding has twice keeps its lower code.
  macRomanReverseMap.reserve(256);
  // If a name stood at codes 32 and 202, 202 would be added first and 32 after it, so a lookup of
  // the name gives 32.
  for (int code = 255; code >= 0; --code) {
    // Codes without a glyph name are null in the encoding and get no entry.
    if (macRomanEncoding[code]) {
      macRomanReverseMap.addStatic(macRomanEncoding[code], code);
    }
  }

  cidToUnicodeFiles = new StringHashMap(true, 64);
  unicodeToUnicodeFiles = new StringHashMap(true, 64);
  residentUnicodeMaps = new StringHashMap(false, 16);
  unicodeMapFiles = new StringHashMap(true, 16);
  cMapDirs = new StringHashMap(true, 64);
  toUnicodeDirs = new PtrList();
  fontFiles = new StringHashMap(true, 64);
  fontDirs = new PtrList();
  fontFilesCC = new StringHashMap(true, 64);
  createSystemFontList();
  psFile = nullptr;
  // Sizes are in points, 72 to the inch: 612 x 792 is 8.5 x 11 inches, the same as "letter" in
  // setPSPaperSize. The imageable area below starts as the whole sheet.
  psPaperWidth = 612;
  psPaperHeight = 792;
  psImageableLLX = 0;
  psImageableLLY = 0;
  psImageableURX = 612;
  psImageableURY = 792;
  psCrop = true;
  psExpandSmaller = false;
  psShrinkLarger = true;
  psCenter = true;
  psDuplex = false;
  psLevel = 2;
  psResidentFonts = new StringHashMap(true, 16);
  psResidentFonts16 = new PtrList();
  psResidentFontsCC = new PtrList();
  psEmbedType1 = true;
  psEmbedTrueType = true;
  psEmbedCIDPostScript = true;
  psEmbedCIDTrueType = true;
  psFontPassthrough = false;
  psPreload = false;
  psOPI = false;
  psASCIIHex = false;
  psUncompressPreloadedImages = false;
  psRasterResolution = 300.0;
  psRasterMono = false;
  psAlwaysRasterize = false;
  textEncoding = new ByteString("Latin1");
  textEOL = 1;
  textPageBreaks = true;
  textKeepTinyChars = false;
  initialZoom = new ByteString("125");
  continuousView = false;
  enableT1lib = true;
  enableFreeType = true;
  disableFreeTypeHinting = false;
  antialias = true;
  vectorAntialias = true;
  antialiasPrinting = false;
  strokeAdjust = false;
  screenType = 0;
  screenSize = -1;
  screenDotRadius = -1;
  screenGamma = 1.0;
  screenBlackThreshold = 0.0;
  screenWhiteThreshold = 1.0;
  minLineWidth = 0.0;
  drawAnnotations = true;
  overprintPreview = false;
  // Null means that no command is set. The destructor can delete these three unchecked, since
  // deleting null does nothing.
  launchCommand = nullptr;
  urlCommand = nullptr;
  movieCommand = nullptr;
  mapNumericCharNames = true;
  mapUnknownCharNames = false;
  keyBindings = new PtrList();
  printCommands = false;
  errQuiet = false;
  zapfDingbatsAvailable = false;
  preferredLanguage = new ByteString();
  createMapCaches();

  createResidentUnicodeMaps();
  // Has to stay the last step: an initial value assigned after it would overwrite what the file
  // had set, and the parser would meet containers not yet made.
  readConfigFile(configFileName);
}

// Tries up to three places in turn and parses only the first file that opens; settings from
// several places are never merged. If none opens, it returns without a message and the initial
// values stand.
void EngineSettings::readConfigFile(const char* configFileName) {
  ByteString* fileName = nullptr;
  FILE* f = nullptr;
  // A null or empty name skips straight to the base directory.
  if (configFileName && configFileName[0]) {
    fileName = new ByteString(configFileName);
    f = openFileUtf8(fileName->data, "r");
  }
  // Also reached when the caller's file could not be opened, so a wrong name falls back to
  // "ovixrc" without an error.
  if (!f) {
    delete fileName;
    fileName = joinPath(getBaseDir(), "ovixrc");
    f = openFileUtf8(fileName->data, "r");
  }
  if (!f) {
    delete fileName;
    fileName = nullptr;
    // Without the program's folder there is no third place (joining an empty folder would
    // name a file at the root of the drive).
    char programPath[512];
    if (osProgramPath(programPath, (int)sizeof(programPath))) {
      ByteString* folder = getDirName(programPath);
      if (folder->length > 0) {
        fileName = joinPath(folder, "ovixrc");
        f = openFileUtf8(fileName->data, "r");
      } else {
        // The folder is deleted here only because it was not passed on; one given to joinPath is
        // not deleted by this function.
        delete folder;
      }
    }
  }
  // An open file implies a fileName. The name must outlive the parsing, which uses it in messages,
  // so it is deleted only at the end.
  if (f) {
    parseFile(fileName, f);
    fclose(f);
  }
  delete fileName;
}

namespace {

// For lists of ByteString only: the items are untyped pointers, so the cast has to match what was
// put in for the right destructor to run.
void deleteStringList(PtrList* list) {
  for (int i = 0; i < list->length; ++i) {
    delete (ByteString*)list->items[i];
  }
  delete list;
}

// Deletes every value of a table whose values are of type T (keys go with the table).
template <typename T>
void deleteTable(StringHashMap* table) {
  HashIterator* iter = nullptr;
  ByteString* key;
  void* value;
  table->startIteration(&iter);
  // Only the values are freed during the walk. The table itself must last until the loop ends,
  // since the iterator still reads it.
  while (table->getNext(&iter, &key, &value)) {
    delete (T*)value;
  }
  delete table;
}

// FontFileRecord has no destructor, so deleteTable<FontFileRecord> would free the records but leak
// their file names.
void deleteFontFileTable(StringHashMap* table) {
  HashIterator* iter = nullptr;
  ByteString* key;
  void* value;
  table->startIteration(&iter);
  while (table->getNext(&iter, &key, &value)) {
    FontFileRecord* record = (FontFileRecord*)value;
    delete record->fileName;
    delete record;
  }
  delete table;
}

// Frees the three strings of each record before the record, which does not free them itself. Both
// the 16-bit and the CC list hold this record type.
void deleteResidentFontList(PtrList* list) {
  for (int i = 0; i < list->length; ++i) {
    PSResidentFontRecord* record = (PSResidentFontRecord*)list->items[i];
    delete record->fontName;
    delete record->psFontName;
    delete record->encoding;
    delete record;
  }
  delete list;
}

}  // namespace

EngineSettings::~EngineSettings() {
  // Cleared only if it points to this object, so destroying another instance leaves the registered
  // one in place.
  if (gEngineSettings == this) {
    gEngineSettings = nullptr;
  }
  deleteTable<ByteString>(cidToUnicodeFiles);
  deleteTable<ByteString>(unicodeToUnicodeFiles);
  deleteResidentUnicodeMaps();
  deleteTable<ByteString>(unicodeMapFiles);
  {
    // The values here are lists of folder strings, so two levels have to be freed.
    // deleteTable<PtrList> would delete the lists but not the strings in them.
    HashIterator* iter = nullptr;
    ByteString* key;
    void* value;
    cMapDirs->startIteration(&iter);
    while (cMapDirs->getNext(&iter, &key, &value)) {
      deleteStringList((PtrList*)value);
    }
    delete cMapDirs;
  }
  deleteStringList(toUnicodeDirs);
  deleteFontFileTable(fontFiles);
  deleteStringList(fontDirs);
  deleteFontFileTable(fontFilesCC);
  deleteSystemFontList();
  delete psFile;
  deleteTable<ByteString>(psResidentFonts);
  deleteResidentFontList(psResidentFonts16);
  deleteResidentFontList(psResidentFontsCC);
  delete textEncoding;
  delete initialZoom;
  delete launchCommand;
  delete urlCommand;
  delete movieCommand;
  for (int i = 0; i < keyBindings->length; ++i) {
    delete (KeyBinding*)keyBindings->items[i];
  }
  delete keyBindings;
  delete preferredLanguage;
  deleteMapCaches();
  freeStandardFontWidths();
  // Last, as it was made first: nothing counts under it once the settings are gone.
  freeRefCountLock();
}

// The value is copied out before the guard releases the lock, as in the getters below. The lock is
// recursive, so a thread that already holds it can call these without blocking itself.
bool EngineSettings::getEnableFreeType() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return enableFreeType;
}

bool EngineSettings::getDisableFreeTypeHinting() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return disableFreeTypeHinting;
}

bool EngineSettings::getAntialias() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return antialias;
}

bool EngineSettings::getVectorAntialias() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return vectorAntialias;
}

bool EngineSettings::getStrokeAdjust() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return strokeAdjust;
}

bool EngineSettings::getDrawAnnotations() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return drawAnnotations;
}

bool EngineSettings::getMapNumericCharNames() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return mapNumericCharNames;
}

bool EngineSettings::getMapUnknownCharNames() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return mapUnknownCharNames;
}

bool EngineSettings::getPrintCommands() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return printCommands;
}

bool EngineSettings::getZapfDingbatsAvailable() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return zapfDingbatsAvailable;
}

int EngineSettings::getScreenType() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return screenType;
}

// The size and the dot radius both start at -1, so callers must be ready for a negative value when
// the configuration sets none.
int EngineSettings::getScreenSize() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return screenSize;
}

int EngineSettings::getScreenDotRadius() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return screenDotRadius;
}

double EngineSettings::getScreenGamma() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return screenGamma;
}

double EngineSettings::getScreenBlackThreshold() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return screenBlackThreshold;
}

double EngineSettings::getScreenWhiteThreshold() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return screenWhiteThreshold;
}

double EngineSettings::getMinLineWidth() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return minLineWidth;
}

// Copying under the lock keeps the result independent of the member. The member starts as an empty
// string, not null, so there is an object to copy even without a configured language.
ByteString* EngineSettings::getPreferredLanguage() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return preferredLanguage->copy();
}

// The comparison is exact and case-sensitive: "Yes" returns false and leaves the current value
// unchanged. The text must not be null.
bool EngineSettings::setAntialias(const char* text) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (!strcmp(text, "yes")) {
    antialias = true;
  } else if (!strcmp(text, "no")) {
    antialias = false;
  } else {
    return false;
  }
  return true;
}

// Sets the paper size and resets the imageable area to the full sheet: "A4" gives 595 x 842 with
// the area from (0, 0) to (595, 842). A narrower area set earlier is lost, so it has to be set
// after the paper size. Names are case-sensitive; "a4" returns false and changes nothing.
bool EngineSettings::setPSPaperSize(const char* name) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  static const struct {
    const char* name;
    int width;
    int height;
  } papers[] = {
      {"match", -1, -1}, {"letter", 612, 792}, {"legal", 612, 1008}, {"A4", 595, 842}, {"A3", 842, 1190},
  };
  for (const auto& paper : papers) {
    if (!strcmp(name, paper.name)) {
      // For "match" the width, the height and the upper right corner all become -1, a marker
      // rather than a usable size.
      psPaperWidth = paper.width;
      psPaperHeight = paper.height;
      psImageableLLX = 0;
      psImageableLLY = 0;
      psImageableURX = paper.width;
      psImageableURY = paper.height;
      return true;
    }
  }
  return false;
}

unsigned EngineSettings::mapNameToUnicode(const char* glyphName) {
  // The configuration's names first: they replace built-in ones.
  int code;
  // code has no initial value and is read only after find has succeeded. A name the configuration
  // maps to 0 returns 0 here and does not go on to the built-in table.
  if (nameToUnicode.getCount() > 0 && nameToUnicode.find(glyphName, &code)) return (unsigned)code;
  return (unsigned)lookupBuiltinGlyphName(glyphName);
}
