#pragma once
// Cloning: a game object (or any of its components) is copied with its whole hierarchy, any other
// object alone; references into the copied set are redirected to the copies.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Object;

// The clone, named with "(Clone)" appended and awoken; null when it cannot be produced.
Object* CloneObject(Object& object);
// The same, placed at the world position and rotation before it is awoken.
Object* Instantiate(Object& object, const Vector3f& position, const Quaternionf& rotation);
