/*
 * Stores and loads the two test classes, with each Serialize reading its fields in the order it
 * wrote them.
 */
#include "ArchiveTestObjects.h"

IMPLEMENT_SERIAL(CSketchMark, CObject, 1)
IMPLEMENT_SERIAL(CVersionedMark, CObject, VERSIONABLE_SCHEMA | 3)

void CSketchMark::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_kind << m_text;
    else
        ar >> m_kind >> m_text;
}

void CVersionedMark::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_value;
    } else {
        m_seenSchema = ar.GetObjectSchema();
        ar >> m_value;
    }
}
