#include "engine/document/links/CWaveMaker.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"
#include "engine/core/cache/CachedBlockStream.h"

namespace {

void put16(unsigned char* p, unsigned int v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
}

void put32(unsigned char* p, unsigned int v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

// A size for a 32-bit header field; larger ones cannot be told and are saturated.
unsigned int fieldValue(long long v) {
  if (v < 0) return 0;
  if (v > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
  return (unsigned int)v;
}

}  // namespace

CWaveMaker::CWaveMaker(int sampleRateA, int channelsA, int bitsPerSampleA, int encodingA)
    : sampleRate(sampleRateA > 0 ? sampleRateA : 0),
      channels(channelsA < 1             ? 1
               : channelsA > maxChannels ? maxChannels
                                         : channelsA),
      bitsPerSample(bitsPerSampleA),
      encoding(encodingA),
      sampleCount(0),
      output(nullptr),
      header(nullptr),
      buffer(nullptr),
      buffered(0) {
  // Samples are whole bytes of 1 to 4; other widths cannot be played and are read as bytes.
  bytesPerSample = bitsPerSample / 8;
  if (bytesPerSample < 1) bytesPerSample = 1;
  if (bytesPerSample > 4) bytesPerSample = 4;
  // mu-law and A-law samples are bytes by definition.
  if (encoding == soundMuLaw || encoding == soundALaw) bytesPerSample = 1;
}

CWaveMaker::~CWaveMaker() {
  free(header);
  free(buffer);
}

void CWaveMaker::fillHeader(bool finished, unsigned int dataSize, bool pad) {
  unsigned char* h = header;
  memcpy(h, "RIFF", 4);
  put32(h + 4, finished ? fieldValue(50LL + dataSize + (pad ? 1 : 0)) : 0);
  memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 18);
  put16(h + 20, encoding == soundMuLaw ? 7 : encoding == soundALaw ? 6 : 1);
  put16(h + 22, (unsigned)channels);
  put32(h + 24, (unsigned)sampleRate);
  put32(h + 28, fieldValue((long long)sampleRate * bytesPerSample * channels));
  put16(h + 32, (unsigned)(bytesPerSample * channels));
  put16(h + 34, (unsigned)(bytesPerSample * 8));
  put16(h + 36, 0);
  memcpy(h + 38, "fact", 4);
  put32(h + 42, 4);
  put32(h + 46, finished ? fieldValue(sampleCount / channels) : 0);
  memcpy(h + 50, "data", 4);
  put32(h + 54, finished ? dataSize : 0);
}

void CWaveMaker::begin(CachedBlockStream* out) {
  output = out;
  sampleCount = 0;
  buffered = 0;
  if (!header) header = (unsigned char*)memAlloc(headerSize);
  if (!buffer) buffer = (unsigned char*)memAllocArray(bufferCapacity, bytesPerSample);
  fillHeader(false, 0, false);
  if (output) output->write((const char*)header, headerSize);
}

int CWaveMaker::addSample(const unsigned char* bytes, int length) {
  if (!output || !buffer || length <= 0) return 0;
  unsigned char sample[4] = {0, 0, 0, 0};
  // The sound stores samples most significant byte first; a short one is padded at the end.
  for (int i = 0; i < bytesPerSample && i < length; ++i) sample[i] = bytes[i];
  unsigned char* out = buffer + (size_t)buffered * bytesPerSample;
  if (bytesPerSample == 1) {
    // 8-bit PCM is unsigned: signed samples move up by half the range; raw samples, mu-law and
    // A-law are stored as they are.
    out[0] = encoding == soundSigned ? (unsigned char)(sample[0] ^ 0x80) : sample[0];
  } else {
    // Wider PCM is signed and little-endian: raw (unsigned) samples move down by half the
    // range, and the bytes are reversed.
    if (encoding == soundRaw) sample[0] ^= 0x80;
    for (int i = 0; i < bytesPerSample; ++i) out[i] = sample[bytesPerSample - 1 - i];
  }
  ++sampleCount;
  if (++buffered == bufferCapacity) flushBuffer();
  return 1;
}

void CWaveMaker::flushBuffer() {
  if (output && buffered > 0) output->write((const char*)buffer, buffered * bytesPerSample);
  buffered = 0;
}

void CWaveMaker::finish() {
  if (!output) return;
  flushBuffer();
  long long dataBytes = sampleCount * bytesPerSample;
  unsigned int dataSize = fieldValue(dataBytes);
  bool pad = (dataBytes & 1) != 0;
  if (pad) output->write("", 1);
  fillHeader(true, dataSize, pad);
  output->seek(0);
  output->write((const char*)header, headerSize);
}
