#pragma once
#include "engine/core/objects/PdfObject.h"

class PdfArray;

// The view a destination asks for.
enum LinkDestKind {
  destXYZ = 0,
  destFit = 1,
  destFitH = 2,
  destFitV = 3,
  destFitR = 4,
  destFitB = 5,
  destFitBH = 6,
  destFitBV = 7
};

// A destination array: a page (a number counted from 1, or an object reference) and a view.
// XYZ uses left, top and zoom with their change flags; FitH and FitBH top; FitV and FitBV
// left; FitR the four sides; Fit and FitB none.
class LinkDest {
public:
  // The caller tests isOk; malformed arrays are reported.
  explicit LinkDest(PdfArray* a);
  LinkDest* copy() const { return new LinkDest(*this); }

  bool isOk() const { return ok; }
  LinkDestKind getKind() const { return kind; }
  bool isPageRef() const { return pageIsRef; }
  int getPageNum() const { return pageNum; }
  PdfRef getPageRef() const { return pageRef; }
  double getLeft() const { return left; }
  double getBottom() const { return bottom; }
  double getRight() const { return right; }
  double getTop() const { return top; }
  double getZoom() const { return zoom; }
  bool getChangeLeft() const { return changeLeft; }
  bool getChangeTop() const { return changeTop; }
  bool getChangeZoom() const { return changeZoom; }

private:
  LinkDest(const LinkDest&) = default;
  LinkDest& operator=(const LinkDest&) = delete;

  LinkDestKind kind;
  bool pageIsRef;
  int pageNum;
  PdfRef pageRef;
  double left, bottom, right, top, zoom;
  bool changeLeft, changeTop, changeZoom;
  bool ok;

  bool readPosition(PdfArray* a, int index, double* value, bool* change, bool nullAllowed);
};
