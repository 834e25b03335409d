// Running the compiled code of a PostScript calculator function.
#include <cmath>

#include "engine/content/function/PostScriptFunction.h"
#include "engine/content/function/PostScriptFunctionStack.h"
#include "engine/core/base/ErrorReport.h"

namespace {

// The calculator language measures angles in degrees, the C math functions in radians.
const double radiansPerDegree = 0.017453292519943295;

// Truncation of a real to an integer that stays defined for any input: not-a-number gives 0,
// values beyond the 32-bit range saturate.
int truncateToInt(double r) {
  // Only not-a-number differs from itself.
  if (!(r == r)) return 0;
  // The limits are tested before the cast, because converting an out-of-range double to int is
  // undefined. So 3e9 gives 2147483647, while -2.7 passes both tests and gives -2.
  if (r >= 2147483647.0) return 0x7FFFFFFF;
  if (r <= -2147483648.0) return (int)0x80000000u;
  return (int)r;
}

// 32-bit wrapping arithmetic without signed overflow.
int wrapAdd(int a, int b) { return (int)((unsigned)a + (unsigned)b); }
int wrapSub(int a, int b) { return (int)((unsigned)a - (unsigned)b); }
// The 64-bit product of two 32-bit values cannot overflow, and only its low 32 bits are kept:
// 65536 * 65536 gives 0.
int wrapMul(int a, int b) { return (int)(unsigned)((long long)a * (long long)b); }
// The lowest integer, -2147483648, has no positive counterpart and comes back unchanged.
int wrapNeg(int a) { return (int)(0u - (unsigned)a); }

}  // namespace

// Runs entries from codePtr up to the opReturn of the current block, calling itself for the blocks
// of if and ifelse. For "{ dup 0 lt { neg } if }" the if sits at 3, its block at 6 and 7, and the
// final opReturn at 8. An input of -3 runs the block and leaves 3; an input of 3 jumps from 3
// straight to 8.
void PostScriptFunction::exec(PostScriptFunctionStack* stack, int codePtr, int depth) {
  while (codePtr >= 0 && codePtr < codeSize) {
    const CodeEntry& entry = code[codePtr];
    switch (entry.kind) {
      case codeInt:
        stack->pushInt(entry.integer);
        ++codePtr;
        break;
      case codeReal:
        stack->pushReal(entry.real);
        ++codePtr;
        break;
      case codeOperator:
        // Ends the whole program at the outer level, or just one block inside a recursive call.
        if (entry.op == opReturn) return;
        if (entry.op == opIf || entry.op == opIfelse) {
          // The compiler never nests blocks deeper than its own limit, so neither does this.
          bool cond = stack->popBool();
          if (depth < maxBlockDepth && codePtr + 2 < codeSize) {
            if (cond) {
              // The first block starts right after the three entries of the operator; a second
              // block is found through the index in the middle entry.
              exec(stack, codePtr + 3, depth + 1);
            } else if (entry.op == opIfelse) {
              exec(stack, code[codePtr + 1].blockIndex, depth + 1);
            }
          }
          // Whether or not a block ran, execution goes on past all of them. Falling back to
          // codeSize ends the loop.
          codePtr = codePtr + 2 < codeSize ? code[codePtr + 2].blockIndex : codeSize;
          break;
        }
        execOperator(stack, entry.op);
        ++codePtr;
        break;
      default:
        reportError(errSyntaxError, -1, "Internal: bad object in PostScript function code");
        return;
    }
  }
}

// The top of the stack is the second operand, so two-operand cases pop i2, r2 or b2 first. Types
// are tested before anything is popped, since they decide between integer, real and boolean forms.
void PostScriptFunction::execOperator(PostScriptFunctionStack* stack, int op) {
  int i1, i2;
  double r1, r2;
  bool b1, b2;
  switch (op) {
    case opAbs:
      // Integers stay integers. The absolute value of -2147483648 wraps back to itself.
      if (stack->topIsInt()) {
        i1 = stack->popInt();
        stack->pushInt(i1 < 0 ? wrapNeg(i1) : i1);
      } else {
        stack->pushReal(fabs(stack->popNum()));
      }
      break;
    case opAdd:
      // Two integers give an integer that wraps on overflow, so 2147483647 plus 1 is -2147483648.
      // If either operand is a real, the sum is a real.
      if (stack->topTwoAreInts()) {
        i2 = stack->popInt();
        i1 = stack->popInt();
        stack->pushInt(wrapAdd(i1, i2));
      } else {
        r2 = stack->popNum();
        r1 = stack->popNum();
        stack->pushReal(r1 + r2);
      }
      break;
    case opAnd:
      // The bitwise operators take reals as their integer parts (popInt), as they take them
      // for mod and idiv: writers feed them results of real arithmetic.
      if (stack->topTwoAreNums()) {
        i2 = stack->popInt();
        i1 = stack->popInt();
        stack->pushInt(i1 & i2);
      } else {
        b2 = stack->popBool();
        b1 = stack->popBool();
        stack->pushBool(b1 && b2);
      }
      break;
    case opAtan: {
      r2 = stack->popNum();
      r1 = stack->popNum();
      // atan2 gives -180 to 180 degrees, while the operator's results run from 0 up to 360:
      // operands -1 and 0 give -90, which becomes 270.
      double angle = atan2(r1, r2) / radiansPerDegree;
      if (angle < 0) angle += 360;
      // atan2 of a tiny negative value can round up to exactly 360.
      if (angle >= 360) angle = 0;
      stack->pushReal(angle);
      break;
    }
    case opBitshift:
      i2 = stack->popInt();
      i1 = stack->popInt();
      // Shifts of 32 places or more leave nothing of the value.
      if (i2 > 0) {
        // Shifting by the full width or more is undefined in C++, so it is handled apart. The
        // unsigned cast makes right shifts fill with zeros: -1 shifted by -28 gives 15.
        stack->pushInt(i2 >= 32 ? 0 : (int)((unsigned)i1 << i2));
      } else if (i2 < 0) {
        stack->pushInt(i2 <= -32 ? 0 : (int)((unsigned)i1 >> -i2));
      } else {
        stack->pushInt(i1);
      }
      break;
    case opCeiling:
      // An integer is its own ceiling and stays where it is, keeping its type. Floor, round and
      // truncate treat integers the same way.
      if (!stack->topIsInt()) stack->pushReal(ceil(stack->popNum()));
      break;
    case opCopy:
      // The count is popped while the argument is evaluated, so it is gone before the copy starts.
      stack->copy(stack->popInt());
      break;
    case opCos:
      stack->pushReal(cos(stack->popNum() * radiansPerDegree));
      break;
    case opCvi:
      if (!stack->topIsInt()) stack->pushInt(truncateToInt(stack->popNum()));
      break;
    case opCvr:
      if (!stack->topIsReal()) stack->pushReal(stack->popNum());
      break;
    case opDiv:
      r2 = stack->popNum();
      r1 = stack->popNum();
      // Division always yields a real, even for two integers: 1 and 2 give 0.5. Integer division
      // is idiv.
      stack->pushReal(r1 / r2);
      break;
    case opDup:
      stack->copy(1);
      break;
    case opEq:
    case opNe: {
      bool equal;
      // Integers are compared exactly, an integer and a real as reals, and anything else as
      // booleans.
      if (stack->topTwoAreInts()) {
        i2 = stack->popInt();
        i1 = stack->popInt();
        equal = i1 == i2;
      } else if (stack->topTwoAreNums()) {
        r2 = stack->popNum();
        r1 = stack->popNum();
        equal = r1 == r2;
      } else {
        b2 = stack->popBool();
        b1 = stack->popBool();
        equal = b1 == b2;
      }
      stack->pushBool(op == opEq ? equal : !equal);
      break;
    }
    case opExch:
      stack->roll(2, 1);
      break;
    case opExp:
      r2 = stack->popNum();
      r1 = stack->popNum();
      stack->pushReal(pow(r1, r2));
      break;
    case opFalse:
      stack->pushBool(false);
      break;
    case opFloor:
      if (!stack->topIsInt()) stack->pushReal(floor(stack->popNum()));
      break;
    case opGe:
    case opGt:
    case opLe:
    case opLt: {
      int cmp;
      if (stack->topTwoAreInts()) {
        i2 = stack->popInt();
        i1 = stack->popInt();
        cmp = i1 < i2 ? -1 : i1 > i2 ? 1 : 0;
        bool result = op == opGe ? cmp >= 0 : op == opGt ? cmp > 0 : op == opLe ? cmp <= 0 : cmp < 0;
        stack->pushBool(result);
      } else {
        r2 = stack->popNum();
        r1 = stack->popNum();
        // Reals are compared directly rather than through a three-way result: with not-a-number
        // all four tests are false, whereas a three-way result would come out as equal and make ge
        // and le true.
        bool result = op == opGe ? r1 >= r2 : op == opGt ? r1 > r2 : op == opLe ? r1 <= r2 : r1 < r2;
        stack->pushBool(result);
      }
      break;
    }
    case opIdiv:
    case opMod:
      i2 = stack->popInt();
      i1 = stack->popInt();
      // Neither a zero divisor nor the one quotient that does not fit in 32 bits may reach the
      // processor's divide instruction.
      if (i2 == 0) {
        reportError(errSyntaxError, -1, "Division by zero in PostScript function");
        // A result is pushed even on error, so the stack keeps the depth that the rest of the
        // program expects.
        stack->pushInt(0);
      } else if (i2 == -1 && i1 == (int)0x80000000u) {
        reportError(errSyntaxError, -1, "Integer overflow in PostScript function");
        stack->pushInt(0);
      } else {
        // The quotient is cut towards zero and the remainder takes the sign of the dividend: -7
        // and 2 give -3 and -1.
        stack->pushInt(op == opIdiv ? i1 / i2 : i1 % i2);
      }
      break;
    case opIndex:
      stack->index(stack->popInt());
      break;
    case opLn:
      stack->pushReal(log(stack->popNum()));
      break;
    case opLog:
      stack->pushReal(log10(stack->popNum()));
      break;
    case opMul:
      if (stack->topTwoAreInts()) {
        i2 = stack->popInt();
        i1 = stack->popInt();
        stack->pushInt(wrapMul(i1, i2));
      } else {
        r2 = stack->popNum();
        r1 = stack->popNum();
        stack->pushReal(r1 * r2);
      }
      break;
    case opNeg:
      if (stack->topIsInt())
        stack->pushInt(wrapNeg(stack->popInt()));
      else
        stack->pushReal(-stack->popNum());
      break;
    case opNot:
      if (stack->topIsInt() || stack->topIsReal())
        stack->pushInt(~stack->popInt());
      else
        stack->pushBool(!stack->popBool());
      break;
    case opOr:
    case opXor:
      if (stack->topTwoAreNums()) {
        i2 = stack->popInt();
        i1 = stack->popInt();
        stack->pushInt(op == opOr ? (i1 | i2) : (i1 ^ i2));
      } else {
        b2 = stack->popBool();
        b1 = stack->popBool();
        // For booleans, exclusive or is the same as being unequal.
        stack->pushBool(op == opOr ? (b1 || b2) : (b1 != b2));
      }
      break;
    case opPop:
      stack->pop();
      break;
    case opRoll:
      // The top value is the distance to roll and the one below it the number of entries; both are
      // popped before the roll.
      i2 = stack->popInt();
      i1 = stack->popInt();
      stack->roll(i1, i2);
      break;
    case opRound:
      if (!stack->topIsInt()) {
        r1 = stack->popNum();
        stack->pushReal(r1 >= 0 ? floor(r1 + 0.5) : ceil(r1 - 0.5));
      }
      break;
    case opSin:
      stack->pushReal(sin(stack->popNum() * radiansPerDegree));
      break;
    case opSqrt:
      stack->pushReal(sqrt(stack->popNum()));
      break;
    case opSub:
      if (stack->topTwoAreInts()) {
        i2 = stack->popInt();
        i1 = stack->popInt();
        stack->pushInt(wrapSub(i1, i2));
      } else {
        r2 = stack->popNum();
        r1 = stack->popNum();
        stack->pushReal(r1 - r2);
      }
      break;
    case opTrue:
      stack->pushBool(true);
      break;
    case opTruncate:
      if (!stack->topIsInt()) {
        r1 = stack->popNum();
        // Choosing floor or ceil by sign cuts towards zero and keeps the result a real: -3.7 gives
        // -3.0. cvi is the operator that changes the type.
        stack->pushReal(r1 >= 0 ? floor(r1) : ceil(r1));
      }
      break;
    default:
      // opIf, opIfelse and opReturn do not get here, because exec handles them itself.
      reportError(errSyntaxError, -1, "Internal: bad object in PostScript function code");
      break;
  }
}
