/*
 * Defines the run-time class record and the constructor of CPtrArray.
 */
#include "platform/mfc/base/CPtrArray.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)

CPtrArray::CPtrArray() = default;
