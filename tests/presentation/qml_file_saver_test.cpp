// The save-file dialog as the customer card's "Save PNG" uses it: a walk through the folders, a
// name (the kind's extension added), a question before a file is replaced, and the bytes written
// where the user said; nothing when the user cancels or the window goes.
// ctest-label: ui

#include "presentation/core/qml_file_saver.h"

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
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/window_keys.h"

using namespace kelvu;
using test::waitUntil;

namespace {

const QByteArray kBytes = QByteArrayLiteral("\x89PNG new picture");

struct SaverWindow : test::BareDialogWindow {
  // The open one: an answered dialog may linger until the event loop deletes it.
  QObject* dialog() const {
    if (!window) return nullptr;
    for (QObject* d : window->findChildren<QObject*>(QString::fromLatin1(QmlFileSaver::kObjectName)))
      if (!d->property("answered").toBool()) return d;
    return nullptr;
  }
};

// Starts a save of kBytes and hands the dialog to `answer` once it is open; returns the result.
std::optional<QString> save(SaverWindow& w, const std::function<void(QObject*)>& answer,
                            const QString& suggested = QStringLiteral("Ann_barcode_1.png")) {
  QmlFileSaver saver;
  test::Running saving(saver.saveFile(S::current().saveBarcodeAsPng(), suggested,
                                      {QStringLiteral("PNG image (*.png)")}, kBytes));
  EXPECT_TRUE(waitUntil([&] { return w.dialog() != nullptr; }));
  if (auto* dialog = w.dialog()) answer(dialog);
  EXPECT_TRUE(waitUntil([&] { return saving.done(); }));
  return saving.done() ? saving.value() : std::nullopt;
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

struct QmlFileSaverTest : ::testing::Test {
  void SetUp() override {
    S::load(QStringLiteral("ru"));
    ASSERT_TRUE(w.window);
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("reports"));
    for (const char* name : {"old.png", "notes.txt"}) {
      QFile file(dir.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("old");
    }
  }
  // Shows `root` and waits for its rows.
  void startAtRoot(QObject* dialog) {
    dialog->setProperty("folder", QUrl::fromLocalFile(root.path()));
    ASSERT_TRUE(waitUntil([&] {
      return w.item("folder_reports") && w.item("file_old.png") &&
             test::inPlace(w.item("fileSaverList"));
    }));
  }
  // Types over what the field has selected, as a person would.
  void type(const QString& text) {
    test::typeAsAPerson(w.window, text);
  }
  QString path(const QString& name) const { return QDir(root.path()).filePath(name); }

  SaverWindow w;
  QTemporaryDir root;
};

// The name is typed over with its extension kept, a folder opens by a tap, files of other kinds
// are not offered, and the bytes land in the folder looked at.
TEST_F(QmlFileSaverTest, WritesTheBytesUnderTheTypedNameInTheFolderLookedAt) {
  EXPECT_EQ(save(w,
                 [&](QObject* dialog) {
                   ASSERT_NO_FATAL_FAILURE(startAtRoot(dialog));
                   EXPECT_EQ(w.text("dialogTitle"), "Сохранить штрих-код как PNG");
                   EXPECT_EQ(w.text("fileSaverName"), "Ann_barcode_1.png");
                   EXPECT_EQ(w.item("file_notes.txt"), nullptr) << "only the kind being saved";
                   EXPECT_EQ(w.text("fileSaverPath"), root.path());
                   // The customer card gives the title in the language of the moment.
                   w.shootInEveryLanguage(QStringLiteral("file_saver_"), [&] {
                     dialog->setProperty("title", S::current().saveBarcodeAsPng());
                   });
                   w.click("folder_reports");
                   ASSERT_TRUE(waitUntil([&] { return w.item("fileSaverEmpty"); }));
                   EXPECT_EQ(w.text("fileSaverPath"), path("reports"));
                   type("card");
                   EXPECT_EQ(w.text("fileSaverName"), "card.png");
                   w.click("fileSaverSave");
                 }),
            path("reports/card.png"));
  EXPECT_EQ(contents(path("reports/card.png")), kBytes);

  SCOPED_TRACE("the extension is added to a name without it");
  EXPECT_EQ(save(w,
                 [&](QObject* dialog) {
                   ASSERT_NO_FATAL_FAILURE(startAtRoot(dialog));
                   QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
                   type("plain");
                   QTest::keyClick(w.window, Qt::Key_Return);
                 }),
            path("plain.png"));
  EXPECT_EQ(contents(path("plain.png")), kBytes);
}

// A file that is there is replaced only when the user says so; a name no file can have is
// refused in the user's language and the dialog stays.
TEST_F(QmlFileSaverTest, AsksBeforeReplacingAndRefusesANameNoFileCanHave) {
  EXPECT_EQ(save(w,
                 [&](QObject* dialog) {
                   ASSERT_NO_FATAL_FAILURE(startAtRoot(dialog));
                   QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
                   type("a/b");
                   w.click("fileSaverSave");
                   ASSERT_TRUE(waitUntil([&] {
                     return w.item("fileSaverName") &&
                            w.item("fileSaverName")
                                    ->property("errorText")
                                    .toString() == S::current().fileNameNotUsable();
                   }));

                   w.click("file_old.png");
                   EXPECT_EQ(w.text("fileSaverName"), "old.png");
                   w.click("fileSaverSave");
                   ASSERT_TRUE(waitUntil([&] { return w.item("fileSaverReplace"); }));
                   EXPECT_EQ(w.item("fileSaverReplace")->property("title").toString(),
                             S::current().fileAlreadyExists(QStringLiteral("old.png")));
                   w.click("fileSaverReplaceNo");
                   ASSERT_TRUE(waitUntil([&] { return !w.item("fileSaverReplace"); }));
                   EXPECT_EQ(contents(path("old.png")), "old") << "kept until the user says";
                   ASSERT_NE(w.dialog(), nullptr) << "the dialog stays to pick another name";

                   w.click("fileSaverSave");
                   w.click("fileSaverReplaceYes");
                 }),
            path("old.png"));
  EXPECT_EQ(contents(path("old.png")), kBytes);
}

// Up works from the folder the dialog opens in, and a folder typed as a path is where the file
// goes; a path with no folder is refused in the user's language.
TEST_F(QmlFileSaverTest, GoesUpFromWhereItOpensAndSavesInAFolderTypedAsAPath) {
  EXPECT_EQ(save(w,
                 [&](QObject* dialog) {
                   const QString start = QDir(dialog->property("folder").toUrl().toLocalFile())
                                             .absolutePath();
                   ASSERT_TRUE(waitUntil([&] { return w.text("fileSaverPath") == start; }));
                   w.click("fileSaverUp");
                   QDir above(start);
                   ASSERT_TRUE(above.cdUp());
                   ASSERT_TRUE(
                       waitUntil([&] { return w.text("fileSaverPath") == above.absolutePath(); }));

                   QQuickItem* field = w.item(QStringLiteral("fileSaverPath"));
                   const auto typePath = [&](const QString& typed) {
                     field->forceActiveFocus();
                     QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
                     type(typed);
                     QTest::keyClick(w.window, Qt::Key_Return);
                   };
                   typePath(path("nowhere"));
                   EXPECT_EQ(field->property("errorText").toString(),
                             S::current().noFolderAtPath(path("nowhere")));
                   ASSERT_NE(w.dialog(), nullptr) << "Enter in the path saves nothing";
                   typePath(path("reports"));
                   ASSERT_TRUE(waitUntil([&] { return w.text("fileSaverPath") == path("reports"); }));
                   EXPECT_EQ(field->property("errorText").toString(), "");
                   w.click("fileSaverSave");
                 }),
            path("reports/Ann_barcode_1.png"));
  EXPECT_EQ(contents(path("reports/Ann_barcode_1.png")), kBytes);
}

TEST_F(QmlFileSaverTest, CancelEscapeOrAClosedWindowSaveNothing) {
  SCOPED_TRACE("cancel");
  EXPECT_EQ(save(w, [&](QObject*) { w.click("fileSaverCancel"); }), std::nullopt);
  SCOPED_TRACE("escape");
  EXPECT_EQ(save(w,
                 [&](QObject*) {
                   ASSERT_TRUE(waitUntil([&] { return w.item("fileSaverSave"); }));
                   QTest::keyClick(w.window, Qt::Key_Escape);
                 }),
            std::nullopt);
  SCOPED_TRACE("window closed");
  EXPECT_EQ(save(w, [&](QObject*) { w.engine.reset(); }), std::nullopt);
  EXPECT_EQ(QDir(root.path()).entryList(QDir::Files).size(), 2) << "nothing written";
}

TEST(QmlFileSaver, RaisesWithoutAWindow) {
  QmlFileSaver saver;
  EXPECT_THROW(test::await(saver.saveFile("t", "a.png", {}, kBytes)), std::runtime_error);
}

}  // namespace
