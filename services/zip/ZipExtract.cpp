// Extracting the entries of an open archive into a folder.
#include "services/zip/ZipArchive.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "platform/os/File.h"
#include "platform/os/FileName.h"
#include "platform/os/LocalTime.h"
#include "platform/os/Process.h"
#include "services/zip/ZipFileIO.h"

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Data passes through in pieces of these sizes, so memory use does not grow with the size an entry
// declares.
const size_t kInputPiece = 65536;
const size_t kOutputPiece = 32768;

void report(ZipArchive* archive, int kind, long long number, const char* text)
{
    if (archive && archive->hook)
        archive->hook(archive->hookData, kind, number, text);
}

// Returns 0 so that callers can report and fail in one statement. The number is 0 except for a
// failure after the data step began, which passes the entry's method.
int fail(ZipArchive* archive, const char* why, long long number = 0)
{
    report(archive, 4, number, why);
    return 0;
}

// UTF-16 units of the path as the file system will see it; capacity + 1 when longer.
int wideLength(const std::string& path, int capacity)
{
    // A path that does not fit yields capacity + 1: with a limit of 259 the answer is 260, which
    // the caller's comparison refuses.
    std::vector<wchar_t> buffer(static_cast<size_t>(capacity) + 2);
    bool complete = false;
    const int n = decodeUtf8FileName(path.c_str(), buffer.data(), capacity + 1, &complete);
    return complete ? n : capacity + 1;
}

// A name for the data while it is written, beside the target folder's entries and unique per
// process and call, so that two extractions into one folder never share it.
std::string asideName(const char* targetFolder)
{
    // Atomic, so threads extracting at the same time draw different numbers. The first call in
    // process 812 for folder "out" gives "out/.kvzip-812-0.part".
    static std::atomic<unsigned> counter{0};
    return std::string(targetFolder) + "/.kvzip-" + std::to_string(osProcessId()) + "-" +
           std::to_string(counter.fetch_add(1)) + ".part";
}

// Copies size bytes from the current position and sets *crc only on success. For size 0 nothing is
// read and the CRC is 0, which is also the CRC-32 of empty data.
bool copyStored(ZipFile& file, uint32_t size, FILE* out, uint32_t* crc)
{
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kInputPiece]);
    uLong sum = crc32(0L, Z_NULL, 0);
    for (uint32_t left = size; left > 0;) {
        // 70000 bytes go as 65536 and then 4464. A short read or write ends the copy as a failure.
        const size_t n = left < kInputPiece ? left : kInputPiece;
        if (!zipRead(file, buffer.get(), n) || fwrite(buffer.get(), 1, n, out) != n)
            return false;
        sum = crc32(sum, buffer.get(), static_cast<uInt>(n));
        left -= static_cast<uint32_t>(n);
    }
    *crc = static_cast<uint32_t>(sum);
    return true;
}

}  // namespace

// The tests run in an order that matters at the start: the empty name is refused before name[0] is
// looked at.
const char* ZipUnsafeNameReason(const std::string& name)
{
    if (name.empty())
        return "an empty name";
    // The path is later passed on as a C string, which would end at the NUL, so the name checked
    // here and the one written would differ.
    if (name.find('\0') != std::string::npos)
        return "a NUL byte in the name";
    if (name.find('\\') != std::string::npos)
        return "a backslash in the name";
    if (name[0] == '/')
        return "an absolute name";
    if (name.find(':') != std::string::npos)
        return "a drive or stream name";
    size_t start = 0;
    // With <= the empty part after a final "/" is looked at too: "a/" gives "a" and "", and then
    // start is 3 and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        // Only parts made wholly of dots and blanks, two or more characters long, are refused:
        // "a/../b" fails at its second part, while "x..y", a single "." and an empty part pass.
        const std::string part = name.substr(start, end - start);
        // Windows drops trailing dots and blanks of a name, so "..." or ".. " would act as "..".
        if (part.size() >= 2 && part.find_first_not_of(". ") == std::string::npos)
            return "a name that leaves the target folder";
        start = end + 1;
    }
    return nullptr;
}

// Date 0x5A21 splits into 45, 1 and 1, which is 1 January 2025; time 0x6B2F splits into 13, 25 and
// 15, which is 13:25:30.
bool ZipDosTimeToUtc(uint16_t date, uint16_t time, int64_t* seconds)
{
    struct tm local = {};
    // DOS years count from 1980 and tm_year from 1900, hence the 80. Months count from 1 in DOS
    // and from 0 in struct tm.
    local.tm_year = ((date >> 9) & 0x7f) + 80;
    local.tm_mon = ((date >> 5) & 0x0f) - 1;
    local.tm_mday = date & 0x1f;
    local.tm_hour = (time >> 11) & 0x1f;
    local.tm_min = (time >> 5) & 0x3f;
    // Seconds are stored halved, so stamps are even.
    local.tm_sec = (time & 0x1f) * 2;
    // A negative value is the C library's mark for daylight saving time not being known.
    local.tm_isdst = -1;
    return osLocalToUtc(&local, seconds);
}

void MakeDirectoryPath(const char* path)
{
    if (!path)
        return;
    const std::string copy(path);
    // Starts at 1 so that a leading "/" does not ask for an empty folder name. "out/a/b.txt" makes
    // "out" and "out/a"; with a final "/" the last folder is made as well.
    for (size_t i = 1; i < copy.size(); ++i) {
        if (copy[i] == '/')
            osMakeDirectory(copy.substr(0, i).c_str());
    }
}

int ZipInflate(ZipFile& file, uint32_t compressedSize, uint32_t expectedSize, FILE* out, uint32_t* crc)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // Negative window bits select raw deflate: zip entries carry no zlib header or checksum, and a
    // positive value would make zlib expect them.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return Z_MEM_ERROR;
    std::unique_ptr<unsigned char[]> input(new unsigned char[kInputPiece]);
    std::unique_ptr<unsigned char[]> output(new unsigned char[kOutputPiece]);
    uLong sum = crc32(0L, Z_NULL, 0);
    uint32_t left = compressedSize;
    // 64 bits wide, so that adding a piece to a size near 4 GB cannot wrap and slip past the limit
    // below.
    unsigned long long written = 0;
    int ret = Z_OK;
    while (true) {
        // Refills only when zlib has used up the piece before, since next_in still points into the
        // buffer until then. The loop is left by break and not by return, so inflateEnd is
        // reached.
        if (zs.avail_in == 0 && left > 0) {
            const size_t n = left < kInputPiece ? left : kInputPiece;
            if (!zipRead(file, input.get(), n)) {
                ret = Z_ERRNO;
                break;
            }
            left -= static_cast<uint32_t>(n);
            zs.next_in = input.get();
            zs.avail_in = static_cast<uInt>(n);
        }
        zs.next_out = output.get();
        zs.avail_out = static_cast<uInt>(kOutputPiece);
        ret = inflate(&zs, Z_SYNC_FLUSH);
        const size_t produced = kOutputPiece - zs.avail_out;
        if (produced > 0) {
            // Tested before writing, so out never receives more than declared: with 33000
            // expected, a first piece of 32768 leaves room for 232 bytes, and a larger second
            // piece is an error.
            if (written + produced > expectedSize) {
                ret = Z_DATA_ERROR;  // more than the entry declares
                break;
            }
            if (fwrite(output.get(), 1, produced, out) != produced) {
                ret = Z_ERRNO;
                break;
            }
            sum = crc32(sum, output.get(), static_cast<uInt>(produced));
            written += produced;
        }
        if (ret == Z_STREAM_END)
            break;
        if (ret == Z_BUF_ERROR) {
            // No progress was possible: the input ended before the deflate stream did.
            if (zs.avail_in == 0 && left == 0) {
                ret = Z_DATA_ERROR;
                break;
            }
            // Input is waiting but nothing came out; going round again would change nothing and
            // the loop would not end.
            if (produced == 0 && zs.avail_in > 0) {
                ret = Z_DATA_ERROR;
                break;
            }
            // This error is not final while there is more to read or output was produced: the next
            // round offers new input or an empty output buffer.
            continue;
        }
        if (ret != Z_OK)
            break;
    }
    inflateEnd(&zs);
    if (ret != Z_STREAM_END)
        return ret == Z_OK ? Z_DATA_ERROR : ret;
    // A stream that ends properly but short of the declared size is refused too.
    if (written != expectedSize)
        return Z_DATA_ERROR;
    *crc = static_cast<uint32_t>(sum);
    return Z_OK;
}

// Sizes, method and CRC come from the central record; the local header is read to get to the data,
// as its own CRC and sizes may be left to a data descriptor. On failure part of the data may
// already be in out, so the caller has to discard it.
int ZipExtractEntryData(const ZipCentralRecord* entry, ZipFile& file, FILE* out, const char** why)
{
    const char* reason = nullptr;
    ZipLocalHeader header;
    uint32_t crc = 0;
    if (!zipSeek(file, entry->localHeaderOffset) || !ZipReadLocalHeader(file, &header)) {
        reason = "the local header cannot be read";
    } else if (static_cast<long long>(entry->compressedSize) > file.length - file.position) {
        reason = "the data reaches beyond the end of the archive";
    } else if (entry->method == 0) {
        if (entry->compressedSize != entry->uncompressedSize)
            reason = "the stored sizes differ";
        else if (!copyStored(file, entry->compressedSize, out, &crc))
            reason = "the stored data cannot be copied";
    } else if (entry->method == 8) {
        // Even an empty deflate stream takes up some bytes, so a compressed size of 0 is treated
        // as damaged.
        const int z = entry->compressedSize == 0
                          ? Z_DATA_ERROR
                          : ZipInflate(file, entry->compressedSize, entry->uncompressedSize, out, &crc);
        if (z == Z_ERRNO)
            reason = "the data cannot be read or written";
        else if (z != Z_OK)
            reason = "the deflate data is damaged or truncated";
    } else {
        reason = "the compression method is not supported";
    }
    // Compared only when no reason was found, because crc is set only by a copy or an inflate that
    // succeeded.
    if (!reason && crc != entry->crc32)
        reason = "the CRC-32 does not match";
    if (why)
        *why = reason;
    return reason ? 0 : 1;
}

// Refuses unsuitable names before the file system is touched, then skips what is already in place,
// and only then writes. Each failure after the aside file was opened runs through the clean-up at
// the end.
int ZipExtractEntryToFile(const ZipCentralRecord* entry, ZipFile& file, const char* targetFolder,
                          ZipArchive* archive)
{
    if (!entry || entry->name.empty() || !targetFolder || (!file.file && !file.memory))
        return fail(archive, "no entry name, folder or archive");
    if (const char* why = ZipUnsafeNameReason(entry->name))
        return fail(archive, why);
    const std::string path = std::string(targetFolder) + "/" + entry->name;
    if (wideLength(path, kZipMaxPathChars) > kZipMaxPathChars)
        return fail(archive, "the name is too long");
    // back() needs a name that is not empty, which the first test ensures. A folder entry has no
    // data and counts as a success even if the folder could not be made.
    if (entry->name.back() == '/') {
        MakeDirectoryPath(path.c_str());
        return 1;
    }

    int64_t stamp = 0;
    const bool stamped = ZipDosTimeToUtc(entry->date, entry->time, &stamp);
    long long size = -1;
    int64_t modified = 0;
    // Checked before any folder is made: a start-up that finds every file in place asks the
    // file system nothing more than their status.
    if (stamped && osFileStatus(path.c_str(), &size, &modified) && !osIsDirectory(path.c_str()) &&
        modified == stamp && size == entry->uncompressedSize)
        return 1;  // already extracted: left untouched
    // Also makes the target folder itself, since path has a "/" after it. The aside file lies in
    // that folder, so this has to come before it is opened.
    MakeDirectoryPath(path.c_str());

    // The data goes aside first: a failure never destroys a file that was there.
    const std::string aside = asideName(targetFolder);
    int error = 0;
    // Never written through something left under that name (a link is removed, not followed).
    osDeleteFile(aside.c_str(), &error);
    FILE* out = osOpenFile(aside.c_str(), "wb", &error);
    if (!out)
        return fail(archive, "the file cannot be created");
    const char* why = nullptr;
    int ok = ZipExtractEntryData(entry, file, out, &why);
    // Buffered data may reach the disk only here, so a full disk can first show in fclose. It
    // stands first in the condition so that the file is closed after a failure as well.
    if (fclose(out) != 0 && ok) {
        ok = 0;
        why = "the file cannot be written";
    }
    // Set before the file is put in place, so it appears with the stamp the next run compares. If
    // setting it fails, the entry still counts as extracted and is merely written again next time.
    if (ok && stamped)
        osSetFileModified(aside.c_str(), stamp);
    if (ok && !osReplaceFile(aside.c_str(), path.c_str())) {
        ok = 0;
        why = "the file cannot be put in place";
    }
    // Removes the aside file, while whatever stood at path stays as it was.
    if (!ok) {
        osDeleteFile(aside.c_str(), &error);
        return fail(archive, why, entry->method);
    }
    return 1;
}

// A failed entry is counted and the walk goes on. The hook sees kind 0 once, then 1, 2 and 3 for
// each entry, with 4 after them if it failed.
int ZipExtractAll(const char* targetFolder, ZipArchive* archive)
{
    ZipFile file;
    if (!archive || !zipOpenArchive(file, archive))
        return 0;
    report(archive, 0, static_cast<long long>(archive->entries.size()), nullptr);
    int failed = 0;
    for (size_t i = 0; i < archive->entries.size(); ++i) {
        const ZipCentralRecord* entry = archive->entries[i];
        report(archive, 1, static_cast<long long>(i), nullptr);
        report(archive, 2, 0, entry->name.c_str());
        report(archive, 3, entry->uncompressedSize, nullptr);
        if (!ZipExtractEntryToFile(entry, file, targetFolder, archive))
            ++failed;
    }
    zipClose(file);
    // 3 failures give -3 and none gives 1, also for an archive without entries, so 0 is left to
    // mean that the archive could not be reopened.
    return failed ? -failed : 1;
}

namespace {

// Opens the archive with `open` and extracts it: 0, -12 or -24 as UnzipArchive answers.
template <typename Open>
int unzipWith(Open open, const char* targetFolder, ZipProgressHook hook, void* hookData)
{
    // Owned by this function and freed on both ways out.
    ZipArchive* archive = ZipNewArchive();
    archive->hook = hook;
    archive->hookData = hookData;
    if (!open(archive)) {
        ZipFreeArchive(archive);
        return -12;
    }
    const int result = ZipExtractAll(targetFolder, archive);
    ZipFreeArchive(archive);
    // Only 0 turns into -24. A negative count of failed entries still answers 0, so a caller
    // learns of those through the hook alone.
    return result == 0 ? -24 : 0;
}

}  // namespace

int UnzipArchive(const char* archivePath, const char* targetFolder, ZipProgressHook hook, void* hookData)
{
    // The lambda may capture by reference because it is called before this function returns.
    return unzipWith([&](ZipArchive* archive) { return ZipOpenArchive(archivePath, archive); }, targetFolder,
                     hook, hookData);
}

int UnzipMemory(const void* bytes, size_t size, const char* targetFolder, ZipProgressHook hook,
                void* hookData)
{
    return unzipWith([&](ZipArchive* archive) { return ZipOpenArchiveMemory(bytes, size, archive); },
                     targetFolder, hook, hookData);
}

int UnzipMemory(const void* bytes, size_t size, const wchar_t* targetFolder)
{
    // Null arguments get the same answer as an archive that cannot be read, before any conversion
    // is tried.
    if (!bytes || !targetFolder)
        return -12;
    // Owns the converted path until the extraction that reads folder->data has returned.
    std::unique_ptr<ByteString> folder(wideToUtf8(targetFolder));
    return UnzipMemory(bytes, size, folder->data);
}

int UnzipArchive(const wchar_t* archivePath, const wchar_t* targetFolder)
{
    if (!archivePath || !targetFolder)
        return -12;
    // Both converted paths live until the call below has returned; it leaves the hook at its
    // default of null.
    std::unique_ptr<ByteString> archive(wideToUtf8(archivePath));
    std::unique_ptr<ByteString> folder(wideToUtf8(targetFolder));
    return UnzipArchive(archive->data, folder->data);
}
