#include "platform/mfc/CUIntArray.h"

IMPLEMENT_DYNAMIC(CUIntArray, CObject)

CUIntArray::CUIntArray() = default;
