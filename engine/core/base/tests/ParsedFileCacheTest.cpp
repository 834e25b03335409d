/*
 * Checks a cache that keeps the parsed form of source files in an entry file and serves it only
 * while those sources look unchanged. The staleness and size tests record sources with sourceOf,
 * store an entry with write and read it back through payloadOf. The damage test instead takes the
 * bytes from encode and patches them at computed offsets, so it depends on the exact entry layout.
 * A Source describes the file as it was when sourceOf ran, so it must be taken again after a
 * rewrite.
 */
#include "engine/core/base/ParsedFileCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestTempDir.h"

namespace {

using ParsedFileCache::Source;

// A failed read comes back as the text "(none)", so one string comparison covers both hit and
// miss; a test payload must therefore never be that text.
std::string payloadOf(const std::string& entry, std::vector<Source>* sources = nullptr) {
  std::vector<Source> s;
  std::string payload;
  if (!ParsedFileCache::read(entry, sources ? sources : &s, &payload)) return "(none)";
  return payload;
}

TEST(ParsedFileCacheTest, EntryServesItsPayloadWhileItsSourcesAreUnchanged) {
  TestTempDir dir;
  std::string a = dir.write("a.txt", std::string(ParsedFileCache::minSourceBytes, 'a'));
  std::string b = dir.write("b.txt", "second");
  Source sa, sb;
  ASSERT_TRUE(ParsedFileCache::sourceOf(a, &sa));
  ASSERT_TRUE(ParsedFileCache::sourceOf(b, &sb));
  std::string entry = dir.path("entry.cache");
  // The explicit length 12 (6 + 1 + 5) keeps the NUL inside the payload; built from the bare
  // literal, the string would end after "parsed".
  std::string payload("parsed\0bytes", 12);
  ParsedFileCache::write(entry, {sa, sb}, payload);
  std::vector<Source> sources;
  EXPECT_EQ(payloadOf(entry, &sources), payload);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].path, a);
  EXPECT_EQ(sources[1].path, b);

  // A source of another size (the second one, which the main source does not show) or a
  // source gone makes the entry stale.
  dir.write("b.txt", "second, longer");
  EXPECT_EQ(payloadOf(entry), "(none)");
  // The first source alone already has minSourceBytes bytes, so an entry that lists just this one
  // is still kept.
  ParsedFileCache::write(entry, {sa}, payload);
  EXPECT_EQ(payloadOf(entry), payload);
  std::filesystem::remove(std::filesystem::u8path(a));
  EXPECT_EQ(payloadOf(entry), "(none)");
}

TEST(ParsedFileCacheTest, SourceWithAnotherTimeMakesTheEntryStale) {
  TestTempDir dir;
  std::string a = dir.write("a.txt", std::string(ParsedFileCache::minSourceBytes, 's'));
  Source s;
  ASSERT_TRUE(ParsedFileCache::sourceOf(a, &s));
  std::string entry = dir.path("entry.cache");
  ParsedFileCache::write(entry, {s}, "payload");
  ASSERT_EQ(payloadOf(entry), "payload");
  auto p = std::filesystem::u8path(a);
  // Size and content stay as they were, so the modification time alone has to make the entry
  // stale.
  std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) - std::chrono::seconds(5));
  EXPECT_EQ(payloadOf(entry), "(none)");
}

TEST(ParsedFileCacheTest, DamagedEntriesCountAsMissing) {
  TestTempDir dir;
  std::string source = dir.write("src.txt", "source text");
  Source s;
  ASSERT_TRUE(ParsedFileCache::sourceOf(source, &s));
  const std::string payload = "0123456789abcdefXYZ";
  const std::string good = ParsedFileCache::encode({s}, payload);
  const size_t pathAt = 16 + 4 + 4;                     // magic, source count, path length
  const size_t lengthAt = pathAt + s.path.size() + 16;  // after the path, size and time
  const size_t payloadAt = lengthAt + 16;
  // Checks the offsets above against the real encoding, where payload length and checksum take 8
  // bytes each before the payload. If the layout changes, the offsets must follow, or the cases
  // below patch the wrong fields.
  ASSERT_EQ(good.size(), payloadAt + payload.size());

  // Overwrites exactly as many bytes as it is given, so the entry keeps its length and the later
  // fields stay at their offsets.
  auto with = [&](size_t at, const std::string& bytes) {
    std::string d = good;
    d.replace(at, bytes.size(), bytes);
    return d;
  };
  auto u32 = [](uint32_t v) { return std::string((const char*)&v, 4); };
  auto u64 = [](uint64_t v) { return std::string((const char*)&v, 8); };
  // The huge values probe the bounds checks: a path end computed in 32 bits as 24 + 0xFFFFFFF0
  // would wrap to 8 and seem to lie inside the file.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"another magic", with(0, "kaviro parsed 9\n")},
      {"cut in the magic", good.substr(0, 10)},
      {"cut in the source list", good.substr(0, pathAt + 3)},
      {"cut before the payload length", good.substr(0, lengthAt + 3)},
      {"cut in the payload", good.substr(0, good.size() - 1)},
      {"a byte more", good + "!"},
      {"no sources", with(16, u32(0))},
      {"a billion sources", with(16, u32(1000000000))},
      {"a path longer than the file", with(20, u32(0xFFFFFFF0))},
      {"an empty path", with(20, u32(0))},
      {"payload length beyond the file", with(lengthAt, u64(payload.size() + 1))},
      {"payload length of 2^63", with(lengthAt, u64(1ULL << 63))},
      {"payload byte changed", with(payloadAt + 5, "#")},
      {"checksum changed", with(lengthAt + 8, "\x01")},
      {"source path changed", with(pathAt + s.path.size() - 1, "X")},
      {"source size changed", with(pathAt + s.path.size(), u64(s.size + 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string entry = dir.write("entry.cache", c.bytes);
    EXPECT_EQ(payloadOf(entry), "(none)");
  }
  // The undamaged bytes do read, so each case above fails for its own damage.
  EXPECT_EQ(payloadOf(dir.write("entry.cache", good)), payload);
}

TEST(ParsedFileCacheTest, SmallSourcesAreNotKept) {
  TestTempDir dir;
  Source one, two;
  ASSERT_TRUE(ParsedFileCache::sourceOf(
      dir.write("one", std::string(ParsedFileCache::minSourceBytes / 2, 'x')), &one));
  ASSERT_TRUE(ParsedFileCache::sourceOf(
      dir.write("two", std::string(ParsedFileCache::minSourceBytes / 2 - 1, 'y')), &two));
  std::string entry = dir.path("entry.cache");
  // The limit applies to the sum of the sources: for an even minSourceBytes, these two come to one
  // byte less than it.
  ParsedFileCache::write(entry, {one, two}, "payload");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(entry)));
  // Together with one byte more, they are.
  ASSERT_TRUE(ParsedFileCache::sourceOf(
      dir.write("two", std::string(ParsedFileCache::minSourceBytes / 2, 'y')), &two));
  ParsedFileCache::write(entry, {one, two}, "payload");
  EXPECT_EQ(payloadOf(entry), "payload");
}

TEST(ParsedFileCacheTest, EntryFilesAreNamedByKindAndPathInTheCacheFolder) {
  std::string one = ParsedFileCache::entryFile("cmap", "/fonts/a");
  ASSERT_FALSE(one.empty());
  // rfind with start 0 can match only at the beginning, so this tests that the folder is a prefix
  // of the name.
  EXPECT_EQ(one.rfind(ParsedFileCache::folder(), 0), 0u);
  EXPECT_NE(one, ParsedFileCache::entryFile("cmap", "/fonts/b"));
  EXPECT_NE(one, ParsedFileCache::entryFile("cid2u", "/fonts/a"));
  EXPECT_EQ(one, ParsedFileCache::entryFile("cmap", "/fonts/a"));
}

}  // namespace
