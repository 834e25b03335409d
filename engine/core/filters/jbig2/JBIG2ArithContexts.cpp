/*
 * Holds the state bytes that adapt as decoding proceeds, so a table can be cleared, duplicated or
 * overwritten from another. copy returns a new table that the caller must delete; copyFrom changes
 * nothing when the counts differ.
 */
#include "engine/core/filters/jbig2/JBIG2ArithContexts.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

JBIG2ArithContexts::JBIG2ArithContexts(int count) : count(count) {
  states = (uint8_t*)memAllocArray(count, 1);
  memset(states, 0, count);
}

JBIG2ArithContexts::~JBIG2ArithContexts() { free(states); }

void JBIG2ArithContexts::reset() { memset(states, 0, count); }

JBIG2ArithContexts* JBIG2ArithContexts::copy() const {
  JBIG2ArithContexts* result = new JBIG2ArithContexts(count);
  memcpy(result->states, states, count);
  return result;
}

void JBIG2ArithContexts::copyFrom(const JBIG2ArithContexts* other) {
  if (other->count == count) memcpy(states, other->states, count);
}
