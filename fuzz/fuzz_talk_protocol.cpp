// What the talk client makes of values that come from declarations and server answers: the
// server URL and the ids put into request queries, login types, the ids of a deletion, adapter
// addresses, volume GUID paths and font names, and talks' values written as XML text. The input
// is cut at NUL bytes into those values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "talk/rules/TalkProtocol.h"
#include "talk/rules/TalkXmlText.h"

namespace {

std::wstring Wide(const std::string& bytes) {
  std::wstring text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size && parts.size() < 64; ++i) {
    if (data[i] == 0)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  while (parts.size() < 6) parts.emplace_back();
  using namespace kv::talk;
  const std::wstring url = RequestUrl(Wide(parts[0]), PullQuery(Wide(parts[1])));
  // An escaped value holds no byte that could start or split a parameter.
  const std::wstring escaped = EscapeQueryValue(Wide(parts[2]));
  for (wchar_t c : escaped)
    if (c == L'&' || c == L'=' || c == L'#' || c == L'+' || c == L' ' || c > 0x7F) __builtin_trap();
  if (escaped.size() > 12 * (parts[2].size() / 2 + 1)) __builtin_trap();
  RequestUrl(Wide(parts[0]), LoginWithPasswordQuery(Wide(parts[3]), Wide(parts[4])));
  const std::wstring type = Wide(parts[5]);
  for (int current = 0; current < 3; ++current) {
    const int next = NextLoginType(current, !type.empty() && type[0] & 1, type.c_str());
    if (next < 0 || next > 2 || (current && next != current)) __builtin_trap();
  }
  JoinDeletionIds(parts);
  std::vector<AdapterAddress> adapters;
  for (const std::string& part : parts)
    adapters.push_back({reinterpret_cast<const uint8_t*>(part.data()), part.size()});
  const std::string macs = JoinMacAddresses(adapters);
  if (macs.size() > parts.size() * 13) __builtin_trap();
  VolumeFacts facts;
  facts.serial = size;
  facts.guidPath = parts[1];
  if (VolumeIdentityText(facts).size() > 259) __builtin_trap();
  SystemVolumeRoot(parts[2]);
  int bold = 0, italic = 0;
  MapStandardFontName(parts[3].c_str(), &bold, &italic);
  // Values of talks written as XML text: however hostile, one root element and no stray markup.
  XmlTextWriter writer;
  writer.Start(L"Talks");
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    const std::wstring name = Wide(parts[i]);
    writer.Start(IsXmlName(name) ? name : std::wstring(L"Talk"));
    writer.Attribute(L"talkId", Wide(parts[i + 1]));
    writer.Text(Wide(parts[i]));
    writer.CData(Wide(parts[i + 1]));
    writer.End();
  }
  writer.End();
  const std::string& text = writer.Result();
  if (text.rfind("<Talks", 0) != 0 || text.size() < 8 || text.compare(text.size() - 8, 8, "</Talks>") != 0) {
    if (text != "<Talks/>") __builtin_trap();
  }
  (void)url;
  return 0;
}
