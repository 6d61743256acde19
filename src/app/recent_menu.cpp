/*
 * Keeps the Recipe > Recent submenu in step with the list AppSettings holds. Every change goes to
 * the settings first, then the menu is rebuilt from scratch out of recentRecipes(). Each item
 * calls the open callback with its full path, and Clear list empties the settings list and
 * rebuilds.
 */
#include "app/recent_menu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <utility>

namespace wobble {

RecentMenu::RecentMenu(QMenu* parent, AppSettings& settings, std::function<void(const QString&)> open)
    : menu_(parent->addMenu(QStringLiteral("&Recent"))), settings_(settings), open_(std::move(open)) {
  menu_->setObjectName(QStringLiteral("recentMenu"));
  rebuild();
}

void RecentMenu::add(const QString& path) {
  settings_.addRecentRecipe(path);
  rebuild();
}

void RecentMenu::forget(const QString& path) {
  settings_.removeRecentRecipe(path);
  rebuild();
}

void RecentMenu::rebuild() {
  // clear() removes the old actions, so no stale entry from a previous list survives a rebuild.
  menu_->clear();
  const QStringList& recent = settings_.recentRecipes();
  for (int i = 0; i < recent.size(); ++i) {
    // Copied so each item's lambda keeps its own path even after the list changes.
    const QString path = recent[i];
    // "&1 rising-alarm.apr": the number is the access letter; the folder is in the tip.
    QString name = QFileInfo(path).fileName();
    // A single & would mark an access letter, so "a&b.apr" becomes "a&&b.apr", which the menu
    // draws as a&b.apr.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Numbered from 1: the third file reads "&3 name", so typing 3 chooses it.
    QAction* item = menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
    item->setToolTip(QDir::toNativeSeparators(path));
    item->setStatusTip(QDir::toNativeSeparators(path));
    // The connection's context is menu_, so it goes away with the menu.
    QObject::connect(item, &QAction::triggered, menu_, [this, path] { open_(path); });
  }
  if (!recent.isEmpty()) menu_->addSeparator();
  QAction* clear = menu_->addAction(QStringLiteral("&Clear list"));
  clear->setObjectName(QStringLiteral("clearRecentAction"));
  // With an empty list, Clear list still shows but is disabled, and no separator stands before it.
  clear->setEnabled(!recent.isEmpty());
  QObject::connect(clear, &QAction::triggered, menu_, [this] {
    settings_.clearRecentRecipes();
    rebuild();
  });
  // QMenu shows its actions' tool tips only when this is turned on.
  menu_->setToolTipsVisible(true);
}

}  // namespace wobble
