#pragma once

// The operand stack of one PostScript calculator evaluation: 100 typed entries. The stack
// pointer counts down from 100 (empty) to 0 (full). Misuse (overflow, underflow, a wrong
// kind) is reported and answered with a neutral value; it never stops the evaluation.
class PostScriptFunctionStack {
public:
  static const int size = 100;

  enum Kind { kindBool = 0, kindInt = 1, kindReal = 2 };

  PostScriptFunctionStack() : sp(size) {}

  void pushBool(bool value);
  void pushInt(int value);
  void pushReal(double value);
  // Numbers pop as doubles (integers converted); a boolean on top is a type mismatch that
  // leaves it in place and answers 0.
  double popNum();
  int popInt();
  bool popBool();
  bool topIsInt() const { return sp < size && stack[sp].kind == kindInt; }
  bool topTwoAreInts() const {
    return sp < size - 1 && stack[sp].kind == kindInt && stack[sp + 1].kind == kindInt;
  }
  bool topIsReal() const { return sp < size && stack[sp].kind == kindReal; }
  bool topTwoAreNums() const {
    return sp < size - 1 && stack[sp].kind != kindBool && stack[sp + 1].kind != kindBool;
  }
  int count() const { return size - sp; }

  void copy(int n);
  void roll(int n, int j);
  void index(int i);
  void pop();

private:
  struct Entry {
    int kind;
    union {
      bool boolean;
      int integer;
      double real;
    };
  };
  Entry stack[size];
  int sp;

  bool checkOverflow(int n);
  bool checkUnderflow();
  bool checkType(int kind, int otherKind);
};
