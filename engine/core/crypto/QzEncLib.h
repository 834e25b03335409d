// QzEncLib: the program's own library of encodings, digests and ciphers, shared by the
// engine and the application. Free functions over caller-owned contexts; results that
// the library allocates come from malloc and are released by the caller with free.
// Nothing here reports through the engine's error reporter; only an invalid allocation
// size or exhausted memory ends the process.
#pragma once

#include <cstdint>

// ---- Memory ---------------------------------------------------------------------------

// size < 0 is fatal ("Invalid memory allocation size"); 0 gives null; failure is fatal
// ("Out of memory").
void* QzEncAlloc(int size);

// ---- MD5 (streaming) ------------------------------------------------------------------

struct Md5Context {
  uint32_t state[4];  // chaining words
  uint32_t blocks;    // 64-byte blocks already compressed
  uint8_t buffer[64];
  int fill;  // bytes in buffer, 0 to 64; a full buffer is compressed lazily
};

void QzEncMd5Init(Md5Context* context);
// A null data pointer only compresses a full buffer left from before.
void QzEncMd5Update(Md5Context* context, const uint8_t* data, unsigned length);
void QzEncMd5Final(uint8_t* digest, Md5Context* context);

// ---- RC4 ------------------------------------------------------------------------------

struct Rc4State {
  int x;
  int y;
  uint8_t s[256];
};

// keyLength outside 1..256 is clamped into that range.
void QzEncRc4Init(Rc4State* state, const uint8_t* key, int keyLength);
// output may be input; a negative count does nothing.
void QzEncRc4Crypt(Rc4State* state, uint8_t* output, const uint8_t* input, int count);

// ---- Base64 ---------------------------------------------------------------------------

// New NUL-terminated text, standard alphabet with "=" padding and no line breaks.
// A negative length or a text that would not fit an int is fatal.
char* QzEncBase64Encode(const uint8_t* data, int length);
// Decodes every symbol of the text, skipping everything outside the alphabet; bytes
// beyond capacity are dropped. Returns the number of bytes written.
int QzEncBase64DecodeInto(const char* text, uint8_t* output, int capacity);
// New zero-filled buffer holding the decoded bytes and at least one zero byte after
// them; the count goes to *outLength.
uint8_t* QzEncBase64Decode(const char* text, int* outLength);

// ---- Hexadecimal text -----------------------------------------------------------------

// New NUL-terminated text of 2 * length upper-case digits. A length with bit 0x40000000
// set (or a negative length) is fatal.
char* QzEncHexEncode(const uint8_t* data, int length);
// New buffer of exactly the decoded bytes, or null. *outLength: the byte count; 0 when
// the text holds no digits; -1 for a character that is neither a digit nor white space;
// -2 for an odd number of digits. Leading white space and a "0x" prefix are skipped.
uint8_t* QzEncHexDecode(const char* text, int* outLength);

// ---- Digests and keys -----------------------------------------------------------------

// 16-byte key from a text: MD5 over the text's first 32 bytes (a shorter text is filled
// up from the library's key-derivation pad), then 50 MD5 passes over the key.
void QzEncDeriveKey(const char* text, int length, uint8_t* key);
// MD5 of the data, then 5 more MD5 passes over the 16-byte digest.
void QzEncMd5Rounds5(const uint8_t* data, int length, uint8_t* digest);
// 16 random bytes from the system's cryptographic source. Returns 0.
int QzEncRandomBytes(uint8_t* output);
// 32 upper-case hexadecimal digits of 16 random bytes and a NUL (33 bytes). Returns 0.
int QzEncRandomHex32(char* output);

// ---- AES (FIPS-197), ECB and CBC ------------------------------------------------------

enum { QZENC_AES_ECB = 0, QZENC_AES_CBC = 1 };
enum { QZENC_AES_ENCRYPT = 0, QZENC_AES_DECRYPT = 1 };
enum { QZENC_AES_KEY128 = 0, QZENC_AES_KEY192 = 1, QZENC_AES_KEY256 = 2 };

struct AesContext {
  int busy;                // 1 while being set up or after a failed set-up; 0 when usable
  int mode;                // QZENC_AES_ECB or QZENC_AES_CBC
  int direction;           // QZENC_AES_ENCRYPT or QZENC_AES_DECRYPT
  uint8_t iv[16];          // chaining vector
  int rounds;              // 10, 12 or 14
  uint32_t roundKeys[60];  // up to 15 round keys; for decryption those of the equivalent inverse cipher
};

// Returns 0; -1 bad mode, -2 bad direction, -3 bad key size code, -4 null key. A failed
// set-up leaves the context busy, so every later operation on it answers -5. A null iv
// means zeros.
int QzEncAesInit(AesContext* context, int mode, int direction, const uint8_t* key, int keySizeCode,
                 const uint8_t* iv);

// Whole blocks only (a trailing partial block is ignored); returns their byte count.
// In CBC mode the last cipher block becomes the context's chaining vector, so a long
// text may be processed in several calls. Output may be input.
// Codes: -5 context busy, -6 wrong direction, 0 null input or length <= 0.
int QzEncAesCbcEncrypt(AesContext* context, const uint8_t* input, int length, uint8_t* output);
int QzEncAesCbcDecrypt(AesContext* context, const uint8_t* input, int length, uint8_t* output);

// PKCS#7: pads with n bytes of value n (1 to 16) and encrypts; output needs room for
// (length / 16) * 16 + 16 bytes, which is returned. The context's chaining vector is
// used but not changed. Codes: -5 busy or a decrypting context; 0 for a negative length
// or a positive length with null input (length 0 encrypts one whole padding block).
int QzEncAesEncryptBuffer(AesContext* context, const uint8_t* input, int length, uint8_t* output);

// Decrypts and removes the padding; returns length minus the pad count. The context's
// chaining vector is used but not changed; output may be input. CBC needs a pad count of
// 1 to 16; ECB accepts 0 to 16, where 0 keeps the whole last block.
// Codes: -5, -6 and 0 as above; -7 when length is not a multiple of 16 or the padding is
// wrong. On wrong padding every block but the last is still decrypted into output: its
// first length - 16 bytes are good plaintext that a caller may keep.
int QzEncAesDecryptBuffer(AesContext* context, const uint8_t* input, int length, uint8_t* output);

// One-shot AES-128 ECB decryption with padding removal: a new buffer (null for a length
// <= 0) and in *outLength the decrypted length or a negative code as above. The buffer
// has one spare byte after the data.
uint8_t* QzEncAes128DecryptBuffer(const uint8_t* key, const uint8_t* data, int length, int* outLength);
// Base64 text of AES-128 ECB ciphertext to a new NUL-terminated text. Whatever fails
// (nothing decodes, wrong length, wrong padding) gives a new empty text, never garbage.
char* QzEncBase64AesDecrypt(const uint8_t* key, const char* text);

// Internal steps of the AES operations.
void QzEncAesExpandKey(AesContext* context, const uint8_t* key, int keyWords);
void QzEncAesInvertKey(AesContext* context);
void QzEncAesEncryptBlock(const AesContext* context, const uint8_t* input, uint8_t* output);
void QzEncAesDecryptBlock(const AesContext* context, const uint8_t* input, uint8_t* output);

// ---- File digests ---------------------------------------------------------------------

// 0 with the 32 upper-case hexadecimal digits of QzEncMd5Rounds5 over the whole file and
// a NUL in output (33 bytes); -1 when the file cannot be opened for reading; -2 when its
// size is 0 or cannot be told. Output is untouched on failure.
int QzEncFileDigest(const wchar_t* path, char* output);
// True when the file's base name without its extension is exactly its digest text.
bool QzEncCheckFileDigestName(const wchar_t* path);
