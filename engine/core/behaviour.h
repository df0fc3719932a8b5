#pragma once
// A component with an enabled switch, the engine's lifecycle callbacks and routines.
//
// Callbacks (protected, no-ops by default): Awake once when the object is first active; OnEnable
// each time it becomes active and enabled; Start once before its first frame update; Update,
// LateUpdate and FixedUpdate while active and enabled; OnDisable when it stops being active and
// enabled; OnDestroy when it is destroyed (it is still alive then). An exception escaping a
// callback is logged at error level and the frame goes on.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/rc.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;
struct Collision;
class Collider2D;
struct Collision2D;
namespace detail {
class Physics2DWorld;  // sends the 2D physics notices
struct Physics3DDispatch;
}  // namespace detail

class Behaviour : public Component {
  public:
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Starts a routine hosted by this behaviour: its first segment runs inside this call. On an
    // inactive object it logs an error, runs nothing and returns a handle that is not running.
    RoutineHandle StartRoutine(Routine routine);
    // Stops the routine of the handle (also from inside it: it ends at its next wait).
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

  protected:
    Behaviour() = default;
    // Copies the authored enabled switch; run-time state (callbacks run, routines) starts fresh.
    Behaviour(const Behaviour& other) : Component(other), m_Enabled(other.m_Enabled) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics notices, derived after each physics step and sent to the behaviours of both
    // objects (the 3D forms from the 3D physics, the 2D forms from the 2D physics).
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    friend class detail::Physics2DWorld;

  private:
    friend class detail::World;
    friend struct detail::Physics3DDispatch;
    friend RoutineHandle StartRoutineOn(Behaviour* host, Routine routine);

    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Live = false;  // OnEnable ran and OnDisable has not: active and enabled for the engine
    bool m_Started = false;
    std::uint64_t m_Serial = 0;  // creation order, for the order of the starts
    std::vector<Rc<detail::RoutineState>> m_Routines;
};

}  // namespace engine
