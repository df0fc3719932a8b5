// Rigidbody2D is implemented next to the world that simulates it, in physics_2d.cpp: its state
// is mostly the simulated body's.
#include "engine/physics/rigidbody_2d.h"
