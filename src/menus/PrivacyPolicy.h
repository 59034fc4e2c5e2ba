#pragma once
// The privacy consent panel: shown at every start of its scene until the
// player accepts; `Later` closes it for this visit only.

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

class PrivacyPolicy : public engine::Behaviour {
 public:
  engine::Ref<engine::Object> policyPanel;
  static constexpr std::string_view isPolicy = "POLICY";

  void start() override;

  static int GetPolicyValue();
  static void SetPolicyValue(int value);

  void Accept();
  void Later();
  void PrivacyPolicyRedirection();
};
