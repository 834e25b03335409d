/*
 * Turns a sample table into a function of m inputs and n outputs. build checks the dictionary,
 * lays out the grid, reads the samples scaled to 0..1 and primes the cache; each step relies on
 * the sizes set before it. transform answers from the cache or calls evaluate, which finds the
 * grid cell around the input and blends its 2^m corners. The cache and the scratch array sBuf
 * change during evaluation, so concurrent calls on one object must not overlap. Unless isOk is
 * true, the arrays may still be null and neither transform nor copy may be used.
 */
#include "engine/content/function/SampledFunction.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/Stream.h"

// The null pointers let the destructor run after a build that stopped at any step.
SampledFunction::SampledFunction()
    : idxOffset(nullptr), samples(nullptr), nSamples(0), sBuf(nullptr), ok(false) {
  for (int i = 0; i < maxInputs; ++i) {
    sampleSize[i] = 0;
    encode[i][0] = encode[i][1] = 0;
    inputMul[i] = 0;
  }
  for (int i = 0; i < functionMaxOutputs; ++i) decode[i][0] = decode[i][1] = 0;
}

SampledFunction::SampledFunction(PdfObject* streamObject, PdfDict* dict) : SampledFunction() {
  ok = build(streamObject, dict);
}

SampledFunction::~SampledFunction() {
  free(idxOffset);
  free(samples);
  free(sBuf);
}

bool SampledFunction::build(PdfObject* streamObject, PdfDict* dict) {
  if (!init(dict)) return false;
  if (!hasRange) {
    reportError(errSyntaxError, -1, "Type 0 function is missing range");
    return false;
  }
  // This bounds the per-input arrays and also the corner count 1 << m, which is at most 65536.
  if (m > maxInputs) {
    reportError(errSyntaxError, -1, "Sampled functions with more than {0:d} inputs are unsupported",
                maxInputs);
    return false;
  }
  if (!streamObject->isStream()) {
    reportError(errSyntaxError, -1, "Type 0 function isn't a stream");
    return false;
  }

  PdfObject obj;
  dict->lookup("Size", &obj);
  if (!obj.isArray() || obj.getArray()->getLength() != m) {
    reportError(errSyntaxError, -1, "Function has missing or invalid size array");
    obj.release();
    return false;
  }
  // The table's size is computed in 64 bits and bounded before anything is allocated.
  long long total = n;
  for (int i = 0; i < m; ++i) {
    PdfObject item;
    obj.getArray()->get(i, &item);
    if (!item.isInt()) {
      reportError(errSyntaxError, -1, "Illegal value in function size array");
      item.release();
      obj.release();
      return false;
    }
    sampleSize[i] = item.getInt();
    item.release();
    if (sampleSize[i] <= 0) {
      reportError(errSyntaxError, -1, "Illegal non-positive value in function size array");
      obj.release();
      return false;
    }
    // total is at most 2^22 before each multiplication and a size is below 2^31, so the product
    // fits in 64 bits. With n = 3 and Size [4 5] it ends at 60.
    total *= sampleSize[i];
    if (total > maxSamples) {
      reportError(errSyntaxError, -1, "Sampled function has too many samples");
      obj.release();
      return false;
    }
  }
  obj.release();
  nSamples = (int)total;

  int corners = 1 << m;
  idxOffset = (int*)memAllocArray(corners, sizeof(int));
  // Bit j of c selects the upper neighbour in dimension j. The first input varies fastest and the
  // n outputs of a point lie together: for n = 3 and Size [4 5], corner 3 is (1 + 4) * 3 = 15
  // entries from the base. A dimension with one sample has no upper neighbour, so both its corners
  // share an offset.
  for (int c = 0; c < corners; ++c) {
    long long offset = 0;
    long long stride = 1;
    for (int j = 0; j < m; ++j) {
      if (((c >> j) & 1) && sampleSize[j] > 1) offset += stride;
      stride *= sampleSize[j];
    }
    idxOffset[c] = (int)(offset * n);
  }

  dict->lookup("BitsPerSample", &obj);
  if (!obj.isInt()) {
    reportError(errSyntaxError, -1, "Function has missing or invalid BitsPerSample");
    obj.release();
    return false;
  }
  int bitsPerSample = obj.getInt();
  obj.release();
  // The bit reader handles widths of 1 to 32 bits.
  if (bitsPerSample < 1 || bitsPerSample > 32) {
    reportError(errSyntaxError, -1, "Function has missing or invalid BitsPerSample");
    return false;
  }

  dict->lookup("Encode", &obj);
  // An array of the wrong length counts as absent and gets the default, while a non-number in one
  // of the right length fails the build.
  if (obj.isArray() && obj.getArray()->getLength() == 2 * m) {
    for (int i = 0; i < 2 * m; ++i) {
      PdfObject item;
      obj.getArray()->get(i, &item);
      bool isNum = item.isNum();
      if (isNum) encode[i / 2][i % 2] = item.getNum();
      item.release();
      if (!isNum) {
        reportError(errSyntaxError, -1, "Illegal value in function encode array");
        obj.release();
        return false;
      }
    }
  } else {
    // By default the domain spans the whole grid: 4 samples give 0 to 3.
    for (int i = 0; i < m; ++i) {
      encode[i][0] = 0;
      encode[i][1] = sampleSize[i] - 1;
    }
  }
  obj.release();
  for (int i = 0; i < m; ++i) {
    // Grid steps per unit of input, computed once here: Domain [0 1] with Encode [0 3] gives 3.
    inputMul[i] = (encode[i][1] - encode[i][0]) / (domain[i][1] - domain[i][0]);
  }

  dict->lookup("Decode", &obj);
  if (obj.isArray() && obj.getArray()->getLength() == 2 * n) {
    for (int i = 0; i < 2 * n; ++i) {
      PdfObject item;
      obj.getArray()->get(i, &item);
      bool isNum = item.isNum();
      if (isNum) decode[i / 2][i % 2] = item.getNum();
      item.release();
      if (!isNum) {
        reportError(errSyntaxError, -1, "Illegal value in function decode array");
        obj.release();
        return false;
      }
    }
  } else {
    // Without a usable Decode, samples 0 and 1 map to the ends of the output's range.
    for (int i = 0; i < n; ++i) {
      decode[i][0] = range[i][0];
      decode[i][1] = range[i][1];
    }
  }
  obj.release();

  Stream* stream = streamObject->getStream();
  // The result is not needed: a short stream still leaves a full table, so the function stays
  // usable.
  readSamples(stream, bitsPerSample);

  // Must be allocated before the evaluate call below, which writes to it.
  sBuf = (double*)memAllocArray(corners, sizeof(double));
  // The cache starts with the domain's lowest corner.
  double in[functionMaxInputs] = {0}, out[functionMaxOutputs] = {0};
  for (int i = 0; i < m; ++i) in[i] = domain[i][0];
  evaluate(in, out);
  cache.store(in, m, out, n);
  return true;
}

bool SampledFunction::readSamples(Stream* stream, int bitsPerSample) {
  samples = (double*)memAllocArray(nSamples > 0 ? nSamples : 1, sizeof(double));
  // Scales the largest raw value to 1; for 8 bits, 255 becomes 1.
  double mul = 1.0 / (ldexp(1.0, bitsPerSample) - 1.0);
  stream->reset();
  bool complete = true;
  // Widths other than 8, 16 and 32 read from one bit buffer that runs across the whole table.
  unsigned long long buf = 0;
  int bits = 0;
  unsigned long long mask = bitsPerSample == 32 ? 0xFFFFFFFFull : ((1ull << bitsPerSample) - 1);
  int i = 0;
  for (; i < nSamples; ++i) {
    unsigned long long value = 0;
    if (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 32) {
      for (int b = 0; b < bitsPerSample / 8; ++b) {
        int c = stream->readChar();
        if (c < 0) {
          complete = false;
          break;
        }
        value = (value << 8) | (unsigned)c;
      }
    } else {
      // Samples follow each other without padding. At 12 bits, the bytes AB CD EF give ABC with 4
      // bits left over, then DEF. At most 38 bits are pending, so the 40-bit mask drops only bits
      // already used.
      while (bits < bitsPerSample) {
        int c = stream->readChar();
        if (c < 0) {
          complete = false;
          break;
        }
        buf = ((buf << 8) | (unsigned)c) & 0xFFFFFFFFFFull;
        bits += 8;
      }
      if (complete) {
        value = (buf >> (bits - bitsPerSample)) & mask;
        bits -= bitsPerSample;
      }
    }
    // A sample cut off in the middle is dropped as well and becomes the first of the zeros below.
    if (!complete) break;
    samples[i] = (double)value * mul;
  }
  stream->close();
  if (!complete) {
    // A short table keeps what it has; the missing samples read as 0.
    reportError(errSyntaxError, -1, "Sampled function stream is too short");
    for (; i < nSamples; ++i) samples[i] = 0;
  }
  return complete;
}

void SampledFunction::transform(const double* in, double* out) {
  // Held to the end of the call, since the lookup, the scratch values and the store all touch
  // state shared by every caller of this object.
  RefCountLockGuard guard;
  if (cache.lookup(in, m, out, n)) return;
  evaluate(in, out);
  cache.store(in, m, out, n);
}

void SampledFunction::evaluate(const double* in, double* out) {
  double frac[maxInputs];
  long long base = 0;
  long long stride = n;
  for (int j = 0; j < m; ++j) {
    double e = (in[j] - domain[j][0]) * inputMul[j] + encode[j][0];
    double top = sampleSize[j] - 1;
    if (!(e >= 0))
      e = 0;  // below 0, or not a number
    else if (e > top)
      e = top;
    int e0 = (int)e;
    // On the last grid point the cell moves back by one so that its upper corner exists: with 4
    // samples, e = 3 becomes e0 = 2 with a fraction of 1. A single sample keeps e0 = 0.
    if (e0 + 1 == sampleSize[j] && sampleSize[j] > 1) e0 = sampleSize[j] - 2;
    frac[j] = e - e0;
    base += e0 * stride;
    stride *= sampleSize[j];
  }
  int corners = 1 << m;
  for (int k = 0; k < n; ++k) {
    for (int c = 0; c < corners; ++c) sBuf[c] = samples[base + idxOffset[c] + k];
    int count = corners;
    // Each pass merges neighbouring pairs along input j and halves the count, which brings the
    // next input's bit to the lowest place. The order must therefore match the bits used for
    // idxOffset. With f = 0.25, the pair 0.2 and 0.6 gives 0.3.
    for (int j = 0; j < m; ++j) {
      double f = frac[j];
      for (int i = 0; i < count / 2; ++i) sBuf[i] = (1 - f) * sBuf[2 * i] + f * sBuf[2 * i + 1];
      count /= 2;
    }
    // Decode [-1 1] turns an interpolated 0.3 into -0.4.
    double v = (decode[k][1] - decode[k][0]) * sBuf[0] + decode[k][0];
    // The negated test also sends a NaN to the lower limit.
    if (!(v >= range[k][0]))
      v = range[k][0];
    else if (v > range[k][1])
      v = range[k][1];
    out[k] = v;
  }
}

// The copy owns its own tables, because each destructor frees them. sBuf is allocated but not
// copied, since evaluate fills it before reading it.
Function* SampledFunction::copy() {
  SampledFunction* other = new SampledFunction();
  copyBaseTo(other);
  memcpy(other->sampleSize, sampleSize, sizeof sampleSize);
  memcpy(other->encode, encode, sizeof encode);
  memcpy(other->decode, decode, sizeof decode);
  memcpy(other->inputMul, inputMul, sizeof inputMul);
  int corners = 1 << m;
  other->idxOffset = (int*)memAllocArray(corners, sizeof(int));
  memcpy(other->idxOffset, idxOffset, (size_t)corners * sizeof(int));
  other->nSamples = nSamples;
  other->samples = (double*)memAllocArray(nSamples > 0 ? nSamples : 1, sizeof(double));
  memcpy(other->samples, samples, (size_t)nSamples * sizeof(double));
  other->sBuf = (double*)memAllocArray(corners, sizeof(double));
  // Cached results stay valid, as the copy computes the same function.
  other->cache = cache;
  other->ok = ok;
  return other;
}
