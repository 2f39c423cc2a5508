#pragma once
// Who may open the block and the claim. Without rights of its own a named object takes the
// default rights of whichever process made it first: from a program run as administrator that is
// SYSTEM and Administrators only, and every ordinary program of the same user is then refused
// the block (its hook only chains) and the claim (its viewer cannot start). So both carry one
// fixed descriptor: full access for the interactive users of this machine, elevated or not, and
// nothing for anyone else. A program of lower integrity still reads the block, as the system's
// default label lets it.
#include <windows.h>

// A self-relative descriptor, laid out as constant data: the library imports no advapi32.
PSECURITY_DESCRIPTOR InteractiveUsersOnly();
