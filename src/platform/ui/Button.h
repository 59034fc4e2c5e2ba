#pragma once
// A pressable control. A player's press on it starts a hold (several fingers
// may hold several buttons at once: gas and steering); releasing over it is
// a click, which runs "onClick". A button that is not interactable refuses
// touches and draws dimmed, with its children; runClickHandlers() runs the
// handlers whatever the flag says, for code and scripts.
//
// The driving controls read the hold: isHeld(), heldSince(), and the
// pressed/released edges of the current frame.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"  // Fields.h needs Object complete
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class AudioClip;

class Button : public Component {
 public:
  // How a dimmed button and a pressed one tint themselves and their children.
  static constexpr glm::vec4 kDisabledTint{0.5f, 0.5f, 0.5f, 0.7f};
  static constexpr glm::vec4 kPressedTint{0.86f, 0.86f, 0.86f, 1.f};
  // The pressed look shrinks the button (and children) to this size.
  static constexpr float kPressedScale = 0.94f;

  bool interactable() const { return m_interactable; }
  // Making it not interactable ends every hold, with no click.
  void setInteractable(bool interactable);
  UiEvent& onClick() { return m_onClick; }
  const UiEvent& onClick() const { return m_onClick; }
  void runClickHandlers();

  bool isHeld() const { return !m_holders.empty(); }
  // Game time at which the current hold began.
  double heldSince() const { return m_heldSince; }
  bool pressedThisFrame() const;
  bool releasedThisFrame() const;
  // 0 at rest .. 1 fully pressed, eased, for the pressed look.
  float pressAmount() const { return m_press; }
  glm::vec4 tint() const;

  // --- routing, from the UI system ---
  // False when the button refuses the press (not interactable, disabled).
  bool pointerDown(int pointerId);
  // Ends that pointer's hold; a click when it was released over the button.
  void pointerUp(int pointerId, bool overButton);
  void pointerCancel(int pointerId);
  void animate(float unscaledDeltaTime);

  void onDisable() override;

  static void describe(TypeBuilder<Button>& t);

 private:
  void dropHolds();

  bool m_interactable = true;
  UiEvent m_onClick;
  std::shared_ptr<AudioClip> m_clickSound;
  std::vector<int> m_holders;
  double m_heldSince = 0.0;
  long long m_pressFrame = -1;
  long long m_releaseFrame = -1;
  float m_press = 0.f;
};

}  // namespace engine
