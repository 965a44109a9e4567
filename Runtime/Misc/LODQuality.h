#pragma once
// What a quality level sets of the LOD groups. The LOD group manager installs the call when it is made.

// The manager's bias and maximum level; nothing while there is no manager.
void ApplyLODQuality(float bias, int maximumLevel);
// Null takes the call out.
void SetLODQualityCall(void (*apply)(float bias, int maximumLevel));
