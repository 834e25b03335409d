/*
 * Flattens a book into a page-ordered list of audio and wait entries and moves a cursor,
 * currentIndex, through it. The constructor fills the list; Start places the cursor and enters the
 * playing state, PlayCurrent sends the entry's media number or arms the wait timer, and Next steps
 * on when the owner learns that the media or the wait has ended. The selected subtitle lives in
 * the shared rendition action, not in the entry, so Start and Next set it before they play.
 */
#include "layers/link/AutoPlayList.h"

#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/SharedObject.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "engine/document/links/MultimediaFile.h"
#include "media/MediaPlayRecord.h"

namespace {

LinkRendition* AsRendition(LinkAction* action) {
  return action && action->getKind() == actionRendition ? static_cast<LinkRendition*>(action) : nullptr;
}

// Searches within length, so the text needs no closing zero. Case counts: "audio/mpeg" matches
// "audio" at i = 0, "Audio/mpeg" does not. A text shorter than part never enters the loop.
bool Contains(const ByteString* text, const char* part) {
  if (!text || !text->data) return false;
  const size_t n = std::strlen(part);
  for (int i = 0; i + (int)n <= text->length; ++i) {
    if (std::memcmp(text->data + i, part, n) == 0) return true;
  }
  return false;
}

}  // namespace

bool IsAutoPlayAudio(LinkAction* action) {
  LinkRendition* rendition = AsRendition(action);
  if (!rendition) return false;
  MultimediaFile* file = rendition->getMediaFile();
  if (!file) return false;
  const ByteString* type = file->getContentType();
  return Contains(type, "audio") || Contains(type, "mp3");
}

int SelectedSubtitle(LinkAction* action) {
  LinkRendition* rendition = AsRendition(action);
  return rendition ? rendition->currentSubtitlePos : -1;
}

void SelectSubtitle(LinkAction* action, int index, bool startToo) {
  if (LinkRendition* rendition = AsRendition(action)) {
    rendition->currentSubtitlePos = index;
    if (startToo) rendition->subtitleStartPos = index;
  }
}

// The range starts at the entry's own page and can only widen: on page 5 with subtitles on pages 4
// and 6 it becomes 4 to 6. So firstPage <= page <= lastPage holds after construction.
CAutoPlayListEntry::CAutoPlayListEntry(int page, int media, LinkAction* action)
    : page(page), media(media), firstPage(page), lastPage(page), currentPage(page), action(action) {
  if (!action) return;
  sharedIncRef(action);
  const int count = GetMediaSubtitleCount(action);
  for (int i = 0; i < count; ++i) {
    MediaSubtitleInfo* subtitle = LinkAction::GetSubtitle(action, i);
    if (!subtitle) continue;
    if (subtitle->page < firstPage) firstPage = subtitle->page;
    if (subtitle->page > lastPage) lastPage = subtitle->page;
  }
}

CAutoPlayListEntry::~CAutoPlayListEntry() {
  if (action) ReleaseSharedObject(action);
}

CAutoPlayList::CAutoPlayList(AutoPlayHost* host) : host(host) {
  if (!host || !host->HasView()) return;
  const int pages = host->PageCount();
  std::vector<AutoPlayScreen> screens;
  for (int page = 1; page <= pages; ++page) {
    screens.clear();
    host->ScreenAnnots(page, &screens);
    bool appended = false;
    for (const AutoPlayScreen& screen : screens) {
      if (screen.disableAutoplay || !IsAutoPlayAudio(screen.action)) continue;
      entries.push_back(new CAutoPlayListEntry(page, screen.objNum, screen.action));
      appended = true;
    }
    // A page without playable audio still gets an entry, with media 0, so the list waits there
    // instead of jumping over the page.
    if (!appended) entries.push_back(new CAutoPlayListEntry(page, 0, nullptr));
  }
}

CAutoPlayList::~CAutoPlayList() {
  for (CAutoPlayListEntry* entry : entries) delete entry;
}

int CAutoPlayList::Start(int page, bool restart) {
  if (!host || !host->HasView()) return 0;
  if (state == kPlaying) {
    if (!restart) return 0;
    // Must come before currentIndex moves, because it stops the media of the entry that is still
    // current.
    StopCurrentMedia();
  }
  for (int i = 0; i < GetSize(); ++i) {
    if (entries[i]->page == page) {
      currentIndex = i;
      break;
    }
  }
  // firstPage below page means the entry's subtitles begin on an earlier page, so Next passes over
  // it. With subtitles on pages 4 and 5, the entry on page 5 is skipped, unless Start begins right
  // on it.
  for (int i = currentIndex + 1; i < GetSize(); ++i) {
    if (i >= 0) entries[i]->skip = entries[i]->firstPage != entries[i]->page;
  }
  state = kPlaying;
  CAutoPlayListEntry* entry = Current();
  if (entry && entry->action && GetMediaSubtitleCount(entry->action) > 0) {
    int selected = -1;
    // Entered in the middle of a recording, the list selects the first subtitle on this page; when
    // the entry's page is its first page, -1 stays, meaning no subtitle chosen.
    if (entry->page != entry->firstPage) {
      const int count = GetMediaSubtitleCount(entry->action);
      for (int i = 0; i < count; ++i) {
        MediaSubtitleInfo* subtitle = LinkAction::GetSubtitle(entry->action, i);
        if (subtitle && subtitle->page == entry->page) {
          selected = i;
          break;
        }
      }
    }
    SelectSubtitle(entry->action, selected, false);
    entry->currentPage = entry->page;
  }
  return PlayCurrent();
}

int CAutoPlayList::PlayCurrent() {
  if (!host || !host->HasView() || state != kPlaying) return 0;
  CAutoPlayListEntry* entry = Current();
  if (!entry) return 0;
  if (!host->IsPageVisible(entry->page)) host->TurnToPage(entry->page);
  if (entry->media) {
    host->Send(kAutoPlayPlay, entry->media);
    return entry->media;
  }
  host->SetWaitTimer(AutoPlayTimerId(entry->page));
  return entry->page;
}

int CAutoPlayList::Next() {
  if (!host || !host->HasView() || state != kPlaying) return 0;
  if (currentIndex < -1) currentIndex = -1;
  // Steps at least once, then passes over entries marked by Start or SeekToMedia. The size test
  // comes first, so the index is not used past the end.
  do {
    ++currentIndex;
  } while (currentIndex < GetSize() && entries[currentIndex]->skip);
  // Here currentIndex equals the size and Current() is null, so Stop posts no media stop but still
  // sends kAutoPlayEnded.
  if (currentIndex >= GetSize()) return Stop();
  CAutoPlayListEntry* entry = entries[currentIndex];
  if (entry->action && GetMediaSubtitleCount(entry->action) > 0) SelectSubtitle(entry->action, -1, true);
  return PlayCurrent();
}

int CAutoPlayList::StopCurrentMedia() {
  if (!host || !host->HasView() || state == kStopped) return 0;
  CAutoPlayListEntry* entry = Current();
  if (!entry || !entry->media) return 0;
  host->Post(kAutoPlayStopMedia, entry->media);
  return entry->media;
}

int CAutoPlayList::Stop() {
  if (!host || !host->HasView() || state == kStopped) return 0;
  // Has to run before state changes, since StopCurrentMedia does nothing once the list is stopped.
  const int result = StopCurrentMedia();
  state = kStopped;
  host->Send(kAutoPlayEnded, 0);
  return result;
}

void CAutoPlayList::StopAll() {
  if (!host || !host->HasView() || state == kStopped) return;
  host->StopHostPlayers();
  state = kStopped;
  host->Send(kAutoPlayEnded, 0);
}

int CAutoPlayList::Pause() {
  if (!host || !host->HasView() || state != kPlaying) return 0;
  CAutoPlayListEntry* entry = Current();
  if (!entry) return 0;
  // The state changes for a wait entry too. Its timer keeps running, but the owner ignores the end
  // of a wait unless state is playing.
  state = kPaused;
  if (!entry->media) return 0;
  host->Send(kAutoPlayPause, entry->media);
  return entry->media;
}

int CAutoPlayList::Resume() {
  if (!host || !host->HasView() || state == kPlaying) return 0;
  CAutoPlayListEntry* entry = Current();
  if (!entry) return 0;
  const bool wasPaused = state == kPaused;
  // The page to compare with the shown spread is that of the segment being played, since a
  // recording can run beyond its entry's page.
  int reference = entry->page;
  LinkRendition* rendition = AsRendition(entry->action);
  if (rendition && GetMediaSubtitleCount(rendition) > 0 && rendition->getPlayParams()) {
    const int current = kv::media::CurrentSegment(*rendition->getPlayParams());
    if (MediaSubtitleInfo* subtitle = LinkAction::GetSubtitle(rendition, current)) reference = subtitle->page;
  }
  int first = 0, last = 0;
  host->GetSpreadPages(&first, &last);
  // The reader has moved elsewhere, so playing begins again at the shown spread. Start moves
  // currentIndex, which is why the old media number is read first.
  if (reference < first || reference > last) {
    const int media = entry->media;
    const int result = Start(first, false);
    if (wasPaused || media) host->Send(kAutoPlayMediaStopped, media);
    return result;
  }
  state = kPlaying;
  if (entry->media) {
    host->Send(kAutoPlayResume, rendition ? (intptr_t)rendition->getPlayParams() : 0);
    return entry->media;
  }
  host->SetWaitTimer(AutoPlayTimerId(entry->page));
  return entry->page;
}

int CAutoPlayList::IsCurrentPageShown() {
  if (!host || !host->HasView() || state != kPlaying) return 0;
  CAutoPlayListEntry* entry = Current();
  if (!entry) return 0;
  int first = 0, last = 0;
  host->GetSpreadPages(&first, &last);
  return first <= entry->currentPage && entry->currentPage <= last;
}

int CAutoPlayList::IsCurrentMedia(int media) const {
  const CAutoPlayListEntry* entry = Current();
  return state == kPlaying && entry && entry->media == media;
}

int CAutoPlayList::SetCurrentPage(int page) {
  CAutoPlayListEntry* entry = Current();
  if (state == kStopped || !entry) return 0;
  entry->currentPage = page;
  return page;
}

// Moves the cursor without playing or changing state; an unknown media number leaves it where it
// was. The skip marks of the entries after it are then worked out again.
int CAutoPlayList::SeekToMedia(int media) {
  for (int i = 0; i < GetSize(); ++i) {
    if (entries[i]->media == media) {
      currentIndex = i;
      break;
    }
  }
  for (int i = currentIndex + 1; i < GetSize(); ++i) {
    if (i >= 0) entries[i]->skip = entries[i]->firstPage != entries[i]->page;
  }
  return currentIndex;
}
