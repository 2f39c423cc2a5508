#pragma once
// Resources of this process counted directly: Wine's process counters for them read zero.
namespace testing_support {

unsigned long OpenHandleCount();
unsigned long PrivateCommittedBytes();
// Views of mapped files and sections in this process's address space.
unsigned long MappedViewCount();

} // namespace testing_support
