/*
 * Sets the author when an annotation is made, answers the book's simple questions, and owns two
 * resources, the pop-up bitmap and the cached image, which the destructor frees.
 */
#include "annotations/CTavroAnnotation.h"

#include <lmcons.h>

#include "annotations/AnnotTexts.h"

CTavroAnnotation::CTavroAnnotation() {
  // The login name; without one the author stays empty.
  wchar_t name[UNLEN + 1] = {};
  DWORD length = UNLEN + 1;
  if (GetUserNameW(name, &length)) author = name;
}

CTavroAnnotation::~CTavroAnnotation() {
  SetPopupSnapshot(nullptr);
  delete cachedImage;
}

bool CTavroAnnotation::GetBoundingBox(double* rect) {
  GetBBox(rect);
  return true;
}

int CTavroAnnotation::GetToggleLayerState() {
  if (!toggleLayer) return 0;
  return toggleLayer->disabled ? 2 : 1;
}

int CTavroAnnotation::GetLinkedRecordKind() { return dragDrop ? dragDrop->kind : -1; }

CString CTavroAnnotation::GetCaption() { return CString(CaptionText().c_str()); }

void CTavroAnnotation::SetPopupSnapshot(HBITMAP bitmap) {
  // Setting the bitmap already held must not delete it, or the field would keep a dead handle.
  if (popupSnapshot && popupSnapshot != bitmap) DeleteObject(popupSnapshot);
  popupSnapshot = bitmap;
}
