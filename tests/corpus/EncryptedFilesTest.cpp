// Encrypted documents against the peer tool: every variant that qpdf and mutool write
// (made at test time by make-encrypted-variants.sh) and every encrypted file of the
// development corpus opens with its user and with its owner password, its file key is the
// one qpdf reports, and its objects and decoded stream data are those of qpdf's decryption
// (its JSON of the same file opened with the same password). kvtool objects --password gives
// the same verdict on the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/security/DocumentDecryption.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/JsonValue.h"
#include "tests/support/PeerCompare.h"
#include "tools/kvtool/DocumentOpener.h"
#include "tools/kvtool/ObjectWalk.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ErrorCapture.h"

namespace {

struct EncryptedFile {
  std::string file;
  std::string user;   // empty: the empty user password
  std::string owner;  // empty: not known
};

void PrintTo(const EncryptedFile& e, std::ostream* os) { *os << e.file; }

const std::string script = std::string(KAVIRO_SOURCE_DIR) + "/tests/corpus/make-encrypted-variants.sh";

// The variants script's listing: file, user password, owner password, tab-separated.
std::vector<EncryptedFile> readVariants(std::istream& in) {
  std::vector<EncryptedFile> out;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    if (cols.size() >= 3) out.push_back({cols[0], cols[1], cols[2]});
  }
  return out;
}

std::vector<EncryptedFile> variants() {
  std::string listing = runAndCapture(script + " --list");
  std::stringstream in(listing);
  return readVariants(in);
}

std::vector<EncryptedFile> corpusFiles() {
  std::vector<EncryptedFile> out;
  // The manifest names one password that opens the file, the user or the owner one.
  for (const CorpusEntry& e : readCorpusManifest(KAVIRO_CORPUS_DIR))
    if (e.hasFeature("encrypted")) out.push_back({e.file, e.password, ""});
  return out;
}

std::map<std::string, std::set<std::string>> knownDifferences() {
  return readKnownDifferences(std::string(KAVIRO_SOURCE_DIR) + "/tests/corpus/known-differences.tsv");
}

// The file key as qpdf reports it for the password, in hexadecimal.
std::string peerKey(const std::string& path, const std::string& password) {
  std::string text =
      runAndCapture("qpdf --show-encryption --show-encryption-key --password=" + shellQuote(password) + " " +
                    shellQuote(path) + " 2>/dev/null");
  size_t at = text.find("Encryption key = ");
  if (at == std::string::npos) return "";
  size_t end = text.find('\n', at);
  return text.substr(at + 17, end - at - 17);
}

std::string hex(const unsigned char* bytes, int n) {
  std::string out;
  char buf[3];
  for (int i = 0; i < n; ++i) {
    snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

// A file opened for its objects as kvtool opens it.
struct Document {
  Document(const std::string& path, const char* password)
      : doc(openObjects(path.c_str(), password)), xref(doc->getXRef()), result(doc->getDecryption()) {}
  std::unique_ptr<PdfDocument> doc;
  CrossRefTable* xref;
  DecryptionSetUp result;
};

// The peer's objects of the file opened with the password: "obj:N G R" -> entry.
bool loadPeer(const std::string& path, const std::string& password, const char* streamData, JsonValue* root,
              std::map<std::pair<int, int>, const JsonValue*>* objects) {
  std::string text =
      runAndCapture(std::string("qpdf --json=2 --json-key=qpdf --decode-level=specialized ") +
                    "--json-stream-data=" + streamData + " --password=" + shellQuote(password) + " " +
                    shellQuote(path) + " 2>/dev/null");
  std::string error;
  const JsonValue* q = nullptr;
  if (!parseJson(text, root, &error) || !(q = root->find("qpdf")) || q->items.size() < 2) return false;
  for (const auto& m : q->items[1].members) {
    int num, gen;
    if (sscanf(m.first.c_str(), "obj:%d %d R", &num, &gen) == 2) (*objects)[{num, gen}] = &m.second;
  }
  return true;
}

// Compares every object and every decoded stream with the peer's JSON of the file opened
// with the password; answers the differences found (at most 8).
std::vector<std::string> compareWithPeer(CrossRefTable* xref, const std::string& path,
                                         const std::string& password, const std::set<std::string>& kinds) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& text) {
    if (problems.size() < 8) problems.push_back(text);
  };
  // The values as the file has them (stream dictionaries with their filters), and the
  // decoded data (where the peer decodes, it drops the filters from the dictionary).
  JsonValue values, decoded;
  std::map<std::pair<int, int>, const JsonValue*> peer, peerData;
  if (!loadPeer(path, password, "none", &values, &peer) ||
      !loadPeer(path, password, "inline", &decoded, &peerData)) {
    problem("the peer's JSON is not readable");
    return problems;
  }
  int compared = 0;
  for (int num = 1; num < xref->size; ++num) {
    CrossRefEntry* entry = xref->getEntry(num);
    if (entry->type == xrefEntryFree) continue;
    int gen = entry->type == xrefEntryCompressed ? 0 : entry->gen;
    std::string label = std::to_string(num) + " " + std::to_string(gen) + " R";
    PdfObject obj;
    xref->fetch(num, gen, &obj);
    auto it = peer.find({num, gen});
    if (it == peer.end()) {
      if (!obj.isNull()) problem(label + ": not listed by the peer");
      obj.release();
      continue;
    }
    const JsonValue* v = it->second->find("value");
    const JsonValue* s = it->second->find("stream");
    const JsonValue* theirs = v ? v : s ? s->find("dict") : nullptr;
    std::string why;
    if (!theirs || !sameValue(&obj, *theirs, xref, &why)) problem(label + ": " + why);
    auto withData = peerData.find({num, gen});
    const JsonValue* sd = withData == peerData.end() ? nullptr : withData->second->find("stream");
    if (obj.isStream() && sd && !kinds.count("data")) {
      std::string bytes;
      readWholeStream(obj.getStream(), 0, [&](const char* p, int n) { bytes.append(p, (size_t)n); });
      const JsonValue* dict = sd->find("dict");
      const JsonValue* data = sd->find("data");
      // The peer decoded the data when its dictionary no longer names a filter.
      if (dict && data && !dict->find("/Filter")) {
        ++compared;
        if (decodeBase64(data->text) != bytes) problem(label + ": stream data differs");
      }
    }
    obj.release();
  }
  if (compared == 0 && !kinds.count("data")) problem("no stream was compared");
  return problems;
}

std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& p : list) out += "\n  " + p;
  return out;
}

// Opens the file with the password and checks it against the peer; owner tells whether the
// password is the owner password (-1: not known).
void checkOpens(const std::string& path, const std::string& password, int owner, bool compareObjects,
                const std::set<std::string>& kinds) {
  SCOPED_TRACE(path + " with password '" + password + "'");
  Document doc(path, password.empty() ? nullptr : password.c_str());
  ASSERT_NE(doc.doc->getErrorCode(), pdfErrOpenFile);
  ASSERT_TRUE(doc.result == decryptionReady || doc.result == decryptionNotNeeded)
      << decryptionSetUpText(doc.result);
  ASSERT_TRUE(doc.xref && doc.xref->ok);
  if (doc.result == decryptionReady) {
    EXPECT_EQ(hex(doc.xref->fileKey.bytes, doc.xref->fileKey.length), peerKey(path, password));
    if (owner >= 0) {
      EXPECT_EQ(doc.xref->ownerPasswordOk, owner == 1);
    }
  }
  if (compareObjects) {
    std::vector<std::string> problems = compareWithPeer(doc.xref, path, password, kinds);
    EXPECT_TRUE(problems.empty()) << joined(problems);
  }
}

class EncryptedVariantTest : public ::testing::TestWithParam<EncryptedFile> {
protected:
  void SetUp() override {
    errorCallback = silenceEngineErrors;
    std::string out;
    dir = testing::TempDir() + "kv-encrypted-" + std::to_string(getpid());
    ASSERT_EQ(
        runCommandStatus(script + " " + shellQuote(dir) + " " + shellQuote(GetParam().file) + " 2>&1", &out),
        0)
        << out;
    path = dir + "/" + GetParam().file;
  }
  void TearDown() override {
    errorCallback = nullptr;
    std::string out;
    runCommandStatus("rm -rf " + shellQuote(dir) + " 2>&1", &out);
  }
  std::string dir, path;
};

TEST_P(EncryptedVariantTest, OpensWithEitherPasswordLikeThePeer) {
  checkOpens(path, GetParam().user, 0, true, {});
  checkOpens(path, GetParam().owner, 1, true, {});
}

TEST_P(EncryptedVariantTest, WrongPasswordOpensNothing) {
  Document doc(path, "not the password");
  EXPECT_EQ(doc.result, decryptionWrongPassword);
  EXPECT_FALSE(doc.xref->ok);
  PdfObject catalog;
  doc.xref->fetch(1, 0, &catalog);
  EXPECT_TRUE(catalog.isNull());
  catalog.release();
  // Without a password and without a prompt to ask, the document stays closed too.
  Document noPassword(path, nullptr);
  EXPECT_EQ(noPassword.result, decryptionCancelled);
  EXPECT_FALSE(noPassword.xref->ok);
}

TEST_P(EncryptedVariantTest, KvtoolObjectsWithPassword) {
  const std::string tool = std::string(KAVIRO_KVTOOL) + " objects " + shellQuote(path) + " --password ";
  std::string out;
  EXPECT_EQ(runCommandStatus(tool + shellQuote(GetParam().user) + " 2>&1", &out), 0) << out;
  EXPECT_NE(out.find(" errors 0"), std::string::npos) << out;
  EXPECT_EQ(runCommandStatus(tool + shellQuote(GetParam().owner) + " 2>&1", &out), 0) << out;
  EXPECT_NE(out.find(" errors 0"), std::string::npos) << out;
  EXPECT_EQ(runCommandStatus(tool + "wrong" + " 2>&1", &out), 1) << out;
  EXPECT_NE(out.find("wrong password"), std::string::npos) << out;
}

std::string encryptedTestName(const ::testing::TestParamInfo<EncryptedFile>& info) {
  std::string n = info.param.file;
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pdf") == 0) n.resize(n.size() - 4);
  for (char& c : n) {
    if (!isalnum((unsigned char)c)) c = '_';
  }
  return n;
}

INSTANTIATE_TEST_SUITE_P(Peers, EncryptedVariantTest, ::testing::ValuesIn(variants()), encryptedTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EncryptedVariantTest);

class EncryptedCorpusTest : public ::testing::TestWithParam<EncryptedFile> {};

TEST_P(EncryptedCorpusTest, OpensWithItsPasswordLikeThePeer) {
  static const std::map<std::string, std::set<std::string>> known = knownDifferences();
  std::set<std::string> kinds;
  if (known.count(GetParam().file)) kinds = known.at(GetParam().file);
  errorCallback = silenceEngineErrors;
  const std::string path = std::string(KAVIRO_CORPUS_DIR) + "/" + GetParam().file;
  checkOpens(path, GetParam().user, -1, !kinds.count("values"), kinds);
  errorCallback = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Dev, EncryptedCorpusTest, ::testing::ValuesIn(corpusFiles()), encryptedTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EncryptedCorpusTest);

}  // namespace
