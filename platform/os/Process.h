#pragma once

// The id of the running process (part of the engine's temporary file names).
unsigned long osProcessId();
