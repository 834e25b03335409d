/*
 * Checks the stream defaults and the memory, embedded, empty and look-ahead streams against short
 * inputs whose expected bytes can be read off the text. The memory streams come from
 * makeMemStream, and readAll collects a stream's bytes from its start, so a test may call it after
 * other reads. Misuse is checked through ErrorCapture, which gathers the errors reported while it
 * exists. The last test runs a fatal exit in a child process and looks at the shared folder
 * afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/base/Memory.h"
#include "engine/core/stream/BufStream.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/stream/EOFStream.h"
#include "engine/core/stream/EmbedStream.h"
#include "engine/core/stream/MemStream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
TEST(Stream, WhiteSpaceClass) {
  // The range goes past a byte on both sides: -1 is what readChar gives at the end, and values
  // above 255 must not wrap round to a white-space code.
  for (int c = -1; c < 300; ++c) {
    bool expected = c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
    EXPECT_EQ(isPdfWhiteSpace(c), expected) << c;
  }
}

TEST(Stream, ReadLineEndsAtEveryLineEnd) {
  struct Case {
    const char* input;
    int size;
    std::vector<std::string> lines;
    // What readChar still delivers after the listed lines; when empty, one more readLine must give
    // null.
    const char* rest;
  } cases[] = {
      {"ab\r\ncd", 100, {"ab", "cd"}, ""}, {"ab\rcd", 100, {"ab", "cd"}, ""},
      {"ab\ncd\n", 100, {"ab", "cd"}, ""}, {"abcdef", 3, {"ab"}, "cdef"},
      {"\n\nx", 100, {"", "", "x"}, ""},
  };
  for (const Case& c : cases) {
    Stream* s = makeMemStream(toBytes(c.input));
    s->reset();
    char buffer[100];
    for (const std::string& line : c.lines) {
      ASSERT_NE(s->readLine(buffer, c.size), nullptr) << c.input;
      EXPECT_EQ(std::string(buffer), line) << c.input;
    }
    if (!*c.rest) {
      EXPECT_EQ(s->readLine(buffer, c.size), nullptr);
    }
    std::string rest;
    for (int ch; (ch = s->readChar()) >= 0;) rest.push_back((char)ch);
    if (*c.rest) {
      EXPECT_EQ(rest, c.rest);
    }
    delete s;
  }
}

TEST(Stream, SkipBytesStopsAtTheEnd) {
  Stream* s = makeMemStream(Bytes(5000, 'x'));
  s->reset();
  EXPECT_EQ(s->skipBytes(0), 0);
  EXPECT_EQ(s->skipBytes(10000), 5000);
  EXPECT_EQ(s->readChar(), -1);
  delete s;
}

TEST(MemStream, SubStreamsPositionsAndClones) {
  Bytes data = toBytes("0123456789");
  MemStream* s = (MemStream*)makeMemStream(data);
  // Ten bytes less the start of 4 leave six, so the length of 100 is cut to 6.
  BaseStream* sub = s->makeSubStream(4, true, 100, nullptr);  // asks for more than remains
  EXPECT_EQ(readAll(sub), toBytes("456789"));
  EXPECT_EQ(sub->getStart(), 4);
  BaseStream* exact = s->makeSubStream(2, true, 3, nullptr);
  EXPECT_EQ(readAll(exact), toBytes("234"));
  // A start beyond the ten bytes gives an empty stream rather than a read outside the block.
  BaseStream* clamped = s->makeSubStream(50, false, 0, nullptr);
  EXPECT_EQ(readAll(clamped), Bytes());

  sub->reset();
  // The sub-stream ends at position 10, so two back from there is position 8.
  sub->setPos(2, -1);  // two bytes before the end
  EXPECT_EQ(sub->readChar(), '8');
  sub->setPos(0);  // before the sub-stream: clamped to its start
  EXPECT_EQ(sub->readChar(), '4');
  // Positions count from the start of the whole block, not of the sub-stream: after the byte at 4
  // comes 5.
  EXPECT_EQ(sub->getPos(), 5);

  Stream* clone = s->clone();  // the owning stream's clone owns a copy of the bytes
  // The original goes first, so the clone can deliver the data only from bytes of its own. The
  // sub-streams are not read after this point, only deleted.
  delete s;
  EXPECT_EQ(readAll(clone), data);
  delete clone;
  delete sub;
  delete exact;
  delete clamped;
}

TEST(MemStream, MoveStartShrinksTheWindow) {
  MemStream* s = (MemStream*)makeMemStream(toBytes("abcdef"));
  // The end stays where it was: moving the start by 2 leaves 6 - 2 = 4 bytes.
  s->moveStart(2);
  EXPECT_EQ(s->getStart(), 2);
  EXPECT_EQ(s->getLength(), 4);
  EXPECT_EQ(readAll(s), toBytes("cdef"));
  delete s;
}

TEST(EmbedStream, LimitedByAnyMixOfReads) {
  Stream* outer = makeMemStream(toBytes("0123456789ABCDEFGHIJ"));
  outer->reset();
  // The limit of ten is shared by both ways of reading: 1 + 4 + 1 + 4 bytes use it up, and the
  // peek in between costs nothing. The last block read therefore adds nothing to got.
  EmbedStream embedded(outer, nullptr, true, 10);
  std::string got;
  char block[4];
  got.push_back((char)embedded.readChar());
  int n = embedded.readBlock(block, 4);
  got.append(block, n);
  EXPECT_EQ(embedded.peekChar(), '5');
  got.push_back((char)embedded.readChar());
  n = embedded.readBlock(block, 4);
  got.append(block, n);
  n = embedded.readBlock(block, 4);  // one byte left of the ten
  got.append(block, n);
  EXPECT_EQ(got, "0123456789");
  EXPECT_EQ(embedded.readChar(), -1);
  EXPECT_EQ(embedded.peekChar(), -1);
  EXPECT_EQ(outer->readChar(), 'A');  // the source goes on after the embedded data
  EXPECT_TRUE(embedded.isEmbedded());
  EXPECT_EQ(embedded.getStreamKind(), outer->getStreamKind());
  delete outer;
}

TEST(EmbedStream, MisuseIsReported) {
  Stream* outer = makeMemStream(toBytes("abc"));
  EmbedStream embedded(outer, nullptr, false, 0);
  // The four calls below report one error each, in call order, so index 0 belongs to setPos and
  // index 3 to makeSubStream.
  ErrorCapture errors;
  embedded.setPos(1);
  EXPECT_EQ(embedded.getStart(), 0);
  embedded.moveStart(1);
  EXPECT_EQ(embedded.makeSubStream(0, false, 0, nullptr), nullptr);
  ASSERT_EQ(errors.all().size(), 4u);
  EXPECT_EQ(errors.all()[0].text, "Called setPos() on EmbedStream");
  EXPECT_EQ(errors.all()[3].text, "Called makeSubStream() on EmbedStream");
  EXPECT_EQ(errors.all()[3].category, 7);
  delete outer;
}

TEST(EOFStream, ReadsEmptyAndKeepsItsSource) {
  EOFStream eof(makeMemStream(toBytes("data")));
  eof.reset();
  char buffer[8];
  EXPECT_EQ(eof.readChar(), -1);
  EXPECT_EQ(eof.peekChar(), -1);
  EXPECT_EQ(eof.readBlock(buffer, 8), 0);
  EXPECT_EQ(eof.getFilterText(3, ""), nullptr);
  // Kind 10 is streamKindOther, the memory stream underneath: the wrapper reads as empty but still
  // reaches its source.
  EXPECT_EQ(eof.getBaseStream()->getStreamKind(), 10);
  ErrorCapture errors;
  // This ends in the default of Stream, which reports the call and answers -1.
  EXPECT_EQ(eof.getRawChar(), -1);
  eof.setPos(0);
  EXPECT_EQ(errors.count("Called getRawChar() on non-predictor stream"), 1);
  EXPECT_EQ(errors.count("Called setPos() on FilterStream"), 1);
}

TEST(BufStream, LooksAhead) {
  BufStream buf(makeMemStream(toBytes("abc")), 2);
  buf.reset();
  // lookAhead counts from the next unread byte, so 0 would be the peeked one. Looking ahead
  // consumes nothing: 'a' still comes next, and once it is read, index 1 has moved on to 'c'.
  EXPECT_EQ(buf.lookAhead(1), 'b');
  EXPECT_EQ(buf.peekChar(), 'a');
  EXPECT_EQ(buf.readChar(), 'a');
  EXPECT_EQ(buf.lookAhead(1), 'c');
  // One byte was already consumed, yet all three are expected, so the reset must also discard what
  // was buffered.
  EXPECT_EQ(readAll(&buf), toBytes("abc"));
  Stream* clone = buf.clone();
  EXPECT_EQ(readAll(clone, 0), toBytes("abc"));
  delete clone;
}

TEST(Stream, DefaultLengthComesFromTheDictionary) {
  PdfObject dict;
  dict.makeDict(nullptr);
  PdfObject length;
  length.makeInt(1234);
  dict.getDict()->set("Length", &length);
  // The source holds three bytes, so 1234 can only come from the Length entry: it is the declared
  // length, not a count of the data.
  EOFStream filter(makeMemStream(toBytes("xyz"), &dict));
  EXPECT_EQ(filter.getLength(), 1234);
  EXPECT_NE(filter.getDictionary(), nullptr);
}
}  // namespace

// The folder that the stream tests share outlives a death test: the child ends through the
// fatal path, whose exit runs the program's static destructors.
TEST(StreamTestSupport, SharedTempFolderSurvivesADeathTest) {
  std::string dir = testTempDir();
  // Written before the child starts, so that its loss would show if the child's exit removed the
  // folder.
  writeFileBytes(tempFile("kept"), toBytes("x"));
  EXPECT_EXIT(fatalError("fatal in a child"), ::testing::ExitedWithCode(1), "fatal in a child");
  EXPECT_EQ(readFileBytes(tempFile("kept")), toBytes("x"));
}
