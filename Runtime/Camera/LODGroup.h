#pragma once
// Ties renderers of one object to levels of detail: level 0 for close views, higher levels farther away,
// each a screen-relative height and a list of renderers. While active the group keeps a record in the
// LOD group manager and marks each listed renderer's culling-scene node with its index and a bit per
// level that lists it.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Renderers/Renderer.h"

struct MessageData;
struct SceneNode;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    // 0..1 of the screen height.
    float screenRelativeHeight = 0.0f;
    std::vector<LODRenderer> renderers;

    static const char* GetTypeString() { return "LOD"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(renderers, "renderers");
    }
};

class LODGroup : public Nerra::Component, public RendererLODGroup
{
public:
    static constexpr int kClassID = ClassID::LODGroup;
    static constexpr int kMaxLODLevels = 8;

    explicit LODGroup(MemoryLabel label);
    ~LODGroup() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    // A new component: three levels at 0.6, 0.3 and 0.1 without renderers.
    void ResetToContextDefaults() override;
    void Deactivate(Nerra::DeactivateReason reason) override;

    // The transform-changed handler and the manager.
    static void InitializeClass();
    static void CleanupClass();

    // Adds the manager record (index 0 while disabled) and takes the listed renderers.
    void Register();
    // Lets the renderers go and removes the record; index -1 afterwards.
    void Unregister();
    void Refresh();
    // Stores the index and writes it into the scene nodes of the registered renderers.
    void SetLODGroupIndex(int index);
    int GetLODGroupIndex() const { return m_LODGroupIndex; }

    void RemoveRenderer(Renderer& renderer) override;
    void GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const override;
    // The largest absolute component of the Transform's lossy world scale.
    float GetWorldSpaceScale() const;
    void OnTransformChanged(MessageData& data);

    int GetLODCount() const { return int(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[size_t(index)]; }
    // Replaces the levels; a registered group registers again. Levels past 8 are not used, and
    // CheckConsistency (run after loading) cuts them.
    void SetLODs(std::vector<LOD> lods);
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    const dynamic_array<Renderer*>& GetRegisteredRenderers() const { return m_RegisteredRenderers; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Nerra::Component::Transfer(transfer);
        transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
        transfer.Transfer(m_Size, "m_Size");
        transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
        transfer.Transfer(m_LODs, "m_LODs");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    Vector3f WorldReferencePoint() const;
    // The renderer's scene node, or null when it is not in the culling scene.
    static SceneNode* NodeOf(const Renderer& renderer);

    Vector3f m_LocalReferencePoint;
    float m_Size = 1.0f;
    std::vector<LOD> m_LODs;
    int m_LODGroupIndex = -1;
    bool m_Enabled = true;
    float m_ScreenRelativeTransitionHeight = 0.0f;
    dynamic_array<Renderer*> m_RegisteredRenderers;
};
