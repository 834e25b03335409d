#pragma once
#include <cstdint>

#include "engine/core/base/PtrList.h"
#include "engine/core/filters/jbig2/JBIG2ArithDecoder.h"
#include "engine/core/filters/jbig2/JBIG2HuffReader.h"
#include "engine/core/filters/jbig2/JBIG2MMRReader.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/FilterStream.h"

class JBIG2Bitmap;
class JBIG2Segment;

// JBIG2Decode: decodes the embedded-stream form of one JBIG2 page (with the segments of an
// optional globals stream) at reset, and serves the page as one bit per pixel, rows padded to
// whole bytes, 0 for black.
class JBIG2Stream : public FilterStream {
public:
  JBIG2Stream(Stream* source, PdfObject* globals);
  ~JBIG2Stream() override;

  Stream* clone() override;
  int getStreamKind() override;
  void reset() override;
  void close() override;
  int readChar() override;
  int peekChar() override;
  int readBlock(char* buffer, int n) override;
  ByteString* getFilterText(int psLevel, const char* indent) override;
  bool isBinaryData(bool last = true) override;
  bool isEmbedded() override { return false; }
  bool isEncoding() override { return false; }

private:
  // The segment store.
  JBIG2Segment* lookupSegment(uint32_t number);
  void dropSegment(uint32_t number);
  void storeSegment(JBIG2Segment* segment);
  bool readU8(unsigned* value);
  bool readS8(int* value);
  bool readU16(unsigned* value);
  bool readU32(uint32_t* value);
  bool readS32(int* value);

  void attach(Stream* stream);
  void readSegments();
  void onPageInformation();
  void onCodeTable(uint32_t number, uint32_t length);
  // Skips n bytes of the current stream, counted as read; false at the end of data.
  bool skipData(unsigned long long n);
  void reportEof();
  // Grows a striped page so that rows up to bottom exist; false when it cannot.
  void growPageFor(long long bottom);
  void composeIntoPage(JBIG2Bitmap* bitmap, int x, int y, unsigned op);
  bool readRegionInfo(uint32_t* width, uint32_t* height, int* x, int* y, unsigned* op);

  // Region and dictionary handlers.
  bool onSymbolDictionary(uint32_t number, const uint32_t* refs, unsigned nRefs);
  void onTextRegion(uint32_t number, bool immediate, const uint32_t* refs, unsigned nRefs);
  void onPatternDictionary(uint32_t number, uint32_t length);
  void onHalftoneRegion(uint32_t number, bool immediate, const uint32_t* refs, unsigned nRefs);
  void onGenericRegion(uint32_t number, bool immediate, uint32_t length);
  void onRefinementRegion(uint32_t number, bool immediate, const uint32_t* refs, unsigned nRefs);

  // Decoding procedures; null when the bitmap cannot be made.
  JBIG2Bitmap* decodeGenericBitmap(bool mmr, int width, int height, int templ, bool tpgdon, bool useSkip,
                                   const JBIG2Bitmap* skip, const int* atx, const int* aty,
                                   long long mmrDataLength);
  void decodeGenericMMR(JBIG2Bitmap* bitmap, long long mmrDataLength);
  void decodeGenericArith(JBIG2Bitmap* bitmap, int templ, bool tpgdon, bool useSkip, const JBIG2Bitmap* skip,
                          const int* atx, const int* aty);
  JBIG2Bitmap* decodeRefinementBitmap(int width, int height, int templ, bool tpgron,
                                      const JBIG2Bitmap* reference, int dx, int dy, const int* atx,
                                      const int* aty);
  struct TextRegionParams {
    bool huffman, refine;
    int width, height;
    uint32_t numInstances;
    unsigned logStrips;
    uint32_t numSyms;
    const JBIG2HuffLine* symCodeTable;  // null: fixed-length codes of symCodeLength bits
    unsigned symCodeLength;
    JBIG2Bitmap** syms;
    int defaultPixel;
    unsigned combOp;
    bool transposed;
    unsigned refCorner;
    int sOffset;
    const JBIG2HuffLine *fs, *ds, *dt, *rdw, *rdh, *rdx, *rdy, *rsize;
    int refTemplate;
    int atx[2], aty[2];
  };
  // Null when the region cannot be decoded (its size or a refinement size is invalid).
  JBIG2Bitmap* decodeTextRegionBitmap(const TextRegionParams& params);
  // Refines a symbol in Huffman mode: the refinement data is the next dataSize bytes, which
  // the arithmetic decoder reads from a copy so that the Huffman data goes on right after them.
  JBIG2Bitmap* decodeSizedRefinement(uint32_t dataSize, int width, int height, int templ,
                                     const JBIG2Bitmap* reference, int dx, int dy, const int* atx,
                                     const int* aty);

  void resetGenericContexts(int templ, const JBIG2ArithContexts* previous);
  void resetRefinementContexts(int templ, const JBIG2ArithContexts* previous);
  void resetIntegerContexts(unsigned codeLength);
  // Starts the arithmetic decoder on the current segment's data, which it does not read past.
  void startArithDecoder();

  PdfObject globals;
  uint32_t pageWidth, pageHeight, currentPageHeight;
  int pageDefaultPixel;
  JBIG2Bitmap* pageBitmap;
  unsigned pageDefaultCombOp;
  PtrList* segments;
  PtrList* globalSegments;
  Stream* currentStream;
  const uint8_t* dataPtr;
  const uint8_t* dataEnd;
  unsigned byteCounter;
  // The current segment's data length (all ones while it is not known).
  unsigned long long segmentLength;

  JBIG2ArithDecoder arithDecoder;
  JBIG2ArithContexts* genericContexts;
  JBIG2ArithContexts* refinementContexts;
  JBIG2ArithContexts *iadh, *iadw, *iaex, *iaai, *iadt, *iait, *iafs, *iads, *iardx, *iardy, *iardw, *iardh,
      *iari, *iaid;
  JBIG2HuffReader huffReader;
  JBIG2MMRReader mmrReader;
};
