#pragma once
#include <string>
#include <cstdio>
#include <mutex>

#include "engine/content/fontfile/tables/GlyphNameTable.h"

class ByteString;
class PtrList;
class StringHashMap;
class SystemFontList;
class PdfCMap;
class PdfCMapCache;
class ToUnicodeMap;
class ToUnicodeMapCache;
class UnicodeMap;

// A font file named by the configuration (or found for a standard font): the file and the
// face inside a collection.
struct FontFileRecord {
  ByteString* fileName;  // owned
  int faceIndex;
};

// "psResidentFont16" / "psResidentFontCC": a font the printer holds.
struct PSResidentFontRecord {
  ByteString* fontName;    // owned
  int wMode;               // 0 "H", 1 "V"
  ByteString* psFontName;  // owned
  ByteString* encoding;    // owned
};

// The engine's one process-wide settings object: what the configuration file says (font
// files and folders, CMap and Unicode-map folders and files, rendering switches, and the
// PostScript, text and viewer options that are kept but not used), the built-in glyph-name
// and Unicode output tables, the system font list, the caches of CMaps and Unicode maps and
// the key bindings. It also owns refCountLock: it creates it first and deletes it last.
//
// The application makes it once at start-up, before any document opens, and deletes it at
// exit after every document is closed. Members change only while the constructor runs,
// except where an accessor says otherwise; accessors take the settings lock.
class EngineSettings {
public:
  // The configuration file: the given one, else "ovixrc" in the base directory, else
  // "ovixrc" beside the program. A missing file leaves the initial values.
  explicit EngineSettings(const char* configFileName);
  ~EngineSettings();
  EngineSettings(const EngineSettings&) = delete;
  EngineSettings& operator=(const EngineSettings&) = delete;

  // Reads configuration lines from an open file; fileName names it in messages.
  void parseFile(const ByteString* fileName, FILE* file);
  // Carries out one configuration line.
  void parseLine(const char* line, const ByteString* fileName, int lineNumber);
  // The words of a configuration line (new ByteString* each, in a new list): white space
  // separates words, '"' or '\'' quote a word up to the same character (or the line end).
  static PtrList* splitLine(const char* line);

  // Rendering and interpretation switches.
  bool getEnableFreeType();
  bool getDisableFreeTypeHinting();
  bool getAntialias();
  bool getVectorAntialias();
  bool getStrokeAdjust();
  bool getDrawAnnotations();
  bool getMapNumericCharNames();
  bool getMapUnknownCharNames();
  bool getPrintCommands();
  bool getZapfDingbatsAvailable();
  int getScreenType();
  int getScreenSize();
  int getScreenDotRadius();
  double getScreenGamma();
  double getScreenBlackThreshold();
  double getScreenWhiteThreshold();
  double getMinLineWidth();
  // A new copy, owned by the caller.
  ByteString* getPreferredLanguage();

  // "yes" or "no"; false for anything else.
  bool setAntialias(const char* text);
  // "match", "letter", "legal", "A4" or "A3"; false for anything else.
  bool setPSPaperSize(const char* name);

  // The Unicode value of a glyph name, 0 when unknown. No lock: the table is fixed once the
  // constructor has returned.
  unsigned mapNameToUnicode(const char* glyphName);
  // A built-in output encoding ("Latin1", "UTF-8", ...) with a reference for the caller.
  UnicodeMap* getResidentUnicodeMap(const ByteString* encodingName);
  // The resident map's bytes for a wide text (the object layer's ResidentTextEncoder).
  static bool encodeWithResidentMap(const char* encoding, const wchar_t* text, ByteString* out);

  // CMaps.
  PdfCMap* getCMap(const ByteString* collection, const ByteString* cMapName);
  FILE* findCMapFile(const ByteString* collection, const ByteString* cMapName, std::string* path = nullptr);

  // Character-to-Unicode maps from configured files.
  ToUnicodeMap* getToUnicodeFromFile(const ByteString* collection);
  ToUnicodeMap* getUnicodeToUnicode(const ByteString* fontName);
  FILE* findToUnicodeFile(const ByteString* name);

  // Font files and the system font list (SystemFontList.cpp and its neighbours).
  ByteString* findFontFile(const ByteString* fontName, int* faceIndex);
  void addFontFile(ByteString* fontName, ByteString* path);
  void setupBaseFonts(const char* dir);
  void loadSystemFonts();
  ByteString* findSystemFontByFaceName(const ByteString* name, int* kind, int* faceIndex);
  ByteString* findSystemFontFile(const ByteString* name, int* kind, int* faceIndex);
  ByteString* findSystemFontAlias(const ByteString* name, bool* bold, bool* italic);
  ByteString* findCollectionFontFile(const ByteString* collection, int* faceIndex);
  // An installed font of a CJK collection in the given style (serif: Mincho, Batang, Myeongjo,
  // Song; else sans), bold when one is there; null when none of that style is installed.
  ByteString* findCollectionStyleFontFile(const ByteString* collection, bool serif, bool bold,
                                          int* faceIndex);

  // Include files may nest this deep; deeper nesting is a cycle.
  static constexpr int maxIncludeDepth = 16;

  // The members, in the order of their description. Tables and lists own what they hold.
  GlyphNameTable macRomanReverseMap;
  GlyphNameTable nameToUnicode;          // the configuration's names, looked up before the built-in ones
  StringHashMap* cidToUnicodeFiles;      // collection -> ByteString* file
  StringHashMap* unicodeToUnicodeFiles;  // font-name fragment -> ByteString* file
  StringHashMap* residentUnicodeMaps;    // encoding name -> UnicodeMap*
  StringHashMap* unicodeMapFiles;        // encoding name -> ByteString* file
  StringHashMap* cMapDirs;               // collection -> PtrList of ByteString* folders
  PtrList* toUnicodeDirs;                // ByteString*
  StringHashMap* fontFiles;              // font name -> FontFileRecord*
  PtrList* fontDirs;                     // ByteString*
  StringHashMap* fontFilesCC;            // collection -> FontFileRecord*
  SystemFontList* systemFonts;
  ByteString* psFile;
  int psPaperWidth;
  int psPaperHeight;
  int psImageableLLX;
  int psImageableLLY;
  int psImageableURX;
  int psImageableURY;
  bool psCrop;
  bool psExpandSmaller;
  bool psShrinkLarger;
  bool psCenter;
  bool psDuplex;
  int psLevel;
  StringHashMap* psResidentFonts;  // font name -> ByteString* PostScript name
  PtrList* psResidentFonts16;      // PSResidentFontRecord*
  PtrList* psResidentFontsCC;      // PSResidentFontRecord*
  bool psEmbedType1;
  bool psEmbedTrueType;
  bool psEmbedCIDPostScript;
  bool psEmbedCIDTrueType;
  bool psFontPassthrough;
  bool psPreload;
  bool psOPI;
  bool psASCIIHex;
  bool psUncompressPreloadedImages;
  double psRasterResolution;
  bool psRasterMono;
  bool psAlwaysRasterize;
  ByteString* textEncoding;
  int textEOL;
  bool textPageBreaks;
  bool textKeepTinyChars;
  ByteString* initialZoom;
  bool continuousView;
  bool enableT1lib;
  bool enableFreeType;
  bool disableFreeTypeHinting;
  bool antialias;
  bool vectorAntialias;
  bool antialiasPrinting;
  bool strokeAdjust;
  int screenType;
  int screenSize;
  int screenDotRadius;
  double screenGamma;
  double screenBlackThreshold;
  double screenWhiteThreshold;
  double minLineWidth;
  bool drawAnnotations;
  bool overprintPreview;
  ByteString* launchCommand;
  ByteString* urlCommand;
  ByteString* movieCommand;
  bool mapNumericCharNames;
  bool mapUnknownCharNames;
  PtrList* keyBindings;  // KeyBinding*
  bool printCommands;
  bool errQuiet;
  bool zapfDingbatsAvailable;
  ByteString* preferredLanguage;
  ToUnicodeMapCache* cidToUnicodeCache;
  ToUnicodeMapCache* unicodeToUnicodeCache;
  PdfCMapCache* cMapCache;

  // Both are re-entrant: a collection's "-UCS2" file read under the settings lock can come
  // back to getToUnicodeFromFile, and nested CMap loads run under the CMap-cache lock.
  // Order: the CMap-cache lock before the settings lock.
  std::recursive_mutex lock;
  std::recursive_mutex cMapCacheLock;

private:
  int includeDepth;

  // Made and freed beside the members that use them (the caches of CMaps and Unicode maps and
  // the resident maps in cmap/, the system font list in font/), so that the settings, which
  // those folders read back, include neither.
  void createMapCaches();
  void createResidentUnicodeMaps();
  void deleteMapCaches();
  void deleteResidentUnicodeMaps();
  void createSystemFontList();
  void deleteSystemFontList();
  void readConfigFile(const char* configFileName);
  void parseNameToUnicode(const ByteString* name);
  bool parseKey(const ByteString* keyWord, const ByteString* contextWord, const char* cmdName,
                const ByteString* fileName, int lineNumber, int* code, int* mods, int* context);
  void parseBind(PtrList* words, const ByteString* fileName, int lineNumber);
  void parseUnbind(PtrList* words, const ByteString* fileName, int lineNumber);
  void removeBinding(int code, int mods, int context);
  void parseInclude(PtrList* words, const ByteString* fileName, int lineNumber);
  void parseFontFile(PtrList* words, StringHashMap* table, const char* cmdName, const ByteString* fileName,
                     int lineNumber);
  void parsePSPaperSize(PtrList* words, const ByteString* fileName, int lineNumber);
  void parsePSImageableArea(PtrList* words, const ByteString* fileName, int lineNumber);
  void parsePSResidentFont(PtrList* words, const ByteString* fileName, int lineNumber);
  void parsePSResidentFont16(PtrList* words, PtrList* list, const char* cmdName, const ByteString* fileName,
                             int lineNumber);
  bool parseTableCommand(const ByteString* cmd, PtrList* words, const ByteString* fileName, int lineNumber);
  bool parseValueCommand(const ByteString* cmd, PtrList* words, const ByteString* fileName, int lineNumber);
  void reportUnknown(const ByteString* cmd, const ByteString* fileName, int lineNumber);
};

// The one settings object; null before it is made and after it is deleted.
extern EngineSettings* gEngineSettings;
