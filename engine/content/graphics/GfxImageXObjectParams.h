#pragma once

class CrossRefTable;
class GfxImageXObject;
class GfxResources;
class PdfDict;
class PdfObject;
class Stream;

// Reads an image dictionary (of an image XObject, or the abbreviated one of an inline image)
// into a GfxImageXObject.
class GfxImageXObjectParams {
public:
  GfxImageXObjectParams(GfxImageXObject* image, Stream* stream, CrossRefTable* xref, GfxResources* resources,
                        bool inlineImage);
  // False when the image cannot be made (the caller reports "Bad image parameters").
  bool read();

private:
  GfxImageXObject* image;
  Stream* stream;
  PdfDict* dict;
  CrossRefTable* xref;
  GfxResources* resources;
  bool inlineImage;

  // The entry under its full name or, in an inline image, its abbreviation.
  PdfObject* lookup(const char* key, const char* abbreviation, PdfObject* out, bool raw);
  bool readColorTable(int hintMode);
  bool readSoftMask(PdfObject* raw);
  bool readMask();
  bool readJpxOpacity();
  void readMatte();
};
