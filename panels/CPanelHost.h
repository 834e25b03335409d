// The side panels of one frame: each panel is made once, on its command, bound to the frame's
// book and shown or hidden by the command after that; the host gives the book to its panels
// again when a book is attached (code 512) or a download ends (code 37 with 0x7FFFFFFF), and
// forwards the book's notifications to the panels that hear them. The main frame owns one; the
// reader's frame uses one with its own placement. What a panel is, the host learns from its
// maker: each panel issue installs the maker of its panel.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "panels/PanelHostRules.h"

class CPDFBook;
class CWnd;

// One panel as the host drives it.
class HostedPanel {
public:
  virtual ~HostedPanel() = default;
  // The panel's window (made by the maker), null when it could not be made.
  virtual CWnd* Window() = 0;
  virtual void Bind(CPDFBook* book) = 0;
  // A book notification for the panel (only the codes the panel hears; code 1 reaches the page
  // strip only while its window is shown).
  virtual void OnBookNotify(WPARAM code, LPARAM value) = 0;
};

class CPanelHost {
public:
  // Makes the panel of a kind for the frame (null when the kind has no panel yet).
  using Maker = std::function<HostedPanel*(kv::panels::PanelKind kind, CWnd* frame)>;

  explicit CPanelHost(CWnd* frame);
  ~CPanelHost();
  CPanelHost(const CPanelHost&) = delete;
  CPanelHost& operator=(const CPanelHost&) = delete;

  void SetMaker(Maker maker) { m_maker = std::move(maker); }
  // The maker every host uses unless it is given its own; the program installs the panels'.
  static void SetDefaultMaker(Maker maker);

  // A panel's command: the first makes the panel and binds it; every one shows it when hidden
  // and hides it when shown. FALSE for a command of no panel, or when the panel cannot be made.
  BOOL OnPanelCommand(UINT command);
  // Whether an open book is there to show the panels of (the commands' update).
  BOOL CanShowPanels() const;

  // Binds the panels made so far to another book (nothing for the book they have).
  void SetBook(CPDFBook* book);
  CPDFBook* GetBook() const { return m_book; }
  // The frame's handler of the book's notification calls it with every code.
  void OnBookNotify(WPARAM code, LPARAM value);

  HostedPanel* Panel(kv::panels::PanelKind kind) const;
  bool IsShown(kv::panels::PanelKind kind) const;
  // Destroys every panel (the frame's window goes).
  void DestroyPanels();

private:
  CWnd* m_frame;
  CPDFBook* m_book = nullptr;
  Maker m_maker;
  std::unique_ptr<HostedPanel> m_panels[kv::panels::kPanelCount];
};
