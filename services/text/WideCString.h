#pragma once
// A CString holding all of a std::wstring's characters (embedded NULs included).
#include <string>

#include "platform/mfc/base/CString.h"

namespace kv::services {

inline CString ToCString(const std::wstring& text)
{
    return CString(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace kv::services
