// The zip reader's file access: an archive file with its length and a tracked position, so
// that every read and seek can be checked against what the file really holds.
#pragma once

#include "services/zip/ZipArchive.h"

#include <cstddef>

// Opens a file (not a folder) for reading; false when it cannot be opened.
bool zipOpen(ZipFile& file, const char* path);
// Reads bytes in memory as an archive file; false without bytes.
bool zipOpenMemory(ZipFile& file, const void* bytes, size_t size);
// Opens what the archive was read from, its file or its bytes.
bool zipOpenArchive(ZipFile& file, const ZipArchive* archive);
void zipClose(ZipFile& file);
// Moves to a position inside the file (the end included).
bool zipSeek(ZipFile& file, long long position);
// Reads exactly count bytes; false when the file holds fewer.
bool zipRead(ZipFile& file, void* buffer, size_t count);
// The next byte, or EOF at the end.
int zipGetc(ZipFile& file);
