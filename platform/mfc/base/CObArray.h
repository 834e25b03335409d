// An array of CObject pointers; it owns nothing they point to. Archived as the count
// and each object with its class tag (CArchive::WriteObject), so shared objects and
// null pointers survive a round trip.
#pragma once

#include "platform/mfc/base/CArray.h"

class CObArray : public CArray<CObject*, CObject*>
{
    DECLARE_SERIAL(CObArray)
public:
    CObArray();
    // Loading keeps only fully read objects: when the data ends or is damaged the
    // array holds the objects read so far (no empty entries) and the exception goes on.
    void Serialize(CArchive& ar) override;
};
