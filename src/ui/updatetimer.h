// CUpdateTimer: the timer of the update cycle, a seam so that tests fire ticks themselves instead
// of waiting. The window owns one (CQtUpdateTimer unless a test hands it another) and gives it the
// function to call on every tick. UI thread only.
#pragma once

#include <functional>
#include <memory>

class QTimer;

class CUpdateTimer {
 public:
  virtual ~CUpdateTimer() = default;
  // The function called on every tick; set once by the owner before Start.
  void SetOnTick(std::function<void()> onTick) { m_onTick = std::move(onTick); }
  // Arms the timer with a period in milliseconds (re-arming replaces the period); Stop disarms.
  virtual void Start(int nPeriodMs) = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
  // The period last armed, in milliseconds.
  virtual int Period() const = 0;

 protected:
  void Tick() {
    if (m_onTick) m_onTick();
  }

 private:
  std::function<void()> m_onTick;
};

// The program's timer: a repeating QTimer, coarse, since the period is minutes. Each tick is
// delivered from the event loop, never inside the timer's own event.
class CQtUpdateTimer : public CUpdateTimer {
 public:
  CQtUpdateTimer();
  ~CQtUpdateTimer() override;
  void Start(int nPeriodMs) override;
  void Stop() override;
  bool IsActive() const override;
  int Period() const override;

 private:
  std::unique_ptr<QTimer> m_pTimer;
};
