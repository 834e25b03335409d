#pragma once
#include "engine/core/objects/PdfObject.h"

class ByteString;

// One optional-content group (layer): its reference, its name, the states its Usage
// dictionary gives for viewing, printing and exporting, and its current on/off state.
class OptionalContentGroup {
public:
  enum UsageState { usageOn = 0, usageOff = 1, usageNotGiven = 2 };

  // A group from its resolved dictionary; null (reported) when it has no Name string.
  static OptionalContentGroup* parse(PdfRef ref, PdfObject* resolved);
  ~OptionalContentGroup();
  OptionalContentGroup(const OptionalContentGroup&) = delete;
  OptionalContentGroup& operator=(const OptionalContentGroup&) = delete;

  bool matches(int num, int gen) const { return refNum == num && refGen == gen; }

  int refNum, refGen;
  ByteString* name;  // owned
  int viewState, printState, exportState;
  int state;  // 1 on, 0 off

private:
  OptionalContentGroup(PdfRef ref, ByteString* name);
};
