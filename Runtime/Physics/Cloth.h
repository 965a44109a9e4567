#pragma once
// The base of the cloth components: the settings both kinds share, the simulation data made from the
// component's mesh (welded particles, indices, the map from mesh vertices to particles, the drawn
// attributes), the cooked kit cloth mesh, the kit cloth's receive buffers, the external and random
// acceleration of every fixed step, and pausing by counted requests. A subclass builds the kit cloth in a
// scene of its choice (Create).

#include <cstdint>

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Mesh;

// The one random generator of every cloth (xorshift-128), seeded with 1 at start-up and after each level
// load, so that the random accelerations repeat from run to run.
namespace ClothRandom
{
    void Seed(uint32_t seed);
    uint32_t Next();
    // A draw in [0, 1): the low 23 bits of the next value over 2^23.
    float Draw();
    // Seeds with 1 (the level-load callback).
    void Reseed();
}

namespace Nerra
{
    class Cloth : public Behaviour
    {
    public:
        static constexpr int kClassID = ClassID::Cloth;
        // Ahead of the scripts' fixed updates of order 0, and so before the step's simulation.
        static constexpr int kExecutionOrder = -1;
        // Every stored index is 16-bit.
        static constexpr uint32_t kMaxParticleSlots = 65536;

        explicit Cloth(MemoryLabel label);
        ~Cloth() override;

        int GetClassID() const override { return kClassID; }
        void AwakeAfterLoad(int awakeMode) override;
        void Reset() override;
        void Deactivate(Nerra::DeactivateReason reason) override;
        void FixedUpdate() override;
        void SetEnabled(bool enabled) override;
        void AddToManager() override;
        void RemoveFromManager() override;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        NERRA_DECLARE_OBJECT_TRANSFERS

        // Hook and unhook the reseed of the random generator at level loads.
        static void InitializeClass();
        static void CleanupClass();

        // Folds the kit's latest output into the counts and the drawn data (the cloth renderer calls it).
        virtual void ProcessSimulationResults();
        virtual void PauseSimulation();
        virtual void ResumeSimulation();
        // Builds the kit cloth; every implementation starts with Cleanup.
        virtual void Create() = 0;
        // Releases the kit cloth and its mesh and zeroes the counts; the buffers keep their storage.
        virtual void Cleanup();

        // Setters bring the value into range (with an error), store it, ask for a wake-up when it changed
        // and push it into a live kit cloth.
        void SetBendingStiffness(float value);
        void SetStretchingStiffness(float value);
        void SetDamping(float value);
        void SetThickness(float value);
        void SetUseGravity(bool value);
        void SetSelfCollision(bool value);
        void SetExternalAcceleration(const Vector3f& value);
        void SetRandomAcceleration(const Vector3f& value);
        float GetBendingStiffness() const { return m_BendingStiffness; }
        float GetStretchingStiffness() const { return m_StretchingStiffness; }
        float GetDamping() const { return m_Damping; }
        float GetThickness() const { return m_Thickness; }
        bool GetUseGravity() const { return m_UseGravity; }
        bool GetSelfCollision() const { return m_SelfCollision; }
        const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
        const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
        const PPtr<Mesh>& GetMesh() const { return m_Mesh; }
        void SetMesh(const PPtr<Mesh>& mesh) { m_Mesh = mesh; }

        // A pause request (true) or its release (false); a live kit cloth pauses while any is outstanding.
        void ChangePauseCount(bool pause);
        bool SetupMeshData(bool toWorldSpace, bool keepVertexRemap, int capacityFactor);
        void SetupReceiveBuffers(NxMeshData& data);
        NxClothMesh* CookClothMesh(bool tearable);
        void SetupClothDesc(NxClothDesc& desc, bool tearable);

        NxCloth* GetKitCloth() const { return m_Cloth; }
        NxScene* GetClothScene() const { return m_ClothScene; }
        int GetPauseCount() const { return m_PauseCount; }
        bool GetPausedByCloth() const { return m_PausedByCloth; }
        bool GetNeedsWakeUp() const { return m_NeedsWakeUp; }

        // The simulation state, read by the cloth renderer.
        uint32_t m_NumVertices;
        uint32_t m_NumVerticesFromPhysics;  // non-zero: fresh results wait; the renderer sets it back to 0
        uint32_t m_NumRenderVertices;
        uint32_t m_NumIndices;
        uint32_t m_NumIndicesFromPhysics;
        uint32_t m_NumRenderIndices;
        uint32_t m_NumParentIndicesFromPhysics;
        dynamic_array<Vector3f> m_Vertices;
        dynamic_array<Vector3f> m_Normals;
        dynamic_array<uint16_t> m_Indices;
        dynamic_array<uint16_t> m_ParentIndices;
        dynamic_array<uint16_t> m_VertexRemap;
        dynamic_array<Vector3f> m_RemappedVertices;
        dynamic_array<Vector3f> m_RemappedNormals;
        dynamic_array<uint16_t> m_RemappedIndices;
        dynamic_array<Vector2f> m_UV;
        dynamic_array<Vector2f> m_UV1;
        dynamic_array<ColorRGBA32> m_Colors;
        dynamic_array<Vector4f> m_Tangents;
        // What the renderer draws: the simulation arrays or their remapped copies.
        dynamic_array<Vector3f>* m_RenderVertices;
        dynamic_array<Vector3f>* m_RenderNormals;
        dynamic_array<uint16_t>* m_RenderIndices;

    protected:
        // Sets or clears one bit of the live kit cloth's flags.
        void SetKitFlag(NxU32 bit, bool on);
        // A value below the range becomes 0 (with the range's message), above 1 (when capped) 1.
        static float InRange(float value, bool zeroAllowed, bool cappedAtOne);

        PPtr<Mesh> m_Mesh;
        float m_BendingStiffness;
        float m_StretchingStiffness;
        float m_Damping;
        float m_Thickness;
        bool m_UseGravity;
        bool m_SelfCollision;
        Vector3f m_ExternalAcceleration;
        Vector3f m_RandomAcceleration;

        NxCloth* m_Cloth;
        NxScene* m_ClothScene;
        int m_PauseCount;
        bool m_PausedByCloth;
        bool m_NeedsWakeUp;
        // The pause request that a disabled component holds (taken at load or when disabled).
        bool m_HoldsDisabledPause;

    private:
        void RemoveCloth();
        BehaviourListNode m_FixedUpdateNode;
    };

    template<class TransferFunction>
    void Cloth::Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return;
        else
        {
            transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
            transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
            transfer.Transfer(m_Damping, "m_Damping");
            transfer.Transfer(m_Thickness, "m_Thickness");
            transfer.Transfer(m_UseGravity, "m_UseGravity");
            transfer.Transfer(m_SelfCollision, "m_SelfCollision");
            transfer.Align();
            transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
            transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
        }
    }
}
