#include "app/recipe_panel.h"

#include <QDropEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/recipe_drop.h"
#include "app/window_controls.h"
#include "core/read_file.h"
#include "recipe/recipe_file.h"
#include "recipe/run_recipe.h"
#include "workbench/user_actions.h"

namespace wobble {

RecipePanel::RecipePanel(QWidget* client, const PanelContext& context,
                         std::function<void(const std::string&)> openDropped)
    : openDropped_(std::move(openDropped)) {
  QWidget* w = client;
  named(makeCaption(w, 460, 325, 55, 20, QStringLiteral("Recipe")), "recipeCaption");
  editor = named(new QTextEdit(w), "recipeEditor");
  editor->setGeometry(460, 345, 240, 130);
  editor->setAcceptRichText(false);
  editor->setLineWrapMode(QTextEdit::NoWrap);
  editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor->setTabChangesFocus(true);
  setFieldColours(editor);
  ImageButton* buildRecipe = named(context.button(w, 460, 480, 105, 25, "Build Recipe"), "buildRecipeButton");
  ImageButton* eraseRecipe = named(context.button(w, 595, 480, 105, 25, "Erase Recipe"), "eraseRecipeButton");
  eraseRecipe->setToolTip(QStringLiteral("erase recipe"));
  for (ImageButton* b : {buildRecipe, eraseRecipe}) setPushColours(b, 0xDDD38F, 0x53D3CF);

  Workbench& wb = context.wb;
  context.onClick(buildRecipe, [&wb] { runRecipe(wb); }, "Build Recipe");
  context.onClick(eraseRecipe, [&wb] { clickEraseRecipe(wb); }, "Erase Recipe");
  connect(editor, &QTextEdit::textChanged, this, [this, &wb] { wb.recipeText = text(); });
  editor->viewport()->installEventFilter(this);
}

ImageButton* makeCaptureButton(QWidget* client, const PanelContext& context) {
  ImageButton* capture = named(context.button(client, 338, 480, 115, 25, "Capture Off", "Capture On"), "captureButton");
  setSwitchColours(capture);
  Workbench& wb = context.wb;
  context.onClick(capture, [&wb] { clickCapture(wb); });
  context.faces.show([capture](const Workbench& wb) { capture->setToggleState(wb.captureOn); });
  return capture;
}

void RecipePanel::append(const std::string& inserted) {
  const QSignalBlocker block(editor);
  QTextCursor cursor = editor->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromStdString(inserted));
  editor->setTextCursor(cursor);
}

void RecipePanel::replace(const std::string& text) {
  const QSignalBlocker block(editor);
  editor->setPlainText(QString::fromStdString(text));
}

void RecipePanel::selectLines(int first, int last) {
  const QTextDocument* document = editor->document();
  const QTextBlock start = document->findBlockByNumber(first - 1);
  QTextBlock end = document->findBlockByNumber(last - 1);
  if (!start.isValid()) return;
  if (!end.isValid()) end = document->lastBlock();
  QTextCursor cursor(editor->document());
  cursor.setPosition(start.position());
  cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
  const QSignalBlocker block(editor);
  editor->setTextCursor(cursor);
}

std::string RecipePanel::text() const {
  // toPlainText() would turn U+00A0 into a space, so a Latin-1 file's byte A0 would not
  // survive a save. The raw text keeps every character; only the line breaks the
  // document shows (paragraph ends, and the line separator of Shift+Enter) become "\n".
  QString raw = editor->document()->toRawText();
  for (QChar& c : raw) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  return raw.toStdString();
}

bool RecipePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor->viewport() &&
      (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
    auto* drop = static_cast<QDropEvent*>(event);
    const std::string path = draggedRecipe(drop->mimeData());
    if (!path.empty()) {
      drop->acceptProposedAction();
      if (event->type() == QEvent::Drop) openDropped_(path);
      return true;
    }
    // Any other file of binary content (a sound dropped here by mistake) goes the way of
    // a recipe file too, which refuses it with a message; the editor would otherwise get
    // its address as text.
    if (event->type() == QEvent::Drop) {
      const std::string other = draggedLocalFile(drop->mimeData());
      const FileReadResult file = other.empty() ? FileReadResult{} : readFile(other);
      if (file.ok && isBinaryContent(file.bytes)) {
        drop->acceptProposedAction();
        openDropped_(other);
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace wobble
