#pragma once
// The cashier list after a first download: the text of "cashiers_list.txt" with every staff
// member's PIN, built once, and saved into a folder the administrator picks. Saving it once
// sets "passcodeSaved", after which the start-up no longer asks for it.

#include <QString>
#include <functional>
#include <memory>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"

namespace kelvu {

class FolderPicker;
class IStaffLocalRepository;
class StorageHelper;

namespace sync_success_page_event {
struct CreateStaffPinCodeList {
  bool operator==(const CreateStaffPinCodeList&) const = default;
  KELVU_VALUE_TEXT("SyncSuccessPageEvent.createStaffPinCodeList")
};
struct FileSaved {
  bool operator==(const FileSaved&) const = default;
  KELVU_VALUE_TEXT("SyncSuccessPageEvent.fileSaved")
};
}  // namespace sync_success_page_event
using SyncSuccessPageEvent = std::variant<sync_success_page_event::CreateStaffPinCodeList,
                                          sync_success_page_event::FileSaved>;

namespace sync_success_page_state {
struct Initial {
  bool operator==(const Initial&) const = default;
  KELVU_VALUE_TEXT("SyncSuccessPageState.initial")
};
struct CreatingStaffList {
  bool operator==(const CreatingStaffList&) const = default;
  KELVU_VALUE_TEXT("SyncSuccessPageState.creatingStaffList")
};
struct CreatingStaffListSuccess {
  // The whole file, PINs included: its text form gives only its length.
  QString stringBuffer;
  bool isFileSaved = false;
  // A session cashier is stored and still exists.
  bool isSessionStarted = false;
  bool operator==(const CreatingStaffListSuccess&) const = default;
  QString toString() const;
};
struct CreatingStaffListFailed {
  QString errorMessage;
  bool operator==(const CreatingStaffListFailed&) const = default;
  KELVU_VALUE_TEXT("SyncSuccessPageState.creatingStaffListFailed", errorMessage)
};
}  // namespace sync_success_page_state
using SyncSuccessPageState =
    std::variant<sync_success_page_state::Initial, sync_success_page_state::CreatingStaffList,
                 sync_success_page_state::CreatingStaffListSuccess,
                 sync_success_page_state::CreatingStaffListFailed>;

extern template class Bloc<SyncSuccessPageEvent, SyncSuccessPageState>;
class SyncSuccessPageBloc : public Bloc<SyncSuccessPageEvent, SyncSuccessPageState> {
  Q_OBJECT
  // "initial", "creatingStaffList", "success" or "failed".
  Q_PROPERTY(QString status READ status NOTIFY stateChanged)
  Q_PROPERTY(bool isFileSaved READ isFileSaved NOTIFY stateChanged)
  Q_PROPERTY(bool isSessionStarted READ isSessionStarted NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  // The folder picker is open or the file is being written.
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY savingChanged)
 public:
  // Told the user-facing text of a save: where the list went, or why it is not there (an
  // error; the state stays unsaved, so the user can try again).
  using Notice = std::function<void(bool error, const QString& message)>;

  SyncSuccessPageBloc(std::shared_ptr<IStaffLocalRepository> staff,
                      std::shared_ptr<StorageHelper> settings, std::shared_ptr<FolderPicker> picker,
                      Notice notice = {});

  QString status() const;
  bool isFileSaved() const;
  bool isSessionStarted() const;
  QString errorMessage() const;
  bool isSaving() const { return m_saving; }

  Q_INVOKABLE void createStaffPinCodeList() {
    add(sync_success_page_event::CreateStaffPinCodeList{});
  }
  Q_INVOKABLE void fileSaved() { add(sync_success_page_event::FileSaved{}); }

 signals:
  void savingChanged();

 private:
  QCoro::Task<> onCreate(sync_success_page_event::CreateStaffPinCodeList e, Emit emitter);
  QCoro::Task<> onFileSaved(sync_success_page_event::FileSaved e, Emit emitter);
  void setSaving(bool saving);

  std::shared_ptr<IStaffLocalRepository> m_staff;
  std::shared_ptr<StorageHelper> m_settings;
  std::shared_ptr<FolderPicker> m_picker;
  Notice m_notice;
  bool m_saving = false;
};

}  // namespace kelvu
