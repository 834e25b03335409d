/*
 * Checks the file layer that takes UTF-8 paths on every platform: conversion between UTF-8 and
 * wide text, opening and deleting, and reading lines. Open and delete report through their result
 * and through the shared lastFileError, which is 0 after success. Paths that are too long must
 * fail and not be shortened. The line tests run three readers over the same contents, and all of
 * them must cut the lines alike.
 */
#include "engine/core/base/EngineFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestTempDir.h"
#include "engine/core/base/ByteString.h"
#include "platform/os/File.h"

namespace {
// Takes over the string and frees it after copying.
std::string take(ByteString* s) {
  std::unique_ptr<ByteString> owned(s);
  return std::string(s->data, (size_t)s->length);
}

std::vector<unsigned> decodeCodes(const char* text) {
  // Room for the 260 units that decoding writes at most, and the closing zero.
  wchar_t buffer[261];
  int n = utf8ToWide(text, buffer);
  EXPECT_EQ(buffer[n], 0);
  std::vector<unsigned> units;
  for (int i = 0; i < n; ++i) units.push_back((unsigned)buffer[i]);
  return units;
}

bool exists(const std::string& utf8) { return std::filesystem::exists(std::filesystem::u8path(utf8)); }

void writeFile(const std::string& utf8, const std::string& content) {
  // A failed ASSERT leaves this helper, not the test that called it, so the test runs on without
  // the file.
  FILE* f = openFileUtf8(utf8.c_str(), "wb");
  ASSERT_NE(f, nullptr) << utf8;
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}
}  // namespace

TEST(EngineFilesTest, Utf8FileNameDecoding) {
  // Well-formed two-byte and three-byte forms become one unit: C3 A9 gives 3 * 64 + 0x29 = 0xE9.
  // Any other byte becomes a unit of its own value, so no input is rejected. Overlong forms must
  // stay bytes: decoded, C0 80 would be a zero that ends the name early, and C0 AF a slash that
  // adds a path step.
  struct {
    const char* what;
    const char* text;
    std::vector<unsigned> units;
  } cases[] = {
      {"ascii", "ab", {'a', 'b'}},
      {"two-byte form", "\xC3\xA9", {0xE9}},
      {"three-byte form", "\xEA\xB0\x80", {0xAC00}},
      {"four-byte form stays bytes", "\xF0\x9F\x98\x80", {0xF0, 0x9F, 0x98, 0x80}},
      {"stray continuation", "\x80x", {0x80, 'x'}},
      {"lead without continuation", "\xC3(", {0xC3, '('}},
      {"three-byte lead cut short", "\xE2\x82", {0xE2, 0x82}},
      {"overlong NUL is not decoded", "a\xC0\x80z", {'a', 0xC0, 0x80, 'z'}},
      {"overlong slash is not decoded", "..\xC0\xAF", {'.', '.', 0xC0, 0xAF}},
      {"overlong three-byte form", "\xE0\x80\xAF", {0xE0, 0x80, 0xAF}},
      {"surrogate halves", "\xED\xA0\xBD\xED\xB8\x80", {0xD83D, 0xDE00}},
      {"empty", "", {}},
  };
  for (auto& c : cases) EXPECT_EQ(decodeCodes(c.text), c.units) << c.what;
}

TEST(EngineFilesTest, DecodingStopsAt260Characters) {
  std::string longName(300, 'n');
  EXPECT_EQ(decodeCodes(longName.c_str()).size(), 260u);
}

TEST(EngineFilesTest, WideToUtf8RoundTrips) {
  EXPECT_EQ(take(wideToUtf8(L"a\x00E9\xAC00")), "a\xC3\xA9\xEA\xB0\x80");
  // A character outside the BMP: its two UTF-16 halves, each as a three-byte form.
  std::string smile = take(wideToUtf8(L"\U0001F600"));
  // Where wchar_t has 32 bits the literal is one unit, on Windows it is two; both must give these
  // six bytes. Decoding gives the two halves back and does not join them.
  EXPECT_EQ(smile, "\xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(decodeCodes(smile.c_str()), (std::vector<unsigned>{0xD83D, 0xDE00}));
  EXPECT_EQ(take(wideToUtf8(L"")), "");
}

TEST(EngineFilesTest, OpenAndDeleteNonAsciiNames) {
  TestTempDir dir;
  std::string name = dir.file("\xEA\xB5\x90\xEA\xB3\xBC\xEC\x84\x9C-\xC3\xA9.pdf");
  writeFile(name, "%PDF");
  EXPECT_EQ(lastFileError, 0);
  EXPECT_TRUE(exists(name));
  FILE* f = openFileUtf8(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Zeroed, so that the four bytes read are followed by a NUL for the comparison as text.
  char buf[8] = {};
  EXPECT_EQ(fread(buf, 1, 4, f), 4u);
  fclose(f);
  EXPECT_STREQ(buf, "%PDF");
  EXPECT_TRUE(deleteFileUtf8(name.c_str()));
  EXPECT_EQ(lastFileError, 0);
  EXPECT_FALSE(exists(name));
  // The file is gone by now, so this shows a failed delete: false, and an error code in place of
  // the 0 above.
  EXPECT_FALSE(deleteFileUtf8(name.c_str()));
  EXPECT_NE(lastFileError, 0);
  EXPECT_EQ(openFileUtf8(name.c_str(), "rb"), nullptr);
  EXPECT_NE(lastFileError, 0);
}

// A path cut to the platform limit names a different file: it must never be used.
TEST(EngineFilesTest, OverlongPathsAreRefusedNotCut) {
  TestTempDir dir;
  std::string longPath = dir.path() + "/" + std::string(300, 'x');
  // The name that a cut at 260 characters would produce. It exists as a real file, so a delete or
  // a "wb" open that cuts the path would destroy it and be noticed.
  std::string cutPath = longPath.substr(0, 260);
  // The cut must fall inside the file name; otherwise the shortened path would be the folder or a
  // part of its name.
  ASSERT_GT(cutPath.size(), dir.path().size() + 1) << "temporary folder path too long for this test";
  writeFile(cutPath, "keep me");

  EXPECT_FALSE(deleteFileUtf8(longPath.c_str()));
  EXPECT_NE(lastFileError, 0);
  EXPECT_TRUE(exists(cutPath));

  EXPECT_EQ(openFileUtf8(longPath.c_str(), "wb"), nullptr);
  EXPECT_NE(lastFileError, 0);
  FILE* f = openFileUtf8(cutPath.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  EXPECT_EQ(fread(buf, 1, sizeof buf, f), 7u);  // not truncated by a "wb" open of the cut path
  fclose(f);

  // Beyond every platform's limit the refusal comes from the engine itself.
  std::string huge = dir.path() + "/" + std::string(5000, 'y');
  // Here the exact code is checked, where the tests above accept any nonzero one.
  EXPECT_EQ(openFileUtf8(huge.c_str(), "rb"), nullptr);
  EXPECT_EQ(lastFileError, osPathTooLongError());
  EXPECT_FALSE(deleteFileUtf8(huge.c_str()));
  EXPECT_EQ(lastFileError, osPathTooLongError());
}

TEST(EngineFilesTest, ReadLineFromFileCrLfCases) {
  TestTempDir dir;
  // size is the buffer size with the NUL, so one call gives at most size - 1 bytes. A line ends
  // after LF, CR or CR LF, and the end is part of the line. With size 3, "a" and CR fill the
  // buffer, and the LF behind them comes back as a line of its own.
  struct {
    const char* what;
    std::string content;
    int size;
    std::vector<std::string> lines;
  } cases[] = {
      {"LF lines", "ab\ncd\n", 80, {"ab\n", "cd\n"}},
      {"CR LF kept together", "ab\r\ncd", 80, {"ab\r\n", "cd"}},
      {"lone CR ends a line", "ab\rcd\r", 80, {"ab\r", "cd\r"}},
      {"CR CR", "\r\r", 80, {"\r", "\r"}},
      {"LF after CR without room", std::string("a\r\nb"), 3, {"a\r", "\n", "b"}},
      {"long line in pieces", "abcdefg\n", 4, {"abc", "def", "g\n"}},
      {"empty file", "", 80, {}},
      // The block reader's edges: a CR as the last byte of a block, the LF in the next.
      {"CR LF across a block",
       std::string(4095, 'x') + "\r\ny",
       80000,
       {std::string(4095, 'x') + "\r\n", "y"}},
      {"line across blocks", std::string(5000, 'z') + "\n", 80000, {std::string(5000, 'z') + "\n"}},
      {"short lines across blocks", std::string(4094, '\n') + "ab\r\ncd\r", 4,
       [] {
         // 4,094 line feeds and "ab" make 4,096 bytes, so the CR opens the next 4,096. With size 4
         // it also fills the buffer, which leaves the LF to the next call.
         std::vector<std::string> l(4094, "\n");
         l.insert(l.end(), {"ab\r", "\n", "cd\r"});
         return l;
       }()},
      {"CR as a block's last byte, LF in the next", std::string(4093, '\n') + "ab\r\ncd", 80,
       [] {
         // Three bytes after 4,093 line feeds put the CR at byte 4,096 exactly. The buffer has
         // room, so the LF must be fetched from beyond that edge and joined to its line.
         std::vector<std::string> l(4093, "\n");
         l.insert(l.end(), {"ab\r\n", "cd"});
         return l;
       }()},
      {"full buffers of a long line", std::string(10, 'q'), 4, {"qqq", "qqq", "qqq", "q"}},
  };
  for (auto& c : cases) {
    std::string path = dir.file("lines.txt");
    writeFile(path, c.content);
    // The byte reader, the block reader and its lines in place read the same lines.
    for (int way = 0; way < 3; ++way) {
      // Opened anew for each way, so that all three start at the first byte.
      FILE* f = openFileUtf8(path.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      // Built for way 0 as well, which then reads f directly; this works as long as construction
      // takes no bytes from the file.
      FileLineReader reader(f);
      std::vector<std::string> lines;
      std::vector<char> buf((size_t)c.size + 1);
      const char* text;
      int length;
      // nextLine hands out the line as pointer and length, so the copy is made from those and not
      // from buf.
      if (way == 2) {
        while (reader.nextLine(buf.data(), c.size, &text, &length)) lines.emplace_back(text, (size_t)length);
      } else {
        while (way == 1 ? reader.readLine(buf.data(), c.size) : readLineFromFile(buf.data(), c.size, f))
          lines.push_back(buf.data());
      }
      fclose(f);
      EXPECT_EQ(lines, c.lines) << c.what << " (way " << way << ")";
    }
  }
}
