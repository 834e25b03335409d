/*
 * Ties the inherited map to CWordShiftHash and registers its run-time class.
 */
#include "platform/mfc/base/CMapWordToPtr.h"

IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

CMapWordToPtr::CMapWordToPtr(INT_PTR nBlockSize)
    : CHashMap<WORD, WORD, void*, void*, CWordShiftHash>(nBlockSize)
{
}
