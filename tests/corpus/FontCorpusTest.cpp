// Every font dictionary of the development corpus builds, and its type agrees with what its
// embedded program turns out to be. Failures are listed per file.
#include "platform/os/Process.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/PackagedCMapData.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontfile/FontFileIdentifier.h"
#include "engine/content/font/GfxFont.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "tools/kvtool/DocumentOpener.h"
#include "tools/kvtool/ObjectWalk.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/ErrorCapture.h"

namespace {

struct Entry {
  std::string file;
  std::string password;
};

// An empty list leaves the suite without cases, which the allowance at the end of the file
// accepts.
std::vector<Entry> loadEntries() {
  std::vector<Entry> out;
  for (const CorpusEntry& e : corpusFilesToCheck(KAVIRO_CORPUS_DIR)) out.push_back({e.file, e.password});
  return out;
}

// Settings with the packaged CMaps and collection maps, so that composite fonts can build.
EngineSettings* makeSettings() {
  // Every case runs in its own process, side by side: each writes a file of its own.
  std::string config = testing::TempDir() + "/kv_font_corpus_rc_" + std::to_string(osProcessId());
  // The settings object is built from this path, so the file has to be written first.
  writePackagedCMapConfig(config);
  return new EngineSettings(config.c_str());
}

// One case per corpus file. The settings are made once for the suite and shared by its cases
// through the engine's global pointer.
class FontCorpus : public testing::TestWithParam<Entry> {
protected:
  // The global must be set before the first document is opened and a font is built from it.
  static void SetUpTestSuite() {
    settings = makeSettings();
    gEngineSettings = settings;
  }
  static void TearDownTestSuite() {
    // The global is cleared before the delete, so it never points at freed settings.
    gEngineSettings = nullptr;
    delete settings;
    settings = nullptr;
  }
  static EngineSettings* settings;
};

EngineSettings* FontCorpus::settings = nullptr;

TEST_P(FontCorpus, EveryFontBuildsWithItsProgramsType) {
  const Entry& e = GetParam();
  std::string path = std::string(KAVIRO_CORPUS_DIR) + "/" + e.file;
  ErrorCallbackFunc saved = errorCallback;
  errorCallback = silenceEngineErrors;
  // An empty password in the manifest means none, which is passed as null and not as an empty
  // string.
  std::unique_ptr<PdfDocument> doc =
      openObjects(path.c_str(), e.password.empty() ? nullptr : e.password.c_str());
  // Only a file that cannot be opened stops the case here. With other error codes the case goes
  // on, and the cross-reference table decides whether there is anything to walk.
  ASSERT_NE(doc->getErrorCode(), pdfErrOpenFile);
  CrossRefTable* xref = doc->getXRef();
  std::vector<std::string> failures;
  int fonts = 0;
  if (xref && xref->ok) {
    ObjectWalkOptions options;
    options.maxStreamBytes = 1;
    // The lambda holds the locals by reference, so it may run only while this function does,
    // within walkObjects below.
    options.onObject = [&](int num, int gen, PdfObject* obj) {
      if (!obj->isDict() || !obj->getDict()->hasType("Font")) return;
      PdfObject sub;
      obj->getDict()->lookup("Subtype", &sub);
      // These two subtypes are the descendants of composite fonts. They are built through their
      // Type0 parent and are not fonts to make on their own.
      bool descendant = sub.isName("CIDFontType0") || sub.isName("CIDFontType2");
      sub.release();
      if (descendant) return;
      ++fonts;
      std::string where = std::to_string(num) + " " + std::to_string(gen) + " R";
      GfxFont* font = GfxFont::makeFont(xref, "F", obj->getDict(), num, gen);
      if (!font) {
        failures.push_back(where + ": no font");
        return;
      }
      // A font that is not ok is noted but still goes through the type check, so one font can add
      // two lines to the list.
      if (!font->isOk()) failures.push_back(where + ": not ok (type " + std::to_string(font->type) + ")");
      // A negative object number means the font has no embedded program to compare with.
      if (font->embeddedRef.num >= 0) {
        PdfObject ref, program;
        ref.makeRef(font->embeddedRef.num, font->embeddedRef.gen);
        ref.fetch(xref, &program);
        if (program.isStream()) {
          // The stream belongs to the fetched object, so it is rewound, identified and closed
          // before program is released.
          program.getStream()->reset();
          int kind = identifyFontStream(program.getStream());
          program.getStream()->close();
          // The same kind of file gives a different font type for a CID font than for a simple
          // one, hence the second argument. A negative result names no type and is not held
          // against the font.
          int expected = GfxFont::typeForFileKind(kind, font->isCIDFont());
          if (expected >= 0 && expected != font->type) {
            failures.push_back(where + ": type " + std::to_string(font->type) + ", program says " +
                               std::to_string(expected));
          }
        }
        program.release();
      }
      font->release();
    };
    walkObjects(xref, options);
  }
  errorCallback = saved;
  std::string list;
  // Failures are gathered over the whole file and reported by one expectation, so a bad font does
  // not hide the ones after it.
  for (const std::string& f : failures) list += "\n  " + f;
  EXPECT_TRUE(failures.empty()) << e.file << " (" << fonts << " fonts):" << list;
}

// The index keeps names apart when two files reduce to the same test name, since gtest refuses
// duplicates.
std::string entryName(const testing::TestParamInfo<Entry>& info) {
  return corpusTestName(info.param.file) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Dev, FontCorpus, testing::ValuesIn(loadEntries()), entryName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FontCorpus);

}  // namespace
