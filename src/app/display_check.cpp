/*
 * Looks for DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set to a non-empty value, then for
 * -platform or -display followed by a value among the arguments before any "--".
 */
#include "app/display_check.h"

namespace wobble {

bool windowHasSomewhereToOpen(int argc, const char* const* argv, const EnvironmentLookup& lookup) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = lookup(name);
    if (value != nullptr && *value != '\0') return true;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if ((arg == "-platform" || arg == "-display") && i + 1 < argc) return true;
  }
  return false;
}

}  // namespace wobble
