/*
 * Keeps one cookie text per site key in a single process-wide map and converts between such texts
 * and maps. StoreCookies reads the old text, merges the new one into it and writes the result back
 * under one hold of the lock, so two threads storing for the same key cannot lose each other's
 * cookies. The splitting, merging and formatting rules are those of kv::http.
 */
#include "services/http/CookieJar.h"

#include "platform/mfc/base/CCriticalSection.h"
#include "services/http/HttpRules.h"

#include <string>

namespace {

CMapStringToString& Jar()
{
    static CMapStringToString jar;
    return jar;
}

CCriticalSection& JarLock()
{
    static CCriticalSection lock;
    return lock;
}

std::wstring TextOrEmpty(LPCWSTR text)
{
    return text ? std::wstring(text) : std::wstring();
}

}  // namespace

int ParseCookies(LPCWSTR text, CMapStringToString& map)
{
    kv::http::CookieList cookies;
    const int stored = kv::http::parseCookies(TextOrEmpty(text), cookies);
    for (const auto& cookie : cookies)
        map.SetAt(cookie.first.c_str(), cookie.second.c_str());
    // Counts named parts, not map entries: "a=1; a=2" returns 2 but leaves one entry.
    return stored;
}

CString FormatCookies(const CMapStringToString& map)
{
    kv::http::CookieList cookies;
    POSITION pos = map.GetStartPosition();
    while (pos) {
        CString name, value;
        map.GetNextAssoc(pos, name, value);
        cookies.emplace_back(std::wstring(name.GetString()), std::wstring(value.GetString()));
    }
    const std::wstring text = kv::http::formatCookies(cookies);
    return CString(text.c_str(), static_cast<int>(text.size()));
}

int StoreCookies(LPCWSTR siteKey, LPCWSTR text)
{
    if (!siteKey)
        return 0;
    CCriticalSection& lock = JarLock();
    lock.Lock();
    CString old;
    // A key not seen before leaves old empty, so the merge starts from nothing.
    Jar().Lookup(siteKey, old);
    int kept = 0;
    const std::wstring merged =
        kv::http::mergeCookies(std::wstring(old.GetString()), TextOrEmpty(text), &kept);
    Jar().SetAt(siteKey, CString(merged.c_str(), static_cast<int>(merged.size())));
    lock.Unlock();
    return kept;
}

CString LookupCookies(LPCWSTR siteKey)
{
    CString text;
    if (!siteKey)
        return text;
    CCriticalSection& lock = JarLock();
    lock.Lock();
    Jar().Lookup(siteKey, text);
    lock.Unlock();
    return text;
}
