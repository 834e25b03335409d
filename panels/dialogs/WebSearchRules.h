// The web-search popup's plain rules, built and tested in both builds: the query's encoding and
// each service's address. Texts are UTF-16 units held in wchar_t (on Linux one unit per wchar_t
// as well).
#pragma once

#include <string>

namespace kv::panels {

// The web-search popup's services, by their buttons.
enum WebSearchService { kWebNaver = 0, kWebDaum = 1, kWebGoogle = 2, kWebNaverDictionary = 3 };
// The query as UTF-8 with every byte outside A-Z, a-z, 0-9, "-", ".", "_" and "~" written as
// "%" and two uppercase hexadecimal digits (a space is "%20"), so that no character of the
// text can add a parameter or end the address. Unpaired surrogates become U+FFFD.
std::string encodeWebQuery(const std::wstring& query);
// The service's address for the query: its host, the path and the query part.
std::wstring webSearchAddress(WebSearchService service, const std::wstring& query);

}  // namespace kv::panels
