/*
 * Forwards each question about the hierarchy to a function pointer in one process-wide table, so
 * callers need not know the transform class. While a pointer is unset, its wrapper answers as for
 * a lone root: null, 0, false or no action.
 */
#include "Runtime/BaseClasses/TransformHierarchy.h"

namespace
{
    TransformHierarchyCalls g_Calls;
}

void SetTransformHierarchyCalls(const TransformHierarchyCalls& calls)
{
    // Replaces the whole table, so a pointer left null in the new one returns that call to its
    // fallback.
    g_Calls = calls;
}

Nerra::Component* GetParentTransform(Nerra::Component& transform)
{
    return g_Calls.parent != nullptr ? g_Calls.parent(transform) : nullptr;
}

int GetChildTransformCount(Nerra::Component& transform)
{
    return g_Calls.childCount != nullptr ? g_Calls.childCount(transform) : 0;
}

Nerra::Component* GetChildTransform(Nerra::Component& transform, int index)
{
    return g_Calls.child != nullptr ? g_Calls.child(transform, index) : nullptr;
}

void DetachTransformFromParent(Nerra::Component& transform)
{
    if (g_Calls.detachFromParent != nullptr)
        g_Calls.detachFromParent(transform);
}

void UnparentTransformKeepingWorldPose(Nerra::Component& transform)
{
    if (g_Calls.unparentKeepingWorldPose != nullptr)
        g_Calls.unparentKeepingWorldPose(transform);
}

bool BreakTransformParentCycle(Nerra::Component& transform)
{
    return g_Calls.breakParentCycle != nullptr && g_Calls.breakParentCycle(transform);
}
