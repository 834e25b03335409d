#include "writer/encoders/CFlateEncoder.h"

#include <zlib.h>

#include "engine/core/base/Memory.h"

CFlateEncoder::CFlateEncoder(CEncoder* nextA, int levelCode)
    : CEncoder(nextA),
      level(levelCode == 0 || levelCode == 1 || levelCode == 9 ? levelCode : Z_DEFAULT_COMPRESSION) {}

CFlateEncoder::~CFlateEncoder() { freeState(); }

namespace {

// One idle deflate state (with its output buffer) per thread and level, taken by the next
// encoder of that level and reset instead of made anew. Making one allocates and clears about
// 256 KB, which the allocator hands back to the system when it is freed: a document that gets
// hundreds of small streams (appearances of a form's fields) spent most of its save on that.
struct IdleStates {
  struct Slot {
    z_stream* zs = nullptr;
    unsigned char* out = nullptr;
    int level = 0;
  };
  Slot slots[4];
  ~IdleStates() {
    for (Slot& slot : slots) {
      if (!slot.zs) continue;
      deflateEnd(slot.zs);
      delete slot.zs;
      delete[] slot.out;
    }
  }
  Slot* find(int level) {
    for (Slot& slot : slots)
      if (slot.zs && slot.level == level) return &slot;
    return nullptr;
  }
  Slot* free() {
    for (Slot& slot : slots)
      if (!slot.zs) return &slot;
    return nullptr;
  }
};

thread_local IdleStates idleStates;

}  // namespace

void CFlateEncoder::freeState() {
  if (zs) {
    IdleStates::Slot* slot = idleStates.free();
    if (slot && out && deflateReset(zs) == Z_OK) {
      slot->zs = zs;
      slot->out = out;
      slot->level = level;
      zs = nullptr;
      out = nullptr;
      return;
    }
    deflateEnd(zs);
    delete zs;
    zs = nullptr;
  }
  delete[] out;
  out = nullptr;
}

int CFlateEncoder::open() {
  if (isOpen) return 0;
  isOpen = true;
  if (next) next->open();
  if (IdleStates::Slot* slot = idleStates.find(level)) {
    zs = slot->zs;
    out = slot->out;
    slot->zs = nullptr;
    slot->out = nullptr;
  } else {
    zs = new z_stream();
    out = new unsigned char[outputSize];
    if (deflateInit(zs, level) != Z_OK) fatalError("Out of memory");
  }
  zs->next_out = out;
  zs->avail_out = outputSize;
  return 1;
}

int CFlateEncoder::write(const char* data, int len) {
  if (!isOpen || error || len <= 0) return 0;
  zs->next_in = (Bytef*)data;
  zs->avail_in = (uInt)len;
  while (zs->avail_in > 0) {
    if (deflate(zs, Z_NO_FLUSH) == Z_STREAM_ERROR) {
      error = 2;
      return 0;
    }
    if (zs->avail_out == 0) {
      if (!passOn((const char*)out, outputSize)) {
        error = 1;
        return 0;
      }
      zs->next_out = out;
      zs->avail_out = outputSize;
    }
  }
  total += len;
  return len;
}

int CFlateEncoder::close() {
  if (!isOpen) return 0;
  zs->next_in = nullptr;
  zs->avail_in = 0;
  // The output buffer keeps filling where writing left it, so every piece but the last that
  // reaches the next link is a whole buffer.
  while (!error) {
    int r = deflate(zs, Z_FINISH);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
      error = 4;
      break;
    }
    int pending = outputSize - (int)zs->avail_out;
    if (r == Z_STREAM_END || zs->avail_out > 0) {
      if (pending > 0 && !passOn((const char*)out, pending)) error = 3;
      if (r != Z_STREAM_END && !error) error = 4;
      break;
    }
    if (!passOn((const char*)out, outputSize)) error = 3;
    zs->next_out = out;
    zs->avail_out = outputSize;
  }
  freeState();
  isOpen = false;
  int nextResult = closeNext();
  return error ? 0 : nextResult;
}
