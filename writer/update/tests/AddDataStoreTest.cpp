// The private data stream: written through the update layer, read back from the held value
// and from the saved file, enciphered in the file, and hostile values that give nothing.
#include "writer/update/AddDataStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/objects/PdfDict.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/encoders/CEncoder.h"
#include "writer/encoders/CXBufferWriter.h"
#include "writer/security/CAESEncrypter.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

// Each call builds a new store that borrows the session's raw pointers, so the session must
// outlive it. Write and Read each make their own, so what Read finds has come through the session
// or the file and not through a store kept from the write.
AddDataStore StoreOf(EditSession& s) {
  AddDataStore store;
  store.doc = s.doc;
  store.updater = s.updater.get();
  store.writer = s.writer.get();
  return store;
}

// Returns what commitWrite answers, or -1 when no chain was given, so a refused start can be told
// from a refused commit (0). The chain is handed to commitWrite and not touched afterwards.
int Write(EditSession& s, const std::string& content) {
  AddDataStore store = StoreOf(s);
  CEncoder* chain = store.beginWrite();
  if (!chain) return -1;
  // An EXPECT, because gtest's ASSERT macros need a function that returns void. After a short
  // write the chain therefore still reaches commitWrite.
  EXPECT_EQ(chain->write(content.data(), static_cast<int>(content.size())), static_cast<int>(content.size()));
  return store.commitWrite(chain);
}

// The plain contents, or "(none)".
std::string Read(EditSession& s) {
  AddDataStore store = StoreOf(s);
  // The caller owns the stream that openRead gives. A null stream reads as "(none)", while a
  // stream that opens but holds nothing would read as an empty string.
  std::unique_ptr<CachedBlockStream> stream(store.openRead());
  if (!stream) return "(none)";
  std::string out;
  char buffer[4096];
  // Zero and negative counts both end the loop, so a read that fails midway shows up as shortened
  // text.
  int n;
  while ((n = stream->read(buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

// Well-formed XML of about the size asked for. The opening is 44 characters, each element adds 10
// and the closing tag 7, so the shortest result is 51. For 100 the loop stops at 94 and the result
// has 101 characters; 100000 gives 100001.
std::string Contents(size_t size) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Form>";
  while (text.size() + 7 < size) text += "<f v=\"" + std::to_string(text.size() % 10) + "\"/>";
  return text + "</Form>";
}

// The object number of the catalog's AddData entry when it is a reference, else 0.
int AddDataRef(EditSession& s) {
  PdfObject catalog = s.fetch(s.table()->rootNum, s.table()->rootGen);
  PdfObject raw;
  // lookupRaw leaves a reference unresolved, which is what is being asked about here. Object
  // number 0 is never in use in a PDF, so it can stand for "no reference".
  catalog.getDict()->lookupRaw("AddData", &raw);
  const int num = raw.isRef() ? raw.getRefNum() : 0;
  raw.release();
  catalog.release();
  return num;
}

// Base64 of content enciphered as the stream's data is, under the key of did.
std::string EncipheredBase64(const std::string& content, const char* did) {
  uint8_t key[16];
  // The key comes from the 32 characters of the identifier as text, not from the 16 bytes that
  // those hex digits would spell.
  QzEncDeriveKey(did, 32, key);
  XBuffer buffer(64, 64);
  CAESEncrypter chain(new CXBufferWriter(&buffer), 0, key, 16, nullptr);
  chain.open();
  chain.write(content.data(), static_cast<int>(content.size()));
  // The last block can be padded only once the content is known to have ended, so close has to
  // come before the buffer is read. "hello" then gives 16 bytes, which are 24 Base64 characters.
  chain.close();
  char* text = QzEncBase64Encode(buffer.data, buffer.length);
  std::string out(text);
  free(text);
  return out;
}

}  // namespace

TEST(AddDataStore, ContentsComeBackBeforeAndAfterTheSaveAndAreEncipheredInTheFile) {
  TestTempDir dir;
  // The contents are really 51, 101 and 100001 characters long. The last is far larger than Read's
  // 4096-byte buffer, so it has to come back correctly across many reads.
  for (size_t size : {size_t(1), size_t(100), size_t(100000)}) {
    SCOPED_TRACE(size);
    const std::string path = dir.path("private-" + std::to_string(size) + ".pdf");
    writeWholeFile(path, pageWithContent("0 0 1 rg 10 10 20 20 re f"));
    const std::string content = Contents(size);
    {
      EditSession s(path);
      ASSERT_EQ(s.opened, 0);
      EXPECT_EQ(Read(s), "(none)");
      ASSERT_EQ(Write(s, content), 1);
      // Nothing has been saved yet, so this reads the value held in the session. The read after
      // reopening goes through the file instead.
      EXPECT_EQ(Read(s), content);
      // With a null path the update goes into the opened file itself, which is why the same path
      // is read again below.
      ASSERT_EQ(s.updater->saveUpdateInfo(nullptr, 1), 1);
    }
    const std::string saved = readWholeFile(path);
    EXPECT_EQ(saved.find(content.substr(0, 40)), std::string::npos);
    EditSession reopened(path);
    EXPECT_EQ(Read(reopened), content);
    std::string report;
    if (haveTool("qpdf"))
      EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(path) + " 2>&1", &report), 0) << report;
    // The stream as other readers see it: deflated, with a fresh identifier.
    PdfObject catalog = reopened.fetch(reopened.table()->rootNum, reopened.table()->rootGen);
    PdfObject data, did, filter;
    catalog.getDict()->lookup("AddData", &data);
    ASSERT_TRUE(data.isStream());
    data.getStream()->getDictionary()->lookup("DID", &did);
    // FILTER in capitals is a key of its own, beside the ordinary Filter that names the deflate
    // step. PDF names are case-sensitive, so a general reader undoes only the deflate.
    data.getStream()->getDictionary()->lookup("FILTER", &filter);
    ASSERT_TRUE(did.isString());
    EXPECT_EQ(did.getString()->length, 32);
    EXPECT_EQ(std::string(did.getString()->data, 32).find_first_not_of("0123456789ABCDEF"),
              std::string::npos);
    EXPECT_TRUE(filter.isName("BRNX_DATA"));
    // Undoing the deflate leaves the cipher's output, which comes in whole 16-byte blocks.
    EXPECT_EQ(decoded(data.getStream()).size() % 16, 0u);
    filter.release();
    did.release();
    data.release();
    catalog.release();
  }
}

TEST(AddDataStore, ASecondWriteReplacesTheFirst) {
  TestTempDir dir;
  const std::string path = dir.path("twice.pdf");
  // Extra objects are numbered from 5, so the catalog already refers to an object that is null.
  // The first write has to fill that entry and the second has to replace it, without the two texts
  // being joined.
  writeWholeFile(path, pageWithContent("", {"null"}, "/Contents 4 0 R", "/AddData 5 0 R"));
  EditSession s(path);
  ASSERT_EQ(Write(s, "first"), 1);
  ASSERT_EQ(Write(s, "second"), 1);
  EXPECT_EQ(Read(s), "second");
  ASSERT_EQ(s.updater->saveUpdateInfo(nullptr, 1), 1);
  EditSession reopened(path);
  EXPECT_EQ(Read(reopened), "second");
}

TEST(AddDataStore, TheDictionaryFormAndHostileValues) {
  TestTempDir dir;
  // One damaged or unusual entry and the text that Read must give for it. The Base64 text aGVsbG8=
  // is "hello", 5 bytes: without a DID it is the contents themselves, but with one it would have
  // to be cipher blocks, and 5 is no multiple of 16.
  struct Case {
    const char* what;
    std::string entry;  // the catalog's AddData entry
    // The body of object 5. It is null in the cases whose entry does not lead there.
    std::string object5;
    const char* want;
  } cases[] = {
      {"Base64 text", "/AddData 5 0 R", "<< /DATA (aGVsbG8=) >>", "hello"},
      {"direct dictionary", "/AddData << /DATA (aGVsbG8=) >>", "null", "hello"},
      {"empty text", "/AddData 5 0 R", "<< /DATA () >>", "(none)"},
      {"not Base64", "/AddData 5 0 R", "<< /DATA (*!*) >>", "(none)"},
      {"DATA not a string", "/AddData 5 0 R", "<< /DATA 7 >>", "(none)"},
      {"enciphered text that is not whole blocks", "/AddData 5 0 R",
       "<< /DATA (aGVsbG8=) /DID (0123456789ABCDEF0123456789ABCDEF) /Filter /BRNX_DATA >>", "(none)"},
      {"a number", "/AddData 42", "null", "(none)"},
      {"missing object", "/AddData 9 0 R", "null", "(none)"},
      {"stream with a DID and bad blocks", "/AddData 5 0 R",
       "<< /Length 5 /DID (0123456789ABCDEF0123456789ABCDEF) >>\nstream\nhello\nendstream", "(none)"},
      {"plain stream", "/AddData 5 0 R", "<< /Length 5 >>\nstream\nhello\nendstream", "hello"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.path("hostile-" + std::to_string(++n) + ".pdf");
    writeWholeFile(path, pageWithContent("", {c.object5}, "/Contents 4 0 R", c.entry));
    EditSession s(path);
    EXPECT_EQ(Read(s), c.want);
  }
}

TEST(AddDataStore, NothingIsWrittenWithoutADocumentOrAnUpdater) {
  AddDataStore store;
  EXPECT_EQ(store.beginWrite(), nullptr);
  EXPECT_EQ(store.openRead(), nullptr);
  // A null chain is answered with 0, so a caller may pass on the result of a failed beginWrite.
  EXPECT_EQ(store.commitWrite(nullptr), 0);
}

TEST(AddDataStore, TheSameContentTwiceGivesNewBytesThatBothReadBack) {
  TestTempDir dir;
  std::string raw[2];
  // Both rounds start from the same file bytes and store the same text, so a difference in the
  // stored blocks has to come from the write itself.
  for (std::string& bytes : raw) {
    const std::string path = dir.path("same.pdf");
    writeWholeFile(path, pageWithContent("", {"null"}, "/Contents 4 0 R", "/AddData 5 0 R"));
    {
      EditSession s(path);
      ASSERT_EQ(Write(s, "same content"), 1);
      ASSERT_EQ(s.updater->saveUpdateInfo(nullptr, 1), 1);
    }
    EditSession reopened(path);
    EXPECT_EQ(Read(reopened), "same content");
    // The catalog's reference is kept; the referenced object holds the new stream.
    EXPECT_EQ(AddDataRef(reopened), 5);
    PdfObject data = reopened.fetch(5);
    ASSERT_TRUE(data.isStream());
    bytes = decoded(data.getStream());
    data.release();
  }
  // The key is derived from the DID, and the cipher is plain ECB with no starting vector. The same
  // identifier would therefore give the same blocks, so differing blocks show that the second
  // write took a new one.
  EXPECT_NE(raw[0], raw[1]);
}

TEST(AddDataStore, PeersSeeTheFilterAndTheCipher) {
  if (!haveTool("qpdf") || !haveTool("zlib-flate") || !haveTool("openssl"))
    GTEST_SKIP() << "peer tools missing";
  TestTempDir dir;
  for (size_t size : {size_t(5), size_t(32), size_t(50000)}) {
    SCOPED_TRACE(size);
    const std::string path = dir.path("peer.pdf");
    writeWholeFile(path, pageWithContent("0 0 1 rg 10 10 20 20 re f"));
    const std::string content = Contents(size);
    {
      EditSession s(path);
      ASSERT_EQ(Write(s, content), 1);
      ASSERT_EQ(s.updater->saveUpdateInfo(nullptr, 1), 1);
    }
    std::string report;
    EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(path) + " 2>&1", &report), 0) << report;
    std::string shown;
    EditSession reopened(path);
    const int num = AddDataRef(reopened);
    // qpdf is asked for the stream by object number, so the entry has to be a reference.
    ASSERT_GT(num, 0);
    ASSERT_TRUE(runCommand("qpdf --show-object=" + std::to_string(num) + " " + shellQuote(path), &shown));
    EXPECT_NE(shown.find("/FILTER /BRNX_DATA"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/Filter /FlateDecode"), std::string::npos) << shown;
    // The searched text is 6 characters long, so the identifier starts at at + 6. Its hex digits
    // need no escapes in a PDF string and can be cut out as they stand.
    const size_t at = shown.find("/DID (");
    ASSERT_NE(at, std::string::npos) << shown;
    const std::string did = shown.substr(at + 6, 32);
    uint8_t key[16];
    QzEncDeriveKey(did.c_str(), 32, key);
    char* hex = QzEncHexEncode(key, 16);
    const std::string keyHex(hex);
    free(hex);
    const std::string raw = dir.path("raw.bin");
    // The raw data still carries the deflate layer. zlib-flate takes that off and openssl
    // deciphers the rest, so neither step relies on the engine's own decoding.
    ASSERT_TRUE(runCommand("qpdf --show-object=" + std::to_string(num) + " --raw-stream-data " +
                           shellQuote(path) + " > " + shellQuote(raw)));
    std::string blocks;
    ASSERT_TRUE(runCommand("zlib-flate -uncompress < " + shellQuote(raw), &blocks));
    EXPECT_EQ(blocks.size() % 16, 0u);
    // Content of whole blocks gets a whole block of padding.
    EXPECT_EQ(blocks.size(), (content.size() / 16 + 1) * 16);
    std::string plain;
    // openssl checks and strips the padding by default, so this command succeeds only if the
    // padding is of the standard kind and the key is right.
    ASSERT_TRUE(runCommand(
        "zlib-flate -uncompress < " + shellQuote(raw) + " | openssl enc -d -aes-128-ecb -K " + keyHex,
        &plain));
    EXPECT_EQ(plain, content);
  }
}

TEST(AddDataStore, AFailedWriteKeepsTheStoredContents) {
  TestTempDir dir;
  const std::string path = dir.path("kept.pdf");
  writeWholeFile(path, pageWithContent("", {"null"}, "/Contents 4 0 R", "/AddData 5 0 R"));
  EditSession s(path);
  ASSERT_EQ(Write(s, "form data"), 1);
  AddDataStore store = StoreOf(s);
  CEncoder* chain = store.beginWrite();
  ASSERT_NE(chain, nullptr);
  chain->write("partial", 7);
  chain->error = 10;  // as a write to a full disk leaves it
  // The commit must look at the chain's error before it replaces anything. The earlier contents
  // then stay in the held value, and the later save writes them under the same object number 5.
  EXPECT_EQ(store.commitWrite(chain), 0);
  EXPECT_EQ(Read(s), "form data");
  ASSERT_EQ(s.updater->saveUpdateInfo(nullptr, 1), 1);
  EditSession reopened(path);
  EXPECT_EQ(Read(reopened), "form data");
  EXPECT_EQ(AddDataRef(reopened), 5);
}

TEST(AddDataStore, TheDictionaryFormWithAnIdentifierReads) {
  TestTempDir dir;
  const char* did = "0123456789ABCDEF0123456789ABCDEF";
  // 5 bytes become one padded block; 32 bytes become three, the last of them all padding. The
  // second content therefore fails if padding is left on or too much is cut.
  for (const std::string& content : {std::string("hello"), std::string(32, 'x')}) {
    SCOPED_TRACE(content);
    const std::string path = dir.path("dict.pdf");
    // The dictionary form carries BRNX_DATA under the ordinary Filter key, unlike the stream form.
    // Base64 has no brackets or backslashes, so the text fits into a PDF string unescaped.
    const std::string object =
        "<< /DATA (" + EncipheredBase64(content, did) + ") /DID (" + did + ") /Filter /BRNX_DATA >>";
    writeWholeFile(path, pageWithContent("", {object}, "/Contents 4 0 R", "/AddData 5 0 R"));
    EditSession s(path);
    EXPECT_EQ(Read(s), content);
  }
}
