#pragma once

class LinkAction;
class PdfDict;
class PdfDocument;

// One clickable annotation of a page: its rectangle (normalised), optional quadrilaterals that
// narrow the clickable area, and the action a click performs.
class PdfLink {
public:
  PdfLink(PdfDocument* doc, PdfDict* annotDict, int page, int refNum, int refGen);
  // A link the viewer makes itself (a web address in the page text): the rectangle, no
  // quadrilaterals, no annotation (reference 0 0); takes the action over.
  PdfLink(double x1, double y1, double x2, double y2, LinkAction* action);
  ~PdfLink();
  PdfLink(const PdfLink&) = delete;
  PdfLink& operator=(const PdfLink&) = delete;

  bool isOk() const { return ok; }
  // Whether (x, y) lies inside one of the quadrilaterals; true when the link has none. Callers
  // test the rectangle first.
  bool isInsideQuads(double x, double y) const;
  bool isInsideRect(double x, double y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }

  double getX1() const { return x1; }
  double getY1() const { return y1; }
  double getX2() const { return x2; }
  double getY2() const { return y2; }
  LinkAction* getAction() const { return action; }
  int getRefNum() const { return refNum; }
  int getRefGen() const { return refGen; }
  int getQuadCount() const { return quadCount; }
  // Quadrilateral i as x0 y0 x1 y1 x2 y2 x3 y3.
  const double* getQuad(int i) const { return quads + 8 * i; }

  // Quadrilaterals of one link read at most.
  static const int maxQuads = 65536;

private:
  double x1, y1, x2, y2;
  int quadCount;
  double* quads;  // owned, 8 per quadrilateral
  LinkAction* action;
  bool ok;
  int refNum, refGen;

  bool readRect(PdfDict* annotDict);
  void readLinkQuads(PdfDict* annotDict);
  void readScreenQuads(PdfDict* annotDict, int page);
  void setQuadCount(int count);
};
