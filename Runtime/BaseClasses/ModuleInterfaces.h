#pragma once
// Small abstract interfaces through which the engine reaches its optional modules. Each module
// installs its implementation in a slot; every user must accept null (the module is absent).

#include <cstdint>
#include <list>

#include "Runtime/Geometry/AABB.h"

class Animator;
class AudioClip;
class Collider;
class Mesh;
class MeshCollider;
class Object;
class Rigidbody;
class SkinnedCloth;
class MonoBehaviour;
class Behaviour;
class CapsuleCollider;
class MemoryStream;
// The animation runtime's skeleton pose (node transforms, local or global).
namespace kintra
{
namespace skeleton
{
    struct SkeletonPose;
}
}
using SkeletonPose = kintra::skeleton::SkeletonPose;
struct RigidbodyState;
struct CollisionRecord;
struct HeightFieldDescription;
struct Matrix4x4f;
struct Vector3f;
struct Ray;
struct RaycastHit;
struct BatchedRaycast;
struct BatchedRaycastResult;
typedef struct _MonoObject MonoObject;

class IAnimation
{
public:
    // Runs one skin matrices record (Nerra::SkinMatricesJob): space x node world matrix x bind pose for
    // each bone into its output. A job scheduler function.
    typedef intptr_t (*SkinMatricesJobFunction)(void* skinMatricesJob);

    virtual SkeletonPose* GetSkeletonPose(Animator& animator) = 0;
    // The world matrices of the skeleton nodes; false when they cannot be given.
    virtual bool CalculateSkinMatrices(Animator& animator, const int16_t* skeletonIndices, int boneCount,
        Matrix4x4f* outMatrices) = 0;
    virtual SkinMatricesJobFunction GetCalculateSkinMatricesJob() = 0;
    // Logs its own message when a bone is missing.
    virtual bool BonePathHashesToSkeletonIndices(Animator& animator, const uint32_t* bonePathHashes, int boneCount,
        int16_t* outIndices) = 0;
    virtual ~IAnimation() {}
};

class IAudio
{
public:
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual AudioClip* CreateAudioClipFromStream(void* stream, bool is3D, bool realtime, int type) = 0;
    virtual AudioClip* CreateAudioClipForMovie(void* stream) = 0;
    virtual bool IsSupportedAudioFile(const char* path) = 0;
    virtual void* GetCustomFilterDSP(void* filter) = 0;
    // The script behaviour (a MonoBehaviour) as its Behaviour base: the audio module sits below the script host.
    virtual void* CreateAudioCustomFilter(Behaviour* behaviour) = 0;
    virtual void DestroyAudioCustomFilter(void* filter) = 0;
    virtual void* GetCustomFilterDSPIfCreated(void* filter) = 0;
    virtual void SetDSPBypass(void* dsp, bool bypass) = 0;
    virtual void AudioManagerPostLoad(int awakeMode) = 0;

protected:
    ~IAudio() {}
};

class IPhysics
{
public:
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& outState) = 0;
    virtual Vector3f GetRigidbodyVelocity(Rigidbody& body) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual void* CreateNativeMesh(int kind, MemoryStream* cookedStream) = 0;
    virtual void ReleaseNativeTriangleMesh(void* mesh) = 0;
    virtual void ReleaseNativeConvexMesh(void* mesh) = 0;
    virtual void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) = 0;
    virtual MonoObject* CreateManagedCollision(const CollisionRecord& record) = 0;
    virtual int GetColliderMaterial(Collider& collider) = 0;
    virtual int GetMeshColliderMesh(MeshCollider& collider) = 0;
    virtual bool CookMesh(Mesh& mesh, int kind, const Matrix4x4f& matrix, int transformType, MemoryStream& stream) = 0;
    virtual void* CreateNativeMeshFromMesh(Mesh& mesh, int kind, const Matrix4x4f& matrix, int transformType) = 0;
    virtual MemoryStream* CookMeshToNewStream(Mesh& mesh, int kind) = 0;
    virtual void DeleteStream(MemoryStream* stream) = 0;
    virtual void ReleaseHeightField(void* heightField) = 0;
    virtual void* CreateHeightField(const HeightFieldDescription& description) = 0;
    // The CPU-skinned vertices of the cloth's renderer, stride bytes each; normals and tangents null when absent.
    virtual void UpdateSkinnedCloth(SkinnedCloth& cloth, void* vertices, void* normals, void* tangents,
        int stride) = 0;

protected:
    ~IPhysics() {}
};

class IRaycast
{
public:
    virtual ~IRaycast() {}
    virtual int BatchIntersect(const BatchedRaycast* segments, int segmentCount, BatchedRaycastResult* outResults,
        int layerMask, bool staticOnly) = 0;
    virtual bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& outHit) = 0;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    virtual void FixedUpdate() = 0;
    virtual void Interpolate() = 0;
};

// Defined by their modules.
class Heightmap;
struct SceneNode;
struct TerrainEntry;
template<typename T>
class dynamic_array;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}
    // The heightmap's physics kit height field, made on first request; null without one.
    virtual void* GetPhysicsHeightField(Heightmap& heightmap) { (void)heightmap; return nullptr; }
    // The kit material index of the heightmap's physic material; 0 without one.
    virtual int GetHeightmapMaterialIndex(Heightmap& heightmap) { (void)heightmap; return 0; }
    // The terrain's world size: width and depth between the outer samples, and the height of the top value.
    virtual Vector3f GetTerrainSize(Heightmap& heightmap) { (void)heightmap; return Vector3f(0, 0, 0); }
    // The height of the terrain of terrainData placed at terrainPosition under the world point (x, y, z);
    // 1 with outHeight set when the point lies over it, else 0. Called from any thread.
    virtual int GetTerrainHeightAt(Object* terrainData, const float* terrainPosition, const float* point,
                                   float& outHeight)
    {
        (void)terrainData;
        (void)terrainPosition;
        (void)point;
        (void)outHeight;
        return 0;
    }
    // Before the current camera culls with a non-empty mask: every terrain of those layers queues its patches
    // for the camera.
    virtual void DrawTerrainsForCamera(uint32_t cullingMask) { (void)cullingMask; }
    // The terrain component's side: lightmap index of every terrain, the list of drawn terrains, GPU buffers.
    virtual void SetTerrainsLightmapIndex(int index) { (void)index; }
    virtual void RegisterTerrain(TerrainEntry& entry) { (void)entry; }
    virtual void UnregisterTerrain(TerrainEntry& entry) { (void)entry; }
    virtual TerrainEntry* GetCurrentTerrain() { return nullptr; }
    // In registration order; null without a terrain module.
    virtual const std::list<TerrainEntry*>* GetRegisteredTerrains() { return nullptr; }
    virtual void ReleaseTerrainBuffers() {}
    virtual void RestoreTerrainBuffers() {}
    // While the current camera prepares its culling: the culling nodes and world bounds of the terrains' tree
    // meshes, appended to the camera's terrain list.
    virtual void AddTreeMeshesToCulling(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds)
    {
        (void)nodes;
        (void)bounds;
    }
};

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
};

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
// The managed Collision2D of a 2D collision record, for a script's 2D collision method; installed with the
// 2D module's script bindings, null before.
typedef MonoObject* (*Collision2DFactory)(const void* record);
void SetCollision2DFactory(Collision2DFactory factory);
Collision2DFactory GetCollision2DFactory();

// -1 when no player settings are loaded; else 1 linear, 0 gamma.
int GetActiveColorSpace();
// The active colour space is linear.
inline bool IsLinear() { return GetActiveColorSpace() == 1; }
// Installed by the player settings: answers its active colour space.
typedef int (*ActiveColorSpaceQuery)(const Object& playerSettings);
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);

// One segment record: a word that belongs to the caller, then the start and end points.
struct SegmentRecord
{
    uint32_t userWord;
    float start[3];
    float end[3];
};

// The box that holds both ends of every segment; from +infinity to -infinity for none.
MinMaxAABB BoundsOfSegments(const SegmentRecord* segments, int count);
// True at the first of the boxes that the box intersects or touches; extents count by their size.
bool BoxIntersectsAny(const MinMaxAABB& box, const AABB* boxes, int count);
