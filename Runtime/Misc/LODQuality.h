#pragma once
// What a quality level sets of the LOD groups; the LOD group manager defines it.

// The manager's bias and maximum level; nothing while there is no manager.
void ApplyLODQuality(float bias, int maximumLevel);
