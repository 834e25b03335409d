#pragma once
// Shows generated appearances to the peers: an appearance stream is written into a one-page
// fixture as an annotation's /AP /N (with every object it points at), the page is rendered
// by mutool and Ghostscript, and the box of the pixels they inked is measured.
#include <string>
#include <vector>

class CrossRefTable;
class FakeUpdateLayer;
class PdfObject;

struct InkBox {
  bool ran = false;                    // the peer ran and its picture was read
  bool inked = false;                  // some pixel is darker than the paper
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inked pixels, inclusive, top-down
  std::string messages;                // what the peer said on its error output, environment notes left out
};

// A one-page PDF (page size w x h points, Rotate rotate) with one annotation of the subtype
// whose Rect is rect and whose normal appearance is the stream. References inside the stream's
// resources are copied from source, writer-held objects from layer. A widget becomes a field
// of type fieldType in the AcroForm, as the peers draw only those.
std::string appearanceFixture(const PdfObject& appearance, const char* subtype, const double rect[4],
                              double w, double h, int rotate, CrossRefTable* source, FakeUpdateLayer* layer,
                              const char* fieldType = "Tx");

// Several generated appearances on several pages, for the corpus check.
struct PlacedAppearance {
  const PdfObject* appearance;
  std::string subtype;
  double rect[4];
  std::string fieldType;  // for widgets
};
struct AppearancePage {
  double w, h;
  int rotate;
  std::vector<PlacedAppearance> annots;
};
std::string appearancePagesFixture(const std::vector<AppearancePage>& pages, CrossRefTable* source,
                                   FakeUpdateLayer* layer);

// Renders page 1 in gray at dpi with "mutool" or "gs" and measures the ink.
InkBox peerInkBox(const std::string& pdf, const std::string& peer, int dpi);

// What the peer says while it renders every page (environment notes left out), with its exit
// status when it failed.
std::string peerMessages(const std::string& pdf, const std::string& peer);

// The pixel box (top-down, inclusive) that a rectangle in points covers on a page of height h
// at dpi, widened by slack pixels on every side.
InkBox expectedBox(const double rect[4], double h, int dpi, int slack);
// Whether the ink lies inside the box.
bool inside(const InkBox& ink, const InkBox& box);
