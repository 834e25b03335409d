/*
 * Parses dialog templates, classic and extended, with a bounds-checked cursor. ReadHeader finds
 * where the style, font part and items lie; DialogTemplateSize walks on over the items, and
 * SetDialogTemplateFont uses both to put a new font part between the copied header and the copied
 * items. A cut template ends in nullopt or an empty vector. WalkDialogInitData uses the same
 * cursor on a separate format.
 */
#include "platform/mfc/rules/DialogTemplateBytes.h"

namespace kv::mfc {

namespace {

constexpr uint32_t kDsSetFont = 0x40;

// A little-endian cursor. m_pos never passes m_size, so m_size - m_pos cannot wrap, and comparing
// n with that remainder avoids the overflow that m_pos + n could have.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Word(uint16_t& v)
    {
        if (m_size - m_pos < 2)
            return false;
        v = uint16_t(m_data[m_pos] | m_data[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }
    // A failure in the second half has already used up the first word, so callers give up on false
    // instead of trying again.
    bool Dword(uint32_t& v)
    {
        uint16_t lo, hi;
        if (!Word(lo) || !Word(hi))
            return false;
        v = uint32_t(lo) | uint32_t(hi) << 16;
        return true;
    }
    bool Skip(size_t n)
    {
        if (m_size - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    // A string or ordinal: 0 for none, 0xFFFF and a word, or a terminated string.
    bool SkipSzOrOrd()
    {
        uint16_t first;
        if (!Word(first))
            return false;
        if (first == 0)
            return true;
        if (first == 0xFFFF)
            return Skip(2);
        // Word overwrites c on each turn, so the loop ends just behind the terminating zero.
        for (uint16_t c = first; c != 0;)
            if (!Word(c))
                return false;
        return true;
    }
    bool String(std::u16string& out)
    {
        out.clear();
        for (;;) {
            uint16_t c;
            if (!Word(c))
                return false;
            if (c == 0)
                return true;
            out += char16_t(c);
        }
    }
    // Counts from the start of the data, not from a memory address: position 42 skips 2 bytes,
    // position 44 none.
    bool Align4() { return Skip((4 - m_pos % 4) % 4); }
    size_t Pos() const { return m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Offsets count from the start of the template, so that SetDialogTemplateFont can copy and patch
// by them.
struct Layout
{
    bool extended = false;
    uint32_t style = 0;
    size_t styleOffset = 0;
    uint16_t items = 0;
    size_t fontOffset = 0;   // where the font part starts (or would start)
    size_t itemsOffset = 0;  // the first item, aligned
    bool hasFont = false;
    DialogTemplateFont font;
};

std::optional<Layout> ReadHeader(const uint8_t* data, size_t size)
{
    Reader r(data, size);
    Layout l;
    uint16_t ver, sig;
    if (!r.Word(ver) || !r.Word(sig))
        return std::nullopt;
    // An extended template begins with version 1 and the signature 0xFFFF; a classic one has its
    // style in the same four bytes.
    l.extended = ver == 1 && sig == 0xFFFF;
    uint32_t exStyle, helpId;
    if (l.extended) {
        if (!r.Dword(helpId) || !r.Dword(exStyle))
            return std::nullopt;
        l.styleOffset = r.Pos();
        if (!r.Dword(l.style))
            return std::nullopt;
    } else {
        l.styleOffset = 0;
        // The two words already read are the style itself, low word first.
        l.style = uint32_t(ver) | uint32_t(sig) << 16;
        if (!r.Dword(exStyle))
            return std::nullopt;
    }
    // The 8 bytes are the dialog's position and size, four 16-bit values.
    if (!r.Word(l.items) || !r.Skip(8))
        return std::nullopt;
    // Menu, window class and title, in this order.
    if (!r.SkipSzOrOrd() || !r.SkipSzOrOrd() || !r.SkipSzOrOrd())
        return std::nullopt;
    l.fontOffset = r.Pos();
    if (l.style & kDsSetFont) {
        l.hasFont = true;
        if (!r.Word(l.font.pointSize))
            return std::nullopt;
        if (l.extended && !r.Skip(4))
            return std::nullopt;
        if (!r.String(l.font.face))
            return std::nullopt;
    }
    // Without items no padding is asked for, so a template ending right after its title or font is
    // accepted.
    if (l.items && !r.Align4())
        return std::nullopt;
    l.itemsOffset = r.Pos();
    return l;
}

}  // namespace

std::optional<size_t> DialogTemplateSize(const uint8_t* data, size_t size)
{
    const auto l = ReadHeader(data, size);
    if (!l)
        return std::nullopt;
    Reader r(data, size);
    if (!r.Skip(l->itemsOffset))
        return std::nullopt;
    for (uint16_t i = 0; i < l->items; ++i) {
        if (!r.Align4())
            return std::nullopt;
        // The fixed part of an item: an extended one has a help id and a 32-bit control id, 24
        // bytes in all; a classic one has no help id and a 16-bit id, 18 bytes.
        if (!r.Skip(l->extended ? 24 : 18))
            return std::nullopt;
        if (!r.SkipSzOrOrd() || !r.SkipSzOrOrd())
            return std::nullopt;
        uint16_t extra;
        if (!r.Word(extra) || !r.Skip(extra))
            return std::nullopt;
    }
    return r.Pos();
}

std::optional<DialogTemplateFont> ReadDialogTemplateFont(const uint8_t* data, size_t size)
{
    const auto l = ReadHeader(data, size);
    if (!l || !l->hasFont)
        return std::nullopt;
    return l->font;
}

std::vector<uint8_t> SetDialogTemplateFont(const uint8_t* data, size_t size, const std::u16string& face,
                                           uint16_t pointSize)
{
    const auto l = ReadHeader(data, size);
    const auto total = DialogTemplateSize(data, size);
    // Both are needed before copying: total proves that the items read below lie inside the data.
    if (!l || !total)
        return {};
    std::vector<uint8_t> out(data, data + l->fontOffset);
    // The style bit has to be set along with the font part, or a reader would take the font's
    // bytes for the first item.
    const uint32_t style = l->style | kDsSetFont;
    for (int i = 0; i < 4; ++i)
        out[l->styleOffset + size_t(i)] = uint8_t(style >> (8 * i));
    out.push_back(uint8_t(pointSize));
    out.push_back(uint8_t(pointSize >> 8));
    // The bytes 0x90, 0x01 are the weight 0x0190 = 400, low byte first; then come not italic and
    // character set 1, the default one.
    if (l->extended) {
        // Weight, italic and character set kept from the old font, or normal ones.
        if (l->hasFont)
            out.insert(out.end(), data + l->fontOffset + 2, data + l->fontOffset + 6);
        else
            out.insert(out.end(), {0x90, 0x01, 0, 1});
    }
    for (char16_t c : face) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    if (l->items) {
        // The new face may change the length, so the padding is worked out afresh: 46 bytes become
        // 48. Old and new item offsets are both multiples of 4, so the padding between the copied
        // items still fits.
        while (out.size() % 4)
            out.push_back(0);
        out.insert(out.end(), data + l->itemsOffset, data + *total);
    }
    return out;
}

bool WalkDialogInitData(const uint8_t* data, size_t size,
                        const std::function<bool(uint16_t, uint16_t, const uint8_t*, size_t)>& visit)
{
    Reader r(data, size);
    for (;;) {
        uint16_t control, message;
        uint32_t length;
        if (!r.Word(control))
            return true;  // data without a terminator ends where it ends
        if (control == 0)
            return true;
        // An entry cut inside its own header is an error, unlike data that ends between entries.
        if (!r.Word(message) || !r.Dword(length))
            return false;
        const size_t at = r.Pos();
        // Checked before visit is called, so the visitor gets a pointer to length bytes that are
        // really there.
        if (!r.Skip(length))
            return false;
        if (!visit(control, message, data + at, length))
            return false;
    }
}

}  // namespace kv::mfc
