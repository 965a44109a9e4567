/*
 * Fixes the memory layout that native and managed code share when they pass these records by
 * pointer or as array elements. The bindings read and write the fields in place, with no
 * conversion step, so field order, field width and compiler padding are all part of the contract.
 * Pointer fields make a record's size depend on the target, while the records checked at the end
 * have the same size everywhere. A change to a record here has to be made in its managed
 * counterpart at the same time.
 */
#pragma once
// Native forms of the managed records that have no engine type of their own. Each has the managed
// record's fields in the same order and widths; references are the managed objects themselves.
// Records that have an engine type use it: Vector2f, Vector3f, Vector4f, Quaternionf, Matrix4x4f,
// ColorRGBAf, ColorRGBA32, Rectf, AABB (Bounds), Plane, Ray, Keyframe, TouchRecord (Touch),
// GradientColorKey, GradientAlphaKey.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

// Opaque declarations are enough for pointer fields and keep Mono's headers out of this one. C++
// allows the same typedef to be repeated, so a source may include both.
typedef struct _MonoObject MonoObject;
typedef struct _MonoString MonoString;

namespace ScriptRecords
{
    // The scalars and vectors take 12 + 12 + 4 + 4 + 8 = 40 bytes, so the reference is aligned
    // without padding on 32-bit and 64-bit targets alike.
    struct RaycastHit
    {
        Vector3f point;
        Vector3f normal;
        uint32_t triangleIndex;
        float distance;
        Vector2f barycentric;
        MonoObject* collider;
    };

    // The 2D hit has its own field order: centroid comes first and fraction follows distance, so
    // it can't be read through RaycastHit. The reference starts at byte 32.
    struct RaycastHit2D
    {
        Vector2f centroid;
        Vector2f point;
        Vector2f normal;
        float distance;
        float fraction;
        MonoObject* collider;
    };

    struct ContactPoint
    {
        Vector3f point;
        Vector3f normal;
        MonoObject* firstCollider;
        MonoObject* secondCollider;
    };

    struct ContactPoint2D
    {
        Vector2f point;
        Vector2f normal;
        MonoObject* collider;
        MonoObject* otherCollider;
    };

    struct Resolution
    {
        int32_t width;
        int32_t height;
        int32_t refreshRate;
    };

    struct LayerMask
    {
        int32_t value;
    };

    // The switches here are 32 bits wide, not one-byte booleans. Narrowing one to bool would shift
    // or shrink what follows it.
    struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        int32_t keyboardType;
        int32_t autocorrection;
        int32_t multiline;
        int32_t secure;
        int32_t alert;
    };

    struct AnimationInfo
    {
        int32_t clipInstanceId;
        float weight;
    };

    struct AnimatorStateInfo
    {
        int32_t nameHash;
        int32_t pathHash;
        float normalizedTime;
        float length;
        int32_t tagHash;
        int32_t loop;
    };

    struct AnimatorTransitionInfo
    {
        int32_t nameHash;
        int32_t alternateNameHash;
        float normalizedTime;
    };

    // The leading string pointer makes the size vary with the target, which keeps this record out
    // of the size assertion below.
    struct SkeletonBone
    {
        MonoString* name;
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
        int32_t transformModified;
    };

    // Three vectors of 12 bytes and two 4-byte fields give 44. HumanBone embeds this record by
    // value, so a field added here moves the end of HumanBone too.
    struct HumanLimit
    {
        Vector3f min;
        Vector3f max;
        Vector3f center;
        float axisLength;
        int32_t useDefaultValues;
    };

    struct HumanBone
    {
        MonoString* boneName;
        MonoString* humanName;
        HumanLimit limit;
    };

    // The four weights come first as a block and the four indices after them, not in pairs:
    // weight[2] is at byte 8 and boneIndex[2] at byte 24.
    struct BoneWeight
    {
        float weight[4];
        int32_t boneIndex[4];
    };

    // Two integers and a 64-byte matrix make 72 bytes. The mesh is named by instance id, not by
    // reference, which keeps the size free of pointer width.
    struct CombineInstance
    {
        int32_t meshInstanceId;
        int32_t subMeshIndex;
        Matrix4x4f transform;
    };

    // The particle system's particle, as the particle buffer exchanges it.
    using ParticleSystemParticle = ::ParticleSystemParticle;

    // A particle of the legacy emitters.
    struct Particle
    {
        Vector3f position;
        Vector3f velocity;
        float size;
        float rotation;
        float angularVelocity;
        float energy;
        float startEnergy;
        ColorRGBAf color;
    };

    // The fields add up to 49 bytes: 4 + 16 + 16 + 4 + 4 + 4 + 1. Alignment to 4 rounds that up to
    // the asserted 52, so array elements are 52 bytes apart.
    struct CharacterInfo
    {
        int32_t index;
        Rectf uv;
        Rectf vert;
        float width;
        int32_t size;
        int32_t style;
        uint8_t flipped;
    };

    struct UICharInfo
    {
        Vector2f cursorPosition;
        float width;
    };

    struct UILineInfo
    {
        int32_t firstCharIndex;
        int32_t height;
    };

    // Position, packed colour and uv take 12 + 4 + 8 = 24 bytes. The text generator copies
    // vertices as raw memory into arrays of this record, so the order matters as much as the size.
    struct UIVertex
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };

    struct Internal_DrawArguments
    {
        void* target;
        Rectf position;
        int32_t isHover;
        int32_t isActive;
        int32_t on;
        int32_t hasKeyboardFocus;
    };

    struct Internal_DrawWithTextSelectionArguments
    {
        void* target;
        Rectf position;
        int32_t firstPos;
        int32_t lastPos;
        ColorRGBAf cursorColor;
        ColorRGBAf selectionColor;
        int32_t isHover;
        int32_t isActive;
        int32_t on;
        int32_t hasKeyboardFocus;
        int32_t drawSelectionAsComposition;
    };

    // On a 64-bit target the colour ends at byte 60 and the material reference starts at 64, with
    // 4 bytes of padding between them.
    struct InternalDrawTextureArguments
    {
        Rectf screenRect;
        MonoObject* texture;
        Rectf sourceRect;
        int32_t leftBorder;
        int32_t rightBorder;
        int32_t topBorder;
        int32_t bottomBorder;
        ColorRGBA32 color;
        MonoObject* material;
    };

    struct Internal_DrawMeshMatrixArguments
    {
        int32_t layer;
        int32_t submeshIndex;
        Matrix4x4f matrix;
        int32_t castShadows;
        int32_t receiveShadows;
    };

    // richText is a single byte at offset 24. The compiler leaves 3 bytes after it so that anchor
    // starts at 28, and the managed record needs the same gap.
    struct TextGenerationSettings
    {
        ColorRGBAf color;
        int32_t fontSize;
        int32_t fontStyle;
        uint8_t richText;
        int32_t anchor;
        int32_t layoutMode;
        Vector2f extents;
        Vector2f pivot;
        MonoObject* font;
    };

    // With 8-byte pointers the integer is followed by 4 bytes of padding, so cachedPtr is at
    // offset 8 and the record takes 16 bytes. With 4-byte pointers the offset is 4 and the size 8.
    struct ReferenceData
    {
        int32_t instanceId;
        void* cachedPtr;
    };

    struct RenderBuffer
    {
        int32_t renderTextureInstanceId;
        void* bufferPtr;
    };

    struct CacheIndex
    {
        MonoString* name;
        int32_t bytesUsed;
        int32_t expires;
    };

    struct Range
    {
        int32_t from;
        int32_t count;
    };

    // On 64-bit targets date ends at byte 20 and formattedValue starts at 24. Regrouping the
    // integers to save that gap would break the match with the managed record.
    struct GcScoreData
    {
        MonoString* category;
        int32_t valueLow;
        int32_t valueHigh;
        int32_t date;
        MonoString* formattedValue;
        MonoString* playerId;
        int32_t rank;
    };

    struct GcUserProfileData
    {
        MonoString* userName;
        MonoString* userId;
        int32_t isFriend;
        MonoObject* image;
    };

    struct GcAchievementData
    {
        MonoString* identifier;
        double percentCompleted;
        int32_t completed;
        int32_t hidden;
        int32_t lastReportedDate;
    };

    struct GcAchievementDescriptionData
    {
        MonoString* identifier;
        MonoString* title;
        MonoObject* image;
        MonoString* achievedDescription;
        MonoString* unachievedDescription;
        int32_t hidden;
        int32_t points;
    };

    struct MouseHit
    {
        MonoObject* target;
        MonoObject* camera;
    };

    // The records made only of 32-bit fields keep their sizes on every target.
    static_assert(sizeof(AnimatorStateInfo) == 24 && sizeof(CombineInstance) == 72 &&
                  sizeof(ParticleSystemParticle) == 84 && sizeof(Particle) == 60 && sizeof(CharacterInfo) == 52 &&
                  sizeof(HumanLimit) == 44 && sizeof(UIVertex) == 24 && sizeof(Internal_DrawMeshMatrixArguments) == 80,
        "records of 32-bit fields have no padding");
}
