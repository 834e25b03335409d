// Colour operators: g G rg RG k K cs CS sc SC scn SCN.
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpColorOps.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/colorspace/GfxPatternColorSpace.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/SharedObject.h"

// Sets the fill and stroke colour, colour space and pattern from operands, either directly on the
// state and device or, while opList is set, as ops appended for replay. The operator entry points
// pick fill or stroke and pass on to one of four shared methods, which turn operands into a full
// set of components. On the direct path the state changes first and the device is told afterwards,
// because the device is handed that state. setColor and setColorN check the operands against the
// state's current space, so the space has to be set before them.
static void componentsFrom(PdfObject* args, int n, GfxColorValue* color) {
  for (int i = 0; i < gfxColorMaxComps; ++i)
    color->c[i] = (i < n && args[i].isNum()) ? colorComponentFromReal(args[i].getNum()) : 0;
}

static void notifyColor(GfxInterpreter* gi, bool stroke) {
  if (stroke)
    gi->device->strokeColorChanged(gi->state);
  else
    gi->device->fillColorChanged(gi->state);
}

// The state must hold the new colour before the device is notified, as the notification carries
// only the state and not the colour.
static void setStateColor(GfxInterpreter* gi, bool stroke, const GfxColorValue* color) {
  if (stroke)
    gi->state->setStrokeColor(color);
  else
    gi->state->setFillColor(color);
  notifyColor(gi, stroke);
}

// The operand count is not checked here, unlike in setColor: with two numbers for RGB,
// componentsFrom leaves the third component 0, and extra operands have no slot in the chosen
// space. A kind that is neither gray nor RGB is taken as CMYK.
void GfxInterpreter::setDeviceColor(PdfObject* args, int nArgs, bool stroke, int kind) {
  if (opList) {
    GfxColorValue color;
    componentsFrom(args, nArgs, &color);
    GfxOpDeviceColor* op;
    if (kind == gfxColorSpaceDeviceGray)
      op = stroke ? (GfxOpDeviceColor*)new GfxOpSetStrokeGray(color) : new GfxOpSetFillGray(color);
    else if (kind == gfxColorSpaceDeviceRGB)
      op = stroke ? (GfxOpDeviceColor*)new GfxOpSetStrokeRGBColor(color) : new GfxOpSetFillRGBColor(color);
    else
      op = stroke ? (GfxOpDeviceColor*)new GfxOpSetStrokeCMYKColor(color) : new GfxOpSetFillCMYKColor(color);
    op->holdSpace(GfxColorSpace::getDevice(xref, kind));
    opList->append(op);
    return;
  }
  // The pattern is cleared and the space set before the colour, so the components are never paired
  // with the previous space, and the device hears of the space first.
  GfxColorSpace* space = GfxColorSpace::getDevice(xref, kind);
  if (stroke) {
    state->setStrokePattern(nullptr);
    state->setStrokeColorSpace(space);
    device->strokeColorSpaceChanged(state);
  } else {
    state->setFillPattern(nullptr);
    state->setFillColorSpace(space);
    device->fillColorSpaceChanged(state);
  }
  GfxColorValue color;
  componentsFrom(args, nArgs, &color);
  setStateColor(this, stroke, &color);
}

void GfxInterpreter::opSetFillGray(PdfObject* a, int n) {
  setDeviceColor(a, n, false, gfxColorSpaceDeviceGray);
}
void GfxInterpreter::opSetStrokeGray(PdfObject* a, int n) {
  setDeviceColor(a, n, true, gfxColorSpaceDeviceGray);
}
void GfxInterpreter::opSetFillRGBColor(PdfObject* a, int n) {
  setDeviceColor(a, n, false, gfxColorSpaceDeviceRGB);
}
void GfxInterpreter::opSetStrokeRGBColor(PdfObject* a, int n) {
  setDeviceColor(a, n, true, gfxColorSpaceDeviceRGB);
}
void GfxInterpreter::opSetFillCMYKColor(PdfObject* a, int n) {
  setDeviceColor(a, n, false, gfxColorSpaceDeviceCMYK);
}
void GfxInterpreter::opSetStrokeCMYKColor(PdfObject* a, int n) {
  setDeviceColor(a, n, true, gfxColorSpaceDeviceCMYK);
}

// The name is looked up among the resources first, so a resource entry wins over a built-in space
// of the same name. args[0] is read without looking at a count, so the caller must supply at least
// one operand.
void GfxInterpreter::setColorSpace(PdfObject* args, bool stroke) {
  GfxColorSpace* space = findColorSpace(args[0].getName());
  // Device and other built-in space names work without resources.
  if (!space) space = GfxColorSpace::parse(&args[0], xref, 0);
  if (!space)
    reportError(errSyntaxError, streamPosition(),
                stroke ? "Bad color space (stroke)" : "Bad color space (fill)");
  if (opList) {
    // A space that was not found replays as its direct form does: the pattern is cleared.
    opList->append(stroke ? (GfxOp*)new GfxOpSetStrokeColorSpace(space) : new GfxOpSetFillColorSpace(space));
    return;
  }
  if (stroke)
    state->setStrokePattern(nullptr);
  else
    state->setFillPattern(nullptr);
  // With no space found, only the pattern has been cleared; the previous space and colour stay in
  // force.
  if (!space) return;
  // A new space starts from its own default colour, since the old components may not fit it in
  // number or meaning.
  GfxColorValue color;
  space->defaultColor(&color);
  if (stroke) {
    state->setStrokeColorSpace(space);
    device->strokeColorSpaceChanged(state);
  } else {
    state->setFillColorSpace(space);
    device->fillColorSpaceChanged(state);
  }
  setStateColor(this, stroke, &color);
}

void GfxInterpreter::opSetFillColorSpace(PdfObject* a, int) { setColorSpace(a, false); }
void GfxInterpreter::opSetStrokeColorSpace(PdfObject* a, int) { setColorSpace(a, true); }

void GfxInterpreter::setColor(PdfObject* args, int nArgs, bool stroke) {
  if (opList) {
    // The count is checked at replay, against the space current then.
    GfxColorValue color;
    componentsFrom(args, nArgs, &color);
    opList->append(stroke ? (GfxOp*)new GfxOpSetStrokeColor(color, nArgs)
                          : new GfxOpSetFillColor(color, nArgs));
    return;
  }
  GfxColorSpace* space = stroke ? state->strokeColorSpace : state->fillColorSpace;
  // A missing space is reported like a wrong count. Returning before the pattern is cleared leaves
  // the state as it was.
  if (!space || nArgs != space->getComponentCount()) {
    reportError(errSyntaxError, streamPosition(),
                stroke ? "Incorrect number of arguments in 'SC' command"
                       : "Incorrect number of arguments in 'sc' command");
    return;
  }
  if (stroke)
    state->setStrokePattern(nullptr);
  else
    state->setFillPattern(nullptr);
  GfxColorValue color;
  componentsFrom(args, nArgs, &color);
  setStateColor(this, stroke, &color);
}

void GfxInterpreter::opSetFillColor(PdfObject* a, int n) { setColor(a, n, false); }
void GfxInterpreter::opSetStrokeColor(PdfObject* a, int n) { setColor(a, n, true); }

// The recording branch cannot branch on the current space, so it splits the operands by type
// alone. The direct branch asks the space: a pattern space takes optional numbers and a trailing
// name, any other space just its components.
void GfxInterpreter::setColorN(PdfObject* args, int nArgs, bool stroke, const char* message) {
  if (opList) {
    SharedObject* pattern = nullptr;
    // A trailing name is not a component: three numbers and a name give nArgs 4 but count 3. The
    // name is resolved here, so the op receives the pattern object, or null if none was found.
    int count = nArgs;
    if (count > 0 && args[count - 1].isName()) {
      pattern = findPattern(args[count - 1].getName());
      --count;
    }
    GfxColorValue color;
    componentsFrom(args, count, &color);
    opList->append(stroke ? (GfxOp*)new GfxOpSetStrokeColorN(color, count, pattern)
                          : new GfxOpSetFillColorN(color, count, pattern));
    return;
  }
  GfxColorSpace* space = stroke ? state->strokeColorSpace : state->fillColorSpace;
  if (space && space->getKind() == gfxColorSpacePattern) {
    // Numbers before the name colour an uncoloured pattern and belong to the underlying space.
    // With RGB underneath, three numbers and a name make nArgs 4, and 4 - 1 matches its 3
    // components. A lone name skips this check and leaves the colour alone.
    if (nArgs > 1) {
      GfxColorSpace* under = static_cast<GfxPatternColorSpace*>(space)->under;
      if (!under || under->getComponentCount() != nArgs - 1) {
        reportError(errSyntaxError, streamPosition(), message);
        return;
      }
      GfxColorValue color;
      componentsFrom(args, nArgs - 1, &color);
      setStateColor(this, stroke, &color);
    }
    // The pattern is set after the underlying colour. A name that is not found leaves the current
    // pattern in place.
    if (nArgs > 0 && args[nArgs - 1].isName()) {
      SharedObject* pattern = findPattern(args[nArgs - 1].getName());
      if (pattern) {
        // The state takes over the lookup's reference.
        if (stroke)
          state->setStrokePattern(pattern);
        else
          state->setFillPattern(pattern);
      }
    }
    return;
  }
  // Outside a pattern space the rule is setColor's: the count must match exactly, and a mismatch
  // changes nothing.
  if (!space || nArgs != space->getComponentCount()) {
    reportError(errSyntaxError, streamPosition(), message);
    return;
  }
  if (stroke)
    state->setStrokePattern(nullptr);
  else
    state->setFillPattern(nullptr);
  GfxColorValue color;
  componentsFrom(args, nArgs, &color);
  setStateColor(this, stroke, &color);
}

void GfxInterpreter::opSetFillColorN(PdfObject* a, int n) {
  setColorN(a, n, false, "Incorrect number of arguments in 'scn' command");
}

void GfxInterpreter::opSetStrokeColorN(PdfObject* a, int n) {
  setColorN(a, n, true, "Incorrect number of arguments in 'SCN' command");
}
