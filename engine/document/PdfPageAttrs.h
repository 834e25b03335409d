#pragma once
#include <atomic>
#include "engine/core/objects/PdfObject.h"

class CrossRefTable;
class GfxResources;
class PdfDict;

// The attributes a page inherits down the page tree: boxes (x1, y1, x2, y2, ordered),
// rotation (0..359) and resources.
class PdfPageAttrs {
public:
  // Root defaults without a parent: media box 0 0 612 792.
  PdfPageAttrs(const PdfPageAttrs* parent, PdfDict* dict);
  // The placeholder page's attributes: every box 0 0 50 50.
  PdfPageAttrs();
  ~PdfPageAttrs();
  PdfPageAttrs(const PdfPageAttrs&) = delete;
  PdfPageAttrs& operator=(const PdfPageAttrs&) = delete;

  // Crop, bleed, trim and art boxes clipped to the media box.
  void clipBoxes();
  // The cached resource level, made on first call (under the table's lock).
  GfxResources* getResources(CrossRefTable* xref);

  double mediaBox[4];
  double cropBox[4];
  int haveCropBox;
  double bleedBox[4], trimBox[4], artBox[4];
  int rotate;
  PdfObject resources;  // dictionary or null
  // The entries of these names (resolved), none when absent.
  PdfObject lastModified, boxColorInfo, group, metadata, pieceInfo, separationInfo;
  PdfObject viewports;      // VP
  PdfObject firstViewport;  // VP's first item when VP is an array
  PdfObject measure;        // the first viewport's Measure when it is a dictionary
  // Made on first use by whichever render thread comes first; the others take that one.
  std::atomic<GfxResources*> resourcesCache;

  // Reads a box entry: an array of exactly four numbers, stored ordered; else unchanged.
  static bool readBox(PdfDict* dict, const char* key, double* box);
};
