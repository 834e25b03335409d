// The CMap files that Debian packages for Ghostscript all load, and two
// Korean ones map every one- and two-byte code as a small independent reader says.
#include "tests/support/PackagedCMapData.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/cmap/PdfCMap.h"
#include "tests/support/ContentTestSupport.h"
#include "engine/core/base/ByteString.h"

using testsupport::ErrorCapture;
using testsupport::ScratchDir;
using testsupport::SettingsScope;

namespace fs = std::filesystem;

namespace {

// Ghostscript's CMap resource folder (a flat folder of links into the packaged CMap data),
// else the Korean folder of that data; empty when neither is installed.
std::string packagedCMapFolder() {
#ifdef _WIN32
  return "";
#else
  // With an error code the iterator does not throw when the folder is missing; the loop then runs
  // zero times.
  std::error_code ec;
  for (const auto& version : fs::directory_iterator("/usr/share/ghostscript", ec)) {
    fs::path folder = version.path() / "Resource" / "CMap";
    if (fs::exists(folder / "UniKS-UCS2-H")) {
      return folder.string();
    }
  }
  std::string data = packagedCMapDataRoot();
  if (!data.empty()) return data + "/cMap/Adobe-Korea1";
  return "";
#endif
}

// An independent reading of CMap text: every cidchar and cidrange entry, the range taken as
// all codes from its first to its last value, and usecmap of files in the same folder.
class ReferenceCMap {
public:
  // (byte count, code) -> CID
  std::map<std::pair<int, unsigned>, unsigned> cids;

  void read(const std::string& folder, const std::string& name) {
    std::string text = testsupport::readFile(folder + "/" + name);
    // Comments go first, so that a keyword or code inside one is not read as an entry.
    text = std::regex_replace(text, std::regex("%[^\r\n]*"), "");
    std::smatch m;
    if (std::regex_search(text, m, std::regex("/([^\\s/]+)\\s+usecmap"))) {
      // The used CMap is read before this file's own blocks, so that entries here overwrite
      // inherited ones for the same code.
      read(folder, m[1]);
    }
    std::regex block("begincid(char|range)([\\s\\S]*?)endcid(char|range)");
    // One pattern serves both block kinds: "<8140> <817e> 633" fills all three groups, while "<41>
    // 7" leaves the second unmatched and hi becomes lo.
    std::regex entry("<([0-9a-fA-F]+)>\\s*(?:<([0-9a-fA-F]+)>\\s*)?(\\d+)");
    for (auto b = std::sregex_iterator(text.begin(), text.end(), block); b != std::sregex_iterator(); ++b) {
      std::string body = (*b)[2];
      for (auto e = std::sregex_iterator(body.begin(), body.end(), entry); e != std::sregex_iterator(); ++e) {
        std::string lo = (*e)[1];
        std::string hi = (*e)[2].matched ? std::string((*e)[2]) : lo;
        // Two hexadecimal digits make a byte. The count is part of the key, so <41> and <0041>
        // stay different codes.
        int bytes = (int)lo.size() / 2;
        unsigned first = std::stoul(lo, nullptr, 16);
        unsigned last = std::stoul(hi, nullptr, 16);
        unsigned cid = std::stoul((*e)[3]);
        for (unsigned code = first; code <= last; ++code) {
          // For <8140> <817e> 633, code 0x8142 gets CID 635.
          cids[{bytes, code}] = cid + (code - first);
        }
      }
    }
  }

  unsigned cid(int bytes, unsigned code) const {
    auto it = cids.find({bytes, code});
    return it == cids.end() ? 0 : it->second;
  }

  // The first bytes of all two-byte codes that have an entry. The Korean test takes them as the
  // rule for whether a code is one or two bytes long.
  std::set<unsigned> leadBytes() const {
    std::set<unsigned> leads;
    for (const auto& kv : cids) {
      if (kv.first.first == 2) {
        leads.insert(kv.first.second >> 8);
      }
    }
    return leads;
  }
};

// One lookup result: the CID, the code that was read and the number of bytes it took. All three
// must agree, since a wrong length would shift every later character of a string.
struct Answer {
  unsigned cid;
  unsigned code;
  int used;
  bool operator!=(const Answer& o) const { return cid != o.cid || code != o.code || used != o.used; }
};

std::string show(const Answer& a) {
  std::ostringstream s;
  s << "cid " << a.cid << " code " << std::hex << a.code << " used " << std::dec << a.used;
  return s.str();
}

}  // namespace

TEST(PackagedCMapTest, EveryCMapLoads) {
  std::string folder = packagedCMapFolder();
  if (folder.empty()) {
    GTEST_SKIP() << "no packaged CMap folder";
  }
  ScratchDir dir;
  // The whole folder is configured as one made-up collection, so that each file can be asked for
  // by name, whichever collection it belongs to.
  SettingsScope settings(dir.write("ovixrc", "cMapDir Packaged \"" + folder + "\"\n"));
  ByteString collection("Packaged");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // This test follows links, so linked CMap files count too.
    if (fs::is_regular_file(entry.path())) {
      names.push_back(entry.path().filename().string());
    }
  }
  // Directory order is unspecified; sorting makes runs go through the files in the same order.
  std::sort(names.begin(), names.end());
  ASSERT_GT(names.size(), 100u);
  int largest = 0;
  for (const std::string& name : names) {
    // A fresh capture for each CMap ties the reports to the name in the message.
    ErrorCapture errors;
    ByteString cMapName(name.c_str());
    PdfCMap* cmap = settings->getCMap(&collection, &cMapName);
    ASSERT_TRUE(cmap) << name;
    // The message is built only when the expectation fails, so reports[0] exists whenever it is
    // read.
    EXPECT_TRUE(errors.reports.empty()) << name << ": " << errors.reports[0].text;
    largest = std::max(largest, cmap->getVectorCount());
    cmap->release();
  }
  // The node cap leaves room for every real CMap.
  EXPECT_LT(largest, PdfCMap::maxVectors / 4);
  RecordProperty("largestVectorCount", largest);
}

TEST(PackagedCMapTest, KoreanCMapsMatchAnIndependentReader) {
  std::string folder = packagedCMapFolder();
  if (folder.empty()) {
    GTEST_SKIP() << "no packaged CMap folder";
  }
  ScratchDir dir;
  SettingsScope settings(dir.write("ovixrc", "cMapDir Adobe-Korea1 \"" + folder + "\"\n"));
  ByteString collection("Adobe-Korea1");
  for (const char* name : {"UniKS-UCS2-H", "KSCms-UHC-H"}) {
    ReferenceCMap reference;
    reference.read(folder, name);
    // Guards against a reference that read little or nothing, with which the comparison would
    // prove nothing.
    ASSERT_GT(reference.cids.size(), 1000u) << name;
    if (std::string(name) == "UniKS-UCS2-H" && reference.cid(2, 0xB7) == 0) {
      reference.cids[{2, 0xB7}] = 104;  // the middle-dot repair of the loader
    }
    std::set<unsigned> leads = reference.leadBytes();

    ByteString cMapName(name);
    PdfCMap* cmap = settings->getCMap(&collection, &cMapName);
    ASSERT_TRUE(cmap) << name;
    int mismatches = 0;
    // Stops after ten mismatches, so that one systematic difference does not print thousands of
    // lines.
    for (unsigned code = 0; code < 0x10000 && mismatches < 10; ++code) {
      char bytes[2] = {(char)(code >> 8), (char)code};
      Answer got;
      got.cid = cmap->getCID(bytes, 2, &got.code, &got.used);
      // After a lead byte both bytes are used, even if the pair has no entry and the CID is 0.
      // Otherwise the first byte alone is the code: bytes 41 42, with 0x41 no lead byte, should
      // give code 0x41 and one byte used.
      Answer want = leads.count(code >> 8) ? Answer{reference.cid(2, code), code, 2}
                                           : Answer{reference.cid(1, code >> 8), code >> 8, 1};
      if (got != want) {
        ADD_FAILURE() << name << " " << std::hex << code << ": " << show(got) << ", expected " << show(want);
        ++mismatches;
      }
    }
    // Strings of a single byte are asked separately, because the loop above always offers a second
    // byte.
    for (unsigned code = 0; code < 0x100; ++code) {
      char byte = (char)code;
      Answer got;
      got.cid = cmap->getCID(&byte, 1, &got.code, &got.used);
      // A lead byte with nothing after it is an incomplete code: CID 0 is expected, with the byte
      // itself as code and one byte used.
      Answer want{leads.count(code) ? 0 : reference.cid(1, code), code, 1};
      EXPECT_FALSE(got != want) << name << " " << std::hex << code << ": " << show(got);
    }
    cmap->release();
  }
}
