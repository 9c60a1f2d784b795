// Keeps ENet's process-wide set-up alive while any server or client needs it.
#pragma once

namespace rooms {

bool AcquireEnet();  // false when ENet cannot start; then do not release
void ReleaseEnet();

}  // namespace rooms
