// Cost of the built-ins: the number and date texts on their own, and loops
// of compiled scripts whose every step is a built-in call, with the heap
// allocations each makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "bench/support/AllocationCounter.h"
#include "script/Script.h"
#include "script/ScriptDateTime.h"
#include "script/ScriptFormat.h"

namespace halvane {
namespace {

// Reports the heap allocations per iteration of the timed loop.
class TAllocationCounter {
 public:
  explicit TAllocationCounter(benchmark::State& state)
      : state_(state), start_(halvane::bench::AllocationCount()) {}
  ~TAllocationCounter() {
    state_.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(halvane::bench::AllocationCount() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  uint64_t start_;
};

void BM_FormatPieces(benchmark::State& state) {
  const TFormatArg values[] = {std::string_view("crates"), 42, 1234.5L, 255};
  TAllocationCounter counter(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatPieces("%s: %d at %.2f each (%x)", values));
  }
}
BENCHMARK(BM_FormatPieces);

void BM_FormatExponent(benchmark::State& state) {
  const TFormatArg value = 1234.5L;
  std::string text;
  for (auto _ : state) {
    text.clear();
    AppendFormat(text, "%e", {&value, 1});
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_FormatExponent);

void BM_FloatToStr(benchmark::State& state) {
  const long double values[] = {0.1L, 3.5L, 1234567.891L, 1e-7L, 2.0L / 3};
  std::string text;
  std::size_t i = 0;
  TAllocationCounter counter(state);
  for (auto _ : state) {
    text.clear();
    AppendFloat(text, values[i++ % 5]);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_FloatToStr);

void BM_FormatDateTime(benchmark::State& state) {
  const double t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  for (auto _ : state) benchmark::DoNotOptimize(FormatDateTime("dddd, mmmm d, yyyy hh:nn:ss.zzz", t));
}
BENCHMARK(BM_FormatDateTime);

// A compiled script run again and again; items are loop iterations. Arg 1
// runs with Blocking set, so the difference is the message processing that
// every call and every loop iteration does.
void RunScript(benchmark::State& state, const std::string& text, int iterations) {
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  script.SetBlocking(state.range(0) != 0);
  script.SetText(text);
  if (!script.Compile()) state.SkipWithError("does not compile");
  TAllocationCounter counter(state);
  for (auto _ : state) script.Run();
  state.SetItemsProcessed(state.iterations() * iterations);
}

void BM_ForLoop(benchmark::State& state) {
  RunScript(state, "s := 0; FOR i := 1 TO 100000 DO s := s + i mod 7", 100000);
}
BENCHMARK(BM_ForLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WhileLoop(benchmark::State& state) {
  RunScript(state, "i := 0; WHILE i < 100000 DO i := i + 1", 100000);
}
BENCHMARK(BM_WhileLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EmptyRepeatLoop(benchmark::State& state) {
  RunScript(state, "i := 0; REPEAT inc(i) UNTIL i = 100000", 100000);
}
BENCHMARK(BM_EmptyRepeatLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StringLoop(benchmark::State& state) {
  RunScript(state,
            "s := ''; FOR i := 1 TO 10000 DO BEGIN s := s + copy('abcdef', i mod 5 + 1, 1); "
            "IF pos('x', s) > 0 THEN break END",
            10000);
}
BENCHMARK(BM_StringLoop)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_FormatLoop(benchmark::State& state) {
  RunScript(state, "FOR i := 1 TO 10000 DO s := format('%d: %.2f', i, i / 7)", 10000);
}
BENCHMARK(BM_FormatLoop)->Arg(0)->Unit(benchmark::kMillisecond);

// Expressions that flat code does not run, over Strings and built-in calls: a short one, whose calls
// recurse, and chains of seven operators, which are walked with a work list.
void BM_ShortExpression(benchmark::State& state) {
  RunScript(state, "s := 'abc'; FOR i := 1 TO 10000 DO n := length(s) + i * length(s)", 10000);
}
BENCHMARK(BM_ShortExpression)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_StringChain(benchmark::State& state) {
  RunScript(state, "a := 'a'; b := 'bc'; FOR i := 1 TO 10000 DO s := a + b + a + b + a + b + a + b", 10000);
}
BENCHMARK(BM_StringChain)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CallChain(benchmark::State& state) {
  RunScript(
      state,
      "a := 'a'; FOR i := 1 TO 10000 DO n := length(a) + i - length(a) + i * length(a) - i + length(a) - i",
      10000);
}
BENCHMARK(BM_CallChain)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvane

BENCHMARK_MAIN();
