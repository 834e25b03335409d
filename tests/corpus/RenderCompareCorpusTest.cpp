// Pages drawn by our raster device against mutool and Ghostscript at 72 and 150 dpi
// (tools/render-compare): the fixture pages of tests/render/fixtures/, every page of the corpus
// that draws only paths and shadings (paths, patterns, groups, soft masks and shadings), and of
// its other pages (text, images) at most twelve a file spread over it, and at most six of its
// pages with annotations, drawn as a reader sees them on screen. A page passes when at most 2%
// of its pixels differ by more than 48 in a component from one of the peers; failures need a
// reason in tests/render/suppressions.tsv. The whole corpus, every page, is compared by hand:
// tools/render-compare --list with every file (see docs/ARCHITECTURE.md). The pages that draw
// images are compared again drawn as the application draws them, through the document's image
// cache (kvtool render --image-cache): the image fixtures and the image pages of a few corpus
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CorpusManifest.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

std::string source(const std::string& rel) { return std::string(KAVIRO_SOURCE_DIR) + "/" + rel; }

bool peersThere() { return haveTool("mutool") && haveTool("gs") && haveTool("python3"); }

// Runs render-compare on the given arguments; fails the test on an unsuppressed difference.
void compare(const std::string& arguments) {
  std::string command = "python3 " + shellQuote(source("tools/render-compare")) + " --kvtool " +
                        shellQuote(KAVIRO_KVTOOL) + " --dpi 72,150 --peers-as-needed" + " --suppressions " +
                        shellQuote(source("tests/render/suppressions.tsv")) + " " + arguments + " 2>&1";
  std::string output;
  int status = runCommandStatus(command, &output);
  EXPECT_EQ(status, 0) << output;
  std::cout << output;
}

// The fixture pages' modules read font programs and make DCT data: a Python with fontTools
// and PIL when there is one.
std::string fixturePython() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    if (runCommand(std::string(python) + " -c 'import fontTools, PIL' >/dev/null 2>&1")) return python;
  }
  return "python3";
}

// At most n of pages, spread evenly from the first to the last.
std::vector<int> spread(const std::vector<int>& pages, size_t n) {
  if (pages.size() < n) n = pages.size();
  std::vector<int> out;
  for (size_t i = 0; i < n; ++i) out.push_back(pages[n == 1 ? 0 : i * (pages.size() - 1) / (n - 1)]);
  return out;
}

// The pages to compare, as "1,4,7": every one that draws only paths and shadings, of the
// others (text, images) at most twelve, and of those with annotations at most six, each group
// spread evenly from the first page to the last.
std::string comparablePages(const std::string& file) {
  std::string out = runAndCapture(std::string(KAVIRO_KVTOOL) + " kinds " + shellQuote(file) + " 2>/dev/null");
  std::stringstream ss(out);
  std::string line;
  std::vector<int> vector, others, annotated;
  while (std::getline(ss, line)) {
    int page = 0;
    if (sscanf(line.c_str(), "page %d:", &page) != 1) continue;
    size_t at = line.find(" annots ");
    if (at != std::string::npos && atoi(line.c_str() + at + 8) != 0) {
      annotated.push_back(page);
      continue;
    }
    bool drawn = line.size() > 7 && (line.compare(line.size() - 7, 7, " vector") == 0 ||
                                     line.compare(line.size() - 7, 7, " shaded") == 0);
    (drawn ? vector : others).push_back(page);
  }
  for (int page : spread(others, 12)) vector.push_back(page);
  for (int page : spread(annotated, 6)) vector.push_back(page);
  std::sort(vector.begin(), vector.end());
  std::string list;
  for (int page : vector) list += (list.empty() ? "" : ",") + std::to_string(page);
  return list;
}

class RenderCompareCorpusTest : public ::testing::TestWithParam<CorpusEntry> {};

std::vector<CorpusEntry> plainFiles() {
  std::vector<CorpusEntry> out;
  for (const CorpusEntry& e : corpusFilesToCheck(corpusDir()))
    if (!e.isEncrypted()) out.push_back(e);
  return out;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the sanitizers six of a corpus file's pages, spread over them, are drawn by our device
// alone at both resolutions, one process for the file and nothing written: the comparison with
// the peers over all of them is the plain build's, and every page drawn costs this build about a
// second (a process's start and end a third of one, writing a page out another tenth). A page
// may fail to draw (a damaged file); a sanitizer report or a crash fails the test.
void drawAlone(const std::string& file, const std::string& pages, const std::string& options = "") {
  std::vector<int> all;
  std::stringstream list(pages);
  std::string item;
  while (std::getline(list, item, ',')) all.push_back(atoi(item.c_str()));
  std::string chosen;
  for (int page : spread(all, 6)) chosen += (chosen.empty() ? "" : ",") + std::to_string(page);
  std::string output;
  int status = runCommandStatus(std::string(KAVIRO_KVTOOL) + " render " + shellQuote(file) +
                                    " --dpi 72,150 --pages " + chosen + " " + options + " 2>&1",
                                &output);
  EXPECT_TRUE(status == 0 || status == 1) << file << " pages " << chosen << ": " << output;
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << file << " pages " << chosen << ": " << output;
}
#endif

// The fixture pages of LIST ("FILE<TAB>PAGES" lines) against the peers; under the sanitizers
// every one of them is drawn by our device alone (the fixture files hold a page or two each).
void compareList(const std::string& list, const std::string& options) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  std::ifstream in(list);
  std::string line;
  int files = 0;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string pages = line.substr(tab + 1);
    pages = pages.substr(0, pages.find('\t'));
    drawAlone(line.substr(0, tab), pages, options);
    ++files;
  }
  EXPECT_GT(files, 0) << list;
#else
  compare((options.empty() ? "" : options + " ") + "--jobs 2 --list " + shellQuote(list));
#endif
}

TEST(RenderCompareFixtureCorpusTest, FixturePagesMatchThePeers) {
  if (!peersThere()) GTEST_SKIP() << "mutool, gs or python3 is missing";
  TestTempDir dir;
  ASSERT_TRUE(runCommand(fixturePython() + " " + shellQuote(source("tests/render/make-fixture-pages")) + " " +
                         shellQuote(dir.path()) + " >/dev/null"));
  compareList(dir.path("pages.tsv"), "");
}

// The image fixtures through the image cache: the cache serves image XObjects only, so the
// other fixtures would repeat the plain comparison.
TEST(RenderCompareFixtureCorpusTest, ImageFixturePagesMatchThePeersThroughTheImageCache) {
  if (!peersThere()) GTEST_SKIP() << "mutool, gs or python3 is missing";
  TestTempDir dir;
  ASSERT_TRUE(runCommand(fixturePython() + " " + shellQuote(source("tests/render/make-fixture-pages")) + " " +
                         shellQuote(dir.path()) + " >/dev/null"));
  std::ifstream all(dir.path("pages.tsv"));
  std::ofstream images(dir.path("images.tsv"));
  std::string line;
  int count = 0;
  while (std::getline(all, line)) {
    std::string file = line.substr(0, line.find('\t'));
    if (std::filesystem::path(file).filename().string().rfind("image-", 0) != 0) continue;
    images << line << "\n";
    ++count;
  }
  images.close();
  ASSERT_GT(count, 0) << "no image fixtures were written";
  compareList(dir.path("images.tsv"), "--image-cache");
}

TEST_P(RenderCompareCorpusTest, PagesMatchThePeers) {
  if (!peersThere()) GTEST_SKIP() << "mutool, gs or python3 is missing";
  std::string file = corpusDir() + "/" + GetParam().file;
  std::string pages = comparablePages(file);
  if (pages.empty()) GTEST_SKIP() << "no pages";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  drawAlone(file, pages);
#else
  compare(shellQuote(file + "@" + pages));
#endif
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderCompareCorpusTest, ::testing::ValuesIn(plainFiles()));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RenderCompareCorpusTest);

namespace {

// The pages of a file that draw images, as "2,5,9": at most four, spread over them.
std::string imagePages(const std::string& file) {
  std::string out = runAndCapture(std::string(KAVIRO_KVTOOL) + " kinds " + shellQuote(file) + " 2>/dev/null");
  std::stringstream ss(out);
  std::string line;
  std::vector<int> pages;
  while (std::getline(ss, line)) {
    int page = 0, images = 0;
    size_t at = line.find(" images ");
    if (sscanf(line.c_str(), "page %d:", &page) == 1 && at != std::string::npos &&
        sscanf(line.c_str() + at, " images %d", &images) == 1 && images > 0)
      pages.push_back(page);
  }
  std::string list;
  for (int page : spread(pages, 4)) list += (list.empty() ? "" : ",") + std::to_string(page);
  return list;
}

}  // namespace

// Image pages of corpus files through the image cache, as the application draws them: large
// fax images reduced to the page, Flate images with every PNG predictor and DCT photographs.
TEST(RenderCompareImageCacheCorpusTest, ImagePagesMatchThePeersThroughTheImageCache) {
  if (!peersThere()) GTEST_SKIP() << "mutool, gs or python3 is missing";
  const char* files[] = {"gen-ccitt-g4-a.pdf", "qpdf--fax-decode-parms.pdf", "qpdf--png-filters.pdf",
                         "ruby-prawn--manual.pdf", "gri-pdf--gri.pdf"};
  std::string arguments;
  for (const char* name : files) {
    std::string file = corpusDir() + "/" + name;
    if (!std::ifstream(file)) continue;
    std::string pages = imagePages(file);
    if (pages.empty()) continue;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    drawAlone(file, pages, "--image-cache");
#else
    arguments += " " + shellQuote(file + "@" + pages);
#endif
  }
  if (!arguments.empty()) compare("--image-cache --jobs 2" + arguments);
}

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Renders pages of a corpus file to dir with kvtool render and the given options.
bool renderTo(const std::string& file, const std::string& pages, const std::string& dir,
              const std::string& options) {
  std::filesystem::create_directories(dir);
  std::string output;
  bool ok = runCommand(std::string(KAVIRO_KVTOOL) + " render " + shellQuote(file) + " --dpi 72 --pages " +
                           pages + " --out " + shellQuote(dir) + " " + options + " 2>&1",
                       &output);
  EXPECT_TRUE(ok) << output;
  return ok;
}

}  // namespace

// Threads share the document, its caches and the font manager, each with its own device: the
// pages come out byte for byte as on one thread.
TEST(KvtoolRenderTest, PagesOnFourThreadsEqualPagesOnOne) {
  std::string file = corpusDir() + "/tl-pstricks--pst-pulley-doc.pdf";
  if (!std::ifstream(file)) GTEST_SKIP() << "corpus file missing";
  TestTempDir dir;
  ASSERT_TRUE(renderTo(file, "1-11", dir.path("one"), "--threads 1"));
  ASSERT_TRUE(renderTo(file, "1-11", dir.path("four"), "--threads 4"));
  for (int page = 1; page <= 11; ++page) {
    std::string name = "/page-" + std::to_string(page) + ".png";
    std::string one = readFile(dir.path("one") + name);
    ASSERT_FALSE(one.empty()) << name;
    EXPECT_TRUE(one == readFile(dir.path("four") + name)) << name;
  }
}

// Several resolutions from one open document draw each page at each of them, as separate runs
// would; a list that cannot be drawn that way is refused before the file is opened.
TEST(KvtoolRenderTest, SeveralResolutionsDrawEachPageAtEach) {
  std::string file = corpusDir() + "/tl-pstricks--pst-pulley-doc.pdf";
  if (!std::ifstream(file)) GTEST_SKIP() << "corpus file missing";
  auto sizes = [&](const std::string& dpi) {
    std::string out = runAndCapture(std::string(KAVIRO_KVTOOL) + " render " + shellQuote(file) + " --dpi " +
                                    dpi + " --pages 1,3 2>&1");
    std::string found;
    std::stringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
      if (line.rfind("page ", 0) == 0) found += line.substr(0, line.find(',')) + "\n";
    return found;
  };
  EXPECT_EQ(sizes("72,150"), sizes("72") + sizes("150"));
  TestTempDir dir;
  for (const char* bad : {"72,150", "0", "72,,150", "72;150", "1,2,3,4,5,6,7,8,9", "2401"}) {
    std::string command =
        std::string(KAVIRO_KVTOOL) + " render " + shellQuote(file) + " --dpi " + shellQuote(bad);
    // Two resolutions draw, but not into one folder.
    if (std::string(bad) == "72,150") command += " --out " + shellQuote(dir.path());
    std::string output;
    EXPECT_EQ(runCommandStatus(command + " 2>&1", &output), 2) << bad << ": " << output;
  }
}

// Through the image cache the devices of the threads share its entries as well: the pages come
// out byte for byte as on one thread, and as each page drawn alone with a cache of its own.
TEST(KvtoolRenderTest, PagesThroughTheImageCacheEqualOnFourThreadsAndAlone) {
  std::string file = corpusDir() + "/qpdf--fax-decode-parms.pdf";
  if (!std::ifstream(file)) GTEST_SKIP() << "corpus file missing";
  TestTempDir dir;
  ASSERT_TRUE(renderTo(file, "1-10", dir.path("one"), "--image-cache --threads 1"));
  ASSERT_TRUE(renderTo(file, "1-10", dir.path("four"), "--image-cache --threads 4"));
  for (int page = 1; page <= 10; ++page) {
    std::string alone = dir.path("alone-" + std::to_string(page));
    ASSERT_TRUE(renderTo(file, std::to_string(page), alone, "--image-cache"));
    std::string name = "/page-" + std::to_string(page) + ".png";
    std::string one = readFile(dir.path("one") + name);
    ASSERT_FALSE(one.empty()) << name;
    EXPECT_TRUE(one == readFile(dir.path("four") + name)) << name;
    EXPECT_TRUE(one == readFile(alone + name)) << name;
  }
}

// Annotations are drawn unless asked not to: the filled form fields change the page.
TEST(KvtoolRenderTest, AnnotationsAreDrawnUnlessLeftOut) {
  std::string file = corpusDir() + "/qpdf--form-filled-by-acrobat.pdf";
  if (!std::ifstream(file)) GTEST_SKIP() << "corpus file missing";
  TestTempDir dir;
  ASSERT_TRUE(renderTo(file, "1", dir.path("all"), ""));
  ASSERT_TRUE(renderTo(file, "1", dir.path("none"), "--annots none"));
  std::string all = readFile(dir.path("all") + "/page-1.png");
  ASSERT_FALSE(all.empty());
  EXPECT_FALSE(all == readFile(dir.path("none") + "/page-1.png"));
}

// A list of pages draws those pages and no others, past the end left out; a malformed list is
// refused before the document is opened.
TEST(KvtoolRenderTest, APageListDrawsThePagesItNames) {
  std::string file = corpusDir() + "/tl-pstricks--pst-pulley-doc.pdf";
  if (!std::ifstream(file)) GTEST_SKIP() << "corpus file missing";
  const struct {
    const char* pages;
    int status;
    std::vector<int> drawn;
  } cases[] = {{"9,2-3", 0, {2, 3, 9}}, {"11,4,4", 0, {4, 11}}, {"10-99999", 0, {10, 11}},
               {"1,", 2, {}},           {"0,2", 2, {}},         {"3-2", 2, {}},
               {",1", 2, {}},           {"1-", 2, {}},          {"2;3", 2, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    TestTempDir dir;
    EXPECT_EQ(
        runCommandStatus(std::string(KAVIRO_KVTOOL) + " render " + shellQuote(file) + " --dpi 20 --pages " +
                         shellQuote(c.pages) + " --out " + shellQuote(dir.path()) + " >/dev/null 2>&1"),
        c.status);
    std::vector<int> drawn;
    for (int page = 1; page <= 12; ++page)
      if (std::ifstream(dir.path("page-" + std::to_string(page) + ".png"))) drawn.push_back(page);
    EXPECT_EQ(drawn, c.drawn);
  }
}

// kvtool trace takes the annotation modes the renderer knows and refuses any other, so that a
// mistyped mode does not trace a page without the annotations asked for.
TEST(KvtoolRenderTest, TraceRefusesAnUnknownAnnotationMode) {
  std::string file = corpusDir() + "/qpdf--form-filled-by-acrobat.pdf";
  if (!std::ifstream(file)) GTEST_SKIP() << "corpus file missing";
  const struct {
    const char* mode;
    int status;
  } cases[] = {{"-1", 0}, {"1", 0}, {"2", 0}, {"3", 2}, {"-2", 2}, {"all", 2}, {"1x", 2}, {"", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(runCommandStatus(std::string(KAVIRO_KVTOOL) + " trace " + shellQuote(file) +
                               " --page 1 --annots " + shellQuote(c.mode) + " >/dev/null 2>&1"),
              c.status);
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The peers' drawings are kept under the digest of the file, page, resolution and options: with
// them kept, a kvtool that draws each page's successor in its place still fails every page, and
// the good kvtool still passes, drawing nothing with the peers.
TEST(RenderCompareCacheTest, AWrongPageFailsWithThePeersDrawingsKept) {
  if (!peersThere()) GTEST_SKIP() << "mutool, gs or python3 is missing";
  std::string file = corpusDir() + "/tl-pstricks--pst-pulley-doc.pdf";
  if (!std::ifstream(file)) GTEST_SKIP() << "corpus file missing";
  TestTempDir dir;
  std::string wrong = dir.path("kvtool");
  std::ofstream(wrong)
      << "#!/usr/bin/env python3\n"
         "# kvtool render, but page N's drawing is page N+1's.\n"
         "import os, subprocess, sys\n"
         "a = sys.argv[1:]\n"
         "i = a.index('--pages'); first, last = map(int, a[i + 1].split('-'))\n"
         "a[i + 1] = '%d-%d' % (first + 1, last + 1)\n"
         "out = a[a.index('--out') + 1]\n"
      << "status = subprocess.call(['" << KAVIRO_KVTOOL << "'] + a)\n"
      << "for p in range(first, last + 1):\n"
         "    os.replace(os.path.join(out, 'page-%d.png' % (p + 1)), os.path.join(out, 'page-%d.png' % p))\n"
         "sys.exit(status)\n";
  ASSERT_TRUE(runCommand("chmod +x " + shellQuote(wrong)));
  auto run = [&](const std::string& kvtool, std::string* output) {
    return runCommandStatus("python3 " + shellQuote(source("tools/render-compare")) + " --kvtool " +
                                shellQuote(kvtool) + " --dpi 72 --peers-as-needed --cache " +
                                shellQuote(dir.path("cache")) + " " + shellQuote(file + "@2-4") + " 2>&1",
                            output);
  };
  std::string output;
  ASSERT_EQ(run(KAVIRO_KVTOOL, &output), 0) << output;
  EXPECT_NE(output.find("0 kept ones used"), std::string::npos) << output;
  EXPECT_EQ(run(wrong, &output), 1) << output;
  EXPECT_NE(output.find("3 failed"), std::string::npos) << output;
  ASSERT_EQ(run(KAVIRO_KVTOOL, &output), 0) << output;
  EXPECT_NE(output.find(", 0 drawn"), std::string::npos) << output;
}
#endif
