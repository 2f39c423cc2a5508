#pragma once
// The two halves of an administrator's split token, as far as Wine can have them: the test's own
// token stands for the elevated half, and this one, with Administrators deny-only, for the
// ordinary half that the user's programs run with.
#include <windows.h>

namespace testing_support {

// A primary token for starting a process; null when it could not be made. The caller closes it.
HANDLE CreateOrdinaryHalfToken();
// The test's token with INTERACTIVE deny-only, as a service or a network logon holds none.
HANDLE CreateNonInteractiveToken();

// Gives a named object of the elevated half's the rights Windows would have given it by default:
// SYSTEM and Administrators only. Under Wine an object made without rights has none at all.
// True when the object had no DACL and was given that one.
bool ApplyElevatedDefaultRights(HANDLE object);

} // namespace testing_support
