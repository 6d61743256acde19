#pragma once
// A recipe file dragged onto the window.

#include <QMimeData>
#include <string>

namespace wobble {

// The recipe file a drag brings: one local file named *.apr, its name as the system's bytes;
// otherwise an empty name.
std::string draggedRecipe(const QMimeData* data);
// The one local file a drag brings, whatever its name; otherwise an empty name.
std::string draggedLocalFile(const QMimeData* data);

}  // namespace wobble
