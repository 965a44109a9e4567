#pragma once
// Binds the curves of legacy clips to the properties they animate in a game object's hierarchy and
// writes sampled floats through the bound records. One global binder caches a type tree per class.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"

#include "Runtime/Animation/Legacy/Animation.h"

class Transform;
class TypeTree;

// The identity of a curve: its transform path, animated class, attribute and script.
struct CurveID
{
    const char* path = "";
    int classID = -1;
    const char* attribute = "";
    // The script (class 115) of a script field's curve, null otherwise.
    Object* script = nullptr;
    uint32_t hash = 0;

    CurveID() = default;
    CurveID(const char* path_, int classID_, const char* attribute_, Object* script_, uint32_t hash_)
        : path(path_), classID(classID_), attribute(attribute_), script(script_), hash(hash_) {}

    // ELF hash of path, 4 and attribute mixed; never 0 or 1 (the lookup's empty and deleted keys).
    static uint32_t CalculateHash(const char* path, const char* attribute);
    void CalculateHash() { hash = CalculateHash(path, attribute); }
    bool operator==(const CurveID& other) const;
};

struct CurveIDHasher
{
    size_t operator()(const CurveID& curve) const { return curve.hash; }
};

// The slot of each distinct curve while a component's curves are bound again.
typedef google::dense_hash_map<CurveID, int, CurveIDHasher, std::equal_to<CurveID>,
    STLAllocator<std::pair<const CurveID, int>, kMemTempAllocId>> CurveIDLookup;

class AnimationBinder
{
public:
    // Bound kinds; material and blend-shape kinds carry more in their upper bits.
    enum Kind
    {
        kUnbound = 0,
        kBindTransformPosition = 1,
        kBindTransformRotation = 2,
        kBindTransformScale = 3,
        kBindFloat = 5,
        kBindBool = 6,
        kBindBlendShape = 7,
        kBindGameObjectActive = 8,
        kBindMaterialReference = 9,
        kBindSpriteReference = 10,
        kBindMaterialFloat = 11,
        kBindMaterialColor = 12,
        kBindMaterialScaleOffset = 13,
    };
    static int BaseKind(int kind) { return kind & 0xF; }
    static int PropertyOfKind(int kind) { return int((uint32_t(kind) >> 4) & 0xFFFFFFu); }
    static int ComponentOfKind(int kind) { return int((uint32_t(kind) >> 28) & 3u); }

    AnimationBinder() = default;
    ~AnimationBinder();
    AnimationBinder(const AnimationBinder&) = delete;
    AnimationBinder& operator=(const AnimationBinder&) = delete;

    // The binder between run-time initialisation and clean-up; null outside.
    static AnimationBinder* Get();

    // One curve below root, without marks or masks.
    static bool BindCurve(AnimationBinder& binder, const CurveID& curve, Transform& root, BoundLegacyCurve& bound);
    static bool CalculateTargetPtr(AnimationBinder& binder, int classID, Object& target, const char* attribute,
        void*& pointer, int& kind);
    static bool SetFloatValue(const BoundLegacyCurve& bound, float value);
    static void NotifyTarget(const BoundLegacyCurve& bound);

    // Binds every curve of the lookup into its slot of the component's bound curves, and collects the
    // animated transforms and their change mask.
    static void BindCurves(AnimationBinder& binder, const CurveIDLookup& lookup, Transform& root, Animation& component);

    int GetCachedTypeTreeCount() const { return int(m_TypeTrees.size()); }

private:
    static Object* FindTarget(const CurveID& curve, Transform& transform);
    static void CollectAffectedRoots(Transform& transform, const std::vector<Transform*>& marked,
        Animation::AffectedRoots& roots);
    const TypeTree* GetTypeTree(Object& target, TypeTree*& temporary);

    std::map<int, TypeTree*> m_TypeTrees;
};
