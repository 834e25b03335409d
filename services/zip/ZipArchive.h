// A small reader of zip archives that extracts every entry of an archive into a folder:
// the packaged resource archive at start-up and zip-packaged media clips. Entries may be
// stored or deflated. Paths are UTF-8; the file system sees them through platform/os.
//
// Archives are untrusted: an entry whose name would leave the target folder ("..", an
// absolute or drive path, a backslash, a colon) or whose joined path is too long is refused,
// sizes are checked against the file before anything is read, data is inflated in pieces up
// to the size the entry declares, and a file is written aside and put in place only when its
// data was complete and its CRC-32 matched, so a broken entry never destroys what was there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ZipEndRecord
{
    uint16_t diskNumber = 0;
    uint16_t directoryDisk = 0;
    uint16_t entriesOnDisk = 0;  // the count that is read
    uint16_t entriesTotal = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;  // where reading starts
    uint16_t commentLength = 0;
};

struct ZipCentralRecord
{
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint16_t time = 0;    // DOS time and date, local time
    uint16_t date = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;
    std::string name;
};

struct ZipLocalHeader
{
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;  // bit 3: CRC and sizes follow the data in a data descriptor
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    std::string name;
};

// What extraction reports: kind 0 with the number of entries, 1 with an entry's index, 2 with
// its name (text), 3 with its uncompressed size, 4 with the reason an entry failed (text).
typedef void (*ZipProgressHook)(void* user, int kind, long long number, const char* text);

// An open archive with its length and the reader's position: a file, or bytes in memory (the
// program's own resource pack, read where it lies).
struct ZipFile
{
    FILE* file = nullptr;
    const unsigned char* memory = nullptr;
    long long length = 0;
    long long position = 0;
};

struct ZipArchive
{
    std::string path;
    // An archive in memory instead of at path: the bytes stay the caller's and must outlive it.
    const unsigned char* memory = nullptr;
    size_t memorySize = 0;
    std::vector<ZipCentralRecord*> entries;  // in directory order
    ZipEndRecord* end = nullptr;
    bool ready = false;
    ZipProgressHook hook = nullptr;
    void* hookData = nullptr;
};

// Signature kinds of ZipFindSignature.
enum {
    kZipNoSignature = 0,
    kZipLocalHeader = 1,
    kZipCentralRecord = 2,
    kZipEndRecord = 3,
    kZipOtherMark = 4
};
// Bytes that one signature search looks through.
constexpr int kZipSearchBudget = 1000;
// The longest joined path (target folder, "/", entry name) in UTF-16 units that extraction
// writes; longer names are refused, never cut.
constexpr int kZipMaxPathChars = 259;

// The archive at a UTF-8 path extracted into a UTF-8 folder: 0 when it was opened and walked
// (failed entries are skipped), -12 when it or its directory cannot be read, -24 when it
// cannot be reopened for extraction.
int UnzipArchive(const char* archivePath, const char* targetFolder, ZipProgressHook hook = nullptr,
                 void* hookData = nullptr);

// The same for UTF-16 paths, with no progress hook.
int UnzipArchive(const wchar_t* archivePath, const wchar_t* targetFolder);

// The same for an archive held in memory: nothing but the entries is written.
int UnzipMemory(const void* bytes, size_t size, const char* targetFolder, ZipProgressHook hook = nullptr,
                void* hookData = nullptr);
int UnzipMemory(const void* bytes, size_t size, const wchar_t* targetFolder);

ZipArchive* ZipNewArchive();
// Reads the end record and the central directory. 1, or 0 when the file cannot be opened,
// has no end record or its directory cannot be reached.
int ZipOpenArchive(const char* path, ZipArchive* archive);
// The same for an archive in memory; the archive keeps pointing at the bytes.
int ZipOpenArchiveMemory(const void* bytes, size_t size, ZipArchive* archive);
// Reads as many central records as the end record counts; unreadable ones are dropped.
int ZipReadCentralDirectory(ZipFile& file, ZipArchive* archive);
void ZipFreeArchive(ZipArchive* archive);
// 1 when every entry was extracted (or was already there), else minus the failed entries;
// 0 when the archive cannot be reopened.
int ZipExtractAll(const char* targetFolder, ZipArchive* archive);
// 1 on success or when nothing had to be done, 0 on failure (reason through the hook).
int ZipExtractEntryToFile(const ZipCentralRecord* entry, ZipFile& file, const char* targetFolder,
                          ZipArchive* archive);
// Writes the entry's bytes to out: stored data copied, deflated data inflated. 1 on success;
// on failure 0 with the reason in *why.
int ZipExtractEntryData(const ZipCentralRecord* entry, ZipFile& file, FILE* out, const char** why);
// Inflates compressedSize bytes of raw deflate data from the file's current position into out
// in pieces, stopping with an error when the output would exceed expectedSize or the input
// ends before the deflate stream does. 0 on success, else a zlib error code (Z_DATA_ERROR for
// a truncated or overlong stream). crc receives the CRC-32 of what was written.
int ZipInflate(ZipFile& file, uint32_t compressedSize, uint32_t expectedSize, FILE* out, uint32_t* crc);

int ZipFindSignature(ZipFile& file);
int ZipLocateEndRecord(ZipFile& file);
int ZipScanForEndRecord(ZipFile& file);
int ZipReadEndRecord(ZipFile& file, ZipEndRecord* record);
int ZipReadCentralRecord(ZipFile& file, ZipCentralRecord* record);
int ZipReadLocalHeader(ZipFile& file, ZipLocalHeader* header);

// Creates the folder of every prefix of the path that ends before a "/" (failures, such as
// an existing folder, are ignored).
void MakeDirectoryPath(const char* path);
// Why an entry name may not be written below a target folder, or null when it may.
const char* ZipUnsafeNameReason(const std::string& name);
// The entry's DOS date and time, taken as local time, in seconds since 1970 (UTC).
bool ZipDosTimeToUtc(uint16_t date, uint16_t time, int64_t* seconds);
