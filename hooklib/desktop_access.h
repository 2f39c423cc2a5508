#pragma once
// Who may open the block and the claim. Without rights of its own a named object takes the
// default rights of whichever process made it first: from a program run as administrator that is
// SYSTEM and Administrators only, and every ordinary program of the same user is then refused
// the block (its hook only chains) and the claim (its viewer cannot start). So both carry one
// fixed descriptor that grants the interactive users of this session, elevated or not, what the
// object needs and no more, and nobody else anything. The names live in the session's own
// namespace, which is what keeps other sessions apart. A program of lower integrity still reads
// the block, as the system's default label lets it.
#include <windows.h>

// Self-relative descriptors, laid out as constant data: the library imports no advapi32.
// The block: mapping for reading and writing.
PSECURITY_DESCRIPTOR BlockDescriptor();
// The claim: waiting on it, nothing more.
PSECURITY_DESCRIPTOR ClaimDescriptor();
