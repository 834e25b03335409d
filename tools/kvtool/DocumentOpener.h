#pragma once

class BaseStream;
class CrossRefTable;

// Opens the cross-reference table of a document the way the engine document does: read the
// table from the end of the file; when that fails or the catalog cannot be read, rebuild it
// by scanning the file (never for remote documents). Answers the table (possibly not ok);
// reconstructed tells whether the scan was needed.
CrossRefTable* openCrossRefTable(BaseStream* stream, bool* reconstructed);

// Opens a file by its UTF-8 path as a base stream; null when it cannot be opened.
BaseStream* openFileStream(const char* path);
