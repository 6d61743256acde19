// The README's picture of the window is the window as it is: the screenshot tool's chord-add
// scene, the one ./scripts/screenshot saves as docs/screenshot.png, is made again here and
// compared with the checked-in picture. A few pixels may differ (an edge anti-aliased
// otherwise); a control moved, recoloured, added or renamed differs in far more.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "support/test_paths.h"

namespace {

using wobble::test::kScreenshotTool;
using wobble::test::kSourceTree;
using wobble::test::kTestBuildFolder;

// A pixel differs when a channel is off by more than this (of 255): anti-aliasing of the
// same glyphs stays below it.
constexpr int kChannelTolerance = 48;
// At most this share of the pixels may differ (about 90 of the 443200): room for a few
// edge pixels drawn otherwise, not for a changed word ("Append" in the Recipe box alone
// inks about 250).
constexpr double kDifferingShareLimit = 0.0002;

int channelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

class ReadmeScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void readmePictureShowsTheWindowAsItIs() {
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    tool.setProcessEnvironment(environment);
    tool.start(QString::fromUtf8(kScreenshotTool), {out.path(), QStringLiteral("chord-add")});
    QVERIFY(tool.waitForFinished(120000));
    QCOMPARE(tool.exitCode(), 0);

    const QImage made = QImage(out.path() + QStringLiteral("/chord-add.png")).convertToFormat(QImage::Format_RGB32);
    const QImage shown =
        QImage(QString::fromUtf8(kSourceTree) + QStringLiteral("/docs/screenshot.png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!made.isNull());
    QVERIFY(!shown.isNull());
    QCOMPARE(made.size(), shown.size());
    qint64 differing = 0;
    for (int y = 0; y < made.height(); ++y) {
      for (int x = 0; x < made.width(); ++x) {
        if (channelDistance(made.pixel(x, y), shown.pixel(x, y)) > kChannelTolerance) ++differing;
      }
    }
    const double share = static_cast<double>(differing) / (made.width() * made.height());
    if (share > kDifferingShareLimit) {
      // Kept for a look; ./scripts/screenshot makes the new picture for the README.
      made.save(QString::fromUtf8(kTestBuildFolder) + QStringLiteral("/readme-screenshot-now.png"));
    }
    QVERIFY2(share <= kDifferingShareLimit,
             qPrintable(QStringLiteral("%1 of %2 pixels differ from docs/screenshot.png; the window now is in "
                                       "%3/readme-screenshot-now.png (./scripts/screenshot renews the picture)")
                            .arg(differing)
                            .arg(made.width() * made.height())
                            .arg(QString::fromUtf8(kTestBuildFolder))));
  }
};

QTEST_MAIN(ReadmeScreenshotTest)
#include "readme_screenshot_test.moc"
