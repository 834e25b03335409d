#pragma once
// Stand-ins for the writer's update layer and its typesetter, for the appearance tests: streams
// are memory streams (Flate-compressed for real when asked, read back through the engine's
// filter), writer-held objects live in the double, and text is set in Helvetica with fixed
// advances so that tests can tell where it went.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/objects/PdfObject.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"

class CrossRefTable;

class FakeFontEmbedder : public AnnotFontEmbedder {
public:
  int defaultFonts = 1;  // what loadDefaultFonts answers
  // Every call, for tests that check what a generator asked for.
  struct Call {
    std::wstring text;
    int flags;
    double fontSize;  // the size the call started with
    int combCells;
    double x0, y0, x1, y1;
    bool measuring;
    std::string fontName;  // the selected DA font name
    int mode, percentSetting;
  };
  std::vector<Call> calls;
  std::string selectedName;
  // Advance of every character as a share of the size; a line is 1.2 sizes high.
  double advance = 0.5;

  int loadDefaultFonts() override { return defaultFonts; }
  void setPreferredCollection(const char*) override {}
  void selectFont(GfxFontDict* fonts, const char* daFontName) override;
  double drawText(PdfDict* fontResources, ByteString* out, const wchar_t* text, int length, int flags,
                  double* usedWidth, double* usedHeight, double* fontSizeInOut, int combCells, double x0,
                  double y0, double x1, double y1) override;
};

class FakeUpdateLayer : public AnnotUpdateLayer {
public:
  explicit FakeUpdateLayer(CrossRefTable* xref, bool withEmbedder = true);
  ~FakeUpdateLayer() override;

  AnnotFontEmbedder* getFontEmbedder() override { return embedder.get(); }
  bool makeStream(PdfDict* dict, const char* data, int length, bool compress, PdfObject* out) override;
  bool makeHeldObject(PdfObject* value, PdfObject* out) override;
  bool removeHeldObject(const PdfObject* object) override;

  FakeFontEmbedder* fake() { return embedder.get(); }
  // The value of a writer-held object (a copy; none when it is not one of ours).
  PdfObject heldValue(const PdfObject& object) const;
  int heldCount() const;

  struct Made {
    std::string data;  // what was written, before compression
    bool compressed;
  };
  std::vector<Made> streams;
  bool failStreams = false;  // makeStream answers false
  int removed = 0;

private:
  CrossRefTable* xref;
  std::unique_ptr<FakeFontEmbedder> embedder;
  struct Held;
  std::vector<Held*> held;
  static FakeUpdateLayer* current;  // the fetch hook's layer
  static void fetchHeld(XPDObj* object, PdfObject* out);
};

// Everything a stream object delivers, decoded.
std::string streamObjectText(const PdfObject& stream);
