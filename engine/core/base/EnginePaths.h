#pragma once

class ByteString;

// Set at start-up by the application, before any worker thread uses the engine.
extern char tempDirPath[1025];  // engine temporary files; empty when none is configured
extern char baseDirPath[1025];  // the engine's base directory (the application's data folder)

// All results are new strings owned by the caller.

// baseDirPath when set, else the HOME variable, else ".".
ByteString* getBaseDir();
// Appends '/' and name to path in place and returns path.
ByteString* joinPath(ByteString* path, const char* name);
// The text before the last '/'; without '/', before the last backslash; without either, up
// to and including the last ':'; else empty.
ByteString* getDirName(const char* path);
// Keeps at most 1024 bytes of a non-empty directory text; null or empty changes nothing.
void setTempDir(const char* directory);
// dir + "/" + prefix (default "_tmp_") + owner tag, process id and time in lower-case hex.
ByteString* makeTempFileName(const char* directory, const char* prefix, const void* owner);
