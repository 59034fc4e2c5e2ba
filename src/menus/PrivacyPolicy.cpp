/*
 * Shows or hides the consent panel by one stored integer, where 0 or no entry means not accepted
 * yet. start() reads it, Accept() writes 1, which keeps the panel closed at later starts, and
 * Later() leaves it alone.
 */
#include "menus/PrivacyPolicy.h"

#include "menus/MenuTypes.h"
#include "menus/OutboundLinks.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "state/Keys.h"

// Stops the build if this key and the shared key list drift apart, which would split the consent
// over two names.
static_assert(PrivacyPolicy::isPolicy == keys::POLICY);

// Sets the panel either way, so any non-zero value hides one the scene left active.
void PrivacyPolicy::start() { policyPanel->setActive(GetPolicyValue() == 0); }

int PrivacyPolicy::GetPolicyValue() { return engine::Prefs::getInt(isPolicy, 0); }

void PrivacyPolicy::SetPolicyValue(int value) { engine::Prefs::setInt(isPolicy, value); }

void PrivacyPolicy::Accept() {
  policyPanel->setActive(false);
  SetPolicyValue(1);
}

// Nothing is stored: the panel shows again at the next start of the scene.
void PrivacyPolicy::Later() { policyPanel->setActive(false); }

void PrivacyPolicy::PrivacyPolicyRedirection() { OutboundLinks::openSetting(OutboundLinks::kPrivacyPolicy); }

namespace {
void describe(engine::TypeBuilder<PrivacyPolicy>& t) {
  t.field("policyPanel", &PrivacyPolicy::policyPanel);
  t.method("Accept", &PrivacyPolicy::Accept);
  t.method("Later", &PrivacyPolicy::Later);
  t.method("PrivacyPolicyRedirection", &PrivacyPolicy::PrivacyPolicyRedirection);
}
}  // namespace
void registerPrivacyPolicy(engine::TypeRegistry& registry) {
  engine::registerComponent<PrivacyPolicy>(registry, "PrivacyPolicy", describe);
}
