// The menu bar: File, Edit, Options, Effects, Recipe, Demo and Help, each item a command with
// an id by which tests and tools reach it, and F10 to open the first menu.

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <array>

#include "app/access_letter.h"
#include "app/audio_export.h"
#include "app/main_window.h"
#include "app/recent_menu.h"
#include "app/recipe_commands.h"
#include "recipe/load_demo.h"
#include "workbench/output_format_change.h"

namespace wobble {
namespace {

// The access letter of each format item, by command id: the character that gets the "&".
// "48000" takes its 8, as "44100" has the 4.
constexpr std::array<int, kLastFormatCommand + 1> kFormatAccessLetter = {0, 0, 0, 0, 0, 0, 0, 0, 1};

// The Demo items: "Demo 0&1" to "Demo 0&9", "Demo 1&0", then the first letters still free.
static_assert(kDemoCount <= 14, "the Demo items run out of free access letters");
int demoAccessLetter(int number) {
  if (number <= 10) return 6;
  return number - 11;  // "&Demo 11", "D&emo 12"
}

// Every command id, each meaning one thing: the format items, the named commands and the
// ranges of the demos, the effects and the Surprise me kinds.
constexpr std::array kNamedCommands{
    MainWindow::kSaveSingle,    MainWindow::kSaveComposite, MainWindow::kExit,         MainWindow::kLoadRecipe,
    MainWindow::kSaveRecipe,    MainWindow::kHelp,          MainWindow::kAbout,        MainWindow::kHelpKey,
    MainWindow::kEnterKey,      MainWindow::kUndo,          MainWindow::kRedo,         MainWindow::kShape,
    MainWindow::kSurpriseAgain, MainWindow::kMutate,        MainWindow::kPlayOnChange, MainWindow::kSaveSet,
};
constexpr bool commandIdsAreDistinct() {
  for (std::size_t i = 0; i < kNamedCommands.size(); ++i) {
    const int id = kNamedCommands[i];
    if (id <= kLastFormatCommand || (id >= MainWindow::kFirstDemo && id <= MainWindow::kLastDemo) ||
        (id >= MainWindow::kFirstEffect && id <= MainWindow::kLastEffect) ||
        (id >= MainWindow::kFirstSurprise && id <= MainWindow::kLastSurprise)) {
      return false;
    }
    for (std::size_t j = i + 1; j < kNamedCommands.size(); ++j) {
      if (kNamedCommands[j] == id) return false;
    }
  }
  return MainWindow::kFirstDemo > kLastFormatCommand && MainWindow::kFirstEffect > MainWindow::kLastDemo &&
         MainWindow::kFirstSurprise > MainWindow::kLastEffect;
}
static_assert(commandIdsAreDistinct(), "a command id means one command");

}  // namespace

QAction* MainWindow::addCommand(QMenu* menu, int id, const QString& text, std::function<void()> handler) {
  QAction* action = menu->addAction(text);
  connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
    if (!shuttingDown_) handler();
  });
  commands_[id] = action;
  return action;
}

void MainWindow::createMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  addCommand(file, kSaveSingle, QStringLiteral("Save&Single"), [this] {
    soundFileSaved(saveBufferAsAudioFile(wb_.singleBuffer, QStringLiteral("single.wav"), dialogs_, {},
                                         QStringLiteral("Select file to save: Single sound"),
                                         settings_->lastFolder(AppSettings::Folder::Sounds)));
  });
  addCommand(file, kSaveComposite, QStringLiteral("Save&Composite"), [this] { saveComposite(); });
  // "s" is SaveSingle's: the set takes the "e" of its word.
  addCommand(file, kSaveSet, QStringLiteral("Save a s&et..."), [this] { saveSet(); });
  addCommand(file, kExit, QStringLiteral("E&xit"), [this] {
    if (mayQuit()) shutdown();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  undo_ = std::make_unique<UndoController>(wb_, edit);
  commands_[kUndo] = undo_->undoAction();
  commands_[kRedo] = undo_->redoAction();

  // Each format submenu checks one item: its group unchecks the others.
  QMenu* options = bar->addMenu(QStringLiteral("&Options"));
  const std::array<QMenu*, 3> formatMenus{options->addMenu(QStringLiteral("&channels")),
                                          options->addMenu(QStringLiteral("&resolution")),
                                          options->addMenu(QStringLiteral("&sample rate"))};
  std::array<QActionGroup*, 3> groups{};
  for (QActionGroup*& group : groups) group = new QActionGroup(this);
  for (int id = kFirstFormatCommand; id <= kLastFormatCommand; ++id) {
    const auto field = static_cast<std::size_t>(formatCommandStatusField(id));
    const QString itemText = QString::fromStdString(formatCommandItemText(id));
    QAction* action =
        addCommand(formatMenus[field], id, withAccessLetter(itemText, kFormatAccessLetter[id]), [this, id, itemText] {
          // Named by its submenu and the item, "sample rate 22050".
          QAction* item = commandAction(id);
          const QString menu = qobject_cast<QMenu*>(item->parent())->title().remove(QLatin1Char('&'));
          undoableStep((menu + QLatin1Char(' ') + itemText).toStdString(), [this, id] { changeOutputFormat(id); });
        });
    action->setCheckable(true);
    action->setActionGroup(groups[field]);
    action->setChecked(formatAfterCommand(wb_.format, id) == wb_.format);
  }
  // The Shape window, apart from the format submenus. Its key, Ctrl+H, is taken by no other
  // command (Alt+H, the Help menu's mnemonic, is another key).
  options->addSeparator();
  addCommand(options, kShape, QStringLiteral("S&hape..."), [this] {
    shape_->open();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  createPlayOnChangeItem(options);
  wb_.formatStatusTexts = {startupChannelsText(wb_.format), startupResolutionText(wb_.format),
                           startupSampleRateText(wb_.format)};
  showFormatStatus();

  createEffectsMenu();

  // The usual keys of the file-like commands, with the same dialogs and questions as the
  // menu items.
  QMenu* recipe = bar->addMenu(QStringLiteral("&Recipe"));
  addCommand(recipe, kLoadRecipe, QStringLiteral("&load recipe"), [this] {
    QString loaded;
    undoableStep("load recipe", [this, &loaded] {
      loaded = loadRecipeFile(wb_, dialogs_, programFolder, settings_->lastFolder(AppSettings::Folder::Recipes));
    });
    if (!loaded.isEmpty()) recipeFileUsed(loaded);
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  addCommand(recipe, kSaveRecipe, QStringLiteral("&save recipe"), [this] {
    saveRecipe();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  recent_ = std::make_unique<RecentMenu>(recipe, *settings_, [this](const QString& path) { openRecentRecipe(path); });
  createDiscoverItems(recipe);

  QMenu* demo = bar->addMenu(QStringLiteral("&Demo"));
  for (int number = 1; number <= kDemoCount; ++number) {
    const QString name = QStringLiteral("Demo %1").arg(number, 2, 10, QLatin1Char('0'));
    addCommand(demo, kFirstDemo + number - 1, withAccessLetter(name, demoAccessLetter(number)), [this, number, name] {
      undoableStep(name.toStdString(), [this, number] {
        loadDemo(wb_, number);
        faces_.showAll(wb_);
      });
      // A built-in recipe and the sound it makes: both can be had again from the menu.
      unsaved_.recipeKept(wb_);
      unsaved_.recipeRun(wb_);
      recipeFile_.clear();
      showFileInTitle({});
    });
  }

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  // F1 is the item's own key, shown in the menu's key column.
  addCommand(help, kHelp, QStringLiteral("&Help..."), [this] {
    openHelpWindow();
  })->setShortcut(QKeySequence(Qt::Key_F1));
  addCommand(help, kAbout, QStringLiteral("&About"), [this] { showAbout(); });

  // F10 opens the first menu, from where the arrow keys reach every other.
  auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
  menuKey->setContext(Qt::WindowShortcut);
  connect(menuKey, &QShortcut::activated, this, [this] {
    if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().constFirst());
  });
}

QAction* MainWindow::commandAction(int id) const {
  const auto found = commands_.find(id);
  return found != commands_.end() ? found->second : nullptr;
}

void MainWindow::runCommand(int id) {
  if (QAction* action = commandAction(id); action != nullptr && !shuttingDown_) action->trigger();
}

}  // namespace wobble
