// Wine draws its default theme's scroll bars slowly (about 5 ms a redraw); the same figures with
// the theme off show how much of a result is owed to that.
#include "benchmarks.h"

#include <windows.h>

#include <cwchar>

namespace bench {

namespace {

constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";

void SetThemeActive(const wchar_t *value) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kThemeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, L"ThemeActive", 0, REG_SZ, reinterpret_cast<const BYTE *>(value),
                   static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

} // namespace

void WithClassicTheme(std::vector<Figure> &figures, void (*measure)(std::vector<Figure> &, int),
                      int runs) {
    const size_t first = figures.size();
    SetThemeActive(L"0");
    measure(figures, runs);
    SetThemeActive(L"1");
    for (size_t i = first; i < figures.size(); ++i)
        figures[i].name += " (no theme)";
}

} // namespace bench
