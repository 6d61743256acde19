// The Recipe menu's discover items: Surprise me with its kinds, Surprise me again and Mutate,
// each putting a recipe in the editor, building it and playing the Composite.

#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/access_letter.h"
#include "app/main_window.h"
#include "recipe/mutate.h"
#include "recipe/run_recipe.h"

namespace wobble {

void MainWindow::createDiscoverItems(QMenu* recipe) {
  recipe->addSeparator();
  QMenu* kinds = recipe->addMenu(QStringLiteral("S&urprise me"));
  for (const SurpriseKindRow& row : kSurpriseKinds) {
    const QString name = QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size()));
    if (row.kind == SurpriseKind::Any) kinds->addSeparator();
    addCommand(kinds, kFirstSurprise + static_cast<int>(row.kind), withAccessLetter(name, row.accessLetter),
               [this, kind = row.kind] { surprise(kind); });
  }
  // Ctrl+R and Ctrl+M are taken by no other command (Alt+R is the Recipe menu's mnemonic,
  // another key).
  surpriseAgain_ = addCommand(recipe, kSurpriseAgain, QStringLiteral("Surprise me &again: Any"),
                              [this] { surprise(lastSurpriseKind_); });
  surpriseAgain_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  addCommand(recipe, kMutate, QStringLiteral("&Mutate"), [this] {
    mutateRecipeInEditor();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
}

void MainWindow::surprise(SurpriseKind kind) {
  lastSurpriseKind_ = kind;
  const SurpriseKindRow& row = surpriseKindRow(kind);
  surpriseAgain_->setText(QStringLiteral("Surprise me &again: ") +
                          QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
  const std::string text = surpriseRecipe(kind, surpriseSeed(), wb_.format.sampleRate);
  // The recipe is no longer the file's.
  recipeFile_.clear();
  controlEvent(
      [this, &text] {
        // A new recipe, as a demo is: the file it may be saved to starts as UTF-8.
        wb_.recipeEncoding = TextEncoding::Utf8;
        buildAndPlay(text);
      },
      "Surprise " + std::string(row.name));
}

void MainWindow::mutateRecipeInEditor() {
  // The lines the selection touches, from 1; a selection that ends at the start of a line
  // leaves that line out.
  int first = 0;
  int last = 0;
  const QTextCursor cursor = recipe_->editor->textCursor();
  if (cursor.hasSelection()) {
    const QTextDocument* document = recipe_->editor->document();
    const QTextBlock start = document->findBlock(cursor.selectionStart());
    QTextBlock end = document->findBlock(cursor.selectionEnd());
    if (end != start && cursor.selectionEnd() == end.position()) end = end.previous();
    first = start.blockNumber() + 1;
    last = end.blockNumber() + 1;
  }
  const std::string text =
      mutateRecipe(wb_.recipeText, surpriseSeed(), first > 0 ? RecipeLineRange{first, last} : RecipeLineRange{},
                   wb_.format.sampleRate);
  controlEvent([this, &text, first, last] { buildAndPlay(text, first, last); }, "Mutate");
}

void MainWindow::buildAndPlay(const std::string& text, int firstSelected, int lastSelected) {
  wb_.recipeText = text;
  wb_.report().recipeTextReplaced();
  if (firstSelected > 0) recipe_->selectLines(firstSelected, lastSelected);
  runRecipe(wb_);
  // As after Build Recipe: the Composite is what this text makes.
  unsaved_.recipeRun(wb_);
  playCompositeAfterStep_ = true;
}

}  // namespace wobble
