#pragma once
// What the appearance generators need of the writer's update layer, declared here so that the
// document model can call it and the writer (a higher layer) can fill it: making stream and
// writer-held objects, and typesetting text with embedded fonts. Tests fill it with doubles.

class ByteString;
class GfxFontDict;
class PdfDict;
class PdfObject;

// The update layer's typesetter of generated text. The fields are the settings a generator
// sets around one drawing and restores afterwards.
class AnnotFontEmbedder {
public:
  // Layout flags of drawText.
  enum {
    layoutCenter = 0x1,
    layoutRight = 0x2,
    layoutMiddle = 0x4,  // centred vertically
    layoutBottom = 0x8,
    layoutEmLines = 0x10,           // the first baseline 0.8 em below the top, lines 1.2 em apart
    layoutSingleLine = 0x20,        // measured as one line (see the shrink flags)
    layoutNoClip = 0x100,           // no clipping rectangle
    layoutNoCut = 0x400,            // lines are not cut at the box height
    layoutShrink = 0x4000000,       // a single line's size is reduced once to fit the box
    layoutShrinkWidth = 0x8000000,  // ... to fit its width only
  };

  double fontSize = 12;
  double charSpacing = 0;
  int selectedFont = -1;     // -1: none selected
  int percentSetting = 120;  // the typesetter's percentage; generators draw at 100
  int mode = 0;              // 1 while free text and redaction overlays draw

  virtual ~AnnotFontEmbedder() {}
  // Registers the default fonts once; answers how many fonts the embedder has.
  virtual int loadDefaultFonts() = 0;
  // The CID collection ("Adobe-Korea1", ...) whose font comes first for generated text.
  virtual void setPreferredCollection(const char* collection) = 0;
  // Selects the font the DA names (looked up in fonts when given), else a default font.
  virtual void selectFont(GfxFontDict* fonts, const char* daFontName) = 0;
  // Lays text (UTF-16 units) out in the box with the selected font and fontSize and writes
  // the text operators ("q", the clip unless layoutNoClip, "BT", ..., "ET", "Q") to out, or
  // only measures when out is null; adds the fonts used to fontResources. usedWidth and
  // usedHeight receive the extent taken; fontSizeInOut, when given, is the starting size and
  // receives the size used. combCells > 0 lays one character per cell. Answers the height used.
  virtual double drawText(PdfDict* fontResources, ByteString* out, const wchar_t* text, int length, int flags,
                          double* usedWidth, double* usedHeight, double* fontSizeInOut, int combCells,
                          double x0, double y0, double x1, double y1) = 0;
};

// The update layer bound to an annotation while its appearance is generated.
class AnnotUpdateLayer {
public:
  virtual ~AnnotUpdateLayer() {}
  // The typesetter, or null until the layer has a writer.
  virtual AnnotFontEmbedder* getFontEmbedder() = 0;
  // A new stream object (into out) with the dictionary (the layer takes one reference of it,
  // sets Length, and with compress adds Filter FlateDecode) holding data. Reading the stream
  // gives data back. False, out untouched, when the stream could not be made.
  virtual bool makeStream(PdfDict* dict, const char* data, int length, bool compress, PdfObject* out) = 0;
  // A new object held by the writer taking value over; out receives the object (an xpdobj)
  // by which other objects point at it. False when none could be made.
  virtual bool makeHeldObject(PdfObject* value, PdfObject* out) = 0;
  // Removes a writer-held object (given as a reference or an xpdobj); false when it was none.
  virtual bool removeHeldObject(const PdfObject* object) = 0;
};
