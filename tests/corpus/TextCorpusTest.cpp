// The text of every corpus page, in reading order as copied text reads it, against
// `mutool draw -F txt` of the same page: the characters (whitespace left out) must agree in
// order by at least minSimilarity per page. Pages that differ for a known reason are listed,
// with the reason, in text-differences.tsv beside this file. Every file must extract without a
// crash, within the time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/Utf8.h"
#include "engine/core/security/PasswordPrompt.h"
#include "engine/document/PdfDocument.h"
#include "platform/os/Process.h"
#include "tests/support/TextSimilarity.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/PackagedCMapData.h"
#include "tests/support/RunCommand.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/PageWord.h"
#include "tests/support/ErrorCapture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the sanitizers only our extraction runs (the comparison is the native run's), and only a
// hang fails the time limit.
const bool textComparePeer = false;
// Wall-clock seconds for reading all pages of one file with our engine; the peer's run is not
// counted.
const double textSecondsLimit = 300;
#else
const bool textComparePeer = true;
const double textSecondsLimit = 60;
#endif

namespace {

// A page at exactly this ratio passes, since the test fails only those strictly below it.
const double minSimilarity = 0.95;

// file -> excused pages ("all", or numbers) and the reason.
struct Excuse {
  // Set by the word "all" and ends the test before any page is compared, the page count included.
  bool all = false;
  std::set<int> pages;
};

// Reads the first two tab-separated columns; the reason after them is for people only. Several
// lines for one file add up in the same entry. If the list can't be opened the map is empty and no
// page is excused.
std::map<std::string, Excuse> loadExcuses() {
  std::map<std::string, Excuse> out;
  std::ifstream in(std::string(KAVIRO_SOURCE_DIR) + "/tests/corpus/text-differences.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string file, pages;
    std::getline(ss, file, '\t');
    std::getline(ss, pages, '\t');
    Excuse& e = out[file];
    if (pages == "all") {
      e.all = true;
      continue;
    }
    std::stringstream ps(pages);
    std::string item;
    while (std::getline(ps, item, ',')) {
      // A range works because atoi stops at the dash: "3-5,9" gives the items "3-5", read as 3 and
      // 5, and "9", whose last page equals its first, so pages 3, 4, 5 and 9 are excused.
      size_t dash = item.find('-');
      int first = atoi(item.c_str()),
          last = dash == std::string::npos ? first : atoi(item.c_str() + dash + 1);
      for (int p = first; p <= last; ++p) e.pages.insert(p);
    }
  }
  return out;
}

class ManifestPassword : public PasswordPrompt {
public:
  std::string password;
  bool promptDocumentPassword(char* buffer, SecurityHandler*) override {
    // A password as long as the buffer is refused too, because the terminating zero needs a byte:
    // a buffer of 32 takes at most 31 characters. Refusing avoids trying a cut-off password.
    if (password.empty() || password.size() >= (size_t)bufferSize) return false;
    snprintf(buffer, bufferSize, "%s", password.c_str());
    return true;
  }
};

// Each page's copied text as UTF-8.
std::vector<std::string> ourPages(const std::string& path) {
  std::vector<std::string> pages;
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  // A file that doesn't open gives an empty list, which peerPages and the page count check at the
  // end of the test rely on.
  if (!doc.isOk()) return pages;
  CTextService service(&doc);
  for (int p = 1; p <= service.pageCount; ++p) {
    std::string out;
    CTextPageCacheEntry* entry = service.LockPageText(p, false, true, true);
    PtrList* words = entry ? entry->words->words : nullptr;
    if (words && words->length > 0) {
      PageWord* last = (PageWord*)words->items[words->length - 1];
      // Selects from the start of the first word to the end of the last, hence the last word's
      // length as the end offset. The selection is read and deleted before the page is unlocked.
      CTextSelection* all = service.SelectRange(entry, true, false, 0, 0, words->length - 1, last->length);
      for (int i = 0; all && i < all->textLength; ++i) appendUtf8(out, all->text[i]);
      delete all;
    }
    service.UnlockPageText();
    // A page without words still adds an empty string, so index p stays page p + 1 when compared
    // with the peer.
    pages.push_back(out);
  }
  return pages;
}

// An empty pages argument makes mutool draw the whole document.
std::string peerCommand(const std::string& path, const std::string& password, const std::string& pages) {
  return "mutool draw -q -F txt -o - " + (password.empty() ? "" : "-p '" + password + "' ") + "'" + path +
         "' " + pages + " 2>/dev/null";
}

// Each form feed closes a page and text after the last one is dropped: "a\fb\f" gives "a" and "b",
// and empty output gives no pages.
std::vector<std::string> splitPages(const std::string& text) {
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', start)) {
    pages.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return pages;
}

// The peer ends every page with a form feed; a page whose text holds one itself is read page by
// page instead.
std::vector<std::string> peerPages(const std::string& path, const std::string& password, size_t expected) {
  std::vector<std::string> pages = splitPages(runAndCapture(peerCommand(path, password, "")));
  // With nothing expected, our side read no page, so the peer's own split is returned and the page
  // counts differ if the peer could read the file.
  if (pages.size() == expected || expected == 0) return pages;
  pages.clear();
  for (size_t p = 1; p <= expected; ++p) {
    std::string text = runAndCapture(peerCommand(path, password, std::to_string(p)));
    // Cuts at the last form feed only, the one that ends the page, so those inside the text stay.
    size_t end = text.rfind('\f');
    pages.push_back(end == std::string::npos ? text : text.substr(0, end));
  }
  return pages;
}

class TextCorpus : public testing::TestWithParam<CorpusEntry> {
protected:
  static void SetUpTestSuite() {
    createRefCountLock();
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    std::string config = testing::TempDir() + "/kv_text_corpus_rc_" + std::to_string(osProcessId());
    writePackagedCMapConfig(config);
    settings = new EngineSettings(config.c_str());
    gEngineSettings = settings;
    excuses = new std::map<std::string, Excuse>(loadExcuses());
  }
  static void TearDownTestSuite() {
    if (!ratios->empty()) {
      std::vector<double> sorted = *ratios;
      std::sort(sorted.begin(), sorted.end());
      // The median is the element at half the size, the upper of the middle two for an even count.
      // lower_bound's position is the number of pages strictly below the limit: 0.90, 0.95, 0.99
      // gives 1.
      printf("text corpus: %zu pages compared, median similarity %.4f, below %.2f: %d\n", sorted.size(),
             sorted[sorted.size() / 2], minSimilarity,
             (int)(std::lower_bound(sorted.begin(), sorted.end(), minSimilarity) - sorted.begin()));
    }
    // Cleared before the delete so the global never points to freed settings.
    gEngineSettings = nullptr;
    delete settings;
    settings = nullptr;
    delete excuses;
  }
  static EngineSettings* settings;
  static std::map<std::string, Excuse>* excuses;
  static std::vector<double>* ratios;
};

EngineSettings* TextCorpus::settings = nullptr;
std::map<std::string, Excuse>* TextCorpus::excuses = nullptr;
// Created with the program, not in SetUpTestSuite, so the teardown can read it even if no page was
// compared.
std::vector<double>* TextCorpus::ratios = new std::vector<double>();

TEST_P(TextCorpus, PagesReadLikeThePeer) {
  const CorpusEntry& e = GetParam();
  std::string path = std::string(KAVIRO_CORPUS_DIR) + "/" + e.file;
  ManifestPassword prompt;
  prompt.password = e.password;
  PasswordPrompt* savedPrompt = PasswordPrompt::install(&prompt);
  ErrorCallbackFunc savedCallback = errorCallback;
  errorCallback = silenceEngineErrors;
  auto started = std::chrono::steady_clock::now();
  std::vector<std::string> ours = ourPages(path);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  errorCallback = savedCallback;
  // The prompt is a local of this test, so it must be uninstalled before any return below.
  PasswordPrompt::install(savedPrompt);
  EXPECT_LT(seconds, textSecondsLimit) << e.file;
  if (!textComparePeer || !haveTool("mutool")) return;

  std::vector<std::string> theirs = peerPages(path, e.password, ours.size());
  // A file not listed gets a new empty Excuse here, which excuses nothing.
  const Excuse& excuse = (*excuses)[e.file];
  if (excuse.all) return;
  size_t pages = std::min(ours.size(), theirs.size());
  std::vector<double> fileRatios;
  std::string failures;
  for (size_t p = 0; p < pages; ++p) {
    std::vector<uint32_t> a = TextCodePoints(ours[p]), b = TextCodePoints(theirs[p]);
    double r = OrderedSimilarity(a, b);
    fileRatios.push_back(r);
    // Excused pages count in the printed statistics too; they are only kept out of the failures.
    ratios->push_back(r);
    // Excused pages are numbered from 1, the index from 0.
    if (r < minSimilarity && !excuse.pages.count((int)p + 1)) {
      char line[160];
      snprintf(line, sizeof line, "\n  page %zu: %.3f in order, %.3f as characters (%zu against %zu)", p + 1,
               r, UnorderedSimilarity(a, b), a.size(), b.size());
      failures += line;
    }
  }
  if (!fileRatios.empty()) {
    std::vector<double> sorted = fileRatios;
    std::sort(sorted.begin(), sorted.end());
    printf("%s: %zu pages, median %.3f, lowest %.3f\n", e.file.c_str(), sorted.size(),
           sorted[sorted.size() / 2], sorted[0]);
  }
  EXPECT_TRUE(failures.empty()) << e.file << ":" << failures;
  EXPECT_EQ(ours.size(), theirs.size()) << e.file << ": page counts";
}

std::string textEntryName(const testing::TestParamInfo<CorpusEntry>& info) {
  // The index keeps names distinct when two files map to the same test name, which googletest
  // rejects.
  return corpusTestName(info.param.file) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Dev, TextCorpus, testing::ValuesIn(corpusFilesToCheck(KAVIRO_CORPUS_DIR)),
                         textEntryName);
// Without this googletest reports a failure when the corpus list is empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TextCorpus);

}  // namespace
