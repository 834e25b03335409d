#pragma once
#include "engine/content/function/Function.h"
#include "engine/content/function/FunctionResultCache.h"

class ByteString;
class PostScriptFunctionStack;
class Stream;

// FunctionType 4: a program in the PostScript calculator language, compiled once into a flat
// code array and run on a fresh operand stack for every evaluation.
class PostScriptFunction : public Function {
public:
  // Blocks of "if" and "ifelse" may nest this deep; compilation and execution recurse once
  // per level.
  static const int maxBlockDepth = 100;

  enum CodeKind { codeInt = 1, codeReal = 2, codeOperator = 3, codeBlockIndex = 4 };
  enum Operator {
    opAbs,
    opAdd,
    opAnd,
    opAtan,
    opBitshift,
    opCeiling,
    opCopy,
    opCos,
    opCvi,
    opCvr,
    opDiv,
    opDup,
    opEq,
    opExch,
    opExp,
    opFalse,
    opFloor,
    opGe,
    opGt,
    opIdiv,
    opIndex,
    opLe,
    opLn,
    opLog,
    opLt,
    opMod,
    opMul,
    opNe,
    opNeg,
    opNot,
    opOr,
    opPop,
    opRoll,
    opRound,
    opSin,
    opSqrt,
    opSub,
    opTrue,
    opTruncate,
    opXor,
    opIf,
    opIfelse,
    opReturn
  };

  struct CodeEntry {
    int kind;
    union {
      int integer;
      double real;
      int op;
      int blockIndex;
    };
  };

  PostScriptFunction(PdfObject* streamObject, PdfDict* dict);
  ~PostScriptFunction() override;

  Function* copy() override;
  int getType() override { return 4; }
  void transform(const double* in, double* out) override;
  bool isOk() override { return ok; }

  CodeEntry* code;
  int codeSize;  // entries allocated

private:
  FunctionResultCache cache;
  bool ok;

  PostScriptFunction();
  bool build(PdfObject* streamObject, PdfDict* dict);
  bool parseCode(Stream* stream, int* codePtr, int depth);
  ByteString* getToken(Stream* stream);
  void resizeCode(int newSize);
  void exec(PostScriptFunctionStack* stack, int codePtr, int depth);
  void execOperator(PostScriptFunctionStack* stack, int op);
  void evaluate(const double* in, double* out);
};
