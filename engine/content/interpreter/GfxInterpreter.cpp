/*
 * Turns page content into calls on an output device. display either replays a recorded operator
 * list or builds a parser and lets run read operators one by one; each is looked up in the sorted
 * table, has its operands checked and goes to its handler. All handlers share the current graphics
 * state, whose saved links form a stack that must stay in step with the device's own saves and
 * restores. The constructor begins the page and the destructor ends it, so the device has to live
 * at least as long as the interpreter.
 */
#include "engine/content/interpreter/GfxInterpreter.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/interpreter/GfxContentParser.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/oplist/GfxOp.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/PtrList.h"

GfxInterpreter::GfxInterpreter(CrossRefTable* xrefA, OutputDev* deviceA, GfxResources* resources,
                               const GfxPageSetup& setup, RenderCancel* cancelA)
    : opListMode(setup.opListMode),
      opList(nullptr),
      xref(xrefA),
      device(deviceA),
      printCommands(gEngineSettings ? gEngineSettings->getPrintCommands() : false),
      state(nullptr),
      resourceLevels(new PtrList()),
      opCount(0),
      fontPending(false),
      pendingClip(0),
      compatLevel(0),
      formNesting(0),
      contentVisible(true),
      markStack(new PtrList()),
      parser(nullptr),
      cancel(cancelA) {
  // The resources are only borrowed: the destructor empties the list without deleting what it
  // held.
  resourceLevels->insert(0, resources);
  state = new GfxGraphicsState(setup.pageBox, setup.rotate, device->isTopDown() ? 1 : 0, xref, setup.hDPI,
                               setup.vDPI);
  device->cancel = cancel;
  device->beginPage(setup.pageNum, state);
  device->setDefaultMatrix(state->ctm);
  device->stateChanged(state);
  // A copy by value, so later changes to the state's ctm leave it alone.
  memcpy(formBaseMatrix, state->ctm, sizeof(formBaseMatrix));
  // The device clips to the path held in the state, so clearPath comes last; without it the box
  // would still be part of the first path the content builds.
  if (const double* cropBox = setup.cropBox) {
    state->moveTo(cropBox[0], cropBox[1]);
    state->lineTo(cropBox[2], cropBox[1]);
    state->lineTo(cropBox[2], cropBox[3]);
    state->lineTo(cropBox[0], cropBox[3]);
    state->closePath();
    state->clip();
    device->clipToPath(state);
    state->clearPath();
  }
}

GfxInterpreter::~GfxInterpreter() {
  device->endPage();
  // Content may end with saves it never restored; each is undone on the device as well as in the
  // state.
  while (state->saved) {
    state = state->restore();
    device->restoreState(state);
  }
  delete state;
  device->cancel = nullptr;
  // The levels belong to their owners.
  while (resourceLevels->length > 0) resourceLevels->remove(0);
  delete resourceLevels;
  // What is left here are sections that were opened and never closed.
  for (int i = 0; i < markStack->length; ++i) delete (MarkEntry*)markStack->items[i];
  delete markStack;
}

void GfxInterpreter::replayOpList(GfxOpList* list) {
  // No tokenizer (errors carry position -1), no operator hook, no flush, and the cancel object
  // is asked after every op. opList is cleared meanwhile, so that the ops' handlers act
  // instead of recording, and nested forms choose their own lists.
  GfxOpList* saved = opList;
  opList = nullptr;
  parser = nullptr;
  int n = list->getLength();
  for (int i = 0; i < n; ++i) {
    list->get(i)->execute(this, state, device);
    if (cancel) {
      cancel->addOps(1);
      if (cancel->aborted()) break;
    }
  }
  // Reached after an abort too, so the caller's list is back whichever way the loop ended.
  opList = saved;
}

void GfxInterpreter::display(PdfObject* content, bool topLevel) {
  if (opList) {
    replayOpList(opList);
    return;
  }
  // The lock covers only the building of the parser; run works without this hold on it.
  if (xref) xref->lock();
  parser = new GfxContentParser(xref, content, true, cancel);
  if (xref) xref->unlock();
  if (parser->isOk()) run(topLevel);
  delete parser;
  parser = nullptr;
}

void GfxInterpreter::run(bool topLevel) {
  bool hook = !opList && device->wantsOperatorHook();
  opCount = 1;
  // The poll's own count: a form or soft mask run inside an operator starts opCount again.
  int ran = 1;
  int errors = 0;
  int lastPoll = 0;
  // Progress counts what is drawn, not what is only recorded into a list.
  RenderCancel* progress = opList ? nullptr : cancel;
  int counted = 0;
  PdfObject args[maxArgs];
  int nArgs = 0;
  const char* name;
  while ((name = parser->readOperator(args, &nArgs)) != nullptr) {
    const GfxOperator* op = findOperator(name);
    if (!op) {
      // A nonzero compatLevel silences the message, but the operator still counts towards
      // maxRunErrors.
      if (compatLevel == 0) reportError(errSyntaxError, streamPosition(), "Unknown operator '{0:s}'", name);
      ++errors;
    } else {
      int first = 0;
      bool pass = true;
      if (op->numArgs != 0) {
        int check = checkOperands(op, args, nArgs);
        if (check == 0) {
          ++errors;
          pass = false;
        } else {
          // Surplus operands are dropped from the front. With 5 operands for an operator that
          // takes 2, check is 4 and first is 3, so the handler gets args[3] and args[4].
          first = check - 1;
        }
      }
      if (pass) {
        // The hook comes before the handler, so the device sees the state as it was before the
        // operator changed it.
        if (hook) device->onOperator(state, name, args + first, nArgs - first, contentVisible);
        (this->*(op->func))(args + first, nArgs - first);
      }
    }
    // Releases every operand, dropped and rejected ones included, and does so before any of the
    // breaks below.
    for (int i = 0; i < nArgs; ++i) args[i].release();
    nArgs = 0;
    if (errors > maxRunErrors) {
      reportError(errSyntaxError, -1, "Too many errors - giving up on this content stream");
      break;
    }
    ++opCount;
    ++ran;
    // An operator whose drawing was cut short by a poll of its own ends the run at once.
    if (cancel && cancel->stopSeen()) break;
    // ran starts at 1, so the first poll comes at ran 11, after 10 operators, and adds 10; the
    // next comes at ran 22 and adds 21 - 10 = 11.
    if (cancel && ran - lastPoll > 10) {
      lastPoll = ran;
      if (progress) {
        progress->addOps(ran - 1 - counted);
        counted = ran - 1;
      }
      if (cancel->aborted()) break;
    }
  }
  // Adds the operators run since the last poll; after an abort found by that poll the difference
  // is 0.
  if (progress) progress->addOps(ran - 1 - counted);
  if (topLevel) device->flush();
}

static bool operandMatches(const PdfObject& obj, int code) {
  switch (code) {
    case GfxInterpreter::argBool:
      return obj.isBool();
    case GfxInterpreter::argInt:
      return obj.isInt();
    case GfxInterpreter::argNum:
      return obj.isNum();
    case GfxInterpreter::argString:
      return obj.isString();
    case GfxInterpreter::argName:
      return obj.isName();
    case GfxInterpreter::argArray:
      return obj.isArray();
    case GfxInterpreter::argProps:
      return obj.isDict() || obj.isName();
    case GfxInterpreter::argSCN:
      return obj.isNum() || obj.isName();
    // argNone ends up here, so an operand in a position without a type is rejected.
    default:
      return false;
  }
}

int GfxInterpreter::checkOperands(const GfxOperator* op, PdfObject* args, int nArgs) {
  char name[5];
  unsigned int packed = op->name;
  // Undoes packOperatorName for the messages: 0x72650000 gives "re", and the zero bytes end the
  // string.
  for (int i = 0; i < 4; ++i) name[i] = (char)((packed >> (24 - 8 * i)) & 0xff);
  name[4] = '\0';
  int first = 0;
  if (op->numArgs >= 0) {
    if (nArgs < op->numArgs) {
      reportError(errSyntaxError, streamPosition(), "Too few ({0:d}) args to '{1:s}' operator", nArgs, name);
      return 0;
    }
    first = nArgs - op->numArgs;
  } else if (nArgs > -op->numArgs) {
    reportError(errSyntaxError, streamPosition(), "Too many ({0:d}) args to '{1:s}' operator", nArgs, name);
    return 0;
  }
  for (int i = first; i < nArgs; ++i) {
    int position = i - first;
    // The bound is tested first because types has only maxArgs entries.
    if (position >= maxArgs || !operandMatches(args[i], op->types[position])) {
      reportError(errSyntaxError, streamPosition(), "Arg #{0:d} to '{1:s}' operator is wrong type ({2:s})",
                  position, name, pdfObjectTypeName(args[i].type));
      return 0;
    }
  }
  // Dropped leading operands are released by the caller with the rest.
  return first + 1;
}

// With the first character in the high byte, unsigned comparison of packed names follows their
// byte order, which the bisection relies on. The cast to unsigned char keeps bytes above 0x7f from
// sign-extending over the other characters.
unsigned int GfxInterpreter::packOperatorName(const char* name) {
  // No operator is longer than three characters; a longer token never matches.
  if (name[0] && name[1] && name[2] && name[3] && name[4]) return 0xffffffffu;
  unsigned int packed = 0;
  for (int i = 0; i < 4 && name[i]; ++i) packed |= (unsigned int)(unsigned char)name[i] << (24 - 8 * i);
  return packed;
}

const GfxOperator* GfxInterpreter::findOperator(const char* name) {
  return findSortedOperator(operatorTable, numOperators, name);
}

// The device saves first, while state is still the old one. The copy becomes current and reaches
// the old state through saved.
void GfxInterpreter::saveState() {
  device->saveState(state);
  GfxGraphicsState* copy = new GfxGraphicsState(state, 0);
  copy->saved = state;
  state = copy;
}

// state is replaced here, so code that kept the old pointer must read it again.
void GfxInterpreter::restoreState() {
  state = state->restore();
  device->restoreState(state);
}

// Starts a separate stack whose bottom has a null saved, so restoreContentLevels cannot climb into
// the caller's states. The returned state must be handed back to restoreStateChain.
GfxGraphicsState* GfxInterpreter::saveStateChain() {
  device->saveState(state);
  GfxGraphicsState* previous = state;
  state = new GfxGraphicsState(previous, 1);
  state->saved = nullptr;
  return previous;
}

void GfxInterpreter::restoreContentLevels() {
  while (state->saved) {
    state = state->restore();
    device->restoreState(state);
  }
}

// The last restoreState answers the saveState made in saveStateChain; the levels above it have to
// be undone before that.
void GfxInterpreter::restoreStateChain(GfxGraphicsState* previous) {
  restoreContentLevels();
  delete state;
  state = previous;
  device->restoreState(state);
}

void GfxInterpreter::pushResources(GfxResources* resources) { resourceLevels->insert(0, resources); }

// Gives back the innermost level without freeing it, or null when no level is left.
GfxResources* GfxInterpreter::popResources() {
  if (resourceLevels->length == 0) return nullptr;
  return (GfxResources*)resourceLevels->remove(0);
}

int GfxInterpreter::streamPosition() const { return parser ? parser->getPos() : -1; }
