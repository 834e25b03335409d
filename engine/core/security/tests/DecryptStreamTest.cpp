// The decrypting filter: object keys, RC4 and AES data of every length around the piece and
// block boundaries, padding that is only looked for at the very end, and streams stored in
// the clear.
#include "engine/core/security/DecryptStream.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/crypto/Md5.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/security/tests/EncryptedFixture.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// File keys of 16, 5 and 32 bytes. The 16-byte one serves both RC4 and AES-128, so those two
// ciphers can be compared under one key.
const std::string key16 = securityBytes("52e5841f9f225b165f44294a7dc0c142");
const std::string key5 = securityBytes("f952a79d8b");
const std::string key32 = securityBytes("6b053753b52f7830d87ddc5e6e4570c191005d3a3047b5c97abceafd4ada9f4c");

std::string asString(const Bytes& b) { return std::string(b.begin(), b.end()); }

DecryptKey keyOf(const std::string& fileKey, CryptAlgorithm algorithm) {
  return DecryptKey((const unsigned char*)fileKey.data(), (int)fileKey.size(), algorithm);
}

// The default object number 7 and generation 0 match the ones the tests below pass to
// fixtureEncrypt. Both go into the RC4 and AES-128 object keys, so changing them on one side alone
// makes the data decrypt to other bytes.
std::unique_ptr<DecryptStream> decrypter(const std::string& data, const std::string& fileKey,
                                         CryptAlgorithm algorithm, int num = 7, int gen = 0) {
  return std::make_unique<DecryptStream>(makeMemStream(toBytes(data)), keyOf(fileKey, algorithm), num, gen);
}

// Builds a new stream for each call, so no cipher state carries over from one call to the next.
// The chunk size goes to readAll, where 0 reads byte by byte.
std::string decrypt(const std::string& data, const std::string& fileKey, CryptAlgorithm algorithm,
                    int chunk = 4096) {
  auto stream = decrypter(data, fileKey, algorithm);
  return asString(readAll(stream.get(), chunk));
}

// The AES-CBC encryption of whole blocks without any padding (the IV in front).
std::string aesWithoutPadding(const std::string& key, const std::string& plain, const std::string& iv) {
  // The plain text must be a multiple of 16 bytes long, since nothing here fills up a last block.
  // The key is used as it is, so callers pass the object key, not the file key. A key of 32 bytes
  // selects AES-256 and other sizes are taken as AES-128.
  AesContext aes;
  QzEncAesInit(&aes, QZENC_AES_CBC, QZENC_AES_ENCRYPT, (const uint8_t*)key.data(),
               key.size() == 32 ? QZENC_AES_KEY256 : QZENC_AES_KEY128, (const uint8_t*)iv.data());
  std::string out(plain.size(), '\0');
  QzEncAesCbcEncrypt(&aes, (const uint8_t*)plain.data(), (int)plain.size(), (uint8_t*)&out[0]);
  return iv + out;
}

TEST(DecryptStreamTest, ObjectKeyHashesFileKeyThenNumberAndGenerationLowBytesFirst) {
  unsigned char objectKey[32];
  int n = DecryptStream::makeObjectKey(keyOf(key16, cryptRC4), 1, 2, objectKey);
  // Object number 1 gives the three bytes 01 00 00 and generation 2 gives 02 00. The explicit
  // length 5 is needed because the literal contains zero bytes, at which a plain C string would
  // end.
  std::string message = key16 + std::string("\x01\x00\x00\x02\x00", 5);
  uint8_t digest[16];
  md5Digest((const uint8_t*)message.data(), (int)message.size(), digest);
  EXPECT_EQ(n, 16);
  EXPECT_EQ(securityHex(objectKey, 16), securityHex(digest, 16));
}

// The RC4 and AES-128 object key is as long as the file key plus 5 bytes, but at most 16: 5 + 5 =
// 10, while 16 + 5 = 21 is cut to 16. AES-256 keeps the full 32 bytes.
TEST(DecryptStreamTest, ObjectKeyLengthsByAlgorithm) {
  struct Case {
    std::string fileKey;
    CryptAlgorithm algorithm;
    int expected;
  } cases[] = {
      {key5, cryptRC4, 10}, {key16, cryptRC4, 16}, {key16, cryptAES128, 16}, {key32, cryptAES256, 32}};
  for (const Case& c : cases) {
    unsigned char objectKey[32];
    // The bytes 12 34 56 and 78 90 all differ and none is zero, so a swapped or dropped byte of
    // the number or generation changes the key.
    int n = DecryptStream::makeObjectKey(keyOf(c.fileKey, c.algorithm), 0x123456, 0x7890, objectKey);
    ASSERT_EQ(n, c.expected);
    int cipher = c.algorithm == cryptRC4      ? fixtureRc4
                 : c.algorithm == cryptAES128 ? fixtureAes128
                                              : fixtureAes256;
    std::string expected = fixtureObjectKey(c.fileKey, cipher, 0x123456, 0x7890);
    // Two hex digits stand for one byte, so cutting the expected text to 2 * n digits compares the
    // first n bytes, for example 20 digits for the 10-byte key.
    EXPECT_EQ(securityHex(objectKey, n),
              securityHex((const unsigned char*)expected.data(), (int)expected.size()).substr(0, 2 * n));
  }
}

// Lengths around the 4096-byte pieces and the 16-byte AES blocks.
const int lengths[] = {0, 1, 15, 16, 17, 4079, 4080, 4095, 4096, 4097, 8192, 10000};

TEST(DecryptStreamTest, DecryptsEveryLengthWithEachCipher) {
  struct Case {
    std::string fileKey;
    CryptAlgorithm algorithm;
    int cipher;
  } cases[] = {{key5, cryptRC4, fixtureRc4},
               {key16, cryptRC4, fixtureRc4},
               {key16, cryptAES128, fixtureAes128},
               {key32, cryptAES256, fixtureAes256}};
  for (const Case& c : cases) {
    // With AES the padding shifts the interesting lengths. 4080 bytes gain a whole block of
    // padding and fill one 4096-byte piece exactly, while 4096 bytes grow to 4112, so that the
    // second piece holds nothing but padding.
    for (int length : lengths) {
      Bytes plain = sampleData(length, (unsigned)length + 3);
      std::string data = fixtureEncrypt(c.fileKey, c.cipher, 7, 0, asString(plain));
      SCOPED_TRACE("algorithm " + std::to_string(c.algorithm) + ", length " + std::to_string(length));
      EXPECT_EQ(decrypt(data, c.fileKey, c.algorithm), asString(plain));
      EXPECT_EQ(decrypt(data, c.fileKey, c.algorithm, 0), asString(plain));  // byte by byte
      // 1000 does not divide 4096, so reads straddle the piece boundaries.
      EXPECT_EQ(decrypt(data, c.fileKey, c.algorithm, 1000), asString(plain));
    }
  }
}

TEST(DecryptStreamTest, ResetRestartsAndCloneReadsTheSame) {
  std::string plain = asString(sampleData(9000, 5));
  for (CryptAlgorithm algorithm : {cryptRC4, cryptAES128}) {
    std::string data = fixtureEncrypt(key16, algorithm == cryptRC4 ? fixtureRc4 : fixtureAes128, 7, 0, plain);
    auto stream = decrypter(data, key16, algorithm);
    stream->reset();
    EXPECT_EQ(stream->peekChar(), (unsigned char)plain[0]);
    EXPECT_EQ(stream->readChar(), (unsigned char)plain[0]);
    // One byte has already been consumed here, yet the whole plain text is expected, so reading
    // must begin again from the IV or the start of the key stream. The clone below is taken from a
    // stream that was read to its end and must also give everything.
    EXPECT_EQ(asString(readAll(stream.get())), plain);
    std::unique_ptr<Stream> copy(stream->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(asString(readAll(copy.get())), plain);
    EXPECT_EQ(copy->getStreamKind(), streamKindOther);
    EXPECT_EQ(stream->getFilterText(2, ""), nullptr);
  }
}

// RC4 has neither IV nor padding: each byte is XOR-ed with the key stream byte at its own offset.
// The first 4 encrypted bytes therefore decrypt to the first 4 plain bytes, provided the key
// stream starts at its beginning.
TEST(DecryptStreamTest, Rc4StringAndStreamOfOneObjectShareTheKeyStreamFromItsStart) {
  std::string plain = "the same bytes";
  std::string data = fixtureEncrypt(key16, fixtureRc4, 7, 0, plain);
  EXPECT_EQ(decrypt(data, key16, cryptRC4), plain);
  // A second, shorter read starts the key stream again.
  EXPECT_EQ(decrypt(data.substr(0, 4), key16, cryptRC4), plain.substr(0, 4));
}

// The first 16 bytes are taken as the IV. Of the 20 bytes, 4 are left, which is less than one
// block, so there is nothing to decrypt and the stream is empty rather than an error.
TEST(DecryptStreamTest, AesDataShorterThanABlockAfterTheIvIsEmpty) {
  std::string iv = "0123456789abcdef";
  EXPECT_EQ(decrypt(iv + "abcd", key16, cryptAES128), "");   // 20 bytes
  EXPECT_EQ(decrypt("0123456789", key16, cryptAES128), "");  // not even an IV
  EXPECT_EQ(decrypt("", key32, cryptAES256), "");
}

TEST(DecryptStreamTest, AesPaddingIsRemovedOnlyFromTheLastPiece) {
  // 16 + 4096 + 32 bytes: the first piece ends in a byte 01 that would pass as padding.
  std::string plain = asString(sampleData(4096 + 20, 11));
  plain[4095] = '\x01';
  std::string data = fixtureEncrypt(key16, fixtureAes128, 7, 0, plain);
  // 4116 plain bytes get 12 bytes of padding, which makes 4128 = 4096 + 32. Byte 4095 is thus the
  // last of the first piece, and looking for padding there would lose it.
  ASSERT_EQ(data.size(), 16u + 4096u + 32u);
  EXPECT_EQ(decrypt(data, key16, cryptAES128), plain);
}

TEST(DecryptStreamTest, AesBytesAfterTheLastWholeBlockAreDropped) {
  std::string plain = asString(sampleData(30, 2));
  // The 30 bytes are padded to 32, and the IV brings the data to 48 bytes before the three extra
  // ones. Padding has to be looked for in the last whole block, not at the raw end of the data.
  std::string data = fixtureEncrypt(key16, fixtureAes128, 7, 0, plain) + "xyz";
  EXPECT_EQ(decrypt(data, key16, cryptAES128), plain);
}

// Data whose last block does not end in valid padding keeps every decrypted byte: nothing of
// the pieces before is dropped, and neither is the last block.
TEST(DecryptStreamTest, InvalidAesPaddingKeepsTheDecryptedData) {
  std::string iv = "fedcba9876543210";
  // aesWithoutPadding encrypts directly under the key it is given, so the key of object 7 is
  // derived here to match the one the stream makes for itself.
  std::string objectKey = fixtureObjectKey(key16, fixtureAes128, 7, 0);
  for (int length : {16, 4096, 4096 + 48, 10000 - 10000 % 16}) {
    // Padding of a 16-byte block has a length from 1 to 16. 00, 11 (17) and FF lie outside that
    // range, while 05 lies inside it and is refused because of the bytes before it.
    for (char last : {'\x00', '\x11', '\xFF', '\x05'}) {
      std::string plain = asString(sampleData(length, (unsigned)length));
      plain[length - 1] = last;  // 05 after bytes that are not 05 is not valid padding either
      if (last == '\x05') plain[length - 2] = '\x04';
      std::string data = aesWithoutPadding(objectKey, plain, iv);
      SCOPED_TRACE("length " + std::to_string(length) + ", last byte " + std::to_string((unsigned char)last));
      EXPECT_EQ(decrypt(data, key16, cryptAES128), plain);
    }
  }
}

// An empty plain text is still padded, with 16 bytes, so the data is the IV and one block. The end
// must show at the very first peek, before any byte has been handed out.
TEST(DecryptStreamTest, ABlockOfPaddingOnlyDecryptsToNothing) {
  std::string data = fixtureEncrypt(key32, fixtureAes256, 7, 0, "");
  ASSERT_EQ(data.size(), 32u);
  auto stream = decrypter(data, key32, cryptAES256);
  stream->reset();
  EXPECT_EQ(stream->peekChar(), -1);
  EXPECT_EQ(stream->readChar(), -1);
}

// Data of another object (another key) decrypts to other bytes, without failing.
TEST(DecryptStreamTest, AnotherObjectsKeyGivesOtherBytes) {
  std::string plain = asString(sampleData(5000, 9));
  std::string data = fixtureEncrypt(key16, fixtureAes128, 7, 0, plain);
  auto other = decrypter(data, key16, cryptAES128, 8, 0);
  std::string got = asString(readAll(other.get()));
  EXPECT_NE(got, plain);
  // The 5000 bytes are padded to 5008. Under the wrong key the last block may end in valid padding
  // by chance, which would take off up to 16 bytes, so the size is checked as a range.
  EXPECT_GE(got.size(), plain.size() - 16);
  EXPECT_LE(got.size(), plain.size() + 16);
}

struct ClearCase {
  const char* dict;
  bool encryptMetadata;
  bool clear;
};

class StoredInClearTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(StoredInClearTest, Decides) {
  PdfObject dict = parseFixtureObject(GetParam().dict);
  ASSERT_TRUE(dict.isDict()) << GetParam().dict;
  // A stream counts as stored in the clear when it is a cross-reference stream, when it is
  // metadata and metadata is not encrypted, or when its first filter is Crypt with the name
  // Identity.
  EXPECT_EQ(DecryptStream::isStoredInClear(dict.getDict(), GetParam().encryptMetadata, 0), GetParam().clear)
      << GetParam().dict;
  dict.release();
}

// Crypt without parameters counts as Identity, a named filter such as StdCF does not, and a Crypt
// filter behind another filter has no effect here. Turning metadata encryption off leaves the
// image stream encrypted.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredInClearTest,
    ::testing::Values(ClearCase{"<< /Length 5 >>", true, false},
                      ClearCase{"<< /Type /XRef /W [1 2 1] >>", true, true},
                      ClearCase{"<< /Type /Metadata /Subtype /XML >>", true, false},
                      ClearCase{"<< /Type /Metadata /Subtype /XML >>", false, true},
                      ClearCase{"<< /Type /XObject /Subtype /Image >>", false, false},
                      ClearCase{"<< /Filter /Crypt >>", true, true},
                      ClearCase{"<< /Filter [/Crypt /FlateDecode] >>", true, true},
                      ClearCase{"<< /Filter /Crypt /DecodeParms << /Name /Identity >> >>", true, true},
                      ClearCase{"<< /Filter [/Crypt] /DecodeParms [<< /Name /StdCF >>] >>", true, false},
                      ClearCase{"<< /Filter [/FlateDecode /Crypt] >>", true, false}));

}  // namespace
