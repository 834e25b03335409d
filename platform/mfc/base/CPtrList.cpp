#include "platform/mfc/CPtrList.h"

IMPLEMENT_DYNAMIC(CPtrList, CObject)

CPtrList::CPtrList(INT_PTR nBlockSize) : CList<void*, void*>(nBlockSize) {}
