#pragma once
// Between the rules' plain rectangles and the window layer's.
#include "platform/mfc/base/CRect.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

inline CRect ToCRect(const IntRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }
inline IntRect ToIntRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace kv::toolkit
