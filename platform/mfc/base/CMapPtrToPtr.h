// A map from pointers to pointers; it owns nothing either points to.
#pragma once

#include "platform/mfc/base/CMap.h"
#include "platform/mfc/base/MapHashers.h"

class CMapPtrToPtr : public CHashMap<void*, void*, void*, void*, CPointerShiftHash>
{
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10);
};
