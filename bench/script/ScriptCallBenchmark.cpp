// The call protocol's cost: one call of a two-argument function with constant, variable and computed
// arguments, of a built-in and of a host command. Counts heap allocations per call, which must stay at zero.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "script/ScriptDeclaration.h"
#include "script/ScriptRegistry.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counting replacements of the global allocator, out of line so that the compiler does not pair an inlined
// malloc with the library's delete.
[[gnu::noinline]] void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace halvane {
namespace {

std::unique_ptr<TExpr> Const(int value) {
  return std::make_unique<TConstExpr>(Variant(value), 1);
}

// Runs the node once per iteration and reports the heap allocations each call made.
void Measure(benchmark::State& state, TFuncExpr& node, int callsPerRun) {
  Variant result;
  node.Eval(result);  // the first call matches the pattern and fills the node's storage,
  node.Eval(result);  // the second makes the flat code of a built-in's call once, which later calls run
  const long before = allocations.load();
  for (auto _ : state) {
    node.Eval(result);
    benchmark::DoNotOptimize(result);
  }
  const double calls = static_cast<double>(state.iterations()) * callsPerRun;
  state.counters["allocs/call"] = static_cast<double>(allocations.load() - before) / calls;
  state.SetItemsProcessed(static_cast<int64_t>(calls));
}

void BM_CallConstantArguments(benchmark::State& state) {
  TFuncs funcs;
  TFuncExpr node(funcs, 1, "+");
  node.AddArg(Const(1));
  node.AddArg(Const(2));
  Measure(state, node, 1);
}
BENCHMARK(BM_CallConstantArguments);

void BM_CallVariableArguments(benchmark::State& state) {
  TFuncs funcs;
  TVariable x("x"), y("y");
  x.SetValue(Variant(1));
  y.SetValue(Variant(2));
  TFuncExpr node(funcs, 1, "+");
  node.AddArg(std::make_unique<TVarExpr>(1, &x));
  node.AddArg(std::make_unique<TVarExpr>(3, &y));
  Measure(state, node, 1);
}
BENCHMARK(BM_CallVariableArguments);

void BM_CallComputedArgument(benchmark::State& state) {
  // x + (y * 2): the inner call's value is computed before the outer call.
  TFuncs funcs;
  TVariable x("x"), y("y");
  x.SetValue(Variant(1));
  y.SetValue(Variant(2));
  auto inner = std::make_unique<TFuncExpr>(funcs, 5, "*");
  inner->AddArg(std::make_unique<TVarExpr>(4, &y));
  inner->AddArg(Const(2));
  TFuncExpr node(funcs, 1, "+");
  node.AddArg(std::make_unique<TVarExpr>(1, &x));
  node.AddArg(std::move(inner));
  Measure(state, node, 2);
}
BENCHMARK(BM_CallComputedArgument);

void BM_CallHostCommand(benchmark::State& state) {
  TFuncs funcs;
  TFunc command;
  command.SetDeclaration("Sum(INTEGER, INTEGER): INTEGER;");
  command.SetOnEval([](TFunc*, TArgList& args, Variant& result) {
    Variant a, b;
    result = args.Items(0)->ValueOf(a).AsInteger() + args.Items(1)->ValueOf(b).AsInteger();
  });
  command.SetFuncs(&funcs);
  TVariable x("x");
  x.SetValue(Variant(1));
  TFuncExpr node(funcs, 1, "SUM");
  node.AddArg(std::make_unique<TVarExpr>(5, &x));
  node.AddArg(Const(2));
  Measure(state, node, 1);
}
BENCHMARK(BM_CallHostCommand);

}  // namespace
}  // namespace halvane

BENCHMARK_MAIN();
