/*
 * Decrypts the bytes of one encrypted PDF object as a stream filter. The constructor mixes the
 * file key with the object's number and generation into objectKey; reset rewinds the source and
 * starts the cipher, and until then reads answer end of data. The read methods drain one shared
 * buffer, which fillBuffer refills by taking raw bytes through readSource and decrypting them in
 * place. The RC4 state and the AES context carry over from one refill to the next, so data must be
 * read front to back, and going back means another reset.
 */
#include "engine/core/security/DecryptStream.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/crypto/Md5.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"

namespace {

const int aesBlock = 16;

// Keeps a length within the 32 bytes of DecryptKey::bytes: -1 becomes 0 and 40 becomes 32.
int clampKeyLength(int keyLength) {
  if (keyLength < 0) return 0;
  if (keyLength > 32) return 32;
  return keyLength;
}

// The name of the first filter that a stream dictionary names, with its parameters.
bool firstFilterIsIdentityCrypt(PdfDict* dict, int recursion) {
  PdfObject filter, first;
  dict->lookup("Filter", &filter, recursion);
  if (filter.isArray() && filter.getArray()->getLength() > 0) {
    // Parameters pair with filters by position, so entry 0 here belongs with entry 0 of
    // DecodeParms below. An empty array takes the else branch, where the copy is an array and not
    // a name, and the answer is false.
    filter.getArray()->get(0, &first, recursion);
  } else {
    filter.copyTo(&first);
  }
  bool crypt = first.isName("Crypt");
  first.release();
  if (!crypt) {
    filter.release();
    return false;
  }
  PdfObject params, firstParams, name;
  dict->lookup("DecodeParms", &params, recursion);
  if (params.isArray()) {
    if (params.getArray()->getLength() > 0) params.getArray()->get(0, &firstParams, recursion);
  } else {
    params.copyTo(&firstParams);
  }
  if (firstParams.isDict()) firstParams.getDict()->lookup("Name", &name, recursion);
  // A crypt filter without a name is the identity filter.
  bool identity = !name.isName() || name.isName("Identity");
  name.release();
  firstParams.release();
  params.release();
  filter.release();
  return identity;
}

}  // namespace

DecryptKey::DecryptKey() : length(0), algorithm(cryptRC4) { memset(bytes, 0, sizeof(bytes)); }

DecryptKey::DecryptKey(const unsigned char* key, int lengthIn, CryptAlgorithm algorithmIn)
    : length(clampKeyLength(lengthIn)), algorithm(algorithmIn) {
  memset(bytes, 0, sizeof(bytes));
  if (key && length > 0) memcpy(bytes, key, (size_t)length);
}

DecryptStream::DecryptStream(Stream* source, const DecryptKey& fileKeyIn, int objNumIn, int objGenIn)
    : FilterStream(source),
      fileKey(fileKeyIn),
      objNum(objNumIn),
      objGen(objGenIn),
      aes(nullptr),
      sourceAtEnd(true),
      bufferPos(0),
      bufferEnd(0) {
  objectKeyLength = makeObjectKey(fileKey, objNum, objGen, objectKey);
  memset(&rc4, 0, sizeof(rc4));
}

DecryptStream::~DecryptStream() { free(aes); }

int DecryptStream::makeObjectKey(const DecryptKey& fileKey, int objNum, int objGen,
                                 unsigned char* objectKey) {
  // length is a public field, so it is cut again here: message has room for 32 key bytes, 5 bytes
  // of number and generation, and 4 more for AES-128.
  int keyLength = clampKeyLength(fileKey.length);
  memset(objectKey, 0, 32);
  if (fileKey.algorithm == cryptAES256) {
    // The newer revisions use the file key itself for every object.
    memcpy(objectKey, fileKey.bytes, (size_t)keyLength);
    return keyLength;
  }
  uint8_t message[32 + 5 + 4];
  memcpy(message, fileKey.bytes, (size_t)keyLength);
  int n = keyLength;
  // The low three bytes of the number and the low two of the generation follow the key, lowest
  // byte first: object 258, generation 0 appends 02 01 00 00 00.
  message[n++] = (uint8_t)(objNum & 0xFF);
  message[n++] = (uint8_t)((objNum >> 8) & 0xFF);
  message[n++] = (uint8_t)((objNum >> 16) & 0xFF);
  message[n++] = (uint8_t)(objGen & 0xFF);
  message[n++] = (uint8_t)((objGen >> 8) & 0xFF);
  if (fileKey.algorithm == cryptAES128) {
    memcpy(message + n, "sAlT", 4);
    n += 4;
  }
  // The whole digest stays in objectKey: AES-128 always takes 16 bytes of it.
  md5Digest(message, n, objectKey);
  // A 5-byte file key gives a 10-byte object key; from 11 bytes on the result stays at 16, the
  // size of an MD5 digest.
  return keyLength + 5 < 16 ? keyLength + 5 : 16;
}

bool DecryptStream::isStoredInClear(PdfDict* dict, bool encryptMetadata, int recursion) {
  if (!dict) return false;
  PdfObject type;
  dict->lookup("Type", &type, recursion);
  bool clear = type.isName("XRef") || (!encryptMetadata && type.isName("Metadata"));
  type.release();
  return clear || firstFilterIsIdentityCrypt(dict, recursion);
}

Stream* DecryptStream::clone() {
  Stream* copy = source->clone();
  if (!copy) return nullptr;
  // The copy derives the same object key again but shares no cipher state, so it needs its own
  // reset before it yields data.
  return new DecryptStream(copy, fileKey, objNum, objGen);
}

int DecryptStream::getStreamKind() { return streamKindOther; }

void DecryptStream::reset() {
  source->reset();
  bufferPos = bufferEnd = 0;
  sourceAtEnd = false;
  // An RC4 keystream byte depends on its position, so the state must return to its start together
  // with the source.
  if (fileKey.algorithm == cryptRC4) {
    rc4Init(objectKey, objectKeyLength, rc4.s);
    rc4.x = rc4.y = 0;
    return;
  }
  free(aes);
  aes = nullptr;
  // When the IV is incomplete or the context cannot be set up, the stream reads as empty.
  if (!startAes()) sourceAtEnd = true;
}

// Reads the initialisation vector in front of the data and sets up the decryption context.
bool DecryptStream::startAes() {
  uint8_t iv[aesBlock];
  if (readSource(iv, aesBlock) < aesBlock) return false;
  aes = (AesContext*)QzEncAlloc((int)sizeof(AesContext));
  int keySize = fileKey.algorithm == cryptAES256 ? QZENC_AES_KEY256 : QZENC_AES_KEY128;
  // The IV is passed just once; the pieces that follow go through this same context and must
  // therefore be decrypted in order.
  if (QzEncAesInit(aes, QZENC_AES_CBC, QZENC_AES_DECRYPT, objectKey, keySize, iv) != 0) {
    free(aes);
    aes = nullptr;
    return false;
  }
  return true;
}

// Asks again after a short read, so a result below n means that the source has ended or failed.
// startAes and fillBuffer rely on this to recognise the end.
int DecryptStream::readSource(unsigned char* into, int n) {
  int total = 0;
  while (total < n) {
    int got = source->readBlock((char*)into + total, n - total);
    if (got <= 0) break;
    total += got;
  }
  return total;
}

bool DecryptStream::fillBuffer() {
  bufferPos = bufferEnd = 0;
  if (sourceAtEnd) return false;
  int n = readSource(buffer, bufferSize);
  if (n <= 0) {
    sourceAtEnd = true;
    return false;
  }
  if (fileKey.algorithm == cryptRC4) {
    rc4CryptBuffer(&rc4, buffer, buffer, n);
    bufferEnd = n;
    return true;
  }
  if (!aes) {
    sourceAtEnd = true;
    return false;
  }
  // A full piece may also be the final one: with exactly 4096 bytes after the IV, n equals
  // bufferSize and the peek is what shows that padding is due now.
  bool last = n < bufferSize || source->peekChar() < 0;
  // A partial block at the very end cannot be decrypted; it is dropped.
  int whole = n - n % aesBlock;
  if (whole > 0) QzEncAesCbcDecrypt(aes, buffer, whole, buffer);
  if (last) {
    sourceAtEnd = true;
    // Padding is looked for in the last block only. Padding that is not valid leaves that
    // block whole: writers that leave the padding out are read completely, and nothing
    // decrypted before it is ever dropped.
    if (whole > 0) {
      // A last byte of 5 drops five bytes if the four before it are 5 as well; a last byte of 0 or
      // 17 drops none. As pad is at most 16 and whole at least 16, the loop stays inside the
      // buffer.
      int pad = buffer[whole - 1];
      bool valid = pad >= 1 && pad <= aesBlock;
      for (int i = 1; valid && i <= pad; ++i) valid = buffer[whole - i] == pad;
      if (valid) whole -= pad;
    }
  }
  bufferEnd = whole;
  // If the final piece held nothing but padding, whole is 0 and the answer is false, so the
  // readers stop.
  return whole > 0 || !sourceAtEnd;
}

int DecryptStream::readChar() {
  while (bufferPos >= bufferEnd) {
    if (!fillBuffer()) return -1;
  }
  return buffer[bufferPos++];
}

int DecryptStream::peekChar() {
  while (bufferPos >= bufferEnd) {
    if (!fillBuffer()) return -1;
  }
  return buffer[bufferPos];
}

// Copies across refills: with 10 bytes left in the buffer and n at 100, it takes those 10, refills
// and goes on. A result below n means that the data has ended.
int DecryptStream::readBlock(char* out, int n) {
  int count = 0;
  while (count < n) {
    if (bufferPos >= bufferEnd && !fillBuffer()) break;
    int take = bufferEnd - bufferPos;
    if (take > n - count) take = n - count;
    memcpy(out + count, buffer + bufferPos, (size_t)take);
    bufferPos += take;
    count += take;
  }
  return count;
}

ByteString* DecryptStream::getFilterText(int psLevel, const char* indent) { return nullptr; }

bool DecryptStream::isBinaryData(bool last) { return source->isBinaryData(last); }
