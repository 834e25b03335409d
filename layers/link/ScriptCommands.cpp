/*
 * Turns page-script text into calls on a ScriptHost and keeps no state of its own. Named actions
 * and rate texts are first read into a plain struct, whose kind, page and argument check choose
 * the host call. Media-execute text goes to the target's player first, and the clip is started
 * only when it has none. A play, control or page-turn command that lacks arguments still answers
 * 1: it counts as taken and does nothing.
 */
#include "layers/link/ScriptCommands.h"

#include "layers/link/LinkScriptRules.h"

namespace kv::link {

namespace {
const int kScriptCodePlay = 18;
}

int RunNamedCommand(ScriptHost* host, const std::u16string& name) {
  const NamedCommand c = ReadNamedCommand(name);
  switch (c.kind) {
    case NamedCommand::kNone:
      return 0;
    case NamedCommand::kCheckAnswers:
    case NamedCommand::kClearAnswers:
      host->RunScriptOnPagePlayers(name);
      return 0;
    case NamedCommand::kControlAudio: {
      if (!c.enoughPieces) return 1;
      void* annot = nullptr;
      int media = 0, page = 0;
      // A page below 0 is searched as 0, the shown pages. A clip that already has a player is not
      // started again.
      if (host->FindAnnotByName(c.page > 0 ? c.page : 0, c.name, &annot, &media, &page) && media > 0 &&
          !host->HasPlayerOf(media))
        host->Post(kScriptCodePlay, media);
      return 1;
    }
    case NamedCommand::kPlayAnnot: {
      if (!c.enoughPieces) return 1;
      if (c.page < 0) {
        host->SendToOwner(c.forward);
        return 1;
      }
      void* annot = nullptr;
      int media = 0, page = 0;
      if (host->FindAnnotByName(c.page, c.name, &annot, &media, &page)) {
        if (!host->IsPageVisible(page)) host->PreparePage(page);
        host->PlayAnnot(annot, c.text);
      }
      return 1;
    }
    case NamedCommand::kPlayParent:
      if (c.enoughPieces) host->SendToOwner(c.forward);
      return 1;
    case NamedCommand::kGoToPage:
      if (c.enoughPieces) host->TurnToPage(c.page);
      return 1;
  }
  return 0;
}

int RunMediaCommand(ScriptHost* host, int target, const std::u16string& command) {
  if (target <= 0 || command.empty()) return 0;
  const int answer = host->RunScriptOnPlayer(target, command);
  if (answer >= 0) return answer;
  if (command == u"tavro_control_audio") {
    host->Post(kScriptCodePlay, target);
    return 1;
  }
  static const std::u16string kSeek = u"tavro_media_seek(";
  if (command.compare(0, kSeek.size(), kSeek) == 0) {
    // Sent, not posted: the command runs again on the next line and needs the player this start
    // makes. The second answer is dropped.
    host->Send(kScriptCodePlay, target);
    host->RunScriptOnPlayer(target, command);
    return 1;
  }
  return 0;
}

int RunSetRate(ScriptHost* host, const std::u16string& text) {
  const SetRateCommand c = ReadSetRate(text);
  if (!c.isCommand) return 0;
  if (c.page > 0 && c.index >= 0) {
    if (MediaPlayParams* record = host->RenditionRecordAt(c.page, c.index))
      host->Post(RateCode(c.rate), reinterpret_cast<intptr_t>(record));
  }
  return 1;
}

bool CheckLaunchTarget(ScriptHost* host, const std::u16string& bookPath, const std::u16string& fileName) {
  if (host->FileExists(LaunchCandidatePath(bookPath, fileName))) return true;
  host->ShowChapterMissing();
  return false;
}

}  // namespace kv::link
