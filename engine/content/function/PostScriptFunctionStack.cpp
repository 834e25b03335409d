#include "engine/content/function/PostScriptFunctionStack.h"

#include "engine/core/base/ErrorReport.h"

bool PostScriptFunctionStack::checkOverflow(int n) {
  if (sp < n) {
    reportError(errSyntaxError, -1, "Stack overflow in PostScript function");
    return false;
  }
  return true;
}

bool PostScriptFunctionStack::checkUnderflow() {
  if (sp == size) {
    reportError(errSyntaxError, -1, "Stack underflow in PostScript function");
    return false;
  }
  return true;
}

bool PostScriptFunctionStack::checkType(int kind, int otherKind) {
  if (stack[sp].kind != kind && stack[sp].kind != otherKind) {
    reportError(errSyntaxError, -1, "Type mismatch in PostScript function");
    return false;
  }
  return true;
}

void PostScriptFunctionStack::pushBool(bool value) {
  if (checkOverflow(1)) {
    --sp;
    stack[sp].kind = kindBool;
    stack[sp].boolean = value;
  }
}

void PostScriptFunctionStack::pushInt(int value) {
  if (checkOverflow(1)) {
    --sp;
    stack[sp].kind = kindInt;
    stack[sp].integer = value;
  }
}

void PostScriptFunctionStack::pushReal(double value) {
  if (checkOverflow(1)) {
    --sp;
    stack[sp].kind = kindReal;
    stack[sp].real = value;
  }
}

double PostScriptFunctionStack::popNum() {
  if (!checkUnderflow() || !checkType(kindInt, kindReal)) return 0;
  double value = stack[sp].kind == kindInt ? (double)stack[sp].integer : stack[sp].real;
  ++sp;
  return value;
}

int PostScriptFunctionStack::popInt() {
  if (!checkUnderflow() || !checkType(kindInt, kindReal)) return 0;
  if (stack[sp].kind == kindInt) return stack[sp++].integer;
  // Writers apply mod, idiv and the stack operators to results of real arithmetic (2 div,
  // a real from the input); a real operand counts as its integer part, saturated, as other
  // readers take it, instead of failing the whole function.
  double v = stack[sp++].real;
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return (int)0x80000000u;
  return (int)v;
}

bool PostScriptFunctionStack::popBool() {
  if (!checkUnderflow() || !checkType(kindBool, kindBool)) return false;
  return stack[sp++].boolean;
}

void PostScriptFunctionStack::pop() {
  if (checkUnderflow()) ++sp;
}

void PostScriptFunctionStack::copy(int n) {
  // A negative count asks for nothing that exists; refuse it like any other bad count.
  if (n < 0) {
    reportError(errSyntaxError, -1, "Range check error in PostScript function");
    return;
  }
  if (n > count()) {
    reportError(errSyntaxError, -1, "Stack underflow in PostScript function");
    return;
  }
  if (!checkOverflow(n)) return;
  for (int i = sp + n - 1; i >= sp; --i) stack[i - n] = stack[i];
  sp -= n;
}

void PostScriptFunctionStack::index(int i) {
  // The entry must lie among the entries present.
  if (i < 0) {
    reportError(errSyntaxError, -1, "Range check error in PostScript function");
    return;
  }
  if (i >= count()) {
    reportError(errSyntaxError, -1, "Stack underflow in PostScript function");
    return;
  }
  if (!checkOverflow(1)) return;
  Entry e = stack[sp + i];
  stack[--sp] = e;
}

void PostScriptFunctionStack::roll(int n, int j) {
  if (n <= 0 || n > size || n > count()) return;
  if (j >= 0) {
    j %= n;
  } else {
    // Negated in 64 bits: the most negative int has no 32-bit negation.
    long long mj = -(long long)j;
    j = (int)(mj % n);
    if (j != 0) j = n - j;
  }
  if (j == 0) return;
  for (int step = 0; step < j; ++step) {
    Entry top = stack[sp];
    for (int i = sp; i < sp + n - 1; ++i) stack[i] = stack[i + 1];
    stack[sp + n - 1] = top;
  }
}
