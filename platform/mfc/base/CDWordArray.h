// An array of 32-bit unsigned values; archived as the count and the raw values.
#pragma once

#include "platform/mfc/base/CArray.h"

class CDWordArray : public CArray<DWORD, DWORD>
{
    DECLARE_SERIAL(CDWordArray)
public:
    CDWordArray();
};
