// Drives block-cached streams with arbitrary sequences of writes, positioned writes, length
// changes, seeks and reads (offsets as parsers take them from hostile files) and checks every
// read against a plain copy of the bytes. Two streams share one small cache that spills to an
// enciphered temporary file, so freed and recycled blocks are exercised too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"

namespace {
const int kBlock = 256;
const int kSpan = 16 * kBlock;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  int byte() { return pos < size ? data[pos++] : 0; }
  int number(int limit) {
    int v = byte() << 8 | byte();
    return limit > 0 ? v % limit : 0;
  }
  bool done() const { return pos >= size; }
};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void put(std::string* model, int offset, const std::string& bytes) {
  if (model->size() < offset + bytes.size()) model->resize(offset + bytes.size(), '\0');
  model->replace((size_t)offset, bytes.size(), bytes);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  int owner = 0;
  ByteString* name = CFileBlockCache::MakeTempName(nullptr, "_tmp_", &owner);
  CFileBlockCache* cache = new CFileBlockCache(name->data, 0, 3, in.byte() & 1, kBlock);
  delete name;
  CachedBlockStream* streams[2] = {new CachedBlockStream(cache, nullptr),
                                   new CachedBlockStream(cache, nullptr)};
  std::string models[2];
  int steps = 0;
  while (!in.done() && steps++ < 200) {
    int which = in.byte() & 1;
    CachedBlockStream* s = streams[which];
    std::string* model = &models[which];
    int op = in.byte() % 7;
    int offset = in.number(kSpan);
    int n = in.number(3 * kBlock) + 1;
    std::string bytes((size_t)n, (char)in.byte());
    for (int i = 0; i < n; i += 37) bytes[(size_t)i] = (char)(i + steps);
    if (op == 0) {
      s->seek(offset);
      check(s->write(bytes.data(), n) == n);
      put(model, offset, bytes);
    } else if (op == 1) {
      check(s->writeAt(bytes.data(), n, offset) == n);
      put(model, offset, bytes);
    } else if (op == 2) {
      s->setLength(offset);
      model->resize((size_t)offset, '\0');
    } else if (op == 3) {
      // A fresh stream in place of this one: its blocks go back to the cache.
      delete s;
      s = streams[which] = new CachedBlockStream(cache, nullptr);
      model->clear();
    } else if (op == 4) {
      std::unique_ptr<BaseStream> sub(s->makeSubStream(offset, true, n, nullptr));
      std::string out;
      for (int c; (c = sub->readChar()) >= 0;) out.push_back((char)c);
      check(out == (offset < (int)model->size() ? model->substr((size_t)offset, (size_t)n) : std::string()));
    } else {
      std::string out((size_t)n, '\0');
      s->setPos(offset, op == 6 ? -1 : 0);
      int position = s->getPos();
      int got = s->readBlock(&out[0], n);
      int expected = position < (int)model->size() ? std::min(n, (int)model->size() - position) : 0;
      check(got == expected);
      check(out.compare(0, (size_t)got, *model, (size_t)std::min(position, (int)model->size()),
                        (size_t)got) == 0);
    }
    check(s->getLength() == (int)model->size());
    check(s->getErrorCode() == 0);
  }
  delete streams[0];
  delete streams[1];
  check(cache->GetFreeCount() == cache->GetBlockCount() - 1 || cache->GetBlockCount() == 0);
  cache->Release();
  return 0;
}
