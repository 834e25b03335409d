// The page scripts' texts over hostile input: any named command, media-execute command or
// "Media_SetRate" text runs over a host that finds every name and has every player, without
// reading past the text, with numbers inside the int range and at most the kept pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/document/links/MediaPlayParams.h"
#include "layers/link/LinkScriptRules.h"
#include "layers/link/ScriptCommands.h"

namespace {

class AnyHost : public kv::link::ScriptHost {
public:
  bool FindAnnotByName(int page, const std::u16string& name, void** annot, int* media,
                       int* annotPage) override {
    *annot = this;
    *media = (int)name.size() + 1;
    *annotPage = page > 0 ? page : 1;
    return !name.empty();
  }
  bool IsPageVisible(int page) override { return page == 1; }
  void PreparePage(int) override {}
  void PlayAnnot(void*, const std::u16string&) override {}
  bool SendToOwner(const std::u16string&) override { return true; }
  void TurnToPage(int) override {}
  bool HasPlayerOf(int media) override { return media % 2 == 0; }
  int RunScriptOnPlayer(int media, const std::u16string&) override { return media % 3 == 0 ? -1 : 1; }
  void RunScriptOnPagePlayers(const std::u16string&) override {}
  void Post(int code, intptr_t) override {
    if (code != 18 && (code < 194 || code > 196)) std::abort();
  }
  intptr_t Send(int, intptr_t) override { return 0; }
  MediaPlayParams* RenditionRecordAt(int page, int index) override {
    if (page < 1 || index < 0) std::abort();
    return &record;
  }
  bool FileExists(const std::u16string&) override { return false; }
  void ShowChapterMissing() override {}
  MediaPlayParams record{nullptr};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += (char16_t)(data[i] | (data[i + 1] << 8));
  if (size % 2) text += (char16_t)data[size - 1];
  AnyHost host;
  const int named = kv::link::RunNamedCommand(&host, text);
  if (named != 0 && named != 1) std::abort();
  kv::link::RunMediaCommand(&host, (int)(size % 7), text);
  const int rate = kv::link::RunSetRate(&host, text);
  if (rate != 0 && rate != 1) std::abort();
  if (kv::link::CutPieces(text, u"(,)").size() > 4096) std::abort();
  kv::link::CheckLaunchTarget(&host, text, text);
  return 0;
}
