// An archive written by the test itself, so that the reader is checked in both builds: UTF-8
// names (a Korean folder and file), a folder entry, stored data, file times, and that a second
// extraction leaves the file alone.
#include "services/zip/ZipArchive.h"

#include "platform/os/File.h"
#include "tests/support/TestTempDir.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Low byte first, the mirror of the reader's get16. Through put32, 0x04034b50 becomes the bytes 50
// 4B 03 04.
void put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 255);
    out += static_cast<char>((v >> 8) & 255);
}

void put32(std::string& out, unsigned long v)
{
    put16(out, v & 0xffff);
    put16(out, (v >> 16) & 0xffff);
}

// A name ending in '/' with empty data stands for a folder.
struct Entry
{
    std::string name;
    std::string data;
};

// Stored entries dated 2022-03-04 05:06:08 (local time).
std::string StoredArchive(const std::vector<Entry>& entries)
{
    // DOS time holds hours, minutes and half seconds, so 8 seconds are stored as 4; the date
    // counts years from 1980, here 42. The results are 10436 and 21604.
    const unsigned time = (5 << 11) | (6 << 5) | 4, date = ((2022 - 1980) << 9) | (3 << 5) | 4;
    std::string out, directory;
    for (const Entry& e : entries) {
        const unsigned long crc =
            crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        // Taken before the header is appended, so it points at the header's signature. With the
        // three entries of the test below the offsets are 0, 37 and 89.
        const unsigned long offset = static_cast<unsigned long>(out.size());
        put32(out, 0x04034b50);
        put16(out, 10);
        put16(out, 0x800);  // UTF-8 names
        put16(out, 0);
        put16(out, time);
        put16(out, date);
        put32(out, crc);
        // Stored data is not compressed, so both sizes are the same.
        put32(out, static_cast<unsigned long>(e.data.size()));
        put32(out, static_cast<unsigned long>(e.data.size()));
        // The length counts bytes, not characters: the Korean path below has 17 bytes.
        put16(out, static_cast<unsigned>(e.name.size()));
        put16(out, 0);
        out += e.name + e.data;
        // The central records are collected apart because they must follow the data of all entries
        // in one run.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 10);
        put16(directory, 0x800);
        put16(directory, 0);
        put16(directory, time);
        put16(directory, date);
        put32(directory, crc);
        put32(directory, static_cast<unsigned long>(e.data.size()));
        put32(directory, static_cast<unsigned long>(e.data.size()));
        put16(directory, static_cast<unsigned>(e.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += e.name;
    }
    const unsigned long at = static_cast<unsigned long>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(entries.size()));
    put16(out, static_cast<unsigned>(entries.size()));
    put32(out, static_cast<unsigned long>(directory.size()));
    put32(out, at);
    // With no archive comment, the end record is the last 22 bytes and the reader's first, narrow
    // search finds it.
    put16(out, 0);
    return out;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so the test
// checks empty.txt through osFileStatus instead.
std::string ReadFile(const std::string& path)
{
    int error = 0;
    FILE* f = osOpenFile(path.c_str(), "rb", &error);
    std::string bytes;
    if (!f)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

}  // namespace

TEST(ZipBuiltHere, ExtractsUtf8NamesWithTheirTimes)
{
    TestTempDir dir;
    const std::string folder = "\xEC\x9E\x90\xEB\xA3\x8C/";            // Korean folder name
    const std::string file = folder + "\xED\x95\x9C\xEA\xB8\x80.txt";  // Korean file name
    const std::string archive =
        dir.write("built.zip", StoredArchive({{folder, ""}, {file, "hello"}, {"empty.txt", ""}}));
    const std::string target = dir.path("out");
    ASSERT_TRUE(osMakeDirectory(target.c_str()));
    ASSERT_EQ(UnzipArchive(archive.c_str(), target.c_str()), 0);

    const std::string extracted = target + "/" + file;
    EXPECT_TRUE(osIsDirectory((target + "/" + folder.substr(0, folder.size() - 1)).c_str()));
    EXPECT_EQ(ReadFile(extracted), "hello");
    long long size = -1;
    int64_t modified = 0, expected = 0;
    ASSERT_TRUE(osFileStatus(extracted.c_str(), &size, &modified));
    // The expected time comes from the same date and time fields as in StoredArchive, converted by
    // the library, so no UTC value is tied to one time zone.
    ASSERT_TRUE(ZipDosTimeToUtc(((2022 - 1980) << 9) | (3 << 5) | 4, (5 << 11) | (6 << 5) | 4, &expected));
    EXPECT_EQ(modified, expected);
    EXPECT_TRUE(osFileStatus((target + "/empty.txt").c_str(), &size, nullptr));
    // size still held the result for the other file, so 0 has to come from the call above.
    EXPECT_EQ(size, 0);

    // Again: the file has the entry's time and size, so it is left as it is (a marker
    // written into it at the same length stays).
    {
        int error = 0;
        // "r+b" overwrites in place without truncating, and "HELLO" is as long as "hello", so the
        // size stays 5.
        FILE* f = osOpenFile(extracted.c_str(), "r+b", &error);
        ASSERT_NE(f, nullptr);
        fputs("HELLO", f);
        fclose(f);
        // Writing the marker changed the modification time. It is put back after fclose, since the
        // buffered bytes may reach the file only then; otherwise the file would no longer match
        // its entry.
        ASSERT_TRUE(osSetFileModified(extracted.c_str(), expected));
    }
    ASSERT_EQ(UnzipArchive(archive.c_str(), target.c_str()), 0);
    // Lower-case text here would mean that the second extraction had written the file again.
    EXPECT_EQ(ReadFile(extracted), "HELLO");
}
