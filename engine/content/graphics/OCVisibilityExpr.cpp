/*
 * Evaluates a visibility expression tree by recursion, reading the group states afresh at each
 * call, and frees the tree through its root.
 */
#include "engine/content/graphics/OCVisibilityExpr.h"

#include "engine/content/graphics/OptionalContentGroup.h"

OCVisibilityExpr::~OCVisibilityExpr() {
  for (OCVisibilityExpr* operand : operands) delete operand;
}

bool OCVisibilityExpr::evaluate() const {
  switch (op) {
    case opGroup:
      return group && group->state != 0;
    case opAnd:
      for (OCVisibilityExpr* operand : operands)
        if (!operand->evaluate()) return false;
      return true;
    case opOr:
      for (OCVisibilityExpr* operand : operands)
        if (operand->evaluate()) return true;
      return false;
    case opNot:
      // Only the first operand counts; Not without operands is on.
      return operands.empty() ? true : !operands[0]->evaluate();
  }
  return true;
}
