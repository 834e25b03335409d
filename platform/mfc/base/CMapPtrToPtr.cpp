/*
 * Supplies the run-time class data and the constructor; CHashMap does the rest.
 */
#include "platform/mfc/base/CMapPtrToPtr.h"

IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

CMapPtrToPtr::CMapPtrToPtr(INT_PTR nBlockSize)
    : CHashMap<void*, void*, void*, void*, CPointerShiftHash>(nBlockSize)
{
}
