#pragma once

class CachedBlockStream;
class Stream;
class XBuffer;
struct DecryptKey;

// Encrypts what a writer puts out with a document's own file key and cipher: strings in
// place, streams into a temporary stream. Object keys are made as the reader makes them.
class XPDEncrypt {
public:
  XPDEncrypt();
  virtual ~XPDEncrypt();

  // bits / 8 is the key length (at most 32); cipher 0 RC4, 1 AES-128, 2 AES-256.
  void setup(int bits, int cipherA);
  // The file key from hexadecimal text; at most its first 32 bytes are used.
  void setFileKey(const char* hex);
  // Encrypts the bytes held in bytes (for the object num, gen) and answers their new length.
  int encryptString(XBuffer* bytes, int num, int gen);
  // Appends the encrypted bytes of source to target and answers the target's length; 0 for
  // an unknown cipher.
  int encryptStream(Stream* source, int num, int gen, CachedBlockStream* target);

  // The key of object (num, gen): answers its length and writes it to key (32 bytes of room).
  int makeObjectKey(int num, int gen, unsigned char* key) const;
  // True when data that key encrypted for the object (sourceNum, sourceGen) is what this
  // encryption makes for the object (num, gen): the same cipher and the same object key.
  bool sameObjectKey(const DecryptKey& key, int sourceNum, int sourceGen, int num, int gen) const;

  int cipher = 0;
  int keyLength = 0;
  unsigned char fileKey[32] = {0};
};
