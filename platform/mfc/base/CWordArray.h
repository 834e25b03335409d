// An array of 16-bit unsigned values; archived as the count and the raw values.
#pragma once

#include "platform/mfc/base/CArray.h"

class CWordArray : public CArray<WORD, WORD>
{
    DECLARE_SERIAL(CWordArray)
public:
    CWordArray();
};
