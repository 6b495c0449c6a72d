// What a bullet strikes: the handlers of its probe `mm`.
#pragma once

#include "runtime/symbol.h"

namespace enemies {

// On load the probe makes its strike sound; each frame, in a live bullet, it
// tests the hit list in order and spends the bullet on the first hit.
rt::Handlers probeHandlers();

}  // namespace enemies
