// Parses every shading, pattern, XObject and ExtGState of the development corpus; failures
// are counted and listed, and none may crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/graphics/GfxExtGState.h"
#include "engine/content/graphics/GfxPattern.h"
#include "engine/content/shading/GfxShading.h"
#include "engine/content/graphics/GfxXObject.h"
#include "tests/support/ContentTestSupport.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/FileStream.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/Stream.h"

namespace {

// The initializer of a namespace-scope constant makes the call before the tests run; the comma
// expression drops its result and yields true.
const bool lockMadeResources = (createRefCountLock(), true);

std::vector<std::string> corpusFiles() {
  const char* dir = getenv("KAVIRO_CORPUS_DIR");
  // A variable that is set but empty counts as unset.
  std::string root = dir && *dir ? dir : "/var/cache/kaviro/corpus-dev";
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code overload reports a missing directory without throwing, so the caller gets an
  // empty list and skips the test.
  if (!std::filesystem::is_directory(root, ec)) return out;
  for (auto& e : std::filesystem::directory_iterator(root, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".pdf") out.push_back(e.path().string());
  }
  // Directory iteration has no defined order; sorting keeps the failure lists of two runs
  // comparable.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(GfxResourceCorpusTest, EveryResourceParses) {
  std::vector<std::string> files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int parsed = 0;
  std::vector<std::string> failures;
  for (const std::string& file : files) {
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) continue;
    FileStream* stream = new FileStream(f, 0, false, 0, nullptr);
    CrossRefTable* xref = new CrossRefTable(stream, false, nullptr);
    // One capture spans the whole file, so the report quoted with a failure is the latest one
    // collected up to that object.
    testsupport::ErrorCapture quiet;
    // Object 0 is left out, and a table that is not ok gives no iterations at all.
    for (int num = 1; xref->ok && num < xref->size; ++num) {
      PdfObject ref, obj;
      // An object kept in an object stream (type 2) has generation 0 by the PDF format, so the
      // entry's gen field is not used for it.
      ref.makeRef(num, xref->entries[num].type == 2 ? 0 : xref->entries[num].gen);
      ref.fetch(xref, &obj);
      PdfDict* dict = obj.isDict()     ? obj.getDict()
                      : obj.isStream() ? obj.getStream()->getDictionary()
                                       : nullptr;
      if (dict) {
        PdfObject type, subtype, shadingType, patternType;
        dict->lookup("Type", &type);
        dict->lookup("Subtype", &subtype);
        dict->lookup("ShadingType", &shadingType);
        dict->lookup("PatternType", &patternType);
        const char* what = nullptr;
        bool ok = true;
        if (obj.isStream() && (subtype.isName("Image") || subtype.isName("Form") || subtype.isName("PS"))) {
          what = "XObject";
          GfxXObject* x = GfxXObject::parse(&ref, xref, nullptr);
          // A failed XObject comes back as an object of kindNone that still has to be released;
          // the other three parsers signal failure with null.
          ok = x->getKind() != GfxXObject::kindNone;
          ReleaseSharedObject(x);
        } else if (shadingType.isInt()) {
          what = "shading";
          GfxShading* s = GfxShading::parse(&ref, xref);
          ok = s != nullptr;
          if (s) ReleaseSharedObject(s);
        } else if (patternType.isInt()) {
          what = "pattern";
          GfxPattern* p = GfxPattern::parse(&ref, xref);
          ok = p != nullptr;
          if (p) sharedDecRef(p);
        } else if (type.isName("ExtGState")) {
          what = "ExtGState";
          GfxExtGState* g = GfxExtGState::parse(&ref, xref);
          ok = g != nullptr;
          if (g) ReleaseSharedObject(g);
        }
        if (what) ++parsed;
        if (!ok) {
          failures.push_back(file + ": " + what + " " + std::to_string(num) +
                             (quiet.reports.empty() ? "" : " (" + quiet.reports.back().text + ")"));
        }
        type.release();
        subtype.release();
        shadingType.release();
        patternType.release();
      }
      obj.release();
    }
    // The table was built on the stream, so it goes first.
    delete xref;
    delete stream;
  }
  for (const std::string& failure : failures) printf("failed: %s\n", failure.c_str());
  printf("%d resources parsed, %zu failed, %zu files\n", parsed, failures.size(), files.size());
  // Checked only after the listing, so one bad resource hides none of the others.
  EXPECT_TRUE(failures.empty());
}

}  // namespace
