/*
 * Makes replies as text, which replyBytes then bounds and ends with a NUL.
 */
#include "mediaserver/ServerReply.h"

namespace kv::mediaserver {

std::string numberReply(int value) { return std::to_string(value); }

std::string pingReply(std::string_view pipePathUtf8) {
  size_t length = pipePathUtf8.size();
  if (length > kMaxReplyBytes - 1) {
    // A continuation byte at the cut means a split character, so the cut moves back to its lead.
    length = kMaxReplyBytes - 1;
    while (length > 0 && (static_cast<unsigned char>(pipePathUtf8[length]) & 0xC0) == 0x80) --length;
  }
  return std::string(pipePathUtf8.substr(0, length));
}

std::string replyBytes(std::string_view reply) {
  std::string bytes(reply.substr(0, kMaxReplyBytes - 1));
  bytes.push_back('\0');
  return bytes;
}

}  // namespace kv::mediaserver
