#include "media/MediaProbe.h"

UINT MediaProbeThread(LPVOID) { return 0; }
