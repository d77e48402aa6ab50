// The time zone every test runs in, shared by the unit and end-to-end tests.
#pragma once

namespace zarn::test_zones {

// New York's zone, as a POSIX rule that needs no zone files.
inline constexpr char new_york[] = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace zarn::test_zones
