#pragma once
// The recipe editor's colours: keywords, the numbers of their lines and comments each in a
// colour of its own, dark enough to read on the editor's fixed light green under any desktop
// theme; and a wavy underline under each line that gave a warning on the last run, kept
// while the line reads as it did then.

#include <QColor>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>

namespace wobble {

class RecipeHighlighter : public QSyntaxHighlighter {
 public:
  explicit RecipeHighlighter(QTextDocument* document);

  // What the colours stand for: a known keyword, a plain number after one, a comment line.
  enum class TextClass { Plain, Keyword, Number, Comment };
  static QTextCharFormat formatOf(TextClass textClass);

  // Marks line `lineNumber` (from 1) with the warning it gave; a second warning of the same
  // line joins the first.
  void markWarning(int lineNumber, const QString& warning);
  // Takes every mark away (a new run begins).
  void clearWarnings();
  // The warning of the block's line, or an empty text when it has none or was edited since.
  static QString warningOf(const QTextBlock& block);

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace wobble
