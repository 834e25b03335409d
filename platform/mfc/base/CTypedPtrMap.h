// A pointer map (CMapPtrToPtr, CMapPtrToWord, CMapWordToPtr, CMapStringToPtr) whose
// keys and values are typed.
#pragma once

#include "platform/mfc/base/Afx.h"

#include <type_traits>

// Gives an untyped map typed keys and values: arguments are cast to the base's types on the way in
// and results cast back on the way out. It holds no data of its own.
template <class BASE_CLASS, class KEY, class VALUE> class CTypedPtrMap : public BASE_CLASS
{
public:
    explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    // When the key is absent rValue keeps its old contents, so callers must test the result.
    BOOL Lookup(typename BASE_CLASS::BASE_ARG_KEY key, VALUE& rValue) const
    {
        typename BASE_CLASS::BASE_VALUE value{};
        if (!BASE_CLASS::Lookup(key, value))
            return FALSE;
        rValue = Cast<VALUE>(value);
        return TRUE;
    }
    VALUE& operator[](typename BASE_CLASS::BASE_ARG_KEY key)
    {
        // The base's value slot is viewed in place as a VALUE, so VALUE must match the base value
        // type in size and representation.
        return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key));
    }
    void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(ToBaseKey(key), ToBaseValue(newValue)); }
    BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(ToBaseKey(key)); }
    void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const
    {
        // Base-typed locals are needed because the base fills references of its own key and value
        // types.
        typename BASE_CLASS::BASE_KEY key{};
        typename BASE_CLASS::BASE_VALUE value{};
        BASE_CLASS::GetNextAssoc(rPosition, key, value);
        rKey = Cast<KEY>(key);
        rValue = Cast<VALUE>(value);
    }

private:
    template <class TO, class FROM> static TO Cast(const FROM& from)
    {
        // Between two pointers static_cast makes the compiler reject unrelated types; other pairs,
        // such as integer and pointer, need the C-style cast.
        if constexpr (std::is_pointer_v<TO> && std::is_pointer_v<FROM>)
            return static_cast<TO>(from);
        else
            return (TO)(from);
    }
    static typename BASE_CLASS::BASE_ARG_KEY ToBaseKey(const KEY& key)
    {
        return Cast<typename BASE_CLASS::BASE_ARG_KEY>(key);
    }
    static typename BASE_CLASS::BASE_ARG_VALUE ToBaseValue(const VALUE& value)
    {
        return Cast<typename BASE_CLASS::BASE_ARG_VALUE>(value);
    }
};
