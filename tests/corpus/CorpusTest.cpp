// The development corpus: every file opens (or fails cleanly) well within the time limit,
// every object is fetched and every stream decoded; the objects equal the peer tool's
// (qpdf --json, encrypted files opened with the manifest's password) and the decoded stream
// data equals its data wherever both decode. Known, explained differences are listed in
// known-differences.tsv.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/JsonValue.h"
#include "tests/support/PeerCompare.h"
#include "tools/kvtool/DocumentOpener.h"
#include "tools/kvtool/ObjectWalk.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/ErrorCapture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the sanitizers only the engine runs: the comparison with the peer is the native run's.
// Their unoptimised builds are several times slower, so only a hang fails the time limit.
const bool comparePeer = false;
const double secondsLimit = 60;
#else
const bool comparePeer = true;
const double secondsLimit = 10;
#endif

namespace {

// file -> kinds of known difference (open, count, values, data)
std::map<std::string, std::set<std::string>> loadKnownDifferences() {
  return readKnownDifferences(std::string(KAVIRO_SOURCE_DIR) + "/tests/corpus/known-differences.tsv");
}

// The peer's objects: "obj:N G R" -> value (or the stream's dictionary and data).
struct PeerObjects {
  bool ok = false;
  std::map<std::pair<int, int>, const JsonValue*> objects;
  JsonValue root;
};

bool loadPeer(const std::string& path, const std::string& password, const std::string& streamData,
              PeerObjects* peer) {
  std::string cmd = "qpdf --json=2 --json-key=qpdf --json-stream-data=" + streamData +
                    (password.empty() ? "" : " '--password=" + password + "'") +
                    " --decode-level=specialized '" + path + "' 2>/dev/null";
  std::string text = runAndCapture(cmd);
  std::string error;
  if (!parseJson(text, &peer->root, &error)) return false;
  const JsonValue* q = peer->root.find("qpdf");
  if (!q || q->items.size() < 2) return false;
  for (const auto& m : q->items[1].members) {
    int num, gen;
    if (sscanf(m.first.c_str(), "obj:%d %d R", &num, &gen) == 2) peer->objects[{num, gen}] = &m.second;
  }
  peer->ok = true;
  return true;
}

class CorpusFileTest : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(CorpusFileTest, OpensAndMatchesThePeer) {
  const CorpusEntry& e = GetParam();
  static const std::map<std::string, std::set<std::string>> known = loadKnownDifferences();
  std::set<std::string> kinds;
  if (known.count(e.file)) kinds = known.at(e.file);
  const std::string path = corpusDir() + "/" + e.file;

  errorCallback = silenceEngineErrors;
  // Time spent in the engine only (the peer's runs are not counted).
  double seconds = 0;
  auto started = std::chrono::steady_clock::now();
  std::unique_ptr<PdfDocument> doc =
      openObjects(path.c_str(), e.password.empty() ? nullptr : e.password.c_str());
  ASSERT_NE(doc->getErrorCode(), pdfErrOpenFile) << path;
  CrossRefTable* xref = doc->getXRef();

  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  bool peerUsable = comparePeer && !e.hasFeature("qpdf-json-failed");
  PeerObjects values, data;
  if (peerUsable && !loadPeer(path, e.password, "none", &values)) peerUsable = false;

  if (!xref || !xref->ok) {
    EXPECT_TRUE(kinds.count("open") || !peerUsable) << e.file << " did not open";
    errorCallback = nullptr;
    return;
  }
  EXPECT_FALSE(kinds.count("open")) << e.file << " opens now: remove it from known-differences.tsv";

  bool compareValues = peerUsable && !kinds.count("values");
  bool compareData = peerUsable && !kinds.count("data") && loadPeer(path, e.password, "inline", &data);

  std::vector<std::string> problems;
  auto problem = [&](const std::string& text) {
    if (problems.size() < 8) problems.push_back(text);
  };
  int inUse = 0, comparedStreams = 0;
  std::set<std::pair<int, int>> seen;
  started = std::chrono::steady_clock::now();
  for (int num = 1; num < xref->size; ++num) {
    CrossRefEntry* entry = xref->getEntry(num);
    if (entry->type == xrefEntryFree) continue;
    ++inUse;
    int gen = entry->type == xrefEntryCompressed ? 0 : entry->gen;
    PdfObject obj;
    xref->fetch(num, gen, &obj);
    seen.insert({num, gen});
    std::string label = std::to_string(num) + " " + std::to_string(gen) + " R";
    if (compareValues) {
      auto it = values.objects.find({num, gen});
      if (it == values.objects.end()) {
        if (!obj.isNull()) problem(label + ": not listed by the peer");
      } else {
        const JsonValue* v = it->second->find("value");
        const JsonValue* s = it->second->find("stream");
        const JsonValue* theirs = v ? v : s ? s->find("dict") : nullptr;
        std::string why;
        if (!theirs) {
          problem(label + ": unreadable peer entry");
        } else if (!sameValue(&obj, *theirs, xref, &why)) {
          problem(label + ": " + why);
        }
      }
    }
    if (obj.isStream()) {
      std::string bytes;
      readWholeStream(obj.getStream(), 0, [&](const char* p, int n) {
        if (compareData) bytes.append(p, (size_t)n);
      });
      if (compareData) {
        auto it = data.objects.find({num, gen});
        const JsonValue* s = it == data.objects.end() ? nullptr : it->second->find("stream");
        const JsonValue* dict = s ? s->find("dict") : nullptr;
        const JsonValue* encoded = s ? s->find("data") : nullptr;
        // The peer decoded the data when its dictionary no longer names a filter.
        if (dict && encoded && !dict->find("/Filter")) {
          ++comparedStreams;
          std::string peerBytes = decodeBase64(encoded->text);
          // Where a scan found the end of the data (a rebuilt table, a wrong Length), the
          // end-of-line before "endstream" stays in our data.
          if (bytes.size() > peerBytes.size() && bytes.size() <= peerBytes.size() + 2 &&
              bytes.compare(0, peerBytes.size(), peerBytes) == 0 &&
              bytes.find_first_not_of("\r\n", peerBytes.size()) == std::string::npos) {
            bytes.resize(peerBytes.size());
          }
          if (peerBytes != bytes) {
            size_t at = 0;
            while (at < bytes.size() && at < peerBytes.size() && bytes[at] == peerBytes[at]) ++at;
            problem(label + ": stream data differs (ours " + std::to_string(bytes.size()) + " bytes, peer " +
                    std::to_string(peerBytes.size()) + ", first difference at " + std::to_string(at) + ")");
          }
        }
      }
    }
    obj.release();
  }
  // (the comparison itself is counted too: it is cheap beside decoding)
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  if (compareValues) {
    // The peer also lists references to objects that no section holds, as null.
    int peerCount = 0;
    for (const auto& o : values.objects) {
      const JsonValue* v = o.second->find("value");
      bool danglingNull = v && v->kind == JsonValue::Null && !seen.count(o.first);
      if (!danglingNull) ++peerCount;
    }
    if (!kinds.count("count")) EXPECT_EQ(inUse, peerCount) << e.file << ": object count";
  }
  std::string list;
  for (const auto& p : problems) list += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << e.file << ":" << list;
  EXPECT_LT(seconds, secondsLimit) << e.file << " took " << seconds << " s";
  RecordProperty("seconds", std::to_string(seconds));
  RecordProperty("comparedStreams", comparedStreams);

  errorCallback = nullptr;
}

std::vector<CorpusEntry> corpusEntries() {
  static std::vector<CorpusEntry> entries = corpusFilesToCheck(corpusDir());
  return entries;
}

std::string testName(const ::testing::TestParamInfo<CorpusEntry>& info) {
  std::string n = info.param.file;
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pdf") == 0) n.resize(n.size() - 4);
  for (char& c : n) {
    if (!isalnum((unsigned char)c)) c = '_';
  }
  return n;
}

INSTANTIATE_TEST_SUITE_P(Dev, CorpusFileTest, ::testing::ValuesIn(corpusEntries()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusFileTest);

// The whole manifest is counted: the sanitized builds check only a sample of it.
TEST(CorpusTest, CorpusIsThere) {
  const std::vector<CorpusEntry> all = readCorpusManifest(corpusDir());
  if (all.empty()) GTEST_SKIP() << "no corpus at '" << corpusDir() << "' (tools/build-corpus makes it)";
  EXPECT_GT(all.size(), 100u);
  EXPECT_FALSE(corpusEntries().empty());
}

}  // namespace

// The sanitized builds' sample: each feature as often as asked (or as the files have it), the
// file that adds most first, the smaller one among equals, listed in the manifest's order.
TEST(CorpusSample, HoldsEachFeatureAsOftenAsAsked) {
  auto entry = [](const char* file, long long bytes, const char* features) {
    CorpusEntry e;
    e.file = file;
    e.bytes = bytes;
    e.features = features;
    return e;
  };
  const std::vector<CorpusEntry> all = {
      entry("a.pdf", 900, "font:Type1,outlines"),
      entry("b.pdf", 100, "font:Type1"),
      entry("c.pdf", 500, "font:Type1,outlines,encrypted"),
      entry("d.pdf", 50, "font:Type1"),
      entry("e.pdf", 10, ""),
      entry("f.pdf", 300, "outlines"),
  };
  const struct {
    int times;
    std::vector<std::string> files;
  } cases[] = {
      {1, {"c.pdf"}},
      {2, {"a.pdf", "c.pdf"}},
      {3, {"a.pdf", "c.pdf", "d.pdf", "f.pdf"}},
      {9, {"a.pdf", "b.pdf", "c.pdf", "d.pdf", "f.pdf"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> files;
    for (const CorpusEntry& e : corpusFeatureSample(all, c.times)) files.push_back(e.file);
    EXPECT_EQ(files, c.files) << c.times << " times";
  }
}
