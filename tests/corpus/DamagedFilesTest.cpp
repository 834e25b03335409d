// Damaged copies of corpus files, made by make-damaged.py at test time, open by rebuilding
// the table or by the endstream search, and give the same objects and stream data as the
// undamaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PeerCompare.h"
#include "tools/kvtool/DocumentOpener.h"
#include "tools/kvtool/ObjectWalk.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/ErrorCapture.h"

namespace {

// Sources from several producers, all with classic tables; one more is made from a file
// with object streams by the peer tool.
const char* const sources[] = {"cups-filters--default-testpage-2.pdf",
                               "gen-gs-tiger.pdf",
                               "gen-pdfmark-a.pdf",
                               "camlidl--camlidl-1.04.doc.pdf",
                               "ghostscript--text_graphic_image.pdf",
                               "gen-ko-mutool-h-a.pdf"};
const char* const convertedSource = "tl-lang-korean--yettext.pdf";

// Debian's interpreter when it is there: wrappers in front of it can cost a second a start.
std::string python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Collects the pieces that readWholeStream passes to the callback into one string. The object must
// be a stream, so the caller tests isStream first.
std::string dataOf(PdfObject* obj) {
  std::string out;
  readWholeStream(obj->getStream(), 0, [&](const char* p, int n) { out.append(p, (size_t)n); });
  return out;
}

// Our data may keep the end-of-line before "endstream" where a scan found the data end.
bool sameData(std::string a, std::string b) {
  // After the swap a is the longer one, so either side may carry the extra line end. Both are
  // taken by value, which keeps the callers' strings as they were.
  if (a.size() < b.size()) std::swap(a, b);
  // Two extra bytes allow for CR LF: "abc\r\n" against "abc" passes this line, while three line
  // feeds after "abc" make 6 bytes against a limit of 5 and fail.
  if (a.size() > b.size() + 2 || a.compare(0, b.size(), b) != 0) return false;
  return a.find_first_not_of("\r\n", b.size()) == std::string::npos;
}

// Declared ahead because sameDict and sameObject call each other for nested values.
bool sameObject(const PdfObject* a, const PdfObject* b, std::string* why);

// The walk follows a's keys and looks each one up in b, so a has to be the undamaged side.
bool sameDict(PdfDict* a, PdfDict* b, bool skipLength, std::string* why) {
  for (int i = 0; i < a->getLength(); ++i) {
    const char* key = a->getKey(i);
    // Holds for this dictionary alone: nested ones are reached through sameObject, which passes
    // false, and there a Length is compared like the other keys.
    if (skipLength && strcmp(key, "Length") == 0) continue;
    PdfDictEntry* other = b->find(key);
    if (!other) return (*why = std::string("key ") + key + " lost"), false;
    // Each level puts its key in front on the way back, so the text reads as a path: "key F1 lost"
    // becomes "/Font: key F1 lost", then "/Resources: /Font: key F1 lost".
    if (!sameObject(&a->entries[i].value, &other->value, why))
      return (*why = std::string("/") + key + ": " + *why), false;
  }
  return true;
}

// References are compared by number and generation and not followed, so cycles between objects
// cannot make the recursion endless. For a stream only the dictionary is compared here; the test
// compares the data itself.
bool sameObject(const PdfObject* a, const PdfObject* b, std::string* why) {
  // The getters below rely on both sides having the type that the switch selects.
  if (a->type != b->type) {
    *why = std::string(pdfObjectTypeName(a->type)) + " became " + pdfObjectTypeName(b->type);
    return false;
  }
  switch (a->type) {
    case pdfInteger:
      return a->getInt() == b->getInt() || ((*why = "integer"), false);
    case pdfReal:
      return a->getReal() == b->getReal() || ((*why = "real"), false);
    case pdfBoolean:
      return a->getBool() == b->getBool() || ((*why = "boolean"), false);
    case pdfName:
      return strcmp(a->getName(), b->getName()) == 0 || ((*why = "name"), false);
    case pdfCmd:
      return strcmp(a->getCmd(), b->getCmd()) == 0 || ((*why = "keyword"), false);
    case pdfString:
      return a->getString()->compare(b->getString()) == 0 || ((*why = "string"), false);
    case pdfRef:
      return (a->getRefNum() == b->getRefNum() && a->getRefGen() == b->getRefGen()) ||
             ((*why = "ref"), false);
    case pdfArray: {
      // Equal lengths are settled first, because the loop uses one index for both arrays.
      if (a->getArray()->getLength() != b->getArray()->getLength()) return (*why = "array length"), false;
      for (int i = 0; i < a->getArray()->getLength(); ++i) {
        if (!sameObject(&a->getArray()->items[i], &b->getArray()->items[i], why)) return false;
      }
      return true;
    }
    case pdfDictionary:
      return sameDict(a->getDict(), b->getDict(), false, why);
    case pdfStream: {
      PdfDict* da = a->getStream()->getDictionary();
      PdfDict* db = b->getStream()->getDictionary();
      if (!da || !db) return (*why = "stream dictionary"), false;
      // The damage may be in the Length itself.
      return sameDict(da, db, true, why);
    }
    // For the remaining types, having the same type is enough.
    default:
      return true;
  }
}

class DamagedVariants : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedVariants, OpenAndKeepEveryObject) {
  const std::string variant = GetParam();
  const std::string corpus = corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::string script = std::string(KAVIRO_SOURCE_DIR) + "/tests/corpus/make-damaged.py";
  // The variant and the process id keep tests that run at the same time out of each other's
  // directory.
  std::filesystem::path work = std::filesystem::temp_directory_path() /
                               ("kv-damaged-" + variant + "-" + std::to_string((long long)getpid()));
  std::filesystem::create_directories(work);

  std::vector<std::string> inputs;
  for (const char* s : sources) {
    if (std::filesystem::exists(corpus + "/" + s)) inputs.push_back(corpus + "/" + s);
  }
  std::string converted = (work / "converted.pdf").string();
  // The presence of the output decides, not the exit status: qpdf also exits with a nonzero status
  // when it wrote the file with warnings.
  if (system(("qpdf --object-streams=disable '" + corpus + "/" + convertedSource + "' '" + converted +
              "' >/dev/null 2>&1")
                 .c_str()) != -1 &&
      std::filesystem::exists(converted)) {
    inputs.push_back(converted);
  }
  ASSERT_FALSE(inputs.empty());

  errorCallback = silenceEngineErrors;
  int checked = 0;
  for (const std::string& input : inputs) {
    std::string listing =
        runAndCapture(python() + " '" + script + "' '" + input + "' '" + work.string() + "' " + variant);
    // The script's first output line is taken as the damaged copy's path.
    std::string damagedPath = listing.substr(0, listing.find('\n'));
    if (damagedPath.empty()) continue;  // the variant does not apply to this file
    ++checked;

    std::unique_ptr<PdfDocument> originalDoc = openObjects(input.c_str());
    CrossRefTable* original = originalDoc->getXRef();
    ASSERT_TRUE(original && original->ok) << input;
    std::unique_ptr<PdfDocument> damagedDoc = openObjects(damagedPath.c_str());
    CrossRefTable* damaged = damagedDoc->getXRef();
    ASSERT_TRUE(damaged && damaged->ok) << damagedPath << " did not open";

    int differences = 0;
    std::string first;
    // The undamaged table sets which numbers are compared. Object 0 is the head of the free list
    // in a PDF and is left out.
    for (int num = 1; num < original->size; ++num) {
      CrossRefEntry* e = original->getEntry(num);
      if (e->type == xrefEntryFree) continue;
      // Objects inside object streams have generation 0 by definition.
      int gen = e->type == xrefEntryCompressed ? 0 : e->gen;
      PdfObject a, b;
      original->fetch(num, gen, &a);
      damaged->fetch(num, gen, &b);
      std::string why;
      bool same = sameObject(&a, &b, &why);
      // The data is read only when the objects matched, which also means that b is a stream
      // whenever a is one.
      if (same && a.isStream() && !sameData(dataOf(&a), dataOf(&b))) {
        same = false;
        why = "stream data";
      }
      // The increment runs for each differing object, but only the first one's text is kept for
      // the message.
      if (!same && differences++ == 0) first = std::to_string(num) + " " + std::to_string(gen) + " R: " + why;
      a.release();
      b.release();
    }
    EXPECT_EQ(differences, 0) << damagedPath << ": " << first;
  }
  errorCallback = nullptr;
  // Fails when the script gave no damaged copy for any input, which would otherwise pass with
  // nothing compared.
  EXPECT_GT(checked, 0);
  // With an error code remove_all reports a failed cleanup there instead of throwing.
  std::error_code ec;
  std::filesystem::remove_all(work, ec);
}

INSTANTIATE_TEST_SUITE_P(Variants, DamagedVariants,
                         ::testing::Values("broken-startxref", "garbage-at-10", "truncated-tail",
                                           "wrong-length", "wrong-xref-offsets"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names may not hold hyphens, so "wrong-length" is shown as
                           // "wrong_length"; the parameter given to the script keeps its hyphens.
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
