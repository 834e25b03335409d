/*
 * Checks in which order events reach a window's tool and its layers, and where they stop. The
 * tests build a Stack of recorders, set who answers non-zero, run a routing function and compare
 * the shared log with the expected order. Pointer events go to the tool first, commands and key
 * releases to it last; painting and commands walk the layers from last to first. Null layers are
 * passed over.
 */
#include "layers/rules/LayerRouting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A layer or tool that logs what reaches it and answers as it is told.
struct Recorder {
  std::string name;
  Log* log;
  int answer = 0;
  int See(const char* what) {
    log->push_back(name + ":" + what);
    return answer;
  }
};

// The recorders and the layer list point into the object itself, so a copied Stack would still
// write to the log of the one it came from. Build a new one for each run, which also starts with
// an empty log.
struct Stack {
  Log log;
  Recorder tool{"tool", &log};
  Recorder text{"TEXT", &log};
  Recorder widget{"WIDGET", &log};
  Recorder link{"LINK", &log};
  // A layer that could not be made stands between the others.
  std::vector<Recorder*> layers{&text, nullptr, &widget, &link};
};

// Any non-zero answer, negative ones included, counts as taking the event. The text pointer is
// captured as it is, so the text has to outlive the callback; a literal does.
auto Offer(const char* what) {
  return [what](Recorder* r) { return r->See(what) != 0; };
}

TEST(LayerRouting, PointerEventsReachTheToolThenTheLayersUntilOneTakesThem) {
  struct Case {
    const char* taker;  // who answers non-zero; "" nobody
    bool tool;          // whether the window has a tool
    Log seen;
    bool taken;
  };
  const Case cases[] = {
      {"tool", true, {"tool:down"}, true},
      {"TEXT", true, {"tool:down", "TEXT:down"}, true},
      {"TEXT", false, {"TEXT:down"}, true},
      {"LINK", true, {"tool:down", "TEXT:down", "WIDGET:down", "LINK:down"}, true},
      {"", true, {"tool:down", "TEXT:down", "WIDGET:down", "LINK:down"}, false},
  };
  for (const Case& c : cases) {
    Stack s;
    for (Recorder* r : {&s.tool, &s.text, &s.widget, &s.link}) r->answer = r->name == c.taker;
    const bool taken =
        kv::layers::OfferToolThenLayers(c.tool ? &s.tool : nullptr, s.layers, Offer("down"), Offer("down"));
    EXPECT_EQ(taken, c.taken) << c.taker;
    EXPECT_EQ(s.log, c.seen) << c.taker;
  }
}

TEST(LayerRouting, PaintingRunsTheLastLayerFirstSoThatTheFirstLiesOnTop) {
  Stack s;
  s.text.answer = s.link.answer = 1;  // answers do not stop painting
  kv::layers::EachLastToFirst(s.layers, [](Recorder* r) { r->See("paint"); });
  // The tool is painted by hand after the layers, since the routing function is given the layers
  // alone.
  s.tool.See("paint");
  EXPECT_EQ(s.log, (Log{"LINK:paint", "WIDGET:paint", "TEXT:paint", "tool:paint"}));
}

TEST(LayerRouting, ACommandTwoLayersHandleReachesTheLaterOneOnly) {
  Stack s;
  // All three would take the command, but the backward walk ends at the last layer, so neither
  // WIDGET nor the tool hears of it.
  s.widget.answer = s.link.answer = s.tool.answer = 1;
  EXPECT_TRUE(kv::layers::OfferLayersBackThenTool(&s.tool, s.layers, Offer("cmd"), Offer("cmd")));
  EXPECT_EQ(s.log, (Log{"LINK:cmd"}));
  // Nobody among the layers: the tool comes last.
  Stack t;
  t.tool.answer = 1;
  EXPECT_TRUE(kv::layers::OfferLayersBackThenTool(&t.tool, t.layers, Offer("cmd"), Offer("cmd")));
  EXPECT_EQ(t.log, (Log{"LINK:cmd", "WIDGET:cmd", "TEXT:cmd", "tool:cmd"}));
}

TEST(LayerRouting, KeyReleasesReachTheLayersBeforeTheTool) {
  Stack s;
  EXPECT_FALSE(kv::layers::OfferLayersThenTool(&s.tool, s.layers, Offer("up"), Offer("up")));
  EXPECT_EQ(s.log, (Log{"TEXT:up", "WIDGET:up", "LINK:up", "tool:up"}));
  Stack t;
  t.widget.answer = 1;
  EXPECT_TRUE(kv::layers::OfferLayersThenTool(&t.tool, t.layers, Offer("up"), Offer("up")));
  EXPECT_EQ(t.log, (Log{"TEXT:up", "WIDGET:up"}));
}

TEST(LayerRouting, TimersStopAtTheFirstTaker) {
  Stack s;
  s.widget.answer = 1;
  EXPECT_TRUE(kv::layers::OfferFirstToLast(s.layers, Offer("timer")));
  EXPECT_EQ(s.log, (Log{"TEXT:timer", "WIDGET:timer"}));
}

TEST(LayerRouting, TooltipHitTestsAnswerTheFirstResultAboveZero) {
  struct Case {
    int text, widget, link;
    int answer;
  };
  // Zero and negative answers are both passed over, and the first positive one wins, not the
  // largest: 2, 7, 3 gives 2. With none above zero the result is -1, even after a -5.
  const Case cases[] = {{-1, -1, -1, -1}, {0, -5, 0, -1}, {0, 7, 3, 7}, {2, 7, 3, 2}, {-1, -1, 9, 9}};
  for (const Case& c : cases) {
    Stack s;
    s.text.answer = c.text;
    s.widget.answer = c.widget;
    s.link.answer = c.link;
    EXPECT_EQ(kv::layers::FirstHitAboveZero(s.layers, [](Recorder* r) { return r->See("hit"); }), c.answer);
  }
  const std::vector<Recorder*> none;
  EXPECT_EQ(kv::layers::FirstHitAboveZero(none, [](Recorder*) { return 5; }), -1);
}

TEST(LayerRouting, EveryLayerSeesBroadcastsAndALookupFindsByName) {
  Stack s;
  s.text.answer = 1;
  kv::layers::EachFirstToLast(s.layers, [](Recorder* r) { r->See("deselect"); });
  EXPECT_EQ(s.log, (Log{"TEXT:deselect", "WIDGET:deselect", "LINK:deselect"}));
  auto named = [](const char* name) { return [name](Recorder* r) { return r->name == name; }; };
  // The callback reads the name through its pointer, so the null layer has to be skipped before
  // the callback runs.
  EXPECT_EQ(kv::layers::FirstThat(s.layers, named("WIDGET")), &s.widget);
  EXPECT_EQ(kv::layers::FirstThat(s.layers, named("ANNOTATION")), nullptr);
  EXPECT_FALSE(kv::layers::OfferLastToFirst(std::vector<Recorder*>{nullptr, nullptr}, Offer("x")));
}

}  // namespace
