#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "tools/kvtool/StdoutBytes.h"

// The C runtime's text mode would turn every LF into CR LF, doubling the CR of text that already
// ends its lines with CR LF.
void keepStdoutBytes() { _setmode(_fileno(stdout), _O_BINARY); }
