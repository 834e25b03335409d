#pragma once

// Recognition of page-ordered ("sorted") files from the first bytes of the file. A remote
// document that carries this head can be read page by page while it downloads: the head tells
// where the cross-reference section is without reading the end of the file.

// Scans bytes from the start of a file for "%PDF-", then "/Sorted " (value at least 2),
// "/N ", "/L0 " and "/LN " (positive values) before "xref". Answers the offset of that "xref"
// when the head is complete and valid, 0 when "%PDF-" is there but the head is not, and -1
// when "%PDF-" is missing or fewer than 9 bytes are given.
int GetSortedHeaderSize(const char* bytes, int count);

// The value after the first "/LN " (the file's length) or "/L0 " (the length of its first
// part, which holds page 1) that starts within the first count - 14 bytes; -1 when there is
// none.
int GetSortedLastPartLength(const char* bytes, int count);
int GetSortedFirstPartLength(const char* bytes, int count);
