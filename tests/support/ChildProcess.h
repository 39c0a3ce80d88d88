// Test support: work done in a child process, for tests that set a process limit (memory, file size) or read
// a process-wide figure (the address-space peak) without touching the test process.
#pragma once

#include <functional>
#include <string>

namespace halvane::test {

// The address space reservations of AddressSanitizer leave no room for a limit on it: tests that set one
// skip under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct TChildReport {
  std::string text;     // what the work returned
  bool ended = false;   // the child ran the work to its end and exited with status 0
  std::string failure;  // why not, when it did not
};

// Runs work in a forked child and brings back the text it returns.
TChildReport RunInAChild(const std::function<std::string()>& work);

}  // namespace halvane::test
