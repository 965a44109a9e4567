#pragma once
// The call of an animation event's method on a script behaviour.

// Installed by the script behaviour class at class initialisation; cleared at its clean-up.
void InstallAnimationEventCall();
void RemoveAnimationEventCall();
