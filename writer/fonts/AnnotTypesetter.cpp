/*
 * Passes the appearance generators' calls on to a FontEmbedder it does not own. A font is chosen
 * first with selectFont and remembered here; drawText then copies the settings and that choice
 * into the embedder, fills one request and returns the height reported for it.
 */
#include "writer/fonts/AnnotTypesetter.h"

#include <cmath>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/XBuffer.h"
#include "writer/fonts/FontEmbedder.h"

int AnnotTypesetter::loadDefaultFonts() { return fonts->loadDefaultFonts(); }

void AnnotTypesetter::setPreferredCollection(const char* collection) {
  fonts->setPreferredCollection(collection);
}

void AnnotTypesetter::selectFont(GfxFontDict* fontDict, const char* daFontName) {
  selectedFont = fonts->selectFont(fontDict, daFontName);
}

double AnnotTypesetter::drawText(PdfDict* fontResources, ByteString* out, const wchar_t* text, int length,
                                 int flags, double* usedWidth, double* usedHeight, double* fontSizeInOut,
                                 int combCells, double x0, double y0, double x1, double y1) {
  // Null or empty text returns 0 before the out parameters are touched; a length below 1 means
  // counting up to the terminator.
  if (!text) return 0;
  if (length < 1)
    for (length = 0; text[length];) ++length;
  if (length < 1) return 0;
  // The engine's texts are UTF-16 units in both builds; the layout changes its copy in place.
  std::vector<uint16_t> units((size_t)length + 1, 0);
  for (int i = 0; i < length; ++i) units[(size_t)i] = (uint16_t)text[i];

  double size = fontSizeInOut ? *fontSizeInOut : fontSize;
  // An unusable size falls back to the box height, or to 12 when that is not positive: size 0 with
  // y0 = 100 and y1 = 118 gives 18.
  if (!std::isfinite(size) || size <= 0) size = std::isfinite(y1 - y0) && y1 - y0 > 0 ? y1 - y0 : 12;
  fonts->fontSize = size;
  fonts->targetCharWidth = charSpacing;
  fonts->lineSpacing = percentSetting;
  fonts->allowStandard = mode;
  // The embedder has one current font, so the remembered one is put back before drawing.
  if (selectedFont != fonts->selected) fonts->selected = selectedFont;

  XBuffer buffer(256, 1024);
  double width = 0, height = 0, used = size;
  DrawTextRequest rq;
  rq.fontResources = fontResources;
  rq.out = out ? &buffer : nullptr;
  rq.text = units.data();
  rq.length = length;
  rq.flags = flags;
  rq.outWidth = &width;
  rq.outHeight = &height;
  rq.outFontSize = &used;
  rq.combCells = combCells;
  rq.x0 = x0, rq.y0 = y0, rq.x1 = x1, rq.y1 = y1;
  fonts->drawText(&rq);
  if (out && buffer.length > 0) out->append((const char*)buffer.data, buffer.length);
  if (usedWidth) *usedWidth = width;
  if (usedHeight) *usedHeight = height;
  if (fontSizeInOut) *fontSizeInOut = used;
  return height;
}
