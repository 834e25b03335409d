// The corpus files with annotations: every link kvtool lists is an annotation of that page in
// qpdf's objects with the same subtype and rectangle, and every link annotation with an action
// or destination of a kind the viewer performs is listed. Known differences are listed, with a
// reason each, in links-differences.tsv beside this file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/JsonValue.h"
#include "tests/support/RunCommand.h"

namespace {

// Compares two maps of the same shape, page number to object number to link: one parsed from
// kvtool's text, the other built from qpdf's JSON. The check runs both ways but not equally
// strictly. A numbered link from kvtool must be on that page in qpdf's map with the same subtype
// and rectangle, while from qpdf's side only annotations marked expectLink must be listed.
// Sanitizer builds run kvtool alone and look only at its exit status and error output.
struct LinkFile {
  std::string file;
};

void PrintTo(const LinkFile& f, std::ostream* os) { *os << f.file; }

std::vector<LinkFile> loadManifest() {
  std::vector<LinkFile> out;
  for (const CorpusEntry& e : corpusFilesToCheck(KAVIRO_CORPUS_DIR)) {
    if (!e.password.empty()) continue;  // encrypted files would ask for a password
    // The added comma lets the first feature match like the later ones, while "annot:" inside
    // another feature's name does not match.
    if (("," + e.features).find(",annot:") != std::string::npos) out.push_back({e.file});
  }
  return out;
}

// The subtype is held without its slash and the rectangle with its lower corner first, so that
// both compare directly with what kvtool prints.
struct Annot {
  std::string subtype;
  double rect[4] = {0, 0, 0, 0};
  bool expectLink = false;  // a Link whose action or destination the viewer performs
};

// page number -> object number -> annotation, from qpdf's objects (direct dictionaries are
// not numbered and not compared).
std::map<int, std::map<int, Annot>> peerAnnots(const std::string& path) {
  std::map<int, std::map<int, Annot>> out;
  JsonValue json;
  std::string error;
  // Output that does not parse gives an empty map, and the test then fails at the first numbered
  // link kvtool lists.
  if (!parseJson(
          runAndCapture("qpdf --json --json-key=pages --json-key=qpdf " + shellQuote(path) + " 2>/dev/null"),
          &json, &error))
    return out;
  const JsonValue* pages = json.find("pages");
  const JsonValue* qpdf = json.find("qpdf");
  // The "qpdf" value is an array whose second item holds the objects, keyed like "obj:12 0 R".
  if (!pages || !qpdf || qpdf->items.size() < 2) return out;
  const JsonValue& objects = qpdf->items[1];
  // Follows a reference string such as "12 0 R" to the object's value and returns anything else
  // unchanged. A missing object, or one without a "value" such as a stream, gives null. The limit
  // of 8 hops ends a chain of references that circles.
  auto resolve = [&](const JsonValue* v) -> const JsonValue* {
    for (int hops = 0; v && v->kind == JsonValue::String && v->text.size() > 2 &&
                       v->text.compare(v->text.size() - 2, 2, " R") == 0 && hops < 8;
         ++hops) {
      const JsonValue* o = objects.find("obj:" + v->text);
      v = o ? o->find("value") : nullptr;
    }
    return v;
  };
  // Action types that oblige kvtool to list the link. The names keep their slash, as qpdf writes
  // them. A link with another type may be listed but need not be.
  static const std::set<std::string> performed = {"/GoTo",  "/GoToR",       "/Launch",     "/URI",
                                                  "/Named", "/JavaScript",  "/SubmitForm", "/ResetForm",
                                                  "/Hide",  "/SetOCGState", "/Thread"};
  for (size_t p = 0; p < pages->items.size(); ++p) {
    const JsonValue* object = pages->items[p].find("object");
    const JsonValue* page = resolve(object);
    const JsonValue* annots = page ? resolve(page->find("/Annots")) : nullptr;
    if (!annots) continue;
    for (const JsonValue& item : annots->items) {
      if (item.kind != JsonValue::String) continue;
      // atoi stops at the first space, so "12 0 R" gives 12. The generation is not part of the key
      // on either side.
      int num = atoi(item.text.c_str());
      const JsonValue* dict = resolve(&item);
      if (!dict || dict->kind != JsonValue::Object) continue;
      Annot a;
      const JsonValue* subtype = resolve(dict->find("/Subtype"));
      a.subtype = subtype ? subtype->text.substr(1) : "?";
      const JsonValue* rect = resolve(dict->find("/Rect"));
      // Each coordinate may itself be a reference. Coordinates missing from a short array stay 0.
      for (int i = 0; rect && i < 4 && i < (int)rect->items.size(); ++i) {
        const JsonValue* v = resolve(&rect->items[i]);
        a.rect[i] = v ? v->number() : 0;
      }
      // A PDF rectangle may name any two opposite corners: [100 700 50 650] becomes 50 650 100
      // 700.
      double r[4] = {std::min(a.rect[0], a.rect[2]), std::min(a.rect[1], a.rect[3]),
                     std::max(a.rect[0], a.rect[2]), std::max(a.rect[1], a.rect[3])};
      std::copy(r, r + 4, a.rect);
      if (a.subtype == "Link") {
        const JsonValue* action = resolve(dict->find("/A"));
        const JsonValue* s = action ? resolve(action->find("/S")) : nullptr;
        // A destination is enough by itself, whereas an action counts only if its type is in the
        // performed set.
        a.expectLink = dict->find("/Dest") || (s && performed.count(s->text));
      }
      // The pages array is in page order from 0, while kvtool counts pages from 1.
      out[(int)p + 1][num] = a;
    }
  }
  return out;
}

struct OurLink {
  std::string subtype;
  double rect[4];
  std::string action;
};

// kvtool's "link NUM GEN SUBTYPE [x1 y1 x2 y2] quads Q ACTION" lines by page and number.
std::map<int, std::map<int, OurLink>> ourLinks(const std::string& text, int* direct) {
  std::map<int, std::map<int, OurLink>> out;
  std::istringstream in(text);
  std::string line;
  int page = 0;
  while (std::getline(in, line)) {
    // A "page" line sets the page for the link lines after it, so the order of the lines matters.
    if (line.compare(0, 5, "page ") == 0) page = atoi(line.c_str() + 5);
    if (line.compare(0, 5, "link ") != 0) continue;
    int num, gen, quads;
    char subtype[64];
    OurLink l;
    // All eight fields must scan or the line is dropped, so no link is stored with an unset
    // rectangle. The width of 63 leaves room for the terminator in subtype.
    if (sscanf(line.c_str(), "link %d %d %63s [%lf %lf %lf %lf] quads %d", &num, &gen, subtype, &l.rect[0],
               &l.rect[1], &l.rect[2], &l.rect[3], &quads) != 8)
      continue;
    l.subtype = subtype;
    size_t at = line.find("quads ");
    // Starts past "quads " (6 characters) to find the space after the count. What follows that
    // space is the action.
    at = line.find(' ', at + 6);
    l.action = at == std::string::npos ? "" : line.substr(at + 1);
    // Without a positive object number there is no key to look up in qpdf's map, so the link is
    // only counted.
    if (num <= 0)
      ++*direct;
    else
      out[page][num] = l;
  }
  return out;
}

// The tolerance grows with the coordinate to absorb rounding in printed numbers: at 500 it is
// 0.001 + 0.005 = 0.006.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-3 + 1e-5 * std::fabs(a); }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the sanitizers only our side runs, for its memory faults: the comparison with the peer
// (qpdf's objects as JSON, seconds for a large file) is the plain build's.
const bool linksComparePeer = false;
#else
const bool linksComparePeer = true;
#endif

class LinksCorpusTest : public testing::TestWithParam<LinkFile> {};

TEST_P(LinksCorpusTest, LinksEqualThePeersAnnotations) {
  const LinkFile& f = GetParam();
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  // One entry in the list skips the whole file, in sanitizer builds too.
  if (readKnownDifferences(std::string(KAVIRO_SOURCE_DIR) + "/tests/corpus/links-differences.tsv")
          .count(f.file))
    GTEST_SKIP() << "listed in links-differences.tsv";
  std::string path = std::string(KAVIRO_CORPUS_DIR) + "/" + f.file;
  if (!linksComparePeer) {
    std::string errors;
    // The order of the redirections matters: stderr is joined to the captured output first, then
    // stdout alone is discarded. Reversed, both would be lost.
    int status = runCommandStatus(
        std::string(KAVIRO_KVTOOL) + " links " + shellQuote(path) + " 2>&1 >/dev/null", &errors);
    EXPECT_TRUE(status == 0 || status == 1) << f.file << ": " << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << f.file << ": " << errors;
    return;
  }
  int direct = 0;
  auto ours = ourLinks(
      runAndCapture(std::string(KAVIRO_KVTOOL) + " links " + shellQuote(path) + " 2>/dev/null"), &direct);
  auto theirs = peerAnnots(path);
  int listed = 0, expected = 0;
  for (auto& [page, links] : ours) {
    for (auto& [num, link] : links) {
      ++listed;
      // Indexing theirs[page] creates an empty map for a page qpdf has no annotations on, so the
      // lookup fails cleanly. The check must be an ASSERT, because the lines below dereference the
      // iterator.
      auto it = theirs[page].find(num);
      ASSERT_NE(it, theirs[page].end())
          << f.file << " page " << page << ": link " << num << " is no annotation of the page";
      EXPECT_EQ(link.subtype, it->second.subtype) << f.file << " object " << num;
      for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(link.rect[i], it->second.rect[i]))
            << f.file << " object " << num << " rect[" << i << "] " << link.rect[i] << " vs "
            << it->second.rect[i];
    }
  }
  // The reverse direction. Empty pages added to theirs by the loop above contribute nothing here,
  // and ours[page] may insert freely since only theirs is being iterated.
  for (auto& [page, annots] : theirs) {
    for (auto& [num, annot] : annots) {
      if (!annot.expectLink) continue;
      ++expected;
      EXPECT_TRUE(ours[page].count(num))
          << f.file << " page " << page << ": link annotation " << num << " is not listed";
    }
  }
  // The counts go into the test report. Direct links are compared with nothing, so this is the
  // only place they show.
  RecordProperty("links", listed);
  RecordProperty("expectedLinks", expected);
  RecordProperty("directLinks", direct);
}

INSTANTIATE_TEST_SUITE_P(Dev, LinksCorpusTest, testing::ValuesIn(loadManifest()),
                         [](const testing::TestParamInfo<LinkFile>& info) {
                           // gtest takes only letters, digits and underscores in a test name, so
                           // the raw file name cannot serve.
                           return corpusTestName(info.param.file);
                         });
// Without a corpus the parameter list can be empty, which gtest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LinksCorpusTest);

}  // namespace
