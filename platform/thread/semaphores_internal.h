// Test hooks and session reset of the semaphores. Internal to the layer.
#pragma once

namespace pl::sem {
void FailNextMutexCreates(int n);
void ResetForSession();  // closes every semaphore, releasing system-wide names
}  // namespace pl::sem
