/*
 * Creates Qt's Fusion style once, parented to the application, and returns it, or null if it
 * cannot be made.
 */
#include "ui/fixed_look_style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace wobble {

QStyle* fixedLookStyle() {
  static QStyle* const style = [] {
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (fusion != nullptr) fusion->setParent(qApp);
    return fusion;
  }();
  return style;
}

}  // namespace wobble
