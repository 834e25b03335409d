/*
 * Declares text operators in a form that can be replayed without reading the content stream again.
 * Operators with plain numeric operands derive from GfxOpNumbers, which binds them to an
 * interpreter handler, and differ in handler, operands and cost. Font and string operators hold a
 * counted font or their own string copies, which the destructors give up.
 */
#pragma once
// Recorded text operators: BT ET Tc Tw Tz TL Tf Tr Ts Td TD Tm T* Tj ' " TJ d0 d1.
#include "engine/content/interpreter/oplist/GfxOp.h"

class ByteString;
class GfxFont;
class PdfObject;

// Operators whose replay hands a few numbers to the direct handler again.
class GfxOpNumbers : public GfxOp {
public:
  // Execute calls this through gi, so it must be a GfxInterpreter member with exactly this
  // signature.
  typedef void (GfxInterpreter::*Handler)(PdfObject* args, int nArgs);
  GfxOpNumbers(Handler handler, const double* values, int count, bool integer = false);
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  Handler handler;
  // Execute passes on the first count entries; the rest are zero.
  double values[6];
  int count;
  // Makes the replayed operands integers instead of reals, as GfxOpSetTextRender needs.
  bool integer;
};

// Has no operands and, like ET and T*, keeps the cost given by GfxOp.
class GfxOpBeginText : public GfxOpNumbers {
public:
  GfxOpBeginText();
};
class GfxOpEndText : public GfxOpNumbers {
public:
  GfxOpEndText();
};
class GfxOpSetCharSpacing : public GfxOpNumbers {
public:
  explicit GfxOpSetCharSpacing(double v);
  long long cost() override { return 16; }
};
class GfxOpSetWordSpacing : public GfxOpNumbers {
public:
  explicit GfxOpSetWordSpacing(double v);
  long long cost() override { return 16; }
};
// Holds the operand as given (percent).
class GfxOpSetHorizScaling : public GfxOpNumbers {
public:
  explicit GfxOpSetHorizScaling(double percent);
  long long cost() override { return 16; }
};
class GfxOpSetTextLeading : public GfxOpNumbers {
public:
  explicit GfxOpSetTextLeading(double v);
  long long cost() override { return 16; }
};
class GfxOpSetTextRender : public GfxOpNumbers {
public:
  explicit GfxOpSetTextRender(int mode);
  long long cost() override { return 8; }
};
class GfxOpSetTextRise : public GfxOpNumbers {
public:
  explicit GfxOpSetTextRise(double v);
  long long cost() override { return 16; }
};
class GfxOpTextMove : public GfxOpNumbers {
public:
  GfxOpTextMove(double tx, double ty);
  long long cost() override { return 24; }
};
class GfxOpTextMoveSet : public GfxOpNumbers {
public:
  GfxOpTextMoveSet(double tx, double ty);
  long long cost() override { return 24; }
};
class GfxOpSetTextMatrix : public GfxOpNumbers {
public:
  // Reads six doubles from m and copies them, so m need not outlive the call.
  explicit GfxOpSetTextMatrix(const double* m);
  long long cost() override { return 56; }
};
class GfxOpTextNextLine : public GfxOpNumbers {
public:
  GfxOpTextNextLine();
};
class GfxOpSetCharWidth : public GfxOpNumbers {
public:
  GfxOpSetCharWidth(double wx, double wy);
  long long cost() override { return 24; }
};
class GfxOpSetCacheDevice : public GfxOpNumbers {
public:
  explicit GfxOpSetCacheDevice(const double* values);
  long long cost() override { return 56; }
};

class GfxOpSetFont : public GfxOp {
public:
  // Raises the font's count for the op (font may be null).
  GfxOpSetFont(GfxFont* font, double size);
  ~GfxOpSetFont() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 16; }
  GfxFont* font;
  double size;
};

// "Tj", "'" and the double-quote operator; the string is the op's own copy.
class GfxOpShowText : public GfxOp {
public:
  explicit GfxOpShowText(const ByteString* s);
  ~GfxOpShowText() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return gfxOpStringCost(text) + 16; }
  ByteString* text;
};

// Differs from its base only in the interpreter method it calls; the string and its cost are
// inherited.
class GfxOpMoveShowText : public GfxOpShowText {
public:
  explicit GfxOpMoveShowText(const ByteString* s) : GfxOpShowText(s) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
};

// Adds the two spacing operands, word spacing before character spacing, in the order the
// double-quote operator takes them.
class GfxOpMoveSetShowText : public GfxOpShowText {
public:
  GfxOpMoveSetShowText(double aw, double ac, const ByteString* s)
      : GfxOpShowText(s), wordSpace(aw), charSpace(ac) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return gfxOpStringCost(text) + 40; }
  double wordSpace;
  double charSpace;
};

// "TJ": its numbers and strings in order; other elements were reported when recording.
class GfxOpShowSpaceText : public GfxOp {
public:
  GfxOpShowSpaceText();
  ~GfxOpShowSpaceText() override;
  void addNumber(double n);
  void addString(const ByteString* s);
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  // For [(A) 120 (B)] this gives 24 + 12 * 1 + 5 * 2 = 46.
  long long cost() override { return 24 + 12LL * numberCount + 5LL * stringCount; }
  // Equals numberCount + stringCount; addNumber and addString must keep it so, because execute
  // relies on it to stay inside both packed arrays.
  int count;              // elements
  unsigned char* isText;  // per element: 1 string, 0 number
  // Packed without gaps for the strings, so an index here is not an element index. The same holds
  // for strings.
  double* numbers;
  ByteString** strings;
  int numberCount;
  int stringCount;

private:
  void grow();
  // Allocated entries, the same for isText, numbers and strings.
  int capacity;
};
