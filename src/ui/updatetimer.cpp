#include "ui/updatetimer.h"

#include <QTimer>

CQtUpdateTimer::CQtUpdateTimer() : m_pTimer(std::make_unique<QTimer>()) {
  m_pTimer->setTimerType(Qt::CoarseTimer);
  QObject::connect(m_pTimer.get(), &QTimer::timeout, [this] { Tick(); });
}

CQtUpdateTimer::~CQtUpdateTimer() = default;

void CQtUpdateTimer::Start(int nPeriodMs) { m_pTimer->start(nPeriodMs); }
void CQtUpdateTimer::Stop() { m_pTimer->stop(); }
bool CQtUpdateTimer::IsActive() const { return m_pTimer->isActive(); }
int CQtUpdateTimer::Period() const { return m_pTimer->interval(); }
