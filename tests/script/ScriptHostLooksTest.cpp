// A host looked at only every so many calls: how often the engine then asks whether it terminates and
// makes its message passes, and that a stop still lands at once after a pass and soon after anything else.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FakeScriptHost.h"
#include "ScriptTestFunctions.h"
#include "script/Script.h"
#include "script/ScriptExceptions.h"
#include "script/ScriptExpressions.h"

namespace halvane::test {
namespace {

constexpr uint32_t kEvery = 8;

// A component with one host command, Tick, which counts its runs and then runs `onTick`.
struct TTicking {
  TTicking() {
    AddFunction(funcs, "TICK", VOID, {{}}, [this](int, TExprList, Variant&) {
      ++ticks;
      if (onTick) onTick();
    });
    script.SetFunctions(&funcs);
  }

  // The error the run ended with, or "" when it ran to its end.
  std::string Run(const std::string& text) {
    script.SetText(text);
    try {
      script.Run();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  TFuncs funcs;
  TScript script;
  int ticks = 0;
  std::function<void()> onTick;
};

bool IsStop(const std::string& error) {
  return error.find(SScriptStopped) != std::string::npos;
}

TEST(ScriptHostLooks, PassesAndQuestionsComeEveryNthCall) {
  // No flat code, which makes no look of its own under such a host.
  const std::string text = "FOR i := 1 TO 400 DO BEGIN Tick; Tick END";
  int everyCallPasses = 0;
  {
    FakeScriptHost host;
    TTicking component;
    EXPECT_EQ(component.Run(text), "");
    everyCallPasses = host.processed;
    EXPECT_GE(host.asked, everyCallPasses);  // a stop test before every call
  }
  FakeScriptHost host(kEvery);
  TTicking component;
  EXPECT_EQ(component.Run(text), "");
  EXPECT_EQ(component.ticks, 800);
  EXPECT_NEAR(host.processed, everyCallPasses / kEvery, 1);
  // Every n-th stop test, and the first one after each pass.
  EXPECT_LE(host.asked, 2 * (everyCallPasses / kEvery) + 2);
  EXPECT_GE(host.asked, everyCallPasses / kEvery);
}

// The second text's assignment runs as flat code once its sites have matched; it counts as its calls, so the
// host is asked as often as with the caches off, where the calls themselves run (the fourth pass is Tick's,
// and the stop lands at the flat code's look).
TEST(ScriptHostLooks, TerminatingInAPassStopsAtTheNextCall) {
  for (const char* text : {"WHILE TRUE DO Tick", "i := 0; WHILE TRUE DO BEGIN Tick; i := i + 1 END"}) {
    for (int passes : {1, 2, 4, 7, 50}) {
      int asked[2] = {0, 0};
      for (const bool caches : {false, true}) {
        SetCallCaches(caches);
        FakeScriptHost host(kEvery);
        TTicking component;
        int ticksAtThePass = -1;
        host.onProcess = [&] {
          if (host.processed != passes) return;
          host.terminated = true;
          ticksAtThePass = component.ticks;
        };
        EXPECT_TRUE(IsStop(component.Run(text))) << text << passes;
        EXPECT_EQ(component.ticks, ticksAtThePass) << text << passes;
        EXPECT_EQ(host.processed, passes) << text << passes;
        asked[caches] = host.asked;
        SetCallCaches(true);
      }
      EXPECT_EQ(asked[true], asked[false]) << text << passes;
    }
  }
}

TEST(ScriptHostLooks, TerminatingOutsideAPassStopsWithinNCalls) {
  for (bool blocking : {false, true}) {
    for (bool askAtTheNextCall : {false, true}) {
      FakeScriptHost host(kEvery);
      TTicking component;
      component.script.SetBlocking(blocking);
      component.onTick = [&] {
        if (component.ticks != 10) return;
        host.terminated = true;
        if (askAtTheNextCall) AskScriptHostAtNextCall();
      };
      EXPECT_TRUE(IsStop(component.Run("WHILE TRUE DO Tick"))) << blocking << askAtTheNextCall;
      if (askAtTheNextCall) {
        EXPECT_EQ(component.ticks, 10) << blocking;
      } else {
        EXPECT_LE(component.ticks, 10 + static_cast<int>(kEvery)) << blocking;
      }
      if (blocking) {
        EXPECT_EQ(host.processed, 0);
      }
    }
  }
}

// A stop requested by a host command, outside any pass, lands at the next call as under every host, whatever
// the count stands at.
TEST(ScriptHostLooks, AStopRequestedByAHostCommandStopsAtTheNextCall) {
  for (const char* text :
       {"FOR i := 1 TO 100 DO Tick", "x := 0; FOR i := 1 TO 100 DO BEGIN Tick; x := x + 1 END"}) {
    for (const bool blocking : {false, true}) {
      for (int at = 1; at <= static_cast<int>(kEvery); ++at) {
        FakeScriptHost host(kEvery);
        TTicking component;
        component.funcs.SetBlocking(blocking);
        component.onTick = [&] {
          if (component.ticks == at) component.funcs.SetStopRequested(true);
        };
        EXPECT_TRUE(IsStop(component.Run(text)));
        EXPECT_EQ(component.ticks, at) << text << (blocking ? ", blocking" : "");
      }
    }
  }
}

TEST(ScriptHostLooks, AnEndlessLoopOfFlatCodeStops) {
  FakeScriptHost host(kEvery);
  TTicking component;
  host.onProcess = [&] { host.terminated = host.processed == 1000; };
  EXPECT_TRUE(IsStop(component.Run("i := 0; WHILE TRUE DO i := i + 1")));
  EXPECT_EQ(host.processed, 1000);
}

// The script tool's host terminates on Ctrl+C and stops terminating before its next line.
TEST(ScriptHostLooks, AHostThatStopsTerminatingRunsTheNextScript) {
  FakeScriptHost host(kEvery);
  TTicking component;
  host.terminated = true;
  EXPECT_TRUE(IsStop(component.Run("FOR i := 1 TO 100 DO Tick")));
  EXPECT_EQ(component.ticks, 0);
  host.terminated = false;
  EXPECT_EQ(component.Run("FOR i := 1 TO 100 DO Tick"), "");
  EXPECT_EQ(component.ticks, 100);
}

// The default host is counted like any other, with the longest count: the one left by a terminating host
// must not carry over to it.
TEST(ScriptHostLooks, TheDefaultHostAfterATerminatingOneRunsTheNextScript) {
  TTicking component;
  {
    FakeScriptHost host(kEvery);
    host.terminated = true;
    EXPECT_TRUE(IsStop(component.Run("Tick")));
  }
  EXPECT_EQ(component.Run("FOR i := 1 TO 100 DO Tick"), "");
  EXPECT_EQ(component.ticks, 100);
}

}  // namespace
}  // namespace halvane::test
