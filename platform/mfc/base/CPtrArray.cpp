#include "platform/mfc/CPtrArray.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)

CPtrArray::CPtrArray() = default;
