// A book's bag of named run-time properties: texts under keys whose letters A to Z are
// folded to lower case. Keys may be texts or string-resource numbers (MAKEINTRESOURCE).
// Flags are stored as "YES" and are false while their key is absent; integers are kept
// as decimal text.
#pragma once

#include "platform/mfc/base/CMapStringToString.h"

class CPropertyMap
{
public:
    CPropertyMap();
    virtual ~CPropertyMap();
    CPropertyMap(const CPropertyMap&) = delete;
    CPropertyMap& operator=(const CPropertyMap&) = delete;

    // A true flag stores "YES"; a false flag removes the key, so that it reads false.
    void SetBool(LPCWSTR key, bool flag);
    bool GetBool(LPCWSTR key) const;
    void SetInt(LPCWSTR key, long value);
    int GetInt(LPCWSTR key) const;
    CString GetString(LPCWSTR key) const;
    bool Lookup(LPCWSTR key, CString& text) const;

private:
    static CString Key(LPCWSTR key);
    CMapStringToString* m_pMap;
};
