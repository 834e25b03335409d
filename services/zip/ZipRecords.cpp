// Finding and reading the records of a zip archive: signatures, the end record, central
// records and local headers. Every length read from the file is checked against what is left
// of the file before anything is allocated or skipped.
#include "services/zip/ZipArchive.h"

#include "platform/os/File.h"
#include "platform/os/TempFile.h"
#include "services/zip/ZipFileIO.h"

#include <cstring>

namespace {

// Zip fields are little-endian, so the bytes 34 12 give 0x1234. Assembling them byte by byte makes
// the result independent of the machine's byte order and of the buffer's alignment.
uint16_t get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t get32(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted by 24
    // as a plain int would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Read low byte first, 0x02014b50 is the bytes 'P', 'K', 1, 2 in the file, the same sequence
// ZipFindSignature matches one byte at a time.
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kLocalSignature = 0x04034b50;
const uint32_t kDescriptorSignature = 0x08074b50;

// Reads a name of `length` bytes when the file still holds them.
bool readName(ZipFile& file, uint16_t length, std::string& name)
{
    if (length > file.length - file.position)
        return false;
    name.assign(length, '\0');
    return length == 0 || zipRead(file, &name[0], length);
}

// Returns the first end record at or after start, passing over every other mark. The file is then
// left just behind the four signature bytes, which is where ZipReadEndRecord expects it. A
// negative start, from a file shorter than the search window, begins at 0.
int findFrom(ZipFile& file, long long start)
{
    if (!zipSeek(file, start < 0 ? 0 : start))
        return kZipNoSignature;
    while (true) {
        const int kind = ZipFindSignature(file);
        if (kind == kZipEndRecord || kind == kZipNoSignature)
            return kind;
    }
}

}  // namespace

bool zipSeek(ZipFile& file, long long position)
{
    // Keeps 0 <= position <= length. zipRead and readName subtract position from length and rely
    // on the result never being negative.
    if (position < 0 || position > file.length)
        return false;
    // Bytes in memory need only the new position; for a file the stream must move as well, and
    // position stays unchanged if that fails.
    if (!file.memory && (!file.file || !osSeekFile64(file.file, position)))
        return false;
    file.position = position;
    return true;
}

bool zipRead(ZipFile& file, void* buffer, size_t count)
{
    // A read that asks for too much is refused whole: nothing is copied and the position does not
    // move.
    if ((!file.file && !file.memory) || static_cast<long long>(count) > file.length - file.position)
        return false;
    if (file.memory) {
        if (count > 0)
            std::memcpy(buffer, file.memory + file.position, count);
        file.position += static_cast<long long>(count);
        return true;
    }
    const size_t got = fread(buffer, 1, count, file.file);
    // Advances by what really arrived, so that position stays in step with the stream even after a
    // short read.
    file.position += static_cast<long long>(got);
    return got == count;
}

int zipGetc(ZipFile& file)
{
    if ((!file.file && !file.memory) || file.position >= file.length)
        return EOF;
    // The bytes are unsigned, so 0xFF comes back as 255 and cannot be mistaken for EOF.
    if (file.memory)
        return file.memory[file.position++];
    const int c = fgetc(file.file);
    if (c != EOF)
        ++file.position;
    return c;
}

bool zipOpen(ZipFile& file, const char* path)
{
    // Overwrites the old state without closing it, so a ZipFile that is still open must go through
    // zipClose first.
    file = ZipFile();
    long long length = 0;
    if (!path || !osFileStatus(path, &length, nullptr) || osIsDirectory(path))
        return false;
    int error = 0;
    file.file = osOpenFile(path, "rb", &error);
    file.length = length;
    return file.file != nullptr;
}

bool zipOpenMemory(ZipFile& file, const void* bytes, size_t size)
{
    file = ZipFile();
    if (!bytes)
        return false;
    // The bytes are borrowed, not copied: they must outlive the ZipFile, and also the archive,
    // which keeps the same pointer.
    file.memory = static_cast<const unsigned char*>(bytes);
    file.length = static_cast<long long>(size);
    return true;
}

bool zipOpenArchive(ZipFile& file, const ZipArchive* archive)
{
    if (!archive)
        return false;
    return archive->memory ? zipOpenMemory(file, archive->memory, archive->memorySize)
                           : zipOpen(file, archive->path.c_str());
}

void zipClose(ZipFile& file)
{
    if (file.file)
        fclose(file.file);
    // The reset makes a second zipClose do nothing.
    file = ZipFile();
}

// Searches forward from the current position and, on a match, leaves the file just behind the
// mark. The budget counts turns of the loop and starts afresh with each call, so findFrom can go
// on searching after a mark it does not want.
int ZipFindSignature(ZipFile& file)
{
    int budget = kZipSearchBudget;
    while (budget-- > 0) {
        const int c = zipGetc(file);
        if (c == EOF)
            return kZipNoSignature;
        if (c == 0x60) {
            const int d = zipGetc(file);
            if (d == 0xEA)
                return kZipOtherMark;
            if (d != EOF)
                zipSeek(file, file.position - 1);
            continue;
        }
        if (c != 'P')
            continue;
        const int k = zipGetc(file);
        if (k != 'K') {
            // The byte after 'P' may itself be the 'P' of a signature: in "PPK" the second 'P' is
            // given back and starts the next turn.
            if (k != EOF)
                zipSeek(file, file.position - 1);
            continue;
        }
        const int a = zipGetc(file);
        const int b = zipGetc(file);
        if (a == EOF || b == EOF)
            return kZipNoSignature;
        if (a == 3 && b == 4)
            return kZipLocalHeader;
        if (a == 1 && b == 2)
            return kZipCentralRecord;
        if (a == 5 && b == 6)
            return kZipEndRecord;
        zipSeek(file, file.position - 2);  // the two bytes may start a signature themselves
    }
    return kZipNoSignature;
}

int ZipLocateEndRecord(ZipFile& file)
{
    // A short archive comment leaves the record in the last 30 bytes.
    if (findFrom(file, file.length - 30) == kZipEndRecord)
        return kZipEndRecord;
    return ZipScanForEndRecord(file);
}

int ZipScanForEndRecord(ZipFile& file)
{
    return findFrom(file, file.length - kZipSearchBudget);
}

// Expects the signature to be consumed already, unlike the central and local readers, which read
// and check their own.
int ZipReadEndRecord(ZipFile& file, ZipEndRecord* record)
{
    unsigned char b[18];
    if (!record || !zipRead(file, b, sizeof b))
        return 0;
    record->diskNumber = get16(b);
    record->directoryDisk = get16(b + 2);
    record->entriesOnDisk = get16(b + 4);
    record->entriesTotal = get16(b + 6);
    record->directorySize = get32(b + 8);
    record->directoryOffset = get32(b + 12);
    record->commentLength = get16(b + 16);
    return 1;
}

int ZipReadCentralRecord(ZipFile& file, ZipCentralRecord* record)
{
    unsigned char b[46];
    if (!record || !zipRead(file, b, sizeof b) || get32(b) != kCentralSignature)
        return 0;
    record->versionMadeBy = get16(b + 4);
    record->versionNeeded = get16(b + 6);
    record->flags = get16(b + 8);
    record->method = get16(b + 10);
    record->time = get16(b + 12);
    record->date = get16(b + 14);
    record->crc32 = get32(b + 16);
    record->compressedSize = get32(b + 20);
    record->uncompressedSize = get32(b + 24);
    record->nameLength = get16(b + 28);
    record->extraLength = get16(b + 30);
    record->commentLength = get16(b + 32);
    record->diskStart = get16(b + 34);
    record->internalAttributes = get16(b + 36);
    record->externalAttributes = get32(b + 38);
    record->localHeaderOffset = get32(b + 42);
    if (!readName(file, record->nameLength, record->name))
        return 0;
    // Skipping the extra field and comment puts the file at the next central record. If they reach
    // past the end, the whole record is refused.
    return zipSeek(file, file.position + record->extraLength + record->commentLength) ? 1 : 0;
}

int ZipReadLocalHeader(ZipFile& file, ZipLocalHeader* header)
{
    unsigned char b[30];
    if (!header || !zipRead(file, b, sizeof b) || get32(b) != kLocalSignature)
        return 0;
    header->versionNeeded = get16(b + 4);
    header->flags = get16(b + 6);
    header->method = get16(b + 8);
    header->time = get16(b + 10);
    header->date = get16(b + 12);
    header->crc32 = get32(b + 14);
    header->compressedSize = get32(b + 18);
    header->uncompressedSize = get32(b + 22);
    header->nameLength = get16(b + 26);
    header->extraLength = get16(b + 28);
    if (!readName(file, header->nameLength, header->name) ||
        !zipSeek(file, file.position + header->extraLength))
        return 0;
    if (header->flags & 8)
        fputs("Ouhh, some header data is after compressed file\n", stderr);
    // The descriptor can only be located through the compressed size in the header; when that is
    // 0, the header's values stay as they were read.
    if ((header->flags & 8) && header->compressedSize != 0) {
        // CRC and sizes follow the data, with or without the descriptor's own signature.
        const long long data = file.position;
        unsigned char d[16];
        if (!zipSeek(file, data + header->compressedSize) || !zipRead(file, d, 12))
            return 0;
        const unsigned char* fields = d;
        // Without a signature the 12 bytes are the CRC and the two sizes. With one, they are the
        // signature, the CRC and the compressed size, so 4 more bytes are read and the fields
        // start 4 bytes later.
        if (get32(d) == kDescriptorSignature && zipRead(file, d + 12, 4))
            fields = d + 4;
        header->crc32 = get32(fields);
        header->compressedSize = get32(fields + 4);
        header->uncompressedSize = get32(fields + 8);
        // Callers get the file at the start of the entry's data, whether or not a descriptor was
        // read.
        if (!zipSeek(file, data))
            return 0;
    }
    return 1;
}

ZipArchive* ZipNewArchive()
{
    return new ZipArchive();
}

// Needs archive->end and a file already placed at the directory. The count in the end record
// limits the attempts, not the successes: a refused record is dropped and the result is still 1,
// so the archive opens with the entries that could be read.
int ZipReadCentralDirectory(ZipFile& file, ZipArchive* archive)
{
    if (!archive || !archive->end)
        return 0;
    for (int i = 0; i < archive->end->entriesOnDisk; ++i) {
        ZipCentralRecord* record = new ZipCentralRecord();
        if (ZipReadCentralRecord(file, record)) {
            archive->entries.push_back(record);
            continue;
        }
        delete record;
        fputs("Error when reading cdrs\n", stderr);
        if (file.position >= file.length)
            break;  // nothing further can be read
    }
    return 1;
}

namespace {

// Reads the end record and the central directory of an opened archive; closes it.
int readDirectory(ZipFile& file, ZipArchive* archive)
{
    int result = 0;
    ZipEndRecord* end = new ZipEndRecord();
    // The order matters: the search places the file for the record reader, whose offset then
    // places it for the directory. The strict comparison refuses an offset equal to the length,
    // which zipSeek alone would accept.
    if (ZipLocateEndRecord(file) == kZipEndRecord && ZipReadEndRecord(file, end) &&
        end->directoryOffset < file.length && zipSeek(file, end->directoryOffset)) {
        delete archive->end;
        archive->end = end;
        // The archive owns the record now; clearing the pointer keeps the delete below from
        // freeing it.
        end = nullptr;
        ZipReadCentralDirectory(file, archive);
        archive->ready = true;
        result = 1;
    }
    delete end;
    zipClose(file);
    return result;
}

}  // namespace

int ZipOpenArchive(const char* path, ZipArchive* archive)
{
    if (!archive)
        return 0;
    ZipFile file;
    if (!zipOpen(file, path))
        return 0;
    // zipOpen has refused a null path by now. Clearing memory makes zipOpenArchive reopen by path
    // later.
    archive->path = path;
    archive->memory = nullptr;
    archive->memorySize = 0;
    return readDirectory(file, archive);
}

int ZipOpenArchiveMemory(const void* bytes, size_t size, ZipArchive* archive)
{
    if (!archive)
        return 0;
    ZipFile file;
    if (!zipOpenMemory(file, bytes, size))
        return 0;
    archive->path.clear();
    archive->memory = file.memory;
    archive->memorySize = size;
    return readDirectory(file, archive);
}

// Frees the entries and the end record along with the archive; bytes given to ZipOpenArchiveMemory
// stay with the caller.
void ZipFreeArchive(ZipArchive* archive)
{
    if (!archive)
        return;
    for (ZipCentralRecord* record : archive->entries)
        delete record;
    delete archive->end;
    delete archive;
}
