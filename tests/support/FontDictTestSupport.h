#pragma once
// Helpers of the font-dictionary tests: fonts made from dictionaries written in PDF syntax
// inside a small document, font programs as byte strings, and settings from a config text.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/font/GfxFont.h"
#include "tests/support/FontTestSupport.h"
#include "tests/support/GfxTestSupport.h"
#include "engine/core/base/RefCountLock.h"
#include "tests/support/TestTempDir.h"

namespace fonttest {

inline std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A font the test holds one reference to.
struct FontDeleter {
  void operator()(GfxFont* f) const {
    if (f) f->release();
  }
};
typedef std::unique_ptr<GfxFont, FontDeleter> FontPtr;

// Programs that the identifier recognises; their contents beyond that do not matter here.
inline std::string type1Program() {
  return "%!PS-AdobeFont-1.0: KvTest 001\n/FontName /KvTest def\n/Encoding StandardEncoding def\n"
         "currentdict end\ncurrentfile eexec\n";
}
inline std::string cffProgram(bool cidKeyed) {
  CffSpec program;
  program.cidKeyed = cidKeyed;
  program.charset = {34, 35};  // "A" "B" as SIDs, or CIDs 34, 35
  if (cidKeyed) program.strings = {"Adobe", "Identity"};
  if (!cidKeyed) program.codes = {65, 66};
  return text(buildCff(program));
}
// A TrueType program whose cmap holds the given subtables.
inline std::string trueTypeProgram(const std::vector<CmapSubtable>& cmaps, int glyphs = 8) {
  std::vector<SfntTable> tables = basicTrueTypeTables(glyphs);
  if (!cmaps.empty()) tables.insert(tables.begin(), {"cmap", buildCmap(cmaps)});
  return text(buildSfnt(std::string("\0\1\0\0", 4), tables));
}
inline std::string openTypeCffProgram(bool cidKeyed) {
  std::string cff = cffProgram(cidKeyed);
  return text(buildSfnt("OTTO", {{"CFF ", Bytes(cff.begin(), cff.end())}}));
}

// A document of numbered objects (add objects and streams, then open) and fonts made from
// dictionaries that may refer to those objects.
class FontDocument : public gfxtest::TestDocument {
public:
  FontDocument() { gfxtest::ensureEngine(); }
  // The font of a dictionary written in PDF syntax, with reference (num, 0); null when the
  // font could not be made. The caller releases it.
  GfxFont* font(const std::string& dictText, int num = 100) {
    if (!xref) open();
    PdfObject dict = gfxtest::parseObject(dictText, xref);
    GfxFont* f = dict.isDict() ? GfxFont::makeFont(xref, "F1", dict.getDict(), num, 0) : nullptr;
    dict.release();
    return f;
  }
  int typeOf(const std::string& dictText) {
    if (!xref) open();
    PdfObject dict = gfxtest::parseObject(dictText, xref);
    PdfRef embedded;
    int type = GfxFont::determineFontType(xref, dict.getDict(), &embedded);
    dict.release();
    return type;
  }
};

// Engine settings read from a configuration text, installed as gEngineSettings while they live.
class ConfiguredSettings {
public:
  explicit ConfiguredSettings(const std::string& config) {
    std::string path = dir.file("kvfont.rc");
    FILE* f = fopen(path.c_str(), "w");
    fputs(config.c_str(), f);
    fclose(f);
    settings = std::make_unique<EngineSettings>(path.c_str());
    saved = gEngineSettings;
    gEngineSettings = settings.get();
  }
  ~ConfiguredSettings() {
    gEngineSettings = saved;
    settings.reset();
    // Deleting settings frees the engine-wide count lock; the tests that follow in the same
    // program (all of them, under Wine) still need it.
    createRefCountLock();
  }
  ConfiguredSettings(const ConfiguredSettings&) = delete;
  ConfiguredSettings& operator=(const ConfiguredSettings&) = delete;

  // Writes bytes to a file beside the configuration and answers its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string path = dir.file(name);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
  TestTempDir dir;
  std::unique_ptr<EngineSettings> settings;

private:
  EngineSettings* saved;
};

}  // namespace fonttest
