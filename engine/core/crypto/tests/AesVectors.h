// Published AES test vectors shared by the AES tests: FIPS-197 appendix C (one block per
// key size) and the CBC and ECB examples of NIST SP 800-38A.
#pragma once

#include <vector>

// Key, plaintext and ciphertext are hex text; the plaintext and ciphertext are one 16-byte block
// each, while the key's length selects the AES variant.
struct AesBlockVector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// The table is built on the first call and then shared by reference, so callers must not outlive
// the program's static data with it.
inline const std::vector<AesBlockVector>& fips197Vectors() {
  static const std::vector<AesBlockVector> v = {
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  return v;
}

// One mode example of four blocks. The plaintext is the same for each entry and comes from
// sp80038aPlain(); the CBC entries also need sp80038aIv(), which has no effect on the ECB results.
struct AesModeVector {
  int keySizeCode;  // 0: 16-byte key, 1: 24, 2: 32
  bool cbc;
  const char* key;
  const char* cipher;
};

inline const char* sp80038aIv() { return "000102030405060708090a0b0c0d0e0f"; }

// Four blocks, 64 bytes. The adjacent literals join without a gap, but blanks remain inside each
// line, so the text must go through a hex reader that skips them.
inline const char* sp80038aPlain() {
  return "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
         "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";
}

// The order is relied on: AesTest picks entry 0 as AES-128 CBC and entry 2 as AES-256 CBC by
// index. New entries belong at the end.
inline const std::vector<AesModeVector>& sp80038aVectors() {
  static const char* k128 = "2b7e151628aed2a6abf7158809cf4f3c";
  static const char* k192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
  static const char* k256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
  static const std::vector<AesModeVector> v = {
      {0, true, k128,
       "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7"},
      {1, true, k192,
       "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a"
       "571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd"},
      {2, true, k256,
       "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
       "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b"},
      {0, false, k128,
       "3ad77bb40d7a3660a89ecaf32466ef97 f5d3d58503b9699de785895a96fdbaaf"
       "43b1cd7f598ece23881b00e3ed030688 7b0c785e27e8ad3f8223207104725dd4"},
      {1, false, k192,
       "bd334f1d6e45f25ff712a214571fa5cc 974104846d0ad3ad7734ecb3ecee4eef"
       "ef7afd2270e2e60adce0ba2face6444e 9a4b41ba738d6c72fb16691603c18e0e"},
      {2, false, k256,
       "f3eed1bdb5d2a03c064b5a7e3db181f8 591ccb10d410ed26dc5ba74a31362870"
       "b6ed21b99ca6f4f9f153e7b1beafed1d 23304b7a39f9f3ff067d8d8f9e24ecc7"},
  };
  return v;
}
