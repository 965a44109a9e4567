#pragma once
// The animator controller asset: the compiled controller as one runtime record tree in the
// controller's own allocator, the clips its leaves play and the table of hash texts.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/kintra/Memory.h"

struct MessageData;

class AnimatorController : public RuntimeAnimatorController
{
public:
    static constexpr int kClassID = ClassID::AnimatorController;
    static constexpr size_t kBlockSize = 4096;
    typedef std::map<uint32_t, std::string> TOSMap;

    explicit AnimatorController(MemoryLabel label);
    ~AnimatorController() override;

    int GetClassID() const override { return kClassID; }
    // Links the clips' user lists while there is a constant and no binding set yet.
    void AwakeAfterLoad(int awakeMode) override;

    static void InitializeClass();

    kintra::ControllerConstant* GetControllerConstant() const override { return m_Controller; }
    ControllerBindingSet* GetControllerBindingSet() const override { return m_BindingSet; }
    Clips GetControllerClips() const override { return m_AnimationClips; }
    std::string GetNameForHash(uint32_t hash) const override;
    Clips GetLinkedClips() const override { return m_AnimationClips; }

    // Takes a constant built in the controller's own allocator, with the bytes to reserve for it.
    void SetControllerConstant(kintra::ControllerConstant* constant, uint32_t size);
    kintra::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    Clips& GetAnimationClips() { return m_AnimationClips; }
    TOSMap& GetTOS() { return m_TOS; }

    // A clip changed: the users rebuild.
    void OnDidModifyMotion(MessageData& data);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void PrepareConstant(size_t remainingBytes);
    void DropDamagedConstant();

    Clips m_AnimationClips;
    kintra::memory::ChainedAllocator m_Allocator;
    kintra::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    ControllerBindingSet* m_BindingSet = nullptr;
    TOSMap m_TOS;
};
