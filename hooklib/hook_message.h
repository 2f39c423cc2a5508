#pragma once
// The notification the library posts: the name its number is registered under, and which block
// values may be posted at all.
#include <cstdint>

// Stored once in the library; GetHookMsgString hands out its address.
inline constexpr wchar_t kHookMsgName[] = L"Faldivo hook";

// True when the block's window and number are what StartCBTHook could have written: a window
// rather than 0 or the broadcast handle, and the number registered under kHookMsgName. Anyone on
// the desktop may rewrite the block, and every hooked process would post what it says.
bool IsOwnNotification(std::uint32_t targetWnd, std::uint16_t notifyMsg);
