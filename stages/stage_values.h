// The values every stage frame starts with: frog counts, ammunition, bullet
// speed and the motion globals of its frogs and carriers.
#pragma once

#include "runtime/clip.h"

namespace stages {

// Writes the start values of the stage on that frame into the main
// timeline; values the stage leaves alone keep what they had. Does nothing
// on other frames.
void applyStartValues(const rt::Ref& root, int frame);

}  // namespace stages
