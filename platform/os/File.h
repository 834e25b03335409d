#pragma once
#include <cstdint>
#include <cstdio>

// Files named by UTF-8 paths. Windows decodes the path (FileName.h) and uses the UTF-16 file
// functions; POSIX systems take the UTF-8 bytes as they are. A path too long for the platform
// is refused with an error: opening or deleting a cut path could reach a different file.
//
// error receives 0 on success and the system's error code (GetLastError or errno) on failure.

FILE* osOpenFile(const char* utf8Path, const char* mode, int* error);
bool osDeleteFile(const char* utf8Path, int* error);
bool osIsDirectory(const char* utf8Path);

// Creates one folder (its parent must exist); false when it was not made, also when the name
// exists already.
bool osMakeDirectory(const char* utf8Path);
// The size in bytes and the last-write time (seconds since 1970, UTC) of a file or folder;
// false when there is nothing at the path.
bool osFileStatus(const char* utf8Path, long long* size, int64_t* modified);
// The size and the last-write time at the finest resolution the system keeps (in units of its
// own, only to be compared) of a regular file, in one query; false for anything else.
bool osFileStamp(const char* utf8Path, long long* size, long long* modified);
// Sets a file's last-write time (seconds since 1970, UTC).
bool osSetFileModified(const char* utf8Path, int64_t seconds);
// Whether two paths name one existing file: the same device and inode, on Windows the same
// volume and file index, so that another spelling (relative, "..", another case, a short
// name, a link) of a file counts as that file. False when either does not exist.
bool osSameFile(const char* utf8PathA, const char* utf8PathB);
// When path is a symbolic link: the path of the file it finally names, written into out (size
// bytes, NUL-terminated), so that a save through the link replaces that file and keeps the
// link. False when path is no link or the answer does not fit (Windows: always false).
bool osLinkTarget(const char* utf8Path, char* out, int size);
// Renames fromPath to toPath, replacing a file there. On failure toPath stays as it was.
bool osReplaceFile(const char* fromPath, const char* toPath);
// Gives a file written to replace utf8Path the access that utf8Path has (a new name: what a
// file created there would get), so that the replacement reads and writes for whoever the
// old file did. Temporary files start private. Nothing to do on Windows, where the folder's
// access applies; false when it cannot be set.
bool osTakeFileMode(FILE* file, const char* utf8Path);

// The error code that a refused, too long path gives.
int osPathTooLongError();

// Directory listing: every name of the directory, "." and ".." included, in the system's
// order. osDirOpen answers null when the directory cannot be listed; the enumeration starts
// on the first name.
struct OsDirEnum;
OsDirEnum* osDirOpen(const char* utf8Dir);
const char* osDirCurrentName(const OsDirEnum* dir);  // UTF-8, valid until the next call
bool osDirAdvance(OsDirEnum* dir);                   // false when no name is left
void osDirClose(OsDirEnum* dir);

// Writes count bytes to an open file and answers how many were written (fwrite). Every write
// of the writers goes through here, and through the write check below.
size_t osWriteFile(FILE* file, const void* bytes, size_t count);
// Copies count bytes of from, starting at offset, to the end of to: inside the system where it
// can (no bytes pass through the program), else by reads and writes. It counts as one write for
// the write check. False, with error set, when fewer bytes were copied. from's position is
// left anywhere; to is positioned at its end afterwards.
bool osCopyFileBytes(FILE* from, long long offset, FILE* to, long long count, int* error);

// A check asked before each osWriteFile and osCopyFileBytes: when it answers false, that write
// fails and writes nothing. The program installs none; tests install one to make a chosen
// write fail. Process-wide.
using OsWriteCheck = bool (*)();
// Installs check (null: none) and answers the one it replaces.
OsWriteCheck osSetWriteCheck(OsWriteCheck check);
// Whether a write may go ahead: the installed check's answer, true without one.
bool osWriteAllowed();
