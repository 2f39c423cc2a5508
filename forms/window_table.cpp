#include "forms/window_table.h"

#include <algorithm>
#include <new>

namespace forms {

namespace {

struct Binding {
    HWND window;
    void *object;
};

// Plain data: the table is freed when its last window is unbound, so no thread-exit destructor
// is needed.
thread_local Binding *t_bindings = nullptr;
thread_local int t_capacity = 0;
thread_local int t_bound = 0;

constexpr int kFirstCapacity = 16;

Binding *Find(HWND window) {
    for (int i = 0; i < t_bound; ++i) {
        if (t_bindings[i].window == window)
            return &t_bindings[i];
    }
    return nullptr;
}

bool Grow() {
    const int capacity = t_capacity == 0 ? kFirstCapacity : t_capacity * 2;
    auto *grown = new (std::nothrow) Binding[capacity];
    if (grown == nullptr)
        return false;
    std::copy_n(t_bindings, t_bound, grown);
    delete[] t_bindings;
    t_bindings = grown;
    t_capacity = capacity;
    return true;
}

} // namespace

bool Bind(HWND window, void *object) {
    if (Binding *binding = Find(window)) {
        binding->object = object;
        return true;
    }
    if (t_bound == t_capacity && !Grow())
        return false;
    t_bindings[t_bound++] = {window, object};
    return true;
}

void Unbind(HWND window) {
    Binding *binding = Find(window);
    if (binding == nullptr)
        return;
    *binding = t_bindings[--t_bound];
    if (t_bound == 0) {
        delete[] t_bindings;
        t_bindings = nullptr;
        t_capacity = 0;
    }
}

void *BoundTo(HWND window) {
    const Binding *binding = Find(window);
    return binding != nullptr ? binding->object : nullptr;
}

} // namespace forms
