#include "app/user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace wobble {
namespace {

// Message texts join their lines with CR LF; Qt breaks lines at LF alone.
QString displayText(const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

// A message box is as wide as its text and buttons; a title longer than those is cut by
// the window manager ("Recipe… found."). A spacer across the box's grid makes it wide
// enough for the whole title and the title bar's buttons.
void fitTitle(QMessageBox& box) {
  QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  titleFont.setBold(true);
  constexpr int kTitleBarButtonsPx = 120;  // close, minimise and the window menu, with room
  const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarButtonsPx;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

UserDialogs::SaveChoice runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
                                      const QString& initialPath, const QString& filter,
                                      const QStringList& places = {}) {
  QFileDialog dialog(parent, title, initialPath);
  if (!places.isEmpty()) {
    // The sidebar keeps the usual entries and adds the places after them.
    QList<QUrl> sidebar = dialog.sidebarUrls();
    for (const QString& place : places) {
      const QUrl url = QUrl::fromLocalFile(place);
      if (!sidebar.contains(url)) sidebar << url;
    }
    dialog.setSidebarUrls(sidebar);
  }
  dialog.setAcceptMode(mode);
  // Both dialogs let a name through whose folder exists, even when no such file does.
  dialog.setFileMode(QFileDialog::AnyFile);
  // The name is used exactly as typed: no extension is added and nothing is asked here.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDefaultSuffix(QString());
  const QStringList nameFilters = qtNameFilters(filter).split(QStringLiteral(";;"));
  dialog.setNameFilters(nameFilters);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  return {chosen.first(), std::max<int>(0, static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())))};
}

}  // namespace

QString qtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString label = parts[i];
    const QString pattern = parts[i + 1];
    // Qt reads the patterns from the parentheses of the label.
    if (!label.contains(QLatin1Char('('))) label += QStringLiteral(" (") + pattern + QLatin1Char(')');
    filters << label;
  }
  return filters.join(QStringLiteral(";;"));
}

void QtUserDialogs::showMessage(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, displayText(text), QMessageBox::Ok, parent_);
  fitTitle(box);
  box.exec();
}

bool QtUserDialogs::askYesNo(const QString& title, const QString& text, Answer defaultAnswer) {
  QMessageBox box(QMessageBox::NoIcon, title, displayText(text), QMessageBox::Yes | QMessageBox::No, parent_);
  box.setDefaultButton(defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  fitTitle(box);
  return box.exec() == QMessageBox::Yes;
}

UserDialogs::QuitChoice QtUserDialogs::askSaveBeforeQuit(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Warning, title, displayText(text),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
  // The dots: Save asks for file names first.
  box.button(QMessageBox::Save)->setText(QStringLiteral("&Save..."));
  box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  fitTitle(box);
  switch (box.exec()) {
    case QMessageBox::Save: return QuitChoice::Save;
    case QMessageBox::Discard: return QuitChoice::Discard;
    default: return QuitChoice::Cancel;
  }
}

QString QtUserDialogs::saveFileName(const QString& title, const QString& initialPath, const QString& filter) {
  return runFileDialog(parent_, QFileDialog::AcceptSave, title, initialPath, filter).path;
}

QString QtUserDialogs::openFileName(const QString& title, const QString& initialPath, const QString& filter) {
  return runFileDialog(parent_, QFileDialog::AcceptOpen, title, initialPath, filter).path;
}

UserDialogs::SaveChoice QtUserDialogs::saveFileChoice(const QString& title, const QString& initialPath,
                                                      const QString& filter) {
  return runFileDialog(parent_, QFileDialog::AcceptSave, title, initialPath, filter);
}

QString QtUserDialogs::openFileNameWithPlaces(const QString& title, const QString& initialPath, const QString& filter,
                                              const QStringList& places) {
  return runFileDialog(parent_, QFileDialog::AcceptOpen, title, initialPath, filter, places).path;
}

QString QtUserDialogs::folderName(const QString& title, const QString& initialFolder) {
  QFileDialog dialog(parent_, title, initialFolder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace wobble
