// Streaming MD5 of the encoding library, over the same compression function as md5Digest.
#include "engine/core/crypto/QzEncLib.h"

#include <cstring>

#include "engine/core/crypto/Md5.h"

// Computes MD5 over data that arrives in pieces of any length. After the set-up, updates must
// follow the order of the data, and the final step pads the message and writes the digest. The
// context carries the chaining words, the number of compressed blocks and up to 64 pending bytes
// between calls. The final step alters the chaining words, so a context must be set up again
// before another message.
void QzEncMd5Init(Md5Context* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->blocks = 0;
  context->fill = 0;
}

namespace {

void compressFullBuffer(Md5Context* context) {
  if (context->fill == 64) {
    md5Compress(context->state, context->buffer);
    ++context->blocks;
    context->fill = 0;
  }
}

}  // namespace

void QzEncMd5Update(Md5Context* context, const uint8_t* data, unsigned length) {
  compressFullBuffer(context);
  if (!data || length == 0) return;
  // With 60 bytes pending and 10 new ones, 4 complete the buffer, which is compressed, and the
  // other 6 become the new fill.
  if (context->fill > 0) {
    const unsigned room = unsigned(64 - context->fill);
    const unsigned take = length < room ? length : room;
    std::memcpy(context->buffer + context->fill, data, take);
    context->fill += int(take);
    data += take;
    length -= take;
    if (length == 0) return;  // a buffer filled just now waits for the next call or the final step
    compressFullBuffer(context);
  }
  // Whole blocks straight from the data; the last one, even if complete, is kept.
  while (length > 64) {
    md5Compress(context->state, data);
    ++context->blocks;
    data += 64;
    length -= 64;
  }
  std::memcpy(context->buffer, data, length);
  context->fill = int(length);
}

void QzEncMd5Final(uint8_t* digest, Md5Context* context) {
  compressFullBuffer(context);
  // Taken before padding, because the length counts message bytes only.
  const uint64_t bits = (uint64_t(context->blocks) * 64 + uint64_t(context->fill)) * 8;

  uint8_t* b = context->buffer;
  int fill = context->fill;
  b[fill++] = 0x80;
  // The length needs the last 8 bytes: 55 pending bytes still fit in one block, 56 need a second.
  if (fill > 56) {
    std::memset(b + fill, 0, size_t(64 - fill));
    md5Compress(context->state, b);
    fill = 0;
  }
  std::memset(b + fill, 0, size_t(56 - fill));
  // Low byte first, as MD5 requires.
  for (int i = 0; i < 8; ++i) b[56 + i] = uint8_t(bits >> (8 * i));
  md5Compress(context->state, b);

  for (int i = 0; i < 4; ++i) {
    const uint32_t w = context->state[i];
    digest[4 * i] = uint8_t(w);
    digest[4 * i + 1] = uint8_t(w >> 8);
    digest[4 * i + 2] = uint8_t(w >> 16);
    digest[4 * i + 3] = uint8_t(w >> 24);
  }
  context->fill = 0;
}

void QzEncMd5Rounds5(const uint8_t* data, int length, uint8_t* digest) {
  md5Digest(data, length, digest);
  for (int i = 0; i < 5; ++i) md5Digest(digest, 16, digest);
}
