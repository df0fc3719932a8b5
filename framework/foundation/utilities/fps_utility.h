#pragma once
// Asks the engine for the authored frame rate when its scene starts. Outside every namespace,
// as authored scenes refer to it.
#include "engine/core/behaviour.h"

class FPSUtility : public engine::Behaviour {
  public:
    int _targetFrameRate = 0;

  protected:
    void Start() override;
};
