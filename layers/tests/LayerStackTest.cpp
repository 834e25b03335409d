// The layer stack as a page window uses it: who sees a press, a paint, a command, a
// notification, a timer, a tooltip question and a key release, in which order, and where each
// journey ends; the layout bracket, shutdown and deletion; the tool slot.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "book/CPDFBookView.h"
#include "layers/tests/LayersTestSupport.h"
#include "platform/mfc/window/CCmdUI.h"

namespace {

// A page window with recording layers in the main view's order of the three that matter here.
struct Host {
  // Members are destroyed in reverse order, so log outlives window. Layers and tools still write
  // their "~" entries into it while the window's stack deletes them.
  CLayersTestApp app;
  EventLog log;
  CLayerTestHost window;
  CRecordingLayer* text;
  CRecordingLayer* widget;
  CRecordingLayer* link;
  // With commandLayers, WIDGET and LINK also handle kTestCommand through a message map; TEXT stays
  // a plain recording layer in both cases.
  explicit Host(bool commandLayers = false) {
    EXPECT_TRUE(window.Make(300, 200));
    text = new CRecordingLayer(L"TEXT", &log);
    widget = commandLayers ? new CCommandLayer(L"WIDGET", &log) : new CRecordingLayer(L"WIDGET", &log);
    link = commandLayers ? new CCommandLayer(L"LINK", &log) : new CRecordingLayer(L"LINK", &log);
    // A layer that could not be made stands between the others.
    window.stack.layers = {text, nullptr, widget, link};
  }
  // Destroying the window here, before the members go, lets its destroy handler shut the layers
  // down while they and the log still exist.
  ~Host() {
    if (window.m_hWnd) window.DestroyWindow();
  }
  // The log from now on.
  EventLog Take() {
    // The swap leaves the log empty, so two Take calls in a row never report the same event twice.
    // Tests also call it just to drop setup entries such as a tool's activation.
    EventLog taken;
    taken.swap(log);
    return taken;
  }
  LRESULT Notify(WPARAM code, LPARAM value = 0) {
    return window.SendMessage(kBookNotifyMessage, code, value);
  }
};

// Each case names the one that takes the press and lists the whole expected log. An entry after
// the taker would mean the press travelled too far, so the lists are compared in full.
TEST(LayerStack, APressReachesTheToolThenTheLayersFirstToLastUntilOneTakesIt) {
  struct Case {
    const char* taker;
    bool tool;
    EventLog seen;
  };
  const Case cases[] = {
      {"tool", true, {"tool:down"}},
      {"TEXT", true, {"tool:down", "TEXT:down"}},
      {"LINK", false, {"TEXT:down", "WIDGET:down", "LINK:down"}},
      // Nobody: the window ends every layer's selection.
      {"",
       false,
       {"TEXT:down", "WIDGET:down", "LINK:down", "TEXT:deselect", "WIDGET:deselect", "LINK:deselect"}},
  };
  for (const Case& c : cases) {
    // A fresh host per case keeps the takes lists and the tool of one case out of the next.
    Host host;
    if (c.tool) {
      auto* tool = new CRecordingTool(1, &host.log);
      host.window.stack.SetTool(0, nullptr, tool, nullptr);
      if (std::string(c.taker) == "tool") tool->takes = {"down"};
    }
    // The taker "tool" or an empty one matches no layer name, so no layer takes the press in those
    // cases.
    for (CRecordingLayer* layer : {host.text, host.widget, host.link})
      if (layer->GetName() == CString(c.taker)) layer->takes = {"down"};
    host.Take();
    host.window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(host.Take(), c.seen) << c.taker;
  }
}

// Both settings send the same press through a tool that takes nothing. With the flag off the tool
// stays installed and TEXT sees the press next; with it on the slot ends up empty under id 32842.
TEST(LayerStack, AZoomPressReturnsToTheHandOnlyWhereTheStackSaysSo) {
  for (const bool once : {false, true}) {
    Host host;
    host.window.stack.zoomPressReturnsToHand = once;
    host.window.stack.SetTool(0, nullptr, new CRecordingTool(32826, &host.log, "zoom"), nullptr);
    host.Take();
    host.window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(host.window.stack.toolId, once ? 32842 : 32826);
    EXPECT_EQ(host.window.stack.tool == nullptr, once);
    // The press itself went its way: the tool took nothing, so the layers saw it.
    const EventLog seen = host.Take();
    // Stops the test before the two indexed reads below if fewer than two events were logged.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "zoom:down");
    EXPECT_EQ(seen[1], once ? "zoom:deactivate" : "TEXT:down");
  }
}

// The plain base tool writes no log entries, so an empty log after the left button messages shows
// that no layer was asked. It also shows that the window did not fall back to deselecting, which
// would have logged three entries.
TEST(LayerStack, TheBaseToolKeepsTheLeftButtonFromTheLayersButNotTheRight) {
  Host host;
  host.window.stack.SetTool(32826, nullptr, new CToolBase(nullptr, &host.window, 32826), nullptr);
  host.Take();
  host.window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  host.window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));
  host.window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
  EXPECT_TRUE(host.Take().empty());
  host.window.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(6, 6));
  EXPECT_EQ(host.Take(), (EventLog{"TEXT:rdown", "WIDGET:rdown", "LINK:rdown"}));
}

// Painting runs against the order of presses: the layer asked first about a press is painted last
// of the layers and so lies on top of them. The tool draws over them all.
TEST(LayerStack, PaintingRunsTheLastLayerFirstAndTheToolAfterAll) {
  Host host;
  host.window.stack.SetTool(0, nullptr, new CRecordingTool(1, &host.log), nullptr);
  // Flushes the paint still due from creating the window, so that Take drops it and the log below
  // holds exactly one paint.
  host.window.UpdateWindow();
  host.Take();
  host.window.Invalidate(TRUE);
  host.window.UpdateWindow();
  EXPECT_EQ(host.Take(), (EventLog{"LINK:paint", "WIDGET:paint", "TEXT:paint", "tool:paint"}));
}

// WIDGET and LINK both handle the command here. That WIDGET logs nothing shows that commands
// search the layers from the last one back, unlike presses.
TEST(LayerStack, ACommandTwoLayersHandleReachesTheLaterOneOnly) {
  Host host(true);
  host.Take();
  host.window.SendMessage(WM_COMMAND, kTestCommand, 0);
  // The class library asks whether the command is enabled before it runs it: both by LINK.
  EXPECT_EQ(host.Take(), (EventLog{"LINK:update", "LINK:command"}));
  EXPECT_EQ(host.window.ownCommands, 0);
  // The update takes the same road.
  CCmdUI ui;
  ui.m_nID = kTestCommand;
  // Called directly with an update object, so the route is tested without a menu or toolbar that
  // would normally ask.
  EXPECT_TRUE(host.window.OnCmdMsg(kTestCommand, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_EQ(host.Take(), (EventLog{"LINK:update"}));
  // Without a layer that handles it the window does.
  Host plain;
  // These layers have no map entry for the command, so the stack declines it and the window's own
  // OnCmdMsg counts it.
  plain.window.SendMessage(WM_COMMAND, kTestCommand, 0);
  EXPECT_EQ(plain.window.ownCommands, 1);
}

// Runs three stages on one host: a layer ends the journey, then a tool ends it earlier, then
// nobody takes the code and the window records it.
TEST(LayerStack, ANotificationATakerAnswersNeverReachesTheWindowOrTheLayersAfterIt) {
  Host host;
  // A layer listing "notify" takes every code, while "notify 2" would take that code alone.
  host.widget->takes = {"notify"};
  host.Notify(kBookPageChanged, 3);
  EXPECT_EQ(host.Take(), (EventLog{"TEXT:notify 2", "WIDGET:notify 2"}));
  EXPECT_TRUE(host.window.hostCodes.empty());
  // The tool comes first and may end it there.
  auto* tool = new CRecordingTool(1, &host.log);
  // A tool is matched on the numbered form only. Since WIDGET still takes everything at this
  // point, the single entry below proves that the tool was asked first.
  tool->takes = {"notify 2"};
  host.window.stack.SetTool(0, nullptr, tool, nullptr);
  host.Take();
  host.Notify(kBookPageChanged, 4);
  EXPECT_EQ(host.Take(), (EventLog{"tool:notify 2"}));
  // Untaken codes reach the window's own reaction.
  host.widget->takes.clear();
  // The tool is still installed and still takes code 2, so a different code is needed to get past
  // it to the window.
  host.Notify(kBookStructureChanged, 1);
  ASSERT_EQ(host.window.hostCodes.size(), 1u);
  EXPECT_EQ(host.window.hostCodes[0].first, static_cast<WPARAM>(kBookStructureChanged));
}

TEST(LayerStack, TheWindowAnswersTheQueriesItselfAndDropsASecondResetDuringOne) {
  Host host;
  // TEXT would take any notification it was offered, so the empty log shows that the queries were
  // not offered to the layers at all.
  host.text->takes = {"notify"};
  for (WPARAM query : {kBookQueryScroll, kBookQueryScrollX, kBookQueryScrollY, kBookQueryZoom})
    host.Notify(query);
  EXPECT_TRUE(host.Take().empty());
  // A layer that resets again from its own handling of a reset: the second goes nowhere.
  host.text->takes.clear();
  host.text->sendTo = &host.window;
  // The handler answers a reset by sending two more, one of each kind. If those were offered to
  // the layers, TEXT would run this handler again and the sends would nest without end.
  host.text->onNotify = [](CRecordingLayer* self, WPARAM code) {
    if (code == kBookDocCommand) {
      self->sendTo->SendMessage(kBookNotifyMessage, kBookDocCommand, kDocCommandResetAllPages);
      self->sendTo->SendMessage(kBookNotifyMessage, kBookDocCommand, kDocCommandResetPage);
    }
  };
  host.Notify(kBookDocCommand, kDocCommandResetPage);
  // One entry per layer: the outer reset still reaches WIDGET and LINK after the two nested ones
  // were dropped inside TEXT's turn.
  EXPECT_EQ(host.Take(), (EventLog{"TEXT:notify 19", "WIDGET:notify 19", "LINK:notify 19"}));
  // Once it has ended, the next reset is offered again.
  host.text->onNotify = nullptr;
  // Three entries mean one per layer, so the block on nested resets was lifted when the first one
  // returned.
  host.Notify(kBookDocCommand, kDocCommandResetAllPages);
  EXPECT_EQ(host.Take().size(), 3u);
}

TEST(LayerStack, TimersStopAtTheFirstTakerAndTooltipsAnswerTheFirstResultAboveZero) {
  Host host;
  host.text->takes = {"timer"};
  // The message is sent by hand, so no real timer has to be started and nothing depends on elapsed
  // time.
  host.window.SendMessage(WM_TIMER, 77, 0);
  EXPECT_EQ(host.Take(), (EventLog{"TEXT:timer"}));
  EXPECT_EQ(host.window.ownTimers, 0);
  host.text->takes.clear();
  host.window.SendMessage(WM_TIMER, 77, 0);
  EXPECT_EQ(host.window.ownTimers, 1);

  struct Case {
    int text, widget, link, answer;
  };
  // The columns are the answers of TEXT, WIDGET and LINK, then the stack's. In {0, -7, 0, -1}
  // nothing is above zero and the stack gives -1, not the -7; in {0, 4, 9, 4} the zero is passed
  // over and 4 wins because it comes before 9, not by size.
  const Case cases[] = {{-1, -1, -1, -1}, {0, -7, 0, -1}, {0, 4, 9, 4}, {2, 4, 9, 2}};
  for (const Case& c : cases) {
    host.text->hitAnswer = c.text;
    host.widget->hitAnswer = c.widget;
    host.link->hitAnswer = c.link;
    EXPECT_EQ(host.window.stack.OnToolHitTest(POINT{5, 5}, nullptr), c.answer);
  }
}

// Key releases run the other way round from presses: the layers come before the tool. The default
// handling is counted separately, because a tool's answer decides whether it happens.
TEST(LayerStack, KeyReleasesReachTheLayersThenTheTool) {
  Host host;
  host.window.SendMessage(WM_KEYUP, 'A', 0);
  EXPECT_EQ(host.Take(), (EventLog{"TEXT:keyup", "WIDGET:keyup", "LINK:keyup"}));
  EXPECT_EQ(host.window.defaultKeyUps, 1);  // no tool
  auto* tool = new CRecordingTool(1, &host.log);
  host.window.stack.SetTool(0, nullptr, tool, nullptr);
  host.Take();
  host.window.SendMessage(WM_KEYUP, 'A', 0);
  EXPECT_EQ(host.Take(), (EventLog{"TEXT:keyup", "WIDGET:keyup", "LINK:keyup", "tool:keyup"}));
  EXPECT_EQ(host.window.defaultKeyUps, 1);  // the tool answered false
  host.widget->takes = {"keyup"};
  // WIDGET takes the release, so LINK and the tool log nothing.
  host.window.SendMessage(WM_KEYUP, 'A', 0);
  EXPECT_EQ(host.Take(), (EventLog{"TEXT:keyup", "WIDGET:keyup"}));
}

// Enable calls nest like brackets. From a count of 1 the two disables give 0 and -1, and the two
// enables give 0 and 1, so a layer works again only after the last bracket closes. Clamping at
// zero would enable it one call too early.
TEST(LayerStack, NestedLayoutChangesTakeTheCountBelowZeroAndBackToOne) {
  Host host;
  host.window.stack.Enable(false);
  host.window.stack.Enable(false);
  host.window.stack.Enable(true);
  host.window.stack.Enable(true);
  for (CRecordingLayer* layer : {host.text, host.widget, host.link}) {
    EXPECT_EQ(layer->enableCounts, (std::vector<int>{0, -1, 0, 1}));
    EXPECT_TRUE(layer->IsEnabled());
  }
}

// The window is made with new so that destroying its handle and deleting the object can be watched
// as two separate steps.
TEST(LayerStack, DestroyingTheWindowShutsTheLayersDownAndDeletionTakesThemFirstToLastBeforeTheTool) {
  CLayersTestApp app;
  EventLog log;
  auto* window = new CLayerTestHost;
  ASSERT_TRUE(window->Make(100, 100));
  window->stack.layers = {new CRecordingLayer(L"TEXT", &log), nullptr, new CRecordingLayer(L"LINK", &log)};
  window->stack.SetTool(0, nullptr, new CRecordingTool(1, &log), nullptr);
  // Drops the tool's activation, so the next comparison holds shutdown entries alone.
  log.clear();
  window->DestroyWindow();
  // No "~" entry appears yet: the layers are shut down with the window handle but live on until
  // the window object is deleted.
  EXPECT_EQ(log, (EventLog{"TEXT:shutdown(final)", "LINK:shutdown(final)"}));
  log.clear();
  delete window;
  EXPECT_EQ(log, (EventLog{"TEXT:~", "LINK:~", "tool:~"}));
}

// The stack also holds a null entry, which a search for an unknown name has to step over. A null
// name finds nothing.
TEST(LayerStack, ALookupByNameComparesWithCaseAndFindsNoMissingLayer) {
  Host host;
  EXPECT_EQ(host.window.stack.Find(L"WIDGET"), host.widget);
  EXPECT_EQ(host.window.stack.Find(L"widget"), nullptr);
  EXPECT_EQ(host.window.stack.Find(L"ANNOTATION"), nullptr);
  EXPECT_EQ(host.window.stack.Find(nullptr), nullptr);
}

TEST(LayerStack, EditCommandsGoToTheFirstLayerThatCanAndDeleteAndDeselectToAll) {
  Host host;
  EXPECT_FALSE(host.window.stack.Copy());
  // Both WIDGET and LINK can copy, so the single copy entry below shows that the first of them
  // wins.
  host.widget->canEdit = kLayerEditCopy;
  host.link->canEdit = kLayerEditCopy;
  EXPECT_TRUE(host.window.stack.CanEditAny(kLayerEditCopy));
  EXPECT_FALSE(host.window.stack.CanEditAny(kLayerEditPaste));
  host.Take();
  EXPECT_TRUE(host.window.stack.Copy());
  // TEXT and the others get the delete without having announced that they can do it; it is not
  // filtered through CanEdit as the copy is.
  host.window.stack.Delete();
  EXPECT_EQ(host.Take(), (EventLog{"WIDGET:copy", "TEXT:delete", "WIDGET:delete", "LINK:delete"}));
}

// --- the tool slot

struct Slot {
  CLayersTestApp app;
  EventLog log;
  CLayerTestHost window;
  CPDFBookView view;
  Slot() {
    EXPECT_TRUE(window.Make(100, 100));
    // Points the view at the test window, so that what it posts lands in a queue the test can
    // read.
    view.host = window.m_hWnd;
    PumpPending();
  }
  // The code-12 notices waiting in the window's queue.
  std::vector<LPARAM> ToolNotices() {
    std::vector<LPARAM> values;
    MSG msg;
    // The notices are removed without being dispatched, so the window does not react to them. The
    // filter leaves other messages queued, and a second call sees only what was posted since.
    while (::PeekMessageW(&msg, window.m_hWnd, kBookNotifyMessage, kBookNotifyMessage, PM_REMOVE))
      if (msg.wParam == kBookToolChanged) values.push_back(msg.lParam);
    return values;
  }
};

// SetTool and OfferTool take ownership of the tool they are given, even when they refuse it. A
// caller must not use the pointer afterwards unless the slot holds it.
TEST(ToolSlot, TheCurrentIdKeepsTheOldToolAndDeletesTheOfferedOne) {
  Slot slot;
  auto* first = new CRecordingTool(32826, &slot.log, "first");
  // The id argument is 0, yet 32826 comes back: with a tool given, the slot uses the tool's own
  // id.
  EXPECT_EQ(slot.window.stack.SetTool(0, nullptr, first, &slot.view), 32826);
  EXPECT_EQ(slot.ToolNotices(), (std::vector<LPARAM>{32826}));
  slot.log.clear();
  // Installed directly, and offered by notification 32: both times the new one goes.
  EXPECT_EQ(slot.window.stack.SetTool(0, nullptr, new CRecordingTool(32826, &slot.log, "second"), &slot.view),
            32826);
  slot.window.stack.OfferTool(new CRecordingTool(32826, &slot.log, "third"), &slot.view);
  // The refused tools log neither activation nor deactivation, and the old tool is left
  // undisturbed.
  EXPECT_EQ(slot.log, (EventLog{"second:~", "third:~"}));
  EXPECT_EQ(slot.window.stack.tool, first);
  EXPECT_TRUE(slot.ToolNotices().empty());
}

TEST(ToolSlot, AnotherToolReplacesTheOldOneAndTheBookViewHearsOfItOnlyWithABook) {
  Slot slot;
  slot.window.stack.SetTool(0, nullptr, new CRecordingTool(32826, &slot.log, "zoom"), &slot.view);
  // Empties the queue of the first installation's notice, so later checks count new ones only.
  slot.ToolNotices();
  slot.log.clear();
  // The pointer travels in the message value and the slot becomes its owner. SendMessage returns
  // after the switch is done, so the log can be read at once.
  slot.window.SendMessage(kBookNotifyMessage, kBookInstallTool,
                          reinterpret_cast<LPARAM>(new CRecordingTool(32840, &slot.log, "text")));
  // The code passes the current tool first, as every notification does.
  EXPECT_EQ(slot.log, (EventLog{"zoom:notify 32", "zoom:deactivate", "zoom:~", "text:activate"}));
  EXPECT_EQ(slot.window.stack.toolId, 32840);
  // The test window hands no book view to the slot: nothing is posted.
  EXPECT_TRUE(slot.ToolNotices().empty());
  // A null tool empties the slot but still sets the id, and the view is told as for a real tool.
  slot.window.stack.SetTool(32842, nullptr, nullptr, &slot.view);
  EXPECT_EQ(slot.window.stack.tool, nullptr);
  EXPECT_EQ(slot.ToolNotices(), (std::vector<LPARAM>{32842}));
  EXPECT_EQ(slot.view.GetLastToolCommand(), 32842);
}

// The switches leave both cursors behind at least once. System cursors are shared handles, so a
// slot that destroyed the old cursor on a switch would spoil them for others.
TEST(ToolSlot, ASharedSystemCursorSurvivesEverySwitch) {
  Slot slot;
  HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR cross = ::LoadCursorW(nullptr, IDC_CROSS);
  auto* tool = new CRecordingTool(32826, &slot.log);
  tool->SetCursorHandle(cross);
  slot.window.stack.SetTool(32842, arrow, nullptr, nullptr);
  slot.window.stack.SetTool(0, nullptr, tool, nullptr);
  EXPECT_EQ(slot.window.stack.cursor, cross);  // the tool's own
  slot.window.stack.SetTool(32842, arrow, nullptr, nullptr);
  slot.window.stack.SetTool(32840, cross, nullptr, nullptr);
  for (HCURSOR shared : {arrow, cross}) {
    ICONINFO info = {};
    // GetIconInfo fails on a handle that is no longer valid, which makes it a test of survival. It
    // also creates bitmaps the caller must delete; the colour one can be null for a black and
    // white cursor.
    ASSERT_TRUE(::GetIconInfo(shared, &info));
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
  }
  EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), arrow);
}

}  // namespace
