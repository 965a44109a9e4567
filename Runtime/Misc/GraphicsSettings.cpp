/*
 * Supplies, by macro, the transfer methods that the GraphicsSettings class declares.
 */
#include "Runtime/Misc/GraphicsSettings.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(GraphicsSettings, "GraphicsSettings")
