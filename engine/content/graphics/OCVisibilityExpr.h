#pragma once
#include <vector>

class OptionalContentGroup;

// A visibility expression of an optional-content membership dictionary (VE): a group, or And,
// Or, Not over sub-expressions.
class OCVisibilityExpr {
public:
  enum Op { opGroup = 0, opAnd = 1, opOr = 2, opNot = 3 };

  explicit OCVisibilityExpr(int opA) : op(opA), group(nullptr) {}
  explicit OCVisibilityExpr(OptionalContentGroup* groupA) : op(opGroup), group(groupA) {}
  ~OCVisibilityExpr();
  OCVisibilityExpr(const OCVisibilityExpr&) = delete;
  OCVisibilityExpr& operator=(const OCVisibilityExpr&) = delete;

  // The value over the current group states: And stops at the first off operand, Or at the
  // first on one; And without operands is on, Or without operands off.
  bool evaluate() const;

  int op;
  OptionalContentGroup* group;              // op 0; not owned
  std::vector<OCVisibilityExpr*> operands;  // other ops; owned
};
