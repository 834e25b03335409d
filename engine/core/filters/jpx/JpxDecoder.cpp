/*
 * Turns JPEG 2000 bytes held in memory into interleaved 8-bit samples through OpenJPEG's callback
 * stream. The entry point picks a format from the leading bytes, and a helper runs one codec
 * attempt: header first, then the memory estimate against the budget, then the pixels. Its result
 * code tells the entry point whether to retry as a codestream, report an oversized image or give
 * up. A decoded OpenJPEG image is then reduced to the wanted components, brought onto component
 * 0's grid and scaled to bytes, after which it is destroyed.
 */
#include "engine/core/filters/jpx/JpxDecoder.h"

#include <openjpeg.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/ErrorReport.h"

JpxImage::~JpxImage() { free(samples); }

namespace {

// The compressed data as an OpenJPEG input stream.
struct MemoryInput {
  // The bytes are borrowed from the caller and outlive the codec run. The callbacks keep pos
  // within 0 .. size, so size - pos cannot wrap.
  const unsigned char* data;
  size_t size;
  size_t pos;
};

// OpenJPEG takes (OPJ_SIZE_T)-1 as the end of the stream; a return of 0 would not say that. A
// shorter count than asked for is normal near the end.
OPJ_SIZE_T readInput(void* buffer, OPJ_SIZE_T n, void* user) {
  MemoryInput* in = (MemoryInput*)user;
  if (in->pos >= in->size) return (OPJ_SIZE_T)-1;
  size_t take = in->size - in->pos;
  if (take > n) take = n;
  memcpy(buffer, in->data + in->pos, take);
  in->pos += take;
  return take;
}

// Moves by at most what the data allows and returns the distance really moved. With size 100 and
// pos 90, a skip of 20 moves 10; a skip of -95 moves -90.
OPJ_OFF_T skipInput(OPJ_OFF_T n, void* user) {
  MemoryInput* in = (MemoryInput*)user;
  if (n < 0) {
    if ((size_t)-n > in->pos) n = -(OPJ_OFF_T)in->pos;
  } else if ((size_t)n > in->size - in->pos) {
    n = (OPJ_OFF_T)(in->size - in->pos);
  }
  in->pos = (size_t)((OPJ_OFF_T)in->pos + n);
  return n;
}

// n equal to size is accepted: the next read then reports the end.
OPJ_BOOL seekInput(OPJ_OFF_T n, void* user) {
  MemoryInput* in = (MemoryInput*)user;
  if (n < 0 || (size_t)n > in->size) return OPJ_FALSE;
  in->pos = (size_t)n;
  return OPJ_TRUE;
}

// OpenJPEG's messages go to a log that decides the retry; they are not reported.
void logMessage(const char* msg, void* user) {
  // The limit is tested before appending, so the log may pass 4096 by one message but a damaged
  // file cannot grow it without end.
  std::string* log = (std::string*)user;
  if (log->size() < 4096) log->append(msg);
}
void dropMessage(const char*, void*) {}

bool hasPrefix(const unsigned char* data, size_t size, const char* prefix, size_t n) {
  return size >= n && memcmp(data, prefix, n) == 0;
}

enum DecodeResult { decodedImage, decodeFailed, notThisFormat, overBudget };

// One attempt with one codec. On decodedImage the caller owns *out and must destroy it; otherwise
// *out is null. *needed is written only once a header has been read.
DecodeResult decodeAs(OPJ_CODEC_FORMAT format, const unsigned char* data, size_t size, long long budget,
                      bool indexed, opj_image_t** out, long long* needed) {
  *out = nullptr;
  opj_codec_t* codec = opj_create_decompress(format);
  if (!codec) return decodeFailed;
  std::string log;
  opj_set_error_handler(codec, logMessage, &log);
  opj_set_warning_handler(codec, dropMessage, nullptr);
  opj_set_info_handler(codec, dropMessage, nullptr);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  if (indexed) params.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
  MemoryInput input{data, size, 0};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  // No free function is given, since input lives on this stack frame.
  opj_stream_set_user_data(stream, &input, nullptr);
  opj_stream_set_user_data_length(stream, size);
  opj_stream_set_read_function(stream, readInput);
  opj_stream_set_skip_function(stream, skipInput);
  opj_stream_set_seek_function(stream, seekInput);

  DecodeResult result = decodeFailed;
  opj_image_t* image = nullptr;
  // Reading the header yields the component sizes before the planes are allocated, so the budget
  // check has to stand between it and opj_decode.
  if (opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &image) && image &&
      image->numcomps > 0) {
    std::vector<unsigned int> widths(image->numcomps), heights(image->numcomps);
    for (unsigned i = 0; i < image->numcomps; ++i) {
      widths[i] = image->comps[i].w;
      heights[i] = image->comps[i].h;
    }
    *needed = JpxDecoder::workingBytes((int)image->numcomps, widths.data(), heights.data());
    if (*needed < 0 || *needed > budget) {
      result = overBudget;
    } else if (opj_decode(codec, stream, image) && opj_end_decompress(codec, stream)) {
      result = decodedImage;
    }
  } else if (log.find("Expected JP Marker") != std::string::npos) {
    result = notThisFormat;
  }
  if (result == decodedImage)
    *out = image;
  else if (image)
    opj_image_destroy(image);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  return result;
}

// Component c's index for position i of component 0, through the reference grid.
std::vector<int> componentMap(int count0, unsigned origin0, unsigned step0, int countC, unsigned originC,
                              unsigned stepC) {
  std::vector<int> map((size_t)count0);
  // Going from full to half resolution, positions 0 .. 4 give 0, 0, 1, 1, 2. A zero step counts as
  // 1 to avoid dividing by it.
  for (int i = 0; i < count0; ++i) {
    unsigned long long ref = ((unsigned long long)origin0 + (unsigned)i) * (step0 ? step0 : 1);
    long long j = (long long)(ref / (stepC ? stepC : 1)) - (long long)originC;
    // Component origins are rounded up, so an index can fall below 0: with origin0 1, stepC 2 and
    // originC 1, position 0 gives 1 / 2 - 1 = -1.
    if (j < 0) j = 0;
    if (j >= countC) j = countC - 1;
    map[(size_t)i] = (int)j;
  }
  return map;
}

// The components handed out: the colour channels (those the channel definitions leave
// unmarked; every component when all are marked), or the first opacity channel alone (none:
// an empty list, the image is opaque).
std::vector<int> chosenComponents(const opj_image_t* image, bool opacity) {
  std::vector<int> chosen;
  for (int c = 0; c < (int)image->numcomps; ++c) {
    // 0 is unmarked, 1 opacity, 2 premultiplied opacity.
    unsigned alpha = image->comps[c].alpha;
    if (opacity && (alpha == 1 || alpha == 2)) return {c};
    if (!opacity && alpha == 0) chosen.push_back(c);
  }
  if (!opacity && chosen.empty())
    for (int c = 0; c < (int)image->numcomps; ++c) chosen.push_back(c);
  return chosen;
}

// Leaves image to the caller. Every component is checked, even those not handed out; the 1 .. 31
// range of prec keeps the shifts below defined.
JpxImage* convert(opj_image_t* image, bool indexed, bool opacity) {
  const opj_image_comp_t* c0 = &image->comps[0];
  if (c0->w == 0 || c0->h == 0 || c0->w > INT_MAX || c0->h > INT_MAX) return nullptr;
  for (int c = 0; c < (int)image->numcomps; ++c) {
    const opj_image_comp_t* comp = &image->comps[c];
    if (!comp->data || comp->w == 0 || comp->h == 0 || comp->prec < 1 || comp->prec > 31) return nullptr;
  }
  std::vector<int> chosen = chosenComponents(image, opacity);
  int nComps = chosen.empty() ? 1 : (int)chosen.size();
  JpxImage* out = new JpxImage();
  out->width = (int)c0->w;
  out->height = (int)c0->h;
  out->nComps = nComps;
  out->samples = (unsigned char*)malloc((size_t)out->size());
  if (!out->samples) {
    delete out;
    return nullptr;
  }
  if (chosen.empty()) memset(out->samples, 255, (size_t)out->size());
  for (int k = 0; k < (int)chosen.size(); ++k) {
    const opj_image_comp_t* comp = &image->comps[chosen[(size_t)k]];
    int prec = (int)comp->prec;
    // Signed samples move up by half the range: at 8 bits, -128 becomes 0 and 127 becomes 255.
    int offset = comp->sgnd ? 1 << (prec - 1) : 0;
    int maxValue = prec >= 31 ? INT_MAX : (1 << prec) - 1;
    bool sameGrid = comp->w == c0->w && comp->h == c0->h;
    std::vector<int> xmap, ymap;
    if (!sameGrid) {
      xmap = componentMap(out->width, c0->x0, c0->dx, (int)comp->w, comp->x0, comp->dx);
      ymap = componentMap(out->height, c0->y0, c0->dy, (int)comp->h, comp->y0, comp->dy);
    }
    unsigned char* dst = out->samples + k;
    for (int y = 0; y < out->height; ++y) {
      const OPJ_INT32* row = comp->data + (size_t)(sameGrid ? y : ymap[(size_t)y]) * comp->w;
      for (int x = 0; x < out->width; ++x) {
        long long v = (long long)row[sameGrid ? x : xmap[(size_t)x]] + offset;
        if (v < 0) v = 0;
        if (v > maxValue) v = maxValue;
        // A 16-bit 0x1234 gives 0x12 and a 4-bit 9 gives 144, but as an index that 9 stays 9.
        int b = indexed    ? (int)(v > 255 ? 255 : v)
                : prec > 8 ? (int)(v >> (prec - 8))
                           : (int)(v << (8 - prec));
        *dst = (unsigned char)b;
        dst += nComps;
      }
    }
  }
  return out;
}

}  // namespace

// Adds 4 bytes per sample of each plane to one result byte per component on component 0's grid: 64
// x 64 grey needs 16384 + 4096 = 20480. Above 2^50 it returns -1, which the caller treats as over
// budget.
long long JpxDecoder::workingBytes(int nComps, const unsigned int* widths, const unsigned int* heights) {
  if (nComps <= 0) return -1;
  long long total = 0;
  for (int c = 0; c < nComps; ++c) {
    // OpenJPEG keeps 4 bytes per sample; sizes are at most 2^32 each, so one plane fits.
    total += (long long)widths[c] * heights[c] * 4;
    if (total < 0 || total > (1LL << 50)) return -1;
  }
  long long result = (long long)widths[0] * heights[0] * nComps;
  if (result > (1LL << 50)) return -1;
  return total + result;
}

JpxImage* JpxDecoder::decode(const unsigned char* data, size_t size, long long budget, bool indexed,
                             bool opacity) {
  static const char jp2Signature[] = "\x00\x00\x00\x0cjP  \r\n\x87\n";
  static const char codestreamStart[] = "\xff\x4f\xff\x51";
  opj_image_t* image = nullptr;
  long long needed = 0;
  DecodeResult result;
  if (hasPrefix(data, size, codestreamStart, 4)) {
    result = decodeAs(OPJ_CODEC_J2K, data, size, budget, indexed, &image, &needed);
  } else {
    result = decodeAs(OPJ_CODEC_JP2, data, size, budget, indexed, &image, &needed);
    // Data that carries the JP2 signature is not retried: its failure as a JP2 file is final.
    if (result == notThisFormat && !hasPrefix(data, size, jp2Signature, 12))
      result = decodeAs(OPJ_CODEC_J2K, data, size, budget, indexed, &image, &needed);
  }
  if (result == overBudget) {
    reportError(errSyntaxError, -1, "JPX image too large to decode ({0:s} bytes)",
                std::to_string(needed).c_str());
    return nullptr;
  }
  if (result != decodedImage) return nullptr;
  JpxImage* out = convert(image, indexed, opacity);
  opj_image_destroy(image);
  return out;
}
