#pragma once
// What the side panels that the panel host makes share: a view window made from its template,
// floating beside the frame unless its saved placement puts it somewhere, destroyed with the panel.
#include "panels/CPanelHost.h"
#include "platform/mfc/window/CWnd.h"

// A floating panel without a saved placement starts beside the frame's right edge, below its bars.
void PlaceBesideFrame(CWnd* frame, CWnd* view);
// True when the resizable dialogs' profile keeps a placement under the key.
bool PanelPlacementSaved(LPCWSTR key);

template <class View>
class FloatingPanel : public HostedPanel {
public:
  explicit FloatingPanel(View* made) : view(made) {}
  ~FloatingPanel() override {
    if (created && view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
  }
  CWnd* Window() override { return created ? view : nullptr; }

protected:
  // Makes the window from its template. A panel with a key keeps its placement between sessions
  // and goes beside the frame until one is saved; one without goes beside the frame each time.
  bool Make(UINT templateId, CWnd* frame, LPCWSTR savedKey) {
    if constexpr (requires(View * v) { v->m_bSavePlacement = 1; }) {
      if (savedKey) view->m_bSavePlacement = 1;
    }
    if (!view->Create(templateId, frame)) return false;
    created = true;
    if (frame && frame->GetSafeHwnd() && !(savedKey && PanelPlacementSaved(savedKey)))
      PlaceBesideFrame(frame, view);
    return true;
  }

  View* view;
  bool created = false;
};
