// A heap for tests that fails on demand: it stands in front of the platform heap and
// forwards every request it lets through.
#pragma once

// Allocations (zeroed or grown) still allowed to succeed; negative = no limit.
void FailHeapAfter(int allocations);
