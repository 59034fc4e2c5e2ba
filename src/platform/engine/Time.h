#pragma once
// Game time. deltaTime is the scaled length of the current frame; inside the
// fixed steps it reads as the fixed step instead.

namespace engine {

struct Time {
  float deltaTime = 0.f;
  float unscaledDeltaTime = 0.f;
  float fixedDeltaTime = 1.f / 50.f;
  float timeScale = 1.f;
  double time = 0.0;                // scaled game seconds since the world started
  double timeSinceLevelLoad = 0.0;  // scaled game seconds since the scene finished loading
  long long frameCount = 0;
  // Fraction of a fixed step between the last physics step and this frame,
  // for interpolating rendered transforms.
  float fixedAlpha = 0.f;
  bool inFixedStep = false;
};

}  // namespace engine
