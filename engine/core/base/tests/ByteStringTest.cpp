/*
 * Checks the byte string class: how its buffer grows and shrinks, how it is built, edited and
 * compared. The buffer size follows from the length alone while a string grows or loses bytes, but
 * clear keeps the buffer for refilling. The length decides where a string ends, so contents may
 * hold NUL bytes, and a further NUL is kept behind the last byte. Edits whose source lies in the
 * string's own buffer get a test of their own.
 */
#include "engine/core/base/ByteString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
std::string bytes(const ByteString* s) { return std::string(s->data, (size_t)s->length); }
}  // namespace

TEST(ByteStringTest, BufferSizeSteps) {
  struct {
    // The size must exceed the length, to leave room for the closing NUL: 7 bytes fit in 8, 8
    // bytes need 16. Sizes double up to 1 MiB and are whole multiples of 1 MiB after that, so
    // 0x250000 gives 0x300000.
    long long length, size;
  } cases[] = {{0, 8},
               {7, 8},
               {8, 16},
               {15, 16},
               {16, 32},
               {100, 128},
               {128, 256},
               {0xFFFFF, 0x100000},
               {0x100000, 0x200000},
               {0x100001, 0x200000},
               {0x250000, 0x300000}};
  for (auto& c : cases) EXPECT_EQ(ByteString::bufferSizeFor(c.length), c.size) << c.length;
}

TEST(ByteStringTest, GrowsAcrossStepsAndKeepsBufferOnClear) {
  // Seven bytes and the NUL fill the smallest buffer, so the next byte forces the first move.
  ByteString s("1234567");
  EXPECT_EQ(s.getBufferSize(), 8);
  s.append('8');
  EXPECT_EQ(s.getBufferSize(), 16);
  EXPECT_EQ(s.length, 8);
  EXPECT_EQ(bytes(&s), "12345678");
  EXPECT_EQ(s.data[8], '\0');
  for (int i = 0; i < 5000; ++i) s.append((char)('a' + i % 26));
  EXPECT_EQ(s.length, 5008);
  EXPECT_EQ(s.getBufferSize(), 8192);
  EXPECT_EQ(s.data[5008], '\0');
  // Kept to show by address that clear neither frees nor replaces the buffer.
  char* big = s.data;
  s.clear();
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.data, big);
  EXPECT_EQ(s.data[0], '\0');
  s.append("again");  // refilling a cleared string reuses its buffer
  EXPECT_EQ(s.data, big);
  EXPECT_EQ(s.getBufferSize(), 8192);
}

TEST(ByteStringTest, LongStringsGrowGeometricallyAndShrinkOnRemoval) {
  ByteString s;
  int reallocations = 0, size = s.getBufferSize();
  std::string chunk(4096, 'x');
  for (int i = 0; i < 4096; ++i) {  // 16 MiB
    // 4,096 chunks of 4,096 bytes; the assertion below checks after each one that a place is left
    // for the NUL.
    s.append(chunk.data(), (int)chunk.size());
    if (s.getBufferSize() != size) {
      ++reallocations;
      size = s.getBufferSize();
    }
    ASSERT_GT(size, s.length);
  }
  EXPECT_EQ(s.length, 16 << 20);
  EXPECT_EQ(size % 0x100000, 0);
  EXPECT_LT(reallocations, 30);  // steps of 1 MiB would take more than 30
  // The count reaches 100 bytes past the end and is cut there. Unlike clear, remove gives memory
  // back: 100 bytes are left, and their step is 128.
  s.remove(100, s.length);
  EXPECT_EQ(s.length, 100);
  EXPECT_EQ(s.getBufferSize(), 128);
  EXPECT_EQ(bytes(&s), std::string(100, 'x'));
}

TEST(ByteStringTest, ConstructorsCopyBytesIncludingNul) {
  ByteString a("ab\0cd", 5);
  EXPECT_EQ(a.length, 5);
  EXPECT_EQ(bytes(&a), std::string("ab\0cd", 5));
  // Start and count: from index 1 three bytes, the NUL among them.
  ByteString b(&a, 1, 3);
  EXPECT_EQ(bytes(&b), std::string("b\0c", 3));
  ByteString c(&a);
  EXPECT_EQ(c.compare(&a), 0);
  std::unique_ptr<ByteString> d(a.copy());
  EXPECT_EQ(d->compare(&a), 0);
  EXPECT_NE(d->data, a.data);
  ByteString part(&a, 3, 100);  // a range past the end gives what exists
  EXPECT_EQ(bytes(&part), "cd");
}

TEST(ByteStringTest, WideTextBecomesUtf16BigEndianWithMark) {
  // Empty text gets no mark, so it stays an empty string and not two bytes.
  ByteString empty(L"");
  EXPECT_EQ(empty.length, 0);
  ByteString a(L"A");
  EXPECT_EQ(bytes(&a), std::string("\xFE\xFF\x00\x41", 4));
  // The z ends the hex escape, so these are two characters, U+AC00 and z, each written high byte
  // first after the mark.
  ByteString k(L"\xAC00z");
  EXPECT_EQ(bytes(&k), std::string("\xFE\xFF\xAC\x00\x00z", 6));
  EXPECT_TRUE(k.startsWithUtf16Mark());
  // One byte cannot hold the two-byte mark, even if it equals the first half.
  EXPECT_FALSE(ByteString("\xFE").startsWithUtf16Mark());
}

TEST(ByteStringTest, AppendInsertRemove) {
  ByteString s("cd");
  // Edits return the string itself, which lets calls be chained; with a count, just that many
  // bytes of the text are taken.
  s.append("ef")->append('g')->append("hi!", 2);
  EXPECT_EQ(bytes(&s), "cdefghi");
  s.insert(0, 'b')->insert(0, "a");
  EXPECT_EQ(bytes(&s), "abcdefghi");
  ByteString mid("XY");
  s.insert(3, &mid);
  EXPECT_EQ(bytes(&s), "abcXYdefghi");
  s.remove(3, 2);
  EXPECT_EQ(bytes(&s), "abcdefghi");
  s.remove(7, 100);  // a count past the end stops at the end
  EXPECT_EQ(bytes(&s), "abcdefg");
  // A count of zero or less changes nothing.
  s.remove(2, 0)->remove(2, -4);
  EXPECT_EQ(bytes(&s), "abcdefg");
  EXPECT_EQ(s.data[s.length], '\0');
}

TEST(ByteStringTest, AppendAndInsertOfItself) {
  ByteString s("abcdefg");  // the next byte crosses a buffer step
  // Source and target are one buffer, and growing from 7 to 14 bytes may move it: the bytes must
  // not be read through the old address afterwards.
  s.append(&s);
  EXPECT_EQ(bytes(&s), "abcdefgabcdefg");
  // Opening the gap at 1 shifts most of the source. The result must be "a", the 14 old bytes, then
  // the 13 that followed the first.
  s.insert(1, &s);
  EXPECT_EQ(bytes(&s), "aabcdefgabcdefgbcdefgabcdefg");
  // Here the source is a bare pointer into the buffer, so it can't be recognized by comparing
  // string objects.
  s.append(s.data + 1, 3);
  EXPECT_EQ(bytes(&s), "aabcdefgabcdefgbcdefgabcdefgabc");
}

TEST(ByteStringTest, CaseChangesAsciiOnly) {
  // The two bytes above 127 would be a letter pair in Latin-1; they must pass through both changes
  // untouched.
  ByteString s("aZ\xe9\xc9-q");
  s.toUpperCase();
  EXPECT_EQ(bytes(&s), "AZ\xe9\xc9-Q");
  s.toLowerCase();
  EXPECT_EQ(bytes(&s), "az\xe9\xc9-q");
}

TEST(ByteStringTest, CompareSignedBytesAndLengths) {
  struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {{"ab", "abc", -1}, {"abc", "ab", 1}, {"abc", "abc", 0}, {"\x80", "a", -1},
               {"b", "a", 1},     {"", "", 0},      {"", "a", -1}};
  for (auto& c : cases) {
    ByteString a(c.a), b(c.b);
    int vsString = a.compare(&b), vsText = a.compare(c.b);
    // Reduces the result to -1, 0 or 1, since for differing bytes just the sign is fixed.
    EXPECT_EQ((vsString > 0) - (vsString < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ((vsText > 0) - (vsText < 0), c.sign) << c.a << " vs text " << c.b;
  }
  // If one string is the beginning of the other, the result is exactly -1 or 1, whatever the
  // difference in length.
  EXPECT_EQ(ByteString("ab").compare(&*std::make_unique<ByteString>("abc")), -1);
  EXPECT_EQ(ByteString("abc").compare("ab"), 1);
  EXPECT_EQ(ByteString("ab").compare("abc"), -1);
  // A NUL inside the string is not the end of the string.
  EXPECT_EQ(ByteString("ab\0", 3).compare("ab"), 1);
}

TEST(ByteStringTest, CompareN) {
  EXPECT_EQ(ByteString("abxy").compareN("abcd", 2), 0);
  // A string that ends before n bytes sorts first; if both end together before n, they are equal.
  EXPECT_EQ(ByteString("a").compareN("ab", 2), -1);
  EXPECT_EQ(ByteString("ab").compareN("a", 2), 1);
  EXPECT_EQ(ByteString("ab").compareN("ab", 5), 0);
  EXPECT_LT(ByteString("abc").compareN("abd", 3), 0);
  EXPECT_EQ(ByteString("x").compareN("y", 0), 0);
}
