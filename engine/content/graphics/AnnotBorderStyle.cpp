/*
 * Reads an annotation's border style, width and dash from its dictionary. parse first resets all
 * three to a solid border of width 1 without dash, then uses the BS dictionary, or the Border
 * array only when BS is no dictionary. Dash items pass through a fixed buffer in readDash to
 * setDash, which makes the copy that the object owns.
 */
#include "engine/content/graphics/AnnotBorderStyle.h"

#include <cstdlib>

#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"

AnnotBorderStyle::~AnnotBorderStyle() {
  free(dash);
  free(quads);
}

void AnnotBorderStyle::setDash(const double* values, int count) {
  // The old dash is freed before the copy is made, so values must not point into it.
  free(dash);
  dash = nullptr;
  dashCount = 0;
  if (count <= 0) return;
  if (count > maxDashCount) count = maxDashCount;
  dash = (double*)memAllocArray(count, (int)sizeof(double));
  for (int i = 0; i < count; ++i) dash[i] = values[i];
  dashCount = count;
}

// A dash array: each item a number, anything else counts as 1.
static void readDash(AnnotBorderStyle* border, PdfArray* array) {
  int count = array->getLength();
  if (count > AnnotBorderStyle::maxDashCount) count = AnnotBorderStyle::maxDashCount;
  double values[AnnotBorderStyle::maxDashCount];
  for (int i = 0; i < count; ++i) {
    PdfObject item;
    array->get(i, &item);
    values[i] = item.isNum() ? item.getNum() : 1;
    item.release();
  }
  border->setDash(values, count);
}

void AnnotBorderStyle::parse(PdfDict* annotDict) {
  style = solid;
  width = 1;
  setDash(nullptr, 0);
  if (!annotDict) return;
  PdfObject bs;
  annotDict->lookup("BS", &bs);
  if (bs.isDict()) {
    PdfObject obj;
    bs.getDict()->lookup("S", &obj);
    if (obj.isName("D"))
      style = dashed;
    else if (obj.isName("B"))
      style = beveled;
    else if (obj.isName("I"))
      style = inset;
    else if (obj.isName("U"))
      style = underline;
    obj.release();
    bs.getDict()->lookup("W", &obj);
    if (obj.isNum()) width = obj.getNum();
    obj.release();
    bs.getDict()->lookup("D", &obj);
    // The dash is kept whatever style S gave; here D alone does not make the border dashed.
    if (obj.isArray()) readDash(this, obj.getArray());
    obj.release();
    bs.release();
    // Even an empty BS dictionary ends the search, and Border is then ignored.
    return;
  }
  bs.release();
  PdfObject border;
  annotDict->lookup("Border", &border);
  // The width is item 2 and the dash item 3: [0 0 2 [3 1]] gives width 2, style dashed and dash 3,
  // 1.
  if (border.isArray() && border.getArray()->getLength() >= 3) {
    PdfObject obj;
    border.getArray()->get(2, &obj);
    if (obj.isNum()) width = obj.getNum();
    obj.release();
    if (border.getArray()->getLength() > 3) {
      border.getArray()->get(3, &obj);
      if (obj.isArray()) {
        readDash(this, obj.getArray());
        style = dashed;
      } else {
        // A fourth item that is no dash array makes the border invisible.
        width = 0;
      }
      obj.release();
    }
  }
  border.release();
}
