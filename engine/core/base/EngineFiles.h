#pragma once
#include <cstddef>
#include <cstdio>

class ByteString;

// System error code of the last engine file open (or rewrite, or delete): 0 after success.
// A plain global: meaningful only to the thread that just did the operation.
extern int lastFileError;

// UTF-8 of a NUL-terminated UTF-16 text: every unit on its own (surrogate halves each as a
// three-byte form), so that utf8ToWide gives the same units back.
ByteString* wideToUtf8(const wchar_t* text);
// Decodes a UTF-8 file name into buffer (260 characters and a NUL); answers the count.
// Longer names are cut here; the file functions below refuse them instead.
int utf8ToWide(const char* text, wchar_t* buffer);

// Opens a C file for a UTF-8 path; sets lastFileError. A path longer than the platform
// takes is refused (null, lastFileError set) rather than cut.
FILE* openFileUtf8(const char* path, const char* mode);
// Deletes a file named by a UTF-8 path; sets lastFileError; too long paths are refused.
bool deleteFileUtf8(const char* path);
// Creates a new file of a fresh name in the folder of path, where a finished save replaces
// path: the open file (binary, for writing) and its name in *tempName (the caller deletes
// it); null with lastFileError set when none can be made. owner makes the name the caller's.
FILE* createFileBeside(const char* path, const void* owner, ByteString** tempName);
// Ends such a save once its file is closed: when complete, the new file replaces path;
// otherwise, or when that fails (lastFileError set), the new file is removed. Frees tempName.
// True when path now holds the new file.
bool finishFileBeside(ByteString* tempName, const char* path, bool complete);

// Reads one line of at most size - 1 bytes into buffer: up to and including LF, or a CR
// (with the LF after it when there is room). The buffer is NUL-terminated. Null at the end.
char* readLineFromFile(char* buffer, int size, FILE* file);

// The lines of a C file read as readLineFromFile reads them, a block at a time: fgetc locks
// the file for every byte, which for a map file of 18,000 lines costs more than the lines.
// The reader owns the bytes it has read ahead; read the file through it alone.
class FileLineReader {
public:
  explicit FileLineReader(FILE* file) : file(file), at(0), end(0) {}
  char* readLine(char* buffer, int size);
  // The same line as readLine(spill, size) would read, of *length bytes (without a NUL: a
  // line may hold NUL bytes), read in place when it lies in the block at hand (text then
  // points there, valid until the next read) and copied into spill otherwise. False at the
  // end.
  bool nextLine(char* spill, int size, const char** text, int* length);

private:
  int peek();                            // the next byte (not consumed), or EOF
  int copyLine(char* buffer, int size);  // readLine's line and its length; 0 at the end

  FILE* file;
  size_t at, end;
  unsigned char block[4096];
};
