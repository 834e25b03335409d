#pragma once
#include <cstdint>
#include <ctime>

// The broken-down local time of a moment (seconds since 1970, UTC), with the zone rules in
// force at that moment, daylight saving included. False when the system cannot convert it.
bool osLocalTime(int64_t seconds, struct tm* out);
