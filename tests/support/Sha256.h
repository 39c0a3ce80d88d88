// Test support: the SHA-256 digest of a text, for tests that compare a
// program's output with a recorded one without keeping the output itself.
// The same digest as "sha256sum" prints, so a recorded value can be checked
// by hand.
#pragma once

#include <string>
#include <string_view>

namespace halvane::test {

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view data);

}  // namespace halvane::test
