/*
 * Makes side panels on demand and keeps them in one slot per kind. A slot stays empty until a
 * command has made its panel, so code that walks the slots tests each one. The host stores the
 * current book even while no panel exists, and OnPanelCommand binds a new panel to it before
 * showing the window.
 */
#include "panels/CPanelHost.h"

#include "book/CPDFBook.h"
#include "platform/mfc/window/CWnd.h"

using kv::panels::PanelKind;

namespace {
// The static is built on first use, so a maker can be installed during start-up in any order. Each
// host copies it when constructed; a later SetDefaultMaker does not reach existing hosts.
CPanelHost::Maker& DefaultMaker() {
  static CPanelHost::Maker maker;
  return maker;
}
}  // namespace

CPanelHost::CPanelHost(CWnd* frame) : m_frame(frame), m_maker(DefaultMaker()) {}

CPanelHost::~CPanelHost() { DestroyPanels(); }

void CPanelHost::SetDefaultMaker(Maker maker) { DefaultMaker() = std::move(maker); }

void CPanelHost::DestroyPanels() {
  for (auto& panel : m_panels) panel.reset();
}

BOOL CPanelHost::CanShowPanels() const { return m_book && m_book->IsOpen(); }

HostedPanel* CPanelHost::Panel(PanelKind kind) const {
  return kind >= 0 && kind < kv::panels::kPanelCount ? m_panels[kind].get() : nullptr;
}

bool CPanelHost::IsShown(PanelKind kind) const {
  HostedPanel* panel = Panel(kind);
  CWnd* window = panel ? panel->Window() : nullptr;
  return window && window->GetSafeHwnd() && window->IsWindowVisible();
}

BOOL CPanelHost::OnPanelCommand(UINT command) {
  const int kind = kv::panels::panelOfCommand(int(command));
  if (kind < 0) return FALSE;
  std::unique_ptr<HostedPanel>& panel = m_panels[kind];
  if (!panel) {
    if (!m_maker) return FALSE;
    panel.reset(m_maker(PanelKind(kind), m_frame));
    // A panel without a real window is dropped again, so the slot stays empty and the next command
    // makes another attempt.
    if (!panel || !panel->Window() || !panel->Window()->GetSafeHwnd()) {
      panel.reset();
      return FALSE;
    }
    panel->Bind(m_book);
    // A new panel is shown, whatever its restored placement left it as.
    panel->Window()->ShowWindow(SW_SHOW);
    return TRUE;
  }
  CWnd* window = panel->Window();
  window->ShowWindow(window->IsWindowVisible() ? SW_HIDE : SW_SHOW);
  return TRUE;
}

void CPanelHost::SetBook(CPDFBook* book) {
  if (book == m_book) return;
  m_book = book;
  for (auto& panel : m_panels)
    if (panel) panel->Bind(book);
}

void CPanelHost::OnBookNotify(WPARAM code, LPARAM value) {
  if (kv::panels::codeRebindsPanels(uint32_t(code), int64_t(value))) {
    for (auto& panel : m_panels)
      if (panel) panel->Bind(m_book);
    return;
  }
  // Bit n of the mask stands for panel kind n: a mask of 5 reaches kinds 0 and 2, if they were
  // made.
  const uint32_t targets = kv::panels::panelsForCode(uint32_t(code), IsShown(kv::panels::kPanelThumbnails));
  for (int kind = 0; kind < kv::panels::kPanelCount; ++kind)
    if ((targets & (1u << kind)) && m_panels[kind]) m_panels[kind]->OnBookNotify(code, value);
}
