#pragma once
// What one process asked of Wine's server, read from the trace that WINEDEBUG=+server writes:
// requests counted by thread and by name. Replies are not counted.
#include <windows.h>

#include <map>
#include <string>

namespace bench {

struct ServerRequests {
    std::map<DWORD, std::map<std::string, long>> byThread;

    long Total(DWORD thread) const;
    // The requests of `thread` whose name is one of `names` (separated by spaces).
    long Of(DWORD thread, const std::string &names) const;
};

// False when the trace could not be read.
bool ReadServerTrace(const std::wstring &path, ServerRequests &requests);

} // namespace bench
