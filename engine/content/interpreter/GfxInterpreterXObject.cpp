// "Do" and the drawing of parsed XObjects: images, forms, PostScript XObjects and soft-mask
// groups, with the transparency group and clip of a form's content.
#include "engine/content/graphics/GfxFormXObject.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/graphics/GfxImageXObject.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpContentOps.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/graphics/GfxPSXObject.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/SharedObject.h"
#include "engine/content/graphics/OCMembership.h"

// Soft-mask groups nest less deeply than forms: each one costs the device a whole mask.
static const int maxSoftMaskNesting = 20;

// The reference from findXObject either moves into a recorded op or is dropped here, after drawing
// or for a kind that cannot draw. While a list is being recorded the device sees nothing.
void GfxInterpreter::opXObject(PdfObject* args, int) {
  SharedObject* xObject = findXObject(args[0].getName());
  if (!xObject) {
    reportError(errSyntaxError, streamPosition(), "XObject '{0:s}' is wrong type", args[0].getName());
    return;
  }
  if (opList) {
    // An XObject without a usable subtype would draw nothing at replay either.
    if (((GfxXObject*)xObject)->getKind() == GfxXObject::kindNone)
      ReleaseSharedObject(xObject);
    else
      opList->append(new GfxOpXObject(xObject));
    return;
  }
  doXObject(xObject);
  ReleaseSharedObject(xObject);
}

// Runs for a direct "Do" and for each replay of a GfxOpXObject. The object is only borrowed, so
// the caller keeps its reference.
void GfxInterpreter::doXObject(SharedObject* object) {
  if (!contentVisible && !device->needsCharCount()) return;
  GfxXObject* xObject = (GfxXObject*)object;
  switch (xObject->getKind()) {
    case GfxXObject::kindImage: {
      GfxImageXObject* image = (GfxImageXObject*)xObject;
      // A negative object number means the image has no reference, and the device then gets null.
      const PdfRef* ref = image->cacheKey.num >= 0 ? &image->cacheKey : nullptr;
      // An image fills the unit square of user space, so the square from 0,0 to 1,1 is its box
      // under the current matrix.
      if (!device->isBoxVisible(0, 0, 1, 1, outputDevBoxImage, nullptr, state, ref)) return;
      // Such a device gets the parsed image whole, and drawImageObject with its choice of mask is
      // bypassed.
      if (device->takesImageObjects()) {
        device->takeImageObject(state, image);
      } else if (device->needsNonText()) {
        drawImageObject(image);
      }
      break;
    }
    case GfxXObject::kindForm:
      // Only a form with an object number can be named to the device; one without is drawn from
      // its content even here.
      if (device->drawsForms() && xObject->cacheKey.num >= 0) {
        device->drawFormByRef(xObject->cacheKey.num, xObject->cacheKey.gen);
      } else {
        drawForm(xObject);
      }
      break;
    case GfxXObject::kindPostScript: {
      GfxPSXObject* ps = (GfxPSXObject*)xObject;
      device->drawPostScriptObject(&ps->streamObj, ps->level1.isNone() ? nullptr : &ps->level1);
      break;
    }
    default:
      reportError(errSyntaxError, streamPosition(), "XObject subtype is missing or wrong type");
      break;
  }
}

// Picks one device call for the image. The first match wins: stencil, soft mask, explicit mask,
// then plain drawing, so colour-key ranges count only when neither kind of mask applies.
void GfxInterpreter::drawImageObject(GfxImageXObject* image) {
  if (!device->acceptImage(state, image)) return;
  bool savedVisible = contentVisible;
  // A hidden image goes on only for a device that needs character counts, with contentVisible
  // false for the length of the call.
  if (image->optionalContent && !image->optionalContent->isVisible()) {
    if (!device->needsCharCount()) return;
    contentVisible = false;
  }
  PdfObject* stream = &image->streamObj;
  GfxImageXObject* mask = image->mask;
  if (image->imageMask) {
    // A pattern is not a single colour the stencil could be painted with, so the stencil becomes a
    // mask for a pattern fill.
    if (state->fillColorSpace && state->fillColorSpace->getKind() == gfxColorSpacePattern) {
      fillImageMaskWithPattern(stream, image->width, image->height, image->invert != 0, false);
    } else {
      device->drawStencilMask(state, stream, image->width, image->height, image->invert != 0, false);
    }
  } else if (image->hasSoftMask && mask) {
    // The matte is an entry of the soft mask's own dictionary.
    const GfxImageXObject* matted = mask->hasMatte ? mask : nullptr;
    GfxColorValue matte;
    // A stored 255 becomes 0 and a stored 0 becomes gfxColorComponent1. Without a matte the array
    // stays unset, and the device gets null in its place.
    if (matted) {
      // The matte is kept as the complement of each component byte.
      for (int i = 0; i < gfxColorMaxComps; ++i)
        matte.c[i] = (GfxColorComponent)(((255 - matted->matte[i]) * gfxColorComponent1) / 255);
    }
    PdfObject maskStream;
    mask->openStream(&maskStream);
    device->drawImageWithSoftMask(state, stream, image->width, image->height, image->colorTable, &maskStream,
                                  mask->width, mask->height, mask->colorTable, matted ? &matte : nullptr);
    maskStream.release();
  } else if (image->hasExplicitMask && mask) {
    device->drawImageWithStencilMask(state, stream, image->width, image->height, image->colorTable,
                                     &mask->streamObj, mask->width, mask->height, mask->invert != 0);
  } else {
    device->drawImage(state, stream, image->width, image->height, image->colorTable,
                      image->hasColorKeyMask ? image->colorKeyRanges : nullptr, false);
  }
  contentVisible = savedVisible;
}

// Paints a stencil with the current fill pattern: the stencil is set as a soft mask, then the unit
// square the image covers is filled through it. The mask must be set before the fill, and the
// saved level confines it to this one image.
void GfxInterpreter::fillImageMaskWithPattern(PdfObject* stream, int width, int height, bool invert,
                                              bool inlineImg) {
  saveState();
  device->setSoftMaskFromStencil(state, stream, width, height, invert, inlineImg);
  state->clearPath();
  state->moveTo(0, 0);
  state->lineTo(1, 0);
  state->lineTo(1, 1);
  state->lineTo(0, 1);
  state->closePath();
  fillWithPattern(true);
  restoreState();
}

// Gives null for a form without resources of its own, which makes chooseOpList run it directly.
// Its names may mean other objects under another caller, so one recorded list would not fit every
// use.
const PdfRef* formListKey(GfxFormXObject* form) {
  return GfxInterpreter::ownListKey(&form->cacheKey, form->resources);
}

// Draws a form from its recorded list or directly from its stream. Every early return comes before
// opList and formNesting change, so only contentVisible may need putting back.
void GfxInterpreter::drawForm(SharedObject* object) {
  GfxFormXObject* form = (GfxFormXObject*)object;
  if (formNesting > maxFormNesting) return;
  if (!device->isBoxVisible(form->bbox[0], form->bbox[1], form->bbox[2], form->bbox[3], outputDevBoxForm,
                            form->matrix, state, nullptr))
    return;
  bool savedVisible = contentVisible;
  if (form->optionalContent && !form->optionalContent->isVisible()) {
    if (!device->needsCharCount()) return;
    contentVisible = false;
  }
  GfxOpList* list = nullptr;
  // A skip means an empty list or one that could not be recorded. No list reference is held then,
  // so there is none to release.
  if (chooseOpList(formListKey(form), &form->streamObj, form->resources, &list) == opListSkip) {
    contentVisible = savedVisible;
    return;
  }
  GfxOpList* savedList = opList;
  // Null stands for a direct run. If the enclosing list stayed here, a nested "Do" would be
  // appended to it by opXObject instead of drawn.
  opList = list;
  ++formNesting;
  device->beginFormContent(state, &form->streamObj, form->matrix, form->bbox, 0);
  drawFormContent(&form->streamObj, form->resources, form->matrix, form->bbox, form->transparencyGroup != 0,
                  false, form->groupColorSpace, form->isolated != 0, form->knockout != 0, false, nullptr,
                  nullptr);
  device->endFormContent(state, &form->streamObj, 0);
  --formNesting;
  // The reference from chooseOpList has to last until the content has run.
  if (list) list->release();
  opList = savedList;
  contentVisible = savedVisible;
}

// Draws a group as drawForm does, but its result becomes the soft mask of the current state
// instead of being painted. The transfer function and backdrop colour pass through to setSoftMask.
void GfxInterpreter::drawSoftMaskGroup(SharedObject* object, bool alpha, Function* transferFunc,
                                       GfxColorValue* backdropColor) {
  GfxFormXObject* form = (GfxFormXObject*)object;
  // The counter is shared with forms and tested before it is raised: a group met at nesting 20 is
  // still drawn, one at 21 is not.
  if (formNesting > maxSoftMaskNesting) return;
  // A group out of sight makes an alpha mask that hides everything; a luminosity mask is
  // the backdrop's luminosity outside its group, so it is made all the same.
  if (alpha && !device->isBoxVisible(form->bbox[0], form->bbox[1], form->bbox[2], form->bbox[3],
                                     outputDevBoxForm, form->matrix, state, nullptr)) {
    // If the device declines the empty mask, the group is drawn the long way.
    if (device->setEmptySoftMask(state)) return;
  }
  GfxOpList* list = nullptr;
  if (chooseOpList(formListKey(form), &form->streamObj, form->resources, &list) == opListSkip) return;
  GfxOpList* savedList = opList;
  opList = list;
  ++formNesting;
  device->beginFormContent(state, nullptr, form->matrix, form->bbox, 1);
  drawFormContent(&form->streamObj, form->resources, form->matrix, form->bbox, form->transparencyGroup != 0,
                  true, form->groupColorSpace, form->isolated != 0, form->knockout != 0, alpha, transferFunc,
                  backdropColor);
  device->endFormContent(state, nullptr, 1);
  --formNesting;
  if (list) list->release();
  opList = savedList;
}

// Two stream objects name the same content when they are the same object or the same
// reference.
bool GfxInterpreter::SameContent::operator()(const PdfObject* a, const PdfObject* b) const {
  if (a == b) return true;
  // The generation counts too: 12 0 and 12 1 are different content.
  return a->isRef() && b->isRef() && a->ref.num == b->ref.num && a->ref.gen == b->ref.gen;
}

// Runs content in its own coordinate system, clip and, if asked, group. The steps nest strictly:
// resources, state level, group, content, then the same in reverse, and only then is the finished
// group painted or made a mask.
void GfxInterpreter::drawFormContent(PdfObject* stream, GfxResources* resources, const double* matrix,
                                     const double* bbox, bool group, bool softMask,
                                     GfxColorSpace* blendingColorSpace, bool isolated, bool knockout,
                                     bool alpha, Function* transferFunc, GfxColorValue* backdropColor) {
  // Stops content that reaches itself again: if form A draws B and B draws A, the second A is
  // refused.
  ScopedLoopGuard running(activeForms, stream);
  if (!running.entered()) {
    reportError(errSyntaxError, -1, "Loop in content streams");
    return;
  }
  // A group costs page-size bitmaps before its first operator: an aborted drawing starts none.
  if ((group || softMask) && renderAborted(cancel)) return;

  pushResources(resources);
  // The matrix, clip and group defaults set below belong to this level and vanish when
  // restoreStateChain gets the old chain back.
  GfxGraphicsState* previous = saveStateChain();
  state->clearPath();
  GfxContentParser* savedParser = parser;

  // The matrix goes first because the box is given in form space. With matrix 2 0 0 2 10 10, the
  // corner 5,5 lands on 20,20.
  state->concatMatrix(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
  device->matrixChanged(state, matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);

  // The box is traced as a path, not kept as a rectangle, since the matrix may rotate or skew it.
  state->moveTo(bbox[0], bbox[1]);
  state->lineTo(bbox[2], bbox[1]);
  state->lineTo(bbox[2], bbox[3]);
  state->lineTo(bbox[0], bbox[3]);
  state->closePath();
  state->clip();
  device->clipToPath(state);
  // The content must start with an empty path, or its first painting operator would include the
  // box.
  state->clearPath();

  // Blend mode, opacity and soft mask apply to the group as a whole when it is painted. Left in
  // force inside, they would count twice: a fill opacity of 0.5 would come out as 0.25.
  if (group || softMask) {
    if (state->blendMode != 0) {
      state->setBlendMode(0);
      device->blendModeChanged(state);
    }
    if (state->fillOpacity != 1) {
      state->setFillOpacity(1);
      device->fillOpacityChanged(state);
    }
    if (state->strokeOpacity != 1) {
      state->setStrokeOpacity(1);
      device->strokeOpacityChanged(state);
    }
    device->clearSoftMask(state);
    device->beginGroup(state, bbox, blendingColorSpace, isolated, knockout, softMask);
  }

  // formBaseMatrix is the matrix at the start of the innermost form's content. A nested form
  // overwrites it, so each call keeps the outer values in its own frame.
  double savedBase[6];
  for (int i = 0; i < 6; ++i) {
    savedBase[i] = formBaseMatrix[i];
    formBaseMatrix[i] = state->ctm[i];
  }
  display(stream, false);
  // Levels the content saved and never restored end inside the group, on its own target:
  // restored after the group closed they would pop the enclosing levels instead (the alpha
  // the group is painted with, the level a soft mask is set on).
  restoreContentLevels();

  if (group || softMask) device->endGroup(state);

  parser = savedParser;
  for (int i = 0; i < 6; ++i) formBaseMatrix[i] = savedBase[i];
  restoreStateChain(previous);
  popResources();

  // This waits until the caller's state is back: a mask set earlier would be lost with the popped
  // level, and the group has to be painted with the caller's opacity and blend mode. A soft mask
  // is never painted, even if its form is a transparency group.
  if (softMask) {
    device->setSoftMask(state, bbox, alpha, transferFunc, backdropColor);
  } else if (group) {
    device->paintGroup(state, bbox);
  }
}
