/*
 * Formats printf-style text into a wide or narrow string. Append reads the format once from left
 * to right, parses a conversion into a Spec, takes its argument from the va_list and appends the
 * result. Numbers go through snprintf with a rebuilt format, while characters and strings are
 * converted to the output's width and padded here. Arguments carry no type information, so a
 * conversion must read exactly what the caller passed, or the ones after it go wrong.
 */
#include "platform/mfc/base/StringFormatter.h"

#include "platform/mfc/base/Afx.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// The length prefix of a conversion. For integers LongLong and Pointer read 64 bits, while Long
// reads an int like None, since long has 32 bits on Windows. For characters and strings Long and
// Wide select wide arguments, Short and Char narrow ones.
enum class Size { None, Char, Short, Long, LongLong, Pointer, Int32, Wide };

// In width and precision -1 means not given, which differs from 0: "%.0s" prints no characters,
// "%s" the whole string.
struct Spec
{
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = -1;
    int precision = -1;
    Size size = Size::None;
};

// Widths beyond this are almost certainly mistakes; they are clamped rather than
// allowed to allocate without bound.
constexpr int kMaxField = 1 << 16;

// Builds the format anew so that '*' values are already filled in and the length prefix fits the
// widened argument. For example "%-08.3hd" becomes "%-8.3lld", the zero flag having been dropped
// by Append.
std::string NumericSpec(const Spec& s, const char* length, char conv)
{
    std::string f = "%";
    if (s.left)
        f += '-';
    if (s.plus)
        f += '+';
    if (s.space)
        f += ' ';
    if (s.alt)
        f += '#';
    if (s.zero)
        f += '0';
    if (s.width >= 0)
        f += std::to_string(s.width);
    if (s.precision >= 0) {
        f += '.';
        f += std::to_string(s.precision);
    }
    f += length;
    f += conv;
    return f;
}

// snprintf returns the full length even when the buffer is too small. Up to 127 characters fit in
// small with the terminator; a result of 200 is formatted again into 201 bytes. An error gives an
// empty string.
template <typename T> std::string FormatNarrow(const std::string& spec, T value)
{
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return std::string();
    if (n < int(sizeof small))
        return std::string(small, size_t(n));
    std::vector<char> big(size_t(n) + 1);
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    return std::string(big.data(), size_t(n));
}

template <typename XCHAR> void AppendAscii(std::basic_string<XCHAR>& out, const std::string& text)
{
    // Going through unsigned char keeps a byte above 127 from being sign-extended into another
    // wide character.
    for (char c : text)
        out.push_back(XCHAR(static_cast<unsigned char>(c)));
}

template <typename XCHAR> void Pad(std::basic_string<XCHAR>& out, int count)
{
    // A negative count would turn into a huge size_t.
    if (count > 0)
        out.append(size_t(count), XCHAR(' '));
}

// Appends text already in the target width, with width and left adjustment.
template <typename XCHAR>
void AppendField(std::basic_string<XCHAR>& out, const Spec& s, const XCHAR* text, size_t len)
{
    // Width is a minimum, so longer text is not cut. Width 5 and "abc" give a pad of 2: "00abc"
    // with the zero flag, two spaces and "abc" without it.
    int pad = s.width > int(len) ? s.width - int(len) : 0;
    if (!s.left) {
        if (s.zero)
            out.append(size_t(pad), XCHAR('0'));
        else
            Pad(out, pad);
    }
    out.append(text, len);
    if (s.left)
        Pad(out, pad);
}

size_t BoundedLength(const char* p, int precision)
{
    // Without a precision the text must be terminated. With one, no more than that many characters
    // are read, so an unterminated buffer of that size is enough.
    if (precision < 0)
        return std::strlen(p);
    return strnlen(p, size_t(precision));
}

size_t BoundedLength(const wchar_t* p, int precision)
{
    if (precision < 0)
        return std::wcslen(p);
    return wcsnlen(p, size_t(precision));
}

std::wstring Widen(const char* p, size_t len)
{
    // The conversion call treats length 0 as an error, so empty text is handled here.
    if (!len)
        return std::wstring();
    // The explicit length means no terminator is converted or counted. The code page is that of
    // the calling thread, so the result can differ between threads.
    int n = ::MultiByteToWideChar(CP_THREAD_ACP, 0, p, int(len), nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_THREAD_ACP, 0, p, int(len), &w[0], n);
    return w;
}

std::string Narrow(const wchar_t* p, size_t len)
{
    if (!len)
        return std::string();
    // Mirrors Widen: measure, then convert. A failed measurement yields an empty string.
    int n = ::WideCharToMultiByte(CP_THREAD_ACP, 0, p, int(len), nullptr, 0, nullptr, nullptr);
    std::string a(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_THREAD_ACP, 0, p, int(len), &a[0], n, nullptr, nullptr);
    return a;
}

void AppendString(std::wstring& out, const Spec& s, bool wideArg, const void* p)
{
    if (!p) {
        // Precision cuts the substitute text too: "%.3s" with a null pointer prints "(nu".
        AppendField(out, s, L"(null)", s.precision >= 0 && s.precision < 6 ? size_t(s.precision) : 6);
        return;
    }
    if (wideArg) {
        auto w = static_cast<const wchar_t*>(p);
        AppendField(out, s, w, BoundedLength(w, s.precision));
    } else {
        auto a = static_cast<const char*>(p);
        // Precision limits the narrow bytes read before conversion, while width is compared with
        // the number of wide characters after it.
        std::wstring w = Widen(a, BoundedLength(a, s.precision));
        AppendField(out, s, w.data(), w.size());
    }
}

void AppendString(std::string& out, const Spec& s, bool wideArg, const void* p)
{
    if (!p) {
        AppendField(out, s, "(null)", s.precision >= 0 && s.precision < 6 ? size_t(s.precision) : 6);
        return;
    }
    if (wideArg) {
        auto w = static_cast<const wchar_t*>(p);
        // Here precision counts wide characters, and width counts the bytes they turn into.
        std::string a = Narrow(w, BoundedLength(w, s.precision));
        AppendField(out, s, a.data(), a.size());
    } else {
        auto a = static_cast<const char*>(p);
        AppendField(out, s, a, BoundedLength(a, s.precision));
    }
}

void AppendChar(std::wstring& out, const Spec& s, bool wideArg, int value)
{
    wchar_t c;
    if (wideArg) {
        c = wchar_t(value);
    } else {
        char a = char(value);
        std::wstring w = Widen(&a, 1);
        // A byte that converts to nothing prints as a question mark, so the field still has one
        // character.
        c = w.empty() ? L'?' : w[0];
    }
    // The length is passed as 1, so a zero character is appended like any other and does not end
    // the output.
    AppendField(out, s, &c, 1);
}

void AppendChar(std::string& out, const Spec& s, bool wideArg, int value)
{
    if (wideArg) {
        wchar_t w = wchar_t(value);
        // One wide character can become several bytes, so the field takes the length of the
        // converted string.
        std::string a = Narrow(&w, 1);
        AppendField(out, s, a.data(), a.size());
    } else {
        char c = char(value);
        AppendField(out, s, &c, 1);
    }
}

}  // namespace

// Adds to whatever out already holds. A null format adds nothing.
template <typename XCHAR>
void StringFormatter<XCHAR>::Append(std::basic_string<XCHAR>& out, const XCHAR* f, va_list args)
{
    // Decides below whether a plain %s or %c takes a wide or a narrow argument.
    constexpr bool kWide = sizeof(XCHAR) == sizeof(wchar_t);
    if (!f)
        return;
    while (*f) {
        if (*f != XCHAR('%')) {
            out.push_back(*f++);
            continue;
        }
        // Remembers the percent sign, so that an unknown conversion can be copied out unchanged.
        const XCHAR* start = f++;
        if (*f == XCHAR('%')) {
            out.push_back(XCHAR('%'));
            ++f;
            continue;
        }
        Spec s;
        // Flags may come in any order and repeat. A leading 0 is taken here, so "%05d" gives the
        // zero flag and width 5.
        for (;; ++f) {
            if (*f == XCHAR('-'))
                s.left = true;
            else if (*f == XCHAR('+'))
                s.plus = true;
            else if (*f == XCHAR(' '))
                s.space = true;
            else if (*f == XCHAR('#'))
                s.alt = true;
            else if (*f == XCHAR('0'))
                s.zero = true;
            else
                break;
        }
        if (*f == XCHAR('*')) {
            int w = va_arg(args, int);
            // A negative '*' width means left adjustment: -8 acts like "%-8". INT_MIN has no
            // positive counterpart in an int, so it gets the limit directly.
            if (w < 0) {
                s.left = true;
                w = w == INT_MIN ? kMaxField : -w;
            }
            s.width = w;
            ++f;
        } else {
            while (*f >= XCHAR('0') && *f <= XCHAR('9')) {
                s.width = (s.width < 0 ? 0 : s.width);
                // Stops growing at the limit but keeps consuming digits. The largest value reached
                // is 65535 * 10 + 9, far from overflowing an int.
                if (s.width < kMaxField)
                    s.width = s.width * 10 + int(*f - XCHAR('0'));
                ++f;
            }
        }
        if (*f == XCHAR('.')) {
            ++f;
            // A point without digits means precision 0.
            s.precision = 0;
            if (*f == XCHAR('*')) {
                int p = va_arg(args, int);
                // A negative '*' precision counts as not given.
                s.precision = p < 0 ? -1 : p;
                ++f;
            } else {
                while (*f >= XCHAR('0') && *f <= XCHAR('9')) {
                    if (s.precision < kMaxField)
                        s.precision = s.precision * 10 + int(*f - XCHAR('0'));
                    ++f;
                }
            }
        }
        // Catches '*' values and the last digit step, both of which can exceed the limit.
        if (s.width > kMaxField)
            s.width = kMaxField;
        if (s.precision > kMaxField)
            s.precision = kMaxField;
        // Left adjustment wins over zero fill, since zeros after the text would change how a
        // number reads.
        if (s.left)
            s.zero = false;

        if (*f == XCHAR('h')) {
            ++f;
            s.size = Size::Short;
            if (*f == XCHAR('h')) {
                ++f;
                s.size = Size::Char;
            }
        } else if (*f == XCHAR('l')) {
            ++f;
            s.size = Size::Long;
            if (*f == XCHAR('l')) {
                ++f;
                s.size = Size::LongLong;
            }
        } else if (*f == XCHAR('I')) {
            // The tests run in order and stop at the first mismatch, so a format ending after "I"
            // is not read past its terminator.
            if (f[1] == XCHAR('6') && f[2] == XCHAR('4')) {
                f += 3;
                s.size = Size::LongLong;
            } else if (f[1] == XCHAR('3') && f[2] == XCHAR('2')) {
                f += 3;
                s.size = Size::Int32;
            } else {
                ++f;
                s.size = Size::Pointer;
            }
        } else if (*f == XCHAR('z') || *f == XCHAR('t') || *f == XCHAR('j')) {
            s.size = *f == XCHAR('j') ? Size::LongLong : Size::Pointer;
            ++f;
        } else if (*f == XCHAR('w')) {
            ++f;
            s.size = Size::Wide;
        } else if (*f == XCHAR('L')) {
            ++f;  // long double is double here
        }

        const XCHAR conv = *f;
        // The format ended inside a conversion. This leaves the outer loop and drops the
        // unfinished part: "abc%5" prints "abc".
        if (!conv)
            break;
        ++f;
        switch (conv) {
        case 'd':
        case 'i': {
            long long v;
            switch (s.size) {
            case Size::Char:
                // A char arrives promoted to int, and the cast cuts it back: "%hhd" with 300
                // prints 44.
                v = (signed char)va_arg(args, int);
                break;
            case Size::Short:
                v = (short)va_arg(args, int);
                break;
            case Size::LongLong:
            case Size::Pointer:
                v = va_arg(args, long long);
                break;
            default:
                v = va_arg(args, int);
                break;
            }
            AppendAscii(out, FormatNarrow(NumericSpec(s, "ll", 'd'), v));
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            unsigned long long v;
            switch (s.size) {
            case Size::Char:
                v = (unsigned char)va_arg(args, unsigned);
                break;
            case Size::Short:
                v = (unsigned short)va_arg(args, unsigned);
                break;
            case Size::LongLong:
            case Size::Pointer:
                v = va_arg(args, unsigned long long);
                break;
            default:
                // Reading 32 bits as unsigned before widening makes "%x" with -1 print ffffffff
                // and not sixteen digits.
                v = va_arg(args, unsigned);
                break;
            }
            Spec us = s;
            us.plus = us.space = false;  // signs belong to signed conversions only
            AppendAscii(out, FormatNarrow(NumericSpec(us, "ll", char(conv)), v));
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            double v = va_arg(args, double);
            AppendAscii(out, FormatNarrow(NumericSpec(s, "", char(conv)), v));
            break;
        }
        case 'p': {
            Spec ps = s;
            // The precision forces leading zeros, so with 8-byte pointers 0x1234 prints as
            // 0000000000001234. Clearing alt leaves out the 0X prefix.
            ps.precision = int(2 * sizeof(void*));
            ps.alt = false;
            unsigned long long v = (unsigned long long)(uintptr_t)va_arg(args, void*);
            AppendAscii(out, FormatNarrow(NumericSpec(ps, "ll", 'X'), v));
            break;
        }
        case 'c':
        case 'C': {
            int v = va_arg(args, int);
            // An h, l or w prefix decides. Without one, 'c' takes the format's own character type
            // and 'C' the opposite one: in a wide format %C reads a narrow character.
            bool wideArg;
            if (s.size == Size::Short || s.size == Size::Char)
                wideArg = false;
            else if (s.size == Size::Long || s.size == Size::Wide)
                wideArg = true;
            else
                wideArg = (conv == 'c') == kWide;
            AppendChar(out, s, wideArg, v);
            break;
        }
        case 's':
        case 'S': {
            // Fetched as an untyped pointer, since the choice of character type follows and does
            // not affect the argument's size.
            const void* p = va_arg(args, const void*);
            bool wideArg;
            if (s.size == Size::Short || s.size == Size::Char)
                wideArg = false;
            else if (s.size == Size::Long || s.size == Size::Wide)
                wideArg = true;
            else
                wideArg = (conv == 's') == kWide;
            AppendString(out, s, wideArg, p);
            break;
        }
        // The pointer is still consumed, so that later conversions read their own arguments.
        case 'n':
            (void)va_arg(args, void*);  // counts are never written back
            break;
        // "%y" comes out as "%y". It takes no argument of its own, though a '*' in it has already
        // used one.
        default:
            // Not a conversion: keep the text as written.
            out.append(start, size_t(f - start));
            break;
        }
    }
}

// Append is defined in this source file, so the character types that other sources can use must be
// instantiated here.
template class StringFormatter<wchar_t>;
template class StringFormatter<char>;
