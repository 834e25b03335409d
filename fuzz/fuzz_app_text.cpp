// The application's text rules over arbitrary bytes: engine byte strings and UTF-8 to UTF-16,
// the command line split into arguments at NUL bytes, hex and colour texts, filter items, save
// names, the browser command, the association texts and the document name of a URL's query.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/AssociationRules.h"
#include "app/CommandLineRules.h"
#include "app/DocumentNameRules.h"
#include "shell/EngineSetupRules.h"
#include "shell/WindowHelperRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::app::byteStringToUtf16(data, size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kv::app::utf8ToUtf16(bytes);
  kv::app::engineConfigurationText(bytes);
  kv::app::engineReportText(static_cast<int>(size % 10) - 1, static_cast<int>(size) - 5, bytes);
  kv::app::decodeUrlComponent(bytes);

  const std::wstring text(data, data + size);
  std::vector<std::wstring> args{L"Kaviro.exe"};
  std::wstring current;
  for (wchar_t c : text) {
    if (c == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  args.push_back(current);
  kv::app::parseViewerCommandLine(args);
  kv::app::chooseLanguage(text, args.back(), static_cast<uint16_t>(size * 31), size & 1);

  kv::app::urlQueryDocumentName(text);
  kv::app::parseHexColor(text);
  kv::app::hexToBytes(text);
  kv::app::hexDecodeString(text);
  std::vector<std::wstring> items;
  kv::app::splitFilterString(text, items);
  kv::app::findFilterIndex(items, args.back());
  kv::app::splitToArray(text, L";|", items);
  kv::app::makeDefaultSaveName(text, args.back(), text, L".pdf");
  kv::app::browserCommandLine(args.front(), text);
  kv::app::associationOpenCommand(text);
  kv::app::associationIconText(text);
  std::map<wchar_t, std::wstring> letters;
  for (size_t i = 0; i + 1 < args.size() && i < 26; ++i)
    letters[static_cast<wchar_t>(L'a' + i)] = args[i + 1];
  kv::app::moveToFrontOfMruList(kv::app::chooseOpenWithLetter(letters, L"TavroEditor.exe", text).letter,
                                text);
  return 0;
}
