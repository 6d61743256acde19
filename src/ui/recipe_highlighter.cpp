#include "ui/recipe_highlighter.h"

#include <QTextDocument>

#include "core/number_text.h"
#include "recipe/recipe_keywords.h"
#include "recipe/recipe_text.h"

namespace wobble {
namespace {

// Each at least 6:1 against the editor's #96DBAF (WCAG asks 4.5:1), and apart from each
// other and from the black of the rest of the text: dark blue keywords, purple numbers,
// dark green comments in italics.
const QColor kKeywordColour(0x00, 0x00, 0xA0);
const QColor kNumberColour(0x70, 0x00, 0x60);
const QColor kCommentColour(0x2E, 0x4A, 0x2E);
const QColor kWarningColour(0xD0, 0x00, 0x00);

// The warning a line gave, with the line's text at the time.
class LineWarning : public QTextBlockUserData {
 public:
  QString warning;
  QString lineText;
};

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; }

}  // namespace

RecipeHighlighter::RecipeHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

QTextCharFormat RecipeHighlighter::formatOf(TextClass textClass) {
  QTextCharFormat format;
  switch (textClass) {
    case TextClass::Plain: break;
    case TextClass::Keyword: format.setForeground(kKeywordColour); break;
    case TextClass::Number: format.setForeground(kNumberColour); break;
    case TextClass::Comment:
      format.setForeground(kCommentColour);
      format.setFontItalic(true);
      break;
  }
  return format;
}

void RecipeHighlighter::highlightBlock(const QString& text) {
  const QString warning = warningOf(currentBlock());
  // Under a warned line's every character, whatever its colour.
  const auto apply = [&](int start, int length, TextClass textClass) {
    QTextCharFormat format = formatOf(textClass);
    if (!warning.isEmpty()) {
      format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
      format.setUnderlineColor(kWarningColour);
    }
    setFormat(start, length, format);
  };
  if (!warning.isEmpty()) apply(0, static_cast<int>(text.size()), TextClass::Plain);
  if (text.startsWith(u'<')) {
    apply(0, static_cast<int>(text.size()), TextClass::Comment);
    return;
  }
  // The keyword ends at the first space, as the interpreter splits a line.
  const auto space = text.indexOf(u' ');
  const QString keyword = space < 0 ? text : text.left(space);
  if (keyword.isEmpty() || findRecipeKeyword(toLowerAscii(keyword.toStdString())) == nullptr) return;
  apply(0, static_cast<int>(keyword.size()), TextClass::Keyword);
  if (space < 0) return;
  for (qsizetype at = space; at < text.size();) {
    if (isBlank(text[at])) {
      ++at;
      continue;
    }
    qsizetype end = at;
    while (end < text.size() && !isBlank(text[end])) ++end;
    double value = 0.0;
    if (readPlainNumber(text.mid(at, end - at).toStdString(), value)) {
      apply(static_cast<int>(at), static_cast<int>(end - at), TextClass::Number);
    }
    at = end;
  }
}

void RecipeHighlighter::markWarning(int lineNumber, const QString& warning) {
  QTextBlock block = document()->findBlockByNumber(lineNumber - 1);
  if (!block.isValid()) return;
  auto* mark = dynamic_cast<LineWarning*>(block.userData());
  if (mark != nullptr && mark->lineText == block.text()) {
    mark->warning += u'\n' + warning;
  } else {
    mark = new LineWarning;
    mark->warning = warning;
    mark->lineText = block.text();
    block.setUserData(mark);
  }
  rehighlightBlock(block);
}

void RecipeHighlighter::clearWarnings() {
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (block.userData() == nullptr) continue;
    block.setUserData(nullptr);
    rehighlightBlock(block);
  }
}

QString RecipeHighlighter::warningOf(const QTextBlock& block) {
  const auto* mark = dynamic_cast<const LineWarning*>(block.userData());
  return mark != nullptr && mark->lineText == block.text() ? mark->warning : QString();
}

}  // namespace wobble
