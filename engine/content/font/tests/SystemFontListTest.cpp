/*
 * These tests drive the system font list from three sides: entries made by hand for the name and
 * style matching rules, real folders and files scanned through FreeType, and engine settings asked
 * for a font by name. Hand-made entries carry a short label as their path, so the path of a result
 * tells which entry won. The scan tests take the plain scan as the reference and require a scan
 * with a cache, whether fresh, reloaded, outdated or damaged, to give the same text. The settings
 * tests write a configuration into a temporary folder first, because the settings object is built
 * from that file. Fonts and registry rights differ between machines, so several tests skip when
 * what they need is absent.
 */
#include "engine/content/font/SystemFontList.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/font/FontScanCache.h"
#include "engine/content/font/SystemFontEntry.h"
#include "tests/support/FontTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"

namespace {
// Copies by length, so the bytes need no terminator, and turns null into readable text, so a
// missing name shows up in a comparison instead of crashing the test.
std::string str(const ByteString* s) {
  return s ? std::string(s->data, (size_t)s->length) : std::string("(null)");
}

// An entry that stands for no file (its name table is not read).
SystemFontEntry* entry(const char* name, bool bold, bool italic, const char* path = "/nonexistent.ttf") {
  // The path can be a mere label: the matching rules look at name and style, and the tests read
  // the path back to see which entry was chosen.
  return new SystemFontEntry(new ByteString(name), bold, italic, new ByteString(path), 0, 0);
}

// The key lives for this one call. The returned entry still belongs to the list, so callers here
// use it while the list exists and do not delete it.
SystemFontEntry* found(SystemFontList& list, const char* name, bool relaxed, bool noSubstitutions = false) {
  ByteString key(name);
  return list.find(&key, relaxed, noSubstitutions);
}

// A miss becomes "(none)", so a wrong lookup fails as a text mismatch and not as a null
// dereference.
std::string pathOf(SystemFontList& list, const char* name, bool relaxed, bool noSubstitutions = false) {
  SystemFontEntry* e = found(list, name, relaxed, noSubstitutions);
  return e ? str(e->path) : std::string("(none)");
}

// Settings read from a configuration text written for the test.
std::unique_ptr<EngineSettings> settingsWith(const TestTempDir& dir, const std::string& config) {
  // The file must be closed before the settings are built, or the buffered text might not be on
  // disk when they read it. The name is fixed, so a second call with the same folder would
  // overwrite the first configuration.
  std::string path = dir.file("kvtest.rc");
  FILE* f = fopen(path.c_str(), "w");
  fputs(config.c_str(), f);
  fclose(f);
  return std::make_unique<EngineSettings>(path.c_str());
}

// Works for a folder as well as a file: installedFont gives an empty text when the path is not
// there.
bool installed(const char* path) { return !installedFont(path).empty(); }
}  // namespace

TEST(SystemFontList, NormalizedNames) {
  // Style words leave the name and come back as flags, while endings such as "MT", "PSMT",
  // "-Regular" and "-IdentityH" are simply dropped. "Bold" on its own stays a name, since cutting
  // it would leave nothing, and the "__TTF__" prefix survives although the hyphen after it goes.
  struct Case {
    const char* name;
    const char* normalized;
    bool bold, italic;
  } cases[] = {
      {"Arial-BoldItalicMT", "Arial", true, true},
      {"Times New Roman,Bold", "TimesNewRoman", true, false},
      {"XOblique", "XOblique", false, false},  // too short for the ending
      {"Foo-Oblique", "Foo", false, true},
      {"ArialMT", "Arial", false, false},
      {"TimesNewRomanPSMT", "TimesNewRoman", false, false},
      {"NanumGothic-Regular", "NanumGothic", false, false},
      {"@Batang", "Batang", false, false},
      {"MSMincho-IdentityH", "MSMincho", false, false},
      {"Bold", "Bold", false, false},
      {"__TTF__Adobe-Korea1", "__TTF__AdobeKorea1", false, false},
      {"Gulim,BoldItalic", "Gulim", true, true},
  };
  for (const Case& c : cases) {
    ByteString name(c.name);
    // Both flags start as the opposite of the expected value, so a case passes only if the
    // function writes them, also when the answer is false.
    bool bold = !c.bold, italic = !c.italic;
    std::unique_ptr<ByteString> n(normalizeFontName(&name, &bold, &italic));
    EXPECT_EQ(str(n.get()), c.normalized) << c.name;
    EXPECT_EQ(bold, c.bold) << c.name;
    EXPECT_EQ(italic, c.italic) << c.name;
  }
}

TEST(SystemFontList, RegistryNames) {
  ByteString path("C:\\Windows\\Fonts\\missing.TTC");
  ByteString value("Arial Bold Italic (TrueType)");
  // The kind comes from the ending of the path, compared without case, so ".TTC" means a
  // collection even though this file need not exist. The number 1 is passed through as the face
  // index, and the "(TrueType)" note and the style words are cut from the name.
  std::unique_ptr<SystemFontEntry> e(SystemFontEntry::fromRegistryName(&value, 1, &path));
  EXPECT_EQ(str(e->name), "Arial");
  EXPECT_TRUE(e->bold);
  EXPECT_TRUE(e->italic);
  EXPECT_EQ(e->kind, systemFontTrueTypeCollection);
  EXPECT_EQ(e->faceIndex, 1);
  EXPECT_EQ(str(e->path), str(&path));

  // A value without a "(TrueType)" note is taken as it is, apart from its spaces, and ".otf" gives
  // the OpenType kind.
  ByteString math("Cambria Math");
  ByteString otf("x.otf");
  e.reset(SystemFontEntry::fromRegistryName(&math, 0, &otf));
  EXPECT_EQ(str(e->name), "CambriaMath");
  EXPECT_EQ(e->kind, systemFontOpenType);
  // The "@" of a vertical font is kept here, whereas normalizeFontName turns "@Batang" into
  // "Batang". "Regular" is dropped and sets no flag.
  ByteString vertical("@Gulim Regular (TrueType)");
  ByteString ttf("gulim.ttf");
  e.reset(SystemFontEntry::fromRegistryName(&vertical, 0, &ttf));
  EXPECT_EQ(str(e->name), "@Gulim");
  EXPECT_FALSE(e->bold);
}

TEST(SystemFontList, MatchingRules) {
  SystemFontList list;
  // The order of these entries matters: ArialNarrow stands before Arial, so it wins wherever both
  // match the key and the style equally well.
  list.entries->append(entry("ArialNarrow", false, false, "narrow"));
  list.entries->append(entry("Arial", false, false, "regular"));
  list.entries->append(entry("Arial", false, true, "italic"));
  list.entries->append(entry("Times", true, false, "timesbold"));

  // Exact: no entry text begins with "Arial,Bold".
  EXPECT_EQ(found(list, "Arial,Bold", false), nullptr);
  // Relaxed: no bold Arial, so the regular one (pass 3); the key Arial also matches
  // ArialNarrow, which comes first.
  EXPECT_EQ(pathOf(list, "Arial,Bold", true), "narrow");
  EXPECT_EQ(pathOf(list, "ARIAL,Italic", true), "italic");  // names compare without case
  // No entry is both bold and italic. The search settles for the italic Arial, not for
  // ArialNarrow, which comes earlier but has neither style.
  EXPECT_EQ(pathOf(list, "Arial-BoldItalic", true), "italic");
  EXPECT_EQ(pathOf(list, "Times-Bold", true), "timesbold");
  EXPECT_EQ(found(list, "Times", true), nullptr);  // only a bold Times: regular requests miss
  // The key has to be the beginning of an entry's name, not the other way round: "ArialNarrowWide"
  // is longer than "ArialNarrow", so nothing matches.
  EXPECT_EQ(found(list, "ArialNarrowWide", true), nullptr);

  // Helvetica has no entry, so the lookup goes on with Arial and then follows the same rules as
  // above, ending at ArialNarrow. The last argument of the second lookup turns this step off, and
  // the name misses.
  list.substitutions->add(new ByteString("Helvetica"), new ByteString("Arial"));
  EXPECT_EQ(pathOf(list, "Helvetica", true), "narrow");
  EXPECT_EQ(found(list, "Helvetica", true, true), nullptr);
}

// A Windows family that is not installed resolves to its free family of the same metrics
// (Debian's and Wine's), as a Windows machine resolves it to the family itself; a name of
// its own or an installed family goes first.
TEST(SystemFontList, MetricCompatibleFamiliesStandInForWindowsFamilies) {
  SystemFontList list;
  // The styles are incomplete on purpose of the cases below: the serif family has no bold and the
  // mono family has just an italic. "TimesNewRoman,Bold" therefore falls back to the regular
  // serif, while "CourierNew,Italic" finds its style directly.
  list.entries->append(entry("LiberationSans", false, false, "sans"));
  list.entries->append(entry("LiberationSans", true, false, "sansbold"));
  list.entries->append(entry("LiberationSerif", false, false, "serif"));
  list.entries->append(entry("LiberationMono", false, true, "monoitalic"));
  list.entries->append(entry("Carlito", false, false, "carlito"));
  struct Case {
    const char* name;
    const char* path;  // null: none
  } cases[] = {
      {"Arial", "sans"},
      {"Arial,Bold", "sansbold"},
      {"Arial-BoldMT", "sansbold"},
      {"Helvetica", "sans"},
      {"TimesNewRomanPSMT", "serif"},
      {"Times-Roman", "serif"},
      {"TimesNewRoman,Bold", "serif"},
      {"CourierNew,Italic", "monoitalic"},
      {"Calibri", "carlito"},
      {"Verdana", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The null path needs a branch of its own, because comparing a std::string with a null char
    // pointer is undefined.
    if (c.path)
      EXPECT_EQ(pathOf(list, c.name, true), c.path);
    else
      EXPECT_EQ(found(list, c.name, true), nullptr);
  }
  EXPECT_EQ(found(list, "Arial", true, true), nullptr);  // no substitutions asked for
  // Appended after the Liberation entries, so it is the order of the lookups and not the order in
  // the list that makes it win.
  list.entries->append(entry("Arial", false, false, "arial"));
  EXPECT_EQ(pathOf(list, "Arial", true), "arial");
}

TEST(SystemFontList, SubstitutionFiles) {
  TestTempDir dir;
  FILE* f = fopen(dir.file("FontMap").c_str(), "w");
  // Two of these five lines count: the first AdobeKorea1 pair and the quoted name, whose quotes
  // allow a space in it. The comment, the repeated key and the line of three words add nothing,
  // and the repeated key does not replace NanumGothic by Other.
  fputs("# comment line\nAdobeKorea1 NanumGothic\nAdobeKorea1 Other\n\"Two Words\" X\nthree words here\n", f);
  fclose(f);
  SystemFontList list;
  ByteString path(dir.file("FontMap").c_str());
  EXPECT_EQ(list.readSubstitutions(&path), 2);
  EXPECT_EQ(str((ByteString*)list.substitutions->lookup("AdobeKorea1")), "NanumGothic");
  EXPECT_EQ(str((ByteString*)list.substitutions->lookup("Two Words")), "X");
  // A file that cannot be opened gives 0 substitutions and no error.
  ByteString missing(dir.file("none").c_str());
  EXPECT_EQ(list.readSubstitutions(&missing), 0);
}

TEST(SystemFontList, ScansAFolderOfInstalledFonts) {
  REQUIRE_FONT(folder, "/usr/share/fonts/truetype/liberation");
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  SystemFontList list;
  ByteString dir(folder.c_str());
  list.scanFolder(&dir, library);
  list.scanFolder(&dir, library);  // once only
  EXPECT_TRUE(list.loaded);
  // The Sans, Serif and Mono families in four styles each make 3 * 4 = 12 faces; a package may
  // hold more.
  EXPECT_GE(list.entries->length, 12);
  SystemFontEntry* e = found(list, "LiberationSans-BoldItalic", true);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->bold);
  EXPECT_TRUE(e->italic);
  // The entry keeps the family and PostScript names as the font spells them, with space and
  // hyphen, beside the normalized name that lookups compare.
  EXPECT_EQ(str(e->familyName), "Liberation Sans");
  EXPECT_EQ(str(e->postScriptName), "LiberationSans-BoldItalic");
  EXPECT_EQ(e->kind, systemFontTrueType);
  e = found(list, "LiberationSerif", true);
  ASSERT_TRUE(e);
  // The bold and italic faces share this normalized name, so the style flags have to pick the
  // regular file.
  EXPECT_FALSE(e->bold || e->italic);
  EXPECT_NE(str(e->path).find("LiberationSerif-Regular.ttf"), std::string::npos);

  static const unsigned latin[] = {'A', 'z'};
  // U+AC01 is a Hangul syllable, a script the Liberation fonts do not cover.
  static const unsigned hangul[] = {0xAC01};
  EXPECT_TRUE(fontCoversText(latin, 2, library, e->path, 0));
  EXPECT_FALSE(fontCoversText(hangul, 1, library, e->path, 0));
  ByteString missing("/nonexistent.ttf");
  // The file matters only when there is text to check: two characters in a file that cannot be
  // opened are not covered, but a text of no characters counts as covered even there.
  EXPECT_FALSE(fontCoversText(latin, 2, library, &missing, 0));
  EXPECT_TRUE(fontCoversText(latin, 0, library, &missing, 0));
  FT_Done_FreeType(library);
}

// Every entry of a list as one text, in order.
std::string describeEntries(const SystemFontList& list) {
  std::string out;
  for (int i = 0; i < list.entries->length; ++i) {
    const SystemFontEntry* e = (const SystemFontEntry*)list.entries->items[i];
    // The two flags print as digits, so a regular face reads
    // "name|00|path|kind|face|family|PostScript name". Comparing whole texts checks the order of
    // the entries as well as their fields.
    out += str(e->name) + "|" + std::to_string(e->bold) + std::to_string(e->italic) + "|" + str(e->path) +
           "|" + std::to_string(e->kind) + "|" + std::to_string(e->faceIndex) + "|" + str(e->familyName) +
           "|" + str(e->postScriptName) + "\n";
  }
  return out;
}

// The list is new for each call, so nothing but the cache carries over between scans. The cache
// has to be set before scanFolder runs; null gives the plain scan.
std::string scanned(const std::string& folder, FT_Library library, FontScanCache* cache) {
  SystemFontList list;
  list.scanCache = cache;
  ByteString dir(folder.c_str());
  list.scanFolder(&dir, library);
  return describeEntries(list);
}

TEST(SystemFontList, ScanCacheGivesThePlainScansEntries) {
  REQUIRE_FONT(folder, "/usr/share/fonts/truetype/liberation");
  REQUIRE_FONT(noto, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  TestTempDir dir;
  std::string fonts = dir.file("fonts");
  // The fonts are copied so that the test can change a file's time and add a nested folder without
  // touching the installed ones.
  std::filesystem::create_directory(fonts);
  for (const auto& f : std::filesystem::directory_iterator(folder))
    std::filesystem::copy_file(f.path(), fonts + "/" + f.path().filename().string());
  std::filesystem::copy_file(noto, fonts + "/NotoSansCJK-Regular.ttc");
  // A folder among the files, named like a font and holding one, is no font of the list.
  std::filesystem::create_directory(fonts + "/Nested.ttf");
  std::filesystem::copy_file(folder + "/LiberationSerif-Regular.ttf", fonts + "/Nested.ttf/Inner.ttf");
  std::string plain = scanned(fonts, library, nullptr);
  // Without this check two empty scans would compare as equal and the rest of the test would prove
  // nothing.
  ASSERT_NE(plain, "");
  EXPECT_EQ(plain.find("Nested.ttf"), std::string::npos);

  std::string cacheFile = dir.file("fonts.cache");
  {
    // The cache file does not exist yet, so load() finds nothing and the scan fills the cache from
    // the fonts. The coverage questions come before save(), so that their answers are written
    // along with the faces.
    FontScanCache cache(cacheFile);
    cache.load();
    EXPECT_EQ(scanned(fonts, library, &cache), plain);
    static const unsigned hangul[] = {0xAC01};
    ByteString notoPath((fonts + "/NotoSansCJK-Regular.ttc").c_str());
    // Asks about face 1 of the collection and about no other face of it; the second run relies on
    // this.
    EXPECT_TRUE(fontCoversText(hangul, 1, library, &notoPath, 1, &cache));
    ByteString serif((fonts + "/LiberationSerif-Regular.ttf").c_str());
    EXPECT_FALSE(fontCoversText(hangul, 1, library, &serif, 0, &cache));
    cache.save();
  }
  // A second run takes every file's faces from the cache and lists the same entries.
  std::string noto2 = fonts + "/NotoSansCJK-Regular.ttc";
  long long size = 0, time = 0;
  // The size and time identify the state of a file. They are read through the cache's own
  // function, so they have the units its records use.
  ASSERT_TRUE(FontScanCache::fileStamp(noto2.c_str(), &size, &time));
  {
    FontScanCache cache(cacheFile);
    cache.load();
    const std::vector<ScannedFace>* faces = cache.find(noto2, size, time);
    ASSERT_TRUE(faces);
    EXPECT_GE(faces->size(), 5u);
    // Both parts of the stamp must match: a difference of one in either the size or the time makes
    // the record a miss.
    EXPECT_EQ(cache.find(noto2, size + 1, time), nullptr);
    EXPECT_EQ(cache.find(noto2, size, time + 1), nullptr);
    static const unsigned hangul[] = {0xAC01};
    // The answer stored for face 1 comes back as 1. Face 0 was never asked about, so it gives -1
    // for no record, which is different from a known lack of coverage.
    EXPECT_EQ(cache.coverage(noto2, size, time, 1, hangul, 1), 1);
    EXPECT_EQ(cache.coverage(noto2, size, time, 0, hangul, 1), -1);
    EXPECT_EQ(scanned(fonts, library, &cache), plain);
  }
  // A file whose time changes is scanned again: the cache's record of it no longer counts.
  std::filesystem::last_write_time(noto2, std::filesystem::last_write_time(noto2) + std::chrono::hours(1));
  {
    FontScanCache cache(cacheFile);
    cache.load();
    long long newTime = 0;
    // The stamp is read again after the change, and find() with the new time must miss. The font
    // itself is the same, and the described text holds no times, so the rescan still equals the
    // plain one.
    ASSERT_TRUE(FontScanCache::fileStamp(noto2.c_str(), &size, &newTime));
    EXPECT_EQ(cache.find(noto2, size, newTime), nullptr);
    EXPECT_EQ(scanned(fonts, library, &cache), plain);
  }

  // A damaged cache file counts as empty; the scan still lists the same entries. The first
  // text is sound: file "a" (61 in hex), size 1, time 2, scanned with no faces.
  const std::string header = "kaviro font scan 3\n";
  // An F line holds the path in hex, the size, the time, a scanned mark, the number of faces and
  // the number of coverage lines. In a face line the fourth field is the kind, then come the name
  // in hex and a mark from 0 to 3 telling which of the two last names are present: 1 the family, 2
  // the PostScript name. The field "sound" means that file "a" with size 1 and time 2 is found
  // after loading, so a valid record with time -2 is false too.
  const struct {
    std::string text;
    bool sound;
  } files[] = {
      {header + "F\t61\t1\t2\t1\t0\t0\n", true},
      {header + "F\t61\t1\t-2\t1\t1\t0\n0\t0\t0\t2\t62\t3\t63\t64\n", false},  // another time
      {header + "F\t61\t1\t2\t1\t1\t0\n0\t0\t0\t2\t62\t3\t63\t64\n", true},
      {header + "F\t61\t1\t2\t1\t1\t0\n0\t0\t0\t2\t62\t0\t\t\n", true},
      {"not a cache\n", false},
      {"kaviro font scan 2\nF\t61\t1\t2\t1\t1\t0\n0\t0\t0\t2\t62\n", false},  // the older layout
      {header + "F\tzz\t1\t2\t1\t0\t0\n", false},
      {header + "F\t61\t1\t2x\t1\t0\t0\n", false},
      {header + "F\t61\t1\t99999999999999999999\t1\t0\t0\n", false},
      {header + "F\t61\t1\t2\t1\t99999\t0\n", false},
      {header + "F\t61\t1\t2\t1\t1\t0\n", false},  // its face line is missing
      {header + "F\t61\t1\t2\t1\t1\t0\n0\t0\t0\t2\tnothex\t0\t\t\n", false},
      {header + "F\t61\t1\t2\t1\t1\t0\n0\t0\t0\t2\t62\t4\t\t\n", false},    // names 0 to 3
      {header + "F\t61\t1\t2\t1\t1\t0\n0\t0\t0\t2\t62\t1\t6\t\n", false},   // odd hex
      {header + "F\t61\t1\t2\t1\t1\t0\n0\t0\t0\t2\t62\t0\t\t\t\n", false},  // a field too many
      {header + "F\t61\t1\t2\t1\t0\t1\n", false},                           // its coverage line is missing
      {header + "F\t61\t1\t2\t1\t0\t0", false},                             // no end of line
  };
  for (const auto& file : files) {
    // Binary mode keeps the bytes exact on Windows too, where text mode would turn each "\n" into
    // two bytes; the format is strict about line ends.
    FILE* f = fopen(cacheFile.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(file.text.data(), 1, file.text.size(), f);
    fclose(f);
    FontScanCache cache(cacheFile);
    cache.load();
    EXPECT_EQ(cache.find("a", 1, 2) != nullptr, file.sound) << file.text;
    // None of these records names a file of the folder, so the scan has to read the fonts whether
    // or not the cache text was accepted.
    EXPECT_EQ(scanned(fonts, library, &cache), plain) << file.text;
  }

  // A file the cache knows is not read at all: its entry has the names the cache gives.
  std::string serifPath = fonts + "/LiberationSerif-Regular.ttf";
  // The record below must carry the real size and time, or the cache would reject it and the font
  // would be read after all.
  ASSERT_TRUE(FontScanCache::fileStamp(serifPath.c_str(), &size, &time));
  auto hex = [](const std::string& text) {
    std::string out;
    // The high four bits come first, so "a" gives "61". The unsigned char keeps bytes from 0x80 up
    // from giving a negative index.
    for (unsigned char c : text) out += "0123456789abcdef"[c >> 4], out += "0123456789abcdef"[c & 15];
    return out;
  };
  // One face follows and no coverage. The mark 1 says that only the family name is present, so the
  // PostScript field stays empty and comes back as null.
  std::string record = header + "F\t" + hex(serifPath) + "\t" + std::to_string(size) + "\t" +
                       std::to_string(time) + "\t1\t1\t0\n0\t0\t0\t2\t" + hex("CachedSerif-Regular") +
                       "\t1\t" + hex("Cached Serif") + "\t\n";
  FILE* f = fopen(cacheFile.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(record.data(), 1, record.size(), f);
  fclose(f);
  FontScanCache cache(cacheFile);
  cache.load();
  SystemFontList list;
  list.scanCache = &cache;
  ByteString serif(serifPath.c_str());
  EXPECT_EQ(list.scanFontFile(&serif, library), 1);
  // The names differ from those inside the real font, so they can only have come from the cache.
  // "CachedSerif-Regular" has been normalized to "CachedSerif" on its way into the list.
  EXPECT_EQ(describeEntries(list), "CachedSerif|00|" + serifPath + "|2|0|Cached Serif|(null)\n");
  FT_Done_FreeType(library);
}

TEST(SystemFontList, CollectionsAndOpenTypeFiles) {
  REQUIRE_FONT(noto, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  SystemFontList list;
  ByteString path(noto.c_str());
  // The result is the number of entries added, one for each new face, so a collection gives
  // several from a single file.
  int faces = list.scanFontFile(&path, library);
  EXPECT_GE(faces, 5);
  SystemFontEntry* kr = found(list, "NotoSansCJKkr", true);
  ASSERT_TRUE(kr);
  // A scanned file gets its kind from the font data. A registry value has just the ending to go
  // by, where ".ttc" would give the collection kind.
  EXPECT_EQ(kr->kind, systemFontOpenType);  // a collection of OpenType CFF fonts
  EXPECT_GT(kr->faceIndex, 0);
  EXPECT_EQ(list.scanFontFile(&path, library), 0);  // the same faces are not added again
  // An AFM file holds metrics and no glyphs, so it must not become an entry.
  ByteString afm(installedFont("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm").c_str());
  EXPECT_EQ(list.scanFontFile(&afm, library), 0);
  FT_Done_FreeType(library);
}

TEST(SystemFontList, LookupsOverTheDebianFontFolders) {
  const char* folders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation",
                           "/usr/share/fonts/truetype/nanum"};
  for (const char* f : folders) {
    if (!installed(f)) GTEST_SKIP() << f << " missing";
  }
  TestTempDir dir;
  std::string config;
  // The settings take several fontDir lines, and every folder named this way is part of the
  // search.
  for (const char* f : folders) config += "fontDir " + installedFont(f) + "\n";
  auto settings = settingsWith(dir, config);

  int kind = -1, face = -1;
  ByteString boldItalic("LiberationSerif-BoldItalic");
  // The settings return a new string that the caller frees, hence the unique_ptr and the later
  // reset() calls. The kind and face come back through the pointers.
  std::unique_ptr<ByteString> path(settings->findSystemFontFile(&boldItalic, &kind, &face));
  ASSERT_TRUE(path);
  EXPECT_NE(str(path.get()).find("LiberationSerif-BoldItalic.ttf"), std::string::npos);
  EXPECT_EQ(kind, systemFontTrueType);

  ByteString relaxed("DejaVu Sans,Bold");
  path.reset(settings->findSystemFontFile(&relaxed, &kind, &face));
  ASSERT_TRUE(path);
  EXPECT_NE(str(path.get()).find("DejaVuSans-Bold"), std::string::npos);

  // This lookup compares the exact PostScript name and relaxes nothing, unlike findSystemFontFile
  // above, which accepts a space and a comma style.
  ByteString psName("LiberationMono-Italic");
  path.reset(settings->findSystemFontByFaceName(&psName, &kind, &face));
  ASSERT_TRUE(path);
  EXPECT_NE(str(path.get()).find("LiberationMono-Italic.ttf"), std::string::npos);
  ByteString notExact("Liberation Mono");  // a family name, not a PostScript name
  EXPECT_EQ(settings->findSystemFontByFaceName(&notExact, &kind, &face), nullptr);

  // The flags start as the opposite of what is expected, so the alias lookup must write both. The
  // style leaves the name and the family returns in the font's own spelling.
  bool bold = false, italic = true;
  ByteString alias("LiberationSans-Bold");
  std::unique_ptr<ByteString> family(settings->findSystemFontAlias(&alias, &bold, &italic));
  EXPECT_EQ(str(family.get()), "Liberation Sans");
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);

  // The Korean probe finds a Hangul font among the candidates.
  face = -1;
  // Of the three folders only the Nanum one has Hangul. The slash and the ending in the check
  // below pin the regular file, since "NanumGothicBold.ttf" would not match.
  ByteString korea("Adobe-Korea1");
  path.reset(settings->findCollectionFontFile(&korea, &face));
  ASSERT_TRUE(path);
  EXPECT_NE(str(path.get()).find("/NanumGothic.ttf"), std::string::npos);
  EXPECT_EQ(face, 0);

  // A file named in a font folder is found by name and ending, without the list.
  ByteString fileName("DejaVuSerif");
  // This lookup goes by file name, so the name must be the file's own without its ending.
  path.reset(settings->findFontFile(&fileName, &face));
  ASSERT_TRUE(path);
  EXPECT_NE(str(path.get()).find("dejavu/DejaVuSerif.ttf"), std::string::npos);
}

TEST(SystemFontList, FontMapChoosesTheKoreanFontAndTrueTypeAlias) {
  const char* nanum = "/usr/share/fonts/truetype/nanum";
  const char* noto = "/usr/share/fonts/opentype/noto";
  if (!installed(nanum) || !installed(noto)) GTEST_SKIP() << "Nanum or Noto CJK missing";
  TestTempDir dir;
  // The map lies in the temporary folder, which the configuration lists as a font folder. Its key
  // is the collection name in normalized form, without the hyphen.
  FILE* f = fopen(dir.file("FontMap").c_str(), "w");
  fputs("AdobeKorea1 NotoSansCJKkr\n", f);
  fclose(f);
  auto settings = settingsWith(dir, "fontDir " + dir.path() + "\nfontDir " + installedFont(noto) +
                                        "\nfontDir " + installedFont(nanum) + "\n");
  int face = -1;
  ByteString korea("Adobe-Korea1");
  std::unique_ptr<ByteString> path(settings->findCollectionFontFile(&korea, &face));
  ASSERT_TRUE(path);
  EXPECT_NE(str(path.get()).find("NotoSansCJK-Regular.ttc"), std::string::npos);
  // The Korean face is not the first of the collection, so the index has to be passed on; face 0
  // would be another region's font.
  EXPECT_GT(face, 0);
  // The display font is not TrueType, so the embedder gets a TrueType alias.
  int kind = -1;
  // The same collection under the "__TTF__" prefix gives a different file: Noto's CFF outlines
  // serve for display, and Nanum is the TrueType font at hand.
  ByteString ttf("__TTF__Adobe-Korea1");
  path.reset(settings->findSystemFontFile(&ttf, &kind, &face));
  ASSERT_TRUE(path);
  EXPECT_NE(str(path.get()).find("NanumGothic.ttf"), std::string::npos);
  EXPECT_EQ(kind, systemFontTrueType);
}

TEST(SystemFontList, ConfiguredCollectionFontWithoutHangulIsReplaced) {
  const char* nanum = "/usr/share/fonts/truetype/nanum";
  std::string dejaVu = installedFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!installed(nanum) || dejaVu.empty()) GTEST_SKIP() << "fonts missing";
  TestTempDir dir;
  // DejaVu Sans is a valid file but has no Hangul syllables, so a configured font is not taken on
  // trust: it is checked for coverage and the search goes on to the Nanum folder.
  auto settings = settingsWith(
      dir, "displayCIDFontTT Adobe-Korea1 " + dejaVu + "\nfontDir " + installedFont(nanum) + "\n");
  ByteString korea("Adobe-Korea1");
  int face = -1;
  std::unique_ptr<ByteString> path(settings->findCollectionFontFile(&korea, &face));
  ASSERT_TRUE(path);
  EXPECT_NE(str(path.get()).find("NanumGothic.ttf"), std::string::npos);
}

TEST(SystemFontList, NoKoreanFontLeavesTheRecordAlone) {
  REQUIRE_FONT(folder, "/usr/share/fonts/truetype/liberation");
  TestTempDir dir;
  auto settings = settingsWith(dir, "fontDir " + folder + "\n");
  ByteString korea("Adobe-Korea1");
  // Starts at 3 to show that the lookup resets the face to 0 even when it finds no font.
  int face = 3;
  EXPECT_EQ(settings->findCollectionFontFile(&korea, &face), nullptr);
  EXPECT_EQ(face, 0);
  // With no Korean font found, no TrueType alias may exist either.
  ByteString ttf("__TTF__Adobe-Korea1");
  int kind;
  EXPECT_EQ(settings->findSystemFontFile(&ttf, &kind, &face), nullptr);
}

// The standard fonts are bound to the URW files under their legacy names, Type 1 first
// and the TrueType file as the "__TTF__" alias.
TEST(SystemFontList, SetupBaseFontsFromAFolderOfUrwFiles) {
  const char* t1 = "/usr/share/fonts/X11/Type1";
  if (!installed(t1)) GTEST_SKIP() << "URW Type 1 fonts missing";
  // Pairs each older file name with the name the same font has in the installed folder, so the
  // test can build a folder in the old layout.
  struct Link {
    const char* legacy;
    const char* file;
  } links[] = {
      {"n022003l.pfb", "NimbusMonoPS-Regular.pfb"},    {"n022004l.pfb", "NimbusMonoPS-Bold.pfb"},
      {"n022024l.pfb", "NimbusMonoPS-BoldItalic.pfb"}, {"n022023l.pfb", "NimbusMonoPS-Italic.pfb"},
      {"n019003l.pfb", "NimbusSans-Regular.pfb"},      {"n019004l.pfb", "NimbusSans-Bold.pfb"},
      {"n019024l.pfb", "NimbusSans-BoldItalic.pfb"},   {"n019023l.pfb", "NimbusSans-Italic.pfb"},
      {"s050000l.pfb", "StandardSymbolsPS.pfb"},       {"n021004l.pfb", "NimbusRoman-Bold.pfb"},
      {"n021024l.pfb", "NimbusRoman-BoldItalic.pfb"},  {"n021023l.pfb", "NimbusRoman-Italic.pfb"},
      {"n021003l.pfb", "NimbusRoman-Regular.pfb"},     {"d050000l.pfb", "D050000L.pfb"},
  };
  TestTempDir dir;
  namespace fs = std::filesystem;
  for (const Link& l : links) {
    fs::path target = fs::u8path(installedFont(t1) + "/" + l.file);
    ASSERT_TRUE(fs::exists(target)) << l.file;
    std::error_code ec;
    // A link is enough, but creating one can be refused, for example on Windows without the
    // privilege. The error code overload reports that without throwing, and the file is copied
    // instead.
    fs::create_symlink(target, fs::u8path(dir.file(l.legacy)), ec);
    if (ec) fs::copy_file(target, fs::u8path(dir.file(l.legacy)));
  }
  std::string liberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
  // The TrueType alias can be tested only where Liberation Sans is installed. It is copied under
  // the name "arial.ttf", since the base fonts are found by file name.
  bool withTrueType = installed(liberation.c_str());
  if (withTrueType)
    fs::copy_file(fs::u8path(installedFont(liberation.c_str())), fs::u8path(dir.file("arial.ttf")));

  // The configuration is empty, so the bindings checked below come from setupBaseFonts and not
  // from the file.
  auto settings = settingsWith(dir, "");
  std::string folder = dir.path();
  settings->setupBaseFonts(folder.c_str());
  const char* names[] = {"Courier", "Helvetica-BoldOblique", "Symbol", "Times-Roman", "ZapfDingbats"};
  for (const char* n : names) {
    ByteString name(n);
    int face = -1;
    std::unique_ptr<ByteString> path(settings->findFontFile(&name, &face));
    ASSERT_TRUE(path) << n;
    // The last ".pfb" must start four characters before the end, which makes it the ending and not
    // just a part of the path. This shows that Type 1 is preferred even with a TrueType file in
    // the folder.
    EXPECT_EQ(str(path.get()).rfind(".pfb"), (size_t)path->length - 4) << n;
    EXPECT_EQ(face, 0);
  }
  ByteString helvetica("Helvetica");
  // The face pointer may be null when the caller has no use for the index.
  std::unique_ptr<ByteString> path(settings->findFontFile(&helvetica, nullptr));
  EXPECT_EQ(str(path.get()), folder + "/n019003l.pfb");
  ByteString ttfAlias("__TTF__Helvetica");
  path.reset(settings->findFontFile(&ttfAlias, nullptr));
  if (withTrueType) {
    EXPECT_EQ(str(path.get()), folder + "/arial.ttf");
  }
  EXPECT_TRUE(settings->getZapfDingbatsAvailable());
  // The folder given to setupBaseFonts also joins the font folders, so later lookups by file name
  // search it.
  EXPECT_EQ(settings->fontDirs->length, 1);
  EXPECT_EQ(str((ByteString*)settings->fontDirs->items[0]), folder);

  // A second call changes no binding and does not list the folder twice.
  settings->setupBaseFonts(folder.c_str());
  EXPECT_EQ(settings->fontDirs->length, 1);
}

// Where the older file names are missing, the standard fonts bind to the URW base 35 as it
// is installed today: ".pfb" files in one folder, ".t1" files in another.
TEST(SystemFontList, BaseFontsFromTheURWBase35UnderTheirCurrentNames) {
  struct Case {
    const char* folder;
    const char* ending;
  } cases[] = {{"/usr/share/fonts/X11/Type1", ".pfb"}, {"/usr/share/fonts/type1/urw-base35", ".t1"}};
  for (const Case& c : cases) {
    std::string folder = installedFont(std::string(c.folder) + "/NimbusSans-Regular" + c.ending);
    // A folder that is not installed is passed over without skipping the test, so the other one is
    // still checked.
    if (folder.empty()) continue;
    // Cuts the file name off: ".../Type1/NimbusSans-Regular.pfb" leaves ".../Type1", which holds
    // the other files as well.
    folder = folder.substr(0, folder.rfind('/'));
    TestTempDir dir;
    auto settings = settingsWith(dir, "");
    settings->setupBaseFonts(folder.c_str());
    const char* bound[][2] = {{"Helvetica", "NimbusSans-Regular"},
                              {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
                              {"Times-Roman", "NimbusRoman-Regular"},
                              {"Symbol", "StandardSymbolsPS"},
                              {"ZapfDingbats", "D050000L"}};
    for (auto& b : bound) {
      ByteString name(b[0]);
      std::unique_ptr<ByteString> path(settings->findFontFile(&name, nullptr));
      ASSERT_TRUE(path) << b[0];
      // Compared without case: on Windows "d050000l.pfb", the older name, is the same file.
      auto lower = [](std::string t) {
        for (char& ch : t) ch = (char)tolower((unsigned char)ch);
        return t;
      };
      EXPECT_EQ(lower(str(path.get())), lower(folder + "/" + b[1] + c.ending));
    }
    EXPECT_TRUE(settings->getZapfDingbatsAvailable());
  }
}

TEST(SystemFontList, AddFontFileKeepsTheFirstBinding) {
  TestTempDir dir;
  auto settings = settingsWith(dir, "");
  settings->addFontFile(new ByteString("Foo"), new ByteString("/first.ttf"));
  // The second binding for the same name is ignored. The path comes back as it was given, so
  // neither file has to exist.
  settings->addFontFile(new ByteString("Foo"), new ByteString("/second.ttf"));
  ByteString foo("Foo");
  std::unique_ptr<ByteString> path(settings->findFontFile(&foo, nullptr));
  EXPECT_EQ(str(path.get()), "/first.ttf");
}

#ifdef _WIN32
#include <windows.h>

// The registry scan lists the fonts of the prefix's HKLM Fonts key, a value naming two
// faces of a collection giving two entries.
TEST(SystemFontList, RegistryScanListsTheFontsKey) {
  const char* keyName = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
  HKEY key;
  // Writing under HKEY_LOCAL_MACHINE usually needs raised rights; without them the key does not
  // open and the test stops here.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  // The " & " separates the faces of one file, which get the indexes 0 and 1 in the order they are
  // named.
  const char* testValue = "Kaviro Test & Kaviro Test Math (TrueType)";
  const char* testData = "kaviro-test.ttc";
  // The size of a REG_SZ value includes its terminating null, hence the + 1. The result is kept,
  // because it decides both the clean-up and the last checks.
  bool wrote = RegSetValueExA(key, testValue, 0, REG_SZ, (const BYTE*)testData,
                              (DWORD)strlen(testData) + 1) == ERROR_SUCCESS;

  // Every TrueType and OpenType value of the key, read here directly.
  std::vector<std::string> expected;
  for (DWORD i = 0;; ++i) {
    char name[1024], data[1024];
    // RegEnumValueA overwrites the lengths with the sizes it found, so they are set anew for each
    // value. The spare byte in data leaves room for the terminator written below, as registry text
    // may come without one.
    DWORD nameLength = sizeof name - 1, dataLength = sizeof data - 1, type = 0;
    LONG r = RegEnumValueA(key, i, name, &nameLength, nullptr, &type, (BYTE*)data, &dataLength);
    // A value too long for the buffers is passed over, whereas any other error, such as the end of
    // the list, stops the loop.
    if (r == ERROR_MORE_DATA) continue;
    if (r != ERROR_SUCCESS) break;
    data[dataLength] = 0;
    std::string file = data;
    std::string ext = file.size() >= 4 ? file.substr(file.size() - 4) : "";
    for (char& ch : ext) ch = (char)tolower((unsigned char)ch);
    if (type == REG_SZ && (ext == ".ttf" || ext == ".ttc" || ext == ".otf")) expected.push_back(name);
  }

  SystemFontList list;
  ByteString folder("C:\\windows\\Fonts");
  list.scanRegistry(&folder);
  list.scanRegistry(&folder);  // once only
  // The test value is removed before the first check, so a failed assertion cannot leave it in the
  // registry.
  if (wrote) RegDeleteValueA(key, testValue);
  RegCloseKey(key);

  int parts = 0;
  for (const std::string& name : expected) {
    // Each value gives one entry more than it has separators: "A & B" has one and counts as 2. The
    // step of 3 moves past the separator just found.
    for (size_t at = 0; (at = name.find(" & ", at)) != std::string::npos; at += 3) ++parts;
    ++parts;
  }
  EXPECT_GT(expected.size(), 0u);
  EXPECT_EQ(list.entries->length, parts);
  // The count above holds with or without the test value, so just the checks on its two entries
  // are skipped.
  if (!wrote) GTEST_SKIP() << "could not add the test value";
  SystemFontEntry* test = nullptr;
  SystemFontEntry* math = nullptr;
  for (int i = 0; i < list.entries->length; ++i) {
    SystemFontEntry* e = (SystemFontEntry*)list.entries->items[i];
    if (str(e->name) == "KaviroTest") test = e;
    if (str(e->name) == "KaviroTestMath") math = e;
  }
  ASSERT_TRUE(test && math);
  EXPECT_EQ(test->faceIndex, 0);
  EXPECT_EQ(math->faceIndex, 1);
  EXPECT_EQ(test->kind, systemFontTrueTypeCollection);
  // The value's data was a bare file name, so the scan has put the folder passed to it in front.
  EXPECT_EQ(str(test->path), "C:\\windows\\Fonts\\kaviro-test.ttc");
}

// Setting up the base fonts reads none of the registry's font list; the first lookup that
// needs the list reads it, so the registry's fonts are found all the same.
TEST(SystemFontList, BaseFontSetupLeavesTheRegistryToTheFirstLookup) {
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  const char* testValue = "Kaviro Deferred Face (TrueType)";
  const char* testData = "kaviro-deferred.ttf";
  const bool wrote = RegSetValueExA(key, testValue, 0, REG_SZ, (const BYTE*)testData,
                                    (DWORD)strlen(testData) + 1) == ERROR_SUCCESS;
  TestTempDir dir;
  auto settings = settingsWith(dir, "");
  settings->setupBaseFonts(dir.path().c_str());
  settings->setupBaseFonts(dir.path().c_str());
  // Must be checked before any lookup, as the lookup below is what fills the list.
  EXPECT_EQ(settings->systemFonts->entries->length, 0);

  ByteString face("Kaviro Deferred Face");
  int kind = -1;
  std::unique_ptr<ByteString> path(settings->findSystemFontFile(&face, &kind, nullptr));
  const int listed = settings->systemFonts->entries->length;
  // Both set-ups asked for the same folder: it is read once.
  int named = 0;
  // Counts the entries that point to the test file; reading the registry key twice would give 2.
  for (int i = 0; i < listed; ++i)
    named +=
        str(((SystemFontEntry*)settings->systemFonts->entries->items[i])->path).find("kaviro-deferred") !=
        std::string::npos;
  // The entries are counted and the path is fetched by now, so the value can go before an
  // assertion has a chance to end the test.
  if (wrote) RegDeleteValueA(key, testValue);
  RegCloseKey(key);
  EXPECT_GT(listed, 0);
  if (!wrote) GTEST_SKIP() << "could not add the test value";
  ASSERT_TRUE(path);
  EXPECT_NE(str(path.get()).find("kaviro-deferred.ttf"), std::string::npos);
  EXPECT_EQ(named, 1);
}
#endif
