/*
 * Supplies the runtime class data and the default constructor; element handling comes from CArray.
 */
#include "platform/mfc/base/CDWordArray.h"

IMPLEMENT_SERIAL(CDWordArray, CObject, 0)

CDWordArray::CDWordArray() = default;
