/*
 * Computes SHA-256, SHA-384 and SHA-512 digests of a message held in memory. Each digest starts
 * from fixed initial words, runs the message's whole blocks through a compress function, then
 * builds the padded end in a zeroed local buffer and compresses that too. The eight words in h are
 * all that passes from one block to the next, so blocks must go through in message order. SHA-384
 * and SHA-512 share one routine and differ in their initial words and in how many words they write
 * out.
 */
#include "engine/core/crypto/Sha2.h"

#include <cstring>

#include "engine/core/crypto/CryptoWords.h"

namespace {

using cryptowords::loadBE32;
using cryptowords::loadBE64;
using cryptowords::rotr32;
using cryptowords::rotr64;
using cryptowords::storeBE32;
using cryptowords::storeBE64;

// Entry i is added in round i, so the order matters as much as the values: a swapped entry still
// runs but the digests are no longer SHA-256.
constexpr uint32_t kK256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint64_t kK512[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

void sha256Compress(uint32_t h[8], const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = loadBE32(block + 4 * i);
  // Each further word depends on four earlier ones, so the schedule must be filled upwards. Word
  // 16, for example, is built from words 0, 1, 9 and 14. Sums wrap modulo 2^32, which unsigned
  // arithmetic guarantees.
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = rotr32(w[i - 15], 7) ^ rotr32(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = rotr32(w[i - 2], 17) ^ rotr32(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 64; ++i) {
    // The term on e, f and g picks bits: where e has a 1 the bit comes from f, where it has a 0
    // from g. k is the eighth working word, since h already names the state array.
    const uint32_t t1 =
        k + (rotr32(e, 6) ^ rotr32(e, 11) ^ rotr32(e, 25)) + ((e & f) ^ (~e & g)) + kK256[i] + w[i];
    // The term on a, b and c is a bitwise majority: bits 1, 1, 0 give 1 ^ 0 ^ 0 = 1, and bits 1,
    // 0, 0 give 0.
    const uint32_t t2 = (rotr32(a, 2) ^ rotr32(a, 13) ^ rotr32(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The words shift from the last to the first so that each one is read before it is
    // overwritten. In particular e must take the old d before d takes c.
    k = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The round result is added to the state the block started from, not stored over it; the sums
  // are the input of the next block.
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  h[5] += f;
  h[6] += g;
  h[7] += k;
}

// Same structure as sha256Compress, on 64-bit words: a block is 128 bytes, there are 80 rounds,
// and the rotation and shift counts are SHA-512's own.
void sha512Compress(uint64_t h[8], const uint8_t* block) {
  uint64_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = loadBE64(block + 8 * i);
  for (int i = 16; i < 80; ++i) {
    const uint64_t s0 = rotr64(w[i - 15], 1) ^ rotr64(w[i - 15], 8) ^ (w[i - 15] >> 7);
    const uint64_t s1 = rotr64(w[i - 2], 19) ^ rotr64(w[i - 2], 61) ^ (w[i - 2] >> 6);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint64_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 80; ++i) {
    const uint64_t t1 =
        k + (rotr64(e, 14) ^ rotr64(e, 18) ^ rotr64(e, 41)) + ((e & f) ^ (~e & g)) + kK512[i] + w[i];
    const uint64_t t2 = (rotr64(a, 28) ^ rotr64(a, 34) ^ rotr64(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
    k = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  h[5] += f;
  h[6] += g;
  h[7] += k;
}

// The message length field is big-endian at the end of the last block; the bit count of
// an int byte count fits 64 bits, so every higher byte of SHA-512's 128-bit field is 0.
void sha512Family(const uint8_t* message, int length, const uint64_t init[8], uint8_t* hash, int hashWords) {
  // A null message counts as empty whatever its length, so nothing below reads through the
  // pointer.
  if (length < 0 || !message) length = 0;
  uint64_t h[8];
  std::memcpy(h, init, sizeof h);

  int done = 0;
  for (; length - done >= 128; done += 128) sha512Compress(h, message + done);

  uint8_t tail[256] = {};
  const int rest = length - done;
  // With nothing left over the copy is skipped, which also keeps a null message away from memcpy.
  if (rest > 0) std::memcpy(tail, message + done, size_t(rest));
  tail[rest] = 0x80;
  // The marker byte and the 16-byte length field need 17 bytes after the rest. With 111 bytes
  // left, 111 + 17 = 128 just fits; with 112 a second block is needed.
  const int tailLength = rest < 112 ? 128 : 256;
  // Only the low 8 bytes of the length field are stored; the upper 8 stay zero from the buffer's
  // initialisation. Widening before the multiplication keeps large lengths from wrapping at 32
  // bits.
  storeBE64(tail + tailLength - 8, uint64_t(uint32_t(length)) * 8);
  sha512Compress(h, tail);
  if (tailLength == 256) sha512Compress(h, tail + 128);

  for (int i = 0; i < hashWords; ++i) storeBE64(hash + 8 * i, h[i]);
}

}  // namespace

void sha256Digest(const uint8_t* message, int length, uint8_t* hash) {
  if (length < 0 || !message) length = 0;
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

  int done = 0;
  for (; length - done >= 64; done += 64) sha256Compress(h, message + done);

  uint8_t tail[128] = {};
  const int rest = length - done;
  if (rest > 0) std::memcpy(tail, message + done, size_t(rest));
  tail[rest] = 0x80;
  // Here the marker and the 8-byte length field need 9 bytes, so 55 bytes left over fit one block
  // (55 + 9 = 64) and 56 take two.
  const int tailLength = rest < 56 ? 64 : 128;
  storeBE64(tail + tailLength - 8, uint64_t(uint32_t(length)) * 8);
  sha256Compress(h, tail);
  if (tailLength == 128) sha256Compress(h, tail + 64);

  for (int i = 0; i < 8; ++i) storeBE32(hash + 4 * i, h[i]);
}

// Writes the first six of the eight state words, 48 bytes. The initial words differ from those of
// sha512Digest, so the result is not a shortened SHA-512 digest.
void sha384Digest(const uint8_t* message, int length, uint8_t* hash) {
  static constexpr uint64_t kInit[8] = {
      0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
      0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4,
  };
  sha512Family(message, length, kInit, hash, 6);
}

void sha512Digest(const uint8_t* message, int length, uint8_t* hash) {
  static constexpr uint64_t kInit[8] = {
      0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
      0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
  };
  sha512Family(message, length, kInit, hash, 8);
}
