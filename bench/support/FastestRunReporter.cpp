#include "bench/support/FastestRunReporter.h"

#include <algorithm>

namespace halvane {

void TFastestRunReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
    std::string name = run.run_name.function_name;
    name = name.substr(0, name.find("/min_time"));
    const double time = run.GetAdjustedCPUTime();
    const auto [at, first] = times.try_emplace(name, time);
    if (!first) at->second = std::min(at->second, time);
  }
  ConsoleReporter::ReportRuns(runs);
}

}  // namespace halvane
