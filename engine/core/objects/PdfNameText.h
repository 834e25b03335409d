#pragma once

// The text of a name object or of a dictionary key. The names that nearly every page, font and
// image has point into one shared table and own no memory, which saves an allocation for most
// of the names a file's objects hold; any other text is a malloc'ed copy. freeNameText frees
// copies only, so every name text and dictionary key is made and freed through these two (a
// malloc'ed text handed to a dictionary is freed by freeNameText as well).
#include <cstddef>

char* dupNameText(const char* text);
// The same for length bytes of text that hold no NUL.
char* dupNameText(const char* text, size_t length);
void freeNameText(char* text);
// The text points into the shared table.
bool isSharedNameText(const char* text);
// The hash that the shared table is keyed by (FNV-1a), folded one byte at a time, so that a
// reader can compute it while it scans a name.
constexpr unsigned nameTextHashStart = 2166136261u;
constexpr unsigned nameTextHashStep(unsigned hash, unsigned char c) { return (hash ^ c) * 16777619u; }
// dupNameText(text, length) for text whose hash the caller computed.
char* dupNameTextHashed(const char* text, size_t length, unsigned hash);
