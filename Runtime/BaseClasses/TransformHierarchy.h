#pragma once
// The game-object hierarchy as the object model walks it (activation, destruction, searches, the repair
// of loaded batches): each game object's transform holds its parent and its children. The transform
// (Runtime/Transform/Transform.cpp) is the one component that holds the hierarchy; its class registration
// installs the calls (until then no object has a parent or children). Each takes and returns transform
// components.

namespace Nerra
{
    class Component;
}

struct TransformHierarchyCalls
{
    Nerra::Component* (*parent)(Nerra::Component& transform) = nullptr;
    int (*childCount)(Nerra::Component& transform) = nullptr;
    Nerra::Component* (*child)(Nerra::Component& transform, int index) = nullptr;
    void (*detachFromParent)(Nerra::Component& transform) = nullptr;
    void (*unparentKeepingWorldPose)(Nerra::Component& transform) = nullptr;
    bool (*breakParentCycle)(Nerra::Component& transform) = nullptr;
};

// The table is copied.
void SetTransformHierarchyCalls(const TransformHierarchyCalls& calls);

Nerra::Component* GetParentTransform(Nerra::Component& transform);
int GetChildTransformCount(Nerra::Component& transform);
// Null for a child reference that no longer resolves.
Nerra::Component* GetChildTransform(Nerra::Component& transform, int index);
// Out of its parent's child list and a root, its stored pose unchanged (a subtree that survives its
// parent's destruction).
void DetachTransformFromParent(Nerra::Component& transform);
// A root that keeps its world pose (a transform taken from a game object that has one already).
void UnparentTransformKeepingWorldPose(Nerra::Component& transform);
// Breaks a loop in the parent chain of a transform read from a file; true when there was one.
bool BreakTransformParentCycle(Nerra::Component& transform);
