// The path language of form-data XML documents, apart from the parser: dot-separated steps,
// each an element name with an optional index in brackets ("a[0].b[2]"), "@name" for an
// attribute or "@" alone for the element's own text. CFormXMLDoc turns the steps into
// selections; the native tests check the grammar.
#pragma once

#include <string>
#include <string_view>

namespace kv::xml {

// Indexes above this refuse the step: a field name from a document must not make the writer
// create millions of elements.
constexpr int kMaxFormIndex = 65535;

struct FormPathStep
{
    enum Kind {
        Element,    // name[index]
        Attribute,  // @name
        OwnText     // "@" alone
    };
    Kind kind = Element;
    std::wstring name;
    long long index = 0;  // element steps: 0 without an index; may be negative or too large
    bool validName = false;
};

// Takes the next step off the path: the text up to the first "." (all of it without one),
// the dots after it dropped, trailing backslashes removed. A path that starts with "." has an
// empty first step. False when the path is empty (no step left).
bool takeFormPathStep(std::wstring& path, std::wstring& step);
// Reads a step: "@" starts an attribute step; a step longer than 3 characters that ends with
// "]" has the decimal number after its last "[" as its index and the part before it as its
// name.
FormPathStep parseFormPathStep(std::wstring_view step);
// An XML name, with at most one prefix ("a", "xfa:data"), without dots: never a query
// expression.
bool isValidFormName(std::wstring_view name);
// Whether an element step's index can select an element (0 up to kMaxFormIndex).
bool isUsableFormIndex(long long index);

}  // namespace kv::xml
