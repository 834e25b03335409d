/*
 * Implements the byte array's serial support, with schema number 0.
 */
#include "platform/mfc/base/CByteArray.h"

IMPLEMENT_SERIAL(CByteArray, CObject, 0)

CByteArray::CByteArray() = default;
