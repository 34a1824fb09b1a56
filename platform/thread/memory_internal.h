// Fault hooks of the memory calls (the buffer pool's failure paths). Internal to the layer.
#pragma once

namespace pl::memory {
void FailReserveAfter(int n);  // the n-th reserve from now fails (0: the next one)
void FailCommitAfter(int n);
void ResetFaults();
}  // namespace pl::memory
