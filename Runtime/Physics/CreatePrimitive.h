#pragma once
// Ready-made game objects of six shapes: a mesh filter with a built-in mesh, a matching collider and a
// mesh renderer with the default material.

namespace Nerra
{
    class GameObject;
}

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

// The name of the built-in mesh of a kind; null outside 0 to 5.
const char* GetPrimitiveMeshName(int kind);
// The new game object, or null for a kind outside 0 to 5.
Nerra::GameObject* CreatePrimitive(int kind);
