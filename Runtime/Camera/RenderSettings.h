#pragma once
// Moved to Lighting/; kept until the files of units below the camera that still include it by this path
// are updated.
#include "Runtime/Camera/Lighting/RenderSettings.h"
