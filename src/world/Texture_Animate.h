#pragma once
// A flipbook on a private copy of the object's material: a step routine
// shows the cells of the main texture ("_MainTex") one after the other, left
// to right from the top row, 1 / FramesPerSecond seconds each, once or round
// and round (RunOnce). A routine starts each time the component is enabled;
// the first enable comes before the copy is made, so its first cell lands on
// the material as loaded and the copy starts from there. Disabling only the
// component does not stop a running routine; deactivating the object does.
// Grid sizes and the rate must be above 0 (a load error otherwise).

#include <memory>

#include "platform/engine/CheckedFields.h"
#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "world/WorldFields.h"

class Texture_Animate : public engine::Behaviour {
 public:
  world::PositiveInt Columns{5};
  world::PositiveInt Rows{5};
  engine::PositiveFloat FramesPerSecond{10.f};
  bool RunOnce = true;
  std::shared_ptr<engine::Material> materialCopy;

  // The length of one pass through the sheet, seconds.
  float RunTimeInSeconds() const;
  engine::Routine UpdateTiling();

  void start() override;
  void onEnable() override;
};
