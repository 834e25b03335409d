#include "tools/kvtool/StdoutBytes.h"

// Standard output already passes bytes unchanged.
void keepStdoutBytes() {}
