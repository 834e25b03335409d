// Dialog templates and dialog initialisation data as bytes, plain code in both builds: the
// size of a template, its font and a copy with another font, and the walk over the entries
// of initialisation data. Every read stays inside the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::mfc {

struct DialogTemplateFont
{
    std::u16string face;
    uint16_t pointSize = 0;
};

// The template's length in bytes (header and every item); nullopt when it does not fit in
// size bytes.
std::optional<size_t> DialogTemplateSize(const uint8_t* data, size_t size);
// The font the template names (DS_SETFONT); nullopt without one or when the template is cut.
std::optional<DialogTemplateFont> ReadDialogTemplateFont(const uint8_t* data, size_t size);
// A copy of the template with the font set (DS_SETFONT added); the items keep their
// alignment. Empty when the template cannot be read.
std::vector<uint8_t> SetDialogTemplateFont(const uint8_t* data, size_t size, const std::u16string& face,
                                           uint16_t pointSize);

// Dialog initialisation data: control id (16 bits), message (16 bits), length (32 bits) and
// that many bytes, until a control id of 0. visit answers false to stop; an entry whose
// length runs past the end ends the walk. Answers false when the walk stopped early.
bool WalkDialogInitData(const uint8_t* data, size_t size,
                        const std::function<bool(uint16_t control, uint16_t message, const uint8_t* bytes,
                                                 size_t length)>& visit);

}  // namespace kv::mfc
