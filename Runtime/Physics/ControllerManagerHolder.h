#pragma once
// The engine's one controller manager of the kit's character-controller library, with the allocator it
// was made with. Made by the physics start-up after the main scene, released by the clean-up before the
// scenes go.

#include <cstddef>

#include "Kits/PhysicsKit/NxController.h"
#include "Kits/PhysicsKit/NxFoundation.h"

// The controller library's allocator: the C library's heap, outside the engine's labelled allocators.
class ControllerManagerAllocator : public NxUserAllocator
{
public:
    void* mallocDEBUG(size_t size, const char* fileName, int line) override;
    void* malloc(size_t size) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;
};

class ControllerManagerHolder
{
public:
    // The allocator first, then the manager through the kit's factory.
    ControllerManagerHolder();
    // The kit releases the manager (and any controller left), then the allocator goes.
    ~ControllerManagerHolder();
    ControllerManagerHolder(const ControllerManagerHolder&) = delete;
    ControllerManagerHolder& operator=(const ControllerManagerHolder&) = delete;

    // Null when the kit made none.
    NxControllerManager* GetManager() const { return m_Manager; }

private:
    ControllerManagerAllocator* m_Allocator;
    NxControllerManager* m_Manager;
};

// The live manager; null before the physics start-up, after a failed one and after the clean-up.
NxControllerManager* GetControllerManager();
