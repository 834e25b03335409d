/*
 * Checks the readers and the font rewriter for dialog templates, and the walk over a dialog's
 * initial control data, against byte arrays built by hand. Bytes appends little-endian words,
 * double words and strings, and ClassicTemplate uses it to lay out a complete template for a given
 * font. That makes the builder the reference: a rewritten template must equal one built with the
 * new font from the start. The extended template and the init data are written out inside their
 * own tests.
 */
#include "platform/mfc/rules/DialogTemplateBytes.h"

#include <gtest/gtest.h>

namespace kv::mfc {
namespace {

// A growing buffer whose methods append at the end, so the order of the calls is the layout of the
// data.
struct Bytes
{
    std::vector<uint8_t> v;
    // Low byte first: 0xABCD is stored as CD AB.
    void W(uint16_t x)
    {
        v.push_back(uint8_t(x));
        v.push_back(uint8_t(x >> 8));
    }
    // Low word first, which with W gives four little-endian bytes.
    void D(uint32_t x)
    {
        W(uint16_t(x));
        W(uint16_t(x >> 16));
    }
    // The closing zero is part of the form, so an empty string still takes two bytes.
    void S(const std::u16string& s)
    {
        for (char16_t c : s)
            W(c);
        W(0);
    }
    // Pads to a multiple of 4 counted from the start of the buffer, so the template has to begin
    // at offset 0.
    void Align()
    {
        while (v.size() % 4)
            v.push_back(0);
    }
};

// A classic template with a title, the given font and two items (a button by ordinal class
// and an edit by class name with two bytes of creation data).
std::vector<uint8_t> ClassicTemplate(const std::u16string& face, uint16_t points)
{
    Bytes b;
    // The DS_SETFONT bit says that a point size and a face name follow the title; without it the
    // items would start there.
    b.D(0x80C800C0 | 0x40);  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
    b.D(0);
    b.W(2);
    for (int i = 0; i < 4; ++i)
        b.W(uint16_t(10 * (i + 1)));
    b.W(0);
    b.W(0);
    b.S(u"Title");
    b.W(points);
    b.S(face);
    // Items start on a 4-byte boundary, so the padding depends on the face. "MS Shell Dlg" ends at
    // offset 62 and is padded to 64, while "Tahoma" ends at 50 and is padded to 52.
    b.Align();
    b.D(0x50010000);
    b.D(0);
    for (int i = 0; i < 4; ++i)
        b.W(5);
    b.W(1);
    // 0xFFFF announces an ordinal class in place of a name; 0x0080 is the button class.
    b.W(0xFFFF);
    b.W(0x0080);
    b.S(u"OK");
    b.W(0);
    b.Align();
    b.D(0x50810080);
    b.D(0);
    for (int i = 0; i < 4; ++i)
        b.W(7);
    b.W(100);
    b.S(u"EDIT");
    b.S(u"");
    b.W(2);
    b.W(0xABCD);
    return b.v;
}

TEST(DialogTemplateBytes, SizeAndFont)
{
    const auto t = ClassicTemplate(u"MS Shell Dlg", 8);
    const auto size = DialogTemplateSize(t.data(), t.size());
    ASSERT_TRUE(size);
    // Nothing follows the last item's creation data, so the measured size has to be the whole 130
    // bytes.
    EXPECT_EQ(*size, t.size());
    const auto font = ReadDialogTemplateFont(t.data(), t.size());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face, u"MS Shell Dlg");
    EXPECT_EQ(font->pointSize, 8);
    // Every shorter cut is refused, never read past.
    for (size_t n = 0; n < t.size(); ++n)
        EXPECT_FALSE(DialogTemplateSize(t.data(), n)) << n;
}

TEST(DialogTemplateBytes, SetFontKeepsTheItems)
{
    const auto t = ClassicTemplate(u"MS Shell Dlg", 8);
    // The faces are shorter and longer than the original, so the items move both ways and the
    // padding changes.
    struct Case
    {
        std::u16string face;
        uint16_t points;
    } cases[] = {{u"Tahoma", 9}, {u"A much longer face name", 12}, {u"X", 8}};
    for (const auto& c : cases) {
        const auto copy = SetDialogTemplateFont(t.data(), t.size(), c.face, c.points);
        ASSERT_FALSE(copy.empty());
        const auto font = ReadDialogTemplateFont(copy.data(), copy.size());
        ASSERT_TRUE(font);
        EXPECT_EQ(font->face, c.face);
        EXPECT_EQ(font->pointSize, c.points);
        // The same template as one built with that font from the start.
        EXPECT_EQ(copy, ClassicTemplate(c.face, c.points));
    }
}

TEST(DialogTemplateBytes, ExtendedTemplateFont)
{
    Bytes b;
    // Version 1 followed by 0xFFFF marks the extended form; a classic template has its style in
    // these four bytes.
    b.W(1);
    b.W(0xFFFF);
    b.D(0);
    b.D(0);
    b.D(0x80C80048);  // DS_SHELLFONT
    b.W(0);
    for (int i = 0; i < 4; ++i)
        b.W(10);
    b.W(0);
    b.W(0);
    b.W(0);
    b.W(9);
    // The extended form puts weight, italic and character set between the point size and the face.
    b.W(700);
    b.v.push_back(1);
    b.v.push_back(204);
    b.S(u"MS Shell Dlg");
    const auto font = ReadDialogTemplateFont(b.v.data(), b.v.size());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face, u"MS Shell Dlg");
    EXPECT_EQ(font->pointSize, 9);
    const auto copy = SetDialogTemplateFont(b.v.data(), b.v.size(), u"Tahoma", 8);
    const auto again = ReadDialogTemplateFont(copy.data(), copy.size());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->face, u"Tahoma");
    // Weight, italic and character set stay.
    const size_t fontAt = b.v.size() - 2 * 13 - 6;
    // fontAt is the point size: 13 units of face and 6 bytes of font fields before the end, 64 -
    // 26 - 6 = 32. The weight lies 2 bytes on and the character set 5, and both keep their place
    // because only the face behind them changes length.
    EXPECT_EQ(copy[fontAt + 2], 700 & 0xFF);
    EXPECT_EQ(copy[fontAt + 5], 204);
}

TEST(DialogInitData, WalkStopsWhereItShould)
{
    Bytes b;
    b.W(10);
    b.W(0x0403);
    b.D(4);
    // Entries follow each other without padding: the two data bytes of control 11 put control 12
    // at offset 22.
    b.v.insert(b.v.end(), {'o', 'n', 'e', 0});
    b.W(11);
    b.W(0x9999);
    b.D(2);
    b.v.insert(b.v.end(), {'x', 0});
    b.W(12);
    b.W(0x0401);
    b.D(4);
    b.v.insert(b.v.end(), {'t', 'w', 'o', 0});
    // A zero control number closes the list.
    b.W(0);
    std::vector<uint16_t> seen;
    auto visit = [&](uint16_t control, uint16_t, const uint8_t*, size_t) {
        seen.push_back(control);
        // Returning false stops the walk after control 11 has been seen, so 12 is not reached and
        // the walk reports false.
        return control != 11;
    };
    EXPECT_TRUE(WalkDialogInitData(b.v.data(), b.v.size(), [&](uint16_t c, uint16_t, const uint8_t*, size_t) {
        seen.push_back(c);
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<uint16_t>{10, 11, 12}));
    seen.clear();
    EXPECT_FALSE(WalkDialogInitData(b.v.data(), b.v.size(), visit));
    EXPECT_EQ(seen, (std::vector<uint16_t>{10, 11}));
    // A length past the end ends the walk before that entry.
    seen.clear();
    auto cut = b.v;
    // Offset 4 is the low byte of the first entry's length, which becomes 255 in 36 bytes of data.
    cut[4] = 0xFF;
    EXPECT_FALSE(WalkDialogInitData(cut.data(), cut.size(), visit));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(WalkDialogInitData(nullptr, 0, visit));
}

}  // namespace
}  // namespace kv::mfc
