#pragma once
// Rules of the small displays: shortened names, avatar initials and colours, the version line.

#include <QColor>
#include <QObject>
#include <QString>

#include "infrastructure/core/http/api_config.h"

namespace kelvu {

// The first `length` characters followed by "." (also when nothing was cut).
QString limitedText(const QString& text, int length = 10);
// First letters of both names in upper case; "?" when both are empty.
QString avatarInitials(const QString& firstName, const QString& lastName);
// Grey when both names are empty, otherwise a colour picked by the first name's first letter.
QColor avatarColor(const QString& firstName, const QString& lastName);
// "Version: 1.4.2(37)"
QString versionText(const QString& version, const QString& buildNumber);
// A name as a wrapped line shows it: an amount and the short unit after it ("1 л", "500 g",
// "20 шт.") are joined by a no-break space, so that a unit never stands alone on a line.
QString unitsKeptWithTheirAmounts(const QString& text);

// The same rules for QML, with the application's version and build number.
class WidgetText : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString version READ version CONSTANT)
  Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)
 public:
  using QObject::QObject;
  QString version() const;
  QString buildNumber() const;
  Q_INVOKABLE QString limited(const QString& text, int length = 10) const {
    return limitedText(text, length);
  }
  Q_INVOKABLE QString initials(const QString& firstName, const QString& lastName) const {
    return avatarInitials(firstName, lastName);
  }
  Q_INVOKABLE QColor avatarColor(const QString& firstName, const QString& lastName) const {
    return kelvu::avatarColor(firstName, lastName);
  }
  Q_INVOKABLE QString versionLine(const QString& version, const QString& buildNumber) const {
    return versionText(version, buildNumber);
  }
  Q_INVOKABLE QString unbroken(const QString& text) const {
    return unitsKeptWithTheirAmounts(text);
  }
  // A record's picture: a path on the back office's media host becomes its full address.
  Q_INVOKABLE QString mediaUrl(const QString& address) const { return http::mediaUrl(address); }
};

}  // namespace kelvu
