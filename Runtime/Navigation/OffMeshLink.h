#pragma once
// Connects two points the navigation mesh does not join: either tags a connection baked into the mesh, or
// keeps a dynamic connection of its own between the positions of two transforms.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Navigation/Detour/DetourNavMesh.h"

class Transform;

class OffMeshLink : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::OffMeshLink;

    explicit OffMeshLink(MemoryLabel label);
    ~OffMeshLink() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override {}
    void ResetToContextDefaults() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

    // Called by the navigation manager: per frame in play, per frame outside it, after a rebuild, after
    // an unbind.
    void AutoUpdate();
    void UpdateConnection();
    void ResetConnection();
    void ClearConnectionRef() { m_ConnectionRef = 0; }

    void SetStart(Transform* start);
    void SetEnd(Transform* end);
    void SetNavMeshLayer(uint32_t layer) { m_NavMeshLayer = layer; }
    void SetAutoUpdatePositions(bool on) { m_AutoUpdatePositions = on; }
    void SetBiDirectional(bool on) { m_BiDirectional = on; }
    void SetActivated(bool on);
    void SetCostOverride(float cost);
    void SetBakedRef(uint32_t ref) { m_DtPolyRef = ref; }

    dtPolyRef GetConnectionRef() const { return m_ConnectionRef; }
    uint32_t GetBakedRef() const { return m_DtPolyRef; }
    bool GetActivated() const { return m_Activated; }
    float GetCostOverride() const { return m_CostOverride; }
    bool NeedsUpdate() const { return m_NeedsUpdate != 0; }
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    bool IsDynamic() const { return m_DtPolyRef == 0 || m_AutoUpdatePositions; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void ClearConnection(bool unregister);
    void CreateConnection();
    bool HasMoved() const;
    void Register();

    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    uint32_t m_NavMeshLayer;
    bool m_AutoUpdatePositions;
    uint8_t m_NeedsUpdate;
    uint32_t m_DtPolyRef;
    dtPolyRef m_ConnectionRef;
    int m_ManagerHandle;
    float m_CostOverride;
    bool m_BiDirectional;
    bool m_Activated;
};
