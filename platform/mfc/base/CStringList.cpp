/*
 * Registers the string list for archiving and hands its block size to CList.
 */
#include "platform/mfc/base/CStringList.h"

IMPLEMENT_SERIAL(CStringList, CObject, 0)

CStringList::CStringList(INT_PTR nBlockSize) : CList<CString, LPCWSTR>(nBlockSize) {}
