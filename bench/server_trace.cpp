#include "server_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace bench {

long ServerRequests::Total(DWORD thread) const {
    long total = 0;
    const auto found = byThread.find(thread);
    if (found != byThread.end()) {
        for (const auto &[name, count] : found->second)
            total += count;
    }
    return total;
}

long ServerRequests::Of(DWORD thread, const std::string &names) const {
    long total = 0;
    const auto found = byThread.find(thread);
    if (found == byThread.end())
        return 0;
    std::istringstream words(names);
    for (std::string name; words >> name;) {
        const auto count = found->second.find(name);
        if (count != found->second.end())
            total += count->second;
    }
    return total;
}

bool ReadServerTrace(const std::wstring &path, ServerRequests &requests) {
    FILE *file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return false;
    // A request: "0124: get_update_region( window=00010062, ... )"; its reply: "0124:
    // get_update_region() = 0 { ... }".
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char *end = nullptr;
        const unsigned long thread = std::strtoul(line, &end, 16);
        if (end == line || end[0] != ':' || end[1] != ' ')
            continue;
        const char *name = end + 2;
        const char *open = std::strchr(name, '(');
        if (open == nullptr || open == name || std::strncmp(open, "() =", 4) == 0)
            continue;
        bool word = true;
        for (const char *c = name; c < open; ++c)
            word &= (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_';
        if (word)
            ++requests.byThread[static_cast<DWORD>(thread)][std::string(name, open)];
    }
    std::fclose(file);
    return true;
}

} // namespace bench
