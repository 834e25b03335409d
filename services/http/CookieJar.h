// The process-wide cookie jar: cookie texts ("a=1; b=2; path=/") kept per site key, the base
// URL of a request or, for cookies that came with an answer, the site with the cookie's path.
// Requests hand the jar's cookies to the system cookie store before every send. A lock
// guards the jar: the download thread of a document sends while the UI thread may store.
#pragma once

#include "platform/mfc/base/CMapStringToString.h"
#include "platform/mfc/base/CString.h"

// Splits the cookie text into the map (later values replace earlier ones); the number of parts
// stored.
int ParseCookies(LPCWSTR text, CMapStringToString& map);
// name=value pairs of the map (but "path") joined by "; ", then "; path=/"; empty for none.
CString FormatCookies(const CMapStringToString& map);
// Merges the text into the jar's cookies for the key; the number of cookies now kept for it.
// Nothing for a null key.
int StoreCookies(LPCWSTR siteKey, LPCWSTR text);
// The jar's cookie text for the key; empty for none.
CString LookupCookies(LPCWSTR siteKey);
