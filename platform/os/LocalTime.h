#pragma once
#include <cstdint>
#include <ctime>

// The broken-down local time of a moment (seconds since 1970, UTC), with the zone rules in
// force at that moment, daylight saving included. False when the system cannot convert it.
bool osLocalTime(int64_t seconds, struct tm* out);

// The moment (seconds since 1970, UTC) of a broken-down local time, with the zone rules in
// force then (tm_isdst is ignored: the rules decide). False when it cannot be converted.
bool osLocalToUtc(const struct tm* local, int64_t* seconds);
