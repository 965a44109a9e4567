// A kit that reaches the engine, plainly and relatively; its own header is let through.
#include "Kits/Sample/Sample.h"
#include "Sample.h"
#include <Runtime/Utilities/Log.h>
#include "../../Runtime/Utilities/Log.h"

int Sample() { return 0; }
