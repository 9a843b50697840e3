// CPassGate: keeps update passes from running inside one another. The window serves its event
// loop while a pass runs on its thread, and a pass's message box runs its own, so both still
// deliver the update timer; a tick that falls due then is remembered
// and one pass runs after the current one ends, however many ticks were missed meanwhile. Plain
// value owned by the window; UI thread only.
#pragma once

class CPassGate {
 public:
  // A tick of the update timer: true when a pass may start now; false during a pass, when the
  // tick is remembered instead.
  bool Tick() {
    if (!m_bInPass) return true;
    m_bTickPending = true;
    return false;
  }
  // REQUIRES: !InPass()
  void BeginPass() {
    m_bInPass = true;
    m_bTickPending = false;
  }
  // Ends the pass; true when a tick fell due during it, so one more pass is to run now.
  bool EndPass() {
    m_bInPass = false;
    bool bAgain = m_bTickPending;
    m_bTickPending = false;
    return bAgain;
  }
  // Stop: a remembered tick is forgotten.
  void Forget() { m_bTickPending = false; }
  bool InPass() const { return m_bInPass; }

 private:
  bool m_bInPass = false;
  bool m_bTickPending = false;
};
