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

bool isValidFormName(std::wstring_view name)
{
    return !name.empty() && name.find_first_of(L"[]@.\\/") == std::wstring_view::npos;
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
