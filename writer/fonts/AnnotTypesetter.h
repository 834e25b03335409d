#pragma once
#include "engine/document/appearance/AnnotUpdateLayer.h"

class FontEmbedder;

// The appearance generators' typesetter over the document's font embedder: the generators'
// settings are handed to the embedder for each drawing, and the text drawn with drawText.
class AnnotTypesetter : public AnnotFontEmbedder {
public:
  explicit AnnotTypesetter(FontEmbedder* fontsA) : fonts(fontsA) {}

  int loadDefaultFonts() override;
  void setPreferredCollection(const char* collection) override;
  void selectFont(GfxFontDict* fontDict, const char* daFontName) override;
  double drawText(PdfDict* fontResources, ByteString* out, const wchar_t* text, int length, int flags,
                  double* usedWidth, double* usedHeight, double* fontSizeInOut, int combCells, double x0,
                  double y0, double x1, double y1) override;

private:
  FontEmbedder* fonts;
};
