// The corpus files with outlines, page labels and article threads: the outline's titles and
// depths (kvtool outline) equal mutool's, the label ranges equal qpdf's, and the beads of each
// thread follow the chain qpdf's objects give. Known differences are listed, with a reason
// each, in navigation-differences.tsv beside this file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/Utf8.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/labels/PageLabelRange.h"
#include "engine/document/threads/Article.h"
#include "engine/document/threads/ArticleBead.h"
#include "engine/document/threads/ArticleList.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/PeerCompare.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/JsonValue.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// Checks up to three parts of a file, chosen by its manifest features: outline, page labels and
// article threads. Both sides of each part are reduced to lines of text in one format, so
// comparing two vectors is the whole test and a mismatch reads easily. The outline comes from
// running kvtool, while labels and beads are read from a document opened in the test process.
// Known differences leave out single parts rather than the file. Sanitizer builds exercise our
// side only, without comparing.
struct NavFile {
  std::string file;
  bool outlines = false, labels = false, threads = false;
};

void PrintTo(const NavFile& f, std::ostream* os) { *os << f.file; }

std::vector<NavFile> loadManifest() {
  std::vector<NavFile> out;
  for (const CorpusEntry& e : corpusFilesToCheck(KAVIRO_CORPUS_DIR)) {
    if (!e.password.empty()) continue;  // encrypted files would ask for a password
    NavFile f;
    f.file = e.file;
    f.outlines = e.hasFeature("outlines");
    f.labels = e.hasFeature("pagelabels");
    f.threads = e.hasFeature("article-threads");
    // A file with none of the three features would give a test that checks nothing.
    if (f.outlines || f.labels || f.threads) out.push_back(f);
  }
  return out;
}

// "depth<TAB>title" per line from mutool's or kvtool's outline listing: a mark, one tab per
// level, the title in quotes (mutool escapes quotes, backslashes and control characters).
std::vector<std::string> outlineLines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) {
    // Starts at 1 to pass over the mark in the first column, then counts tabs, so a mark, two tabs
    // and "A" in quotes become depth 2, title A.
    size_t i = 1, depth = 0;
    while (i < line.size() && line[i] == '\t') ++i, ++depth;
    // Lines without a quoted title after the tabs are not outline items and are dropped.
    if (i >= line.size() || line[i] != '"') continue;
    std::string title;
    // The title ends at the first unescaped quote, and whatever the tool prints after it is
    // ignored.
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        char c = line[++i];
        // An escaped character other than t, n or r stands for itself, which covers quotes and
        // backslashes.
        title += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      } else {
        title += line[i];
      }
    }
    out.push_back(std::to_string(depth) + "\t" + title);
  }
  return out;
}

std::string quote(const std::string& path) { return "'" + path + "'"; }

class NavigationCorpusTest : public testing::TestWithParam<NavFile> {
protected:
  // A skip raised in SetUp keeps the test body from running. Both tools are required even when the
  // file needs only one of them.
  void SetUp() override {
    createRefCountLock();
    if (!haveTool("qpdf") || !haveTool("mutool")) GTEST_SKIP() << "qpdf or mutool missing";
  }
};

// The label dictionaries qpdf reads, as "index S P St" lines.
std::vector<std::string> peerLabels(const std::string& path) {
  std::vector<std::string> out;
  JsonValue json;
  std::string error;
  if (!parseJson(runAndCapture("qpdf --json --json-key=pagelabels " + quote(path)), &json, &error))
    return out;
  const JsonValue* list = json.find("pagelabels");
  if (!list) return out;
  for (const JsonValue& item : list->items) {
    const JsonValue* index = item.find("index");
    const JsonValue* label = item.find("label");
    if (!index || !label) continue;
    const JsonValue* s = label->find("/S");
    const JsonValue* p = label->find("/P");
    const JsonValue* st = label->find("/St");
    // qpdf marks a Unicode string with a leading "u:", which is not part of the label, so "u:A-"
    // becomes "A-".
    std::string prefix = p ? p->text : "";
    if (prefix.rfind("u:", 0) == 0) prefix = prefix.substr(2);
    out.push_back(index->text + " " + (s ? s->text : "-") + " " + prefix + " " + (st ? st->text : "1"));
  }
  return out;
}

// Converts by length, not up to a terminator. Surrogate pairs are joined first, so D83D DE00
// becomes 10000 + (3D << 10) + 200 = 1F600 in hexadecimal. A high surrogate in the last place is
// passed on alone.
std::string utf8Of(const wchar_t* wide, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    unsigned c = (unsigned)wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n)
      c = 0x10000 + ((c - 0xD800) << 10) + ((unsigned)wide[++i] - 0xDC00);
    appendUtf8(out, c);
  }
  return out;
}

std::vector<std::string> ourLabels(PdfCatalog* catalog) {
  // Indexed by the range's style number, so the order must follow the engine's numbering. Entry 0
  // is written like a missing /S in peerLabels.
  static const char* styles[] = {"-", "/D", "/R", "/r", "/A", "/a"};
  std::vector<std::string> out;
  if (!catalog->getPageLabels()) return out;
  for (PageLabelRange* r : *catalog->getPageLabels())
    out.push_back(std::to_string(r->firstPage) + " " + styles[r->style] + " " +
                  utf8Of(r->prefix, r->prefixLength) + " " + std::to_string(r->startNumber));
  return out;
}

// Each thread's beads as "page-object x0 y0 x1 y1", following F and N through qpdf's objects.
std::vector<std::string> peerBeads(const std::string& path) {
  std::vector<std::string> out;
  JsonValue json;
  std::string error;
  if (!parseJson(runAndCapture("qpdf --json --json-key=qpdf " + quote(path)), &json, &error)) return out;
  const JsonValue* qpdf = json.find("qpdf");
  if (!qpdf || qpdf->items.size() < 2) return out;
  const JsonValue& objects = qpdf->items[1];
  // Looks up one reference such as "12 0 R" and returns null when the object is absent. Unlike a
  // full resolver it does not follow a value that is itself a reference.
  auto object = [&](const std::string& ref) -> const JsonValue* {
    std::string key = "obj:" + ref;
    const JsonValue* o = objects.find(key);
    return o ? o->find("value") : nullptr;
  };
  const JsonValue* trailer = objects.find("trailer");
  const JsonValue* rootRef =
      trailer && trailer->find("value") ? trailer->find("value")->find("/Root") : nullptr;
  const JsonValue* root = rootRef ? object(rootRef->text) : nullptr;
  const JsonValue* threads = root ? root->find("/Threads") : nullptr;
  // The threads array may stand directly in the catalog or be an object of its own.
  if (threads && threads->kind == JsonValue::String) threads = object(threads->text);
  if (!threads) return out;
  for (const JsonValue& t : threads->items) {
    const JsonValue* thread = object(t.text);
    const JsonValue* first = thread ? thread->find("/F") : nullptr;
    std::string line;
    std::set<std::string> seen;
    // Beads form a ring through /N, so the walk ends when it returns to the first one. The seen
    // set also ends a chain that loops back to a later bead: A, B, C, B stops after C.
    for (std::string ref = first ? first->text : ""; !ref.empty() && seen.insert(ref).second;) {
      const JsonValue* bead = object(ref);
      // A reference to a missing bead ends the thread but keeps the beads already gathered.
      if (!bead) break;
      const JsonValue* p = bead->find("/P");
      const JsonValue* r = bead->find("/R");
      // Only the object number is kept, "12 0 R" giving "12", because ourBeads prints the page's
      // number alone.
      std::string text = p ? p->text.substr(0, p->text.find(' ')) : "?";
      double v[4] = {0, 0, 0, 0};
      for (int i = 0; r && i < 4 && i < (int)r->items.size(); ++i) v[i] = r->items[i].number();
      char box[96];
      // The corners are ordered to match the bead's xMin to yMax. ourBeads must use the same
      // format string, as the lines are compared as text; %g rounds both sides to six significant
      // digits.
      snprintf(box, sizeof box, " %g %g %g %g", std::min(v[0], v[2]), std::min(v[1], v[3]),
               std::max(v[0], v[2]), std::max(v[1], v[3]));
      line += (line.empty() ? "" : "; ") + text + box;
      const JsonValue* next = bead->find("/N");
      ref = next ? next->text : "";
      if (first && ref == first->text) break;
    }
    // A thread without beads still adds an empty line, so later threads keep their positions in
    // both lists.
    out.push_back(line);
  }
  return out;
}

// Writes the engine's threads in the line format of peerBeads: beads joined by "; ", one line per
// article, an empty line for an article without beads.
std::vector<std::string> ourBeads(PdfCatalog* catalog) {
  std::vector<std::string> out;
  ArticleList list(catalog->getThreads(), catalog);
  for (int i = 0; i < list.getNumArticles(); ++i) {
    Article* a = list.getArticle(i);
    std::string line;
    for (int j = 0; j < a->getNumBeads(); ++j) {
      ArticleBead* b = a->getBead(j);
      char box[96];
      snprintf(box, sizeof box, " %g %g %g %g", b->xMin, b->yMin, b->xMax, b->yMax);
      line += (line.empty() ? "" : "; ") + std::to_string(b->pageRefNum) + box;
    }
    out.push_back(line);
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the sanitizers only our side runs, for its memory faults: the comparison with the peers
// (mutool's outline, qpdf's objects as JSON) is the plain build's.
const bool navigationComparePeers = false;
#else
const bool navigationComparePeers = true;
#endif

TEST_P(NavigationCorpusTest, OutlineLabelsAndThreadsEqualThePeers) {
  const NavFile& f = GetParam();
  std::string path = std::string(KAVIRO_CORPUS_DIR) + "/" + f.file;
  // The set names the parts to leave out: "outline", "labels" or "threads". It is empty for a file
  // that is not listed.
  std::set<std::string> known = readKnownDifferences(std::string(KAVIRO_SOURCE_DIR) +
                                                     "/tests/corpus/navigation-differences.tsv")[f.file];
  // This branch ignores the known differences, since they concern what the outline says and only
  // the exit status and sanitizer reports are checked here.
  if (f.outlines && !navigationComparePeers) {
    std::string errors;
    int status = runCommandStatus(std::string(KAVIRO_KVTOOL) + " outline " + quote(path) + " 2>&1 >/dev/null",
                                  &errors);
    EXPECT_TRUE(status == 0 || status == 1) << f.file << ": " << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << f.file << ": " << errors;
  } else if (f.outlines && !known.count("outline")) {
    std::string ours = runAndCapture(std::string(KAVIRO_KVTOOL) + " outline " + quote(path) + " 2>/dev/null");
    std::string theirs = runAndCapture("mutool show " + quote(path) + " outline 2>/dev/null");
    // Both outputs pass through the same parser, so differences in escaping or in the text after
    // the title do not count.
    std::vector<std::string> a = outlineLines(ours), b = outlineLines(theirs);
    EXPECT_EQ(a, b) << f.file << "\nkvtool:" << joined(a) << "\nmutool:" << joined(b);
    RecordProperty("outlineItems", (int)a.size());
  }
  errorCallback = silenceEngineErrors;
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  // The callback is global and is reset before the assertion below, which can leave the test early
  // and would otherwise keep later tests silent.
  errorCallback = nullptr;
  ASSERT_TRUE(doc.isOk()) << f.file;
  if (!navigationComparePeers) {
    // The labels are built only to run the code under the sanitizer, and the result is dropped.
    if (f.labels) ourLabels(doc.getCatalog());
    if (f.threads && !known.count("threads")) {
      EXPECT_FALSE(ourBeads(doc.getCatalog()).empty()) << f.file;
    }
    return;
  }
  if (f.labels && !known.count("labels")) {
    std::vector<std::string> a = ourLabels(doc.getCatalog()), b = peerLabels(path);
    EXPECT_EQ(a, b) << f.file;
  }
  if (f.threads && !known.count("threads")) {
    std::vector<std::string> a = ourBeads(doc.getCatalog()), b = peerBeads(path);
    // Two empty lists would compare equal, yet the manifest says this file has threads, so finding
    // none must fail.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b) << f.file;
  }
}

INSTANTIATE_TEST_SUITE_P(Dev, NavigationCorpusTest, testing::ValuesIn(loadManifest()),
                         [](const testing::TestParamInfo<NavFile>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NavigationCorpusTest);

}  // namespace
