/*
 * Holds the selected settings section for the whole process and announces each selection, first to
 * C++ listeners in the order they were added, then by signal. Setting the same index again
 * announces it again.
 */
#include "presentation/settings/settings_section_index.h"

namespace kelvu {

SettingsSectionIndex& SettingsSectionIndex::instance() {
  static auto* held = new SettingsSectionIndex;
  return *held;
}

void SettingsSectionIndex::setSelectedSectionIndex(int index) {
  m_index = index;
  // A copy: a listener may remove itself.
  const auto listeners = m_listeners;
  for (const auto& [id, listener] : listeners) listener(index);
  emit selectedSectionIndexChanged(index);
}

int SettingsSectionIndex::addListener(Listener listener) {
  const int id = m_nextId++;
  m_listeners.emplace_back(id, std::move(listener));
  return id;
}

// Ids are not reused, so removing twice does nothing.
void SettingsSectionIndex::removeListener(int id) {
  for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
    if (it->first == id) {
      m_listeners.erase(it);
      return;
    }
}

}  // namespace kelvu

#include "moc_settings_section_index.cpp"
