/*
 * Defines CPtrList's run-time class record and passes its block size on.
 */
#include "platform/mfc/base/CPtrList.h"

IMPLEMENT_DYNAMIC(CPtrList, CObject)

CPtrList::CPtrList(INT_PTR nBlockSize) : CList<void*, void*>(nBlockSize) {}
