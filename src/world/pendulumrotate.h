#pragma once
// Has no steps: an object carrying it stays as the scene put it. (The
// swinging sign swings by its Animator.)

#include "platform/engine/Component.h"

class pendulumrotate : public engine::Behaviour {};
