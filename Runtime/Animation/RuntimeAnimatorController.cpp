/*
 * Maintains a controller's links to its users and clips, rebuilding the clip side on demand and
 * clearing both on destruction.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label)
    : NamedObject(label), m_UserList(this, kMemDynamicArray), m_ClipList(this, kMemDynamicArray)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // Derived parts are already destroyed here, so receivers must not call the pure virtual
    // getters.
    m_UserList.SendMessage(Messages::kOnDidModifyAnimatorController);
    m_ClipList.Clear();
    m_UserList.Clear();
}

void RuntimeAnimatorController::LinkClipUsers()
{
    // Old links go first, so clips that left the list stop reporting here.
    m_ClipList.Clear();
    const Clips clips = GetLinkedClips();
    m_ClipList.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
    {
        if (AnimationClip* clip = reference)
            clip->AddUser(m_ClipList);
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(RuntimeAnimatorController, "RuntimeAnimatorController")
