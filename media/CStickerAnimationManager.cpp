/*
 * Holds an owning list of players, draws them in the order they were added and looks them up by
 * media id. A player that was added is deleted by Clear unless TakePlayer removes it first.
 */
#include "media/CStickerAnimationManager.h"

#include <gdiplus.h>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWnd.h"

void CStickerAnimationManager::Clear() {
  std::vector<CStickerAnimationPlayer*> gone;
  // The list is emptied before the first delete, so a destructor that reaches back into the
  // manager finds no dead pointers.
  gone.swap(players);
  for (CStickerAnimationPlayer* p : gone) delete p;
}

void CStickerAnimationManager::Draw(CDC* dc) {
  if (!dc || !dc->m_hDC || players.empty()) return;
  Gdiplus::Graphics graphics(dc->m_hDC);
  for (CStickerAnimationPlayer* p : players) p->Draw(&graphics);
}

void CStickerAnimationManager::AddZipPlayer(CStickerAnimationPlayer* player) {
  if (player) players.push_back(player);
}

CStickerAnimationPlayer* CStickerAnimationManager::FindPlayer(int media) const {
  for (CStickerAnimationPlayer* p : players)
    if (p->GetMediaId() == media) return p;
  return nullptr;
}

CStickerAnimationPlayer* CStickerAnimationManager::TakePlayer(int media) {
  for (size_t i = 0; i < players.size(); ++i) {
    if (players[i]->GetMediaId() == media) {
      CStickerAnimationPlayer* p = players[i];
      // Returning right after the erase keeps the index valid; a second player with the same id
      // stays.
      players.erase(players.begin() + (long)i);
      return p;
    }
  }
  return nullptr;
}

void CStickerAnimationManager::ComposeFrame(const RECT& rect) {
  if (view && view->m_hWnd) ::InvalidateRect(view->m_hWnd, &rect, FALSE);
}
