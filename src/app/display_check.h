#pragma once
// Whether the window has somewhere to open. Without a display the window system would
// abort the program; both programs ask this first and say so in one line instead.

#include <functional>
#include <string_view>

namespace wobble {

inline constexpr std::string_view kNoDisplayMessage =
    "wobbletone: cannot open the window: no display (DISPLAY/WAYLAND_DISPLAY unset); `wobbletone render` works "
    "without one";

// Reads one environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// True when a display is set (DISPLAY, WAYLAND_DISPLAY) or the user chose the window
// system's platform or display themselves (QT_QPA_PLATFORM, or -platform / -display among
// the arguments, as in `-platform offscreen`, which needs no display). The arguments are
// the window program's, with the program name first.
bool windowHasSomewhereToOpen(int argc, const char* const* argv, const EnvironmentLookup& lookup);

}  // namespace wobble
