// The cores this process may run on: its affinity mask (taskset, a container's cpuset), not the
// machine's count, which is what the thread pools should be sized from.
#pragma once

namespace base {

// At least 1.
int UsableCores();

}  // namespace base
