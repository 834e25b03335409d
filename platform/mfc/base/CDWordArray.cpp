#include "platform/mfc/CDWordArray.h"

IMPLEMENT_SERIAL(CDWordArray, CObject, 0)

CDWordArray::CDWordArray() = default;
