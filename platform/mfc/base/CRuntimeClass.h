// Run-time class information: class names, base-class chains, schema numbers and
// factories, so that objects can be recreated by name when an archive is read.
#pragma once

#include "platform/mfc/base/Afx.h"

// Forward declarations are enough because the code here uses only pointers and references. A
// source file that expands IMPLEMENT_SERIAL needs the full CArchive, since the macro calls
// ReadObject.
class CObject;
class CArchive;

// A schema number with this bit set accepts any stored schema; the object then reads
// the stored one with CArchive::GetObjectSchema.
#define VERSIONABLE_SCHEMA 0x80000000u

// A plain aggregate without constructors, filled by the brace list in IMPLEMENT_RUNTIMECLASS. The
// order of the fields must match that list.
struct CRuntimeClass
{
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    // Wider than the 16-bit schema of the archive form, so that it can also hold the
    // VERSIONABLE_SCHEMA bit.
    UINT m_wSchema;                   // 0xFFFF: the class cannot be serialised
    CObject* (*m_pfnCreateObject)();  // null: the class cannot be created by name
    // Points to the record of the class named as base in the IMPLEMENT macro, which need not be
    // the direct C++ base: CPtrArray names CObject although it derives from CArray.
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass;  // the registry of known classes

    // Works on this record, while the static overloads below take a class name.
    CObject* CreateObject();
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    static CRuntimeClass* FromName(LPCWSTR lpszClassName);
    static CObject* CreateObject(LPCSTR lpszClassName);
    static CObject* CreateObject(LPCWSTR lpszClassName);

    // Archive form of a class: WORD schema, WORD name length, the ASCII name.
    void Store(CArchive& ar) const;
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Adds a class to the registry searched by FromName; one static instance per class.
struct AFX_CLASSINIT
{
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

// Pastes the name onto the static member's prefix: RUNTIME_CLASS(CPtrArray) becomes
// (&CPtrArray::classCPtrArray).
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the class in a public section, so members declared after the macro are public until the
// next access label.
#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    virtual CRuntimeClass* GetRuntimeClass() const;

// Already contains DECLARE_DYNAMIC, so a class uses just one of the DECLARE macros, paired with
// the IMPLEMENT macro of the same kind.
#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

// The friend operator lets an archive be read straight into a typed class_name pointer.
#define DECLARE_SERIAL(class_name)                                                                           \
    DECLARE_DYNCREATE(class_name)                                                                            \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// Defines the static record, a file-local object whose constructor registers it during static
// initialisation, and GetRuntimeClass. Use it in one source file per class, as a second use would
// define the record twice. The link to the next class starts as null.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                                 \
    CRuntimeClass class_name::class##class_name =                                                            \
        {#class_name, int(sizeof(class_name)),        UINT(wSchema),                                         \
         pfnNew,      RUNTIME_CLASS(base_class_name), nullptr};                                              \
    static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                                      \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                       \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

// Gives run-time identity only: schema 0xFFFF rules out serialising and the null factory rules out
// creation by name.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The factory calls new without arguments, so the class needs a default constructor. The schema
// stays 0xFFFF, so the class can be created by name but not serialised.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// wSchema may be combined with VERSIONABLE_SCHEMA: VERSIONABLE_SCHEMA | 1 is stored as 0x80000001.
// The extraction operator hands the expected class to ReadObject, and its static_cast makes no
// check of its own.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                               \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)                   \
    CArchive& operator>>(CArchive& ar, class_name*& pOb)                                                     \
    {                                                                                                        \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                            \
        return ar;                                                                                           \
    }
