/*
 * Gathers a message's text over repeated append calls until finish hands it out and resets every
 * field, whatever the status, so one frame serves message after message.
 */
#include "mediaserver/RequestFrame.h"

#include <cstring>

namespace kv::mediaserver {

void RequestFrame::append(const char* data, size_t size) {
  if (ended_ || tooLong_ || size == 0) return;
  const void* nul = std::memchr(data, '\0', size);
  const size_t length = nul ? static_cast<const char*>(nul) - data : size;
  // Text of exactly kMaxRequestBytes still fits; one byte more frees what was kept.
  if (text_.size() + length > kMaxRequestBytes) {
    tooLong_ = true;
    text_.clear();
    text_.shrink_to_fit();
    return;
  }
  text_.append(data, length);
  ended_ = nul != nullptr;
}

RequestFrame::Status RequestFrame::finish(std::string* text) {
  Status status = Status::Complete;
  if (tooLong_) {
    status = Status::TooLong;
  } else if (!ended_) {
    status = Status::MissingNul;
  } else {
    text->swap(text_);
  }
  text_.clear();
  ended_ = false;
  tooLong_ = false;
  return status;
}

}  // namespace kv::mediaserver
