#pragma once
// The recipe panel: the editor with its caption, Build Recipe and Erase Recipe; and Capture,
// which writes the recipe from the other controls. The editor colours its keywords, numbers
// and comments, marks the lines that gave a warning, shows what a keyword takes when the
// pointer rests on it, and turns the number under the text cursor with Alt+Up and Alt+Down
// (or under the pointer with Alt and the wheel), rebuilding the recipe at each turn.

#include <QObject>
#include <QTextCursor>
#include <QTextEdit>
#include <functional>
#include <string>

#include "app/window_panel.h"
#include "ui/recipe_highlighter.h"

namespace wobble {

// Where the editor stands in the window at its smallest size.
inline constexpr int kRecipeEditorLeft = 460;
inline constexpr int kRecipeEditorTop = 345;
inline constexpr int kRecipeEditorWidth = 240;
inline constexpr int kRecipeEditorHeight = 130;

class RecipePanel : public QObject {
 public:
  // Runs `action` as one control event of the window, its step named `stepName`; steps of
  // one non-empty `run` in a row are one undo step.
  using TurnEvent =
      std::function<void(const std::function<void()>& action, const std::string& stepName, const std::string& run)>;

  // `openDropped` loads a recipe file dropped on the editor; `turnEvent` runs each turn of a
  // number.
  RecipePanel(QWidget* client, const PanelContext& context, std::function<void(const std::string&)> openDropped,
              TurnEvent turnEvent);

  // What capture appended, and a text replaced as a whole: shown without an edit event.
  void append(const std::string& inserted);
  void replace(const std::string& text);
  // Selects lines first..last (from 1) whole, so that a key that works on the selected
  // lines can be pressed again on the same ones.
  void selectLines(int first, int last);
  // The editor's whole text as the recipe holds it: UTF-8, "\n" between lines.
  std::string text() const;

  // Moves the number that `at` touches one step up or down (`fine`: a cent, or one unit),
  // writes it into the editor and rebuilds the recipe as Build Recipe does. False, with
  // nothing changed, when `at` touches no number that can move that way.
  bool turnNumberAt(const QTextCursor& at, bool up, bool fine);
  // The hint for the pointer at `viewportPoint`: what the keyword under it takes, and the
  // warning its line gave; empty over anything else. `line` is where the line stands in the
  // viewport.
  QString hintAt(const QPoint& viewportPoint, QRect* line = nullptr) const;

  QTextEdit* editor;
  RecipeHighlighter* highlighter;

 protected:
  // A recipe file dropped on the editor loads it, as anywhere on the window, instead of
  // pasting its name. The turning keys and wheel, and the hints, are taken here too.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool dropEvent(QEvent* event);
  bool wheelEvent(QWheelEvent* event);

  Workbench& wb_;
  std::function<void(const std::string&)> openDropped_;
  TurnEvent turnEvent_;
  int wheelAngle_ = 0;  // eighths of a degree turned with Alt and not yet a step
};

// Capture, made where it stands among the controls (under the music panel).
ImageButton* makeCaptureButton(QWidget* client, const PanelContext& context);

}  // namespace wobble
