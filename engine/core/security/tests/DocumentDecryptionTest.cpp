// Opening encrypted documents: authentication through the password prompt, the hand-over
// of the key to the table, and what is (and is not) decrypted afterwards.
#include "engine/core/security/DocumentDecryption.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/security/PasswordPrompt.h"
#include "engine/core/security/SecurityHandler.h"
#include "engine/core/security/tests/EncryptedFixture.h"
#include "engine/core/security/tests/FakePasswordPrompt.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/PdfObjectText.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// An unknown name throws, so a mistyped vector name fails the test instead of running it on
// another dictionary.
const SecurityVector& vector(const std::string& name) {
  for (const SecurityVector& v : securityVectors()) {
    if (name == v.name) return v;
  }
  throw std::runtime_error("no vector " + name);
}

// Reads the cipher from the text of the dictionary. Whatever names neither AESV3 nor AESV2 counts
// as RC4, which includes dictionaries without any crypt filter.
int cipherOf(const SecurityVector& v) {
  std::string d = v.dictionary;
  if (d.find("AESV3") != std::string::npos) return fixtureAes256;
  if (d.find("AESV2") != std::string::npos) return fixtureAes128;
  return fixtureRc4;
}

// The parentheses are balanced, so the title can stand unescaped inside a literal PDF string, both
// in the documents written below and in the text the fetched objects are compared with.
const std::string title = "A (small) title";
// 18 + 5000 + 1 = 5019 bytes, more than one 4096-byte piece of the decrypting stream.
const std::string content = "0 0 m 100 100 l S\n" + std::string(5000, '%') + "\n";
const std::string metadata = "<x:xmpmeta/>";

// A document encrypted under one of the peer's dictionaries: object 3 is its Info with a
// string, 4 a content stream, 5 the metadata stream, 6 the encryption dictionary.
// clearMetadata stores the metadata stream unencrypted.
std::string encryptedDocument(const std::string& dictionary, const std::string& fileKeyHex, int cipher,
                              bool clearMetadata = false) {
  std::string key = securityBytes(fileKeyHex);
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  // Strings are encrypted under the number of the object that contains them, here 3, and written
  // in hex so that no encrypted byte needs escaping. The nested strings of object 7 both use
  // number 7, however deep they lie.
  pdf.object(3, "<< /Title " + fixtureHex(fixtureEncrypt(key, cipher, 3, 0, title)) + " >>");
  pdf.stream(4, "", fixtureEncrypt(key, cipher, 4, 0, content));
  pdf.stream(5, "/Type /Metadata /Subtype /XML",
             clearMetadata ? metadata : fixtureEncrypt(key, cipher, 5, 0, metadata));
  // The encryption dictionary goes in unencrypted, since its entries are needed before there is a
  // key.
  pdf.object(6, dictionary);
  pdf.object(7, "[1 << /A [" + fixtureHex(fixtureEncrypt(key, cipher, 7, 0, "deep")) + "] /B << /C " +
                    fixtureHex(fixtureEncrypt(key, cipher, 7, 0, "deeper")) + " >> >>]");
  // In revisions 2 to 4 the file ID is hashed into the file key. The first ID string must
  // therefore be the one the vectors were made with, or the right password would be refused.
  return pdf.finishClassic("/Root 1 0 R /Info 3 0 R /Encrypt 6 0 R /ID [" + std::string(securityVectorId()) +
                           " <0102>]");
}

// Metadata is written in the clear when the dictionary says so, because the reader then leaves
// that stream undecrypted. The search needs the exact text, with a single space before false.
std::string documentFor(const SecurityVector& v) {
  return encryptedDocument(v.dictionary, v.fileKey, cipherOf(v),
                           std::string(v.dictionary).find("/EncryptMetadata false") != std::string::npos);
}

// Returns the data of a stream, or the printed form of another object. The text is copied before
// the object is released, so callers have nothing to free.
std::string fetchDecrypted(CrossRefTable* xref, int num) {
  PdfObject obj;
  xref->fetch(num, 0, &obj);
  std::string text = obj.isStream() ? streamText(obj.getStream()) : objectText(&obj);
  obj.release();
  return text;
}

// Opens a document entirely in its constructor, so an ErrorCapture or a FakePasswordPrompt must be
// created before it to take part. A null password means that none was given.
struct Opened {
  explicit Opened(const std::string& file, const char* password = nullptr) : bytes(file), table(bytes) {
    result = setUpDecryption(table.get(), password, &handlerOut);
    handler.reset(handlerOut);
  }
  // The order of the members matters: the table is built from this copy of the file, and
  // handlerOut must be null before the constructor body runs. On destruction the handler goes
  // first, while the table it was set up with still exists.
  std::string bytes;
  FixtureTable table;
  SecurityHandler* handlerOut = nullptr;
  std::unique_ptr<SecurityHandler> handler;
  DecryptionSetUp result;
};

class EveryVectorTest : public ::testing::TestWithParam<SecurityVector> {};

TEST_P(EveryVectorTest, OpensAndDecryptsStringsAndStreams) {
  const SecurityVector& v = GetParam();
  // Each password gets a document of its own, so nothing from the first opening can help the
  // second.
  for (const char* password : {v.userPassword, v.ownerPassword}) {
    FakePasswordPrompt prompt({});
    Opened doc(documentFor(v), password);
    ASSERT_EQ(doc.result, decryptionReady) << password;
    EXPECT_EQ(prompt.calls, 0);
    CrossRefTable* xref = doc.table.get();
    EXPECT_TRUE(xref->encrypted);
    // The length comes from the table, so a key of the wrong length fails here as well as one with
    // wrong bytes.
    EXPECT_EQ(securityHex(xref->fileKey.bytes, xref->fileKey.length), v.fileKey);
    // Compares the text of the passwords, not the pointers. A vector with equal passwords would
    // expect owner rights both times, in line with checkAuthData, which tries the owner password
    // first.
    EXPECT_EQ(xref->ownerPasswordOk, std::string(password) == v.ownerPassword);
    EXPECT_EQ(fetchDecrypted(xref, 3), "<</Title (" + title + ")>>");
    EXPECT_EQ(fetchDecrypted(xref, 4), content);
    EXPECT_EQ(fetchDecrypted(xref, 5), metadata);
    EXPECT_EQ(fetchDecrypted(xref, 7), "[1 <</A [(deep)] /B <</C (deeper)>>>>]");
  }
}

// The vector names become part of the test names, so they must consist of characters that
// GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Peer, EveryVectorTest, ::testing::ValuesIn(securityVectors()),
                         [](const ::testing::TestParamInfo<SecurityVector>& info) {
                           return info.param.name;
                         });

TEST(DocumentDecryptionTest, EncryptionDictionaryStaysAsWritten) {
  const SecurityVector& v = vector("R3");
  Opened doc(documentFor(v), v.userPassword);
  ASSERT_EQ(doc.result, decryptionReady);
  PdfObject dict;
  // Fetched after the key is in place. Were the strings of this object decrypted like those of
  // others, they would no longer match the dictionary parsed straight from its text.
  doc.table->fetch(6, 0, &dict);
  PdfObject expected = parseFixtureObject(v.dictionary);
  EXPECT_EQ(objectText(&dict), objectText(&expected));
  dict.release();
  expected.release();
}

// With no password given, the empty user password is tried before anybody is asked. The prompt has
// an answer ready, so the count of 0 shows that it was not needed. Opening this way gives no owner
// rights.
TEST(DocumentDecryptionTest, EmptyUserPasswordOpensWithoutAPrompt) {
  FakePasswordPrompt prompt({"never asked"});
  Opened doc(documentFor(vector("R4EmptyUser")));
  EXPECT_EQ(doc.result, decryptionReady);
  EXPECT_EQ(prompt.calls, 0);
  EXPECT_FALSE(doc.table->ownerPasswordOk);
  EXPECT_EQ(fetchDecrypted(doc.table.get(), 3), "<</Title (" + title + ")>>");
}

// The answers are given by the prompt in order, and calls is how many of them should be used up.
// The owner field is looked at only when the document opens.
struct PromptCase {
  const char* name;
  std::vector<std::string> answers;
  DecryptionSetUp result;
  int calls;
  bool owner;
};

class PromptTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptTest, AsksAtMostThreeTimes) {
  const PromptCase& c = GetParam();
  ErrorCapture errors;
  FakePasswordPrompt prompt(c.answers);
  Opened doc(documentFor(vector("R6")));
  EXPECT_EQ(doc.result, c.result);
  EXPECT_EQ(prompt.calls, c.calls);
  // The prompt must have been asked on behalf of the same handler that the caller gets back.
  EXPECT_EQ(prompt.lastHandler, doc.handler.get());
  bool opened = c.result == decryptionReady;
  EXPECT_EQ(doc.table->encrypted, opened);
  // The error is reported once for the whole attempt, not once per answer: two wrong answers
  // before the right one report nothing, and three wrong ones report a single error. Cancelling
  // reports it too.
  EXPECT_EQ(errors.count("Incorrect password"), opened ? 0 : 1);
  if (!opened) {
    EXPECT_EQ(errors.all().back().category, errCommandLineError);
    EXPECT_EQ(doc.handler->wasPromptCancelled(), c.result == decryptionCancelled);
  } else {
    EXPECT_EQ(doc.table->ownerPasswordOk, c.owner);
    EXPECT_EQ(fetchDecrypted(doc.table.get(), 4), content);
  }
}

const std::string cancel = FakePasswordPrompt::cancel();
const std::string user6 = "user six";
const std::string owner6 = "A longer owner password for revision 6";

// Answers beyond the expected calls are there to stay unused: the right password comes fourth
// after three wrong ones, and also after an immediate cancel. Empty answers count as wrong tries,
// not as cancelling.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptTest,
    ::testing::Values(PromptCase{"UserFirstTime", {user6}, decryptionReady, 1, false},
                      PromptCase{"OwnerFirstTime", {owner6}, decryptionReady, 1, true},
                      PromptCase{"RightAtTheThirdTry", {"a", "b", user6}, decryptionReady, 3, false},
                      PromptCase{
                          "ThreeWrongPasswords", {"a", "b", "c", user6}, decryptionWrongPassword, 3, false},
                      PromptCase{"CancelAtOnce", {cancel, user6}, decryptionCancelled, 1, false},
                      PromptCase{"CancelAfterAWrongOne", {"a", cancel}, decryptionCancelled, 2, false},
                      PromptCase{"NothingTyped", {"", "", ""}, decryptionWrongPassword, 3, false}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return info.param.name; });

TEST(DocumentDecryptionTest, WithoutAnInstalledPromptAPasswordDocumentStaysClosed) {
  // Guards against a prompt left installed by another test. Having nobody to ask ends like a
  // cancelled prompt, not like a wrong password.
  ASSERT_EQ(PasswordPrompt::installed(), nullptr);
  ErrorCapture errors;
  Opened doc(documentFor(vector("R3")));
  EXPECT_EQ(doc.result, decryptionCancelled);
  EXPECT_FALSE(doc.table->encrypted);
}

TEST(DocumentDecryptionTest, AGivenWrongPasswordFailsWithoutAPrompt) {
  ErrorCapture errors;
  // The prompt could answer, so zero calls show that a password passed in by the caller is the
  // only one tried.
  FakePasswordPrompt prompt({"user3"});
  Opened doc(documentFor(vector("R3")), "user33");
  EXPECT_EQ(doc.result, decryptionWrongPassword);
  EXPECT_EQ(prompt.calls, 0);
  EXPECT_EQ(errors.count("Incorrect password"), 1);
  EXPECT_FALSE(doc.table->encrypted);
}

TEST(DocumentDecryptionTest, DocumentsNoPasswordOpensAskNobody) {
  // 64 hex digits are 32 bytes, the size the password checks of revisions 2 to 4 read from O and
  // U, so the dictionaries below are refused for other reasons.
  const std::string o32 = "<" + std::string(64, '1') + ">";
  // The first names different crypt filters for streams and strings, the second has no P entry and
  // the third names another security handler. Each must be refused before a password is asked for.
  // The key and cipher passed below do not matter, as nothing gets decrypted.
  const std::string dictionaries[] = {
      "<< /Filter /Standard /V 4 /R 4 /P -4 /O " + o32 + " /U " + o32 +
          " /CF << /A << /CFM /AESV2 >> /B << /CFM /AESV2 >> >> /StmF /A /StrF /B >>",
      "<< /Filter /Standard /V 1 /R 2 /O " + o32 + " /U " + o32 + " >>",
      "<< /Filter /Other /V 1 /R 2 /P -4 /O " + o32 + " /U " + o32 + " >>"};
  for (const std::string& dictionary : dictionaries) {
    ErrorCapture errors;
    FakePasswordPrompt prompt({"x"});
    Opened doc(encryptedDocument(dictionary, "00", fixtureRc4));
    EXPECT_EQ(doc.result, decryptionUnsupported) << dictionary;
    EXPECT_EQ(prompt.calls, 0);
    EXPECT_FALSE(doc.table->encrypted);
  }
}

TEST(DocumentDecryptionTest, IdentityCryptFilterDocumentIsReadAsItIs) {
  const std::string o32 = "<" + std::string(64, '1') + ">";
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(3, "<< /Title (" + title + ") >>");
  pdf.stream(4, "", content);
  // StmF and StrF decide, not the filters that are merely defined: StdCF is listed but not used
  // for anything. O and U hold filler bytes, and the result shows that no password is checked
  // against them.
  pdf.object(6, "<< /Filter /Standard /V 4 /R 4 /P -4 /O " + o32 + " /U " + o32 +
                    " /CF << /StdCF << /CFM /V2 >> >> /StmF /Identity /StrF /Identity >>");
  FakePasswordPrompt prompt({});
  Opened doc(pdf.finishClassic("/Root 1 0 R /Encrypt 6 0 R"));
  EXPECT_EQ(doc.result, decryptionNotNeeded);
  EXPECT_FALSE(doc.table->encrypted);
  EXPECT_EQ(fetchDecrypted(doc.table.get(), 3), "<</Title (" + title + ")>>");
  EXPECT_EQ(fetchDecrypted(doc.table.get(), 4), content);
}

TEST(DocumentDecryptionTest, UnencryptedDocumentNeedsNothing) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  Opened doc(pdf.finishClassic("/Root 1 0 R"));
  EXPECT_EQ(doc.result, decryptionNotNeeded);
  // A document without an Encrypt entry gets no handler at all, so callers must expect null here.
  EXPECT_EQ(doc.handler, nullptr);
}

// An encrypted object stream (object 4) holds object 10, whose string is not decrypted on its
// own; the cross-reference stream (object 5) is stored in the clear, its dictionary's strings
// too; so is a stream behind an identity crypt filter (object 7).
std::string objectStreamDocument(const SecurityVector& v) {
  std::string key = securityBytes(v.fileKey);
  int cipher = cipherOf(v);
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 /Note 10 0 R >>");
  pdf.object(3, v.dictionary);
  // The header pair says that object 10 starts at offset 0 after the header. "10 0 " is 5 bytes
  // long, which is the First value below. The string stays plain inside, since the stream is
  // encrypted as a whole.
  std::string members = "10 0 << /Text (" + title + ") >>";
  pdf.stream(4, "/Type /ObjStm /N 1 /First 5", fixtureEncrypt(key, cipher, 4, 0, members));
  pdf.stream(7, "/Filter [/Crypt] /DecodeParms [<< /Name /Identity >>]", content);
  std::vector<PdfFixture::XEntry> entries(11, PdfFixture::XEntry{0, 0, 0});
  // Type 1 entries hold a file offset and a generation. The type 2 entry of object 10 holds the
  // number of its object stream, 4, and its index there, 0. Numbers not set stay free entries.
  for (int num : {1, 2, 3, 4, 7}) entries[(size_t)num] = {1, pdf.offsets[num], 0};
  entries[10] = {2, 4, 0};
  // The cross-reference stream lists itself, so its offset has to be taken before it is written,
  // with nothing added to the file in between.
  int at = pdf.size();
  entries[5] = {1, at, 0};
  // The field widths must agree with the W array in the dictionary, or the entries would be read
  // at the wrong positions.
  static const int w[3] = {1, 4, 2};
  pdf.stream(5,
             "/Type /XRef /W [1 4 2] /Size 11 /Root 1 0 R /Encrypt 3 0 R /ID [" +
                 std::string(securityVectorId()) + " <01>]",
             PdfFixture::xrefStreamData(entries, w));
  pdf.startxref(at);
  return pdf.data;
}

TEST(DocumentDecryptionTest, ObjectStreamMembersAndClearStreams) {
  for (const char* name : {"R3", "R4", "R6"}) {
    const SecurityVector& v = vector(name);
    std::string bytes = objectStreamDocument(v);
    FixtureTable table(bytes);
    ASSERT_TRUE(table->ok) << name;
    // A member fetched before the key is known comes out of undecrypted data...
    ErrorCapture errors;
    // This early fetch makes the table read object stream 4 while it is still ciphertext. If that
    // result were kept once the key is set, the later fetch of object 10 would fail.
    std::string before = fetchDecrypted(table.get(), 10);
    EXPECT_NE(before, "<</Text (" + title + ")>>");
    SecurityHandler* handler = nullptr;
    ASSERT_EQ(setUpDecryption(table.get(), v.userPassword, &handler), decryptionReady) << name;
    // Deleting the handler before the next fetches shows that the table works from its own copy of
    // the key.
    delete handler;
    // ... and is read again from the decrypted stream afterwards.
    EXPECT_EQ(fetchDecrypted(table.get(), 10), "<</Text (" + title + ")>>") << name;
    EXPECT_EQ(fetchDecrypted(table.get(), 7), content) << name;
    PdfObject xrefStream;
    table->fetch(5, 0, &xrefStream);
    ASSERT_TRUE(xrefStream.isStream());
    // 11 entries of 1 + 4 + 2 bytes make 77. Had the stream been decrypted with AES, 16 bytes
    // would go to the IV and at most 48 would be left.
    EXPECT_EQ(streamText(xrefStream.getStream()).size(), 11u * 7u) << name;
    PdfObject ids, first;
    xrefStream.getStream()->getDictionary()->lookup("ID", &ids);
    ASSERT_TRUE(ids.isArray());
    ids.getArray()->get(0, &first);
    // The substr call skips the opening angle bracket and takes 32 hex digits, which are the 16
    // bytes of the first ID string. They must come out exactly as written.
    EXPECT_EQ(objectText(&first), "(" + securityBytes(std::string(securityVectorId()).substr(1, 32)) + ")")
        << name;
    first.release();
    ids.release();
    xrefStream.release();
  }
}

// Stream entries that refer back to their own stream end the lookups instead of recursing
// without bound, in encrypted documents (whose streams are looked at for clear storage
// first) as in plain ones.
TEST(DocumentDecryptionTest, SelfReferencingStreamEntriesEnd) {
  const SecurityVector& v = vector("R4");
  for (bool encrypted : {true, false}) {
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog >>");
    // Finding out the type, the filter or its parameters each leads back to object 4 itself.
    // Object 5 does the same from inside arrays, next to a real filter name.
    pdf.stream(4, "/Type 4 0 R /Filter 4 0 R /DecodeParms 4 0 R", "data");
    pdf.stream(5, "/Filter [5 0 R /FlateDecode] /DecodeParms [5 0 R]", "data");
    if (encrypted) pdf.object(6, v.dictionary);
    std::string trailer = "/Root 1 0 R";
    if (encrypted) trailer += " /Encrypt 6 0 R /ID [" + std::string(securityVectorId()) + " <01>]";
    ErrorCapture errors;
    Opened doc(pdf.finishClassic(trailer), v.userPassword);
    EXPECT_EQ(doc.result, encrypted ? decryptionReady : decryptionNotNeeded);
    // The text is ignored on purpose: the test passes when both fetches return, whatever they make
    // of the data.
    fetchDecrypted(doc.table.get(), 4);
    fetchDecrypted(doc.table.get(), 5);
  }
}

}  // namespace
