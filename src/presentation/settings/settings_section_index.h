#pragma once
// The settings section selected last, for the whole process and in memory only: the wide
// settings screen, the narrow menu, the section pages and the staff shifts agree on it, and a
// reopened settings screen shows it again.

#include <QObject>
#include <functional>
#include <vector>

namespace kelvu {

class SettingsSectionIndex : public QObject {
  Q_OBJECT
  Q_PROPERTY(int selectedSectionIndex READ selectedSectionIndex WRITE setSelectedSectionIndex NOTIFY
                 selectedSectionIndexChanged)
 public:
  using Listener = std::function<void(int index)>;

  static SettingsSectionIndex& instance();

  int selectedSectionIndex() const { return m_index; }
  // Stores the index, then tells every listener in the order they were added, then QML.
  Q_INVOKABLE void setSelectedSectionIndex(int index);

  // Returns the id that removes the listener again.
  int addListener(Listener listener);
  void removeListener(int id);

 signals:
  // Sent on every setting, also of the index already held: a page that shows another section
  // takes it.
  void selectedSectionIndexChanged(int index);

 private:
  using QObject::QObject;
  // The terminal information, which every staff member may open.
  int m_index = 0;
  int m_nextId = 1;
  std::vector<std::pair<int, Listener>> m_listeners;
};

}  // namespace kelvu
