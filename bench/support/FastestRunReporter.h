// A console reporter that also keeps each benchmark's CPU time per iteration, the fastest of its repetitions
// when there are several: run them interleaved on a loaded machine, whose other work only ever adds time.
// The benchmarks that compare two engines side by side divide these times.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace halvane {

class TFastestRunReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // By benchmark name (without its /min_time suffix), in the benchmark's own time unit.
  std::map<std::string, double> times;
};

}  // namespace halvane
