// Serialisable classes shared by the archive tests.
#pragma once

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CObject.h"

// A small record in the style of the program's drawing objects.
class CSketchMark : public CObject
{
    DECLARE_SERIAL(CSketchMark)
public:
    CSketchMark() = default;
    CSketchMark(int kind, const wchar_t* text) : m_kind(kind), m_text(text) {}
    void Serialize(CArchive& ar) override;

    int m_kind = 0;
    CString m_text;
};

// Reads any stored schema and remembers which one it saw.
class CVersionedMark : public CObject
{
    DECLARE_SERIAL(CVersionedMark)
public:
    void Serialize(CArchive& ar) override;
    UINT m_seenSchema = 0;
    WORD m_value = 0;
};
