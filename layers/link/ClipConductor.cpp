/*
 * Decides what happens when a clip is asked to play, pause, stop, change rate or follow its
 * subtitles, and leaves players, windows and messages to `host`. Start silences rival clips, works
 * out the first subtitle segment, then fetches, loads, shows and plays the player. Opened, Started
 * and Ended react to the player's progress and send linked clips their play command; StopMedia is
 * the shared teardown behind the stopping paths. State carried between calls sits in the record's
 * segment fields, the rendition's chosen subtitle, playedOnce, mediaRates and the auto-play list.
 */
#include "layers/link/ClipConductor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "layers/link/AutoPlayList.h"
#include "layers/link/LinkGeometry.h"
#include "layers/link/LinkScriptRules.h"
#include "media/MediaPlayRecord.h"

namespace kv::link {

namespace {

const int kKindMp3 = 6, kKindPagePlayer = 20;
// The scroll code and the full-screen codes 180 and 181 carry a pointer, the others used here a
// media number. The scroll box is a local array at the callers, so that code goes through Send,
// not Post, which could deliver it after the array is gone.
const int kCodeScrollToRect = 16, kCodePlay = 18, kCodeStop = 20, kCodeFullScreenStopped = 180,
          kCodeFullScreenStarts = 181, kCodePlace = 191, kCodeFullScreenEnded = 199,
          kCodeFullScreenBegan = 200, kCodeStopped = 251, kCodeResume = 252, kCodeStartOrResume = 254;

// Checks the kind before the cast; null and other kinds give null, so one test covers both.
LinkRendition* AsRendition(LinkAction* action) {
  return action && action->getKind() == actionRendition ? static_cast<LinkRendition*>(action) : nullptr;
}
LinkRendition* RenditionOf(MediaPlayParams* record) {
  return record ? AsRendition(static_cast<LinkAction*>(record->action)) : nullptr;
}
LinkAction* ActionOf(MediaPlayParams* record) {
  return record ? static_cast<LinkAction*>(record->action) : nullptr;
}
bool Flag(MediaPlayParams* record, int n) { return record && record->settings.options[n] != 0; }
bool Exclusive(MediaPlayParams* r) { return Flag(r, 1); }
bool OnlyOnce(MediaPlayParams* r) { return Flag(r, 2); }
bool TogglePoster(MediaPlayParams* r) { return Flag(r, 3); }
bool NoAutoPlay(MediaPlayParams* r) { return Flag(r, 0); }
bool BeyondSubtitle(MediaPlayParams* r) { return Flag(r, 6); }

// The annotation an action belongs to: its play record's media, else its annotation reference.
int AnnotOf(LinkAction* action) {
  LinkRendition* r = AsRendition(action);
  if (!r) return 0;
  if (r->getPlayParams() && r->getPlayParams()->annotNum > 0) return r->getPlayParams()->annotNum;
  return r->hasAnnotRef() ? r->getAnnotRef().num : 0;
}

// The player is the record's clip: the same media, or the same multi-page rendition.
bool SameClip(ClipPlayer* p, MediaPlayParams* record) {
  MediaPlayParams* own = p->Params();
  if (!own || !record) return false;
  return own->annotNum == record->annotNum || IsSameMultiPageRendition(ActionOf(record), ActionOf(own));
}

}  // namespace

// Needs the same annotation on both sides and subtitles of the first on at least two pages: pages
// 3, 3, 4 give true at the third entry, 3, 3, 3 give false. With one action passed twice, as Start
// does, it simply tells whether that clip spans pages.
bool IsSameMultiPageRendition(LinkAction* a, LinkAction* b) {
  LinkRendition* ra = AsRendition(a);
  LinkRendition* rb = AsRendition(b);
  if (!ra || !rb || AnnotOf(ra) == 0 || AnnotOf(ra) != AnnotOf(rb)) return false;
  const int count = GetMediaSubtitleCount(ra);
  int firstPage = 0;
  for (int i = 0; i < count; ++i) {
    MediaSubtitleInfo* s = LinkAction::GetSubtitle(ra, i);
    if (!s) continue;
    if (firstPage == 0) firstPage = s->page;
    if (s->page != firstPage) return true;
  }
  return false;
}

bool IsMediaOnShownPage(MediaPlayParams* record, const std::function<bool(int page)>& shown) {
  if (!record) return false;
  if (shown(record->page)) return true;
  LinkRendition* r = RenditionOf(record);
  if (record->windowType != 2 || !r) return false;
  for (int i = 0; i < GetMediaSubtitleCount(r); ++i) {
    MediaSubtitleInfo* s = LinkAction::GetSubtitle(r, i);
    if (s && shown(s->page)) return true;
  }
  return false;
}

// Fills box as min x, min y, max x, max y over the corners of the entry's quads, and leaves it
// untouched on false. Points are x, y pairs, so two quads mean 8 points and indices 0 to 15.
bool SubtitleBounds(LinkAction* action, int entry, double* box) {
  MediaSubtitleInfo* s = entry >= 0 ? LinkAction::GetSubtitle(action, entry) : nullptr;
  const int quads = s ? UsableQuadCount(s->points, s->pointCount) : 0;
  if (quads <= 0) return false;
  box[0] = box[2] = s->points[0];
  box[1] = box[3] = s->points[1];
  for (int i = 1; i < 4 * quads; ++i) {
    box[0] = std::min(box[0], s->points[2 * i]);
    box[2] = std::max(box[2], s->points[2 * i]);
    box[1] = std::min(box[1], s->points[2 * i + 1]);
    box[3] = std::max(box[3], s->points[2 * i + 1]);
  }
  return true;
}

bool ClipConductor::AutoPlaying() const { return autoPlay && autoPlay->state == CAutoPlayList::kPlaying; }
bool ClipConductor::AutoPlayingThis(int media) const { return autoPlay && autoPlay->IsCurrentMedia(media); }

ClipPlayer* ClipConductor::FirstPlayerOf(int media) {
  for (ClipPlayer* p : host->Players())
    if (p->Params() && p->Params()->annotNum == media) return p;
  return nullptr;
}

// Returns 1 when already playing and -1 when nothing was done; only a player with controller type
// 2 is resumed here, with Resume's result.
int ClipConductor::PlayRequest(int media) {
  ClipPlayer* p = FirstPlayerOf(media);
  if (!p) return -1;
  const bool playing = p->IsPlaying();
  if (kv::media::ControllerType(*p->Params()) == 2) return playing ? 1 : Resume(media);
  return playing ? 1 : -1;
}

// Returns 1 for a missing record or a refused page player document, else 0, even if nothing ends
// up playing. A type 2 clip with controls hands the new segment to its existing player, and
// start-or-resume continues an existing one; both fall through to a fresh start when no player
// matches. Any other request tears the clip's old player down first and builds anew.
int ClipConductor::Start(int code, MediaPlayParams* record) {
  if (!record) return 1;
  const int media = record->annotNum;
  LinkRendition* rendition = RenditionOf(record);
  if (record->mediaType == kKindPagePlayer && !host->CheckPagePlayerDocument(record)) return 1;
  bool handled = false;
  if (record->windowType == 2 && record->showControls) {
    for (ClipPlayer* p : host->Players()) {
      if (!SameClip(p, record)) continue;
      MediaPlayParams* own = p->Params();
      const int selected = rendition ? rendition->currentSubtitlePos : -1;
      kv::media::CurrentSegment(*own) = selected;
      kv::media::NextSegmentPosition(*own) = rendition ? rendition->subtitleStartPos : -1;
      // Positions count two per entry, so entry 3 starts at 6; FollowSubtitle halves them to get
      // back to the entry.
      if (selected >= 0 && BeyondSubtitle(record)) kv::media::NextSegmentPosition(*own) = 2 * selected;
      if (p->IsPlaying()) {
        p->SendToWindow(kCodeStopped, own->annotNum);
        host->Wait(50);
        p->PostToWindow(kCodeStartOrResume, own->annotNum);
      } else {
        p->Play();
      }
      handled = true;
      break;
    }
  } else if (code == kCodeStartOrResume) {
    for (ClipPlayer* p : host->Players()) {
      if (!SameClip(p, record)) continue;
      if (!p->IsPlaying()) {
        Resume(p->Params()->annotNum);
      } else {
        p->Play();
      }
      handled = true;
      break;
    }
  } else {
    host->RemoveZipPlayer(media);
    // StopMedia resets both fields to -1, so the chosen subtitle is saved here and put back after
    // it.
    const int selected = rendition ? rendition->currentSubtitlePos : -1;
    const int start = rendition ? rendition->subtitleStartPos : -1;
    StopMedia(media, record);
    if (rendition) {
      rendition->currentSubtitlePos = selected;
      rendition->subtitleStartPos = start;
    }
  }

  // Exclusive play. Each walk is bounded by the players it found at its start.
  if (record->mediaType == kKindPagePlayer && record->windowType != 3) {
    std::vector<ClipPlayer*> players = host->Players();
    // StopMedia deletes players, so the walk just collects media numbers; deleting midway could
    // leave dangling pointers in the copied list.
    std::vector<int> remove;
    for (ClipPlayer* p : players) {
      MediaPlayParams* own = p->Params();
      if (!own || !p->MediaBackend() || SameClip(p, record) || own->mediaType == kKindPagePlayer ||
          own->annotNum == bgmAnnot)
        continue;
      if (kv::media::ControllerType(*own) == 2) {
        p->Stop();
      } else {
        remove.push_back(own->annotNum);
      }
    }
    for (int m : remove) StopMedia(m, nullptr);
  }
  if (Exclusive(record)) {
    std::vector<ClipPlayer*> players = host->Players();
    std::vector<int> remove;
    for (ClipPlayer* p : players) {
      MediaPlayParams* own = p->Params();
      if (!own || SameClip(p, record) || own->annotNum == bgmAnnot) continue;
      // A kKindMp3 clip with controls and controller type 2 is stopped even if it is not exclusive
      // itself; other clips give way only when they are exclusive too.
      if (own->windowType == 2 && own->showControls && kv::media::ControllerType(*own) == 2 &&
          own->mediaType == kKindMp3) {
        p->Stop();
      } else if (p->MediaBackend() && Exclusive(own)) {
        remove.push_back(own->annotNum);
      }
    }
    for (int m : remove) StopMedia(m, nullptr);
    if (record->windowType == 1)
      host->SendFullScreenTop(kCodeFullScreenStarts, reinterpret_cast<intptr_t>(record));
  }
  // Left until after the exclusive pass, so an existing player that goes on also silences its
  // rivals.
  if (handled) return 0;

  // A clip in playedOnce gets a fresh start only while the list is playing.
  if (!AutoPlaying() && playedOnce.count(media)) return 0;
  // If the running list holds this clip but is at another one, it gives up its current clip and
  // jumps here, before AutoPlayingThis is asked below.
  if (!NoAutoPlay(record) && AutoPlaying() && autoPlay->Current() && autoPlay->Current()->media != media) {
    bool listed = false;
    for (int i = 0; i < autoPlay->GetSize(); ++i) listed |= autoPlay->GetAt(i)->media == media;
    if (listed) {
      StopMedia(autoPlay->Current()->media, nullptr);
      autoPlay->SeekToMedia(media);
    }
  }

  // Where the subtitles start.
  kv::media::CurrentSegment(*record) = -1;
  kv::media::NextSegmentPosition(*record) = -1;
  if (rendition && GetMediaSubtitleCount(rendition) > 0) {
    SubtitleStartInput in;
    in.entryCount = GetMediaSubtitleCount(rendition);
    in.selected = rendition->currentSubtitlePos;
    in.start = rendition->subtitleStartPos;
    in.autoPlayingThis = AutoPlayingThis(media);
    in.spansPages = IsSameMultiPageRendition(rendition, rendition);
    for (int i = 0; i < in.entryCount && in.firstOnClipPage < 0; ++i) {
      MediaSubtitleInfo* s = LinkAction::GetSubtitle(rendition, i);
      if (s && s->page == record->page) in.firstOnClipPage = i;
    }
    in.playBeyondSubtitle = BeyondSubtitle(record);
    const SubtitleStart s = StartSubtitles(in);
    kv::media::CurrentSegment(*record) = s.current;
    kv::media::NextSegmentPosition(*record) = s.position;
  }

  ClipPlayer* player = host->GetPlayer(record);
  if (!player) return 0;
  host->MarkPlaying(record, true);
  if (player->DrawnOnPage() && !host->HasZipPlayer(media)) host->AddZipPlayer(player);
  host->LeaveHover(media);
  player->Load();
  auto stored = mediaRates.find(media);
  const double rate =
      StartRatePercent(stored == mediaRates.end() ? -1 : stored->second, kv::media::PlaySpeed(*record));
  if (rate != 100) player->SetRate(rate / 100.0);
  const bool hiddenWithControls = record->windowType == 2 && record->showControls;
  if (record->windowType == 2) {
    player->Show(false, true);
  } else {
    player->Show(true, false);
  }
  // A type 2 clip with controls and no current segment is loaded but waits; others play at once.
  if (!(hiddenWithControls && kv::media::CurrentSegment(*record) < 0)) player->Play();
  if (record->windowType == 1) host->Send(kCodeFullScreenBegan, media);
  return 0;
}

// Other exclusive kKindMp3 clips are stopped on the way, even if the wanted media has no player.
// Media 0 is refused with 1.
int ClipConductor::Resume(int media) {
  if (media == 0) return 1;
  for (ClipPlayer* p : host->Players()) {
    MediaPlayParams* own = p->Params();
    if (!own) continue;
    if (own->annotNum == media) {
      if (!p->IsPlaying()) p->Play();
    } else if (Exclusive(own) && own->mediaType == kKindMp3) {
      p->Stop();
    }
  }
  return 0;
}

int ClipConductor::Pause(int media) {
  if (media == 0) return 1;
  ClipPlayer* p = FirstPlayerOf(media);
  if (!p) return 0;
  p->Pause();
  // With media 0 the players stay: this stops the accompanying clips and clears the subtitle
  // choice.
  StopMedia(0, p->Params());
  return 0;
}

// A type 2 clip with controls and controller type 2 is told through its window and keeps its
// player, hence the 1. Others are torn down, and the auto-play list moves on if this was its
// current clip.
int ClipConductor::StopRequest(int media) {
  if (media < 1) return 1;
  ClipPlayer* p = FirstPlayerOf(media);
  MediaPlayParams* own = p ? p->Params() : nullptr;
  if (own && own->windowType == 2 && own->showControls && kv::media::ControllerType(*own) == 2) {
    p->SendToWindow(kCodeStopped, media);
    return 1;
  }
  host->RemoveZipPlayer(media);
  StopMedia(media, nullptr);
  if (autoPlay && autoPlay->IsCurrentMedia(media)) autoPlay->Next();
  return 0;
}

int ClipConductor::Stopped(int media) {
  if (media == 0) return 1;
  for (ClipPlayer* p : host->Players()) {
    MediaPlayParams* own = p->Params();
    // The full-screen notice goes out before StopMedia, while the clip's player is still in the
    // list.
    if (own && own->annotNum == media && Exclusive(own) && own->windowType == 1) {
      host->SendFullScreenTop(kCodeFullScreenStopped, reinterpret_cast<intptr_t>(own));
      break;
    }
  }
  host->RemoveZipPlayer(media);
  StopMedia(media, nullptr);
  if (autoPlay && autoPlay->IsCurrentMedia(media)) autoPlay->Next();
  return 0;
}

// Works in two ways. A nonzero media has its players deleted, and `record` serves as the clip only
// if none was found. Media 0 deletes no player and just winds down what hangs on `record`: its
// subtitle choice, the current subtitle's animation and the concurrent clips. Pause and
// ResetSubtitles use that form.
void ClipConductor::StopMedia(int media, MediaPlayParams* record) {
  int ignored = 0;
  int* count = enableCount ? enableCount : &ignored;
  // Lowered for the length of the call and raised again at the end, so an early return in between
  // would leave the count one short.
  --*count;
  MediaPlayParams* found = nullptr;
  std::vector<ClipPlayer*> doomed;
  if (media != 0) {
    for (ClipPlayer* p : host->Players()) {
      MediaPlayParams* own = p->Params();
      if (!own) continue;
      if (own->annotNum == media || (found && IsSameMultiPageRendition(ActionOf(found), ActionOf(own)))) {
        if (!found) found = own;
        doomed.push_back(p);
      }
    }
    if (found) host->MarkPlaying(found, false);
    for (ClipPlayer* p : doomed) host->DeletePlayer(p);
  }
  MediaPlayParams* clip = found ? found : record;
  std::vector<int> stops;
  if (LinkRendition* r = RenditionOf(clip)) {
    host->InvalidateMediaArea(clip);
    const int current = kv::media::CurrentSegment(*clip);
    if (MediaSubtitleInfo* s = current >= 0 ? LinkAction::GetSubtitle(r, current) : nullptr) {
      // An animation with duration 1 lasts as long as its subtitle, so stopping the clip stops it
      // too.
      if (s->animationDuration == 1 && s->animationNum > 0) stops.push_back(s->animationNum);
    }
    r->currentSubtitlePos = -1;
    r->subtitleStartPos = -1;
  }
  if (clip) {
    std::vector<int> concurrent, next;
    host->LinkedMedia(clip, &concurrent, &next);
    if (found && found->windowType == 1) host->Send(kCodeFullScreenEnded, found->annotNum);
    // Clips in `next` are not stopped; they are started by Ended. The media itself is skipped
    // below, so a clip linked to itself does not get its own stop.
    stops.insert(stops.end(), concurrent.begin(), concurrent.end());
    for (int m : stops)
      if (m != media) host->Send(kCodeStop, m);
  }
  ++*count;
}

int ClipConductor::Opened(int media) {
  if (media == 0) return 1;
  ClipPlayer* p = FirstPlayerOf(media);
  if (!p) return 0;
  MediaPlayParams* record = p->Params();
  const double rate = p->Rate();
  LinkRendition* rendition = RenditionOf(record);
  // With repeat count 0 the play-once mark and the appearance are set at opening instead of
  // waiting for Ended.
  if (rendition && record->repeatCount == 0) {
    if (OnlyOnce(record)) playedOnce[media] = record->page;
    if (TogglePoster(record)) host->SetAppearance(record, "N1");
  }
  const int current = kv::media::CurrentSegment(*record);
  if (AutoPlayingThis(media) && current >= 0) {
    if (MediaSubtitleInfo* s = LinkAction::GetSubtitle(rendition, current)) autoPlay->SetCurrentPage(s->page);
  }
  host->InvalidateMediaArea(record);
  const double lock = kv::media::LockDuration(*record);
  const bool noEntries = !rendition || GetMediaSubtitleCount(rendition) == 0;
  // The view moves to the clip and locks only when no later subtitle was chosen as the start;
  // otherwise the subtitle decides the place.
  if (lock > 0 && (noEntries || (rendition->currentSubtitlePos < 0 && rendition->subtitleStartPos < 1))) {
    if (host->CurrentPage() != record->page) host->GoToPage(record->page);
    double box[4] = {record->mediaX1, record->mediaY1, record->mediaX2, record->mediaY2};
    host->Send(kCodeScrollToRect, reinterpret_cast<intptr_t>(box));
    host->LockWindow(LockTimerId(media), LockPeriodMs(lock, rate));
  }
  std::vector<int> concurrent, next;
  host->LinkedMedia(record, &concurrent, &next);
  for (int m : concurrent) host->Send(kCodePlay, m);
  return 0;
}

int ClipConductor::Ended(int media) {
  if (media == 0) return 1;
  ClipPlayer* p = FirstPlayerOf(media);
  if (!p) return 0;
  MediaPlayParams* record = p->Params();
  if (OnlyOnce(record)) playedOnce[media] = record->page;
  if (TogglePoster(record)) {
    host->SetAppearance(record, "N1");
    host->MarkPlaying(record, false);
  }
  std::vector<int> concurrent, next;
  host->LinkedMedia(record, &concurrent, &next);
  // The follow-up clips start here, at the end; the concurrent ones were sent their play command
  // by Opened or Started.
  for (int m : next) host->Send(kCodePlay, m);
  return 0;
}

int ClipConductor::Started(int media) {
  if (media == 0) return 1;
  ClipPlayer* p = FirstPlayerOf(media);
  if (!p) return 0;
  host->InvalidateMediaArea(p->Params());
  std::vector<int> concurrent, next;
  host->LinkedMedia(p->Params(), &concurrent, &next);
  for (int m : concurrent) host->Send(kCodePlay, m);
  return 0;
}

int ClipConductor::FullScreenStopped(MediaPlayParams* record) {
  for (ClipPlayer* p : host->Players()) {
    MediaPlayParams* own = p->Params();
    if (!own || own == record) continue;
    // The two tests are independent, so a page player with controller type 2 and a backend gets
    // both messages; in FullScreenStarts it gets just the posted one.
    if (p->MediaBackend() && kv::media::ControllerType(*own) == 2)
      p->SendToWindow(kCodeFullScreenStopped, reinterpret_cast<intptr_t>(record));
    if (own->mediaType == kKindPagePlayer)
      p->PostToWindow(kCodeFullScreenStopped, reinterpret_cast<intptr_t>(record));
  }
  return 1;
}

int ClipConductor::FullScreenStarts(MediaPlayParams* record) {
  std::vector<int> remove;
  std::vector<ClipPlayer*> players = host->Players();
  for (ClipPlayer* p : players) {
    MediaPlayParams* own = p->Params();
    if (!own || own == record) continue;
    if (own->mediaType == kKindPagePlayer) {
      p->PostToWindow(kCodeFullScreenStarts, reinterpret_cast<intptr_t>(record));
    } else if (p->MediaBackend() && kv::media::ControllerType(*own) == 2) {
      p->Stop();
      p->SendToWindow(kCodeFullScreenStarts, reinterpret_cast<intptr_t>(record));
    } else if (p->MediaBackend() && Exclusive(own)) {
      remove.push_back(own->annotNum);
    }
  }
  for (int m : remove) StopMedia(m, nullptr);
  return 1;
}

int ClipConductor::ResetSubtitles(MediaPlayParams* record) {
  if (!record) return 1;
  // StopMedia reads the current segment to find the animation to stop, so it has to run before the
  // reset. Position 0 is the start of the first entry.
  StopMedia(0, record);
  kv::media::CurrentSegment(*record) = -1;
  kv::media::NextSegmentPosition(*record) = 0;
  return 1;
}

int ClipConductor::FollowSubtitle(MediaPlayParams* record) {
  if (!record) return 1;
  int entry = kv::media::CurrentSegment(*record);
  // With no current entry the next position is used: 4 and 5 both give entry 2.
  if (entry < 0 && kv::media::NextSegmentPosition(*record) >= 0)
    entry = kv::media::NextSegmentPosition(*record) / 2;
  MediaSubtitleInfo* s = entry >= 0 ? LinkAction::GetSubtitle(ActionOf(record), entry) : nullptr;
  if (!s) return 1;
  if (AutoPlayingThis(record->annotNum)) autoPlay->SetCurrentPage(s->page);
  if (s->page > 0 && !host->IsPageVisible(s->page)) host->TurnToPage(s->page);
  return 1;
}

int ClipConductor::SubtitleEnds(MediaPlayParams* record) {
  if (!record) return 1;
  MediaSubtitleInfo* s = LinkAction::GetSubtitle(ActionOf(record), kv::media::CurrentSegment(*record));
  // Other durations leave the animation running past its subtitle.
  if (s && s->animationNum > 0 && s->animationDuration == 1) host->Post(kCodeStop, s->animationNum);
  host->InvalidateMediaArea(record);
  return 1;
}

int ClipConductor::SubtitleBegins(MediaPlayParams* record) {
  if (!record) return 1;
  host->InvalidateMediaArea(record);
  const int entry = kv::media::CurrentSegment(*record);
  MediaSubtitleInfo* s = entry >= 0 ? LinkAction::GetSubtitle(ActionOf(record), entry) : nullptr;
  if (!s) return 1;
  if (AutoPlayingThis(record->annotNum)) autoPlay->SetCurrentPage(s->page);
  // The page is turned before the box is sent, because the box is in that page's coordinates.
  if (s->page > 0 && !host->IsPageVisible(s->page)) host->TurnToPage(s->page);
  if (s->animationNum > 0) host->Post(kCodePlay, s->animationNum);
  double box[4];
  if (SubtitleBounds(ActionOf(record), entry, box))
    host->Send(kCodeScrollToRect, reinterpret_cast<intptr_t>(box));
  return 1;
}

int ClipConductor::SetRate(int code, MediaPlayParams* record) {
  if (!record) return 0;
  // The page must be known first, as the value stored below packs it: page 12 and rate 150 give
  // 12150. Start hands it to StartRatePercent when the clip starts again.
  if (record->page <= 0) host->FillRecordPlace(record);
  const int rate = code == 194 ? settings->rateSlow : code == 195 ? settings->rateNormal : settings->rateFast;
  mediaRates[record->annotNum] = record->page * 1000 + rate;
  ClipPlayer* p = FirstPlayerOf(record->annotNum);
  if (!p) return 1;
  const double wanted = CommandRatePercent(rate, kv::media::PlaySpeed(*record));
  // Rates are doubles: 1.1 * 100 comes out slightly above 110, so equality is tested with a
  // tolerance.
  if (std::fabs(p->Rate() * 100.0 - wanted) < 1e-9) return 1;
  if (p->IsPlaying()) {
    Pause(record->annotNum);
    // The pause may have tidied the clip's players away.
    if (FirstPlayerOf(record->annotNum) != p) return 1;
    // Read after the pause, when the clip no longer advances, and sought again once the rate is
    // set.
    const double position = p->Position();
    p->SetRate(wanted / 100.0);
    p->Seek(position);
    Resume(record->annotNum);
  } else {
    const double position = p->Position();
    p->SetRate(wanted / 100.0);
    p->Seek(position);
  }
  return 1;
}

// Writes the window rectangle into winX1 to winY2, where an empty one hides the window. It stays
// empty while suspended or turning the page, and for window type 1. Type 2 tries the named
// controller, then the clip's own rectangle, then the subtitles on the current entry's page.
int ClipConductor::Place(MediaPlayParams* record, bool suspended) {
  if (!record) return 1;
  ClipRect rect;
  LinkRendition* rendition = RenditionOf(record);
  if (suspended || host->TurningPage()) {
    // empty: the player's window hides
  } else if (record->windowType == 2) {
    const int controllerPage = kv::media::ControllerPage(*record);
    const std::string name = kv::media::ControllerName(*record);
    bool placed = false;
    if (controllerPage == INT_MIN) {
      // A question from a page player's window: the bar's annotation here, else further up.
      if (!host->NamedAnnotRect(name, 0, &rect)) host->AskControllerWindow(record, &rect);
      placed = true;
    } else if (!name.empty() &&
               IsMediaOnShownPage(record, [this](int page) { return host->IsPageVisible(page); })) {
      if (controllerPage < 0) {
        // INT_MIN marks the record as carrying a question, the value the branch above looks for.
        // The real page is put back right after, and an empty or missing answer falls through to
        // the clip's own place.
        kv::media::ControllerPage(*record) = INT_MIN;
        ClipRect asked;
        const bool answered = host->AskControllerWindow(record, &asked);
        kv::media::ControllerPage(*record) = controllerPage;
        if (answered && !asked.Empty()) {
          rect = asked;
          placed = true;
        }
      } else if (controllerPage == 0) {
        // Counts as placed even if the name is not found, so the clip's own rectangle does not
        // take over.
        host->NamedAnnotRect(name, record->page, &rect);
        placed = true;
      }
    }
    if (!placed && host->IsPageVisible(record->page)) {
      rect = host->MediaClientRect(record);
    } else if (!placed && rendition) {
      // The subtitles of the current entry's page, when that page is shown.
      MediaSubtitleInfo* current = LinkAction::GetSubtitle(rendition, kv::media::CurrentSegment(*record));
      if (current && host->IsPageVisible(current->page)) {
        // MediaClientRect takes a record, so the union goes into a throwaway one: boxes (10, 10,
        // 50, 20) and (10, 25, 80, 35) give (10, 10, 80, 35).
        MediaPlayParams probe(nullptr);
        probe.page = current->page;
        bool any = false;
        for (int i = 0; i < GetMediaSubtitleCount(rendition); ++i) {
          double box[4];
          MediaSubtitleInfo* s = LinkAction::GetSubtitle(rendition, i);
          if (!s || s->page != current->page || !SubtitleBounds(rendition, i, box)) continue;
          if (!any) {
            probe.mediaX1 = box[0], probe.mediaY1 = box[1], probe.mediaX2 = box[2], probe.mediaY2 = box[3];
          } else {
            probe.mediaX1 = std::min(probe.mediaX1, box[0]);
            probe.mediaY1 = std::min(probe.mediaY1, box[1]);
            probe.mediaX2 = std::max(probe.mediaX2, box[2]);
            probe.mediaY2 = std::max(probe.mediaY2, box[3]);
          }
          any = true;
        }
        if (any) rect = host->MediaClientRect(&probe);
      }
    }
  } else if (record->windowType == 3 && host->IsPageVisible(record->page)) {
    rect = host->MediaClientRect(record);
  }
  record->winX1 = rect.left;
  record->winY1 = rect.top;
  record->winX2 = rect.right;
  record->winY2 = rect.bottom;
  return 1;
}

}  // namespace kv::link
