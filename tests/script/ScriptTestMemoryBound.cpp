// The script tests run scripts like a user's, and one that runs away (a loop that keeps making new values)
// must fail rather than take the machine's memory: the whole test process runs within a bounded address
// space. Only the soft limit is set, so a test's child process may set a limit of its own. AddressSanitizer
// reserves more address space than any such bound allows, so its build runs without one.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

#include "tests/support/ChildProcess.h"

namespace halvane::test {
namespace {

constexpr rlim_t kAddressSpaceBound = rlim_t{4} << 30;

[[maybe_unused]] const bool bounded = [] {
  if (kAddressSanitizer) return false;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = std::min(limit.rlim_cur, kAddressSpaceBound);
  return setrlimit(RLIMIT_AS, &limit) == 0;
}();

}  // namespace
}  // namespace halvane::test
