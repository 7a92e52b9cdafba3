#include "core/bloc.h"

namespace kelvu {

BlocBase::~BlocBase() {
  const int left = m_pending.exchange(0);
  for (int i = 0; i < left; ++i) activity::end(activity::Source::StateHolder);
  if (left > 0) activity::noteHolderIdle(this);
}

void BlocBase::workQueued() {
  activity::begin(activity::Source::StateHolder);
  if (m_pending.fetch_add(1, std::memory_order_acq_rel) == 0)
    activity::noteHolderBusy(this);
}

void BlocBase::workDone() {
  if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1) activity::noteHolderIdle(this);
  activity::end(activity::Source::StateHolder);
}

}  // namespace kelvu
