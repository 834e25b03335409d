#pragma once
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

class Stream;

// The libjpeg state of one decoding run of a DCTStream: made by every reset, released by close
// or by the first libjpeg failure.
class DctDecoder {
public:
  static const int inputBufferSize = 10240;
  // Most memory libjpeg may take for one image (coefficient buffers of progressive data).
  static const long maxDecoderMemory = 1024L * 1024 * 1024;

  explicit DctDecoder(Stream* source);
  ~DctDecoder();
  DctDecoder(const DctDecoder&) = delete;
  DctDecoder& operator=(const DctDecoder&) = delete;

  // Reads the header, settles the colour transform and starts decompression. False (reported)
  // when libjpeg fails; the decoder is then finished and only to be deleted.
  bool start(int colorTransform);
  // Decodes the next scanline into row (lineSize bytes). False at the end of the image or on a
  // failure (reported), after which the decoder is finished.
  bool readScanline(unsigned char* row);
  // Decodes up to maxLines consecutive scanlines into out (lineSize bytes each); the count
  // decoded, 0 at the end or after a failure (reported; the decoder is then finished).
  int readScanlines(unsigned char* out, int maxLines);
  // Ends decompression (aborting it when scanlines are left) and releases libjpeg's state.
  void finish();

  int getLineSize() const { return lineSize; }
  bool hasMoreLines() const { return live && cinfo.output_scanline < cinfo.output_height; }
  int getColorTransform() const { return transform; }
  // True once libjpeg failed after the start, or the data ran out before the last scanline
  // (libjpeg then completes the image from what it has).
  bool isDamaged() const { return failedMidway || ranOut; }

  // libjpeg's hooks.
  struct ErrorManager {
    jpeg_error_mgr pub;
    DctDecoder* owner;
  };
  struct SourceManager {
    jpeg_source_mgr pub;
    DctDecoder* owner;
  };
  static void errorExit(j_common_ptr cinfo);
  static void emitMessage(j_common_ptr cinfo, int level);
  static void initSource(j_decompress_ptr cinfo);
  static boolean fillInputBuffer(j_decompress_ptr cinfo);
  static void skipInputData(j_decompress_ptr cinfo, long count);
  static void termSource(j_decompress_ptr cinfo);

private:
  void fill();

  Stream* source;
  unsigned char* input;
  int transform;
  int lineSize;
  jpeg_decompress_struct cinfo;
  ErrorManager errorManager;
  SourceManager sourceManager;
  bool created;  // cinfo holds libjpeg state to destroy
  bool live;     // decompression started and not failed or finished
  bool armed;
  bool failedMidway = false;
  bool ranOut = false;  // set by the hooks: the data ended before the image did
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
