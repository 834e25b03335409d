/*
 * Supplies known encryption dictionaries, the passwords that open them and the expected file keys,
 * together with converters between raw bytes and hexadecimal. A test puts a vector's dictionary
 * text into a small PDF whose trailer carries the shared identifier, offers the passwords, and
 * compares the derived key, turned into hexadecimal, with the stored one. Both sides are lower
 * case, so a plain string comparison is enough. Dictionary, passwords, identifier and key belong
 * together: changing one of them alone breaks the match.
 */
#pragma once
// Encryption dictionaries written by the peer tool (qpdf --encrypt) for a small document, with
// the passwords they were made with and the file key that the peer reports for them
// (--show-encryption-key). They tie the key derivation to what other programs write.
#include <string>
#include <vector>

// The members point at string literals, so copying a vector, as a parameterized test does, copies
// pointers that stay valid for the whole run.
struct SecurityVector {
  const char* name;
  const char* userPassword;
  const char* ownerPassword;
  const char* dictionary;  // the encryption dictionary as PDF text
  const char* fileKey;     // hexadecimal
};

// Every vector shares the first identifier of the trailer's ID array.
inline const char* securityVectorId() { return "<c19c1e8769231b78cada63b9934e6b33>"; }

// Built on the first call and shared by later ones. Some tests pick entries by position, [2] for
// R4, [3] for R4ClearMetadata and [6] for R6, so new vectors belong at the end.
inline const std::vector<SecurityVector>& securityVectors() {
  static const std::vector<SecurityVector> vectors = {
      {"R2", "user2", "owner2",
       "<< /Filter /Standard /Length 40 /O "
       "<ba43e2793cd46231a3a14cff75b818d8b70b0bfc1610910daab5aa22dd763b39> "
       "/P -4 /R 2 /U <2b14f7a7fa39c2301fdd88c191f59c99bab39f17f2c95ac7de72b655cc356611> /V 1 >>",
       "f952a79d8b"},
      {"R3", "user3", "owner3",
       "<< /Filter /Standard /Length 128 /O "
       "<30f43e8562441bf23f658f89d105b22fb7bf367d02d04964998ceff7c6982d72> "
       "/P -4 /R 3 /U <96ac4cff67551ae957a7f23ad9a63e9a0122456a91bae5134273a6db134c87c4> /V 2 >>",
       "52e5841f9f225b165f44294a7dc0c142"},
      {"R4", "user4", "owner4",
       "<< /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV2 /Length 16 >> >> /Filter /Standard /Length 128 "
       "/O <4f1c98a5b8ad69da8e1c145805509469435e9ecd49648a516148f38ac6e699e0> /P -4 /R 4 /StmF /StdCF "
       "/StrF /StdCF /U <00f2911bf69e24d57e22bff6fc7a16130122456a91bae5134273a6db134c87c4> /V 4 >>",
       "c4d8cb29da179b6be011df06babd331e"},
      {"R4ClearMetadata", "user4c", "owner4c",
       "<< /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV2 /Length 16 >> >> /EncryptMetadata false "
       "/Filter /Standard /Length 128 /O <3eb684068a80a793deabac78cf39b62d58059f2261bf9f1f507c9501d8017664> "
       "/P -4 /R 4 /StmF /StdCF /StrF /StdCF "
       "/U <6a7df878c66327d3ffd7ef078a43c8fc0122456a91bae5134273a6db134c87c4> /V 4 >>",
       "91663f8f7d8c9d1481b39c7c86d5bb09"},
      {"R4EmptyUser", "", "owner0",
       "<< /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV2 /Length 16 >> >> /Filter /Standard /Length 128 "
       "/O <491d8f9ba792af53dfd3e4540f942066bbb3ba20226f308f7234d280893af002> /P -4 /R 4 /StmF /StdCF "
       "/StrF /StdCF /U <f429b244232bb50bf9af18228c4262360122456a91bae5134273a6db134c87c4> /V 4 >>",
       "c5ec43a799bf76a253a6fb84f0a4be6b"},
      {"R5", "user5", "owner5",
       "<< /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 /Length 32 >> >> /Filter /Standard /Length 256 "
       "/O "
       "<17a65d0f39df152cfb782b68837fb3919f63afc145230322fcab161f6f46b8376022166c8914111d74c49debfde81eb3> "
       "/OE <80a9fdf9c5c461facb22cbc05d2af3cf2e270c78ca032139f387ba4f5a691dd2> /P -4 "
       "/Perms <8e27a46608a9a88fbcfb4bc73c91c472> /R 5 /StmF /StdCF /StrF /StdCF "
       "/U "
       "<559e096c4c2dff595b906817f88f6f99e176e3b14a9aee78ee2029e65ccce8014ba5cdbfe25894a112baa7bbbde73f3e> "
       "/UE <028723fb9c5ea210689ca32f1830f7dce43eaaff2535219cd3a6d59f8345c7c0> /V 5 >>",
       "c5ad9533cd7e7eb22f631b7cb2f3422a89883db660633e974db554d6ea76056f"},
      {"R6", "user six", "A longer owner password for revision 6",
       "<< /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 /Length 32 >> >> /Filter /Standard /Length 256 "
       "/O "
       "<5cc0e5d048999365e343c2dba23199e691a00298ff8d841904992761d77e4c8fa50840083cb3e8a5337da5fbdf4280e8> "
       "/OE <c7bfc32ca04de7f4e28ed5bf2a6c0bec7c2289cc7c7ed32235edfe152606cdc7> /P -4 "
       "/Perms <f3696227d9cfbec2eced03aaecd8848c> /R 6 /StmF /StdCF /StrF /StdCF "
       "/U "
       "<47b7ed056fcccbbe0710c8e8605f020d2a79cb0864ea5f4671ae556c315a15a13cdafc67df732862776c2912f3968808> "
       "/UE <d3d652791fd474e920dc96ecd81c49851e022c3c9f968a48acd67542d3afb884> /V 5 >>",
       "6b053753b52f7830d87ddc5e6e4570c191005d3a3047b5c97abceafd4ada9f4c"},
  };
  return vectors;
}

// Expects bare digits without the angle brackets of a PDF string: "c19c" gives the bytes C1 9C. An
// odd last digit is dropped, so "abc" gives only AB, and a pair that does not start with a number
// makes std::stoi throw.
inline std::string securityBytes(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return out;
}

// Writes the high half of a byte first, so 0x5A becomes "5a". The bytes must be unsigned: a
// negative char would give a negative index into digits.
inline std::string securityHex(const unsigned char* bytes, int n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}
