// Where a printed page lands on the paper and at which resolution it is drawn, from what the
// printer reports of itself. Device dots throughout, (0, 0) at the corner of the printable area.
#pragma once

// The printer as its device context describes it.
struct PrinterGeometry {
  int dpi = 0;                          // horizontal dots per inch
  int width = 0, height = 0;            // the printable area
  int paperWidth = 0, paperHeight = 0;  // the physical paper; 0 or less: the printable area
  int offsetX = 0, offsetY = 0;         // the printable area's corner on the paper
};

struct PrintPlacement {
  int rotation = 0;      // degrees added to the page's own rotation: 0 or 270
  float resolution = 0;  // dots per inch the page is drawn at; 0: nothing can be printed
  int x = 0, y = 0;      // the page's corner
  int width = 0, height = 0;
};

// The placement of a page whose display box measures pageWidth x pageHeight points with its
// own rotation applied. fit scales it into the printable area, centre centres it (on the
// printable area when fitting, else on the paper), autoRotate turns a page whose orientation
// differs from the printable area's by 270 degrees. Without fit the page prints at actual size
// from the paper's corner. A zero or invalid page extent counts as 1 point, so fitting never
// divides by zero; a printer without a resolution or printable area places nothing.
PrintPlacement PlacePrintedPage(const PrinterGeometry& printer, double pageWidth, double pageHeight, bool fit,
                                bool centre, bool autoRotate);
