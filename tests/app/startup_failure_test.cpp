// ctest-label: ui
// A start-up that cannot go on says so on screen: what failed, the file concerned, and a Close
// button; the file is left as it was.
#include "startup_failure.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include "core/error_text.h"
#include "core/http_overrides.h"
#include "core/storage/secure_store_backend.h"
#include "generated/messages.h"
#include "support/app_process.h"
#include "support/async.h"
#include "support/cut_texts.h"
#include "support/paths.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace std::chrono_literals;

namespace {

using Reason = StartupFailure::Reason;

const QString kSettingsFile = "/home/till/.local/share/Kelvu/Kelvu/secure_settings.json";

template <typename E>
std::exception_ptr error(E e) {
  return std::make_exception_ptr(std::move(e));
}

// As the keyring store raises it when the default keyring stayed locked.
std::exception_ptr lockedKeyring() {
  return error(SecureStoreError(QString::fromLatin1(SecureStoreError::kLockedText),
                                SecureStoreError::Kind::Locked));
}

// The real program, started over a settings file that a power cut damaged. First in the file:
// the windows that the tests below make in this process carry the same title.
TEST(StartupFailureProgram, ADamagedSettingsFileShowsTheWindowKeepsTheFileAndEndsWithStatus1) {
  test::AppProcess app;
  const QString file =
      app.environment().value("XDG_DATA_HOME") + "/Kelvu/Kelvu/secure_settings.json";
  const QByteArray damaged = "{\"organizationId\": \"5\", garbage";
  QDir().mkpath(QFileInfo(file).absolutePath());
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged);
  }
  app.environment().insert("LANG", "en_US.UTF-8");
  app.captureLog();
  app.start();
  ASSERT_TRUE(app.process().waitForStarted(10000));
  quint64 window = 0;
  ASSERT_TRUE(
      test::waitUntil([&] { return (window = test::AppProcess::findWindow("Kelvu")) != 0; }, 30s))
      << "no window appeared; log:\n"
      << app.log().toStdString();
  EXPECT_TRUE(app.log().contains("start-up failed: the settings file " + file + " is damaged"))
      << app.log().toStdString();
  EXPECT_EQ(app.process().state(), QProcess::Running) << "the program must wait for the cashier";
  // White once drawn, to its last pixel: no corner of the window is left unpainted. The window
  // may be grabbed between its first frame and the one after a resize, so the corners are
  // waited for, not read once.
  QImage shot;
  const auto corners = [&] {
    return QList<QPoint>{QPoint(5, 5), QPoint(shot.width() - 2, 1), QPoint(1, shot.height() - 2),
                         QPoint(shot.width() - 2, shot.height() - 2)};
  };
  const bool white = test::waitUntil(
      [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        if (shot.isNull()) return false;
        for (const QPoint& corner : corners())
          if (shot.pixelColor(corner) != Qt::white) return false;
        return true;
      },
      30s);
  shot.save(test::screenshotDir() + "/startup_failure_program.png");
  EXPECT_GT(shot.height(), 200);
  if (!white)
    for (const QPoint& corner : corners())
      EXPECT_EQ(shot.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
  EXPECT_TRUE(white);

  // Looked up again: the window it was while being set up need not be the one now shown.
  window = test::AppProcess::findWindow("Kelvu");
  ASSERT_TRUE(test::AppProcess::closeWindow(window));
  ASSERT_TRUE(app.process().waitForFinished(30000)) << "closing the window did not end the program";
  EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.process().exitCode(), 1);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), damaged) << "the damaged file is kept for recovery";
}

TEST(StartupFailure, EachFailureIsToldInPlainWordsWithTheFileItConcerns) {
  // The detail: the error's own text, a known cause in the user's words, or none.
  struct Case {
    const char* name;
    std::exception_ptr error;
    Reason reason;
    QString file;
    QString detail;
  };
  const std::vector<Case> cases{
      {"damaged settings",
       error(SecureStoreError("the settings file " + kSettingsFile + " is damaged",
                              SecureStoreError::Kind::FileDamaged, kSettingsFile)),
       Reason::SettingsFileDamaged, kSettingsFile, ""},
      {"unreadable settings",
       error(SecureStoreError("cannot read the settings file: Permission denied",
                              SecureStoreError::Kind::FileUnreadable, kSettingsFile)),
       Reason::SettingsFileUnreadable, kSettingsFile,
       "cannot read the settings file: Permission denied"},
      {"keyring", lockedKeyring(), Reason::SecretStoreUnreadable, "",
       "the system keyring is locked"},
      {"certificate",
       error(CertificateAssetError("the certificate asset holds no PEM certificate")),
       Reason::CertificateUnreadable, "assets/ca/lets-encrypt-r3.pem",
       "the certificate asset holds no PEM certificate"},
      {"anything else", error(std::runtime_error("registry refused")), Reason::Other, "",
       "registry refused"},
      {"a full disk", error(std::runtime_error("database or disk is full")), Reason::Other, "",
       "the disk is full"},
  };
  S::load("en");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failure = describeStartupFailure(c.error);
    EXPECT_EQ(failure.reason, c.reason);
    EXPECT_EQ(failure.file, c.file);
    EXPECT_FALSE(failure.message().isEmpty());
    StartupFailureView view(failure);
    EXPECT_EQ(view.detail(), c.detail);
  }
}

QString textOf(QQuickWindow& window, const char* name) {
  auto* item = window.findChild<QQuickItem*>(name);
  return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

TEST(StartupFailureWindow, ShowsWhatFailedAndTheFileAndClosesOnce) {
  struct Case {
    const char* name;
    QString language;
    std::exception_ptr error;
    QString (S::*message)() const;
    QString file;
    QString detail;
  };
  const std::vector<Case> cases{
      {"damaged", "en",
       error(SecureStoreError("the settings file " + kSettingsFile + " is damaged",
                              SecureStoreError::Kind::FileDamaged, kSettingsFile)),
       &S::startupSettingsFileDamaged, kSettingsFile, ""},
      {"damaged", "ru",
       error(SecureStoreError("the settings file " + kSettingsFile + " is damaged",
                              SecureStoreError::Kind::FileDamaged, kSettingsFile)),
       &S::startupSettingsFileDamaged, kSettingsFile, ""},
      // The details in the window's language too.
      {"keyring", "ru", lockedKeyring(), &S::startupSecretStoreUnreadable, "",
       QString::fromUtf8("связка ключей системы заблокирована")},
      {"keyring", "uz", lockedKeyring(), &S::startupSecretStoreUnreadable, "",
       QStringLiteral("tizimning kalitlar to'plami qulflangan")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.name, c.language).toStdString());
    QLocale::setDefault(QLocale(c.language));
    QQmlApplicationEngine engine;
    int closed = 0;
    ASSERT_TRUE(showStartupFailure(engine, describeStartupFailure(c.error), [&] { ++closed; }));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constLast());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->title(), "Kelvu");

    const S& s = S::current();
    EXPECT_EQ(textOf(*window, "startupFailureTitle"), s.startupFailed());
    EXPECT_EQ(textOf(*window, "startupFailureMessage"), (s.*c.message)());
    for (const auto& [name, text] :
         {std::pair{"startupFailureFile", c.file}, std::pair{"startupFailureDetail", c.detail}}) {
      auto* item = window->findChild<QQuickItem*>(name);
      ASSERT_NE(item, nullptr) << name;
      EXPECT_EQ(item->property("text").toString(), text) << name;
      // A section with nothing to say is not shown.
      EXPECT_EQ(item->isVisible(), !text.isEmpty()) << name;
    }
    auto* close = window->findChild<QQuickItem*>("startupFailureClose");
    ASSERT_NE(close, nullptr);
    // Both themes, every corner painted in the window's colour, the title readable on it.
    for (bool dark : {true, false}) {
      window->setProperty("dark", dark);
      const QColor ground = window->color();
      EXPECT_EQ(ground.lightnessF() < 0.5, dark);
      auto* title = window->findChild<QQuickItem*>("startupFailureTitle");
      const QColor ink = title->property("color").value<QColor>();
      EXPECT_GT(std::abs(ink.lightnessF() - ground.lightnessF()), 0.6) << "title on its ground";
      for (int width : {560, 400}) {
        window->resize(width, window->height());
        // The picture once two frames in a row are the same: the text has wrapped anew and the
        // window has taken its new height.
        QImage shot;
        ASSERT_TRUE(test::waitUntil([&] {
          const QImage previous = shot;
          shot = window->grabWindow();
          return window->width() == width && shot == previous;
        }));
        const QString path = test::screenshotDir() +
                             QStringLiteral("/startup_failure_%1_%2_%3_%4.png")
                                 .arg(c.name, c.language)
                                 .arg(width)
                                 .arg(dark ? "dark" : "light");
        EXPECT_EQ(test::faintTexts(*window, shot), QStringList{}) << path.toStdString();
        shot.save(path);
        for (const QPoint& corner :
             {QPoint(1, 1), QPoint(shot.width() - 2, 1), QPoint(1, shot.height() - 2),
              QPoint(shot.width() - 2, shot.height() - 2)})
          EXPECT_EQ(shot.pixelColor(corner), ground) << width << " " << corner.x() << ","
                                                     << corner.y();
      }
    }
    // At the narrowest width the window has grown with its wrapped text: nothing is cut off.
    const QPointF at = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
    EXPECT_LE(at.y() + close->height() / 2, window->height());
    QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
    EXPECT_TRUE(test::waitUntil([&] { return closed == 1; }));
    EXPECT_FALSE(window->isVisible());
  }
  QLocale::setDefault(QLocale::c());
}

}  // namespace
