// The link layer's media side: its page window and players as the clip conductor sees them, the
// page scripts' host, and the codes of both in OnViewNotify.
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/content/graphics/AnnotBorderStyle.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "layers/link/CLayerLink.h"
#include "layers/link/CZipAnimationPlayer.h"
#include "layers/link/ClipConductor.h"
#include "layers/link/ScriptCommands.h"
#include "media/CStickerAnimationManager.h"
#include "media/MediaPlayRecord.h"
#include "media/MediaPlayerManager.h"
#include "media/MediaWMPlayer.h"
#include "platform/mfc/base/CString.h"
#include "platform/mfc/base/StringConversion.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/os/AnsiText.h"
#include "reader/skin/CDorvanCommonDlg.h"

using kv::link::ClipPlayer;
using kv::link::ClipRect;

namespace {

const UINT kStringChapterMissing = 6018;
// PlayAnnotation starts at most this many entries of the concurrent list in one call; entries past
// it are ignored. The next list is not capped by it.
const int kMaxLinkedMediaPlayed = 64;

// The kind is checked before the cast, so null and actions of other kinds give null and callers
// can pass the result of a lookup straight in.
LinkRendition* RenditionAction(LinkAction* action) {
  return action && action->getKind() == actionRendition ? static_cast<LinkRendition*>(action) : nullptr;
}

// Copies by length, not up to a terminator. wchar_t is 16 bits wide on Windows, so each unit goes
// over unchanged and surrogate pairs stay whole.
std::u16string U16(const CString& text) {
  const wchar_t* p = text;
  return std::u16string(p, p + text.GetLength());
}
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// A player of the manager as the conductor drives it.
class LayerClipPlayer : public ClipPlayer {
public:
  // The player is borrowed: destroying the adaptor leaves it alone. LayerClipHost::DeletePlayer is
  // where the player itself is deleted.
  explicit LayerClipPlayer(IMediaPlayer* player) : player(player) {}
  MediaPlayParams* Params() override { return player->GetParams(); }
  bool IsPlaying() override { return player->IsPlaying(); }
  void Play() override { player->Play(); }
  void Pause() override { player->Pause(); }
  void Stop() override { player->Stop(); }
  double Rate() override { return player->GetRate(); }
  void SetRate(double rate) override { player->SetRate(rate); }
  double Position() override { return player->GetPosition(); }
  void Seek(double seconds) override { player->Seek(seconds); }
  void Load() override { player->Load(); }
  void Show(bool show, bool keepPlaying) override { player->Show(show, keepPlaying); }
  bool DrawnOnPage() override { return player->IsDrawnOnPage(); }
  // Asks for the class of the player object, not for the media type in its record.
  bool MediaBackend() override { return dynamic_cast<MediaWMPlayer*>(player) != nullptr; }
  // Waits until the player's window has handled the code, so a pointer passed as value need only
  // live for the call. Without a live window the code is dropped silently.
  void SendToWindow(int code, intptr_t value) override {
    if (HWND w = Window()) ::SendMessageW(w, kBookNotifyMessage, (WPARAM)code, (LPARAM)value);
  }
  // Returns before the window has handled the code, so a pointer passed as value would have to
  // stay valid until the message is taken from the queue.
  void PostToWindow(int code, intptr_t value) override {
    if (HWND w = Window()) ::PostMessageW(w, kBookNotifyMessage, (WPARAM)code, (LPARAM)value);
  }
  // IsWindow is asked as well because a wrapper can still hold a handle whose window has been
  // destroyed.
  HWND Window() {
    CWnd* w = player->GetHostWindow();
    return w && w->m_hWnd && ::IsWindow(w->m_hWnd) ? w->m_hWnd : nullptr;
  }
  IMediaPlayer* player;
};

}  // namespace

// The other half of LayerClipHost::LockWindow. A window timer repeats until it is killed, so it is
// killed at its first tick. Disabling a window blocks mouse and keyboard input but not timer
// messages, which is why this still arrives.
void CALLBACK LockTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(window, id);
  ::EnableWindow(window, TRUE);
}

// The page window, its book and the manager's players of the window for the conductor.
class LayerClipHost : public kv::link::ClipHost {
public:
  // The layer is kept rather than its book and window: both are read from it at each call, so a
  // change made by Attach is seen without making a new host.
  explicit LayerClipHost(CLayerLink* layer) : layer(layer) {}
  CPDFBook* Book() { return layer->GetBook(); }
  CWnd* Host() { return layer->GetHost(); }
  CPDFBookView* View() { return Book() ? Book()->GetBookView() : nullptr; }

  // Lists the window's players as adaptors. NextPlayer takes no argument, so the manager itself
  // holds the position of the walk and a second walk inside it would disturb it. Hence the walk
  // happens under the guard, is not begun when the guard is not the outermost one (the list is
  // then empty), and just copies pointers.
  std::vector<ClipPlayer*> Players() override {
    std::vector<ClipPlayer*> out;
    if (!Host()) return out;
    std::vector<IMediaPlayer*> now;
    {
      MediaPlayerManager::LockGuard guard;
      MediaPlayerManager::Lock(guard);
      if (!guard.outermost) return out;
      for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(Host()); p; p = MediaPlayerManager::NextPlayer())
        now.push_back(p);
    }
    for (IMediaPlayer* p : now) out.push_back(Adaptor(p));
    return out;
  }
  // Makes the adaptor at the first request and hands out the same one afterwards, so the conductor
  // can compare ClipPlayer pointers to tell players apart. It lives until DeletePlayer or
  // ForgetAdaptors.
  LayerClipPlayer* Adaptor(IMediaPlayer* p) {
    std::unique_ptr<LayerClipPlayer>& a = adaptors[p];
    if (!a) a.reset(new LayerClipPlayer(p));
    return a.get();
  }
  // Takes the player out of the manager first, then deletes it. If the walk does not find it, or
  // the guard is not the outermost one, nothing is deleted and the adaptor stays.
  void DeletePlayer(ClipPlayer* player) override {
    IMediaPlayer* target = static_cast<LayerClipPlayer*>(player)->player;
    IMediaPlayer* removed = nullptr;
    {
      MediaPlayerManager::LockGuard guard;
      MediaPlayerManager::Lock(guard);
      if (!guard.outermost) return;
      for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(Host()); p;
           p = MediaPlayerManager::NextPlayer()) {
        // RemoveCurrentPlayer takes no argument and removes the player at which the walk stands,
        // so the walk has to stop exactly on the target and must not be resumed afterwards.
        if (p == target) {
          removed = MediaPlayerManager::RemoveCurrentPlayer();
          break;
        }
      }
    }
    if (!removed) return;
    // The order matters. The sticker player that wraps this player is dropped while the player
    // still exists and its record can be read; then the adaptor goes, which makes the argument of
    // this method invalid; the player goes last.
    ForgetZipOf(removed);
    adaptors.erase(removed);
    delete removed;
  }
  // A sticker player that wraps a player about to go goes first.
  void ForgetZipOf(IMediaPlayer* p) {
    CStickerAnimationManager* stickers = layer->stickerManager;
    MediaPlayParams* params = p->GetParams();
    if (!stickers || !params) return;
    // Sticker players are found by annotation number, so the one found may wrap a different
    // player. The comparison in the next line keeps that one alive.
    auto* zip = dynamic_cast<CZipAnimationPlayer*>(stickers->FindPlayer(params->annotNum));
    if (zip && zip->GetPlayer() == p) layer->RemoveZipPlayer(params->annotNum);
  }
  // Invalidates the ClipPlayer pointers handed out so far by Players and GetPlayer. The players
  // themselves stay with the manager.
  void ForgetAdaptors() { adaptors.clear(); }
  // Passes the manager the clip's place in the view together with the record. The rectangle stays
  // all zero while the record's page is not visible.
  ClipPlayer* GetPlayer(MediaPlayParams* record) override {
    if (!Host()) return nullptr;
    RECT rect = {0, 0, 0, 0};
    if (Book() && Book()->IsPageVisible(record->page)) {
      const double r[4] = {record->mediaX1, record->mediaY1, record->mediaX2, record->mediaY2};
      rect = Book()->PageToViewRect(record->page, r);
    }
    IMediaPlayer* p = MediaPlayerManager::GetPlayer(record, Host(), &rect);
    return p ? Adaptor(p) : nullptr;
  }
  bool IsPageVisible(int page) override { return Book() && Book()->IsPageVisible(page); }
  bool TurningPage() override { return Book() && Book()->IsTurningPage(); }
  int CurrentPage() override { return Book() ? Book()->GetCurrentPage() : 0; }
  // Pages count from 1. A page outside 1 to the page count is ignored, so callers may pass a
  // computed neighbour such as 0 without testing it.
  void GoToPage(int page) override {
    if (Book() && page >= 1 && page <= Book()->GetPageCount()) Book()->GoToPage(page, true);
  }
  void TurnToPage(int page) override {
    if (Book() && page >= 1 && page <= Book()->GetPageCount()) Book()->TurnToPage(page);
  }
  // Answers 0 when there is no view, which a caller cannot tell from a handled code whose answer
  // is 0.
  intptr_t Send(int code, intptr_t value) override { return View() ? View()->Send(code, value) : 0; }
  void Post(int code, intptr_t value) override {
    if (View()) View()->Post(code, value);
  }
  void SendFullScreenTop(int code, intptr_t value) override {
    // The classic view is no full-screen page window: only a host that is one takes the code.
    if (layer->fullScreenHost && Host() && Host()->m_hWnd)
      ::SendMessageW(Host()->m_hWnd, kBookNotifyMessage, (WPARAM)code, (LPARAM)value);
  }
  PdfAnnot* AnnotOf(MediaPlayParams* record) {
    return Book() && record->annotNum > 0 ? Book()->FindAnnotByRef(record->annotNum, -1, record->page)
                                          : nullptr;
  }
  void LinkedMedia(MediaPlayParams* record, std::vector<int>* concurrent, std::vector<int>* next) override {
    if (PdfAnnot* annot = AnnotOf(record)) layer->LinkedMedia(annot, annot->pageNum, concurrent, next);
  }
  // A negative answer of LockPage means that the page was not locked, so that path leaves without
  // unlocking. After a successful lock, UnlockPage must be reached whether or not the annotation
  // was found.
  void SetAppearance(MediaPlayParams* record, const char* name) override {
    auto* editor = Book() ? dynamic_cast<CPDFAnnotEditor*>(Book()->annotEditor) : nullptr;
    if (!editor || record->page <= 0 || editor->LockPage(record->page) < 0) return;
    const int index = editor->FindAnnotByRef(record->annotNum);
    const bool changed = index >= 0 && editor->SetAppearanceStateByName(index, name, true) > 0;
    editor->UnlockPage();
    // The changes are flushed after the page is unlocked, and just when the state really changed.
    // The clip's area is repainted in either case.
    if (changed) Book()->FlushAnnotChanges();
    InvalidateClip(record, 4);
  }
  // Marks the clip in one of two ways. An annotation known to the annotation manager gets a flag
  // and is repainted; otherwise an in-page clip's annotation is hidden in the document while the
  // clip plays and shown again afterwards.
  void MarkPlaying(MediaPlayParams* record, bool playing) override {
    if (!Book()) return;
    BookAnnotation* managed =
        Book()->annotManager ? Book()->annotManager->FindAnnot(record->annotNum) : nullptr;
    if (managed) {
      const int flags = managed->GetFlags();
      // Touches just this bit: flags 0x5 become 0x10005 while playing and 0x5 again afterwards.
      // RemoveZipPlayer and OnPageTurn clear the same bit.
      managed->SetFlags(playing ? flags | 0x10000 : flags & ~0x10000);
      InvalidateClip(record, 4);
      return;
    }
    // An in-page clip whose poster stands for it while it does not play.
    const bool hidesPoster = record->windowType == 3 && record->settings.options[4] != 0 && record->bgRed < 0;
    auto* editor = dynamic_cast<CPDFAnnotEditor*>(Book()->annotEditor);
    // LockPage stands last in the condition, so the page is not locked when one of the earlier
    // tests already ends the method. Moving it forward would leave a page locked on return.
    if (!hidesPoster || !editor || editor->LockPage(record->page) < 0) return;
    const int index = editor->FindAnnotByRef(record->annotNum);
    const bool changed = index >= 0 && editor->SetAnnotHidden(index, playing) > 0;
    editor->UnlockPage();
    if (changed) {
      Book()->FlushAnnotChanges();
      // Paints the invalid area at once instead of at the next idle moment, so the poster's change
      // is on screen before the method returns.
      if (Host() && Host()->m_hWnd) ::UpdateWindow(Host()->m_hWnd);
    }
  }
  // Disables the window for periodMs milliseconds; LockTimerProc enables it again. A period of 0
  // or less is refused before the window is disabled. Setting the same id again while it runs
  // replaces that timer, so the wait starts anew.
  void LockWindow(unsigned timerId, int periodMs) override {
    if (!Host() || !Host()->m_hWnd || periodMs <= 0) return;
    ::EnableWindow(Host()->m_hWnd, FALSE);
    ::SetTimer(Host()->m_hWnd, timerId, (UINT)periodMs, LockTimerProc);
  }
  // The visibility test also covers a missing book, for which IsPageVisible is false. It must stay
  // ahead of MediaRect, which uses the book without a test.
  void InvalidateClip(MediaPlayParams* record, int grow) {
    if (!Host() || !Host()->m_hWnd || !IsPageVisible(record->page)) return;
    RECT r = MediaRect(record);
    ::InflateRect(&r, grow, grow);
    ::InvalidateRect(Host()->m_hWnd, &r, FALSE);
  }
  // Needs a book: callers test for one first, directly or through IsPageVisible.
  RECT MediaRect(MediaPlayParams* record) {
    const double r[4] = {record->mediaX1, record->mediaY1, record->mediaX2, record->mediaY2};
    return Book()->PageToViewRect(record->page, r);
  }
  // Repaints what the running clip draws. Records whose action is no rendition repaint nothing.
  void InvalidateMediaArea(MediaPlayParams* record) override {
    LinkRendition* r = RenditionAction(record->action);
    if (!r || !Host() || !Host()->m_hWnd) return;
    const int current = kv::media::CurrentSegment(*record);
    MediaSubtitleInfo* s = current >= 0 ? LinkAction::GetSubtitle(r, current) : nullptr;
    // The current subtitle can lie on another shown page than the clip. The clip's rectangle does
    // not cover it there, so the whole window is invalidated.
    if (s && s->pointCount > 0 && s->page != record->page && IsPageVisible(s->page))
      ::InvalidateRect(Host()->m_hWnd, nullptr, FALSE);
    InvalidateClip(record, 4);
  }
  ClipRect MediaClientRect(MediaPlayParams* record) override {
    ClipRect out;
    if (!Book()) return out;
    const RECT r = MediaRect(record);
    out.left = r.left, out.top = r.top, out.right = r.right, out.bottom = r.bottom;
    return out;
  }
  // Fills the record's page and rectangle from its annotation, and leaves the record as it was
  // when the annotation is not found.
  void FillRecordPlace(MediaPlayParams* record) override {
    PdfAnnot* annot = Book() ? Book()->FindAnnotByRef(record->annotNum, record->annotGen, 0) : nullptr;
    if (!annot) return;
    // An in-page clip is inset by the border on all four sides so that the border stays visible
    // around it. With xMin 100, xMax 300 and a width of 2 the clip spans 102 to 298. Other window
    // types take the full rectangle.
    const double border = record->windowType == 3 && annot->borderStyle ? annot->borderStyle->width : 0;
    record->mediaX1 = annot->xMin + border;
    record->mediaY1 = annot->yMin + border;
    record->mediaX2 = annot->xMax - border;
    record->mediaY2 = annot->yMax - border;
    record->page = annot->pageNum;
  }
  // Answers for whichever sticker player is registered under the number; its kind is tested in
  // RemoveZipPlayer.
  bool HasZipPlayer(int media) override {
    return layer->stickerManager && layer->stickerManager->FindPlayer(media) != nullptr;
  }
  // The new sticker player is handed to the sticker manager and wraps the player without taking it
  // over. RemoveZipPlayer takes it back and deletes it, which has to happen before the wrapped
  // player goes.
  void AddZipPlayer(ClipPlayer* player) override {
    if (!layer->stickerManager) return;
    IMediaPlayer* p = static_cast<LayerClipPlayer*>(player)->player;
    layer->stickerManager->AddZipPlayer(new CZipAnimationPlayer(Host(), Book(), p));
    InvalidateClip(p->GetParams(), 4);
  }
  void RemoveZipPlayer(int media) override { layer->RemoveZipPlayer(media); }
  bool CheckPagePlayerDocument(MediaPlayParams* record) override {
    // A document carried inside the book was extracted for the player; one beside the book
    // must be there.
    if (kv::media::IsTempFile(*record) || record->fileName.empty() || !Book()) return true;
    // The record holds its file name in the ANSI code page, while CheckLaunchTarget works with
    // wide text.
    const std::wstring name = osAnsiToWide(record->fileName);
    return layer->CheckLaunchTarget(Book()->GetFilePath(), CString(name.c_str()), Host());
  }
  // Finds an annotation by its UTF-8 name and gives its place in client pixels. Page 0 or less
  // searches the shown pages in order and the first match wins: with pages 4 and 5 shown, 4 is
  // tried before 5. Page 7 searches page 7 alone. A name that does not convert exactly to the ANSI
  // code page matches nothing.
  bool NamedAnnotRect(const std::string& name, int page, ClipRect* out) override {
    auto* editor = Book() ? dynamic_cast<CPDFAnnotEditor*>(Book()->annotEditor) : nullptr;
    std::string ansi;
    if (!editor || name.empty() || !osWideToAnsiExact(std::wstring(CA2W(name.c_str(), CP_UTF8)), ansi))
      return false;
    int first = page, last = page;
    if (page <= 0) Book()->GetVisiblePageRange(&first, &last);
    for (int p = std::max(first, 1); p <= last && p <= Book()->GetPageCount(); ++p) {
      // A page that cannot be locked is passed over, and the search goes on with the next.
      if (editor->LockPage(p) < 0) continue;
      const int index = editor->FindAnnotByName(ansi.c_str(), true);
      PdfAnnot* found = index >= 0 ? editor->GetAnnot(index) : nullptr;
      double box[4] = {0, 0, 0, 0};
      // The coordinates are copied while the page is still locked, so that nothing is read from
      // the annotation after UnlockPage.
      if (found) box[0] = found->xMin, box[1] = found->yMin, box[2] = found->xMax, box[3] = found->yMax;
      editor->UnlockPage();
      if (!found) continue;
      RECT r;
      if (Book()->IsPageVisible(p)) {
        r = Book()->PageToViewRect(p, box);
      } else {
        // A page that is not shown has no place in the view, so the annotation is placed as if its
        // page lay where the current page lies. An annotation 100 pixels from its page's left
        // edge, with the current page at 40, gets left 140.
        r = Book()->PageRectToImage(p, box, Book()->GetViewDpi());
        const RECT layout = Book()->GetPageLayoutRect(Book()->GetCurrentPage());
        ::OffsetRect(&r, layout.left, layout.top);
      }
      out->left = r.left, out->top = r.top, out->right = r.right, out->bottom = r.bottom;
      return true;
    }
    return false;
  }
  // Asks the owner window where it would place the clip. The answer comes back in the record's
  // window fields, which is why this has to be a synchronous send. True means that the owner was
  // asked; the rectangle may still be empty.
  bool AskControllerWindow(MediaPlayParams* record, ClipRect* out) override {
    HWND controller = layer->OwnerWindow();
    if (!controller || !Host() || !Host()->m_hWnd) return false;
    const int saved[4] = {record->winX1, record->winY1, record->winX2, record->winY2};
    ::SendMessageW(controller, kBookNotifyMessage, 191, reinterpret_cast<LPARAM>(record));
    RECT r = {record->winX1, record->winY1, record->winX2, record->winY2};
    // The record served just to carry the question, so its own window rectangle is put back before
    // the answer is used.
    record->winX1 = saved[0], record->winY1 = saved[1], record->winX2 = saved[2], record->winY2 = saved[3];
    // The answer is in the owner's client coordinates and is moved to the host's. An empty one is
    // passed on unmapped, because mapping would shift its zeros to some other position.
    if (!::IsRectEmpty(&r)) ::MapWindowPoints(controller, Host()->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    out->left = r.left, out->top = r.top, out->right = r.right, out->bottom = r.bottom;
    return true;
  }
  // Does nothing unless the pointer is over this clip's annotation. HoverLeave gets no annotation
  // as an argument, so it has to run before the hover fields are cleared.
  void LeaveHover(int media) override {
    if (layer->hoverAnnot != media) return;
    layer->HoverLeave(true, true);
    layer->hoverAnnot = layer->hoverPage = 0;
    layer->hoverSubtitle = -1;
  }
  // Blocks the calling thread: no window of that thread handles posted messages or paints
  // meanwhile.
  void Wait(int ms) override { ::Sleep((DWORD)ms); }

private:
  CLayerLink* layer;
  // Owns the adaptors but not the players that serve as keys. An entry must be erased when its
  // player is deleted, since a new player could later get the same address.
  std::map<IMediaPlayer*, std::unique_ptr<LayerClipPlayer>> adaptors;
};

// The page scripts' view of the layer's book, players and windows.
class LayerScriptHost : public kv::link::ScriptHost {
public:
  explicit LayerScriptHost(CLayerLink* layer) : layer(layer) {}
  CPDFBook* Book() { return layer->GetBook(); }
  CWnd* Host() { return layer->GetHost(); }

  // Searches one page, or the shown pages when page is 0 or less, and stops at the first match.
  // The three results are written just when the answer is true.
  bool FindAnnotByName(int page, const std::u16string& name, void** annot, int* media,
                       int* annotPage) override {
    auto* editor = Book() ? dynamic_cast<CPDFAnnotEditor*>(Book()->annotEditor) : nullptr;
    std::string ansi;
    // A name that the code page cannot hold names nothing.
    if (!editor || name.empty() || !osWideToAnsiExact(Wide(name), ansi)) return false;
    int first = page, last = page;
    if (page <= 0) {
      Book()->GetVisiblePageRange(&first, &last);
    } else if (page > Book()->GetPageCount()) {
      return false;
    }
    // The lower bound of 1 keeps a visible range that begins at 0 from reaching LockPage with an
    // invalid page.
    for (int p = std::max(first, 1); p <= last && p <= Book()->GetPageCount(); ++p) {
      if (editor->LockPage(p) < 0) continue;
      const int index = editor->FindAnnotByName(ansi.c_str(), true);
      PdfAnnot* found = index >= 0 ? editor->GetAnnot(index) : nullptr;
      editor->UnlockPage();
      if (found) {
        *annot = found;
        *media = found->ref.num;
        *annotPage = p;
        return true;
      }
    }
    return false;
  }
  // The book is used without a test here and in several methods below. OnHostAction runs no script
  // command when there is no book.
  bool IsPageVisible(int page) override { return Book()->IsPageVisible(page); }
  void PreparePage(int page) override {
    if (layer->stickerManager) layer->stickerManager->PreparePage(page);
  }
  // Goes through the window's own message, so it comes back to this layer as kBookPlayAnnot and
  // ends in PlayAnnotation. The record and the text live on the stack, so it must be sent, never
  // posted. Empty text is passed as null.
  void PlayAnnot(void* annot, const std::u16string& text) override {
    if (!Host() || !Host()->m_hWnd) return;
    const std::wstring wide = Wide(text);
    BookPlayAnnotRecord record{static_cast<PdfAnnot*>(annot), text.empty() ? nullptr : wide.c_str()};
    ::SendMessageW(Host()->m_hWnd, kBookNotifyMessage, kBookPlayAnnot, reinterpret_cast<LPARAM>(&record));
  }
  // True says that the command was delivered, not that it did anything. The action is freed as
  // soon as the send returns, so the receiver must not keep the pointer.
  bool SendToOwner(const std::u16string& name) override {
    HWND owner = layer->OwnerWindow();
    std::string ansi;
    if (!owner || !osWideToAnsiExact(Wide(name), ansi)) return false;
    std::unique_ptr<LinkNamed> action(new LinkNamed(new ByteString(ansi.c_str())));
    ::SendMessageW(owner, kBookNotifyMessage, kBookHostAction, reinterpret_cast<LPARAM>(action.get()));
    return true;
  }
  void TurnToPage(int page) override {
    if (page >= 1 && page <= Book()->GetPageCount()) Book()->TurnToPage(page);
  }
  // Finds the host's first player whose annotation number matches. Null also results when the
  // guard is not the outermost one.
  IMediaPlayer* PlayerOf(int media) {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    if (!guard.outermost) return nullptr;
    for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(Host()); p; p = MediaPlayerManager::NextPlayer())
      if (p->GetParams() && p->GetParams()->annotNum == media) return p;
    return nullptr;
  }
  bool HasPlayerOf(int media) override { return PlayerOf(media) != nullptr; }
  // Three answers: -1 when the media has no player, 0 when the player's RunScript answers false, 1
  // when it answers true.
  int RunScriptOnPlayer(int media, const std::u16string& command) override {
    IMediaPlayer* p = PlayerOf(media);
    if (!p) return -1;
    return p->RunScript(CString(Wide(command).c_str())) ? 1 : 0;
  }
  // Gives the text to each player of the host whose media type is 20. Their answers are dropped,
  // and the guard is held during the calls.
  void RunScriptOnPagePlayers(const std::u16string& name) override {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    if (!guard.outermost) return;
    const CString text(Wide(name).c_str());
    for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(Host()); p; p = MediaPlayerManager::NextPlayer())
      if (p->GetParams() && p->GetParams()->mediaType == 20) p->RunScript(text);
  }
  void Post(int code, intptr_t value) override {
    if (CPDFBookView* view = Book()->GetBookView()) view->Post(code, value);
  }
  intptr_t Send(int code, intptr_t value) override {
    CPDFBookView* view = Book()->GetBookView();
    return view ? view->Send(code, value) : 0;
  }
  // Gives the play record of the annotation at an index of the page, or null when the page is out
  // of range or cannot be locked, the index is too high or the action is no rendition. The record
  // belongs to the rendition, so the caller must not delete it.
  MediaPlayParams* RenditionRecordAt(int page, int index) override {
    auto* editor = dynamic_cast<CPDFAnnotEditor*>(Book()->annotEditor);
    if (!editor || page < 1 || page > Book()->GetPageCount() || editor->LockPage(page) < 0) return nullptr;
    MediaPlayParams* record = nullptr;
    if (index < editor->GetAnnotCount()) {
      if (LinkRendition* r = RenditionAction(editor->GetAnnotAction(index, nullptr)))
        record = r->getPlayParams();
    }
    editor->UnlockPage();
    return record;
  }
  // Asks just whether the path has attributes, so a folder counts as existing too.
  bool FileExists(const std::u16string& path) override {
    return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  void ShowChapterMissing() override { layer->ShowChapterMissing(parent); }

  // The window over which the missing-chapter message opens. CLayerLink::CheckLaunchTarget sets it
  // for the length of one check; at other times it is null.
  CWnd* parent = nullptr;

private:
  CLayerLink* layer;
};

// The factories let code that knows just the ClipHost and ScriptHost interfaces make these
// classes. The caller owns the result.
kv::link::ClipHost* NewLayerClipHost(CLayerLink* layer) { return new LayerClipHost(layer); }
kv::link::ScriptHost* NewLayerScriptHost(CLayerLink* layer) { return new LayerScriptHost(layer); }
// The cast is unchecked, so the argument has to come from NewLayerClipHost.
void ForgetClipAdaptors(kv::link::ClipHost* host) { static_cast<LayerClipHost*>(host)->ForgetAdaptors(); }

HWND CLayerLink::OwnerWindow() {
  if (!host || !host->m_hWnd) return nullptr;
  // A page player's window lies in a frame of its own that the window which made it owns.
  HWND frame = ::GetAncestor(host->m_hWnd, GA_ROOT);
  HWND owner = frame ? ::GetWindow(frame, GW_OWNER) : nullptr;
  // A top-level window without an owner gives null, and callers take that as having no window to
  // ask or to command.
  return owner && ::IsWindow(owner) ? owner : nullptr;
}

void CLayerLink::ShowChapterMissing(CWnd* parent) {
  CString text;
  // The built-in text stands in when the string resource cannot be loaded, so the message is never
  // blank.
  if (!text.LoadString(kStringChapterMissing)) text = L"The chapter is not copied.";
  // Called before the dialog because DoModal does not return until the user closes it.
  if (chapterMissingShown) chapterMissingShown(text);
  CDorvanCommonDlg dialog(text, CString(), 0, parent);
  dialog.m_leftAligned = FALSE;
  dialog.m_textOffset = 25;
  dialog.DoModal();
}

// The shared check works through the script host, whose message needs a parent window that the
// interface does not carry. It is therefore set just before the call and cleared right after, so a
// later message cannot use a window that may be gone by then.
bool CLayerLink::CheckLaunchTarget(const CString& bookPath, const CString& fileName, CWnd* parent) {
  auto* scripts = static_cast<LayerScriptHost*>(scriptHost);
  scripts->parent = parent;
  const bool there = kv::link::CheckLaunchTarget(scriptHost, U16(bookPath), U16(fileName));
  scripts->parent = nullptr;
  return there;
}

void CLayerLink::RemoveZipPlayer(int media) {
  if (!stickerManager) return;
  auto* zip = dynamic_cast<CZipAnimationPlayer*>(stickerManager->FindPlayer(media));
  // Sticker players of other kinds under the same number stay where they are.
  if (!zip || zip->GetAnimationType() != 3) return;
  // The manager gives the player up before it is deleted, so it never holds a pointer to a deleted
  // one. The deletion waits until the end because GetRect is still needed for the repaint.
  stickerManager->TakePlayer(media);
  if (book) {
    if (book->annotManager) {
      if (BookAnnotation* managed = book->annotManager->FindAnnot(media))
        managed->SetFlags(managed->GetFlags() & ~0x10000);
    }
    RECT r;
    if (zip->GetRect(&r) && host && host->m_hWnd) {
      ::InflateRect(&r, 4, 4);
      ::InvalidateRect(host->m_hWnd, &r, FALSE);
    }
  }
  delete zip;
}

// Collects the numbers under the guard and removes after it is released. Numbers without a sticker
// player are harmless, as RemoveZipPlayer ignores them.
void CLayerLink::RemoveAllZipPlayers() {
  if (!stickerManager || !host) return;
  std::vector<int> media;
  {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    if (!guard.outermost) return;
    for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer())
      if (p->GetParams()) media.push_back(p->GetParams()->annotNum);
  }
  for (int m : media) RemoveZipPlayer(m);
}

// --- playing an annotation (18, 26) ---

LRESULT CLayerLink::PlayAnnotation(PdfAnnot* annot, const wchar_t* text) {
  if (!annot || !book) return 0;
  // Annotations of other subtypes are not played and answer 0.
  if (!annot->isSubtype("Screen") && !annot->isSubtype("Link")) return 0;
  const bool screen = annot->isSubtype("Screen");
  const int num = annot->ref.num;
  if (screen) {
    // The conductor is asked first. An answer of 0 or more settles the request; a negative one
    // means that the annotation's action has to be run below.
    const int answer = conductor->PlayRequest(num);
    if (answer >= 0) return answer;
  }
  LinkAction* action = annot->getAction("");
  // The first lookup that finds an action wins. In PDF, D and U are the mouse-down and mouse-up
  // entries of an annotation's additional actions.
  if (!action) action = annot->getAction("D");
  if (!action) action = annot->getAction("U");
  if (LinkRendition* r = RenditionAction(action)) {
    // Drops an earlier choice of subtitle before the clip is played. The clip that auto play is
    // currently reading keeps its choice when its rendition passes the multi-page test.
    if (GetMediaSubtitleCount(r) > 0 &&
        !(autoPlay && autoPlay->IsCurrentMedia(num) && kv::link::IsSameMultiPageRendition(r, r)))
      SelectSubtitle(r, -1, false);
  }
  // Concurrent media are sent and so start before the annotation's own action; next media are
  // posted and so wait until the current message is done. With concurrent {12, 13} and next {20},
  // 12 and 13 start inside this call, then the action runs, then 20 follows. Link annotations have
  // neither list.
  std::vector<int> concurrent, next;
  if (screen) LinkedMedia(annot, annot->pageNum, &concurrent, &next);
  for (size_t i = 0; i < concurrent.size() && i < (size_t)kMaxLinkedMediaPlayed; ++i)
    if (bookView) bookView->Send(kBookStartMedia, concurrent[i]);
  // An annotation without an action still passes on to its next media and answers 1.
  if (!action) {
    for (int m : next)
      if (bookView) bookView->Post(kBookStartMedia, m);
    return 1;
  }
  // Puts the script's text into the first quoted percent sign of a command: say "%" with the text
  // hello becomes say "hello", and without text say "". The search begins at the second character,
  // so a command that starts with the placeholder keeps it.
  auto filled = [text](const ByteString* bytes) {
    std::string command = bytes ? std::string(bytes->data, (size_t)bytes->length) : std::string();
    const size_t at = command.size() > 1 ? command.find("\"%\"", 1) : std::string::npos;
    if (at != std::string::npos) {
      std::string ansi;
      if (text && *text) osWideToAnsiExact(std::wstring(text), ansi);
      command.replace(at, 3, "\"" + ansi + "\"");
    }
    return command;
  };
  if (action->getKind() == actionMediaExecute) {
    auto* execute = static_cast<LinkMediaExecute*>(action);
    if (execute->getCommand() && execute->getTargetNum() > 0) {
      // A filled copy is sent so that the placeholder in the book's own action survives for the
      // next play. The message comes back to OnHostAction, and the copy is freed once the send
      // returns.
      std::unique_ptr<LinkMediaExecute> sent(
          new LinkMediaExecute(new ByteString(filled(execute->getCommand()).c_str()), execute->getTargetNum(),
                               execute->getTargetGen()));
      if (host && host->m_hWnd)
        ::SendMessageW(host->m_hWnd, kBookNotifyMessage, kBookHostAction,
                       reinterpret_cast<LPARAM>(sent.get()));
    }
  } else if (action->getKind() == actionNamed) {
    std::unique_ptr<LinkNamed> sent(
        new LinkNamed(new ByteString(filled(static_cast<LinkNamed*>(action)->getName()).c_str())));
    if (host && host->m_hWnd)
      ::SendMessageW(host->m_hWnd, kBookNotifyMessage, kBookHostAction, reinterpret_cast<LPARAM>(sent.get()));
  } else {
    book->ExecuteAction(action, annot, nullptr, nullptr);
  }
  for (int m : next)
    if (bookView) bookView->Post(kBookStartMedia, m);
  return 1;
}

// --- page scripts (23, 211) ---

LRESULT CLayerLink::OnHostAction(LinkAction* action) {
  if (!bookView || !action || !book) return 0;
  switch (action->getKind()) {
    case actionLaunch: {
      CString fileName;
      // A file name that is missing or cannot be converted answers 0 without a message to the
      // user.
      if (!PdfStringToCString(fileName, static_cast<LinkLaunch*>(action)->getFileName()) ||
          fileName.IsEmpty())
        return 0;
      // The answer is turned round: 0 when the file is there, 1 when it is missing and the user
      // has been told.
      return CheckLaunchTarget(book->GetFilePath(), fileName, host) ? 0 : 1;
    }
    case actionNamed: {
      CString name;
      if (!PdfStringToCString(name, static_cast<LinkNamed*>(action)->getName())) return 0;
      return kv::link::RunNamedCommand(scriptHost, U16(name));
    }
    case actionMediaExecute: {
      auto* execute = static_cast<LinkMediaExecute*>(action);
      CString command;
      // Object numbers count from 1, so a target of 0 or less names no media and the command is
      // not run.
      if (execute->getTargetNum() <= 0 || !PdfStringToCString(command, execute->getCommand())) return 0;
      return kv::link::RunMediaCommand(scriptHost, execute->getTargetNum(), U16(command));
    }
    default:
      return 0;
  }
}

// --- the media codes ---

bool CLayerLink::OnMediaNotify(WPARAM code, LPARAM value, LRESULT* answer) {
  // The value is a record pointer for some codes and an annotation number for others. Both
  // readings are prepared here, but a case may use just the one that fits its code: the pointer
  // must not be dereferenced for a code that carries a number.
  auto record = reinterpret_cast<MediaPlayParams*>(value);
  const int media = (int)value;
  switch (code) {
    case kBookStartMedia: {
      if (value < 1 || !book) {
        *answer = 0;
        return true;
      }
      PdfAnnot* annot = nullptr;
      int first = 0, last = 0;
      book->GetVisiblePageRange(&first, &last);
      // Looks on the shown pages and stops at the first hit. Media on other pages leave annot
      // null, for which PlayAnnotation answers 0.
      for (int p = std::max(first, 1); p <= last && !annot; ++p) annot = book->FindAnnotByRef(media, -1, p);
      *answer = PlayAnnotation(annot, nullptr);
      return true;
    }
    case kBookPlayAnnot: {
      auto* play = reinterpret_cast<BookPlayAnnotRecord*>(value);
      *answer = play && book ? PlayAnnotation(play->annot, play->text) : 0;
      return true;
    }
    case kBookStopMedia:
    case 65:
      *answer = conductor->StopRequest(media);
      return true;
    case 180:
      *answer = conductor->FullScreenStopped(record);
      return true;
    case 181:
      *answer = conductor->FullScreenStarts(record);
      return true;
    case 184:
      *answer = conductor->ResetSubtitles(record);
      return true;
    case 185:
      *answer = conductor->FollowSubtitle(record);
      return true;
    // The second argument tells the conductor whether the layer is disabled at the moment.
    case 191:
      *answer = conductor->Place(record, enableCount <= 0);
      return true;
    case 192:
      *answer = conductor->SubtitleEnds(record);
      return true;
    case 193:
      *answer = conductor->SubtitleBegins(record);
      return true;
    // The three codes share one handler, which gets the code to tell them apart. Codes 254 and 255
    // are treated alike.
    case 194:
    case 195:
    case 196:
      *answer = conductor->SetRate((int)code, record);
      return true;
    case 201:
      *answer = conductor->Started(media);
      return true;
    case 205:
      *answer = conductor->Opened(media);
      return true;
    case 206:
      *answer = conductor->Ended(media);
      return true;
    case 251:
      *answer = conductor->Stopped(media);
      return true;
    case 252:
      *answer = conductor->Resume(media);
      return true;
    case 253:
      *answer = conductor->Pause(media);
      return true;
    case 254:
    case 255:
      *answer = conductor->Start((int)code, record);
      return true;
    case 257:
      *answer = OnNewFrame(media);
      return true;
    case kBookHideFloating:
      // A value other than 0 counts as handled but is not taken as the start of a page turn. The
      // same rule holds for the end below.
      if (value == 0) OnPageTurn(true);
      *answer = 0;
      return true;
    case kBookPageTurnEnded:
      if (value == 0) OnPageTurn(false);
      *answer = 0;
      return true;
    default:
      // The answer is left unset, so the caller must not read it when the result is false.
      return false;
  }
}

LRESULT CLayerLink::OnNewFrame(int media) {
  // The test for an open document comes before the first use of the book. While a page turns, no
  // frame is drawn.
  if (enableCount <= 0 || !DocumentOpen() || book->IsTurningPage() || media <= 0) return 0;
  if (stickerManager) {
    // A sticker player goes first because it wraps the media's player: it advances the animation
    // itself, and the wrapped player's OnTimer is not called as well.
    if (auto* zip = dynamic_cast<CZipAnimationPlayer*>(stickerManager->FindPlayer(media))) {
      zip->Tick();
      RECT r;
      if (zip->GetRect(&r)) stickerManager->ComposeFrame(r);
      return 0;
    }
  }
  IMediaPlayer* player = nullptr;
  {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    if (!guard.outermost) return 0;
    for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer())
      if (p->GetParams() && p->GetParams()->annotNum == media) {
        // The player is just remembered here and used after the guard is released, so OnTimer does
        // not run inside the walk.
        player = p;
        break;
      }
  }
  // The record needs no null test, since the player was matched by it.
  if (!player || !book->IsPageVisible(player->GetParams()->page)) return 0;
  player->OnTimer(media);
  if (player->IsDrawnOnPage() && stickerManager) {
    MediaPlayParams* params = player->GetParams();
    const double rect[4] = {params->mediaX1, params->mediaY1, params->mediaX2, params->mediaY2};
    stickerManager->ComposeFrame(book->PageToViewRect(params->page, rect));
  }
  return 0;
}

void CLayerLink::OnPageTurn(bool starts) {
  if (!host || !DocumentOpen()) return;
  // The players are copied first because the loop below sends messages and shows windows, which
  // should not happen inside the manager's walk.
  std::vector<IMediaPlayer*> players;
  {
    MediaPlayerManager::LockGuard guard;
    MediaPlayerManager::Lock(guard);
    if (!guard.outermost) return;
    for (IMediaPlayer* p = MediaPlayerManager::FirstPlayer(host); p; p = MediaPlayerManager::NextPlayer())
      players.push_back(p);
  }
  for (IMediaPlayer* p : players) {
    MediaPlayParams* params = p->GetParams();
    if (!params) continue;
    // A clip in its own window with controls is told of the turn by code 191. Here the value is 0
    // at the start and 1 at the end, not a record as in OnMediaNotify. The end is reported just
    // for media on a shown page.
    if (params->windowType == 2 && params->showControls) {
      if (starts ||
          kv::link::IsMediaOnShownPage(params, [this](int page) { return book->IsPageVisible(page); }))
        if (CWnd* w = p->GetHostWindow())
          if (w->m_hWnd) ::SendMessageW(w->m_hWnd, kBookNotifyMessage, 191, starts ? 0 : 1);
    } else if (params->windowType == 3) {
      // An in-page clip is hidden during the turn but keeps playing. Afterwards it is shown again
      // if its page is visible, so a clip on a page that was left stays hidden.
      if (starts) {
        p->Show(false, true);
      } else if (book->IsPageVisible(params->page)) {
        p->Show(true, true);
      }
      if (book->annotManager) {
        if (BookAnnotation* managed = book->annotManager->FindAnnot(params->annotNum))
          managed->SetFlags(managed->GetFlags() & ~0x10000);
      }
      // At the start this repaints the place that the hidden clip uncovers, at the end the place
      // where it returns. The 4 extra pixels take in what is drawn just around it.
      if (book->IsPageVisible(params->page) && host->m_hWnd) {
        const double rect[4] = {params->mediaX1, params->mediaY1, params->mediaX2, params->mediaY2};
        RECT r = book->PageToViewRect(params->page, rect);
        ::InflateRect(&r, 4, 4);
        ::InvalidateRect(host->m_hWnd, &r, FALSE);
      }
    }
  }
}
