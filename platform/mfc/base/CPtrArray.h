// An array of untyped pointers; it owns nothing they point to.
#pragma once

#include "platform/mfc/base/CArray.h"

class CPtrArray : public CArray<void*, void*>
{
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray();
};
