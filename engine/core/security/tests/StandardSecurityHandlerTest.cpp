// The standard security handler: reading encryption dictionaries, the key derivation of every
// revision against keys that the peer tool reports, the owner flag, permissions and the
// handler's own error texts.
#include "engine/core/security/StandardSecurityHandler.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineStrings.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/security/tests/EncryptedFixture.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// A small file whose trailer names the encryption dictionary (object 2) and the shared ID.
struct HandlerFixture {
  // Builds the whole file in memory, then fetches object 2 through the table and passes it to
  // SecurityHandler::create, so the dictionary takes the same way as one in a real document. When
  // create refuses the dictionary, handler stays null, and a test of such a case must not call
  // check() or key().
  explicit HandlerFixture(const std::string& dictionary) {
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog >>");
    pdf.object(2, dictionary);
    // The two identifiers differ on purpose of the check: in revisions 2 to 4 the first one goes
    // into the file key, so a key made with the second would not match the vectors.
    bytes =
        pdf.finishClassic("/Root 1 0 R /Encrypt 2 0 R /ID [" + std::string(securityVectorId()) + " <00>]");
    table = std::make_unique<FixtureTable>(bytes);
    PdfObject encrypt;
    table->get()->fetch(2, 0, &encrypt);
    handler.reset(SecurityHandler::create(table->get(), &encrypt));
    encrypt.release();
  }
  // Null both when no handler was created and when it is of another class, so tests assert on it
  // before they call isOk().
  StandardSecurityHandler* standard() { return dynamic_cast<StandardSecurityHandler*>(handler.get()); }

  // A null pointer means that this kind of password is not offered at all, while "" offers an
  // empty one. The authorization data lives only for this call; the key and the owner flag stay in
  // the handler, so key() and isOwnerAuthorized() tell about the latest check.
  bool check(const char* owner, const char* user) {
    ByteString ownerText(owner ? owner : ""), userText(user ? user : "");
    SecurityAuthData* data =
        handler->createAuthData(owner ? &ownerText : nullptr, user ? &userText : nullptr);
    bool ok = handler->checkAuthData(data);
    handler->releaseAuthData(data);
    return ok;
  }
  std::string key() { return securityHex(handler->getDocumentKey(), handler->getDocumentKeyLength()); }

  // Members are destroyed in reverse order: the handler first, then the table it was created from,
  // then the bytes that the table was built on. Keep this order when adding members.
  std::string bytes;
  std::unique_ptr<FixtureTable> table;
  std::unique_ptr<SecurityHandler> handler;
};

// The text of a PDF text string in UTF-16BE with its mark, as plain ASCII.
std::string utf16Text(const ByteString* s) {
  // Skips the two mark bytes without looking at them and keeps the low byte of each pair, so FE FF
  // 00 53 gives "S". This holds for ASCII only. A null or too short string gives "", which also
  // matches a case that expects no message.
  std::string out;
  if (!s || s->length < 2) return out;
  for (int i = 2; i + 1 < s->length; i += 2) out += s->data[i + 1];
  return out;
}

class VectorTest : public ::testing::TestWithParam<SecurityVector> {};

TEST_P(VectorTest, UserPasswordGivesThePeersKey) {
  HandlerFixture f(GetParam().dictionary);
  ASSERT_NE(f.standard(), nullptr);
  ASSERT_TRUE(f.standard()->isOk());
  // No owner password is offered, so success can come only from the user password, and the owner
  // flag must stay off.
  EXPECT_TRUE(f.check(nullptr, GetParam().userPassword));
  EXPECT_EQ(f.key(), GetParam().fileKey);
  EXPECT_FALSE(f.handler->isOwnerAuthorized());
}

TEST_P(VectorTest, OwnerPasswordGivesTheSameKeyAndTheOwnerFlag) {
  HandlerFixture f(GetParam().dictionary);
  // The same text is offered in both roles. The second check below runs on the same handler, so it
  // also shows that the owner flag is cleared again and does not linger from the first success.
  EXPECT_TRUE(f.check(GetParam().ownerPassword, GetParam().ownerPassword));
  EXPECT_EQ(f.key(), GetParam().fileKey);
  EXPECT_TRUE(f.handler->isOwnerAuthorized());
  // The user password offered as an owner password opens as a user.
  EXPECT_TRUE(f.check(GetParam().userPassword, GetParam().userPassword));
  EXPECT_FALSE(f.handler->isOwnerAuthorized());
}

TEST_P(VectorTest, WrongAndMissingPasswordsFail) {
  HandlerFixture f(GetParam().dictionary);
  EXPECT_FALSE(f.check("wrong", "wrong"));
  // The owner password counts only where an owner password is offered.
  if (std::string(GetParam().userPassword) != "") {
    // The correct owner password, offered only as a user password, must fail, and so must a check
    // without data, because this document has a real user password.
    EXPECT_FALSE(f.check(nullptr, GetParam().ownerPassword));
    EXPECT_FALSE(f.handler->checkAuthData(nullptr));
  } else {
    // For R4EmptyUser a check without data counts as the empty user password. It must also derive
    // the key, even though a wrong password was refused just before.
    EXPECT_TRUE(f.handler->checkAuthData(nullptr));
    EXPECT_EQ(f.key(), GetParam().fileKey);
  }
}

INSTANTIATE_TEST_SUITE_P(Peer, VectorTest, ::testing::ValuesIn(securityVectors()),
                         [](const ::testing::TestParamInfo<SecurityVector>& info) {
                           // gtest puts this name into the test's name, so it has to be unique and
                           // made of letters, digits and underscores.
                           return info.param.name;
                         });

// Sixty-four digits make 32 bytes, the size of /O and /U in revisions 2 to 4. The contents are
// filler: dictionaries built from them test how entries are read, not whether a password opens
// them.
const std::string o32 = "<" + std::string(64, '1') + ">";
const std::string u32 = "<" + std::string(64, '2') + ">";

TEST(StandardSecurityHandlerTest, IdentityCryptFilterReadsTheDocumentAsItIs) {
  HandlerFixture f("<< /Filter /Standard /V 4 /R 4 /P -4 /O " + o32 + " /U " + u32 +
                   " /CF << /StdCF << /CFM /AESV2 >> >> /StmF /Identity /StrF /Identity >>");
  // Streams and strings both name Identity, so the AESV2 filter listed under /CF is not in use.
  // This counts as success with error code 0, and the version of -1 tells it apart from the real
  // ciphers.
  EXPECT_TRUE(f.handler->needsNoDecryption());
  EXPECT_EQ(f.handler->getErrorCode(), 0);
  EXPECT_EQ(f.handler->getCryptVersion(), -1);
}

TEST(StandardSecurityHandlerTest, DifferentStreamAndStringFiltersAreUnsupported) {
  // Must exist before the fixture, since the reports are made while the fixture's constructor
  // creates the handler.
  ErrorCapture errors;
  HandlerFixture f("<< /Filter /Standard /V 4 /R 4 /P -4 /O " + o32 + " /U " + u32 +
                   " /CF << /StdCF << /CFM /AESV2 >> /Other << /CFM /V2 >> >> /StmF /StdCF /StrF /Other >>");
  EXPECT_FALSE(f.standard()->isOk());
  EXPECT_FALSE(f.handler->needsNoDecryption());
  EXPECT_EQ(errors.count("Unsupported version/revision (4/4) of Standard security handler"), 1);
  EXPECT_EQ(errors.all().back().category, errUnimplementedFeature);
  EXPECT_EQ(f.handler->getErrorCode(), -1);
  // The logged report and the handler's own message are separate texts with different wording and
  // spacing, so a change to one does not carry over to the other.
  EXPECT_EQ(utf16Text(f.handler->getErrorMessage()),
            "Unsupported version/revision(4/4) of the standard security.");
  EXPECT_FALSE(f.handler->checkAuthData(nullptr));
}

// The R4 vector's dictionary with its crypt filter's Length changed.
std::string r4WithFilterLength(const std::string& length) {
  // The first "/Length 16" is the crypt filter's entry; the dictionary's own "/Length 128" does
  // not match it. The 10 is the length of the replaced text. If the vector's text changes and
  // nothing is found, replace throws instead of returning an unchanged dictionary.
  std::string d = securityVectors()[2].dictionary;
  size_t at = d.find("/Length 16");
  return d.replace(at, 10, "/Length " + length);
}

TEST(StandardSecurityHandlerTest, AesCryptFilterLengthIsTakenInBytesAndCutTo16) {
  // Taken as bits, 16 would give a key of 2 bytes; taken as bytes, 128 is far over the AES-128 key
  // size and is cut to 16. Both must lead to the same key as the unchanged vector.
  for (const char* length : {"16", "128"}) {
    HandlerFixture f(r4WithFilterLength(length));
    ASSERT_TRUE(f.standard()->isOk()) << length;
    EXPECT_EQ(f.handler->getCryptAlgorithm(), cryptAES128);
    EXPECT_EQ(f.handler->getCryptVersion(), 2);
    EXPECT_EQ(f.handler->getDocumentKeyLength(), 16);
    EXPECT_TRUE(f.check(nullptr, "user4"));
    EXPECT_EQ(f.key(), securityVectors()[2].fileKey);
  }
}

// With ok set, version, algorithm and keyLength are compared and no report may be made. Otherwise
// only report and errorText count, and the three values before them are fillers (0, cryptRC4, 0).
struct DictCase {
  const char* name;
  std::string dictionary;
  bool ok;
  int version;
  CryptAlgorithm algorithm;
  int keyLength;
  const char* report;     // the report made, or ""
  const char* errorText;  // the handler's error message, or ""
};

class DictionaryTest : public ::testing::TestWithParam<DictCase> {};

TEST_P(DictionaryTest, ReadsAsExpected) {
  const DictCase& c = GetParam();
  ErrorCapture errors;
  HandlerFixture f(c.dictionary);
  // A Standard dictionary with bad entries still yields a handler, one whose isOk() is false. Only
  // a wrong or missing /Filter yields none, as CreateRefusesOtherAndMissingFilters shows.
  ASSERT_NE(f.standard(), nullptr);
  EXPECT_EQ(f.standard()->isOk(), c.ok);
  if (c.ok) {
    EXPECT_EQ(f.handler->getCryptVersion(), c.version);
    EXPECT_EQ(f.handler->getCryptAlgorithm(), c.algorithm);
    EXPECT_EQ(f.handler->getDocumentKeyLength(), c.keyLength);
    EXPECT_EQ(f.handler->getErrorCode(), 0);
    EXPECT_TRUE(errors.empty());
  } else {
    // On a mismatch the first captured report is printed; the test for empty() keeps the message
    // from indexing an empty list.
    EXPECT_EQ(errors.count(c.report), 1) << (errors.empty() ? "" : errors.all()[0].text);
    EXPECT_EQ(f.handler->getErrorCode(), -1);
    EXPECT_EQ(utf16Text(f.handler->getErrorMessage()), c.errorText);
    EXPECT_FALSE(f.check("x", "x"));
  }
}

const char* badInfoText =
    "The security information of the document was wrong or you have no permission to open the document.";
// Ninety-six digits make 48 bytes, the size of /O and /U in revisions 5 and 6: a 32-byte hash, 8
// bytes of validation salt and 8 bytes of key salt.
const std::string o48 = "<" + std::string(96, '1') + ">";
const std::string u48 = "<" + std::string(96, '2') + ">";
// Serves as both /OE and /UE, the 32-byte encrypted file keys that AES-256 dictionaries carry.
const std::string e32 = "<" + std::string(64, '3') + ">";
// Stops right after /CFM, inside three open dictionaries. A case appends the method name and any
// further entries, then ">> >> >>" to close the filter, /CF and the encryption dictionary.
const std::string cf = " /StmF /F /StrF /F /CF << /F << /CFM ";

// The dictionary's /Length counts bits: 96 gives 12 bytes, 256 would give 32 and is cut to 16, and
// version 1 without a length gives 5. AESV3 gives 32 bytes even where its filter says 16. A /U of
// 16 bytes passes in revision 3, where only the first 16 bytes are significant, but fails in
// revision 2, which uses all 32. A version 4 dictionary with a /V2 filter is reported as version
// 2, that is, plain RC4.
INSTANTIATE_TEST_SUITE_P(
    Cases, DictionaryTest,
    ::testing::Values(
        DictCase{"Rc4Forty", "<< /Filter /Standard /V 1 /R 2 /P -4 /O " + o32 + " /U " + u32 + " >>", true, 1,
                 cryptRC4, 5, "", ""},
        DictCase{"Rc4LengthInBits",
                 "<< /Filter /Standard /V 2 /R 3 /Length 96 /P -4 /O " + o32 + " /U " + u32 + " >>", true, 2,
                 cryptRC4, 12, "", ""},
        DictCase{"Rc4LengthTooLong",
                 "<< /Filter /Standard /V 2 /R 3 /Length 256 /P -4 /O " + o32 + " /U " + u32 + " >>", true, 2,
                 cryptRC4, 16, "", ""},
        DictCase{"V2CryptFilter",
                 "<< /Filter /Standard /V 4 /R 4 /Length 128 /P -4 /O " + o32 + " /U " + u32 + cf +
                     "/V2 /Length 16 >> >> >>",
                 true, 2, cryptRC4, 16, "", ""},
        DictCase{"ShortUserKeyOfRevision3",
                 "<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 /O " + o32 + " /U <" +
                     std::string(32, '2') + "> >>",
                 true, 2, cryptRC4, 16, "", ""},
        DictCase{"AesV3",
                 "<< /Filter /Standard /V 5 /R 6 /P -4 /O " + o48 + " /U " + u48 + " /OE " + e32 + " /UE " +
                     e32 + cf + "/AESV3 /Length 16 >> >> >>",
                 true, 5, cryptAES256, 32, "", ""},
        DictCase{"MissingP", "<< /Filter /Standard /V 1 /R 2 /O " + o32 + " /U " + u32 + " >>", false, 0,
                 cryptRC4, 0, "Weird encryption info", badInfoText},
        DictCase{"StringR", "<< /Filter /Standard /V 1 /R (2) /P -4 /O " + o32 + " /U " + u32 + " >>", false,
                 0, cryptRC4, 0, "Weird encryption info", badInfoText},
        DictCase{"ShortOwnerKey", "<< /Filter /Standard /V 1 /R 2 /P -4 /O <1111> /U " + u32 + " >>", false,
                 0, cryptRC4, 0, "Invalid encryption key length", badInfoText},
        DictCase{"ShortUserKeyOfRevision2",
                 "<< /Filter /Standard /V 1 /R 2 /P -4 /O " + o32 + " /U <" + std::string(32, '2') + "> >>",
                 false, 0, cryptRC4, 0, "Invalid encryption key length", badInfoText},
        DictCase{"MissingUE",
                 "<< /Filter /Standard /V 5 /R 6 /P -4 /O " + o48 + " /U " + u48 + " /OE " + e32 + cf +
                     "/AESV3 >> >> >>",
                 false, 0, cryptRC4, 0, "Invalid encryption key length", badInfoText},
        DictCase{"AesV3OfRevision4",
                 "<< /Filter /Standard /V 4 /R 4 /P -4 /O " + o32 + " /U " + u32 + cf + "/AESV3 >> >> >>",
                 false, 0, cryptRC4, 0, "Invalid encryption key length", badInfoText},
        DictCase{"UnknownCryptMethod",
                 "<< /Filter /Standard /V 4 /R 4 /P -4 /O " + o32 + " /U " + u32 + cf + "/None >> >> >>",
                 false, 0, cryptRC4, 0, "Unsupported version/revision (4/4) of Standard security handler",
                 "Unsupported version/revision(4/4) of the standard security."},
        DictCase{"Version3", "<< /Filter /Standard /V 3 /R 3 /P -4 /O " + o32 + " /U " + u32 + " >>", false,
                 0, cryptRC4, 0, "Unsupported version/revision (3/3) of Standard security handler",
                 "Unsupported version/revision(3/3) of the standard security."}),
    [](const ::testing::TestParamInfo<DictCase>& info) { return info.param.name; });

TEST(StandardSecurityHandlerTest, CreateRefusesOtherAndMissingFilters) {
  ErrorCapture errors;
  struct {
    const char* dict;
    const char* report;
  } cases[] = {{"<< /Filter /Adobe.PubSec /V 4 >>", "Couldn't find the 'Adobe.PubSec' security handler"},
               {"<< /V 4 >>", "Missing or invalid 'Filter' entry in encryption dictionary"},
               {"<< /Filter (Standard) >>", "Missing or invalid 'Filter' entry in encryption dictionary"}};
  for (const auto& c : cases) {
    // Two cases expect the same report, so without clearing, the later one would count 2 instead
    // of 1.
    errors.clear();
    HandlerFixture f(c.dict);
    EXPECT_EQ(f.handler, nullptr) << c.dict;
    EXPECT_EQ(errors.count(c.report), 1) << c.dict;
  }
}

TEST(StandardSecurityHandlerTest, NamesAndSubFilter) {
  HandlerFixture f("<< /Filter /Standard /SubFilter /Sub /V 1 /R 2 /P -4 /O " + o32 + " /U " + u32 + " >>");
  EXPECT_STREQ(f.handler->getFilterName()->data, "Standard");
  ASSERT_NE(f.handler->getSubFilter(), nullptr);
  EXPECT_STREQ(f.handler->getSubFilter()->data, "Sub");
  EXPECT_EQ(utf16Text(f.handler->getDisplayName()), "Standard Security(Password Security)");
  // utf16Text skips the mark unchecked, so its presence needs this separate test.
  EXPECT_TRUE(f.handler->getDisplayName()->startsWithUtf16Mark());
}

// The standard's bits are 4 for printing, 8 for modifying, 0x10 for copying and 0x20 for
// annotating. -4 ends in the byte FC and has all four set; -64 ends in C0 and has none of them.
// The fourth case sets 0x100 without 0x20 and must still refuse form filling.
TEST(StandardSecurityHandlerTest, PermissionBits) {
  struct {
    int p;
    bool print, modify, copy, annotate;
  } cases[] = {{-4, true, true, true, true},
               {-64, false, false, false, false},
               {4 | 0x20, true, false, false, true},
               {8 | 0x10 | 0x100, false, true, true, false},
               {0x20 & ~0x100, false, false, false, true}};
  for (const auto& c : cases) {
    HandlerFixture f("<< /Filter /Standard /V 1 /R 2 /P " + std::to_string(c.p) + " /O " + o32 + " /U " +
                     u32 + " >>");
    EXPECT_EQ(f.handler->getPermissions(), c.p);
    EXPECT_EQ(f.handler->canPrint(), c.print);
    EXPECT_EQ(f.handler->canPrintRequest(nullptr), c.print);
    EXPECT_EQ(f.handler->canPrintRequestShort(nullptr), c.print);
    EXPECT_EQ(f.handler->canModify(), c.modify);
    EXPECT_EQ(f.handler->canCopy(), c.copy);
    EXPECT_EQ(f.handler->canAnnotate(), c.annotate);
    // Filling forms follows the annotation bit, whatever bit 0x100 says.
    EXPECT_EQ(f.handler->canFillForms(), c.annotate);
  }
}

TEST(StandardSecurityHandlerTest, MetadataFlagFollowsTheDictionary) {
  // Vector 3 says /EncryptMetadata false. Vector 2 has no such entry, and the flag then defaults
  // to true.
  HandlerFixture clear(securityVectors()[3].dictionary);
  EXPECT_FALSE(clear.handler->isMetadataEncrypted());
  HandlerFixture normal(securityVectors()[2].dictionary);
  EXPECT_TRUE(normal.handler->isMetadataEncrypted());
}

TEST(StandardSecurityHandlerTest, NewerRevisionsReadAtMost127BytesOfAPassword) {
  // The R6 owner password followed by more bytes than a password can have: only a password
  // that differs within the first 127 bytes is another password.
  std::string owner = securityVectors()[6].ownerPassword;
  // The owner password has 38 bytes, so 89 times 'p' brings it to exactly 127, and tooLong has
  // 130. The third hash takes 126 bytes of the same text: it must differ, which shows that byte
  // 127 still counts.
  std::string longer = owner + std::string(127 - owner.size(), 'p');
  uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t a[32], b[32], c[32];
  std::string tooLong = longer + "qqq";
  StandardSecurityHandler::hashPassword(6, (const uint8_t*)longer.data(), (int)longer.size(), salt, nullptr,
                                        a);
  StandardSecurityHandler::hashPassword(6, (const uint8_t*)tooLong.data(), (int)tooLong.size(), salt, nullptr,
                                        b);
  StandardSecurityHandler::hashPassword(6, (const uint8_t*)longer.data(), 126, salt, nullptr, c);
  EXPECT_EQ(securityHex(a, 32), securityHex(b, 32));
  EXPECT_NE(securityHex(a, 32), securityHex(c, 32));
}

// Test-side writer of revision 2 and 3 dictionaries (the standard's algorithms 2, 3, 4 and
// 5 over the encoding library's MD5 and RC4), so that passwords of every length are
// covered: what is encrypted here with the handler's pad must open with the same passwords.
std::string md5Of(const std::string& data) {
  Md5Context md5;
  QzEncMd5Init(&md5);
  QzEncMd5Update(&md5, (const uint8_t*)data.data(), (unsigned)data.size());
  uint8_t digest[16];
  QzEncMd5Final(digest, &md5);
  return std::string((const char*)digest, 16);
}

// Each call sets up a fresh state, so every pass starts its key stream from the beginning, as the
// repeated passes of revision 3 require.
std::string rc4With(const std::string& key, const std::string& data) {
  Rc4State rc4;
  QzEncRc4Init(&rc4, (const uint8_t*)key.data(), (int)key.size());
  std::string out = data;
  QzEncRc4Crypt(&rc4, (uint8_t*)&out[0], (const uint8_t*)data.data(), (int)data.size());
  return out;
}

// The result has 32 bytes for every password: "a" is followed by the first 31 pad bytes, an empty
// password gives the pad itself, and one of 32 bytes or more gets no padding and loses what is
// beyond 32.
std::string padded(const std::string& password) {
  std::string pad((const char*)StandardSecurityHandler::passwordPad, 32);
  return (password + pad).substr(0, 32);
}

// The order of the steps is fixed: /O comes from the passwords alone, the file key hashes /O, and
// /U is encrypted with the file key. The key goes out through fileKey in hexadecimal, ready to
// compare with HandlerFixture::key().
std::string writeDictionary(int revision, const std::string& user, const std::string& owner, int p,
                            std::string* fileKey) {
  size_t n = revision == 2 ? 5 : 16;
  // Without an owner password the user password takes its place, as the standard prescribes.
  std::string ownerKey = md5Of(padded(owner.empty() ? user : owner));
  if (revision == 3) {
    for (int i = 0; i < 50; ++i) ownerKey = md5Of(ownerKey.substr(0, n));
  }
  ownerKey.resize(n);
  std::string o = rc4With(ownerKey, padded(user));
  if (revision == 3) {
    // After the first pass with the plain key come 19 more, each with every key byte XORed with
    // the round number. A reader has to undo them from round 19 down to the plain key.
    for (int round = 1; round <= 19; ++round) {
      std::string k = ownerKey;
      for (char& c : k) c = (char)(c ^ round);
      o = rc4With(k, o);
    }
  }
  // Cuts off the angle brackets: 32 digits remain and give the 16 bytes of the identifier.
  std::string id = securityBytes(std::string(securityVectorId()).substr(1, 32));
  std::string pBytes;
  // Low byte first, through unsigned so that negative values shift predictably: -3904 is FFFFF0C0
  // and gives C0 F0 FF FF.
  for (int i = 0; i < 4; ++i) pBytes += (char)(((unsigned)p >> (8 * i)) & 0xFF);
  std::string key = md5Of(padded(user) + o + pBytes + id);
  if (revision == 3) {
    // Only the first n bytes of each digest go into the next round; for revision 3 that is the
    // whole digest.
    for (int i = 0; i < 50; ++i) key = md5Of(key.substr(0, n));
  }
  key.resize(n);
  std::string u;
  if (revision == 2) {
    u = rc4With(key, padded(""));
  } else {
    // Revision 3 encrypts a 16-byte digest of the pad and the identifier instead of the pad
    // itself, with the same 20 passes as /O.
    u = rc4With(key, md5Of(padded("") + id));
    for (int round = 1; round <= 19; ++round) {
      std::string k = key;
      for (char& c : k) c = (char)(c ^ round);
      u = rc4With(k, u);
    }
    // Fills /U up to 32 bytes. The fill is arbitrary, so the passwords open the document only if
    // the handler compares just the first 16 bytes.
    u += std::string(16, '\x5A');
  }
  *fileKey = securityHex((const unsigned char*)key.data(), (int)key.size());
  // Revision 2 is written as version 1 with 40 bits, revision 3 as version 2 with 128 bits.
  return "<< /Filter /Standard /V " + std::to_string(revision - 1) + " /R " + std::to_string(revision) +
         " /Length " + std::to_string(8 * n) + " /P " + std::to_string(p) + " /O " + fixtureHex(o) + " /U " +
         fixtureHex(u) + " >>";
}

TEST(StandardSecurityHandlerTest, WhatIsEncryptedWithThePadOpensWithThePasswords) {
  // The lengths lie around the 32-byte limit: 31 leaves room for one pad byte, 32 for none, and 40
  // is cut.
  const std::string lengths[] = {"", "a", std::string(31, 'b'), std::string(32, 'c'), std::string(40, 'd')};
  for (int revision : {2, 3}) {
    for (const std::string& user : lengths) {
      // The prefix keeps the owner password different from the user password even after both are
      // cut to 32 bytes, so the owner flag shows which of them matched.
      std::string owner = "own" + user;
      std::string key;
      HandlerFixture f(writeDictionary(revision, user, owner, -3904, &key));
      SCOPED_TRACE("revision " + std::to_string(revision) + ", user password of " +
                   std::to_string(user.size()));
      EXPECT_TRUE(f.check(nullptr, user.c_str()));
      EXPECT_EQ(f.key(), key);
      EXPECT_FALSE(f.handler->isOwnerAuthorized());
      EXPECT_TRUE(f.check(owner.c_str(), owner.c_str()));
      EXPECT_TRUE(f.handler->isOwnerAuthorized());
      EXPECT_EQ(f.key(), key);
      // A check without data opens only the document with the empty user password. It comes after
      // the key comparisons because it is a new check on the same handler.
      EXPECT_EQ(f.handler->checkAuthData(nullptr), user.empty());
      // Passwords are cut to 32 bytes.
      if (user.size() > 32) {
        EXPECT_TRUE(f.check(nullptr, user.substr(0, 32).c_str()));
      }
    }
  }
}

}  // namespace
