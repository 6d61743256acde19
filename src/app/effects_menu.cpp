// The Effects menu: one item per effect keyword, a dialog for the numbers of those that take
// any, and the effect applied to the Composite as one undoable step.

#include <QMenu>
#include <QMenuBar>

#include "app/effect_dialog.h"
#include "app/main_window.h"
#include "workbench/user_actions.h"

namespace wobble {

void MainWindow::createEffectsMenu() {
  QMenu* effects = menuBar()->addMenu(QStringLiteral("Effe&cts"));
  for (const EffectKeyword& keyword : kEffectKeywords) {
    const auto index = static_cast<std::size_t>(keyword.effect);
    lastEffectSettings_[index] = initialEffectSettings(keyword.effect);
    QString text = QString::fromUtf8(keyword.name.data(), static_cast<qsizetype>(keyword.name.size()));
    text.insert(keyword.accessLetter, QLatin1Char('&'));
    // An item that asks for numbers first says so with its dots.
    if (keyword.count > 0) text += QStringLiteral("...");
    addCommand(effects, kFirstEffect + static_cast<int>(index), text,
               [this, effect = keyword.effect] { openEffect(effect); });
  }
}

void MainWindow::openEffect(Effect effect) {
  const EffectSettings& last = lastEffectSettings(effect);
  if (effectKeyword(effect).count == 0) {
    applyEffectToComposite(last);
    return;
  }
  EffectDialog dialog(this, last, wb_.format.sampleRate, controlFont_, buttonFont_);
  if (dialog.exec() == QDialog::Accepted) applyEffectToComposite(dialog.settings());
}

void MainWindow::applyEffectToComposite(const EffectSettings& settings) {
  lastEffectSettings_[static_cast<std::size_t>(settings.effect)] = settings;
  controlEvent([this, &settings] { clickEffect(wb_, settings); }, std::string(effectKeyword(settings.effect).name));
}

}  // namespace wobble
