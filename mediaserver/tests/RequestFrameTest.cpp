/*
 * Feeds requests to one frame in pieces and checks what finish reports. Each finish also empties
 * the frame, so the same object takes the next message.
 */
#include "mediaserver/RequestFrame.h"

#include <gtest/gtest.h>

namespace kv::mediaserver {
namespace {

TEST(RequestFrame, TakesTheTextUpToTheNulFromAnyPieces) {
  RequestFrame frame;
  std::string text;
  frame.append("SEEK|", 5);
  frame.append("12", 2);
  // The length is passed explicitly because the piece itself begins with a NUL.
  frame.append("\0STOP|1\0", 8);  // after the NUL: no request
  ASSERT_EQ(frame.finish(&text), RequestFrame::Status::Complete);
  EXPECT_EQ(text, "SEEK|12");

  frame.append("PING\0", 5);
  ASSERT_EQ(frame.finish(&text), RequestFrame::Status::Complete);
  EXPECT_EQ(text, "PING");
}

TEST(RequestFrame, RefusesAMessageWithoutNulOrPastTheBoundAndStartsCleanAfterIt) {
  RequestFrame frame;
  std::string text = "unchanged";
  frame.append("PING", 4);
  EXPECT_EQ(frame.finish(&text), RequestFrame::Status::MissingNul);
  EXPECT_EQ(frame.finish(&text), RequestFrame::Status::MissingNul);  // an empty message

  const std::string piece(4096, 'a');
  // With <= the loop sends more than the bound even when the bound is a multiple of 4096.
  for (size_t sent = 0; sent <= kMaxRequestBytes; sent += piece.size())
    frame.append(piece.data(), piece.size());
  frame.append("\0", 1);
  EXPECT_EQ(frame.finish(&text), RequestFrame::Status::TooLong);
  // Neither failure has touched the caller's text.
  EXPECT_EQ(text, "unchanged");

  frame.append("QUIT\0", 5);
  ASSERT_EQ(frame.finish(&text), RequestFrame::Status::Complete);
  EXPECT_EQ(text, "QUIT");

  // Exactly at the bound it is still a request.
  const std::string longest(kMaxRequestBytes, 'b');
  // The bound counts the text without its NUL.
  frame.append(longest.data(), longest.size());
  frame.append("\0", 1);
  ASSERT_EQ(frame.finish(&text), RequestFrame::Status::Complete);
  EXPECT_EQ(text.size(), kMaxRequestBytes);
}

}  // namespace
}  // namespace kv::mediaserver
