// The folder picker as the cashier list export uses it: a walk through the folders, the chosen
// folder, or nothing when the user cancels or the window goes.
// ctest-label: ui

#include "presentation/core/qml_folder_picker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "generated/messages.h"
#include "support/async.h"
#include "support/bare_dialog_window.h"
#include "support/controls_gallery.h"
#include "support/paths.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/window_keys.h"

using namespace kelvu;
using test::waitUntil;

namespace {

struct PickerWindow : test::BareDialogWindow {
  QString shownPath() const {
    QQuickItem* path = item(QStringLiteral("folderPickerPath"));
    return path ? path->property("text").toString() : QString();
  }
  QObject* dialog() const {
    return window ? window->findChild<QObject*>(QString::fromLatin1(QmlFolderPicker::kObjectName))
                  : nullptr;
  }
  // Types `path` over the one the path field shows (an empty one clears it), as a person does.
  void typeOver(const QString& path) {
    QQuickItem* field = item(QStringLiteral("folderPickerPath"));
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    if (path.isEmpty()) QTest::keyClick(window, Qt::Key_Delete);
    test::typeAsAPerson(window, path);
  }
};

// Starts the picker and hands its dialog to `answer` once it is open; returns the result.
std::optional<QString> pick(PickerWindow& w, const std::function<void(QObject*)>& answer) {
  QmlFolderPicker picker;
  test::Running picking(picker.pickFolder());
  EXPECT_TRUE(waitUntil([&] { return w.dialog() != nullptr; }));
  if (auto* dialog = w.dialog()) answer(dialog);
  EXPECT_TRUE(waitUntil([&] { return picking.done(); }));
  return picking.done() ? picking.value() : std::nullopt;
}

TEST(QmlFolderPicker, GivesTheChosenFolderOrNothing) {
  PickerWindow w;
  ASSERT_TRUE(w.window);
  QTemporaryDir folder;
  EXPECT_EQ(pick(w,
                 [&](QObject* dialog) {
                   dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder.path()));
                   QMetaObject::invokeMethod(dialog, "accept");
                 }),
            folder.path());
  EXPECT_TRUE(waitUntil([&] { return w.dialog() == nullptr; })) << "the dialog goes when done";

  EXPECT_EQ(pick(w, [](QObject* dialog) { QMetaObject::invokeMethod(dialog, "reject"); }),
            std::nullopt);
  EXPECT_EQ(pick(w, [&](QObject*) { w.engine.reset(); }), std::nullopt)
      << "the window closed with the picker open";
}

// Shows only folders, sorted, opens one by a tap, goes up again, and answers the folder looked
// at; Cancel and Escape answer nothing.
TEST(QmlFolderPicker, WalksTheFoldersWithItsOwnButtons) {
  S::load(QStringLiteral("ru"));
  PickerWindow w;
  ASSERT_TRUE(w.window);
  QTemporaryDir root;
  const QDir dir(root.path());
  for (const char* sub : {"reports/2026", "Backups", "empty"}) ASSERT_TRUE(dir.mkpath(sub));
  QFile file(dir.filePath("list.pdf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const auto rowNames = [&] {
    QStringList names;
    if (QQuickItem* list = w.item(QStringLiteral("folderPickerList")))
      for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems())
        if (row->objectName().startsWith("folder_")) names << row->objectName().mid(7);
    names.sort();
    return names;
  };
  const auto startAtRoot = [&](QObject* dialog) {
    dialog->setProperty("folder", QUrl::fromLocalFile(root.path()));
    ASSERT_TRUE(waitUntil([&] { return rowNames().size() == 3 && test::inPlace(w.item("folderPickerList")); }));
  };

  EXPECT_EQ(pick(w,
                 [&](QObject* dialog) {
                   ASSERT_NO_FATAL_FAILURE(startAtRoot(dialog));
                   EXPECT_EQ(rowNames(), (QStringList{"Backups", "empty", "reports"}));
                   EXPECT_EQ(w.item("dialogTitle")->property("text").toString(),
                             S::current().chooseFolder());
                   EXPECT_EQ(w.shownPath(), root.path());
                   w.shootInEveryLanguage(QStringLiteral("folder_picker_"));
                   w.click("folder_empty");
                   ASSERT_TRUE(waitUntil([&] { return w.item("folderPickerEmpty"); }));
                   w.click("folderPickerUp");
                   ASSERT_TRUE(waitUntil([&] { return w.shownPath() == root.path(); }));
                   ASSERT_TRUE(waitUntil([&] { return w.item("folder_reports"); }));
                   w.click("folder_reports");
                   ASSERT_TRUE(waitUntil([&] { return w.item("folder_2026"); }));
                   EXPECT_EQ(w.shownPath(), dir.filePath("reports"));
                   w.click("folderPickerChoose");
                 }),
            dir.filePath("reports"));

  SCOPED_TRACE("cancel");
  EXPECT_EQ(pick(w, [&](QObject*) { w.click("folderPickerCancel"); }), std::nullopt);
  SCOPED_TRACE("escape");
  EXPECT_EQ(pick(w,
                 [&](QObject*) {
                   ASSERT_TRUE(waitUntil([&] { return w.item("folderPickerChoose"); }));
                   QTest::keyClick(w.window, Qt::Key_Escape);
                 }),
            std::nullopt);
}

// The folder shown is the one chosen, an empty one too; so the README, which lists what the
// program does not do, does not list this.
TEST(QmlFolderPicker, ChoosesTheEmptyFolderItShowsAndTheReadmeSaysNoOtherwise) {
  PickerWindow w;
  ASSERT_TRUE(w.window);
  QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkpath("empty"));
  EXPECT_EQ(pick(w,
                 [&](QObject* dialog) {
                   dialog->setProperty("folder", QUrl::fromLocalFile(root.path()));
                   ASSERT_TRUE(waitUntil([&] {
                     return w.item("folder_empty") && test::inPlace(w.item("folderPickerList"));
                   }));
                   w.click("folder_empty");
                   ASSERT_TRUE(waitUntil([&] { return w.item("folderPickerEmpty"); }));
                   w.click("folderPickerChoose");
                 }),
            QDir(root.path()).filePath("empty"));

  QFile readme(test::sourceDir() + QStringLiteral("/README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(readme.readAll());
  const qsizetype from = text.indexOf(QStringLiteral("## What the system does not do"));
  ASSERT_GE(from, 0);
  const QString limits = text.mid(from).section(QStringLiteral("\n## "), 0, 0).simplified();
  EXPECT_FALSE(limits.contains(QStringLiteral("does not choose the folder it shows")));
  EXPECT_FALSE(limits.contains(QStringLiteral("an empty folder cannot be chosen")));
}

// Up works from the folder the picker opens in, and from every other but the file system's
// root. A path typed over the one shown and sent with Enter opens that folder: a full path, "~"
// for the home folder, or one from the folder shown; where there is no folder, the picker says so
// in the user's language and stays where it was.
TEST(QmlFolderPicker, GoesUpFromWhereItOpensAndToAFolderTypedAsAPath) {
  S::load(QStringLiteral("ru"));
  PickerWindow w;
  ASSERT_TRUE(w.window);
  QTemporaryDir root;
  const QDir dir(root.path());
  ASSERT_TRUE(dir.mkpath("shop/reports"));
  const auto typePath = [&](const QString& path) {
    w.typeOver(path);
    QTest::keyClick(w.window, Qt::Key_Return);
  };
  EXPECT_EQ(pick(w,
                 [&](QObject* dialog) {
                   const QString start = QDir(dialog->property("folder").toUrl().toLocalFile())
                                             .absolutePath();
                   ASSERT_TRUE(waitUntil([&] { return w.shownPath() == start; }));
                   w.click("folderPickerUp");
                   QDir above(start);
                   ASSERT_TRUE(above.cdUp());
                   ASSERT_TRUE(waitUntil([&] { return w.shownPath() == above.absolutePath(); }));

                   typePath(dir.filePath("shop"));
                   ASSERT_TRUE(waitUntil([&] { return w.shownPath() == dir.filePath("shop"); }));
                   typePath("reports");
                   ASSERT_TRUE(waitUntil(
                       [&] { return w.shownPath() == dir.filePath("shop/reports"); }));
                   typePath("/no/such/folder");
                   EXPECT_EQ(w.item("folderPickerPath")->property("errorText").toString(),
                             S::current().noFolderAtPath("/no/such/folder"));
                   EXPECT_EQ(dialog->property("folder").toUrl(),
                             QUrl::fromLocalFile(dir.filePath("shop/reports")));
                   typePath("~");
                   ASSERT_TRUE(waitUntil([&] { return w.shownPath() == QDir::homePath(); }));
                   EXPECT_EQ(w.item("folderPickerPath")->property("errorText").toString(), "");

                   dialog->setProperty("folder", QUrl::fromLocalFile(QStringLiteral("/")));
                   ASSERT_TRUE(waitUntil([&] { return w.shownPath() == "/"; }));
                   EXPECT_FALSE(w.item("folderPickerUp")->isEnabled()) << "nothing above the root";
                   typePath(dir.filePath("shop/../shop/reports"));
                   ASSERT_TRUE(waitUntil(
                       [&] { return w.shownPath() == dir.filePath("shop/reports"); }));
                   w.click("folderPickerChoose");
                 }),
            dir.filePath("shop/reports"));
}

// Choose takes what the path field shows, typed without Enter too, and refuses where no folder
// is behind it (an empty field, the folder shown gone meanwhile) until the path is changed.
TEST(QmlFolderPicker, ChooseTakesThePathTheFieldShows) {
  S::load(QStringLiteral("ru"));
  PickerWindow w;
  ASSERT_TRUE(w.window);
  QTemporaryDir root;
  const QDir dir(root.path());
  ASSERT_TRUE(dir.mkpath("shop/reports"));
  ASSERT_TRUE(dir.mkpath("gone"));
  QQuickItem* field = nullptr;
  const auto refusedWith = [&](const QString& said) {
    EXPECT_EQ(field->property("errorText").toString(), said);
    EXPECT_FALSE(w.item("folderPickerChoose")->isEnabled()) << "until the path is changed";
  };
  EXPECT_EQ(pick(w,
                 [&](QObject* dialog) {
                   dialog->setProperty("folder", QUrl::fromLocalFile(dir.filePath("gone")));
                   ASSERT_TRUE(waitUntil([&] { return w.shownPath() == dir.filePath("gone"); }));
                   field = w.item(QStringLiteral("folderPickerPath"));
                   ASSERT_TRUE(QDir(dir.filePath("gone")).removeRecursively());
                   w.click("folderPickerChoose");
                   ASSERT_NO_FATAL_FAILURE(
                       refusedWith(S::current().noFolderAtPath(dir.filePath("gone"))));

                   w.typeOver(QString());
                   EXPECT_TRUE(w.item("folderPickerChoose")->isEnabled());
                   w.click("folderPickerChoose");
                   ASSERT_NO_FATAL_FAILURE(refusedWith(S::current().typeAFolderPath()));

                   w.typeOver(dir.filePath("shop/reports"));
                   w.click("folderPickerChoose");
                 }),
            dir.filePath("shop/reports"));
}

TEST(QmlFolderPicker, RaisesWithoutAWindow) {
  QmlFolderPicker picker;
  EXPECT_THROW(test::await(picker.pickFolder()), std::runtime_error);
}

}  // namespace
