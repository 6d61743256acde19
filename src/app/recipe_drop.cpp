#include "app/recipe_drop.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace wobble {

// The name is taken from the raw "text/uri-list" a file manager sends, whose
// percent-encoding keeps every byte: QUrl turns bytes that are not UTF-8 into replacement
// characters.
std::string draggedLocalFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  if (!data->urls().constFirst().isLocalFile()) return {};
  QByteArray address;
  for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.isEmpty() && !trimmed.startsWith('#')) {
      address = trimmed;
      break;
    }
  }
  const QByteArray scheme = "file://";
  if (!address.startsWith(scheme)) return {};
  address = address.mid(scheme.size());
  if (address.startsWith("localhost/")) address = address.mid(9);  // file://localhost/path
  if (!address.startsWith('/')) return {};                         // another host's file
  return QByteArray::fromPercentEncoding(address).toStdString();
}

std::string draggedRecipe(const QMimeData* data) {
  const std::string path = draggedLocalFile(data);
  const bool recipe = path.size() > 4 && QByteArray::fromStdString(path.substr(path.size() - 4)).toLower() == ".apr";
  return recipe ? path : std::string();
}

}  // namespace wobble
