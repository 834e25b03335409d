#include "services/xml/FormPathRules.h"

namespace kv::xml {

bool takeFormPathStep(std::wstring& path, std::wstring& step)
{
    if (path.empty())
        return false;
    const size_t dot = path.find(L'.');
    step = path.substr(0, dot);
    if (dot == std::wstring::npos) {
        path.clear();
    } else {
        const size_t next = path.find_first_not_of(L'.', dot);
        path.erase(0, next == std::wstring::npos ? path.size() : next);
    }
    while (!step.empty() && step.back() == L'\\')
        step.pop_back();
    return true;
}

namespace {

bool isNameStart(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool isNameChar(wchar_t c)
{
    return isNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == 0xB7;
}

// An XML name without colons and dots (the dot separates path steps).
bool isPlainName(std::wstring_view name)
{
    if (name.empty() || !isNameStart(name[0]))
        return false;
    for (wchar_t c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

}  // namespace

bool isValidFormName(std::wstring_view name)
{
    // The name becomes a step of a query: only a plain name, or one with a prefix, is taken,
    // so that "a|b", "*" or "ancestor::*" from a document never select anything else.
    const size_t colon = name.find(L':');
    if (colon == std::wstring_view::npos)
        return isPlainName(name);
    return isPlainName(name.substr(0, colon)) && isPlainName(name.substr(colon + 1));
}

bool isUsableFormIndex(long long index)
{
    return index >= 0 && index <= kMaxFormIndex;
}

FormPathStep parseFormPathStep(std::wstring_view step)
{
    FormPathStep out;
    if (!step.empty() && step[0] == L'@') {
        out.name.assign(step.substr(1));
        out.kind = out.name.empty() ? FormPathStep::OwnText : FormPathStep::Attribute;
        out.validName = isValidFormName(out.name);
        return out;
    }
    std::wstring_view name = step;
    const size_t open = step.rfind(L'[');
    if (step.size() > 3 && step.back() == L']' && open != std::wstring_view::npos) {
        name = step.substr(0, open);
        // A decimal integer: blanks, a sign, digits up to the first other character.
        size_t i = open + 1;
        while (i < step.size() && (step[i] == L' ' || step[i] == L'\t'))
            ++i;
        bool negative = false;
        if (i < step.size() && (step[i] == L'-' || step[i] == L'+'))
            negative = step[i++] == L'-';
        long long value = 0;
        for (; i < step.size() && step[i] >= L'0' && step[i] <= L'9'; ++i) {
            if (value <= kMaxFormIndex)
                value = value * 10 + (step[i] - L'0');
        }
        out.index = negative ? -value : value;
    }
    out.name.assign(name);
    out.validName = isValidFormName(out.name);
    return out;
}

}  // namespace kv::xml
