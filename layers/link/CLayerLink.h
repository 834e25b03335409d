// The page layer "LINK": it makes the page's links and media live. It runs a link's actions on a
// click (with the pressed look of CLinkTracker), the enter and exit actions and the mouse-over
// highlight of the annotation under the pointer, the page triggers of the annotations (page
// open and close with the shown spread, visible and invisible with the visible pages), the
// background music, the reset of the shown or all pages, and auto play, which reads the book
// aloud page by page. It is the last layer of both page windows, so it paints first.
#pragma once

#include <functional>
#include <map>

#include "layers/CLayerBase.h"
#include "platform/mfc/base/CString.h"
#include "layers/link/AutoPlayList.h"
#include "layers/link/ClipConductor.h"
#include "layers/link/ScriptCommands.h"
#include "layers/link/LinkLayerRules.h"

#include <vector>

#include "layers/link/LinkGeometry.h"

class CCmdUI;
class CStickerAnimationManager;
class LinkAction;
class PdfAnnot;

class CLayerLink : public CLayerBase {
public:
  // The name is always "LINK".
  CLayerLink(LPCWSTR name, CPDFBook* book, CWnd* host);
  ~CLayerLink() override;

  int Attach(CPDFBook* newBook, CWnd* newHost) override;
  void Shutdown(bool final) override;
  int Enable(bool enable) override;
  void Paint(CDC* dc) override;
  int OnScrollBy(int dx, int dy, BOOL doScroll) override;
  BOOL OnLButtonDown(UINT flags, POINT point) override;
  BOOL OnLButtonUp(UINT flags, POINT point) override;
  BOOL OnMouseMove(UINT flags, POINT point) override;
  BOOL OnLButtonDblClk(UINT flags, POINT point) override { return 0; }
  BOOL OnRButtonDown(UINT flags, POINT point) override;
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  int OnToolHitTest(POINT, tagTOOLINFOW*) override { return -1; }

  // True when the launch's file lies beside the book; else the user is told and the answer is
  // false.
  bool CheckLaunchTarget(const CString& bookPath, const CString& fileName, CWnd* parent);
  // Removes the clip's sticker player from the sticker manager and deletes it.
  void RemoveZipPlayer(int media);
  void ShowChapterMissing(CWnd* parent);
  // The window that owns the frame of a page player's window; null elsewhere.
  HWND OwnerWindow();
  // The media of a media annotation's concurrent and next lists.
  void LinkedMedia(PdfAnnot* annot, int page, std::vector<int>* concurrent, std::vector<int>* next);

  void HoverEnter(bool annotChanged, bool subtitleChanged);
  void HoverLeave(bool annotChanged, bool subtitleChanged);
  void SaveAutoPlayState();
  void RestoreAutoPlayState();

  afx_msg void OnMediaPlay();
  afx_msg void OnMediaPause();
  afx_msg void OnMediaStop();
  afx_msg void OnBackgroundMusic();
  afx_msg void OnAutoPlay();
  afx_msg void OnAutoPlayPause();
  afx_msg void OnAutoPlayResume();
  afx_msg void OnAutoPlayStop();
  afx_msg void OnUpdateMediaPlay(CCmdUI* ui);
  afx_msg void OnUpdateMediaPause(CCmdUI* ui);
  afx_msg void OnUpdateMediaStop(CCmdUI* ui);
  afx_msg void OnUpdateBackgroundMusic(CCmdUI* ui);
  afx_msg void OnUpdateAutoPlay(CCmdUI* ui);

  CStickerAnimationManager* stickerManager = nullptr;
  int hoverAnnot = 0, hoverPage = 0, hoverSubtitle = -1;
  int menuTarget = 0;
  PageSpan spread, visible;
  LinkLayerSettings settings;
  int bgmOn = 0;
  LinkAction* bgmAction = nullptr;  // not owned
  int bgmAnnot = 0;
  // The conductor of the window's clips and the page scripts' host (made with the layer).
  kv::link::ClipHost* clipHost = nullptr;
  kv::link::ScriptHost* scriptHost = nullptr;
  kv::link::ClipConductor* conductor = nullptr;
  std::map<int, int>& playedOnce;  // media -> page (the conductor's)
  std::map<int, int>& mediaRates;  // media -> page * 1000 + rate (the conductor's)
  // The host is a full-screen page window: it takes the full-screen clips' codes 180 and 181
  // itself.
  bool fullScreenHost = false;
  // Told the text of the missing-chapter message before it is shown (tests).
  std::function<void(const CString&)> chapterMissingShown;
  CAutoPlayList* autoPlay = nullptr;
  AutoPlayHost* autoPlayHost = nullptr;

  // The command ids of the layer's menus.
  enum : UINT {
    kCmdMediaPlay = 33358,
    kCmdMediaPause = 33359,
    kCmdMediaStop = 33360,
    kCmdBackgroundMusic = 33798,
    kCmdAutoPlay = 39903,
    kCmdShowAutoPlayPanel = 33773,
    kCmdAutoPlayPause = 33774,
    kCmdAutoPlayResume = 33775,
    kCmdAutoPlayStop = 33776,
  };

  DECLARE_MESSAGE_MAP()

private:
  bool DocumentOpen() const;
  bool HandTool() const;
  void DestroyPlayers(bool deleteTempFiles);
  // Stops the host's player of a media (the players' own stop with its follow-ups comes with
  // the playback control).
  void StopPlayerOf(int media);
  void DeleteAutoPlay();
  LRESULT OnPageChanged();
  LRESULT OnVisibleChanged();
  LRESULT OnReset(LPARAM value);
  void InvalidateAnnot(PdfAnnot* annot);
  void RemoveAllZipPlayers();
  // Plays an annotation for codes 18 and 26 (text: the script's text for "%", or null).
  LRESULT PlayAnnotation(PdfAnnot* annot, const wchar_t* text);
  // Code 23: the page scripts' share of a link action.
  LRESULT OnHostAction(LinkAction* action);
  // The playback codes; false for a code that is not one of them.
  bool OnMediaNotify(WPARAM code, LPARAM value, LRESULT* answer);
  LRESULT OnNewFrame(int media);
  void OnPageTurn(bool starts);
  void Replace(LPARAM value);
  void PaintHoverHighlight(CDC* dc);
  // The subtitle highlights of the playing renditions and the frames of in-page players.
  void PaintPlayers(CDC* dc);
  void PlacePlayers(bool active);
};

// Kills the lock timer of a clip and enables the window again.
void CALLBACK LockTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// Whether a Windows Media player of the window other than the action's media is playing.
bool IsOtherAudioPlaying(CWnd* host, LinkAction* action);

// Fills the figures (client pixels) onto the device context as a highlight that multiplies with
// what is there: white takes the colour blended over white, black stays black. Nothing outside
// the context's clip box is drawn and no bitmap is made for an empty intersection.
void FillHighlightPath(HDC dc, unsigned argb, const std::vector<QuadFigure>& figures);
