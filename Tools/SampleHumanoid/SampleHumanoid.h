#pragma once
// A humanoid made in code: a 55-node skeleton (an avatar root, the 24 human bones and fifteen finger
// bones per hand) in its reference pose, with joint axes on every bone and limits on the axes that
// muscles drive, both hands, and the Human record that maps it. Left and right mirror each other
// across x = 0; the right side's axis signs make one muscle value move both sides alike.

#include <cstdint>

#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/Memory.h"

namespace SampleHumanoid
{
    inline constexpr int kNodeCount = 55;
    // Node 0 is the avatar root (path ""), node 1 the hips.
    inline constexpr int kRootNode = 0;

    // The node's path below the avatar root, e.g. "Hips/Spine/Chest"; its id is the CRC-32 of it.
    const char* NodePath(int node);

    // Everything from the allocator; null when it has no memory (nothing is then left allocated).
    kintra::human::Human* CreateSampleHumanoid(kintra::memory::Allocator& allocator);
    // Frees the human and everything it refers to; null is ignored.
    void DestroySampleHumanoid(kintra::human::Human* human, kintra::memory::Allocator& allocator);
}
