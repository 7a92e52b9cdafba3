#pragma once
// Where a scanner's code goes (the codes come from KeyGate, whose keys reached no control). A
// place says what it does with a scan where it is declared, in QML:
//
//   ScanTarget.onScanned: (code, text) => ...        it takes the codes scanned inside it
//   ScanTarget.refusal: S.scanIgnoredWhileLocked     it refuses them, with these words
//
// One rule finds the place, from where the keyboard focus is: the focused item, and then each
// item that holds it, up to the window; the first that declares a target decides. Before one is
// found, a dialog, drawer, menu or drop-down list (a popup), or a question laid over a part of a
// screen (ModalLayer), refuses the code: it belongs to what the window asks now, not to the
// screen beneath. While a screen cover is up (the passcode lock), the cover decides wherever the
// focus is; while a modal dialog is open and the focus stayed outside every popup, the dialog;
// while no control has the focus, the shown place on top that declares a target. A target on a
// screen hidden beneath another (the sales screen under the settings) takes nothing, and where
// no place takes codes the scan is refused as well: every refusal says why in a notice. So the sales screen's cart takes the codes scanned on the sales screen, a search
// by bar code takes them as its search text, and everything else refuses them.
//
// A place may also take the codes a person types quickly and ends with Enter (`typedCodes`),
// which reached their control as typed; those are never refused aloud.

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

class QQuickItem;
class QWindow;

namespace kelvu {

class ScanTarget : public QObject {
  Q_OBJECT
  // Off: the item takes nothing and refuses nothing, as if it declared no target.
  Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY changed)
  // Non-empty: codes scanned here are refused with these words.
  Q_PROPERTY(QString refusal READ refusal WRITE setRefusal NOTIFY changed)
  // Whether the codes a person typed quickly and ended with Enter are taken here too.
  Q_PROPERTY(bool typedCodes READ typedCodes WRITE setTypedCodes NOTIFY changed)
 public:
  explicit ScanTarget(QObject* item);
  ~ScanTarget() override;
  static ScanTarget* qmlAttachedProperties(QObject* object);

  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled);
  QString refusal() const { return m_refusal; }
  void setRefusal(const QString& refusal);
  bool typedCodes() const { return m_typedCodes; }
  void setTypedCodes(bool typedCodes);

  // Hands a scanner's code to its place in `window`, or says why it was refused.
  static void route(QWindow* window, const QString& code);
  // Hands a code a person typed quickly to its place, if that place takes typed codes.
  static void routeTyped(QWindow* window, const QString& code);

 signals:
  void changed();
  // `code` as the scanner's keys read (what the scan state holder takes); `text` as printed.
  void scanned(const QString& code, const QString& text);

 private:
  bool m_enabled = true;
  QString m_refusal;
  bool m_typedCodes = false;
};

}  // namespace kelvu

QML_DECLARE_TYPEINFO(kelvu::ScanTarget, QML_HAS_ATTACHED_PROPERTIES)
