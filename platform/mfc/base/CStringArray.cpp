/*
 * Registers the string array for run-time creation and archiving, with schema number 0.
 */
#include "platform/mfc/base/CStringArray.h"

IMPLEMENT_SERIAL(CStringArray, CObject, 0)

CStringArray::CStringArray() = default;
