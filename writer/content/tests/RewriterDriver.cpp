/*
 * Runs a content stream through a ContentRewriter one operator at a time and returns what ends up
 * in the rewriter's buffer. Each operator read by the parser is looked up in the rewriter's table,
 * and one whose operands don't fit its row is dropped. The others update a graphics state, which
 * is then handed to the row's handler; an operator with no row, or whose handler returns 0, is
 * written out again from its operands. That state must follow the content in step, because
 * handlers receive the current path, matrix and save level through it.
 */
#include "writer/content/tests/RewriterDriver.h"

#include <cstring>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxContentParser.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/stream/Stream.h"
#include "writer/content/ContentRewriter.h"
#include "writer/objects/XPDObj.h"

namespace {

// Recurses into arrays and dictionaries. Integers are tested before other numbers so that they
// print without passing through writeNumber, and a type with no branch here becomes null.
void writeOperand(XBuffer* out, PdfObject* o) {
  if (o->isInt()) {
    out->printf("%d", o->getInt());
  } else if (o->isNum()) {
    ContentRewriter::writeNumber(out, o->getNum());
  } else if (o->isBool()) {
    out->putString(o->getBool() ? "true" : "false");
  } else if (o->isName()) {
    out->putData("/", 1);
    appendWriterName(out, o->getName());
  } else if (o->isString()) {
    const ByteString* s = o->getString();
    out->putData("<", 1);
    // Hex needs no escaping of parentheses or backslashes. The cast matters where char is signed:
    // byte E9 would otherwise be widened as negative and print as FFFFFFE9.
    for (int i = 0; i < s->length; ++i) out->printf("%02X", (unsigned char)s->data[i]);
    out->putData(">", 1);
  } else if (o->isArray()) {
    out->putData("[", 1);
    for (int i = 0; i < o->getArray()->getLength(); ++i) {
      PdfObject item;
      o->getArray()->getRaw(i, &item);
      if (i) out->putData(" ", 1);
      writeOperand(out, &item);
      item.release();
    }
    out->putData("]", 1);
  } else if (o->isDict()) {
    out->putString("<<");
    for (int i = 0; i < o->getDict()->getLength(); ++i) {
      PdfObject value;
      o->getDict()->getValueRaw(i, &value);
      // The slash also separates entries, so no space is written between them: two entries give
      // <</A 1/B 2>>.
      out->putData("/", 1);
      appendWriterName(out, o->getDict()->getKey(i));
      out->putData(" ", 1);
      writeOperand(out, &value);
      value.release();
    }
    out->putString(">>");
  } else {
    out->putString("null");
  }
}

bool operandsFit(const ContentRewriterOperator* row, PdfObject* args, int nArgs) {
  // A negative numArgs is an upper limit: -4 accepts 0 to 4 operands and refuses 5. A count of
  // zero or more must match exactly.
  if (row->numArgs >= 0 ? nArgs != row->numArgs : nArgs > -row->numArgs) return false;
  for (int i = 0; i < nArgs; ++i) {
    switch (row->types[i]) {
      case GfxInterpreter::argInt:
        if (!args[i].isInt()) return false;
        break;
      case GfxInterpreter::argNum:
        if (!args[i].isNum()) return false;
        break;
      case GfxInterpreter::argString:
        if (!args[i].isString()) return false;
        break;
      case GfxInterpreter::argName:
        if (!args[i].isName()) return false;
        break;
      case GfxInterpreter::argArray:
        if (!args[i].isArray()) return false;
        break;
      case GfxInterpreter::argProps:
        if (!args[i].isDict() && !args[i].isName()) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

double num(PdfObject* args, int i) { return args[i].getNum(); }

// The path and state operations an interpreter applies before the painting operators.
void applyToState(GfxGraphicsState** stateInOut, const char* op, PdfObject* args, int nArgs) {
  GfxGraphicsState* state = *stateInOut;
  // Checks count and types again, since an operator without a table row reaches applyToState
  // unchecked. A mismatch leaves the state unchanged.
  auto nums = [&](int n) {
    if (nArgs != n) return false;
    for (int i = 0; i < n; ++i)
      if (!args[i].isNum()) return false;
    return true;
  };
  if (!strcmp(op, "m") && nums(2)) {
    state->moveTo(num(args, 0), num(args, 1));
  } else if (!strcmp(op, "l") && nums(2) && state->isCurPt()) {
    state->lineTo(num(args, 0), num(args, 1));
  } else if (!strcmp(op, "c") && nums(6) && state->isCurPt()) {
    state->curveTo(num(args, 0), num(args, 1), num(args, 2), num(args, 3), num(args, 4), num(args, 5));
  } else if (!strcmp(op, "v") && nums(4) && state->isCurPt()) {
    // The current point serves as the first control point, so it has to be read before curveTo
    // moves it.
    double x0, y0;
    state->getPathPoint(&x0, &y0);
    state->curveTo(x0, y0, num(args, 0), num(args, 1), num(args, 2), num(args, 3));
  } else if (!strcmp(op, "y") && nums(4) && state->isCurPt()) {
    // The end point is passed twice, as second control point and as end.
    state->curveTo(num(args, 0), num(args, 1), num(args, 2), num(args, 3), num(args, 2), num(args, 3));
  } else if (!strcmp(op, "re") && nums(4)) {
    double x = num(args, 0), y = num(args, 1), w = num(args, 2), h = num(args, 3);
    // With operands 10 20 30 40 the corners are (10,20), (40,20), (40,60) and (10,60), then the
    // path is closed.
    state->moveTo(x, y);
    state->lineTo(x + w, y);
    state->lineTo(x + w, y + h);
    state->lineTo(x, y + h);
    state->closePath();
  } else if (!strcmp(op, "h") || !strcmp(op, "b") || !strcmp(op, "b*") || !strcmp(op, "s")) {
    if (state->isCurPt()) state->closePath();
  } else if (!strcmp(op, "cm") && nums(6)) {
    state->concatMatrix(num(args, 0), num(args, 1), num(args, 2), num(args, 3), num(args, 4), num(args, 5));
  } else if (!strcmp(op, "w") && nums(1)) {
    state->setLineWidth(num(args, 0));
  } else if (!strcmp(op, "q")) {
    // The copy becomes the current state and links back to the old one, which is why the caller's
    // pointer has to change.
    GfxGraphicsState* copy = new GfxGraphicsState(state, 0);
    copy->saved = state;
    *stateInOut = copy;
  } else if (!strcmp(op, "Q")) {
    *stateInOut = state->restore();
  }
}

bool paints(const char* op) {
  static const char* const ops[] = {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n"};
  for (const char* p : ops)
    if (!strcmp(op, p)) return true;
  return false;
}

// Skips an inline image's data and its "EI", as the interpreter does.
void skipInlineImage(GfxContentParser* parser) {
  if (Stream* image = parser->readInlineImage()) delete image;
  // c1 and c2 form a sliding two-byte window. The byte after it is only peeked at, so the blank
  // that ends "EI" stays for the parser; a negative peek ends the loop at the end of input.
  int c1 = parser->nextChar(), c2 = parser->nextChar();
  for (;;) {
    int c3 = parser->peekChar();
    if (c3 < 0 || (c1 == 'E' && c2 == 'I' && (c3 == ' ' || c3 == '\n' || c3 == '\r'))) break;
    c1 = c2;
    c2 = parser->nextChar();
  }
}

}  // namespace

std::string copiedOperatorText(const char* op, PdfObject* args, int nArgs) {
  XBuffer out(64, 256);
  for (int i = 0; i < nArgs; ++i) {
    writeOperand(&out, &args[i]);
    out.putData(" ", 1);
  }
  out.putString(op);
  out.putData("\n", 1);
  return std::string((const char*)out.data, (size_t)out.length);
}

std::string rewriteContent(ContentRewriter* rewriter, const std::string& content, const double pageBox[4]) {
  createRefCountLock();
  char* block = (char*)memAlloc(content.empty() ? 1 : (int)content.size());
  if (!content.empty()) memcpy(block, content.data(), content.size());
  PdfObject stream;
  stream.makeStream(new MemStream(block, 0, (int)content.size(), nullptr, true));
  GfxGraphicsState* state = new GfxGraphicsState(pageBox, 0, 0, nullptr, 72, 72);
  bool clipPending = false;
  {
    // The inner block destroys the parser before the stream it reads is released.
    GfxContentParser parser(nullptr, &stream, true);
    PdfObject args[GfxContentParser::operandSlots];
    int nArgs = 0;
    while (parser.isOk()) {
      const char* op = parser.readOperator(args, &nArgs);
      if (!op) break;
      const ContentRewriterOperator* row = ContentRewriter::findOperator(op);
      if (row && !operandsFit(row, args, nArgs)) {
        // An operator with the wrong operands is skipped, as the interpreter skips it.
        for (int i = 0; i < nArgs; ++i) args[i].release();
        // Even a refused BI has image bytes after it, which would otherwise be read as operators.
        if (!strcmp(op, "BI")) skipInlineImage(&parser);
        continue;
      }
      std::string name = op;
      // Q is applied after its handler, which thus still sees the state being left; other
      // operators are applied first.
      bool restore = name == "Q";
      if (!restore) applyToState(&state, op, args, nArgs);
      // W only sets a flag. In "0 0 10 10 re W n" the clip happens at n, and clip() must come
      // before clearPath() while the path still exists.
      if (name == "W" || name == "W*") clipPending = true;
      int handled = row ? (rewriter->*(row->func))(state, args, nArgs) : 0;
      if (!handled) {
        std::string text = copiedOperatorText(name.c_str(), args, nArgs);
        rewriter->out->putData(text.data(), (int)text.size());
      }
      if (name == "BI") skipInlineImage(&parser);
      if (paints(name.c_str())) {
        if (clipPending) state->clip();
        clipPending = false;
        state->clearPath();
      }
      if (restore) applyToState(&state, op, args, nArgs);
      for (int i = 0; i < nArgs; ++i) args[i].release();
    }
  }
  while (state->saved) state = state->restore();
  // The loop above has already unwound every q the content left open.
  delete state;
  stream.release();
  // The buffer is not emptied here, so earlier output in it is returned too.
  XBuffer* out = rewriter->out;
  return out->data ? std::string((const char*)out->data, (size_t)out->length) : std::string();
}
