#pragma once
#include <cstdint>

#include "engine/core/stream/FilterStream.h"
#include "engine/core/crypto/QzEncLib.h"
#include "engine/core/crypto/Rc4.h"

class PdfDict;

// The cipher of a document's strings and streams.
enum CryptAlgorithm {
  cryptRC4 = 0,     // 40 to 128-bit RC4
  cryptAES128 = 1,  // AES-128 in CBC mode, the IV in front of the data
  cryptAES256 = 2   // AES-256 in CBC mode, the IV in front of the data
};

// A document's file key with its cipher: the one value that decrypts its strings and streams.
// The bytes past length are zero.
struct DecryptKey {
  unsigned char bytes[32];
  int length;  // 0 to 32
  CryptAlgorithm algorithm;

  DecryptKey();  // no key
  // Copies the key, its length cut to 0..32.
  DecryptKey(const unsigned char* key, int length, CryptAlgorithm algorithm);
};

// Decrypts the data of one object of an encrypted document: a stream's raw bytes (below its
// decoding filters) or a string's bytes. The key of the object is derived from the file key
// and the object's number and generation at construction. The data is decrypted in pieces of
// 4096 bytes, a multiple of the AES block, so only the piece that reaches the end of the data
// ever has padding to remove.
class DecryptStream : public FilterStream {
public:
  static const int bufferSize = 4096;

  // Takes the source over; copies the key.
  DecryptStream(Stream* source, const DecryptKey& fileKey, int objNum, int objGen);
  ~DecryptStream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  // Decryption cannot be expressed as a PostScript filter: callers decode the data themselves.
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;

  // Decrypts the next piece of the source into the buffer; false at the end of the data.
  bool fillBuffer();

  // The key that the data of object (objNum, objGen) is encrypted with: objectKey receives
  // up to 32 bytes; answers how many of them are the key.
  static int makeObjectKey(const DecryptKey& fileKey, int objNum, int objGen, unsigned char* objectKey);

  // Streams that an encrypted document stores in the clear although the document is
  // encrypted: cross-reference streams, the metadata stream when the document says its
  // metadata is not encrypted, and streams whose first filter is the identity crypt filter.
  // recursion is the depth of the fetch that reads the dictionary's entries.
  static bool isStoredInClear(PdfDict* dict, bool encryptMetadata, int recursion);

  // The key and object the data is decrypted with: a writer whose key for its output object is
  // the same may copy the encrypted bytes as they are.
  const DecryptKey& getFileKey() const { return fileKey; }
  int getObjNum() const { return objNum; }
  int getObjGen() const { return objGen; }

private:
  DecryptKey fileKey;
  int objNum;
  int objGen;
  unsigned char objectKey[32];
  int objectKeyLength;

  Rc4BufferState rc4;
  AesContext* aes;  // made at reset
  bool sourceAtEnd;

  unsigned char buffer[bufferSize];
  int bufferPos;
  int bufferEnd;

  bool startAes();
  int readSource(unsigned char* into, int n);
};
