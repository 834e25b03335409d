/*
 * Keys are passed as LPCWSTR but stored as CString copies.
 */
#include "platform/mfc/base/CMapStringToPtr.h"

IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)

CMapStringToPtr::CMapStringToPtr(INT_PTR nBlockSize)
    : CHashMap<CString, LPCWSTR, void*, void*, CStringKeyHash>(nBlockSize)
{
}
