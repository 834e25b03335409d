// An array of bytes; archived as the count and the raw bytes.
#pragma once

#include "platform/mfc/base/CArray.h"

class CByteArray : public CArray<BYTE, BYTE>
{
    DECLARE_SERIAL(CByteArray)
public:
    CByteArray();
};
