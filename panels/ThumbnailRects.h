// The strips' rectangles between the plain rules and the class library's.
#pragma once

#include "panels/ThumbnailRules.h"
#include "platform/mfc/base/CRect.h"

namespace kv::panels {
inline CRect ToCRect(const ThumbRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }
inline ThumbRect ToThumbRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace kv::panels
