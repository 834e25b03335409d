#pragma once
#include "engine/content/graphics/GfxXObject.h"

class GfxImageColorTable;
class GfxResources;
class OCMembership;
class PdfDict;
class Stream;

// A sampled image or a stencil mask with its colour table and its colour-key, explicit or
// soft mask. Inline images are parsed from their abbreviated dictionary.
class GfxImageXObject : public GfxXObject {
public:
  int inlineImage;
  OCMembership* optionalContent;  // not resolved yet: stays null
  int interpolate;
  int imageMask;
  int invert;
  int width;
  int height;
  int bitsPerComponent;
  GfxImageColorTable* colorTable;  // null for stencil masks
  int compression;                 // 1 CCITT fax, 2 DCT, 3 JBIG2, 4 JPX, 0 other
  int hasColorKeyMask;
  int colorKeyRanges[64];  // min, max per component
  int colorKeyCount;       // pairs read
  int hasExplicitMask;
  int hasSoftMask;
  int hasMatte;
  unsigned char matte[32];  // complement of the matte colour, per component
  // A soft mask that is the opacity channel of its image's own JPEG 2000 data: its stream
  // object is the image's, read through the filter's opacity view (openStream).
  int jpxOpacity;
  GfxImageXObject* mask;

  explicit GfxImageXObject(CrossRefTable* xref);
  ~GfxImageXObject() override;
  GfxXObject* copy() override;
  int getKind() override { return kindImage; }

  // The stream object whose samples the devices read: a copy of streamObj, or for a JPEG 2000
  // opacity mask the image's stream fetched anew and switched to its opacity view (a stream of
  // its own for each drawing, so that drawings on other threads never share its position).
  void openStream(PdfObject* out);

  // Bytes of decoded data the image holds (rows times bytes per row), or -1 when that would
  // exceed the stated cap.
  long long dataLength() const;

  // Null after "Bad image parameters" (or silently for a non-stream).
  static GfxImageXObject* parse(PdfObject* raw, PdfObject* resolved, CrossRefTable* xref);
  // An inline image from its stream (which lends the dictionary); null on failure.
  static GfxImageXObject* parseInline(Stream* stream, CrossRefTable* xref, GfxResources* resources);

  // Largest sample count accepted for one image.
  static const long long maxSamples = 1LL << 31;
};
