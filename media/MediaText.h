// The media back ends' text conversions: commands, paths and libvlc's texts are UTF-8, the
// program's texts UTF-16.
#pragma once

#include <string>

#include "platform/mfc/base/CString.h"

std::string MediaUtf8(const CString& text);
CString MediaTextOfUtf8(const char* text, size_t length);
