#include "engine/core/filters/dct/DctDecoder.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/Stream.h"

#include <jerror.h>

DctDecoder::DctDecoder(Stream* source)
    : source(source), input(nullptr), transform(0), lineSize(0), created(false), live(false), armed(false) {
  memset(&cinfo, 0, sizeof(cinfo));
  memset(&errorManager, 0, sizeof(errorManager));
  memset(&sourceManager, 0, sizeof(sourceManager));
  message[0] = '\0';
  input = (unsigned char*)memAlloc(inputBufferSize);
}

DctDecoder::~DctDecoder() {
  finish();
  free(input);
}

void DctDecoder::errorExit(j_common_ptr info) {
  DctDecoder* self = ((ErrorManager*)info->err)->owner;
  (*info->err->format_message)(info, self->message);
  reportError(errSyntaxError, self->source->getPos(), "libjpeg error:{0:s}", self->message);
  if (self->armed) longjmp(self->jump, 1);
  // libjpeg must not get control back after a fatal error; every call into it is armed.
  abort();
}

void DctDecoder::emitMessage(j_common_ptr info, int level) {
  // Warnings (corrupt data that libjpeg works around) and traces are not reported; entropy data
  // that ends before the image does marks the data damaged.
  if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER) ((ErrorManager*)info->err)->owner->ranOut = true;
}

void DctDecoder::initSource(j_decompress_ptr info) {}

void DctDecoder::termSource(j_decompress_ptr info) {}

void DctDecoder::fill() {
  // Over an embedded source (an inline image) read one byte at a time so that nothing after
  // the image data is taken from the content stream.
  int want = source->isEmbedded() ? 1 : inputBufferSize;
  int got = source->readBlock((char*)input, want);
  if (got <= 0) {
    // Sequential data decoding its lines learns from libjpeg's warning whether bits were
    // missing (an absent end-of-image marker alone is no fault); progressive data is read whole
    // before the first line, and there running out is taken as data cut short.
    if (!live || cinfo.progressive_mode) ranOut = true;
    // Out of data: hand libjpeg an end-of-image marker, so that it completes the image.
    input[0] = 0xFF;
    input[1] = JPEG_EOI;
    got = 2;
  }
  sourceManager.pub.next_input_byte = input;
  sourceManager.pub.bytes_in_buffer = (size_t)got;
}

boolean DctDecoder::fillInputBuffer(j_decompress_ptr info) {
  ((SourceManager*)info->src)->owner->fill();
  return TRUE;
}

void DctDecoder::skipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  SourceManager* manager = (SourceManager*)info->src;
  size_t left = (size_t)count;
  while (left > manager->pub.bytes_in_buffer) {
    left -= manager->pub.bytes_in_buffer;
    manager->owner->fill();
  }
  manager->pub.next_input_byte += left;
  manager->pub.bytes_in_buffer -= left;
}

bool DctDecoder::start(int colorTransform) {
  armed = true;
  if (setjmp(jump)) {
    armed = false;
    live = false;
    finish();
    return false;
  }
  cinfo.err = jpeg_std_error(&errorManager.pub);
  errorManager.pub.error_exit = &DctDecoder::errorExit;
  errorManager.pub.emit_message = &DctDecoder::emitMessage;
  errorManager.owner = this;
  jpeg_create_decompress(&cinfo);
  created = true;
  cinfo.mem->max_memory_to_use = maxDecoderMemory;

  sourceManager.pub.init_source = &DctDecoder::initSource;
  sourceManager.pub.fill_input_buffer = &DctDecoder::fillInputBuffer;
  sourceManager.pub.skip_input_data = &DctDecoder::skipInputData;
  sourceManager.pub.resync_to_restart = jpeg_resync_to_restart;
  sourceManager.pub.term_source = &DctDecoder::termSource;
  sourceManager.owner = this;
  cinfo.src = &sourceManager.pub;
  fill();

  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.scale_num = cinfo.scale_denom = 1;

  transform = colorTransform;
  if (transform == -1) transform = cinfo.num_components == 3 ? 1 : 0;
  if (cinfo.saw_Adobe_marker) transform = cinfo.Adobe_transform != 0 ? 1 : 0;
  if (cinfo.num_components == 3) {
    cinfo.jpeg_color_space = transform ? JCS_YCbCr : JCS_RGB;
    cinfo.out_color_space = JCS_RGB;
  } else if (cinfo.num_components == 4) {
    cinfo.jpeg_color_space = transform ? JCS_YCCK : JCS_CMYK;
    cinfo.out_color_space = JCS_CMYK;
  }

  jpeg_start_decompress(&cinfo);
  long long size = (long long)cinfo.output_width * cinfo.output_components;
  if (size <= 0 || size > 0x7FFFFFF) {
    reportError(errSyntaxError, source->getPos(), "libjpeg error:{0:s}", "bad image size");
    armed = false;
    live = false;
    finish();
    return false;
  }
  lineSize = (int)size;
  live = true;
  armed = false;
  return true;
}

bool DctDecoder::readScanline(unsigned char* row) { return readScanlines(row, 1) == 1; }

int DctDecoder::readScanlines(unsigned char* out, int maxLines) {
  if (!hasMoreLines() || maxLines <= 0) return 0;
  JSAMPROW rows[16];
  int n = maxLines < 16 ? maxLines : 16;
  for (int i = 0; i < n; ++i) rows[i] = out + (size_t)i * lineSize;
  armed = true;
  if (setjmp(jump)) {
    armed = false;
    live = false;
    failedMidway = true;
    finish();
    return 0;
  }
  JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, (JDIMENSION)n);
  armed = false;
  return (int)got;
}

void DctDecoder::finish() {
  if (!created) return;
  if (live) {
    live = false;
    if (cinfo.output_scanline < cinfo.output_height) {
      jpeg_abort_decompress(&cinfo);
    } else {
      armed = true;
      if (setjmp(jump) == 0) jpeg_finish_decompress(&cinfo);
      armed = false;
    }
  }
  created = false;
  jpeg_destroy_decompress(&cinfo);
}
