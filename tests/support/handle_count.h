#pragma once
// Resources of this process counted directly: Wine's process counters for them read zero.
namespace testing_support {

unsigned long OpenHandleCount();
unsigned long PrivateCommittedBytes();

} // namespace testing_support
