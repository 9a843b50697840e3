#include "ui/updatetimer.h"

#include <QTimer>

CQtUpdateTimer::CQtUpdateTimer() : m_pTimer(std::make_unique<QTimer>()) {
  m_pTimer->setTimerType(Qt::CoarseTimer);
  // Queued: Qt does not fire a timer again while its own timeout runs, and a tick may end in a
  // modal box (a failed pass) that waits for an operator who is not there; run from the event
  // loop instead, the tick leaves the timer free to fire again and close that box. A tick queued
  // before Stop is dropped.
  QObject::connect(
      m_pTimer.get(), &QTimer::timeout, m_pTimer.get(),
      [this] {
        if (m_pTimer->isActive()) Tick();
      },
      Qt::QueuedConnection);
}

CQtUpdateTimer::~CQtUpdateTimer() = default;

void CQtUpdateTimer::Start(int nPeriodMs) { m_pTimer->start(nPeriodMs); }
void CQtUpdateTimer::Stop() { m_pTimer->stop(); }
bool CQtUpdateTimer::IsActive() const { return m_pTimer->isActive(); }
int CQtUpdateTimer::Period() const { return m_pTimer->interval(); }
