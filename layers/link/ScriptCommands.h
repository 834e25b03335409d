// The page-script commands the link layer takes from code 23 (named actions, media-execute
// commands, launches) and code 211 ("Media_SetRate"). They reach the book, the players and the
// owner window through a small host, so the commands run with a fake one.
#pragma once

#include <cstdint>
#include <string>

class MediaPlayParams;

namespace kv::link {

class ScriptHost {
public:
  virtual ~ScriptHost() = default;
  // The annotation named name (matched in the system code page) on a page (above 0) or on the
  // shown pages from first to last (0); its object number and page, or false.
  virtual bool FindAnnotByName(int page, const std::u16string& name, void** annot, int* media,
                               int* annotPage) = 0;
  virtual bool IsPageVisible(int page) = 0;
  virtual void PreparePage(int page) = 0;
  // Code 26 with {annot, text or null when empty}, sent to the host window.
  virtual void PlayAnnot(void* annot, const std::u16string& text) = 0;
  // The named action sent to the owner window of the enclosing full-screen frame; false when
  // there is none.
  virtual bool SendToOwner(const std::u16string& name) = 0;
  virtual void TurnToPage(int page) = 0;
  virtual bool HasPlayerOf(int media) = 0;
  // The answer of the clip's player's RunScript: 1 or 0; -1 when the clip has no player.
  virtual int RunScriptOnPlayer(int media, const std::u16string& command) = 0;
  virtual void RunScriptOnPagePlayers(const std::u16string& name) = 0;
  // Through the view adaptor.
  virtual void Post(int code, intptr_t value) = 0;
  virtual intptr_t Send(int code, intptr_t value) = 0;
  // The play record of the main action of the annotation at index on page, when it is a
  // rendition; null otherwise.
  virtual MediaPlayParams* RenditionRecordAt(int page, int index) = 0;
  virtual bool FileExists(const std::u16string& path) = 0;
  virtual void ShowChapterMissing() = 0;
};

// Code 23 with a named action: 1 when taken, 0 when the host goes on with it.
int RunNamedCommand(ScriptHost* host, const std::u16string& name);
// Code 23 with a media-execute action aimed at target.
int RunMediaCommand(ScriptHost* host, int target, const std::u16string& command);
// Code 211.
int RunSetRate(ScriptHost* host, const std::u16string& text);
// True when the launch's file lies beside the book; else the user is told and the answer is
// false.
bool CheckLaunchTarget(ScriptHost* host, const std::u16string& bookPath, const std::u16string& fileName);

}  // namespace kv::link
