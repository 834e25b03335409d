/*
 * Registers the map under schema 0 so that archives can create it by class.
 */
#include "platform/mfc/base/CMapStringToString.h"

IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

CMapStringToString::CMapStringToString(INT_PTR nBlockSize)
    : CHashMap<CString, LPCWSTR, CString, LPCWSTR, CStringKeyHash>(nBlockSize)
{
}
