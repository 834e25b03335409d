// The page layer "ARTICLE": article reading. The book's article threads are followed bead by
// bead; while reading the book has no view mode of its own (0) and each bead is shown by going
// to its page and zooming so that the bead fills the window. While reading the layer takes over
// the page commands (between beads and articles) and the slide show (through the beads of the
// current article on a timer); outside reading its command map is closed and the hosts' own page
// commands run. The walk itself is kv_layers_rules' (layers/rules/ReadingRules.h).
#pragma once

#include "layers/CLayerBase.h"
#include "layers/rules/ReadingRules.h"

class CCmdUI;

class CLayerArticle : public CLayerBase {
public:
  // The id of the slide timer and of the slide-show command.
  static const UINT kSlideShowCommand = 32818;

  // The name is always "ARTICLE", whatever is given.
  CLayerArticle(LPCWSTR name, CPDFBook* book, CWnd* host);
  ~CLayerArticle() override;

  int Attach(CPDFBook* newBook, CWnd* newHost) override;
  void Deselect() override;
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  BOOL OnTimer(UINT_PTR id) override;
  // Stops the slide show and forgets the position.
  virtual void Reset();

  // Closed (0) without a book, an open document or an article list, and for the page commands
  // outside reading; else the layer's command map.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // Read Article: starts reading at the remembered bead, or, while reading, posts the view
  // command of the remembered view mode to the host (which ends reading).
  void Restart();
  // Shows the current bead: view mode 0, its page current, the bead as the book's fit rectangle
  // and code 15 sent to the host with its centre, fit zoom and fit 1. Nothing when the bead does
  // not exist.
  void ShowBead();

  kv::layers::BeadPosition Position() const { return position; }
  int RememberedViewMode() const { return rememberedViewMode; }
  UINT_PTR SlideTimer() const { return slideTimer; }

protected:
  afx_msg void OnBeadCommand(UINT id);
  afx_msg void OnUpdateBeadCommand(CCmdUI* ui);
  afx_msg void OnSlideShow();
  afx_msg void OnUpdateSlideShow(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  kv::layers::BeadCounts BeadCounts() const;
  bool Reading() const;
  void StartSlideTimer();
  void StopSlideTimer();
  void PostToHost(UINT command);

  kv::layers::BeadPosition position;
  int rememberedViewMode = 1;
  UINT_PTR slideTimer = 0;
};
