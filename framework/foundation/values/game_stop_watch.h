#pragma once
// A stopwatch of the engine's scaled game time: it stands still while the time scale is 0.
namespace Kelm::Framework::Timers {

class GameStopWatch {
  public:
    // Seconds measured: the current run plus the time accumulated before it.
    float ElapsedTime() const;
    bool IsRunning() const { return m_IsRunning; }
    // Starts a new measurement from 0, running.
    void Restart();
    // Starts running again, keeping the accumulated time; nothing when running.
    void Resume();
    // Stops, keeping the time measured so far; nothing when stopped.
    void Pause();

    float m_StartTime = 0;    // game time at which the current run began
    float m_ElapsedTime = 0;  // seconds accumulated before the current run
    bool m_IsRunning = false;
};

}  // namespace Kelm::Framework::Timers
