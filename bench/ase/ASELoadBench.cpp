// The ASE reader's speed on a large generated export (hundreds of thousands
// of faces, over 100 MB): the halvane-ase tool against Assimp's ASE importer
// ("assimp info FILE"), both run as programs on the same file in the same
// run, then the ratio of their times. Target: 0.5 or less. The in-process
// load is measured too, without the tool's start-up and output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ase/ASE.h"
#include "bench/ase/LargeExport.h"

extern char** environ;

namespace halvane::bench {
namespace {

constexpr const char* kAssimp = "/usr/bin/assimp";
constexpr int kObjects = 20;
constexpr int kCells = 100;  // 20 grids of 100 x 100 quads: 400,000 faces

std::string modelPath;

// Runs a program with its output discarded; its wall time in seconds, or a
// negative value when it could not run or failed.
double RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1.0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct TTimes {
  double total = 0.0;
  int runs = 0;
  double Mean() const { return runs > 0 ? total / runs : 0.0; }
};
TTimes toolTimes;
TTimes assimpTimes;

void TimeProgram(benchmark::State& state, const std::vector<std::string>& command, TTimes& times) {
  for (auto _ : state) {
    const double seconds = RunProgram(command);
    if (seconds < 0) {
      state.SkipWithError(("could not run " + command[0]).c_str());
      return;
    }
    state.SetIterationTime(seconds);
    times.total += seconds;
    ++times.runs;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(modelPath)));
}

void BM_HalvaneAseTool(benchmark::State& state) {
  TimeProgram(state, {HALVANE_ASE_TOOL, modelPath}, toolTimes);
}

void BM_AssimpInfo(benchmark::State& state) {
  if (access(kAssimp, X_OK) != 0) {
    state.SkipWithError("assimp-utils is not installed");
    return;
  }
  TimeProgram(state, {kAssimp, "info", modelPath}, assimpTimes);
}

void BM_LoadFromFile(benchmark::State& state) {
  for (auto _ : state) {
    TASEFile file;
    file.LoadFromFile(modelPath);
    benchmark::DoNotOptimize(file.GeomObjects.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(modelPath)));
}

BENCHMARK(BM_HalvaneAseTool)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpInfo)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromFile)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvane::bench

int main(int argc, char** argv) {
  using namespace halvane::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The export is made at run time in a fresh temporary folder, never kept.
  std::string dir = (std::filesystem::temp_directory_path() / "halvane-ase-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  modelPath = dir + "/large.ASE";
  TLargeExportSize size;
  if (!WriteLargeExport(modelPath, kObjects, kCells, size)) {
    std::fprintf(stderr, "cannot write %s\n", modelPath.c_str());
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::printf("generated export: %.1f MB, %lld faces, %lld vertices in %d objects\n",
              static_cast<double>(size.bytes) / 1e6, static_cast<long long>(size.faces),
              static_cast<long long>(size.vertices), kObjects);

  // One untimed run of each reader first, so that both find the file and
  // their own code in memory.
  RunProgram({HALVANE_ASE_TOOL, modelPath});
  if (access(kAssimp, X_OK) == 0) RunProgram({kAssimp, "info", modelPath});
  std::fflush(stdout);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (toolTimes.runs > 0 && assimpTimes.runs > 0) {
    const double ratio = toolTimes.Mean() / assimpTimes.Mean();
    std::printf("halvane-ase %.0f ms, assimp info %.0f ms: ratio %.3f (target 0.5 or less) %s\n",
                toolTimes.Mean() * 1e3, assimpTimes.Mean() * 1e3, ratio, ratio <= 0.5 ? "met" : "MISSED");
  }
  std::filesystem::remove_all(dir);
  return 0;
}
