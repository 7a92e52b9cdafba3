/*
 * Builds the text of the cashier list, then writes it into a folder the user picks. Creating the
 * list moves the state from loading to success or failure, and only a success state that is not
 * yet saved can go on to the save step. The save keeps the text it started with, marks the list as
 * saved once the file is written, and stores the "passcodeSaved" flag last. The saving flag lives
 * outside the state and has a signal of its own. Both handlers wait on other objects, so they work
 * on local copies of the shared pointers.
 */
#include "application/sync_success_page_bloc/sync_success_page_bloc.h"

#include <QPointer>

#include "core/error_text.h"
#include "core/folder_picker.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "core/utils/saved_file.h"
#include "domain/staff/i_staff_local_repository.h"
#include "generated/messages.h"
#include "infrastructure/staff/cashier_list_file.h"

namespace kelvu {

// The header declares this instantiation extern, so files that include it do not generate the
// template's code themselves; this definition supplies it.
template class Bloc<SyncSuccessPageEvent, SyncSuccessPageState>;

namespace st = sync_success_page_state;

namespace {
const QString kSyncSuccessPageBlocSource = QStringLiteral("SyncSuccessPageBloc");
}

QString st::CreatingStaffListSuccess::toString() const {
  return ValueTextBuilder("SyncSuccessPageState.creatingStaffListSuccess")
      .field("stringBuffer", QStringLiteral("<%1 chars>").arg(stringBuffer.size()))
      .field("isFileSaved", isFileSaved)
      .field("isSessionStarted", isSessionStarted)
      .str();
}

SyncSuccessPageBloc::SyncSuccessPageBloc(std::shared_ptr<IStaffLocalRepository> staff,
                                         std::shared_ptr<StorageHelper> settings,
                                         std::shared_ptr<FolderPicker> picker, Notice notice)
    : Bloc(st::Initial{}),
      m_staff(std::move(staff)),
      m_settings(std::move(settings)),
      m_picker(std::move(picker)),
      m_notice(std::move(notice)) {
  on<sync_success_page_event::CreateStaffPinCodeList>(&SyncSuccessPageBloc::onCreate);
  // One folder picker at a time: a second press while one is open is ignored.
  on<sync_success_page_event::FileSaved>(&SyncSuccessPageBloc::onFileSaved, EventMode::Droppable);
}

QString SyncSuccessPageBloc::status() const {
  // Indexed by the position of the alternative in SyncSuccessPageState, so the order here must
  // follow the variant: CreatingStaffListSuccess is alternative 2 and reads as "success". A new
  // alternative needs an entry at the same position.
  static const char* names[] = {"initial", "creatingStaffList", "success", "failed"};
  return QString::fromLatin1(names[state().index()]);
}

bool SyncSuccessPageBloc::isFileSaved() const {
  const auto* s = std::get_if<st::CreatingStaffListSuccess>(&state());
  return s && s->isFileSaved;
}

bool SyncSuccessPageBloc::isSessionStarted() const {
  const auto* s = std::get_if<st::CreatingStaffListSuccess>(&state());
  return s && s->isSessionStarted;
}

QString SyncSuccessPageBloc::errorMessage() const {
  const auto* s = std::get_if<st::CreatingStaffListFailed>(&state());
  return s ? s->errorMessage : QString();
}

void SyncSuccessPageBloc::setSaving(bool saving) {
  // The signal goes out on a real change only, so bindings are not run again for the same value.
  if (m_saving == saving) return;
  m_saving = saving;
  emit savingChanged();
}

QCoro::Task<> SyncSuccessPageBloc::onCreate(sync_success_page_event::CreateStaffPinCodeList,
                                            Emit emitter) {
  emitter(st::CreatingStaffList{});
  auto staff = m_staff;
  auto settings = m_settings;
  try {
    const QString text = CashierListFile::text(co_await staff->getStaffMembers());
    bool sessionStarted = false;
    // A stored "42" is parsed to 42 and looked up. A missing text, one that is not a number, or an
    // id without a staff member leaves sessionStarted false, and the list is still shown.
    if (const auto stored = co_await settings->getSecureString(StorageKeys::sessionUserId)) {
      bool parsed = false;
      const qint64 id = stored->toLongLong(&parsed);
      if (parsed) sessionStarted = (co_await staff->getStaffMember(id)).has_value();
    }
    // A freshly built list starts as unsaved, so building it again opens the way for another save.
    emitter(st::CreatingStaffListSuccess{text, false, sessionStarted});
  } catch (...) {
    emitter(st::CreatingStaffListFailed{errorText(std::current_exception())});
  }
}

QCoro::Task<> SyncSuccessPageBloc::onFileSaved(sync_success_page_event::FileSaved, Emit emitter) {
  // This local copy owns the list that `current` points into, so the pointer does not depend on
  // the bloc's state staying unchanged.
  const SyncSuccessPageState before = emitter.state();
  const auto* current = std::get_if<st::CreatingStaffListSuccess>(&before);
  if (!current || current->isFileSaved) co_return;
  st::CreatingStaffListSuccess list = *current;
  auto picker = m_picker;
  auto settings = m_settings;
  // The bloc may be deleted while the picker is open. The guarded pointer turns null then, and it
  // is checked before members are touched after the wait.
  QPointer<SyncSuccessPageBloc> self(this);
  setSaving(true);
  try {
    const auto folder = co_await picker->pickFolder();
    if (!folder) {
      devLog(QStringLiteral("User canceled the picker"), kSyncSuccessPageBlocSource);
      // This path returns early and does not reach the reset at the end, so it clears the flag
      // itself. The state stays unsaved and the user can press again.
      if (self) setSaving(false);
      co_return;
    }
    const QString saved = CashierListFile::write(*folder, list.stringBuffer);
    list.isFileSaved = true;
    emitter(list);
    // The test of `self` comes first because m_notice is a member and must not be read once the
    // bloc is gone.
    if (self && m_notice && !emitter.isDone()) m_notice(false, savedFileNotice(saved));
    if (!co_await settings->setBool(StorageKeys::passcodeSaved))
      devLogError(QStringLiteral("\"passcodeSaved\" was not stored"), kSyncSuccessPageBlocSource);
  } catch (...) {
    const QString error = errorText(std::current_exception());
    devLogError(QStringLiteral("Error while saving file: ") + error, kSyncSuccessPageBlocSource);
    // Unlike a cancelled picker, a failed write is shown: the list is not where the user
    // thinks it is.
    if (self && m_notice && !emitter.isDone())
      m_notice(true, fileNotSavedNotice(std::current_exception()));
  }
  // Reached after a completed save and after a caught failure alike, so the saving flag does not
  // stay set.
  if (self) setSaving(false);
}

}  // namespace kelvu

#include "moc_sync_success_page_bloc.cpp"
