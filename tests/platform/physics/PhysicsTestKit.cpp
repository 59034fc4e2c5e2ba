/*
 * Ties the probe behaviour to the type name in the scenes' JSON.
 */
#include "PhysicsTestKit.h"

#include "TestComponents.h"

TEST_COMPONENT(physicstest::Probe, "TestPhysicsProbe", nullptr)
