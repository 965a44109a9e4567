/*
 * Owns the kit's controller manager for its lifetime: the constructor hands a heap-backed
 * allocator to the kit's factory, and the destructor undoes both in reverse.
 */
#include "Runtime/Physics/ControllerManagerHolder.h"

#include <cstdlib>

#include "Runtime/Physics/PhysicsKitFactory.h"

void* ControllerManagerAllocator::mallocDEBUG(size_t size, const char*, int) { return std::malloc(size); }
void* ControllerManagerAllocator::malloc(size_t size) { return std::malloc(size); }
void* ControllerManagerAllocator::realloc(void* memory, size_t size) { return std::realloc(memory, size); }
void ControllerManagerAllocator::free(void* memory) { std::free(memory); }

ControllerManagerHolder::ControllerManagerHolder()
    : m_Allocator(new ControllerManagerAllocator()), m_Manager(nullptr)
{
    const PhysicsKitFactory& kit = GetPhysicsKitFactory();
    // A kit without this entry leaves m_Manager null, which GetManager passes on.
    if (kit.createControllerManager != nullptr)
        m_Manager = kit.createControllerManager(m_Allocator);
}

ControllerManagerHolder::~ControllerManagerHolder()
{
    const PhysicsKitFactory& kit = GetPhysicsKitFactory();
    if (m_Manager != nullptr && kit.releaseControllerManager != nullptr)
        kit.releaseControllerManager(m_Manager);
    m_Manager = nullptr;
    // The allocator goes last, since releasing the manager may still free memory through it.
    delete m_Allocator;
}
