#include "services/zip/ZipArchive.h"

#include "tests/support/RunCommand.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestTempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What extraction reported: the failure reasons and their numbers.
struct Report
{
    std::vector<std::string> reasons;
    std::vector<long long> numbers;
    static void hook(void* user, int kind, long long number, const char* text)
    {
        if (kind != 4)
            return;
        Report* r = static_cast<Report*>(user);
        r->reasons.push_back(text ? text : "");
        r->numbers.push_back(number);
    }
};

// Every folder and file below root: the relative path, the bytes of files ("/" for folders)
// and their last-write time.
struct Tree
{
    std::map<std::string, std::string> bytes;
    std::map<std::string, long long> times;
};

Tree readTree(const std::string& root)
{
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (e.is_directory()) {
            tree.bytes[rel] = "/";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        tree.bytes[rel] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        struct stat st;
        stat(e.path().c_str(), &st);
        tree.times[rel] = st.st_mtime;
    }
    return tree;
}

// The inode change time of every file: any write, rename or time change moves it.
std::map<std::string, long long> changeTimes(const std::string& root)
{
    std::map<std::string, long long> times;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st;
        lstat(e.path().c_str(), &st);
        times[e.path().string()] = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    }
    return times;
}

class ZipArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
    }

    // An archive made by the fixture script.
    std::string make(const std::string& kind)
    {
        const std::string out = dir.path(kind + ".zip");
        const std::string script = std::string(kaviroTestSourceDir()) + "/services/zip/tests/make_zips.py";
        EXPECT_TRUE(runCommand("python3 " + shellQuote(script) + " " + kind + " " + shellQuote(out)));
        return out;
    }

    // Extracts with the reader into a new folder, from the archive file or from its bytes read
    // into memory; the folder.
    std::string extract(const std::string& archive, const std::string& name, Report* report = nullptr,
                        int* result = nullptr, bool fromMemory = false)
    {
        const std::string target = dir.path(name);
        fs::create_directories(target);
        int r = 0;
        if (fromMemory) {
            const std::string bytes = readFile(archive);
            r = UnzipMemory(bytes.data(), bytes.size(), target.c_str(), report ? Report::hook : nullptr,
                            report);
        } else {
            r = UnzipArchive(archive.c_str(), target.c_str(), report ? Report::hook : nullptr, report);
        }
        if (result)
            *result = r;
        return target;
    }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TestTempDir dir;
};

}  // namespace

// Archives from Python's zipfile (stored, deflated, folders, a comment, data descriptors) and
// from zip (a tree with an empty file, and an entry read from a pipe) extract like unzip:
// the same folders, bytes and file times.
TEST_F(ZipArchiveTest, ExtractsLikeUnzipPeer)
{
    if (!haveTool("unzip") || !haveTool("zip"))
        GTEST_SKIP() << "zip or unzip is not installed";
    const std::string source = dir.path("src");
    fs::create_directories(source + "/sub/inner");
    std::ofstream(source + "/a.txt") << std::string(20000, 'a') << "end";
    std::ofstream(source + "/sub/empty.dat");
    std::ofstream(source + "/sub/inner/bin.dat", std::ios::binary) << std::string("\0\1\2\3\xff", 5);
    const std::string zipMade = dir.path("zipmade.zip");
    ASSERT_TRUE(runCommand("cd " + shellQuote(source) + " && zip -q -r " + shellQuote(zipMade) +
                           " . && printf 'piped data' | zip -q " + shellQuote(zipMade) + " -"));

    for (const std::string& archive : {make("mixed"), make("streamed"), zipMade})
        for (bool fromMemory : {false, true}) {
            const std::string name = fs::path(archive).stem().string() + (fromMemory ? "-memory" : "");
            Report report;
            int result = 1;
            const std::string ours = extract(archive, name + "-ours", &report, &result, fromMemory);
            EXPECT_EQ(result, 0) << name;
            EXPECT_TRUE(report.reasons.empty()) << name << ": " << report.reasons[0];
            const std::string theirs = dir.path(name + "-unzip");
            ASSERT_TRUE(runCommand("unzip -q -o " + shellQuote(archive) + " -d " + shellQuote(theirs)));
            const Tree a = readTree(ours), b = readTree(theirs);
            EXPECT_EQ(a.bytes, b.bytes) << name;
            // The times are the entries' DOS times (two-second steps); unzip prefers zip's
            // extended timestamp field where there is one, which keeps the odd second.
            ASSERT_EQ(a.times.size(), b.times.size()) << name;
            for (const auto& t : a.times)
                EXPECT_LE(std::abs(t.second - b.times.at(t.first)), 1) << name << ": " << t.first;
            EXPECT_GE(a.bytes.size(), 3u) << name;
        }
}

TEST_F(ZipArchiveTest, ReExtractionTouchesNothing)
{
    const std::string archive = make("mixed");
    const std::string target = extract(archive, "out");
    const auto before = changeTimes(target);
    ASSERT_EQ(before.size(), 8u);  // 3 folders, 5 files
    int result = 1;
    Report report;
    for (bool fromMemory : {false, true}) {
        extract(archive, "out", &report, &result, fromMemory);
        EXPECT_EQ(result, 0) << fromMemory;
        EXPECT_TRUE(report.reasons.empty()) << fromMemory;
        EXPECT_EQ(changeTimes(target), before) << fromMemory;
    }

    // A file that differs in size is written again, in place of the old one.
    std::ofstream(target + "/stored.bin") << "changed";
    extract(archive, "out");
    EXPECT_EQ(fs::file_size(target + "/stored.bin"), 10240u);
    EXPECT_EQ(fs::file_size(target + "/empty.txt"), 0u);  // an empty stored file is extracted
}

// Entries that fail are refused with a reason; the others are extracted, and nothing is
// written outside the target folder.
TEST_F(ZipArchiveTest, BrokenAndHostileEntriesFailAlone)
{
    struct Case
    {
        const char* kind;
        std::vector<std::string> reasons;
        const char* survivor;
    } cases[] = {
        {"bzip2", {"the compression method is not supported"}, "two.txt"},
        {"truncated", {"the deflate data is damaged or truncated"}, "whole.txt"},
        {"badcrc", {"the CRC-32 does not match"}, "fine.txt"},
        {"huge", {"the data reaches beyond the end of the archive"}, "fine.txt"},
        {"longname", {"the name is too long"}, "short.txt"},
        {"hostile",
         {"a name that leaves the target folder", "a name that leaves the target folder", "an absolute name",
          "a drive or stream name", "a backslash in the name", "a name that leaves the target folder",
          "a drive or stream name"},
         "good.txt"},
    };
    for (const Case& c : cases)
        for (bool fromMemory : {false, true}) {
            const std::string archive = make(c.kind);
            const std::string bytes = readFile(archive);
            const std::string box = dir.path(std::string(c.kind) + (fromMemory ? "-memory" : "") + "-box");
            const std::string target = box + "/target";
            fs::create_directories(target);
            Report report;
            ZipArchive* zip = ZipNewArchive();
            zip->hook = Report::hook;
            zip->hookData = &report;
            ASSERT_EQ(fromMemory ? ZipOpenArchiveMemory(bytes.data(), bytes.size(), zip)
                                 : ZipOpenArchive(archive.c_str(), zip),
                      1)
                << c.kind;
            EXPECT_EQ(ZipExtractAll(target.c_str(), zip), -static_cast<int>(c.reasons.size())) << c.kind;
            ZipFreeArchive(zip);
            EXPECT_EQ(report.reasons, c.reasons) << c.kind;
            EXPECT_TRUE(fs::exists(target + "/" + c.survivor)) << c.kind;
            // Only the survivor (and the folders of other good entries): no aside files, nothing
            // beside the target.
            const Tree all = readTree(box);
            for (const auto& entry : all.bytes)
                EXPECT_EQ(entry.first.rfind("target", 0), 0u) << c.kind << ": " << entry.first;
            for (const auto& entry : readTree(target).bytes)
                EXPECT_EQ(entry.first.find(".kvzip"), std::string::npos) << c.kind;
        }
    Report bz;
    extract(make("bzip2"), "bz", &bz);
    ASSERT_EQ(bz.numbers.size(), 1u);
    EXPECT_EQ(bz.numbers[0], 12);  // the method is reported
}

TEST_F(ZipArchiveTest, AFailedEntryLeavesTheOldFile)
{
    const std::string target = dir.path("keep");
    fs::create_directories(target);
    std::ofstream(target + "/cut.txt") << "previous version";
    int result = 0;
    extract(make("truncated"), "keep", nullptr, &result);
    EXPECT_EQ(result, 0);
    std::ifstream in(target + "/cut.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "previous version");
}

TEST_F(ZipArchiveTest, EndRecordSearch)
{
    // The 200-byte comment is found by the wider scan; more than 1000 bytes after the archive
    // hide its end record.
    ZipArchive* zip = ZipNewArchive();
    ASSERT_EQ(ZipOpenArchive(make("mixed").c_str(), zip), 1);
    EXPECT_EQ(zip->entries.size(), 6u);
    EXPECT_EQ(zip->end->commentLength, 200);
    ZipFreeArchive(zip);
    for (bool fromMemory : {false, true}) {
        const std::string route = fromMemory ? "-memory" : "";
        int result = 0;
        extract(make("trailing"), "t" + route, nullptr, &result, fromMemory);
        EXPECT_EQ(result, -12) << route;
        extract(dir.write("notzip.zip", std::string(5000, 'P')), "n" + route, nullptr, &result, fromMemory);
        EXPECT_EQ(result, -12) << route;
        extract(dir.write("empty.zip", ""), "e" + route, nullptr, &result, fromMemory);
        EXPECT_EQ(result, -12) << route;
        // Only the archive's start, up to its first entry's data: the directory is gone.
        const std::string whole = readFile(make("mixed"));
        extract(dir.write("start.zip", whole.substr(0, 60)), "s" + route, nullptr, &result, fromMemory);
        EXPECT_EQ(result, -12) << route;
    }
    int result = 0;
    extract(dir.path("missing.zip"), "m", nullptr, &result);
    EXPECT_EQ(result, -12);
    EXPECT_EQ(UnzipMemory(nullptr, 10, dir.path("null").c_str()), -12);
}

TEST(ZipNames, UnsafeNames)
{
    for (const char* name : {"a.txt", "dir/", "a/b/c.txt", "./a", ".hidden", "a..b", "..a"})
        EXPECT_EQ(ZipUnsafeNameReason(name), nullptr) << name;
    for (const char* name :
         {"..", "../a", "a/..", "a/../../b", "/a", "c:x", "a\\b", "a/.../b", "a/. ./b", ""})
        EXPECT_NE(ZipUnsafeNameReason(name), nullptr) << name;
    EXPECT_NE(ZipUnsafeNameReason(std::string("a\0b", 3)), nullptr);
}
