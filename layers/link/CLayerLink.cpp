/*
 * Makes a book's links, media annotations, background music and auto play react to the pointer,
 * page changes, commands and messages from the book view. OnViewNotify takes the messages, offers
 * them to OnMediaNotify first and then handles page spans, auto play and saved state; the mouse
 * handlers find the annotation under the pointer and run its actions through the book. The hover
 * fields, the two page spans, the auto-play list and enableCount are shared by these paths. Player
 * walks go through the locked MediaPlayerManager, and Paint places the players before it draws
 * highlights and frames.
 */
#include "layers/link/CLayerLink.h"

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <vector>

#include "annotations/AnnotKeyReaders.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "engine/document/links/PdfLink.h"
#include "layers/CToolBase.h"
#include "layers/link/CLinkTracker.h"
#include "layers/link/LinkGeometry.h"
#include "media/MediaPlayRecord.h"
#include "media/MediaPlayerManager.h"
#include "media/MediaWMPlayer.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CWnd.h"
#include "services/settings/CPropertyMap.h"
#include "shell/WindowHelpers.h"

namespace {

const UINT kContextMenuMedia = 455;
const WPARAM kCodeVisibleChanged = 258;
// Media started with an annotation's actions, and after them, at most.
const int kMaxLinkedMedia = 64;

// The kind is checked before the static_cast, because the cast itself checks nothing. A null
// action gives null, so callers can pass the result of getAction straight in.
LinkRendition* AsRendition(LinkAction* action) {
  return action && action->getKind() == actionRendition ? static_cast<LinkRendition*>(action) : nullptr;
}

// The mouse-over highlight flag of a rendition's play record, and its mouse-over animation.
bool MouseOverHighlight(LinkRendition* r) {
  return r && r->getPlayParams() &&
         kv::annot::PlayFlag(r->getPlayParams()->settings, kv::annot::kPlayMouseOverHighlight);
}
bool SubtitleMouseOver(LinkRendition* r) {
  return r && r->getPlayParams() &&
         kv::annot::PlayFlag(r->getPlayParams()->settings, kv::annot::kPlayHasMouseOverAnimation);
}

// A Windows timer repeats until it is killed, so killing it first makes the wait one-shot. The
// page comes back out of the id: page 12 was set as 0x0600000C, and the low 24 bits give 12 again.
void CALLBACK AutoPlayTimerProc(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(hwnd, id);
  ::SendMessageW(hwnd, kBookNotifyMessage, kAutoPlayWaitEnded, AutoPlayTimerPage((unsigned)id));
}

// The auto-play list's view of the layer's book and window.
class LayerAutoPlayHost : public AutoPlayHost {
public:
  explicit LayerAutoPlayHost(CLayerLink* layer) : layer(layer) {}
  CPDFBook* Book() { return layer->GetBook(); }
  // The other overrides use Book() and its view without a check of their own, so the list has to
  // ask this before it calls them.
  bool HasView() override { return Book() && Book()->GetBookView(); }
  int PageCount() override { return Book()->GetPageCount(); }
  void ScreenAnnots(int page, std::vector<AutoPlayScreen>* out) override {
    auto* editor = dynamic_cast<CPDFAnnotEditor*>(Book()->annotEditor);
    // A negative result means the page was not locked, so the method leaves without UnlockPage and
    // out stays as it was. The list then treats the page as one without audio.
    if (!editor || editor->LockPage(page) < 0) return;
    const int count = editor->GetAnnotCount();
    for (int i = 0; i < count; ++i) {
      ByteString* subtype = editor->GetAnnotSubtype(i);
      // ByteString carries its own length, so the length is compared before the bytes; a longer
      // name that merely begins with "Screen" does not match.
      const bool screen =
          subtype && subtype->length == 6 && std::equal(subtype->data, subtype->data + 6, "Screen");
      if (screen) {
        AutoPlayScreen s;
        s.objNum = editor->GetAnnotRefNum(i);
        s.disableAutoplay = editor->GetAnnotBool(i, "TAVRO_DISABLE_AUTOPLAY") > 0;
        s.action = editor->GetAnnotAction(i, nullptr);
        out->push_back(s);
      }
    }
    editor->UnlockPage();
  }
  bool IsPageVisible(int page) override { return Book()->IsPageVisible(page); }
  void TurnToPage(int page) override { Book()->TurnToPage(page); }
  void GetSpreadPages(int* first, int* last) override { Book()->GetSpreadPages(first, last); }
  intptr_t Send(int code, intptr_t value) override { return Book()->GetBookView()->Send(code, value); }
  void Post(int code, intptr_t value) override { Book()->GetBookView()->Post(code, value); }
  void SetWaitTimer(unsigned id) override {
    if (layer->GetHost() && layer->GetHost()->m_hWnd)
      ::SetTimer(layer->GetHost()->m_hWnd, id, 1000, AutoPlayTimerProc);
  }
  void StopHostPlayers() override {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    // NextPlayer takes no position, so the place of the walk is kept in the manager, and a walk
    // begun inside another would move it. Without the outermost lock the method gives up and stops
    // nothing.
    if (!guard.outermost) return;
    for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(layer->GetHost()); p;
         p = MediaPlayerManager::NextPlayer()) {
      p->Stop();
    }
  }

private:
  CLayerLink* layer;
};

// Restores the enable counter on every way out of a player teardown.
class SuspendScope {
public:
  // While the scope lives the count is one lower: a layer enabled once goes from 1 to 0, and
  // Paint, which needs a count above 0, draws nothing during the teardown.
  explicit SuspendScope(int* count) : count(count) { --*count; }
  ~SuspendScope() { ++*count; }
  // A copy would raise the counter a second time when it is destroyed, so copying is ruled out.
  SuspendScope(const SuspendScope&) = delete;
  SuspendScope& operator=(const SuspendScope&) = delete;

private:
  int* count;
};

}  // namespace

BEGIN_MESSAGE_MAP(CLayerLink, CLayerBase)
ON_COMMAND(CLayerLink::kCmdMediaPlay, OnMediaPlay)
ON_COMMAND(CLayerLink::kCmdMediaPause, OnMediaPause)
ON_COMMAND(CLayerLink::kCmdMediaStop, OnMediaStop)
ON_COMMAND(CLayerLink::kCmdBackgroundMusic, OnBackgroundMusic)
ON_COMMAND(CLayerLink::kCmdAutoPlay, OnAutoPlay)
ON_COMMAND(CLayerLink::kCmdAutoPlayPause, OnAutoPlayPause)
ON_COMMAND(CLayerLink::kCmdAutoPlayResume, OnAutoPlayResume)
ON_COMMAND(CLayerLink::kCmdAutoPlayStop, OnAutoPlayStop)
ON_UPDATE_COMMAND_UI(CLayerLink::kCmdMediaPlay, OnUpdateMediaPlay)
ON_UPDATE_COMMAND_UI(CLayerLink::kCmdMediaPause, OnUpdateMediaPause)
ON_UPDATE_COMMAND_UI(CLayerLink::kCmdMediaStop, OnUpdateMediaStop)
ON_UPDATE_COMMAND_UI(CLayerLink::kCmdBackgroundMusic, OnUpdateBackgroundMusic)
ON_UPDATE_COMMAND_UI(CLayerLink::kCmdAutoPlay, OnUpdateAutoPlay)
END_MESSAGE_MAP()

kv::link::ClipHost* NewLayerClipHost(CLayerLink* layer);
kv::link::ScriptHost* NewLayerScriptHost(CLayerLink* layer);
void ForgetClipAdaptors(kv::link::ClipHost* host);

// Members are initialised in the order the class declares them, not in the order written here.
// clipHost must therefore be declared before conductor, and conductor before playedOnce and
// mediaRates, which read from it.
CLayerLink::CLayerLink(LPCWSTR, CPDFBook* book, CWnd* host)
    : CLayerBase(L"LINK", book, host),
      clipHost(NewLayerClipHost(this)),
      scriptHost(NewLayerScriptHost(this)),
      conductor(new kv::link::ClipConductor(clipHost, &settings)),
      playedOnce(conductor->playedOnce),
      mediaRates(conductor->mediaRates) {
  // The conductor gets the address of the counter, so it sees each change by Enable or
  // SuspendScope without being told.
  conductor->enableCount = &enableCount;
  autoPlayHost = new LayerAutoPlayHost(this);
  MediaPlayerManager::ArmFirstPlay();
}

CLayerLink::~CLayerLink() {
  // The order matters: this call still writes to conductor, and the list was built on
  // autoPlayHost. The conductor in turn was given clipHost, so clipHost is deleted after it.
  DeleteAutoPlay();
  bgmAction = nullptr;
  delete autoPlayHost;
  delete conductor;
  delete scriptHost;
  delete clipHost;
}

// Methods that go on to use book without a null check test this first; it is false for a null book
// too.
bool CLayerLink::DocumentOpen() const { return book && book->IsOpen(); }

bool CLayerLink::HandTool() const { return bookView && bookView->GetLastToolCommand() == kToolHand; }

void CLayerLink::DeleteAutoPlay() {
  delete autoPlay;
  autoPlay = nullptr;
  // The conductor holds the same pointer, which would dangle until the next OnViewNotify refreshed
  // it.
  if (conductor) conductor->autoPlay = nullptr;
}

int CLayerLink::Attach(CPDFBook* newBook, CWnd* newHost) {
  CLayerBase::Attach(newBook, newHost);
  // Only a change to no book at all passes true and has the temporary files deleted. A change from
  // one book to another keeps them.
  Shutdown(newBook == nullptr);
  spread = visible = PageSpan();
  // Back to the defaults first, so that values of the previous book do not survive when the new
  // one is not open.
  settings = LinkLayerSettings();
  if (DocumentOpen()) {
    PlayerSettingReader reader;
    reader.getInt = [this](const char* key, int def) { return book->GetPlayerSettingInt(key, def); };
    reader.getIntArray = [this](const char* key, int* values) {
      return book->GetPlayerSettingIntArray(key, values);
    };
    settings = ReadLinkLayerSettings(reader);
  }
  playedOnce.clear();
  mediaRates.clear();
  bgmOn = 0;
  bgmAction = nullptr;
  bgmAnnot = 0;
  if (DocumentOpen()) {
    if (auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor)) {
      if (editor->LockPage(1) >= 0) {
        const int count = editor->GetAnnotCount();
        // Searches page 1 for the background music: a Screen annotation with a positive TAVRO_BGM.
        // The loop ends at the first one that has an action, so later ones are ignored.
        for (int i = 0; i < count && !bgmAction; ++i) {
          ByteString* subtype = editor->GetAnnotSubtype(i);
          const bool screen =
              subtype && subtype->length == 6 && std::equal(subtype->data, subtype->data + 6, "Screen");
          if (screen && editor->GetAnnotBool(i, "TAVRO_BGM") > 0) {
            bgmAction = editor->GetAnnotAction(i, nullptr);
            bgmAnnot = editor->GetAnnotRefNum(i);
          }
        }
        editor->UnlockPage();
      }
    }
    // Comes after the search, because a saved background music flag makes it run bgmAction at
    // once.
    RestoreAutoPlayState();
  }
  return 1;
}

void CLayerLink::DestroyPlayers(bool deleteTempFiles) {
  if (!host) return;
  // Keeps the layer suspended until the method returns, so a repaint caused by a closing player
  // window does not place or draw players that are being destroyed.
  SuspendScope suspended(&enableCount);
  RemoveAllZipPlayers();
  MediaPlayerManager::DestroyAll(host);
  ForgetClipAdaptors(clipHost);
  // Last, when the players of this window have been destroyed and no longer need the files.
  if (deleteTempFiles) MediaPlayerManager::DeleteTempFiles(host);
}

// Walks to the first player with this annotation number and stops it without removing it. It takes
// the manager's lock itself, so a caller already holding that lock would get nothing stopped.
void CLayerLink::StopPlayerOf(int media) {
  if (!host) return;
  MediaPlayerManager::LockGuard guard;
  MediaPlayerManager::Lock(guard);
  if (!guard.outermost) return;
  for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer()) {
    if (p->GetParams() && p->GetParams()->annotNum == media) {
      p->Stop();
      break;
    }
  }
}

// Deletes the auto-play list without sending kAutoPlayEnded and clears the hover fields without
// HoverLeave, so no exit action of the old book runs here.
void CLayerLink::Shutdown(bool final) {
  DeleteAutoPlay();
  DestroyPlayers(final);
  hoverSubtitle = -1;
  hoverAnnot = 0;
  hoverPage = 0;
}

int CLayerLink::Enable(bool enable) {
  const int count = CLayerBase::Enable(enable);
  // A hover whose page is no longer visible would not get a normal leave. HoverLeave reads the
  // hover fields, so they are cleared after the call.
  if (hoverAnnot && book && !book->IsPageVisible(hoverPage)) {
    HoverLeave(true, true);
    hoverAnnot = hoverPage = 0;
    hoverSubtitle = -1;
  }
  if (count > 0 && DocumentOpen()) PlacePlayers(true);
  return count;
}

int CLayerLink::OnScrollBy(int, int, BOOL) {
  // A false argument hides the in-page players: they are windows of their own and would stay at
  // their old place while the page turns or the layer is disabled.
  if (DocumentOpen()) PlacePlayers(enableCount >= 1 && !book->IsTurningPage());
  return 0;
}

void CLayerLink::PlacePlayers(bool active) {
  if (!host) return;
  MediaPlayerManager::LockGuard guard;
  MediaPlayerManager::Lock(guard);
  if (!guard.outermost) return;
  for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer()) {
    MediaPlayParams* params = p->GetParams();
    // Windows of type 3 lie on the page itself; the others are not moved here.
    if (!params || params->windowType != 3) continue;
    if (active && book->IsPageVisible(params->page)) {
      // The media rectangle is stored in page coordinates, so it is converted afresh after a
      // scroll or a zoom. SetRect comes before Show, so the window does not appear at its old
      // place first.
      const double rect[4] = {params->mediaX1, params->mediaY1, params->mediaX2, params->mediaY2};
      p->SetRect(book->PageToViewRect(params->page, rect));
      p->Show(true, true);
    } else {
      p->Show(false, true);
    }
  }
}

// --- notifications ---

LRESULT CLayerLink::OnPageChanged() {
  // The annotation chosen by the last right click belongs to the view before the change, so the
  // media commands lose their target.
  menuTarget = 0;
  if (!DocumentOpen()) return 0;
  PageSpan now;
  book->GetSpreadPages(&now.first, &now.last);
  if (now == spread) return 0;
  // The reader has left the page being read aloud, so reading starts again from the page now
  // shown. A page turn made by the list itself does not get here, since its current page is then
  // in the spread. While a turn is in progress nothing is restarted.
  if (autoPlay && autoPlay->state == CAutoPlayList::kPlaying && !autoPlay->IsCurrentPageShown() &&
      !book->IsTurningPage()) {
    autoPlay->Start(book->GetCurrentPage(), true);
  }
  // Worked out before spread is overwritten, and spread is stored before the triggers fire: an
  // action that leads back here finds equal spans and returns instead of firing them again.
  const std::vector<PageTrigger> triggers = SpreadTriggers(spread, now);
  spread = now;
  for (const PageTrigger& t : triggers) book->FireAnnotTriggers(t.name, t.page);
  return 0;
}

LRESULT CLayerLink::OnVisibleChanged() {
  if (!DocumentOpen()) return 0;
  PageSpan now;
  book->GetVisiblePageRange(&now.first, &now.last);
  if (now == visible) return 0;
  const PageSpan before = visible;
  visible = now;
  // visible is already stored, so a range met during a page turn is remembered but fires no
  // triggers.
  if (book->IsTurningPage()) return 0;
  for (const PageTrigger& t : VisibleTriggers(before, now)) book->FireAnnotTriggers(t.name, t.page);
  return 0;
}

// Puts annotations and media back to their starting state: value 0 for the shown spread, value 1
// for the whole book. Players stop first, then hidden flags and posters are restored, then page
// triggers fire as if the pages had just been opened.
LRESULT CLayerLink::OnReset(LPARAM value) {
  if (value != 0 && value != 1) return 0;
  if (!DocumentOpen()) return 0;
  PageSpan range;
  if (value == 1) {
    range = PageSpan{1, book->GetPageCount()};
    DestroyPlayers(false);
    playedOnce.clear();
    mediaRates.clear();
  } else {
    book->GetSpreadPages(&range.first, &range.last);
    // The numbers are collected under the lock and the players stopped after it is released,
    // because StopPlayerOf needs the outermost lock. Background music is left out and plays on.
    std::vector<int> media;
    {
      MediaPlayerManager::LockGuard guard;
      MediaPlayerManager::Lock(guard);
      if (guard.outermost) {
        for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p;
             p = MediaPlayerManager::NextPlayer()) {
          MediaPlayParams* params = p->GetParams();
          if (params && range.Contains(params->page) && params->annotNum != bgmAnnot)
            media.push_back(params->annotNum);
        }
      }
    }
    SuspendScope suspended(&enableCount);
    for (int m : media) StopPlayerOf(m);
    ForgetPlayedOnce(&playedOnce, range);
    ForgetMediaRates(&mediaRates, range);
  }
  OnAutoPlayStop();
  bool changed = false;
  if (auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor)) {
    for (int page = range.first; page <= range.last; ++page) {
      // A page that cannot be locked is left as it is and the others are still restored.
      if (editor->LockPage(page) < 0) continue;
      const int count = editor->GetAnnotCount();
      for (int i = 0; i < count; ++i) {
        if (editor->GetAnnotBool(i, "TAVRO_SCREEN_TOGGLE_POSTER") > 0) {
          changed |= editor->SetAppearanceStateByName(i, "N", true) > 0;
        }
        const int initial = editor->GetAnnotInt(i, "TAVRO_INITIAL_HIDDEN", 0);
        if (initial == 1 || initial == 2) {
          const int flags = editor->GetAnnotFlags(i);
          const bool hidden = (flags & 2) != 0;
          // Bit 2 of the annotation flags is Hidden; 1 asks for visible and 2 for hidden. With
          // initial 2, flags 4 become 6; with initial 1, flags 6 become 4. Flags that already
          // agree are not written, so changed stays false.
          if (hidden != (initial == 2)) {
            editor->SetAnnotFlags(i, initial == 2 ? flags | 2 : flags & ~2);
            changed = true;
          }
        }
      }
      editor->UnlockPage();
    }
  }
  // Once for the whole range, after the last page has been unlocked, and not at all when nothing
  // was altered.
  if (changed) book->FlushAnnotChanges();
  hoverAnnot = hoverPage = 0;
  hoverSubtitle = -1;
  menuTarget = 0;
  PageSpan nowSpread, nowVisible;
  book->GetSpreadPages(&nowSpread.first, &nowSpread.last);
  book->GetVisiblePageRange(&nowVisible.first, &nowVisible.last);
  // The triggers of pages that went away are fired by hand here, because the spans are emptied
  // just below and OnPageChanged could no longer tell which pages had been left.
  for (int p : PagesLeaving(spread, nowSpread)) book->FireAnnotTriggers("PC", p);
  for (int p : PagesLeaving(visible, nowVisible)) book->FireAnnotTriggers("PI", p);
  // With empty spans the two calls below treat the shown pages as newly entered and fire their
  // opening triggers again.
  spread = visible = PageSpan();
  OnPageChanged();
  return OnVisibleChanged();
}

LRESULT CLayerLink::OnViewNotify(WPARAM code, LPARAM value) {
  // The list is created and deleted in several places, so the conductor's copies are brought up to
  // date before each message is handled.
  conductor->autoPlay = autoPlay;
  conductor->bgmAnnot = bgmAnnot;
  LRESULT answer = 0;
  if (OnMediaNotify(code, value, &answer)) return answer;
  switch (code) {
    case kBookHostAction:
      return OnHostAction(reinterpret_cast<LinkAction*>(value));
    case 211:
      if (!book || !value) return 0;
      // The message carries a pointer to zero-ended UTF-16 text; it is copied into a string of its
      // own before the script runs.
      return kv::link::RunSetRate(scriptHost, std::u16string(reinterpret_cast<const char16_t*>(value)));
    case kBookFrameMoved:
      Replace(value);
      return 0;
    case kBookPageChanged:
      return OnPageChanged();
    case kCodeVisibleChanged:
      return OnVisibleChanged();
    case kBookAttached:
      if (bgmAction && DocumentOpen()) {
        bgmOn = 1;
        book->ExecuteAction(bgmAction, nullptr, nullptr, nullptr);
      }
      return OnPageChanged();
    case kBookDocCommand:
      return OnReset(value);
    case kAutoPlayWaitEnded:
      // A timer armed before a pause or a stop can still fire. The state test drops it, so the
      // list does not move on while it is paused.
      if (DocumentOpen() && autoPlay && autoPlay->state == CAutoPlayList::kPlaying) {
        if (book->GetViewMode()) {
          autoPlay->Next();
        } else {
          autoPlay->Stop();
        }
      }
      return 0;
    case kAutoPlayMediaStopped:
      // Other media can stop while the list plays; the list steps on only for the media of its
      // current entry.
      if (autoPlay && autoPlay->IsCurrentMedia((int)value)) autoPlay->Next();
      return 0;
    case kBookOpenFailed:
    case kBookClosing:
      // The list is gone before SaveAutoPlayState runs, so that call stores state 0 and index -1,
      // and the next opening does not resume auto play. The reader messages below save while the
      // list still exists and so keep its position.
      if (autoPlay) {
        autoPlay->Stop();
        DeleteAutoPlay();
      }
      SaveAutoPlayState();
      return 0;
    case kBookEnterReader:
    case kBookReaderWindowTakeOver:
      SaveAutoPlayState();
      return 0;
    case kBookFullScreenClosing:
    case kBookReaderTakeOver:
      DestroyPlayers(false);
      return 0;
    case kBookLeaveReader:
      if (DocumentOpen()) book->GoToPage(book->GetCurrentPage(), true);
      return 0;
    case kBookReaderShowChildren:
      if (value != 0 && host) {
        // A closing popup player's frame: that media's player goes.
        IMediaPlayer* removed = nullptr;
        {
          MediaPlayerManager::LockGuard guard;
          MediaPlayerManager::Lock(guard);
          if (guard.outermost) {
            for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p;
                 p = MediaPlayerManager::NextPlayer()) {
              if (p->GetParams() && p->GetParams()->annotNum == (int)value) {
                // Takes the player at the walk's present position out of the manager, so it has to
                // be called before NextPlayer moves on.
                removed = MediaPlayerManager::RemoveCurrentPlayer();
                break;
              }
            }
          }
        }
        // Deleted after the lock block has ended, so the player's destruction does not run under
        // the manager's lock.
        if (removed) {
          delete removed;
          return 1;
        }
      }
      if (DocumentOpen()) {
        book->GoToPage(book->GetCurrentPage(), true);
        // Counterpart of the save made when the reader took over: the list goes on from the stored
        // entry.
        RestoreAutoPlayState();
      }
      return 0;
    default:
      return 0;
  }
}

void CLayerLink::Replace(LPARAM value) {
  if (!DocumentOpen() || !host) return;
  const bool active = enableCount > 0;
  MediaPlayerManager::LockGuard guard;
  MediaPlayerManager::Lock(guard);
  if (!guard.outermost) return;
  for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer()) {
    MediaPlayParams* params = p->GetParams();
    CWnd* window = p->GetHostWindow();
    if (!params || !window || !window->m_hWnd) continue;
    if (params->windowType == 2 && params->showControls) {
      // Posted, not sent, so the player windows handle the message after this walk has released
      // the manager's lock.
      const bool shown = active && kv::link::IsMediaOnShownPage(
                                       params, [this](int page) { return book->IsPageVisible(page); });
      ::PostMessageW(window->m_hWnd, kBookNotifyMessage, 191, shown ? 1 : 0);
    } else if (params->windowType == 3 && book->IsPageVisible(params->page)) {
      ::PostMessageW(window->m_hWnd, kBookNotifyMessage, kBookFrameMoved, value);
    }
  }
}

// --- auto play ---

void CLayerLink::SaveAutoPlayState() {
  if (!book || !book->GetProperties()) return;
  CPropertyMap* map = book->GetProperties();
  // State, index and subtitle must be read before Stop at the end of this branch, since Stop sets
  // the state to stopped. A paused list is saved as paused, with its own state value.
  if (autoPlay && autoPlay->state != CAutoPlayList::kStopped) {
    map->SetInt(L"tavro_player_autoplay_state", autoPlay->state);
    map->SetInt(L"tavro_player_autoplay_idx", autoPlay->currentIndex);
    CAutoPlayListEntry* entry = autoPlay->Current();
    map->SetInt(L"tavro_player_autoplay_subtitle",
                entry && GetMediaSubtitleCount(entry->action) > 0 ? SelectedSubtitle(entry->action) : 0);
    autoPlay->Stop();
  } else {
    map->SetInt(L"tavro_player_autoplay_state", 0);
    map->SetInt(L"tavro_player_autoplay_idx", -1);
    map->SetInt(L"tavro_player_autoplay_subtitle", -1);
  }
  map->SetInt(L"tavro_player_bgm_play", bgmOn);
}

void CLayerLink::RestoreAutoPlayState() {
  if (!book || !book->GetProperties()) return;
  CPropertyMap* map = book->GetProperties();
  const int index = map->GetInt(L"tavro_player_autoplay_idx");
  const int state = map->GetInt(L"tavro_player_autoplay_state");
  const int subtitle = map->GetInt(L"tavro_player_autoplay_subtitle");
  if (state != 0 && index >= 0) {
    if (!autoPlay) autoPlay = new CAutoPlayList(autoPlayHost);
    // An index beyond the present list is ignored; the list then stays stopped at its initial
    // position.
    if (index < autoPlay->GetSize()) {
      autoPlay->currentIndex = index;
      autoPlay->state = state;
      CAutoPlayListEntry* entry = autoPlay->Current();
      if (subtitle > 0 && entry && GetMediaSubtitleCount(entry->action) > 0)
        SelectSubtitle(entry->action, subtitle, false);
      // A list saved while paused gets its index and state back but plays nothing until it is
      // resumed.
      if (state == CAutoPlayList::kPlaying) autoPlay->PlayCurrent();
    }
  }
  bgmOn = map->GetInt(L"tavro_player_bgm_play");
  if (bgmOn && bgmAction) book->ExecuteAction(bgmAction, nullptr, nullptr, nullptr);
}

// Tells whether a MediaWMPlayer of this window is playing for an annotation other than that of the
// given action. OnAutoPlay passes the background music, which may go on under the reading. Under a
// nested lock the answer is false.
bool IsOtherAudioPlaying(CWnd* host, LinkAction* action) {
  if (!host) return false;
  LinkRendition* own = AsRendition(action);
  const int reference = own && own->getPlayParams() ? own->getPlayParams()->annotNum : 0;
  MediaPlayerManager::LockGuard guard;
  MediaPlayerManager::Lock(guard);
  if (!guard.outermost) return false;
  for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer()) {
    if (p->GetParams() && p->GetParams()->annotNum != reference && dynamic_cast<MediaWMPlayer*>(p) &&
        p->IsPlaying())
      return true;
  }
  return false;
}

// One command with three results: a paused list resumes, a playing one is left alone, and a
// stopped or absent one starts at the current page unless other audio is playing.
void CLayerLink::OnAutoPlay() {
  if (!DocumentOpen() || !book->GetViewMode()) return;
  if (autoPlay && autoPlay->state == CAutoPlayList::kPaused) {
    autoPlay->Resume();
    return;
  }
  if (autoPlay && autoPlay->state == CAutoPlayList::kPlaying) return;
  if (IsOtherAudioPlaying(host, bgmAction)) return;
  if (!autoPlay) autoPlay = new CAutoPlayList(autoPlayHost);
  autoPlay->Start(book->GetCurrentPage(), false);
}

void CLayerLink::OnAutoPlayPause() {
  if (autoPlay && autoPlay->state == CAutoPlayList::kPlaying) autoPlay->Pause();
}

void CLayerLink::OnAutoPlayResume() {
  if (autoPlay && autoPlay->state != CAutoPlayList::kPlaying) autoPlay->Resume();
}

void CLayerLink::OnAutoPlayStop() {
  if (!autoPlay) return;
  // Deleting the list stops no player and sends nothing, so StopAll has to come first; it stops
  // the players and announces the end.
  autoPlay->StopAll();
  DeleteAutoPlay();
}

void CLayerLink::OnUpdateAutoPlay(CCmdUI* ui) {
  ui->Enable(DocumentOpen() && book->GetViewMode() != 0);
  ui->SetCheck(autoPlay && autoPlay->state == CAutoPlayList::kPlaying ? 1 : 0);
}

// --- media commands ---

void CLayerLink::OnMediaPlay() {
  if (!menuTarget || !DocumentOpen()) return;
  PdfAnnot* annot = book->FindAnnotByRef(menuTarget, -1, 0);
  LinkRendition* rendition = annot ? AsRendition(annot->getAction("")) : nullptr;
  if (!rendition) return;
  SelectSubtitle(rendition, -1, true);
  book->ExecuteAction(rendition, annot, nullptr, nullptr);
}

void CLayerLink::OnMediaPause() {
  if (menuTarget && bookView) bookView->Send(kAutoPlayPause, menuTarget);
}

void CLayerLink::OnMediaStop() {
  if (menuTarget && bookView) bookView->Send(kBookStopMedia, menuTarget);
}

void CLayerLink::OnBackgroundMusic() {
  // The flag flips even in a book without background music, and SaveAutoPlayState stores it either
  // way.
  bgmOn = !bgmOn;
  if (!bgmAction || !bookView || !DocumentOpen()) return;
  if (bgmOn) {
    book->ExecuteAction(bgmAction, nullptr, nullptr, nullptr);
  } else {
    // Ends the music by reporting its annotation as stopped, so it takes the same way through
    // OnViewNotify as other media.
    bookView->Send(kAutoPlayMediaStopped, bgmAnnot);
  }
}

void CLayerLink::OnUpdateMediaPlay(CCmdUI* ui) { ui->Enable(menuTarget > 0); }
void CLayerLink::OnUpdateMediaPause(CCmdUI* ui) { ui->Enable(menuTarget > 0); }
void CLayerLink::OnUpdateMediaStop(CCmdUI* ui) { ui->Enable(menuTarget > 0); }

void CLayerLink::OnUpdateBackgroundMusic(CCmdUI* ui) {
  ui->Enable(bgmAction != nullptr);
  ui->SetCheck(bgmOn ? 1 : 0);
}

// --- pointer ---

void CLayerLink::LinkedMedia(PdfAnnot* annot, int page, std::vector<int>* concurrent,
                             std::vector<int>* next) {
  // Fills concurrent with the media to start along with the annotation's actions and next with
  // those to start after them. Both stay unchanged when the page cannot be locked or the
  // dictionary cannot be read.
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
  if (!editor || editor->LockPage(page) < 0) return;
  book->LockDocument();
  PdfObject dict;
  book->GetPDFDoc()->getXRef()->fetch(annot->ref.num, annot->ref.gen, &dict);
  if (dict.isDict()) {
    int numbers[kMaxLinkedMedia];
    const int nc = editor->GetLinkedAnnots(annot, dict.getDict(), numbers, kMaxLinkedMedia, 0);
    // The count is limited to the buffer before it is used as an end: 70 gives 64 and -1 gives an
    // empty list.
    concurrent->assign(numbers, numbers + std::max(0, std::min(nc, kMaxLinkedMedia)));
    const int nn = editor->GetLinkedAnnots(annot, dict.getDict(), numbers, kMaxLinkedMedia, 1);
    next->assign(numbers, numbers + std::max(0, std::min(nn, kMaxLinkedMedia)));
  }
  // Released while the document is still locked; the locks are then given back in the reverse
  // order of taking them.
  dict.release();
  book->UnlockDocument();
  editor->UnlockPage();
}

void CLayerLink::InvalidateAnnot(PdfAnnot* annot) {
  if (!annot || !host || !host->m_hWnd) return;
  const double rect[4] = {annot->xMin, annot->yMin, annot->xMax, annot->yMax};
  RECT r = book->PageToViewRect(annot->pageNum, rect);
  // Five pixels more on each side, so that highlight edges just outside the annotation are
  // repainted too.
  InflateRect(&r, 5, 5);
  host->InvalidateRect(&r, TRUE);
}

// Works on the hover fields, so OnMouseMove sets them before this call and calls HoverLeave before
// it changes them. The annotation is looked up by number, because a kept pointer could outlive a
// rebuilt page.
void CLayerLink::HoverEnter(bool annotChanged, bool subtitleChanged) {
  PdfAnnot* annot = hoverAnnot ? book->FindAnnotByRef(hoverAnnot, -1, hoverPage) : nullptr;
  if (!annot) return;
  if (annotChanged) {
    if (LinkAction* enter = annot->getAction("E")) book->ExecuteAction(enter, annot, nullptr, nullptr);
  }
  if (LinkRendition* r = AsRendition(annot->getAction(""))) {
    if (subtitleChanged && hoverSubtitle >= 0 && SubtitleMouseOver(r)) {
      MediaSubtitleInfo* s = LinkAction::GetSubtitle(r, hoverSubtitle);
      if (s && s->mouseOverAnimationNum > 0 && bookView)
        bookView->Send(kBookStartMedia, s->mouseOverAnimationNum);
    }
    if (MouseOverHighlight(r)) InvalidateAnnot(annot);
  }
}

void CLayerLink::HoverLeave(bool annotChanged, bool subtitleChanged) {
  PdfAnnot* annot = hoverAnnot ? book->FindAnnotByRef(hoverAnnot, -1, hoverPage) : nullptr;
  if (!annot) return;
  if (LinkRendition* r = AsRendition(annot->getAction(""))) {
    if (subtitleChanged && hoverSubtitle >= 0 && SubtitleMouseOver(r)) {
      MediaSubtitleInfo* s = LinkAction::GetSubtitle(r, hoverSubtitle);
      // The animation is stopped on leaving only when its duration value is 1; with another value
      // it is left running. The stop is posted, while the start in HoverEnter is sent.
      if (s && s->mouseOverAnimationNum > 0 && s->mouseOverAnimationDuration == 1 && bookView)
        bookView->Post(kBookStopMedia, s->mouseOverAnimationNum);
    }
    if (MouseOverHighlight(r)) InvalidateAnnot(annot);
  }
  if (annotChanged) {
    if (LinkAction* exit = annot->getAction("X")) book->ExecuteAction(exit, nullptr, nullptr, nullptr);
  }
}

BOOL CLayerLink::OnMouseMove(UINT, POINT point) {
  if (!DocumentOpen()) return 1;
  if (book->IsTurningPage()) return 0;
  if (!HandTool()) {
    if (hoverAnnot) {
      HoverLeave(true, true);
      hoverAnnot = hoverPage = 0;
      hoverSubtitle = -1;
    }
    return 0;
  }
  PdfAnnot* annot = book->FindAnnotAtViewPoint(point.x, point.y);
  // A Screen annotation whose media is playing counts as no annotation here, so its hover
  // highlight and enter action do not interfere with the playback.
  if (annot && annot->isSubtype("Screen")) {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    if (guard.outermost) {
      for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer()) {
        if (p->GetParams() && p->GetParams()->annotNum == annot->ref.num && p->IsPlaying()) annot = nullptr;
        // Leaves the loop at once, since the condition above would read annot->ref through the
        // null pointer on the next pass.
        if (!annot) break;
      }
    }
  }
  int candidate = 0, candidatePage = 0, subtitle = hoverSubtitle;
  if (annot) {
    LinkRendition* r = annot->isSubtype("Screen") ? AsRendition(annot->getAction("")) : nullptr;
    if (r && (MouseOverHighlight(r) || SubtitleMouseOver(r))) {
      candidate = annot->ref.num;
      subtitle = -1;
      const int count = GetMediaSubtitleCount(r);
      if (count > 0) {
        int page = 0;
        const PagePoint at = book->ViewToPagePoint(point.x, point.y, &page);
        // Finds the passage under the pointer. The loop does not stop at a match, so where
        // passages overlap the one with the highest index is taken.
        for (int i = 0; i < count; ++i) {
          MediaSubtitleInfo* s = LinkAction::GetSubtitle(r, i);
          if (!s || s->page != at.page) continue;
          const int quads = UsableQuadCount(s->points, s->pointCount);
          if (quads > 0 && PointInQuads(s->points, quads, at.x, at.y)) subtitle = i;
        }
      }
    }
    // An enter or exit action is enough to make an annotation hoverable, even when it has no
    // highlight or is no Screen annotation.
    if (annot->getAction("E") || annot->getAction("X")) candidate = annot->ref.num;
    if (candidate) candidatePage = annot->pageNum;
  }
  if (!candidate) subtitle = -1;
  // Annotation and passage are compared separately. Going from passage 2 to passage 3 of one
  // annotation gives false and true: the mouse-over animations change, but the exit and enter
  // actions do not run.
  const bool annotChanged = candidate != hoverAnnot, subtitleChanged = subtitle != hoverSubtitle;
  if (annotChanged || subtitleChanged) {
    HoverLeave(annotChanged, subtitleChanged);
    hoverAnnot = candidate;
    hoverPage = candidate ? candidatePage : 0;
    hoverSubtitle = subtitle;
    HoverEnter(annotChanged, subtitleChanged);
  }
  return 0;
}

BOOL CLayerLink::OnLButtonDown(UINT flags, POINT point) {
  if (!DocumentOpen()) return 1;
  if (hoverAnnot && !book->IsPageVisible(hoverPage)) {
    HoverLeave(true, true);
    hoverAnnot = hoverPage = 0;
    hoverSubtitle = -1;
  }
  menuTarget = 0;
  if (!HandTool()) return 0;
  int page = 0;
  const PagePoint at = book->ViewToPagePoint(point.x, point.y, &page);
  PdfLink* link = book->FindLinkAtViewPoint(point.x, point.y);
  if (!link) return 0;
  HoverLeave(true, true);
  hoverAnnot = 0;
  // The point's own page is preferred; the page given back through the pointer is used when that
  // one is not positive.
  const int linkPage = at.page > 0 ? at.page : page;
  const int num = link->getRefNum(), gen = link->getRefGen();
  PdfAnnot* annot = book->FindAnnotByRef(num, gen, linkPage);
  LinkAction* action = link->getAction();
  std::vector<int> concurrent, next;
  // For an annotation that is not a plain link, its own main action replaces the one stored in the
  // link, and its linked media are collected.
  if (annot && !annot->isSubtype("Link")) {
    LinkedMedia(annot, linkPage, &concurrent, &next);
    if (annot->getAction("")) action = annot->getAction("");
  }
  // The media started together with the annotation's actions, each once, before the first.
  std::vector<int> started;
  // Called before each of the down, main and up actions. The started list makes the later calls do
  // nothing, so the media begin with whichever action comes first.
  auto startConcurrent = [&] {
    for (int media : concurrent) {
      if (std::find(started.begin(), started.end(), media) != started.end()) continue;
      started.push_back(media);
      if (bookView) bookView->Send(kBookStartMedia, media);
    }
  };
  bool ran = false;
  if (annot) {
    if (LinkAction* down = annot->getAction("D")) {
      startConcurrent();
      book->ExecuteAction(down, annot, nullptr, nullptr);
      ran = true;
      // What the action did to the page may have rebuilt its links and annotations.
      link = num > 0 ? book->FindLinkByObject(num, gen, linkPage) : link;
      annot = num > 0 ? book->FindAnnotByRef(num, gen, linkPage) : nullptr;
      // The down action removed the link, so nothing is left to track; the click still counts as
      // handled.
      if (!link) return 1;
      action = annot && !annot->isSubtype("Link") && annot->getAction("") ? annot->getAction("")
                                                                          : link->getAction();
    }
  }
  bool inside = false;
  {
    // The tracker has a block of its own, so it is destroyed before the main action runs and
    // possibly rebuilds the link it was given.
    CLinkTracker tracker(host, book, link, linkPage);
    tracker.TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
    inside = tracker.inside;
  }
  if (inside) {
    if (LinkRendition* r = AsRendition(action)) {
      if (GetMediaSubtitleCount(r) > 0) {
        // Without a chosen passage the whole recording plays, and holding Shift keeps it that way.
        // Otherwise the clicked passage becomes the current one while the start index stays -1.
        SelectSubtitle(r, -1, true);
        if (!(flags & MK_SHIFT)) {
          for (int i = 0; i < GetMediaSubtitleCount(r); ++i) {
            MediaSubtitleInfo* s = LinkAction::GetSubtitle(r, i);
            const int quads = s ? UsableQuadCount(s->points, s->pointCount) : 0;
            if (s && s->page == linkPage && quads > 0 && PointInQuads(s->points, quads, at.x, at.y))
              SelectSubtitle(r, i, false);
          }
        }
      }
    }
    if (action) {
      startConcurrent();
      book->ExecuteAction(action, annot, nullptr, nullptr);
      ran = true;
    }
    // The action may change the page's annotations: find the annotation again afterwards.
    annot = num > 0 ? book->FindAnnotByRef(num, gen, linkPage) : nullptr;
    if (annot) {
      if (LinkAction* up = annot->getAction("U")) {
        startConcurrent();
        book->ExecuteAction(up, annot, nullptr, nullptr);
        ran = true;
      }
    }
  }
  // Posted, so these media start after the messages sent above have been dealt with, and only if
  // at least one action ran.
  if (ran && bookView) {
    for (int media : next) bookView->Post(kBookStartMedia, media);
  }
  return 1;
}

// Ends the hover and runs the up action of the annotation under the pointer, whichever annotation
// the button went down on.
BOOL CLayerLink::OnLButtonUp(UINT, POINT point) {
  if (!DocumentOpen()) return 1;
  if (hoverAnnot) {
    HoverLeave(true, true);
    hoverAnnot = hoverPage = 0;
    hoverSubtitle = -1;
  }
  if (PdfAnnot* annot = book->FindAnnotAtViewPoint(point.x, point.y)) {
    if (LinkAction* up = annot->getAction("U")) book->ExecuteAction(up, annot, nullptr, nullptr);
  }
  return 0;
}

BOOL CLayerLink::OnRButtonDown(UINT, POINT point) {
  if (!DocumentOpen()) return 1;
  if (!HandTool()) return 0;
  menuTarget = 0;
  PdfLink* link = book->FindLinkAtViewPoint(point.x, point.y);
  if (!link) return 0;
  PdfAnnot* annot = book->FindAnnotByRef(link->getRefNum(), link->getRefGen(), 0);
  if (!annot || !annot->isSubtype("Screen")) return 0;
  // Stays set after the menu closes, because the media commands read it when they arrive. The next
  // click or page change clears it.
  menuTarget = annot->ref.num;
  POINT screen = point;
  if (host && host->m_hWnd) ClientToScreen(host->m_hWnd, &screen);
  if (menuTarget > 0) {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    bool shown = false;
    if (guard.outermost) {
      for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer()) {
        if (p->GetParams() && p->GetParams()->annotNum == menuTarget) {
          // A player that exists for this annotation may show a menu of its own; the general media
          // menu follows only if it did not.
          shown = p->OnContextMenu(screen.x, screen.y);
          break;
        }
      }
    }
    if (shown) return 1;
  }
  if (!AsRendition(annot->getAction(""))) return 0;
  // Opened after the lock block has ended, so commands chosen in the menu can walk the players as
  // the outermost lock holder.
  TrackMenuPopup(kContextMenuMedia, host, screen.x, screen.y);
  return 1;
}

// --- painting ---

namespace {

// Only rectangles: what the bitmap would multiply with the page is the colour blended over white
// inside their union and white elsewhere, so the union is clipped to and ANDed with a brush of
// that colour directly (each pixel once, however the rectangles overlap).
void MultiplyRects(HDC dc, unsigned argb, const std::vector<QuadFigure>& figures) {
  const unsigned a = argb >> 24;
  // Blends one channel over white and rounds to the nearest value. With alpha 128 a channel of 0
  // gives (0 + 255 * 127 + 127) / 255 = 127, and a channel of 255 stays 255.
  auto over = [a](unsigned c) { return (int)((c * a + 255 * (255 - a) + 127) / 255); };
  const COLORREF blended = RGB(over((argb >> 16) & 0xFF), over((argb >> 8) & 0xFF), over(argb & 0xFF));
  HRGN area = CreateRectRgn(0, 0, 0, 0);
  RECT bounds = {0, 0, 0, 0};
  for (const QuadFigure& f : figures) {
    POINT corners[2] = {{f.x, f.y}, {f.x + f.width, f.y + f.height}};
    RECT logical = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    UnionRect(&bounds, &bounds, &logical);
    // Clip regions use device coordinates while PatBlt uses logical ones, so the bounds are
    // gathered before the corners are converted.
    LPtoDP(dc, corners, 2);
    HRGN one = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    CombineRgn(area, area, one, RGN_OR);
    DeleteObject(one);
  }
  const int saved = SaveDC(dc);
  // Intersects with the clip already set, so the fill stays inside the area being painted;
  // RestoreDC puts the old clip back.
  ExtSelectClipRgn(dc, area, RGN_AND);
  HBRUSH brush = CreateSolidBrush(blended);
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
         0x00A000C9);  // PATAND
  // The brush has to be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(brush);
  RestoreDC(dc, saved);
  DeleteObject(area);
}

}  // namespace

void FillHighlightPath(HDC dc, unsigned argb, const std::vector<QuadFigure>& figures) {
  if (figures.empty() || !dc) return;
  if (std::all_of(figures.begin(), figures.end(), [](const QuadFigure& f) { return f.isRect; })) {
    MultiplyRects(dc, argb, figures);
    return;
  }
  // Winding fill keeps overlapping shapes filled; alternate filling would leave a hole where two
  // of them cover the same spot.
  Gdiplus::GraphicsPath path(Gdiplus::FillModeWinding);
  for (const QuadFigure& f : figures) {
    if (f.isRect) {
      path.AddRectangle(Gdiplus::Rect(f.x, f.y, f.width, f.height));
    } else {
      Gdiplus::Point pts[4];
      for (int k = 0; k < 4; ++k) pts[k] = Gdiplus::Point(f.polygon[k].x, f.polygon[k].y);
      path.AddPolygon(pts, 4);
      path.CloseFigure();
    }
  }
  Gdiplus::Rect bounds;
  path.GetBounds(&bounds);
  RECT area = {bounds.X, bounds.Y, bounds.X + bounds.Width + 1, bounds.Y + bounds.Height + 1};
  // A highlight outside the clip box makes no bitmap.
  RECT clip;
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind == NULLREGION) return;
  // When the clip box cannot be read, the whole area is drawn instead of nothing.
  if (clipKind != ERROR && !IntersectRect(&area, &area, &clip)) return;
  const int w = area.right - area.left, h = area.bottom - area.top;
  // Limits the bitmap to 16384 pixels a side; a larger or empty area draws no highlight.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  if (mem && bitmap) {
    HGDIOBJ old = SelectObject(mem, bitmap);
    RECT all = {0, 0, w, h};
    // White is neutral for the AND below: 0xFF AND a page value gives that value, so pixels
    // outside the path leave the page unchanged. Black text ANDed with a colour stays black and
    // readable.
    FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    {
      // The Graphics object must be destroyed before BitBlt, so that GDI+ has finished drawing and
      // let go of the device context.
      Gdiplus::Graphics g(mem);
      g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
      // Moves the area's upper left corner to 0, 0 of the bitmap, as the path is in window
      // coordinates.
      g.TranslateTransform((Gdiplus::REAL)-area.left, (Gdiplus::REAL)-area.top);
      Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
      g.FillPath(&brush, &path);
    }
    BitBlt(dc, area.left, area.top, w, h, mem, 0, 0, SRCAND);
    SelectObject(mem, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (mem) DeleteDC(mem);
}

void CLayerLink::PaintHoverHighlight(CDC* dc) {
  PdfAnnot* annot = book->FindAnnotByRef(hoverAnnot, -1, hoverPage);
  LinkRendition* r = annot ? AsRendition(annot->getAction("")) : nullptr;
  if (!r || !MouseOverHighlight(r)) return;
  unsigned argb = HighlightArgb(settings.highlightColor, settings.highlightAlpha);
  MediaPlayParams* params = r->getPlayParams();
  // The rendition's colour replaces the layer's setting only when all three parts are 0 or more.
  // For a hovered passage its own colour, further down, goes before both.
  if (params && params->bgRed >= 0 && params->bgGreen >= 0 && params->bgBlue >= 0)
    argb = OpaqueArgb(params->bgRed, params->bgGreen, params->bgBlue);
  std::vector<QuadFigure> figures;
  std::vector<ClientPoint> client;
  // Each quad has four points, so two quads give eight; the result is left in client for
  // QuadsToFigures.
  auto convert = [&](int page, const double* points, int quads) {
    client.resize(4 * quads);
    std::vector<POINT> out(4 * quads);
    book->PageToViewPoints(page, points, out.data(), 4 * quads);
    for (size_t i = 0; i < out.size(); ++i) client[i] = ClientPoint{out[i].x, out[i].y};
  };
  if (GetMediaSubtitleCount(r) == 0) {
    PdfLink* link = book->FindLinkByObject(hoverAnnot, -1, hoverPage);
    std::vector<double> points;
    for (int i = 0; link && i < link->getQuadCount(); ++i) {
      const double* q = link->getQuad(i);
      if (UsableQuadCount(q, 4)) points.insert(points.end(), q, q + 8);
    }
    // A quad is eight numbers, so 24 of them make three quads. A link without usable quads is
    // highlighted over the annotation's whole rectangle.
    if (!points.empty()) {
      convert(hoverPage, points.data(), (int)points.size() / 8);
      QuadsToFigures(client.data(), (int)client.size(), false, &figures);
    } else {
      const double rect[4] = {annot->xMin, annot->yMin, annot->xMax, annot->yMax};
      const RECT box = book->PageToViewRect(hoverPage, rect);
      QuadFigure f{};
      f.isRect = true;
      f.x = box.left;
      f.y = box.top;
      f.width = box.right - box.left;
      f.height = box.bottom - box.top;
      if (f.width > 0 && f.height > 0) figures.push_back(f);
    }
  } else if (hoverSubtitle >= 0) {
    MediaSubtitleInfo* s = LinkAction::GetSubtitle(r, hoverSubtitle);
    const int quads = s ? UsableQuadCount(s->points, s->pointCount) : 0;
    if (s && quads > 0 && book->IsPageVisible(s->page)) {
      convert(s->page, s->points, quads);
      QuadsToFigures(client.data(), (int)client.size(), true, &figures);
      // The low 24 bits are the colour and the alpha is set to full: 255 becomes 0xFF0000FF,
      // opaque blue.
      if (s->color >= 0) argb = 0xFF000000u | ((unsigned)s->color & 0xFFFFFF);
    }
  }
  if (dc) FillHighlightPath(dc->m_hDC, argb, figures);
}

// Gathers what to draw while the manager's lock is held and draws it after the lock is released,
// so the lock is not kept during the drawing. The gathered colours, figures and rectangles are
// copies and do not depend on the players any more.
void CLayerLink::PaintPlayers(CDC* dc) {
  struct Highlight {
    unsigned argb;
    std::vector<QuadFigure> figures;
  };
  struct Ring {
    RECT outer, inner;
    COLORREF color;
  };
  std::vector<Highlight> highlights;
  std::vector<Ring> rings;
  {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    if (!guard.outermost) return;
    for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer()) {
      MediaPlayParams* params = p->GetParams();
      if (!params) continue;
      // The subtitle highlight of a playing rendition.
      if (LinkRendition* r = AsRendition(params->action)) {
        Highlight h;
        h.argb = HighlightArgb(settings.highlightColor, settings.highlightAlpha);
        if (params->bgRed >= 0 && params->bgGreen >= 0 && params->bgBlue >= 0)
          h.argb = OpaqueArgb(params->bgRed, params->bgGreen, params->bgBlue);
        const int current = kv::media::CurrentSegment(*params);
        const double* points = nullptr;
        int count = 0, page = 0;
        // A negative segment means that no passage is current, so the rendition's own quads are
        // highlighted. Otherwise the passage brings its own page, which can differ from the
        // player's.
        if (current < 0) {
          points = r->getQuadPoints();
          count = r->getPointCount();
          page = params->page;
        } else if (MediaSubtitleInfo* s = LinkAction::GetSubtitle(r, current)) {
          points = s->points;
          count = s->pointCount;
          page = s->page;
          if (s->color >= 0) h.argb = 0xFF000000u | ((unsigned)s->color & 0xFFFFFF);
        }
        const int quads = UsableQuadCount(points, count);
        if (quads > 0 && book->IsPageVisible(page)) {
          std::vector<POINT> out(4 * quads);
          book->PageToViewPoints(page, points, out.data(), 4 * quads);
          std::vector<ClientPoint> client(out.size());
          for (size_t i = 0; i < out.size(); ++i) client[i] = ClientPoint{out[i].x, out[i].y};
          QuadsToFigures(client.data(), (int)client.size(), current >= 0, &h.figures);
          highlights.push_back(std::move(h));
        }
      }
      // The frame of an in-page player.
      if (params->windowType == 3 && book->IsPageVisible(params->page)) {
        PdfAnnot* annot = book->FindAnnotByRef(params->annotNum, params->annotGen, params->page);
        auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
        if (annot && editor && editor->LockPage(params->page) >= 0) {
          const int index = editor->FindAnnotByRef(params->annotNum);
          double width = 0, cr = 0, cg = 0, cb = 0;
          // When the editor does not find the annotation, width stays 0 and the colour black.
          if (index >= 0) {
            width = editor->GetBorderWidth(index);
            editor->GetColor(index, &cr, &cg, &cb);
          }
          editor->UnlockPage();
          const int ring = BorderRingPixels(width, (int)book->GetViewDpi());
          if (ring > 0) {
            const double rect[4] = {params->mediaX1, params->mediaY1, params->mediaX2, params->mediaY2};
            Ring r;
            r.inner = book->PageToViewRect(params->page, rect);
            // Reaches one pixel under the player window, so no gap shows between window and frame.
            // With a ring of 3 and a rectangle from 100 to 200, the inner edge is 101 to 199 and
            // the outer 97 to 203.
            if (p->GetHostWindow()) InflateRect(&r.inner, -1, -1);
            r.outer = book->PageToViewRect(params->page, rect);
            InflateRect(&r.outer, ring, ring);
            // Limits the part to 0 to 1 before scaling and rounds: 0.5 gives 128, and 1.2 gives
            // 255.
            auto byte = [](double c) { return (int)(std::clamp(c, 0.0, 1.0) * 255 + 0.5); };
            r.color = RGB(byte(cr), byte(cg), byte(cb));
            rings.push_back(r);
          }
        }
      }
    }
  }
  for (const Highlight& h : highlights) FillHighlightPath(dc->m_hDC, h.argb, h.figures);
  for (const Ring& r : rings) {
    HRGN outer = CreateRectRgnIndirect(&r.outer), inner = CreateRectRgnIndirect(&r.inner);
    // Leaves only the band between the two rectangles, so the fill does not cover the player's
    // picture.
    CombineRgn(outer, outer, inner, RGN_DIFF);
    HBRUSH brush = CreateSolidBrush(r.color);
    FillRgn(dc->m_hDC, outer, brush);
    DeleteObject(brush);
    DeleteObject(inner);
    DeleteObject(outer);
  }
}

void CLayerLink::Paint(CDC* dc) {
  if (!DocumentOpen() || enableCount <= 0 || book->IsTurningPage() || !dc) return;
  PageSpan now;
  book->GetVisiblePageRange(&now.first, &now.last);
  // Reported by a posted message, because the page triggers can run actions, which must not happen
  // in the middle of painting. OnVisibleChanged then compares the spans again and stores the new
  // one.
  if (!(now == visible) && bookView) bookView->Post(kCodeVisibleChanged, 0);
  PlacePlayers(true);
  PaintPlayers(dc);
  // Drawn last, so the hover highlight is laid over the playing passages.
  if (hoverAnnot) PaintHoverHighlight(dc);
}
