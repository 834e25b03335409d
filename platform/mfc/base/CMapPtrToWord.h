// A map from pointers to 16-bit values.
#pragma once

#include "platform/mfc/base/CMap.h"
#include "platform/mfc/base/MapHashers.h"

class CMapPtrToWord : public CHashMap<void*, void*, WORD, WORD, CPointerShiftHash>
{
    DECLARE_DYNAMIC(CMapPtrToWord)
public:
    explicit CMapPtrToWord(INT_PTR nBlockSize = 10);
};
