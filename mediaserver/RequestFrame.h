// One request as it arrives: the bytes of one pipe message, given in the pieces the pipe hands
// out. The request is the text up to the first NUL; what follows the NUL in the message is no
// request. A message without a NUL, or one whose text runs past the bound before its NUL, is
// read to its end (so that the next message starts clean) but kept only up to the bound.
#pragma once

#include <cstddef>
#include <string>

namespace kv::mediaserver {

// The longest request: PLAY with the longest path the system allows, every character of it
// taking three bytes in UTF-8, and its fields.
constexpr size_t kMaxRequestBytes = 128 * 1024;

class RequestFrame {
public:
  enum class Status { Complete, MissingNul, TooLong };

  void append(const char* data, size_t size);
  // The message ended: its status, and for Complete the request's text. The frame is then empty
  // for the next message.
  Status finish(std::string* text);

private:
  std::string text_;
  bool ended_ = false;    // the NUL was seen
  bool tooLong_ = false;  // the text ran past the bound before its NUL
};

}  // namespace kv::mediaserver
