#pragma once
// A plain themed window for a dialog that opens on its own (the folder picker, the save-file
// dialog): finds the dialog's items on the window's overlay and clicks them once they are in
// place.

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <functional>
#include <memory>

namespace kelvu::test {

struct BareDialogWindow {
  BareDialogWindow();
  // The shown item of that name, the dialog's included (it lies on the window's overlay).
  QQuickItem* item(const QString& name) const;
  // Once the dialog has stopped moving in.
  void click(const QString& name) const;
  QString text(const QString& name) const;
  // Pictures of the window as "<prefix><language>_…": in Russian, or in every language when every
  // picture is taken; afterwards the window is Russian and 800x600 again. `inLanguage` runs
  // after each change of language, for texts the caller gave the dialog when it opened.
  void shootInEveryLanguage(const QString& prefix, const std::function<void()>& inLanguage = {});

  std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
  QQuickWindow* window = nullptr;
};

}  // namespace kelvu::test
