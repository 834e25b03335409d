#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

class ByteString;
class FontScanCache;
class PtrList;
class StringHashMap;
class SystemFontEntry;

// The installed fonts: registry entries (Windows) and the fonts of the configured folders,
// in the order found, with the substitutions of "FontMap" files.
class SystemFontList {
public:
  SystemFontList();
  ~SystemFontList();
  SystemFontList(const SystemFontList&) = delete;
  SystemFontList& operator=(const SystemFontList&) = delete;

  // The first entry that a name matches (see the .cpp); relaxed matching normalises the
  // name first and falls back to regular faces; noSubstitutions skips "FontMap" pairs.
  SystemFontEntry* find(const ByteString* name, bool relaxed, bool noSubstitutions) const;
  // Lists the fonts of the system font registry (Windows); folder is the fonts folder.
  void scanRegistry(const ByteString* folder);
  // Asks for scanRegistry(folder) at the next scanDeferredRegistry: reading the registry costs a
  // request per installed font, which only a lookup in the list should pay, not start-up.
  void deferRegistryScan(const ByteString* folder);
  // Runs the registry scans asked for, in the order asked.
  void scanDeferredRegistry();
  void scanFolder(const ByteString* folder, FT_Library library);
  // Adds the faces of one TrueType, OpenType or collection file; answers their count.
  int scanFontFile(const ByteString* path, FT_Library library);
  // The size and time of a file as FontScanCache::fileStamp read them (known is false when
  // it could not).
  struct FileStamp {
    bool known = false;
    long long size = 0;
    long long time = 0;
  };
  // The same with the file's stamp read already.
  int scanFontFile(const ByteString* path, FT_Library library, const FileStamp& stamp);
  // Reads "name substitute" pairs of a "FontMap" file; answers their count.
  int readSubstitutions(const ByteString* path);

  PtrList* entries;               // SystemFontEntry*, owned
  StringHashMap* scannedFolders;  // folder -> 1 (registry) or 2 (folder scan)
  StringHashMap* substitutions;   // name -> ByteString* name, owned
  PtrList* deferredRegistry;      // ByteString* folders, owned
  bool loaded;
  // When set (not owned), font files whose size and time it knows are not opened again.
  FontScanCache* scanCache = nullptr;
  // The cache of the engine's cache folder, read once for the list and kept for the lookups
  // after the scan.
  FontScanCache* ownedScanCache = nullptr;
};

// Removes ' ', ',', '-' and '@' and the endings MT, Regular, Italic/Oblique, Bold, PS and
// IdentityH (in that order); bold and italic tell which style endings were there.
ByteString* normalizeFontName(const ByteString* name, bool* bold, bool* italic);

// True when the face has a glyph for every character of the sample (count values); a file
// that FreeType cannot open covers only an empty sample. With a cache, an answer recorded for
// the file as it is now is taken without opening it.
bool fontCoversText(const unsigned* sample, int count, FT_Library library, const ByteString* path,
                    int faceIndex, FontScanCache* cache = nullptr);
