#include "app/recipe_panel.h"

#include <QAbstractTextDocumentLayout>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "app/recipe_drop.h"
#include "app/window_controls.h"
#include "core/read_file.h"
#include "recipe/keyword_help.h"
#include "recipe/recipe_file.h"
#include "recipe/run_recipe.h"
#include "recipe/turn_number.h"
#include "ui/accessible_controls.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

// One notch of a common mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

// Alt+Up or Alt+Down, with or without Shift (from the keypad too); nothing else held.
bool isTurnKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers held = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  return held == Qt::AltModifier && (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down);
}

// A line's byte offset of a column counted in UTF-16 units, and back.
std::size_t byteColumn(const QString& line, int column) { return line.left(column).toStdString().size(); }
int unitColumn(const std::string& line, std::size_t bytes) {
  return static_cast<int>(QString::fromStdString(line.substr(0, bytes)).size());
}

}  // namespace

RecipePanel::RecipePanel(QWidget* client, const PanelContext& context,
                         std::function<void(const std::string&)> openDropped, TurnEvent turnEvent)
    : wb_(context.wb), openDropped_(std::move(openDropped)), turnEvent_(std::move(turnEvent)) {
  QWidget* w = client;
  named(makeCaption(w, 460, 325, 55, 20, QStringLiteral("Recipe")), "recipeCaption");
  editor = named(new QTextEdit(w), "recipeEditor");
  editor->setGeometry(kRecipeEditorLeft, kRecipeEditorTop, kRecipeEditorWidth, kRecipeEditorHeight);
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
  context.onClick(
      buildRecipe, [&wb] { runRecipe(wb); }, "Build Recipe");
  context.onClick(
      eraseRecipe, [&wb] { clickEraseRecipe(wb); }, "Erase Recipe");
  connect(editor, &QTextEdit::textChanged, this, [this, &wb] { wb.recipeText = text(); });
  highlighter = new RecipeHighlighter(editor->document());
  editor->installEventFilter(this);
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

bool RecipePanel::turnNumberAt(const QTextCursor& at, bool up, bool fine) {
  const QTextBlock block = at.block();
  const QString line = block.text();
  const int column = at.positionInBlock();
  const std::string bytes = line.toStdString();
  const std::optional<TurnedNumber> turned =
      turnNumber(bytes, byteColumn(line, column), up, fine, wb_.format.sampleRate);
  if (!turned) return false;

  const int start = block.position() + unitColumn(bytes, turned->start);
  const int length = unitColumn(bytes, turned->start + turned->length) - unitColumn(bytes, turned->start);
  const QString now = QString::fromStdString(turned->text);
  // The text cursor stays where it stood in the number, or at its end when it got shorter.
  const int cursorAt = start + std::min(column - (start - block.position()), static_cast<int>(now.size()));
  // Each number of each line is a run of its own: a press on another one starts a new step.
  const std::string run = std::to_string(block.blockNumber()) + ':' + std::to_string(turned->index);
  turnEvent_(
      [&] {
        {
          // Only the number is replaced, so the editor tells assistive technology of the
          // new number alone, as text put in its place, and a screen reader says it.
          const QSignalBlocker blocker(editor);
          QTextDocument* document = editor->document();
          // As a recipe the program writes, the turn is no typing to undo in the editor:
          // Ctrl+Z there goes on to Edit > Undo, which takes the run of turns back.
          document->setUndoRedoEnabled(false);
          QTextCursor edit(document);
          edit.setPosition(start);
          edit.setPosition(start + length, QTextCursor::KeepAnchor);
          edit.insertText(now);
          document->setUndoRedoEnabled(true);
          edit.setPosition(cursorAt);
          editor->setTextCursor(edit);
        }
        wb_.recipeText = text();
        runRecipe(wb_);
      },
      std::string(turned->keyword), run);
  // The new number alone, put in the old one's place, is not read aloud by Orca: it says the
  // keyword and the number.
  announce(*editor, QString::fromUtf8(turned->keyword.data(), static_cast<int>(turned->keyword.size())) +
                        QLatin1Char(' ') + now);
  return true;
}

QString RecipePanel::hintAt(const QPoint& viewportPoint, QRect* line) const {
  const QPoint scrolled(editor->horizontalScrollBar()->value(), editor->verticalScrollBar()->value());
  const QPoint inDocument = viewportPoint + scrolled;
  QAbstractTextDocumentLayout* layout = editor->document()->documentLayout();
  // The line under the pointer, wherever along it; the keyword only under the pointer.
  const int nearest = layout->hitTest(inDocument, Qt::FuzzyHit);
  if (nearest < 0) return {};
  const QTextBlock block = editor->document()->findBlock(nearest);
  const QRectF blockRect = layout->blockBoundingRect(block);
  if (!blockRect.contains(inDocument)) return {};
  if (line != nullptr) *line = blockRect.toAlignedRect().translated(-scrolled);
  QStringList parts;
  const int exact = layout->hitTest(inDocument, Qt::ExactHit);
  if (exact >= 0) {
    const QString line = block.text();
    const int column = exact - block.position();
    const auto space = line.indexOf(u' ');
    const QString keyword = space < 0 ? line : line.left(space);
    if (!line.startsWith(u'<') && column < keyword.size()) {
      const std::string help = keywordHelp(keyword.toStdString(), wb_.format.sampleRate);
      if (!help.empty()) parts << QString::fromStdString(help);
    }
  }
  const QString warning = RecipeHighlighter::warningOf(block);
  if (!warning.isEmpty()) parts << QStringLiteral("Warning: ") + warning;
  return parts.join(QStringLiteral("\n\n"));
}

bool RecipePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isTurnKey(*key)) return QObject::eventFilter(watched, event);
    // Taken whether or not a number moves, so the keys never do something else here.
    turnNumberAt(editor->textCursor(), key->key() == Qt::Key_Up, key->modifiers().testFlag(Qt::ShiftModifier));
    return true;
  }
  if (watched != editor->viewport()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return dropEvent(event) || QObject::eventFilter(watched, event);
    case QEvent::Wheel: return wheelEvent(static_cast<QWheelEvent*>(event)) || QObject::eventFilter(watched, event);
    case QEvent::ToolTip: {
      const auto* help = static_cast<QHelpEvent*>(event);
      QRect line;
      const QString hint = hintAt(help->pos(), &line);
      if (hint.isEmpty()) return QObject::eventFilter(watched, event);
      // Shown while the pointer stays on the line.
      QToolTip::showText(help->globalPos(), hint, editor->viewport(), line);
      return true;
    }
    default: return QObject::eventFilter(watched, event);
  }
}

bool RecipePanel::wheelEvent(QWheelEvent* wheel) {
  if (!wheel->modifiers().testFlag(Qt::AltModifier)) {
    wheelAngle_ = 0;
    return false;
  }
  // The number under the pointer, which the text cursor moves to; elsewhere the wheel does
  // what it does without a number (Alt scrolls sideways).
  const QPoint point = wheel->position().toPoint();
  const QPoint inDocument =
      point + QPoint(editor->horizontalScrollBar()->value(), editor->verticalScrollBar()->value());
  const int position = editor->document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
  if (position < 0) return false;
  QTextCursor at(editor->document());
  at.setPosition(position);
  // Some systems turn a wheel held with Alt sideways.
  const QPoint angle = wheel->angleDelta();
  wheelAngle_ += angle.y() != 0 ? angle.y() : angle.x();
  while (std::abs(wheelAngle_) >= kWheelNotch) {
    const bool up = wheelAngle_ > 0;
    wheelAngle_ -= up ? kWheelNotch : -kWheelNotch;
    editor->setTextCursor(at);
    if (!turnNumberAt(at, up, wheel->modifiers().testFlag(Qt::ShiftModifier))) wheelAngle_ = 0;
    at = editor->textCursor();
  }
  return true;
}

bool RecipePanel::dropEvent(QEvent* event) {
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
  return false;
}

}  // namespace wobble
