#pragma once
// Recipe > Recent: the recipe files used last, newest first, each numbered as its access
// letter with its folder in the tip, then Clear list. The list itself is kept by AppSettings;
// this menu shows it and changes it.

#include <QMenu>
#include <QString>
#include <functional>

#include "app/app_settings.h"

namespace wobble {

class RecentMenu {
 public:
  // Adds the submenu to `parent`; choosing an item calls `open` with its path.
  RecentMenu(QMenu* parent, AppSettings& settings, std::function<void(const QString&)> open);

  QMenu* menu() const { return menu_; }
  // A recipe file loaded or saved: to the top of the list.
  void add(const QString& path);
  // A file gone since it was listed: out of the list.
  void forget(const QString& path);

 private:
  void rebuild();

  QMenu* menu_;
  AppSettings& settings_;
  std::function<void(const QString&)> open_;
};

}  // namespace wobble
