/*
 * Defines the shared frame count, which starts at 0.
 */
#include "Runtime/Player/Hooks/PlayerFrameCounter.h"

int PlayerFrameCounter = 0;
