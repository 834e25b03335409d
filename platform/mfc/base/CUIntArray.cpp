/*
 * Supplies the runtime class data and default constructor of CUIntArray.
 */
#include "platform/mfc/base/CUIntArray.h"

IMPLEMENT_DYNAMIC(CUIntArray, CObject)

CUIntArray::CUIntArray() = default;
