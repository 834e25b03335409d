// The subject a new annotation of each type starts with, in the interface's language.
#pragma once

namespace kv::annot {

// The default subject of type code 0 to 13 (the typewriter shares the text box's): "" for 0
// and for any other number.
const wchar_t* DefaultSubject(int type);

}  // namespace kv::annot
