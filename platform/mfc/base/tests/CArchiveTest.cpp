/*
 * Pins down the byte format of CArchive by storing values in a memory file, comparing them with
 * hand-written bytes and loading them back. Store and Load wrap an archive round a CMemFile and
 * pass it to a lambda, so a test holds little more than its stream operations, while Hex, Utf16
 * and Cat build the expected bytes. Load reports an archive exception as its cause code, which
 * lets the tests of damaged input compare plain integers. Objects created by a load belong to the
 * test, which has to delete them.
 */
#include "ArchiveTestObjects.h"

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CDWordArray.h"
#include "platform/mfc/base/CMemFile.h"
#include "platform/mfc/base/CObArray.h"
#include "platform/mfc/base/CStringArray.h"
#include "platform/mfc/base/CTime.h"
#include "platform/mfc/base/COleDateTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

typedef std::vector<BYTE> Bytes;

Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        // The archive lives in its own scope because its destructor flushes the buffer; measuring
        // the file earlier could miss bytes.
        CArchive ar(&file, CArchive::store);
        write(ar);
    }
    Bytes out(size_t(file.GetLength()));
    // Writing left the file position at the end, so it has to go back before the read.
    file.SeekToBegin();
    if (!out.empty())
        file.Read(out.data(), UINT(out.size()));
    return out;
}

// Loads from a copy of the bytes; returns the archive exception's cause, or -1.
int Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    // CMemFile works on a writable buffer, and the copy keeps the caller's bytes unchanged for
    // reuse. It is declared before the file and so outlives it.
    Bytes copy = bytes;
    CMemFile file(copy.empty() ? nullptr : copy.data(), UINT(copy.size()));
    try {
        CArchive ar(&file, CArchive::load);
        read(ar);
    } catch (CArchiveException* e) {
        // The cause has to be read before Delete, which disposes of the exception object.
        // Exceptions of other types are not caught here.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

Bytes Hex(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        b.push_back(BYTE(v));
    return b;
}

// Low byte first and no terminator: 0xAC00 becomes 00 AC.
Bytes Utf16(const wchar_t* text)
{
    Bytes b;
    for (; *text; ++text) {
        b.push_back(BYTE(*text & 0xFF));
        b.push_back(BYTE(*text >> 8));
    }
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const auto& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

TEST(CArchiveNumbers, LittleEndianAtNaturalWidth)
{
    Bytes b = Store([](CArchive& ar) {
        ar << BYTE(0x12) << WORD(0x3456) << LONG(-2) << DWORD(0x89ABCDEF) << int(7) << short(-1) << 1.5f
           << 2.0 << LONGLONG(-3) << true << L'\xAC00';
    });
    // The eleven values take 40 bytes, with no padding or type tags between them. 1.5f is 00 00 C0
    // 3F, and true takes a single byte.
    Bytes expected = Hex({0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 7,   0, 0,
                          0,    0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0,    0,    0,    0,    0,   0, 0,
                          0x40, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1,    0x00, 0xAC});
    EXPECT_EQ(b, expected);

    BYTE by;
    WORD w;
    LONG l;
    DWORD dw;
    int i;
    short s;
    float f;
    double d;
    LONGLONG ll;
    bool flag;
    wchar_t ch;
    EXPECT_EQ(
        Load(b, [&](CArchive& ar) { ar >> by >> w >> l >> dw >> i >> s >> f >> d >> ll >> flag >> ch; }), -1);
    EXPECT_EQ(by, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(dw, 0x89ABCDEFu);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(ll, -3);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ch, L'\xAC00');

    // A value cut short is an end-of-file error.
    EXPECT_EQ(Load(Hex({1, 2, 3}),
                   [](CArchive& ar) {
                       // A DWORD needs four bytes and the input has three.
                       DWORD v;
                       ar >> v;
                   }),
              CArchiveException::endOfFile);
}

TEST(CArchiveStrings, LengthPrefixesAndUtf16Marker)
{
    struct Case
    {
        int length;
        Bytes prefix;
    };
    // FF FE FF marks UTF-16 text, and the length follows in the smallest form that fits: one byte
    // up to 254, FF and a WORD up to 0xFFFD, then FF FF FF and a DWORD. 0xFFFE can't use the WORD
    // form, as FF FE FF would read as the marker itself. 70000 is 0x11170, stored as 70 11 01 00.
    const Case cases[] = {
        {0, Hex({0xFF, 0xFE, 0xFF, 0x00})},
        {37, Hex({0xFF, 0xFE, 0xFF, 37})},
        {254, Hex({0xFF, 0xFE, 0xFF, 0xFE})},
        {255, Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
        {0xFFFD, Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF})},
        {0xFFFE, Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        CString text(L'\x4E2D', c.length);
        Bytes b = Store([&](CArchive& ar) { ar << text; });
        // This has to be an ASSERT: a shorter result would let std::equal below run past the end
        // of b.
        ASSERT_EQ(b.size(), c.prefix.size() + 2 * size_t(c.length)) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), b.begin())) << c.length;
        CString back;
        EXPECT_EQ(Load(b, [&](CArchive& ar) { ar >> back; }), -1);
        EXPECT_TRUE(back == text) << c.length;
    }

    // The header of a command profile: 37 characters.
    CString header(L"Sol-vane (v. 2.3.3.0) command profile");
    ASSERT_EQ(header.GetLength(), 37);
    // 37 is below 255, so the length fits the one-byte form as 0x25.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << header; }),
              Cat({Hex({0xFF, 0xFE, 0xFF, 0x25}), Utf16(header)}));
}

TEST(CArchiveStrings, NarrowFormReadsIntoEitherType)
{
    CStringA narrow("abc");
    Bytes b = Store([&](CArchive& ar) { ar << narrow; });
    // Narrow text has no marker, only the length and the bytes, so a reader can tell the two forms
    // apart and convert to the type it was given.
    EXPECT_EQ(b, Hex({3, 'a', 'b', 'c'}));
    CString wide;
    EXPECT_EQ(Load(b, [&](CArchive& ar) { ar >> wide; }), -1);
    EXPECT_STREQ(wide.GetString(), L"abc");

    CStringA fromWide;
    EXPECT_EQ(Load(Cat({Hex({0xFF, 0xFE, 0xFF, 2}), Utf16(L"hi")}), [&](CArchive& ar) { ar >> fromWide; }),
              -1);
    EXPECT_STREQ(fromWide.GetString(), "hi");

    // A length beyond the data fails before anything is allocated.
    CString huge;
    // The DWORD form announces 0x7FFFFFFF characters and no text follows.
    EXPECT_EQ(Load(Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
                   [&](CArchive& ar) { ar >> huge; }),
              CArchiveException::endOfFile);
    // Here the DWORD length is all ones and eight more bytes follow it.
    EXPECT_EQ(Load(Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}),
                   [&](CArchive& ar) { ar >> huge; }),
              CArchiveException::endOfFile);
}

// Mirrors CSketchMark::Serialize: the kind as four bytes, then the text. The upper two bytes of
// the kind are fixed at zero and the length has one byte, so use it for kinds up to 0xFFFF and
// texts shorter than 255 characters.
Bytes SketchRecord(int kind, const wchar_t* text)
{
    Bytes b = Hex({kind & 0xFF, (kind >> 8) & 0xFF, 0, 0, 0xFF, 0xFE, 0xFF, int(wcslen(text))});
    return Cat({b, Utf16(text)});
}

TEST(CArchiveObjects, ArrayOfObjectsExactBytes)
{
    CObArray objects;
    // These live on the stack and the array holds plain pointers to them, so nothing here may
    // delete its entries.
    CSketchMark a(3, L"A"), b(8, L"bc");
    objects.Add(&a);
    objects.Add(&b);
    objects.Add(nullptr);
    objects.Add(&a);
    Bytes bytes = Store([&](CArchive& ar) { objects.Serialize(ar); });
    // Classes and objects share one numbering in order of first appearance: the class is 1, the
    // first object 2, the second 3. A tag with the high bit set names a known class, so 0x8001
    // means a new object of class 1, while a plain 2 refers back to the first object.
    Bytes expected =
        Cat({Hex({4, 0}),                     // count
             Hex({0xFF, 0xFF, 1, 0, 11, 0}),  // new class, schema 1, name length
             Bytes{'C', 'S', 'k', 'e', 't', 'c', 'h', 'M', 'a', 'r', 'k'}, SketchRecord(3, L"A"),  // object 2
             Hex({0x01, 0x80}), SketchRecord(8, L"bc"),  // class 1 again, object 3
             Hex({0, 0}),                                // null
             Hex({2, 0})});                              // object 2 again
    EXPECT_EQ(bytes, expected);

    CObArray loaded;
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }), -1);
    ASSERT_EQ(loaded.GetSize(), 4);
    auto* first = DYNAMIC_DOWNCAST(CSketchMark, loaded[0]);
    auto* second = DYNAMIC_DOWNCAST(CSketchMark, loaded[1]);
    // Stops the test before the pointers are used if either cast failed.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_kind, 3);
    EXPECT_STREQ(second->m_text.GetString(), L"bc");
    EXPECT_EQ(loaded[2], nullptr);
    EXPECT_EQ(loaded[3], loaded[0]);  // shared objects stay shared
    // Entry 3 is the same pointer as entry 0 and entry 2 is null, so two deletes free all that was
    // loaded.
    delete first;
    delete second;

    CObArray empty;
    EXPECT_EQ(Store([&](CArchive& ar) { empty.Serialize(ar); }), Hex({0, 0}));
}

TEST(CArchiveObjects, BadClassSchemaAndTruncation)
{
    CSketchMark a(1, L"x"), b(2, L"y");
    CObArray objects;
    objects.Add(&a);
    objects.Add(&b);
    Bytes good = Store([&](CArchive& ar) { objects.Serialize(ar); });

    Bytes otherSchema = good;
    // The count takes bytes 0 and 1 and the new-class tag 2 and 3, so byte 4 is the low byte of
    // the schema. The name length follows at 6 and the name itself starts at 8.
    otherSchema[4] = 2;
    Bytes unknownName = good;
    unknownName[8] = 'X';
    Bytes badReference = good;
    // Skips the count (2), the class header (6), the name (11) and the first record (10) to reach
    // offset 29, the tag of the second object. Changing 0x8001 to 0x8005 there names a class
    // number that was not given out.
    size_t refAt = 2 + 6 + 11 + SketchRecord(1, L"x").size();
    badReference[refAt] = 0x05;
    struct Case
    {
        const char* what;
        Bytes bytes;
        int cause;
        // How many entries the array holds after the failure: 1 where the first object was
        // complete, 0 where the damage comes before it.
        INT_PTR kept;
    };
    const Case cases[] = {
        {"schema", otherSchema, CArchiveException::badSchema, 0},
        {"class name", unknownName, CArchiveException::badClass, 0},
        {"class reference", badReference, CArchiveException::badIndex, 1},
        {"truncated", Bytes(good.begin(), good.end() - 1), CArchiveException::endOfFile, 1},
        {"count beyond data", Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), CArchiveException::endOfFile, 0},
    };
    for (const auto& c : cases) {
        CObArray loaded;
        EXPECT_EQ(Load(c.bytes, [&](CArchive& ar) { loaded.Serialize(ar); }), c.cause) << c.what;
        // Objects read before the failure stay, and there are no empty entries.
        EXPECT_EQ(loaded.GetSize(), c.kept) << c.what;
        for (INT_PTR i = 0; i < loaded.GetSize(); ++i) {
            EXPECT_NE(loaded[i], nullptr) << c.what;
            delete loaded[i];
        }
    }

    // An object of an unexpected class.
    CSketchMark* pMark = nullptr;
    // The stored class is registered and well formed, but it is not a CSketchMark, so reading
    // through that pointer type fails.
    Bytes versioned = Store([](CArchive& ar) {
        CVersionedMark v;
        ar << &v;
    });
    EXPECT_EQ(Load(versioned, [&](CArchive& ar) { ar >> pMark; }), CArchiveException::badClass);
}

TEST(CArchiveObjects, VersionableSchemaIsReported)
{
    Bytes bytes = Store([](CArchive& ar) {
        CVersionedMark v;
        v.m_value = 9;
        ar << &v;
    });
    // No count precedes a single object, so the schema follows the two tag bytes directly.
    EXPECT_EQ(bytes[2], 3);  // the schema without the versionable bit
    // CSketchMark, which is not versionable, fails with badSchema on such a mismatch; here the
    // load goes on and Serialize sees the stored number.
    bytes[2] = 1;            // an older writer
    CObject* pOb = nullptr;
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> pOb; }), -1);
    auto* v = DYNAMIC_DOWNCAST(CVersionedMark, pOb);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_seenSchema, 1u);
    EXPECT_EQ(v->m_value, 9);
    delete v;
}

TEST(CArchiveObjects, HostileInputNeverCrashes)
{
    CObArray objects;
    CSketchMark marks[3] = {CSketchMark(1, L"one"), CSketchMark(2, L"two"), CSketchMark(3, L"three")};
    for (auto& m : marks)
        objects.Add(&m);
    Bytes good = Store([&](CArchive& ar) { objects.Serialize(ar); });
    // The fixed seed repeats the same edits from run to run, so a failing round can be reproduced.
    std::mt19937 rng(12345);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bad = good;
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e)
            bad[rng() % bad.size()] = BYTE(rng());
        // About a third of the rounds also cut the data, to anything from no bytes to one short of
        // the full size.
        if (rng() % 3 == 0)
            bad.resize(rng() % bad.size());
        CObArray loaded;
        if (Load(bad, [&](CArchive& ar) { loaded.Serialize(ar); }) != -1)
            ++failures;
        for (INT_PTR i = 0; i < loaded.GetSize(); ++i) {
            // A reference may repeat an object; delete each one once.
            CObject* p = loaded[i];
            // Starts at i itself, so the entry and its repeats are all null before the object
            // goes. Later passes then delete null, which does nothing.
            for (INT_PTR j = i; j < loaded.GetSize(); ++j)
                if (loaded[j] == p)
                    loaded[j] = nullptr;
            delete p;
        }
    }
    // An edit may merely change a character and still load, so the test asks for some failures and
    // not for a number.
    EXPECT_GT(failures, 0);
}

TEST(CArchiveTypes, CollectionsAndTimes)
{
    CDWordArray dwords;
    dwords.Add(1);
    dwords.Add(0xA0B0C0D0);
    // A two-byte count, then four bytes per entry, low byte first.
    EXPECT_EQ(Store([&](CArchive& ar) { dwords.Serialize(ar); }),
              Hex({2, 0, 1, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0}));

    CStringArray strings;
    strings.Add(L"ab");
    strings.Add(L"");
    Bytes sb = Store([&](CArchive& ar) { strings.Serialize(ar); });
    EXPECT_EQ(sb, Cat({Hex({2, 0, 0xFF, 0xFE, 0xFF, 2}), Utf16(L"ab"), Hex({0xFF, 0xFE, 0xFF, 0})}));
    CStringArray back;
    EXPECT_EQ(Load(sb, [&](CArchive& ar) { back.Serialize(ar); }), -1);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_STREQ(back[0].GetString(), L"ab");

    // A time: the marker 0x8000000A and a 64-bit value; the old 32-bit form reads too.
    CTime t(__time64_t(0x123456789LL));
    Bytes tb = Store([&](CArchive& ar) { ar << t; });
    EXPECT_EQ(tb, Hex({0x0A, 0, 0, 0x80, 0x89, 0x67, 0x45, 0x23, 1, 0, 0, 0}));
    CTime tBack;
    EXPECT_EQ(Load(tb, [&](CArchive& ar) { ar >> tBack; }), -1);
    EXPECT_EQ(tBack.GetTime(), 0x123456789LL);
    // 0x2710 is 10000. The first four bytes are not the marker, so they are taken as the time
    // itself.
    EXPECT_EQ(Load(Hex({0x10, 0x27, 0, 0}), [&](CArchive& ar) { ar >> tBack; }), -1);
    EXPECT_EQ(tBack.GetTime(), 10000);

    COleDateTime d(2024, 3, 5, 6, 0, 0);
    COleDateTime dBack;
    EXPECT_EQ(Load(Store([&](CArchive& ar) { ar << d; }), [&](CArchive& ar) { ar >> dBack; }), -1);
    EXPECT_TRUE(dBack == d);
}

TEST(CArchiveBuffer, LoadingGivesUnreadBytesBackToTheFile)
{
    CMemFile file;
    DWORD values[3] = {1, 2, 3};
    file.Write(values, sizeof values);
    file.SeekToBegin();
    {
        // The buffer has room for all 12 bytes of the file, although only 4 of them are consumed.
        CArchive ar(&file, CArchive::load, 4096);
        DWORD first = 0;
        ar >> first;
        EXPECT_EQ(first, 1u);
    }
    // Checked after the scope because closing the archive is what moves the file back to the first
    // unread byte.
    EXPECT_EQ(file.GetPosition(), 4u);

    // Writes larger than the buffer pass through intact.
    Bytes big(10000);
    // The pattern repeats only after 256 bytes, so a lost or shifted piece would show in the
    // comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = BYTE(i * 7);
    Bytes stored = Store([&](CArchive& ar) { ar.Write(big.data(), UINT(big.size())); });
    EXPECT_EQ(stored, big);
    Bytes read(big.size());
    // Read returns the shorter count when the data runs out, where >> on a value throws endOfFile.
    // The target has room for 10000 bytes, which is all the file can supply.
    EXPECT_EQ(Load(stored, [&](CArchive& ar) { EXPECT_EQ(ar.Read(read.data(), 20000), 10000u); }), -1);
    EXPECT_EQ(read, big);

    // The wrong direction is refused.
    EXPECT_EQ(Load(stored, [](CArchive& ar) { ar << BYTE(1); }), CArchiveException::readOnly);
}

}  // namespace
