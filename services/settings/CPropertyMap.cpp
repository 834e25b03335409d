/*
 * Each access folds its key through Key first, so "Zoom" and "ZOOM" reach the same entry, and
 * flags, integers and strings share one map as text, whichever setter stored them.
 */
#include "services/settings/CPropertyMap.h"

#include "services/settings/SettingsRules.h"

CPropertyMap::CPropertyMap() : m_pMap(new CMapStringToString(10)) {}

CPropertyMap::~CPropertyMap()
{
    delete m_pMap;
}

CString CPropertyMap::Key(LPCWSTR key)
{
    const CString text(key);  // loads a string resource for a MAKEINTRESOURCE key
    const std::wstring lowered = kv::settings::propertyKey(std::wstring_view(text, text.GetLength()));
    return CString(lowered.c_str(), static_cast<int>(lowered.size()));
}

void CPropertyMap::SetBool(LPCWSTR key, bool flag)
{
    if (flag)
        m_pMap->SetAt(Key(key), L"YES");
    else
        m_pMap->RemoveKey(Key(key));
}

// Only the key's presence counts, not its text: after SetInt(key, 0) this returns true.
bool CPropertyMap::GetBool(LPCWSTR key) const
{
    CString text;
    return Lookup(key, text);
}

void CPropertyMap::SetInt(LPCWSTR key, long value)
{
    CString text;
    text.Format(L"%ld", value);
    m_pMap->SetAt(Key(key), text);
}

int CPropertyMap::GetInt(LPCWSTR key) const
{
    CString text;
    if (!Lookup(key, text))
        return 0;
    return kv::settings::readDecimalInt(std::wstring_view(text, text.GetLength()));
}

CString CPropertyMap::GetString(LPCWSTR key) const
{
    CString text;
    Lookup(key, text);
    return text;
}

bool CPropertyMap::Lookup(LPCWSTR key, CString& text) const
{
    // A local takes the result so that a miss leaves the caller's text as it was. GetString
    // ignores the return value and relies on its own text staying empty for an absent key.
    CString found;
    if (!m_pMap->Lookup(Key(key), found))
        return false;
    text = found;
    return true;
}
