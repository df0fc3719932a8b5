#pragma once
// Data assets receive no per-object callbacks; a proxy scene object forwards its own to them.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"

namespace Kelm::Framework::Singletons {

class IBehaviour {
  public:
    virtual ~IBehaviour() = default;
    virtual void BehaviourAwake() = 0;
    virtual void BehaviourStart() = 0;
    virtual void BehaviourUpdate() = 0;
    virtual void BehaviourFixedUpdate() = 0;
};

// Forwards creation, start, each frame and each physics step to its parent, when it has one.
class BehaviourProxy : public engine::Behaviour {
  public:
    // The receiver of the callbacks, or null. A receiver that is an engine object is held with a
    // liveness handle: once it is destroyed the proxy forwards nothing.
    IBehaviour* Parent() const;
    void SetParent(IBehaviour* parent);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    // Run-time only: a copy of the proxy starts without a parent.
    engine::Transient<IBehaviour*> m_Parent;
    engine::Transient<engine::Ref<engine::Object>> m_ParentObject;
    engine::Transient<bool> m_ParentIsObject;
};

}  // namespace Kelm::Framework::Singletons
