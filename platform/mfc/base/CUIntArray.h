// An array of unsigned ints.
#pragma once

#include "platform/mfc/base/CArray.h"

class CUIntArray : public CArray<UINT, UINT>
{
    DECLARE_DYNAMIC(CUIntArray)
public:
    CUIntArray();
};
