/*
 * Adds run-time class data to the inherited map and passes on the block size.
 */
#include "platform/mfc/base/CMapPtrToWord.h"

IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)

CMapPtrToWord::CMapPtrToWord(INT_PTR nBlockSize)
    : CHashMap<void*, void*, WORD, WORD, CPointerShiftHash>(nBlockSize)
{
}
