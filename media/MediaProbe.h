// The probe of the media back ends, run once per process on a worker thread of the lowest
// priority. Until the media players exist there is nothing to probe.
#pragma once

#include <windows.h>

UINT MediaProbeThread(LPVOID);
