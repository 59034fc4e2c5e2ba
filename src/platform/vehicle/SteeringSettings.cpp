/*
 * Holds the one settings object, built on first use.
 */
#include "platform/vehicle/SteeringSettings.h"

namespace vehicle {

SteeringSettings& SteeringSettings::shared() {
  static SteeringSettings settings;
  return settings;
}

}  // namespace vehicle
