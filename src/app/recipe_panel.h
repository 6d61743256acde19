#pragma once
// The recipe panel: the editor with its caption, Build Recipe and Erase Recipe; and Capture,
// which writes the recipe from the other controls.

#include <QObject>
#include <QTextEdit>
#include <functional>
#include <string>

#include "app/window_panel.h"

namespace wobble {

class RecipePanel : public QObject {
 public:
  // `openDropped` loads a recipe file dropped on the editor.
  RecipePanel(QWidget* client, const PanelContext& context, std::function<void(const std::string&)> openDropped);

  // What capture appended, and a text replaced as a whole: shown without an edit event.
  void append(const std::string& inserted);
  void replace(const std::string& text);
  // Selects lines first..last (from 1) whole, so that a key that works on the selected
  // lines can be pressed again on the same ones.
  void selectLines(int first, int last);
  // The editor's whole text as the recipe holds it: UTF-8, "\n" between lines.
  std::string text() const;

  QTextEdit* editor;

 protected:
  // A recipe file dropped on the editor loads it, as anywhere on the window, instead of
  // pasting its name.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const std::string&)> openDropped_;
};

// Capture, made where it stands among the controls (under the music panel).
ImageButton* makeCaptureButton(QWidget* client, const PanelContext& context);

}  // namespace wobble
