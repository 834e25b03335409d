/*
 * Checks a hash map from byte strings to untyped pointers: its hash, lookup and removal, growth,
 * iteration and key ownership. The first constructor argument decides whether the map deletes its
 * keys, so tests that pass true hand over new ByteString objects. Values stay the caller's.
 */
#include "engine/core/base/StringHashMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/base/ByteString.h"

namespace {
void* StrV(intptr_t v) { return (void*)v; }
}  // namespace

TEST(StringHashMapTest, HashIsTimes17PlusByte) {
  EXPECT_EQ(StringHashMap::hash("", 0), 0u);
  EXPECT_EQ(StringHashMap::hash("ab", 2), 97u * 17 + 98);
  // Bytes above 0x7F must count as unsigned: 255 * 17 + 128 = 4463.
  const unsigned char high[] = {0xFF, 0x80};
  EXPECT_EQ(StringHashMap::hash(high, 2), 255u * 17 + 128);
  // Long keys wrap around 32 bits the same way, whatever their length.
  unsigned char key[70];
  for (int i = 0; i < 70; ++i) key[i] = (unsigned char)(i * 37 + 200);
  unsigned expected = 0;
  // At the top of each round, expected is the hash of the first n bytes. The last round must not
  // extend it, since key[70] lies outside the array.
  for (int n = 0; n <= 70; ++n) {
    EXPECT_EQ(StringHashMap::hash(key, n), expected) << n;
    if (n < 70) expected = expected * 17 + key[n];
  }
}

TEST(StringHashMapTest, NewestEntryShadowsOlder) {
  StringHashMap m(true, 7);
  m.add(new ByteString("Key"), StrV(1));
  m.add(new ByteString("Key"), StrV(2));
  // Adding a key twice keeps both entries; removing the newer one uncovers the older.
  EXPECT_EQ(m.getCount(), 2);
  EXPECT_EQ(m.lookup("Key"), StrV(2));
  EXPECT_EQ(m.remove("Key"), StrV(2));
  EXPECT_EQ(m.lookup("Key"), StrV(1));
  ByteString k("Key");
  EXPECT_EQ(m.remove(&k), StrV(1));
  EXPECT_EQ(m.lookup(&k), nullptr);
  EXPECT_EQ(m.remove("Key"), nullptr);
  EXPECT_EQ(m.getCount(), 0);
}

TEST(StringHashMapTest, BinaryKeysMatchLengthAndBytes) {
  StringHashMap m(true, 3);
  // Both keys begin with 1 and a NUL and differ only in the fifth byte. Compared as C strings,
  // they would equal each other and the one-byte key added below.
  const char keyA[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  const char keyB[8] = {1, 0, 0, 0, 1, 0, 0, 0};
  m.add(new ByteString(keyA, 8), StrV(10));
  m.add(new ByteString(keyB, 8), StrV(11));
  m.add(new ByteString("\x01"), StrV(12));
  EXPECT_EQ(m.lookup(keyA, 8), StrV(10));
  EXPECT_EQ(m.lookup(keyB, 8), StrV(11));
  EXPECT_EQ(m.lookup(keyA, 1), StrV(12));
  EXPECT_EQ(m.remove(keyB, 8), StrV(11));
  EXPECT_EQ(m.lookup(keyB, 8), nullptr);
}

TEST(StringHashMapTest, GrowsAndIteratesEveryEntryOnce) {
  // Starting at size 1 forces the table to grow while entries are being added.
  StringHashMap m(true, 1);
  for (int i = 0; i < 500; ++i) m.add(ByteString::format("k{0:d}", i), StrV(i + 1));
  EXPECT_EQ(m.getCount(), 500);
  EXPECT_GE(m.getSize(), 500);
  for (int i = 0; i < 500; i += 37) {
    std::string k = "k" + std::to_string(i);
    EXPECT_EQ(m.lookup(k.c_str()), StrV(i + 1));
  }
  std::map<std::string, intptr_t> seen;
  HashIterator* it;
  m.startIteration(&it);
  ByteString* key;
  void* value;
  while (m.getNext(&it, &key, &value)) seen[std::string(key->data)] = (intptr_t)value;
  EXPECT_EQ(it, nullptr);
  EXPECT_EQ(seen.size(), 500u);
  EXPECT_EQ(seen["k499"], 500);
}

TEST(StringHashMapTest, EmptyIterationAndEarlyEnd) {
  StringHashMap m(false, 5);
  HashIterator* it;
  m.startIteration(&it);
  ByteString* key;
  void* value;
  EXPECT_FALSE(m.getNext(&it, &key, &value));
  EXPECT_EQ(it, nullptr);
  EXPECT_FALSE(m.getNext(&it, &key, &value));  // a cleared slot answers false at once

  // Declared after m, these keys are destroyed before it, so the map's destructor must not touch
  // them.
  ByteString a("a"), b("b");
  m.add(&a, StrV(1));
  m.add(&b, StrV(2));
  m.startIteration(&it);
  EXPECT_TRUE(m.getNext(&it, &key, &value));
  // A walk that stops early has to be ended by hand; a completed one clears the iterator itself.
  m.endIteration(&it);
  EXPECT_EQ(it, nullptr);
  // The map does not own these keys: deleting it must leave a and b alone (checked by ASan).
}

TEST(StringHashMapTest, OwnedKeysAreDeletedValuesAreNot) {
  int values[3] = {1, 2, 3};
  {
    StringHashMap m(true, 2);
    for (int i = 0; i < 3; ++i) m.add(ByteString::format("{0:d}", i), &values[i]);
  }  // the leak checker of the sanitizer build fails the test if keys survive
  EXPECT_EQ(values[2], 3);
}
