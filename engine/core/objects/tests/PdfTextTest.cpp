/*
 * Exercises the text path from the single-byte table up to whole strings: the PDFDocEncoding
 * mapping, decoding to wide text, encoding with a chosen or automatic encoding, and comparison and
 * search. The helpers turn results into standard strings, so an expectation can state exact bytes
 * or UTF-16 units. Several cases rely on explicit lengths, because UTF-16 text is full of zero
 * bytes that would end a C string early.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDocEncoding.h"
#include "engine/core/objects/PdfTextIterator.h"
#include "engine/core/objects/PdfTextString.h"

namespace {
// The size is passed along, so zero bytes inside the sample survive.
ByteString B(const std::string& bytes) { return ByteString(bytes.data(), (int)bytes.size()); }

// Samples must decode to at most 64 units: n counts past the capacity, and the loop would then
// read beyond buf. Going to char16_t lets u"" literals serve whatever the size of wchar_t.
std::u16string wide(const ByteString& s) {
  wchar_t buf[64];
  int n = pdfTextToWide(&s, buf, 64);
  std::u16string out;
  for (int i = 0; i < n; ++i) out += (char16_t)buf[i];
  return out;
}

// Takes ownership of the new string and copies it by length, so that zero bytes in UTF-16 output
// stay in the result.
std::string made(const wchar_t* text, const char* encoding = nullptr) {
  std::unique_ptr<ByteString> s(makePdfTextString(text, encoding));
  return std::string(s->data, (size_t)s->length);
}
}  // namespace

TEST(PdfDocEncodingTest, BothDirections) {
  EXPECT_EQ(pdfDocEncodingToUnicode(0x80), 0x2022u);
  EXPECT_EQ(pdfDocEncodingToUnicode(0xA0), 0x20ACu);
  EXPECT_EQ(pdfDocEncodingToUnicode(0x18), 0x02D8u);
  EXPECT_EQ(pdfDocEncodingToUnicode('\t'), (unsigned)'\t');
  EXPECT_EQ(pdfDocEncodingToUnicode(0x7F), 0u);
  EXPECT_EQ(pdfDocEncodingToUnicode(0x9F), 0u);
  EXPECT_EQ(pdfDocEncodingToUnicode(0xAD), 0u);
  // Each byte from 24 up that has a character must map back to itself. Bytes without one decode to
  // 0 and are passed over.
  for (int b = 24; b < 256; ++b) {
    unsigned u = pdfDocEncodingToUnicode((unsigned char)b);
    if (u) {
      EXPECT_EQ(unicodeToPdfDocEncoding(u), b) << b;
    }
  }
  EXPECT_EQ(unicodeToPdfDocEncoding(0x2022), 0x80);
  EXPECT_EQ(unicodeToPdfDocEncoding('\r'), '\r');
  EXPECT_EQ(unicodeToPdfDocEncoding(0), 0);
  EXPECT_EQ(unicodeToPdfDocEncoding(0x01), 0);
  // U+00A0 has no byte of its own, as byte 0xA0 stands for U+20AC.
  EXPECT_EQ(unicodeToPdfDocEncoding(0xA0), 0);
  EXPECT_EQ(unicodeToPdfDocEncoding(0xAC00), 0);
  EXPECT_EQ(unicodeToPdfDocEncoding(0x3042), 0);
  char b = 0;
  EXPECT_EQ(mapUnicodeToPdfDoc(0xE9, &b, 1), 1);
  EXPECT_EQ((unsigned char)b, 0xE9);
  EXPECT_EQ(mapUnicodeToPdfDoc(0x1F600, &b, 4), 0);
  // The character has a byte, but with no room for it the answer is 0 as well.
  EXPECT_EQ(mapUnicodeToPdfDoc(0xE9, &b, 0), 0);
  EXPECT_EQ(mapUnicodeToPdfDoc(0x4E00, &b, 4), 0);
}

TEST(PdfTextStringTest, DecodingAllThreeEncodings) {
  // Ten bytes: the mark, then 0041, 000D, 000A and 0042. CR and LF fold into one, so four units
  // give three characters.
  EXPECT_EQ(wide(B(std::string("\xFE\xFF\x00\x41\x00\x0D\x00\x0A\x00\x42", 10))), u"A\nB");
  EXPECT_EQ(wide(B(std::string("\xFF\xFE\x41\x00\x0D\x00\x42\x00", 8))), u"A\nB");
  EXPECT_EQ(wide(B("\x80")), u"\x2022");
  EXPECT_EQ(wide(B("a\r\nb\rc")), u"a\nb\nc");
  EXPECT_EQ(wide(B(std::string("\xFE\xFF\xAC\x00\x00", 5))), u"\xAC00");  // odd byte ignored
  EXPECT_EQ(wide(B("")), u"");
}

TEST(PdfTextStringTest, CountsBeyondCapacityAndNulOnlyWithRoom) {
  ByteString s("abcdef");
  wchar_t buf[4] = {L'x', L'x', L'x', L'x'};
  // All six characters are counted though three fit. The buffer is then full, so no NUL is written
  // and buf[3] keeps its x.
  EXPECT_EQ(pdfTextToWide(&s, buf, 3), 6);
  EXPECT_EQ(buf[2], L'c');
  EXPECT_EQ(buf[3], L'x');
  EXPECT_EQ(pdfTextToWide(&s, nullptr, 0), 6);
  wchar_t* w = pdfTextToNewWideTaking(new ByteString("\xE9t\xE9"));
  EXPECT_EQ(std::wstring(w), L"\x00E9t\x00E9");
  delete[] w;
  w = pdfTextToNewWide(nullptr);
  EXPECT_EQ(w[0], 0);
  delete[] w;
}

TEST(PdfTextStringTest, MakingTextStrings) {
  EXPECT_EQ(made(L"Ab"), "Ab");
  EXPECT_EQ(made(L"\xAC00"), std::string("\xFE\xFF\xAC\x00", 4));
  EXPECT_EQ(made(L""), "");
  EXPECT_EQ(made(L"\x2022 \x00E9"), "\x80 \xE9");
  // U+0001 has no byte in PDFDocEncoding, and one such character sends the whole text to UTF-16: 2
  // mark bytes + 2 * 2 = 6.
  EXPECT_EQ(made(L"A\x0001"), std::string("\xFE\xFF\x00\x41\x00\x01", 6));
  EXPECT_EQ(made(L"Ab", "UCS-2"), std::string("\xFE\xFF\x00\x41\x00\x62", 6));
  // A named "PDFDOC" does not fall back to UTF-16; the character without a byte is dropped.
  EXPECT_EQ(made(L"A\xAC00z", "PDFDOC"), "Az");
  // Whatever is chosen reads back as the same text.
  // A text that begins like a byte-order mark must not come back as UTF-16 garbage.
  EXPECT_EQ(made(L"\x00FE\x00FFx"), std::string("\xFE\xFF\x00\xFE\x00\xFF\x00x", 8));
  EXPECT_EQ(made(L"\x00FF\x00FE"), std::string("\xFE\xFF\x00\xFF\x00\xFE", 6));
  // One character cannot form a two-byte mark, so it stays a single byte.
  EXPECT_EQ(made(L"\x00FE"), "\xFE");
  // None of these holds a CR, which would come back as LF and break the round trip.
  const wchar_t* texts[] = {L"plain",    L"caf\x00E9 \x20AC",   L"\xD55C\xAE00 text",
                            L"tab\tend", L"\x00FF\x00FE\x00EA", L"\x00FE\x00FF"};
  for (const wchar_t* t : texts) {
    std::unique_ptr<ByteString> s(makePdfTextString(t, nullptr));
    std::unique_ptr<wchar_t[]> back(pdfTextToNewWide(s.get()));
    EXPECT_EQ(std::wstring(back.get()), std::wstring(t));
  }
}

TEST(PdfTextStringTest, CompareAndFind) {
  ByteString ab("ab"), a("a");
  EXPECT_EQ(comparePdfTextWithWide(L"ab", &ab), 0);
  EXPECT_EQ(comparePdfTextWithWide(L"ab", &a), 1);
  EXPECT_EQ(comparePdfTextWithWide(L"a", &ab), -1);
  ByteString e("\xE9");
  EXPECT_EQ(comparePdfTextWithWide(L"\x00E9", &e), 0);
  // The full unit is compared: its low byte alone, 0x00, would sort below 0xE9.
  EXPECT_EQ(comparePdfTextWithWide(L"\x0100", &e), 1);
  ByteString be("\xFE\xFF\x00\x41\x00\x42", 6);
  EXPECT_EQ(comparePdfTextWithWide(L"AB", &be), 0);
  // The answer counts characters without the mark: B is at index 1 although its unit starts at
  // byte 4.
  EXPECT_EQ(findWideInPdfText(&be, L"B"), 1);
  EXPECT_EQ(findWideInPdfText(&be, L"C"), -1);
  EXPECT_EQ(findWideInPdfText(&be, L""), 0);
  ByteString empty("");
  EXPECT_EQ(findWideInPdfText(&empty, L""), -1);
  ByteString hay("xx\xE9yy");
  EXPECT_EQ(findWideInPdfText(&hay, L"\x00E9y"), 2);
}

TEST(PdfTextIteratorTest, CompareAcrossEncodings) {
  ByteString be("\xFE\xFF\x00\x41\x00\x42", 6), le("\xFF\xFE\x41\x00\x42\x00", 6);
  ByteString doc("AB"), abc("ABC"), high("\xE9");
  PdfTextIterator ibe(&be), ile(&le), idoc(&doc), iabc(&abc), ihigh(&high);
  EXPECT_EQ(ibe.mark, 0xFEFFu);
  EXPECT_EQ(ile.mark, 0xFFFEu);
  EXPECT_EQ(ibe.compare(&idoc), 0);
  EXPECT_EQ(ile.compare(&ibe), 0);
  // AB is a prefix of ABC, so idoc stops first and counts as lower.
  EXPECT_EQ(idoc.compare(&iabc), -1);
  EXPECT_EQ(iabc.compare(&idoc), 1);
  EXPECT_EQ(ihigh.compare(&idoc), 1);  // 0xE9 above 'A'
  EXPECT_EQ(idoc.compare(&ihigh), -1);
  EXPECT_EQ(ibe.charAt(1), (unsigned)'B');
  EXPECT_EQ(ibe.charAt(2), 0u);
  EXPECT_EQ(ihigh.charAt(0), 0xE9u);
}
