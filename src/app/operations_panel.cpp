/*
 * Builds the operations column: a framed container with one button per kOperationButtons entry,
 * stacked top to bottom. Each button gets its operation's word as text, a tool tip, and a click
 * that runs clickOperation with that BufferOperation. The word is also passed to onClick as the
 * click's name.
 */
#include "app/operations_panel.h"

#include <array>

#include "app/window_controls.h"
#include "synth/combine_buffers.h"
#include "workbench/operations.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// Top to bottom.
struct OperationButton {
  const char* name;
  const char* tip;
  BufferOperation operation;
};
// The order of this table is the order on screen. `name` is the button's object name, and `tip` is
// its tool tip.
constexpr std::array<OperationButton, 6> kOperationButtons{{
    {"addButton", "add single To composite", BufferOperation::Add},
    {"appendButton", "append single to composite", BufferOperation::Append},
    {"multButton", "multiply single and composite", BufferOperation::Mult},
    {"mirrorButton", "mirror data in composite buffer", BufferOperation::Mirror},
    {"plus3dBButton", "increase amplitude by 3dB", BufferOperation::Plus3dB},
    {"minus3dBButton", "decrease amplitude by 3dB", BufferOperation::Minus3dB},
}};

}  // namespace

OperationsPanel::OperationsPanel(QWidget* client, const PanelContext& context) {
  QFrame* operationsPanel = nullptr;
  QWidget* o = makeContainer(client, 710, 270, 78, 205, operationsPanel);
  named(operationsPanel, "operationsPanel");
  Workbench& wb = context.wb;
  for (std::size_t i = 0; i < kOperationButtons.size(); ++i) {
    const OperationButton& op = kOperationButtons[i];
    const char* text = operationWord(op.operation);
    // Rows are 33 px apart: the sixth button (i = 5) sits at y = 5 + 165 = 170, and its bottom at
    // 195 stays inside the 205 px container.
    ImageButton* b = named(context.button(o, 6, 5 + 33 * static_cast<int>(i), 60, 25, text), op.name);
    b->setToolTip(QString::fromUtf8(op.tip));
    // The operation is captured by value and `wb` by reference, so the Workbench must outlive the
    // buttons.
    context.onClick(
        b, [&wb, operation = op.operation] { clickOperation(wb, operation); }, text);
  }
}

}  // namespace wobble
