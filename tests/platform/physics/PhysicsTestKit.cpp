/*
 * Registers the probe under the type name used in scene text.
 */
#include "PhysicsTestKit.h"

ENGINE_COMPONENT(physicstest::Probe, "TestPhysicsProbe", nullptr)
