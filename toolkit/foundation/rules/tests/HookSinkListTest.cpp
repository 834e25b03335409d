/*
 * Checks that a list of sinks survives changes made by the very handlers it is calling. Fixture
 * owns the sinks and the shared log, the list works on plain pointers to them, and walk sends one
 * message along the list until a sink returns true. The names logged on the way are joined into a
 * string such as "hab", which shows both the order and who was left out.
 */
#include "toolkit/foundation/rules/HookSinkList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::toolkit {
namespace {

// A sink whose handler may change the list while a message walks it. Runs under ASan, so a
// visit of a deleted sink or a read beyond the list fails the test.
struct Sink {
  std::string name;
  std::vector<std::string>* log;
  std::function<bool(Sink*)> onMessage;
  bool handle() {
    // Logged before the handler runs, so a sink that consumes the message or removes itself still
    // shows in the log.
    log->push_back(name);
    return onMessage ? onMessage(this) : false;
  }
};

using List = HookSinkList<Sink>;

struct Fixture {
  std::vector<std::string> log;
  List list;
  std::vector<std::unique_ptr<Sink>> owned;
  Sink* add(const std::string& name, bool head = false) {
    // Held by pointer so that a sink keeps its address when owned grows, which may happen in the
    // middle of a walk.
    owned.push_back(std::make_unique<Sink>(Sink{name, &log, nullptr}));
    list.Add(owned.back().get(), head);
    return owned.back().get();
  }
  bool walk() {
    // Makes seen report the latest walk only.
    log.clear();
    return list.Walk([](Sink* s) { return s->handle(); });
  }
  std::string seen() const {
    std::string s;
    for (const auto& n : log) s += n;
    return s;
  }
};

TEST(HookSinkList, OrderHeadAndDuplicates) {
  Fixture f;
  Sink* a = f.add("a");
  f.add("b");
  f.add("h", true);
  EXPECT_FALSE(f.list.Add(a, false));  // once only
  EXPECT_EQ(f.list.GetSize(), 3);
  // "h" went in at the head and took index 0, so "a" moved to 1.
  EXPECT_EQ(f.list.Find(a), 1);
  EXPECT_FALSE(f.walk());
  EXPECT_EQ(f.seen(), "hab");
  // A consuming sink stops the walk.
  a->onMessage = [](Sink*) { return true; };
  EXPECT_TRUE(f.walk());
  EXPECT_EQ(f.seen(), "ha");
  EXPECT_TRUE(f.list.Remove(a));
  EXPECT_FALSE(f.list.Remove(a));
  EXPECT_EQ(f.list.Find(a), -1);
}

TEST(HookSinkList, HandlersChangingTheListDuringTheWalk) {
  struct Case {
    const char* what;
    std::function<void(Fixture&, Sink* a, Sink* b, Sink* c)> arrange;
    const char* seen;
    // Counts entries once the walk is over, sinks added during it included.
    int sizeAfter;
  };
  const Case cases[] = {
      {"a removes itself",
       [](Fixture& f, Sink* a, Sink*, Sink*) {
         a->onMessage = [&f](Sink* s) {
           f.list.Remove(s);
           return false;
         };
       },
       "abc", 2},
      {"a removes b, which is not called",
       [](Fixture& f, Sink* a, Sink* b, Sink*) {
         a->onMessage = [&f, b](Sink*) {
           f.list.Remove(b);
           return false;
         };
       },
       "ac", 2},
      {"a deletes b (its destructor leaves the list)",
       [](Fixture& f, Sink* a, Sink* b, Sink*) {
         a->onMessage = [&f, b](Sink*) {
           // The sink leaves the list before it is deleted, so no entry points at freed memory.
           // Its slot in owned stays behind as null.
           f.list.Remove(b);
           for (auto& o : f.owned)
             if (o.get() == b) o.reset();
           return false;
         };
       },
       "ac", 2},
      {"b removes everything, itself included",
       [](Fixture& f, Sink*, Sink* b, Sink*) {
         b->onMessage = [&f](Sink*) {
           f.list.RemoveAll();
           return false;
         };
       },
       "ab", 0},
      {"a adds sinks at both ends: they wait for the next message",
       [](Fixture& f, Sink* a, Sink*, Sink*) {
         a->onMessage = [&f](Sink* self) {
           self->onMessage = nullptr;
           f.add("x", true);
           f.add("y");
           return false;
         };
       },
       "abc", 5},
      {"c removes a and adds it back: a new entry, not called again",
       [](Fixture& f, Sink* a, Sink*, Sink* c) {
         c->onMessage = [&f, a](Sink*) {
           // "c" is last, so the new entry for "a" lands behind it. A walk that went on to the
           // list's current end would log "abca".
           f.list.Remove(a);
           f.list.Add(a, false);
           return false;
         };
       },
       "abc", 3},
      {"a removes b and adds it back: the new entry is not called",
       [](Fixture& f, Sink* a, Sink* b, Sink*) {
         a->onMessage = [&f, b](Sink*) {
           // The new entry holds the same pointer as the old one, so the address alone cannot tell
           // the walk to pass it by.
           f.list.Remove(b);
           f.list.Add(b, false);
           return false;
         };
       },
       "ac", 3},
  };
  for (const auto& c : cases) {
    // A new fixture per case, so that no handler or changed order carries over.
    Fixture f;
    Sink* a = f.add("a");
    Sink* b = f.add("b");
    Sink* cc = f.add("c");
    c.arrange(f, a, b, cc);
    EXPECT_FALSE(f.walk()) << c.what;
    EXPECT_EQ(f.seen(), c.seen) << c.what;
    EXPECT_EQ(f.list.GetSize(), c.sizeAfter) << c.what;
  }
}

}  // namespace
}  // namespace kv::toolkit
