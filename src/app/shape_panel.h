#pragma once
// The Shape window: a tool window of the main window holding the tone's shape. Typed
// numbers for the envelope's times and the vibrato, sliders for sustain, pitch step and
// duty, Flat, and a picture of the shape over the tone. It is a panel like the others: its
// controls run their actions as control events of the main window and show the settings
// through their faces, so undo, Reset and recipes reach it as they reach the rest.

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <array>
#include <optional>

#include "app/window_panel.h"
#include "ui/canvas_slider.h"
#include "ui/shape_picture.h"
#include "workbench/shape_settings.h"

namespace wobble {

class ShapePanel : public QObject {
 public:
  // The window belongs to `owner` and stays hidden until opened. Its controls use
  // `controlFont` as the main window's do; the picture writes its legend in `pictureFont`.
  ShapePanel(QWidget* owner, const PanelContext& context, const QFont& controlFont, const QFont& pictureFont);

  // Shows the window, or brings it to the front when it is open already.
  void open();

  QWidget* window;
  ShapePicture* picture;
  ImageButton* flatButton;

  // A field of one number of a shape keyword, typed in the recipe's units.
  struct Field {
    QLineEdit* edit = nullptr;
    ShapeSetting setting{};
    int numberIndex = 0;
    std::optional<int> shownValue;  // the setting's value the text was last written from
  };
  std::array<Field, 6> fields;
  std::array<CanvasSlider*, 3> sliders{};

 protected:
  // Leaving a field reads what was typed in it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void makeField(QWidget* parent, std::size_t index, int y);
  CanvasSlider* makeSlider(QWidget* parent, std::size_t index, int x, int y, int width);
  void leaveField(Field& field);
  void showField(Field& field, const Workbench& wb, bool always);

  PanelContext context_;
  bool placed_ = false;
};

}  // namespace wobble
