#pragma once
// A drop-down list of fixed choices (the waveform style). Assistive technology hears it by
// its own name with the chosen item as its value, and hears the new item when the choice
// changes; its focus mark is the window's dotted one, not the style's thin outline. It is
// drawn in the window's fixed look (light, with black text) whatever the desktop style.

#include <QComboBox>

namespace wobble {

class DropDownList : public QComboBox {
  Q_OBJECT

 public:
  explicit DropDownList(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace wobble
