/*
 * Implements the AES block cipher with lookup tables that merge byte substitution and column
 * mixing, so a middle round is four lookups and XORs per column. The tables are built at compile
 * time from arithmetic in the 256-element field. Encryption uses the words from aesExpandKey
 * directly, while decryption needs them passed through aesInvertKey first, because its tables mix
 * columns before the round key is added. The last round in either direction uses the plain
 * S-boxes, as it mixes no columns.
 */
#include "engine/core/crypto/AesBlock.h"

#include "engine/core/crypto/CryptoWords.h"

namespace {

// Multiplies in the AES field by shift and add, where adding is XOR. For 0x80 times 2, the low bit
// of b is clear, a shifts out its top bit and becomes 0x1b, and the next pass adds that to give
// 0x1b.
constexpr uint8_t gfMul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  while (b) {
    if (b & 1) product ^= a;
    a = uint8_t((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
    b >>= 1;
  }
  return product;
}

constexpr uint8_t rotl8(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }

using cryptowords::rotr32;

// The S-box, its inverse and the combined round tables, computed once at compile time
// from the field arithmetic: Te[0][x] is the column (2s, s, s, 3s) of s = S[x], Td[0][x]
// the column (14t, 9t, 13t, 11t) of t = InvS[x]; tables 1 to 3 are byte rotations of 0.
struct AesTables {
  uint8_t sbox[256] = {};
  uint8_t invSbox[256] = {};
  uint32_t te[4][256] = {};
  uint32_t td[4][256] = {};
};

constexpr AesTables makeAesTables() {
  AesTables t;
  // Walk the multiplicative group with generator 3, so that q is always the inverse of p.
  uint8_t p = 1, q = 1;
  // The test comes last because p starts at 1, the value that ends the walk after 255 steps, once
  // each nonzero byte has been visited.
  do {
    // Multiplies p by 3, as p XOR 2p.
    p = uint8_t(p ^ (p << 1) ^ ((p & 0x80) ? 0x1b : 0));
    // These four steps divide q by 3. On the first pass 1 becomes 3, 0x0f, 0xff and, with the top
    // bit set, 0xf6; 3 times 0xf6 is 1 in the field, matching p = 3.
    q ^= uint8_t(q << 1);
    q ^= uint8_t(q << 2);
    q ^= uint8_t(q << 4);
    if (q & 0x80) q ^= 0x09;
    // Applies the affine step to the inverse: q = 0xf6 gives S[3] = 0x7b.
    t.sbox[p] = uint8_t(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
  } while (p != 1);
  // Zero has no inverse and is not reached by the walk, so its entry is set by hand.
  t.sbox[0] = 0x63;
  for (int i = 0; i < 256; ++i) t.invSbox[t.sbox[i]] = uint8_t(i);
  for (int i = 0; i < 256; ++i) {
    const uint8_t s = t.sbox[i];
    // For i = 0, s is 0x63, 2s is 0xc6 and 3s is 0xa5, so the word is 0xc66363a5.
    const uint32_t e = uint32_t(gfMul(s, 2)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 | gfMul(s, 3);
    const uint8_t v = t.invSbox[i];
    const uint32_t d = uint32_t(gfMul(v, 14)) << 24 | uint32_t(gfMul(v, 9)) << 16 |
                       uint32_t(gfMul(v, 13)) << 8 | gfMul(v, 11);
    for (int k = 0; k < 4; ++k) {
      // Table k serves the byte in row k; with k = 1 the word above becomes 0xa5c66363.
      t.te[k][i] = rotr32(e, 8 * k);
      t.td[k][i] = rotr32(d, 8 * k);
    }
  }
  return t;
}

constexpr AesTables kTables = makeAesTables();
constexpr const uint8_t* kS = kTables.sbox;
constexpr const uint8_t* kSi = kTables.invSbox;
constexpr const uint32_t* kTe0 = kTables.te[0];
constexpr const uint32_t* kTe1 = kTables.te[1];
constexpr const uint32_t* kTe2 = kTables.te[2];
constexpr const uint32_t* kTe3 = kTables.te[3];
constexpr const uint32_t* kTd0 = kTables.td[0];
constexpr const uint32_t* kTd1 = kTables.td[1];
constexpr const uint32_t* kTd2 = kTables.td[2];
constexpr const uint32_t* kTd3 = kTables.td[3];

// Stops the build if the generated S-box is wrong, including at zero, the entry the loop does not
// produce.
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x01] == 0x7c && kTables.sbox[0x53] == 0xed &&
                  kTables.sbox[0xff] == 0x16,
              "AES S-box");

using cryptowords::loadBE32;
using cryptowords::storeBE32;

inline uint32_t subWord(uint32_t w) {
  return uint32_t(kS[w >> 24]) << 24 | uint32_t(kS[(w >> 16) & 0xff]) << 16 |
         uint32_t(kS[(w >> 8) & 0xff]) << 8 | kS[w & 0xff];
}

}  // namespace

int aesExpandKey(const uint8_t* key, int keyWords, uint32_t* roundKeys) {
  // Other sizes return before roundKeys is touched.
  if (keyWords != 4 && keyWords != 6 && keyWords != 8) return 0;
  const int rounds = keyWords + 6;
  // One four-word key per round plus the initial one: 44, 52 or 60 words.
  const int total = 4 * (rounds + 1);
  for (int i = 0; i < keyWords; ++i) roundKeys[i] = loadBE32(key + 4 * i);
  uint32_t rcon = 0x01;
  for (int i = keyWords; i < total; ++i) {
    uint32_t temp = roundKeys[i - 1];
    if (i % keyWords == 0) {
      // Rotates the word left by one byte, substitutes its bytes and adds the round constant to
      // the top byte.
      temp = subWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
      // Doubled in the field because AES-128 needs ten constants: after 0x80 come 0x1b and 0x36.
      rcon = gfMul(uint8_t(rcon), 2);
    } else if (keyWords > 6 && i % keyWords == 4) {
      // Only 8-word keys get this extra substitution, halfway between two rotations, at words 12,
      // 20 and so on.
      temp = subWord(temp);
    }
    roundKeys[i] = roundKeys[i - keyWords] ^ temp;
  }
  return rounds;
}

// Must run once per expanded key, since a second pass would mix the words again.
void aesInvertKey(uint32_t* roundKeys, int rounds) {
  // Td composed with the S-box is InvMixColumns alone.
  for (int i = 4; i < 4 * rounds; ++i) {
    const uint32_t w = roundKeys[i];
    roundKeys[i] =
        kTd0[kS[w >> 24]] ^ kTd1[kS[(w >> 16) & 0xff]] ^ kTd2[kS[(w >> 8) & 0xff]] ^ kTd3[kS[w & 0xff]];
  }
}

void aesEncryptBlock(const uint32_t* rk, int rounds, const uint8_t* input, uint8_t* output) {
  // The input is loaded whole before any output is stored, which is what allows both to be the
  // same buffer.
  uint32_t s0 = loadBE32(input) ^ rk[0];
  uint32_t s1 = loadBE32(input + 4) ^ rk[1];
  uint32_t s2 = loadBE32(input + 8) ^ rk[2];
  uint32_t s3 = loadBE32(input + 12) ^ rk[3];
  for (int r = 1; r < rounds; ++r) {
    rk += 4;
    // Taking each successive byte from the next column performs ShiftRows, and the tables do the
    // rest of the round.
    const uint32_t t0 =
        kTe0[s0 >> 24] ^ kTe1[(s1 >> 16) & 0xff] ^ kTe2[(s2 >> 8) & 0xff] ^ kTe3[s3 & 0xff] ^ rk[0];
    const uint32_t t1 =
        kTe0[s1 >> 24] ^ kTe1[(s2 >> 16) & 0xff] ^ kTe2[(s3 >> 8) & 0xff] ^ kTe3[s0 & 0xff] ^ rk[1];
    const uint32_t t2 =
        kTe0[s2 >> 24] ^ kTe1[(s3 >> 16) & 0xff] ^ kTe2[(s0 >> 8) & 0xff] ^ kTe3[s1 & 0xff] ^ rk[2];
    const uint32_t t3 =
        kTe0[s3 >> 24] ^ kTe1[(s0 >> 16) & 0xff] ^ kTe2[(s1 >> 8) & 0xff] ^ kTe3[s2 & 0xff] ^ rk[3];
    // Assigned after all four columns are computed, as each one reads the old values of the
    // others.
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  // Last round: SubBytes and ShiftRows without MixColumns.
  auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return (uint32_t(kS[a >> 24]) << 24 | uint32_t(kS[(b >> 16) & 0xff]) << 16 |
            uint32_t(kS[(c >> 8) & 0xff]) << 8 | kS[d & 0xff]) ^
           k;
  };
  storeBE32(output, last(s0, s1, s2, s3, rk[0]));
  storeBE32(output + 4, last(s1, s2, s3, s0, rk[1]));
  storeBE32(output + 8, last(s2, s3, s0, s1, rk[2]));
  storeBE32(output + 12, last(s3, s0, s1, s2, rk[3]));
}

// Expects keys already converted by aesInvertKey; the first and last are used unconverted.
void aesDecryptBlock(const uint32_t* rk, int rounds, const uint8_t* input, uint8_t* output) {
  // The equivalent inverse cipher walks the round keys from the last to the first.
  const uint32_t* k = rk + 4 * rounds;
  uint32_t s0 = loadBE32(input) ^ k[0];
  uint32_t s1 = loadBE32(input + 4) ^ k[1];
  uint32_t s2 = loadBE32(input + 8) ^ k[2];
  uint32_t s3 = loadBE32(input + 12) ^ k[3];
  for (int r = 1; r < rounds; ++r) {
    k -= 4;
    // Columns are taken in the opposite direction, s0, s3, s2, s1, which undoes ShiftRows.
    const uint32_t t0 =
        kTd0[s0 >> 24] ^ kTd1[(s3 >> 16) & 0xff] ^ kTd2[(s2 >> 8) & 0xff] ^ kTd3[s1 & 0xff] ^ k[0];
    const uint32_t t1 =
        kTd0[s1 >> 24] ^ kTd1[(s0 >> 16) & 0xff] ^ kTd2[(s3 >> 8) & 0xff] ^ kTd3[s2 & 0xff] ^ k[1];
    const uint32_t t2 =
        kTd0[s2 >> 24] ^ kTd1[(s1 >> 16) & 0xff] ^ kTd2[(s0 >> 8) & 0xff] ^ kTd3[s3 & 0xff] ^ k[2];
    const uint32_t t3 =
        kTd0[s3 >> 24] ^ kTd1[(s2 >> 16) & 0xff] ^ kTd2[(s1 >> 8) & 0xff] ^ kTd3[s0 & 0xff] ^ k[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  k -= 4;
  // Last round: InvShiftRows and InvSubBytes without InvMixColumns.
  auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key) {
    return (uint32_t(kSi[a >> 24]) << 24 | uint32_t(kSi[(b >> 16) & 0xff]) << 16 |
            uint32_t(kSi[(c >> 8) & 0xff]) << 8 | kSi[d & 0xff]) ^
           key;
  };
  storeBE32(output, last(s0, s3, s2, s1, k[0]));
  storeBE32(output + 4, last(s1, s0, s3, s2, k[1]));
  storeBE32(output + 8, last(s2, s1, s0, s3, k[2]));
  storeBE32(output + 12, last(s3, s2, s1, s0, k[3]));
}
