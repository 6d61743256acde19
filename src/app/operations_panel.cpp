#include "app/operations_panel.h"

#include <array>

#include "app/window_controls.h"
#include "synth/combine_buffers.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// Top to bottom.
struct OperationButton {
  const char* name;
  const char* text;
  const char* tip;
  BufferOperation operation;
};
constexpr std::array<OperationButton, 6> kOperationButtons{{
    {"addButton", "Add", "add single To composite", BufferOperation::Add},
    {"appendButton", "Append", "append single to composite", BufferOperation::Append},
    {"multButton", "Mult", "multiply single and composite", BufferOperation::Mult},
    {"mirrorButton", "Mirror", "mirror data in composite buffer", BufferOperation::Mirror},
    {"plus3dBButton", "+3dB", "increase amplitude by 3dB", BufferOperation::Plus3dB},
    {"minus3dBButton", "-3dB", "decrease amplitude by 3dB", BufferOperation::Minus3dB},
}};

}  // namespace

OperationsPanel::OperationsPanel(QWidget* client, const PanelContext& context) {
  QFrame* operationsPanel = nullptr;
  QWidget* o = makeContainer(client, 710, 270, 78, 205, operationsPanel);
  named(operationsPanel, "operationsPanel");
  Workbench& wb = context.wb;
  for (std::size_t i = 0; i < kOperationButtons.size(); ++i) {
    const OperationButton& op = kOperationButtons[i];
    ImageButton* b = named(context.button(o, 6, 5 + 33 * static_cast<int>(i), 60, 25, op.text), op.name);
    b->setToolTip(QString::fromUtf8(op.tip));
    context.onClick(b, [&wb, operation = op.operation] { clickOperation(wb, operation); }, op.text);
  }
}

}  // namespace wobble
