/*
 * Turns a destination array into a page and a view. The constructor settles the page first, then
 * picks the view by the name in item 1 and fetches that view's numbers through readPosition. Bad
 * input is reported and ends either in a destination that is not ok or, for the Fit views with
 * numbers, in a plain destFit.
 */
#include "engine/document/links/LinkDest.h"

#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"

static const char* tooShort = "Annotation destination array is too short";
static const char* badPosition = "Bad annotation destination position";

LinkDest::LinkDest(PdfArray* a)
    : kind(destFit),
      pageIsRef(false),
      pageNum(0),
      pageRef{0, 0},
      left(0),
      bottom(0),
      right(0),
      top(0),
      zoom(0),
      changeLeft(false),
      changeTop(false),
      changeZoom(false),
      ok(false) {
  if (!a || a->getLength() < 2) {
    reportError(errSyntaxWarning, -1, tooShort);
    return;
  }
  PdfObject page;
  // Read unresolved, because a resolved page would no longer show the object number that
  // getSourceRef needs.
  a->getRaw(0, &page);
  if (page.isInt()) {
    pageIsRef = false;
    // Page numbers in remote destinations count from 0; a huge one stays an int.
    pageNum = page.getInt() < 2147483647 ? page.getInt() + 1 : page.getInt();
  } else if (page.getSourceRef(&pageRef)) {
    pageIsRef = true;
  } else {
    page.release();
    reportError(errSyntaxWarning, -1, "Bad annotation destination");
    return;
  }
  page.release();
  PdfObject kindObj;
  a->get(1, &kindObj);
  int length = a->getLength();
  bool good = true;
  if (kindObj.isName("XYZ")) {
    kind = destXYZ;
    // The && chain stops at the first bad item and rejects the whole destination. With [page /XYZ
    // null 700], left stays unchanged, top becomes 700, and zoom, past the end, stays unchanged.
    good = readPosition(a, 2, &left, &changeLeft, true) && readPosition(a, 3, &top, &changeTop, true) &&
           readPosition(a, 4, &zoom, &changeZoom, true);
  } else if (kindObj.isName("Fit") || kindObj.isName("FitB")) {
    kind = kindObj.isName("Fit") ? destFit : destFitB;
  } else if (kindObj.isName("FitH") || kindObj.isName("FitBH") || kindObj.isName("FitV") ||
             kindObj.isName("FitBV")) {
    bool horizontal = kindObj.isName("FitH") || kindObj.isName("FitBH");
    bool bounding = kindObj.isName("FitBH") || kindObj.isName("FitBV");
    // Tested here because readPosition would accept a missing item as unchanged.
    if (length < 3) {
      reportError(errSyntaxWarning, -1, tooShort);
      good = false;
    } else {
      // FitBV, for example, gives horizontal false and bounding true, so destFitBV, and item 2
      // goes to left.
      kind = horizontal ? (bounding ? destFitBH : destFitH) : (bounding ? destFitBV : destFitV);
      // A position that is neither number nor null leaves a whole-page view.
      if (!readPosition(a, 2, horizontal ? &top : &left, horizontal ? &changeTop : &changeLeft, true))
        kind = destFit;
    }
  } else if (kindObj.isName("FitR")) {
    if (length < 6) {
      reportError(errSyntaxWarning, -1, tooShort);
      good = false;
    } else {
      kind = destFitR;
      // Items 2 to 5 in array order. One bad side turns the view into destFit, but the loop goes
      // on so that further bad sides are reported too, and the destination stays ok.
      double* sides[4] = {&left, &bottom, &right, &top};
      for (int i = 0; i < 4; ++i) {
        bool unused;
        if (!readPosition(a, 2 + i, sides[i], &unused, false)) kind = destFit;
      }
    }
  } else {
    reportError(errSyntaxWarning, -1, "Unknown annotation destination type");
    good = false;
  }
  kindObj.release();
  // Set last, so the early returns above leave ok false.
  ok = good;
}

// Item index as a position: a number sets it (change true); null or the end of the array
// (where allowed) leaves it unchanged (change false); anything else is reported.
bool LinkDest::readPosition(PdfArray* a, int index, double* value, bool* change, bool nullAllowed) {
  *change = false;
  if (index >= a->getLength()) {
    if (nullAllowed) return true;
    reportError(errSyntaxWarning, -1, badPosition);
    return false;
  }
  PdfObject item;
  a->get(index, &item);
  bool good = true;
  if (item.isNum()) {
    *value = item.getNum();
    *change = true;
  } else if (!(item.isNull() && nullAllowed)) {
    reportError(errSyntaxWarning, -1, badPosition);
    good = false;
  }
  item.release();
  return good;
}
