#pragma once
// What every panel of the main window is built with. A panel makes its controls at their
// places, wires each to its action and registers how its controls show the settings.

#include <QFont>
#include <QWidget>
#include <functional>
#include <string>

#include "app/setting_faces.h"
#include "ui/image_button.h"
#include "workbench/workbench.h"

namespace wobble {

struct PanelContext {
  Workbench& wb;
  SettingFaces& faces;
  QFont buttonFont;
  // Runs `action` as one control event of the window; a step it makes is named `stepName`,
  // or after the generator that ran when that is empty.
  std::function<void(const std::function<void()>& action, const std::string& stepName)> controlEvent;

  ImageButton* button(QWidget* parent, int x, int y, int width, int height, const char* off,
                      const char* on = "") const {
    return new ImageButton(parent, x, y, width, height, QString::fromUtf8(off), QString::fromUtf8(on), buttonFont);
  }
  // Runs `action` as a control event on each click of `button`.
  void onClick(ImageButton* button, std::function<void()> action, const char* stepName = "") const {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [run = controlEvent, action = std::move(action), stepName] { run(action, stepName); });
  }
};

}  // namespace wobble
