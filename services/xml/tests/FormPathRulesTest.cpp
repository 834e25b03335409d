/*
 * Pins down how a form path is cut into steps and how a single step is read into kind, name, index
 * and a validity flag. The first test drives takeFormPathStep until the path is used up, the
 * second feeds parseFormPathStep from a table. Parsing and judging an index are separate: a step
 * can parse well and still carry an index that isUsableFormIndex refuses.
 */
#include "services/xml/FormPathRules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kv::xml;

namespace {

// Takes the path by value because takeFormPathStep shortens it with each call; the loop ends at
// the first false, and that call adds no step.
std::vector<std::wstring> Steps(std::wstring path)
{
    std::vector<std::wstring> steps;
    std::wstring step;
    while (takeFormPathStep(path, step))
        steps.push_back(step);
    return steps;
}

}  // namespace

// A run of dots and backslashes counts as one separator, and one at the end adds no step. One at
// the start does leave an empty first step. Cutting goes on after an "@" step.
TEST(FormPathRules, StepsAndSeparators)
{
    EXPECT_EQ(Steps(L"form.name"), (std::vector<std::wstring>{L"form", L"name"}));
    EXPECT_EQ(Steps(L"a..b...c"), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(Steps(L".b"), (std::vector<std::wstring>{L"", L"b"}));  // an empty first step
    EXPECT_EQ(Steps(L"a\\\\.b\\"), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(Steps(L"a.@id.ignored"), (std::vector<std::wstring>{L"a", L"@id", L"ignored"}));
    EXPECT_EQ(Steps(L"a."), (std::vector<std::wstring>{L"a"}));
    EXPECT_TRUE(Steps(L"").empty());
}

TEST(FormPathRules, StepForms)
{
    struct Case
    {
        const wchar_t* step;
        FormPathStep::Kind kind;
        const wchar_t* name;
        // 0 when the step gives no index or one that is no number.
        long long index;
        // Speaks of the name alone: "b[-1]" is valid although its index is not usable.
        bool valid;
    } cases[] = {
        {L"b[2]", FormPathStep::Element, L"b", 2, true},
        {L"name", FormPathStep::Element, L"name", 0, true},
        {L"ab[ 12x]", FormPathStep::Element, L"ab", 12, true},
        {L"b[-1]", FormPathStep::Element, L"b", -1, true},
        {L"b[]", FormPathStep::Element, L"b[]", 0, false},  // three characters: no index
        {L"[12]", FormPathStep::Element, L"", 12, false},
        {L"b/c", FormPathStep::Element, L"b/c", 0, false},
        {L"b[x]", FormPathStep::Element, L"b", 0, true},
        {L"@id", FormPathStep::Attribute, L"id", 0, true},
        {L"@", FormPathStep::OwnText, L"", 0, false},
        {L"@a[1]", FormPathStep::Attribute, L"a[1]", 0, false},
        // Names that would be query expressions, and others that are no names.
        {L"beta|alpha", FormPathStep::Element, L"beta|alpha", 0, false},
        {L"*", FormPathStep::Element, L"*", 0, false},
        {L"ancestor::*", FormPathStep::Element, L"ancestor::*", 0, false},
        {L"a:b:c", FormPathStep::Element, L"a:b:c", 0, false},
        {L"node()", FormPathStep::Element, L"node()", 0, false},
        {L"@*", FormPathStep::Attribute, L"*", 0, false},
        {L"a b", FormPathStep::Element, L"a b", 0, false},
        {L"1a", FormPathStep::Element, L"1a", 0, false},
        {L"xfa:data[1]", FormPathStep::Element, L"xfa:data", 1, true},
        {L"Name_2-b", FormPathStep::Element, L"Name_2-b", 0, true},
        {L"\u00e9l\u00e8ve", FormPathStep::Element, L"\u00e9l\u00e8ve", 0, true},
    };
    for (const Case& c : cases) {
        const FormPathStep s = parseFormPathStep(c.step);
        EXPECT_EQ(s.kind, c.kind) << c.step;
        EXPECT_EQ(s.name, c.name) << c.step;
        EXPECT_EQ(s.index, c.index) << c.step;
        EXPECT_EQ(s.validName, c.valid) << c.step;
    }
    // The limits of a usable index: negative ones are refused and kMaxFormIndex itself is still
    // allowed. Digits too many for a long long must also end in a refused index, not wrap to a
    // small usable one.
    EXPECT_FALSE(isUsableFormIndex(-1));
    EXPECT_TRUE(isUsableFormIndex(kMaxFormIndex));
    EXPECT_FALSE(isUsableFormIndex(parseFormPathStep(L"b[99999999999999999999]").index));
}
