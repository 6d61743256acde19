/*
 * Builds the drop-down list with accessible controls installed, the fixed-look style applied when
 * one exists and each index change announced, and paints it with the style's focus outline
 * replaced by the dotted focus mark.
 */
#include "ui/drop_down_list.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "ui/accessible_controls.h"
#include "ui/fixed_look_style.h"
#include "ui/focus_mark.h"

namespace wobble {

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  installAccessibleControls();  // before Qt could make a plain list's interface for it
  if (QStyle* style = fixedLookStyle()) setStyle(style);
  connect(this, &QComboBox::currentIndexChanged, this, [this] { announceChoice(*this); });
}

void DropDownList::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // Without this the style would draw its own thin outline as well as the dotted mark.
  option.state &= ~QStyle::State_HasFocus;
  p.drawComplexControl(QStyle::CC_ComboBox, option);
  p.drawControl(QStyle::CE_ComboBoxLabel, option);
  if (hasFocus()) drawFocusMark(p, rect().adjusted(2, 2, -3, -3));
}

}  // namespace wobble
