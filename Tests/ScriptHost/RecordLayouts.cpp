// The host calls that compare the managed records of NerraEngine.dll with their native forms, field
// by field, with the offsets and sizes the runtime gives.

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    // What the native side expects of one field. CompareRecord finds the managed field by name and
    // checks the two numbers against what Mono reports, so the order of fields within a record
    // does not matter.
    struct FieldLayout
    {
        // A bare pointer that is not owned here. The text has to outlive the static table in
        // RecordLayouts: string literals do, and MatrixFields keeps its built names in a static
        // vector for the same reason.
        const char* name;   // the managed field's name
        // Bytes from the start of the native struct. There is no object header in it, so
        // CompareRecord takes the header off Mono's figure before comparing.
        size_t offset;
        size_t size;
    };

    // One managed struct and the native type that must match it in total size, number of instance
    // fields, and the place and width of each listed field.
    struct RecordLayout
    {
        const char* namespaceName;
        // FindRecordClass splits this at the first slash, so one level of nesting can be written.
        const char* className;   // nested classes as "Outer/Inner"
        // The native sizeof, so padding after the last member counts too. A managed struct whose
        // fields all line up still disagrees if its total size differs.
        size_t size;
        // Has to list all instance fields of the managed struct, since the count is compared as
        // well. An empty list means that a struct without instance fields is expected.
        std::vector<FieldLayout> fields;
    };

// Builds a FieldLayout from a native member. The null pointer is not dereferenced, because sizeof
// does not evaluate its operand. The member may also be an array element: weight[1] of BoneWeight
// gives the offset and size of that one element, which is how a native array is matched with
// separate managed fields such as m_Weight1.
#define NERRA_FIELD(Native, managedName, member) \
    FieldLayout{ managedName, offsetof(Native, member), sizeof(static_cast<Native*>(nullptr)->member) }
// Builds a RecordLayout whose variadic part is a list of NERRA_FIELD entries. Native has to be a
// single name without commas, and the same type must be given again in the fields, or the offsets
// would come from another struct than the size.
#define NERRA_RECORD(namespaceName, className, Native, ...) \
    RecordLayout{ namespaceName, className, sizeof(Native), { __VA_ARGS__ } }

    using namespace ScriptRecords;
    // These four aliases are qualified so that each names one exact type, whatever other type of
    // that name the using directive above brings into view. The first two take the type from
    // ScriptRecords, the last two from the global namespace. The rows below use the aliases in
    // place of the plain names.
    typedef ScriptRecords::RaycastHit ScriptRaycastHit;
    typedef ScriptRecords::Particle LegacyParticle;
    typedef ::Plane EnginePlane;
    typedef ::Ray EngineRay;

    // Namespaces as the assembly's metadata spells them. Mono looks a dotted namespace up as one
    // whole string, and the same text starts the names in the reports.
    constexpr const char* kEngine = "NerraEngine";
    constexpr const char* kSocial = "NerraEngine.SocialPlatforms";
    constexpr const char* kGameCenter = "NerraEngine.SocialPlatforms.GameCenter";

    // m00, m10, m20, m30, m01 ...: element (row r, column c) is float number r + 4 c.
    std::vector<FieldLayout> MatrixFields()
    {
        // Static because FieldLayout keeps the pointer from c_str(). With a local vector the
        // pointers would dangle as soon as the function returned. The vector is filled once and
        // not changed afterwards, so the pointers stay good.
        static const std::vector<std::string> names = [] {
            std::vector<std::string> all;
            // Counts in storage order, down the first column and then on to the next. For i = 6
            // the row is 6 % 4 = 2 and the column 6 / 4 = 1, which gives "m21".
            for (int i = 0; i < 16; ++i)
                all.push_back("m" + std::to_string(i % 4) + std::to_string(i / 4));
            return all;
        }();
        std::vector<FieldLayout> fields;
        // The same index picks the name and the float, so the two loops must count in the same
        // order. For i = 6 this is "m21" at 6 * 4 = 24 bytes past the start of m_Data.
        for (size_t i = 0; i < 16; ++i)
            fields.push_back({ names[i].c_str(), offsetof(Matrix4x4f, m_Data) + sizeof(float) * i, sizeof(float) });
        return fields;
    }

    // The one table that both the comparison and the list of covered names read, so the two cannot
    // differ. To cover another record, add a row here: managed names go in the strings, native
    // members in the last argument, and the two often differ, as in "m_FaceID" and triangleIndex.
    const std::vector<RecordLayout>& RecordLayouts()
    {
        // Built on the first call and kept until the program ends, so callers may hold references
        // into it. The Mathf row has no native type: it expects a struct of 1 byte with no
        // instance fields, the size an empty struct has, and its static members are left out of
        // the count.
        static const std::vector<RecordLayout> layouts = {
            NERRA_RECORD(kEngine, "Vector2", Vector2f, NERRA_FIELD(Vector2f, "x", x), NERRA_FIELD(Vector2f, "y", y)),
            NERRA_RECORD(kEngine, "Vector3", Vector3f, NERRA_FIELD(Vector3f, "x", x), NERRA_FIELD(Vector3f, "y", y),
                NERRA_FIELD(Vector3f, "z", z)),
            NERRA_RECORD(kEngine, "Vector4", Vector4f, NERRA_FIELD(Vector4f, "x", x), NERRA_FIELD(Vector4f, "y", y),
                NERRA_FIELD(Vector4f, "z", z), NERRA_FIELD(Vector4f, "w", w)),
            NERRA_RECORD(kEngine, "Quaternion", Quaternionf, NERRA_FIELD(Quaternionf, "x", x),
                NERRA_FIELD(Quaternionf, "y", y), NERRA_FIELD(Quaternionf, "z", z), NERRA_FIELD(Quaternionf, "w", w)),
            RecordLayout{ kEngine, "Matrix4x4", sizeof(Matrix4x4f), MatrixFields() },
            NERRA_RECORD(kEngine, "Color", ColorRGBAf, NERRA_FIELD(ColorRGBAf, "r", r), NERRA_FIELD(ColorRGBAf, "g", g),
                NERRA_FIELD(ColorRGBAf, "b", b), NERRA_FIELD(ColorRGBAf, "a", a)),
            NERRA_RECORD(kEngine, "Color32", ColorRGBA32, NERRA_FIELD(ColorRGBA32, "r", r),
                NERRA_FIELD(ColorRGBA32, "g", g), NERRA_FIELD(ColorRGBA32, "b", b), NERRA_FIELD(ColorRGBA32, "a", a)),
            NERRA_RECORD(kEngine, "Rect", Rectf, NERRA_FIELD(Rectf, "m_XMin", x), NERRA_FIELD(Rectf, "m_YMin", y),
                NERRA_FIELD(Rectf, "m_Width", width), NERRA_FIELD(Rectf, "m_Height", height)),
            NERRA_RECORD(kEngine, "Bounds", AABB, NERRA_FIELD(AABB, "m_Center", m_Center),
                NERRA_FIELD(AABB, "m_Extents", m_Extent)),
            NERRA_RECORD(kEngine, "Plane", EnginePlane, NERRA_FIELD(EnginePlane, "m_Normal", normal),
                NERRA_FIELD(EnginePlane, "m_Distance", distance)),
            NERRA_RECORD(kEngine, "Ray", EngineRay, NERRA_FIELD(EngineRay, "m_Origin", origin),
                NERRA_FIELD(EngineRay, "m_Direction", direction)),
            RecordLayout{ kEngine, "Mathf", 1, {} },
            NERRA_RECORD(kEngine, "RaycastHit", ScriptRaycastHit, NERRA_FIELD(ScriptRaycastHit, "m_Point", point),
                NERRA_FIELD(ScriptRaycastHit, "m_Normal", normal), NERRA_FIELD(ScriptRaycastHit, "m_FaceID", triangleIndex),
                NERRA_FIELD(ScriptRaycastHit, "m_Distance", distance), NERRA_FIELD(ScriptRaycastHit, "m_UV", barycentric),
                NERRA_FIELD(ScriptRaycastHit, "m_Collider", collider)),
            NERRA_RECORD(kEngine, "RaycastHit2D", RaycastHit2D, NERRA_FIELD(RaycastHit2D, "m_Centroid", centroid),
                NERRA_FIELD(RaycastHit2D, "m_Point", point), NERRA_FIELD(RaycastHit2D, "m_Normal", normal),
                NERRA_FIELD(RaycastHit2D, "m_Distance", distance), NERRA_FIELD(RaycastHit2D, "m_Fraction", fraction),
                NERRA_FIELD(RaycastHit2D, "m_Collider", collider)),
            NERRA_RECORD(kEngine, "ContactPoint", ContactPoint, NERRA_FIELD(ContactPoint, "point", point),
                NERRA_FIELD(ContactPoint, "normal", normal), NERRA_FIELD(ContactPoint, "firstCollider", firstCollider),
                NERRA_FIELD(ContactPoint, "secondCollider", secondCollider)),
            NERRA_RECORD(kEngine, "ContactPoint2D", ContactPoint2D, NERRA_FIELD(ContactPoint2D, "point", point),
                NERRA_FIELD(ContactPoint2D, "normal", normal), NERRA_FIELD(ContactPoint2D, "collider", collider),
                NERRA_FIELD(ContactPoint2D, "otherCollider", otherCollider)),
            NERRA_RECORD(kEngine, "Touch", TouchRecord, NERRA_FIELD(TouchRecord, "m_FingerId", fingerId),
                NERRA_FIELD(TouchRecord, "m_Position", position), NERRA_FIELD(TouchRecord, "m_RawPosition", rawPosition),
                NERRA_FIELD(TouchRecord, "m_PositionDelta", positionDelta),
                NERRA_FIELD(TouchRecord, "m_TimeDelta", timeDelta), NERRA_FIELD(TouchRecord, "m_TapCount", tapCount),
                NERRA_FIELD(TouchRecord, "m_Phase", phase)),
            NERRA_RECORD(kEngine, "Resolution", Resolution, NERRA_FIELD(Resolution, "width", width),
                NERRA_FIELD(Resolution, "height", height), NERRA_FIELD(Resolution, "refreshRate", refreshRate)),
            NERRA_RECORD(kEngine, "LayerMask", LayerMask, NERRA_FIELD(LayerMask, "m_Mask", value)),
            NERRA_RECORD(kEngine, "TouchScreenKeyboard_InternalConstructorHelperArguments",
                TouchScreenKeyboard_InternalConstructorHelperArguments,
                NERRA_FIELD(TouchScreenKeyboard_InternalConstructorHelperArguments, "keyboardType", keyboardType),
                NERRA_FIELD(TouchScreenKeyboard_InternalConstructorHelperArguments, "autocorrection", autocorrection),
                NERRA_FIELD(TouchScreenKeyboard_InternalConstructorHelperArguments, "multiline", multiline),
                NERRA_FIELD(TouchScreenKeyboard_InternalConstructorHelperArguments, "secure", secure),
                NERRA_FIELD(TouchScreenKeyboard_InternalConstructorHelperArguments, "alert", alert)),
            NERRA_RECORD(kEngine, "Keyframe", Keyframe, NERRA_FIELD(Keyframe, "m_Time", time),
                NERRA_FIELD(Keyframe, "m_Value", value), NERRA_FIELD(Keyframe, "inSlope", inSlope),
                NERRA_FIELD(Keyframe, "outSlope", outSlope)),
            NERRA_RECORD(kEngine, "AnimationInfo", AnimationInfo,
                NERRA_FIELD(AnimationInfo, "m_ClipInstanceID", clipInstanceId), NERRA_FIELD(AnimationInfo, "m_Weight", weight)),
            NERRA_RECORD(kEngine, "AnimatorStateInfo", AnimatorStateInfo, NERRA_FIELD(AnimatorStateInfo, "m_Name", nameHash),
                NERRA_FIELD(AnimatorStateInfo, "m_Path", pathHash),
                NERRA_FIELD(AnimatorStateInfo, "m_NormalizedTime", normalizedTime),
                NERRA_FIELD(AnimatorStateInfo, "m_Length", length), NERRA_FIELD(AnimatorStateInfo, "m_Tag", tagHash),
                NERRA_FIELD(AnimatorStateInfo, "m_Loop", loop)),
            NERRA_RECORD(kEngine, "AnimatorTransitionInfo", AnimatorTransitionInfo,
                NERRA_FIELD(AnimatorTransitionInfo, "m_Name", nameHash),
                NERRA_FIELD(AnimatorTransitionInfo, "m_AlternateName", alternateNameHash),
                NERRA_FIELD(AnimatorTransitionInfo, "m_NormalizedTime", normalizedTime)),
            NERRA_RECORD(kEngine, "SkeletonBone", SkeletonBone, NERRA_FIELD(SkeletonBone, "name", name),
                NERRA_FIELD(SkeletonBone, "position", position), NERRA_FIELD(SkeletonBone, "rotation", rotation),
                NERRA_FIELD(SkeletonBone, "scale", scale), NERRA_FIELD(SkeletonBone, "transformModified", transformModified)),
            NERRA_RECORD(kEngine, "HumanBone", HumanBone, NERRA_FIELD(HumanBone, "m_BoneName", boneName),
                NERRA_FIELD(HumanBone, "m_HumanName", humanName), NERRA_FIELD(HumanBone, "limit", limit)),
            NERRA_RECORD(kEngine, "HumanLimit", HumanLimit, NERRA_FIELD(HumanLimit, "min", min),
                NERRA_FIELD(HumanLimit, "max", max), NERRA_FIELD(HumanLimit, "center", center),
                NERRA_FIELD(HumanLimit, "axisLength", axisLength), NERRA_FIELD(HumanLimit, "useDefaultValues", useDefaultValues)),
            NERRA_RECORD(kEngine, "GradientColorKey", GradientColorKey, NERRA_FIELD(GradientColorKey, "color", color),
                NERRA_FIELD(GradientColorKey, "time", time)),
            NERRA_RECORD(kEngine, "GradientAlphaKey", GradientAlphaKey, NERRA_FIELD(GradientAlphaKey, "alpha", alpha),
                NERRA_FIELD(GradientAlphaKey, "time", time)),
            NERRA_RECORD(kEngine, "BoneWeight", BoneWeight, NERRA_FIELD(BoneWeight, "m_Weight0", weight[0]),
                NERRA_FIELD(BoneWeight, "m_Weight1", weight[1]), NERRA_FIELD(BoneWeight, "m_Weight2", weight[2]),
                NERRA_FIELD(BoneWeight, "m_Weight3", weight[3]), NERRA_FIELD(BoneWeight, "m_BoneIndex0", boneIndex[0]),
                NERRA_FIELD(BoneWeight, "m_BoneIndex1", boneIndex[1]), NERRA_FIELD(BoneWeight, "m_BoneIndex2", boneIndex[2]),
                NERRA_FIELD(BoneWeight, "m_BoneIndex3", boneIndex[3])),
            NERRA_RECORD(kEngine, "CombineInstance", CombineInstance,
                NERRA_FIELD(CombineInstance, "m_MeshInstanceID", meshInstanceId),
                NERRA_FIELD(CombineInstance, "m_SubMeshIndex", subMeshIndex),
                NERRA_FIELD(CombineInstance, "m_Transform", transform)),
            NERRA_RECORD(kEngine, "ParticleSystem/Particle", ParticleSystemParticle,
                NERRA_FIELD(ParticleSystemParticle, "m_Position", position),
                NERRA_FIELD(ParticleSystemParticle, "m_Velocity", velocity),
                NERRA_FIELD(ParticleSystemParticle, "m_AnimatedVelocity", animatedVelocity),
                NERRA_FIELD(ParticleSystemParticle, "m_AxisOfRotation", axisOfRotation),
                NERRA_FIELD(ParticleSystemParticle, "m_Rotation", rotation),
                NERRA_FIELD(ParticleSystemParticle, "m_AngularVelocity", angularVelocity),
                NERRA_FIELD(ParticleSystemParticle, "m_Size", size), NERRA_FIELD(ParticleSystemParticle, "m_Color", color),
                NERRA_FIELD(ParticleSystemParticle, "m_RandomSeed", randomSeed),
                NERRA_FIELD(ParticleSystemParticle, "m_Lifetime", lifetime),
                NERRA_FIELD(ParticleSystemParticle, "m_StartLifetime", startLifetime),
                NERRA_FIELD(ParticleSystemParticle, "m_EmitAccumulator0", emitAccumulator[0]),
                NERRA_FIELD(ParticleSystemParticle, "m_EmitAccumulator1", emitAccumulator[1])),
            NERRA_RECORD(kEngine, "Particle", LegacyParticle, NERRA_FIELD(LegacyParticle, "position", position),
                NERRA_FIELD(LegacyParticle, "velocity", velocity), NERRA_FIELD(LegacyParticle, "size", size),
                NERRA_FIELD(LegacyParticle, "rotation", rotation),
                NERRA_FIELD(LegacyParticle, "angularVelocity", angularVelocity),
                NERRA_FIELD(LegacyParticle, "energy", energy), NERRA_FIELD(LegacyParticle, "startEnergy", startEnergy),
                NERRA_FIELD(LegacyParticle, "color", color)),
            NERRA_RECORD(kEngine, "CharacterInfo", CharacterInfo, NERRA_FIELD(CharacterInfo, "index", index),
                NERRA_FIELD(CharacterInfo, "uv", uv), NERRA_FIELD(CharacterInfo, "vert", vert),
                NERRA_FIELD(CharacterInfo, "width", width), NERRA_FIELD(CharacterInfo, "size", size),
                NERRA_FIELD(CharacterInfo, "style", style), NERRA_FIELD(CharacterInfo, "flipped", flipped)),
            NERRA_RECORD(kEngine, "UICharInfo", UICharInfo, NERRA_FIELD(UICharInfo, "cursorPosition", cursorPosition),
                NERRA_FIELD(UICharInfo, "width", width)),
            NERRA_RECORD(kEngine, "UILineInfo", UILineInfo, NERRA_FIELD(UILineInfo, "firstCharIndex", firstCharIndex),
                NERRA_FIELD(UILineInfo, "height", height)),
            NERRA_RECORD(kEngine, "UIVertex", UIVertex, NERRA_FIELD(UIVertex, "position", position),
                NERRA_FIELD(UIVertex, "color", color), NERRA_FIELD(UIVertex, "uv", uv)),
            NERRA_RECORD(kEngine, "Internal_DrawArguments", Internal_DrawArguments,
                NERRA_FIELD(Internal_DrawArguments, "target", target),
                NERRA_FIELD(Internal_DrawArguments, "position", position),
                NERRA_FIELD(Internal_DrawArguments, "isHover", isHover),
                NERRA_FIELD(Internal_DrawArguments, "isActive", isActive), NERRA_FIELD(Internal_DrawArguments, "on", on),
                NERRA_FIELD(Internal_DrawArguments, "hasKeyboardFocus", hasKeyboardFocus)),
            NERRA_RECORD(kEngine, "Internal_DrawWithTextSelectionArguments", Internal_DrawWithTextSelectionArguments,
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "target", target),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "position", position),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "firstPos", firstPos),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "lastPos", lastPos),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "cursorColor", cursorColor),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "selectionColor", selectionColor),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "isHover", isHover),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "isActive", isActive),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "on", on),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "hasKeyboardFocus", hasKeyboardFocus),
                NERRA_FIELD(Internal_DrawWithTextSelectionArguments, "drawSelectionAsComposition",
                    drawSelectionAsComposition)),
            NERRA_RECORD(kEngine, "InternalDrawTextureArguments", InternalDrawTextureArguments,
                NERRA_FIELD(InternalDrawTextureArguments, "screenRect", screenRect),
                NERRA_FIELD(InternalDrawTextureArguments, "texture", texture),
                NERRA_FIELD(InternalDrawTextureArguments, "sourceRect", sourceRect),
                NERRA_FIELD(InternalDrawTextureArguments, "leftBorder", leftBorder),
                NERRA_FIELD(InternalDrawTextureArguments, "rightBorder", rightBorder),
                NERRA_FIELD(InternalDrawTextureArguments, "topBorder", topBorder),
                NERRA_FIELD(InternalDrawTextureArguments, "bottomBorder", bottomBorder),
                NERRA_FIELD(InternalDrawTextureArguments, "color", color),
                NERRA_FIELD(InternalDrawTextureArguments, "mat", material)),
            NERRA_RECORD(kEngine, "Internal_DrawMeshMatrixArguments", Internal_DrawMeshMatrixArguments,
                NERRA_FIELD(Internal_DrawMeshMatrixArguments, "layer", layer),
                NERRA_FIELD(Internal_DrawMeshMatrixArguments, "submeshIndex", submeshIndex),
                NERRA_FIELD(Internal_DrawMeshMatrixArguments, "matrix", matrix),
                NERRA_FIELD(Internal_DrawMeshMatrixArguments, "castShadows", castShadows),
                NERRA_FIELD(Internal_DrawMeshMatrixArguments, "receiveShadows", receiveShadows)),
            NERRA_RECORD(kEngine, "TextGenerationSettings", TextGenerationSettings,
                NERRA_FIELD(TextGenerationSettings, "color", color),
                NERRA_FIELD(TextGenerationSettings, "fontSize", fontSize),
                NERRA_FIELD(TextGenerationSettings, "fontStyle", fontStyle),
                NERRA_FIELD(TextGenerationSettings, "richText", richText),
                NERRA_FIELD(TextGenerationSettings, "anchor", anchor),
                NERRA_FIELD(TextGenerationSettings, "layoutMode", layoutMode),
                NERRA_FIELD(TextGenerationSettings, "extents", extents),
                NERRA_FIELD(TextGenerationSettings, "pivot", pivot), NERRA_FIELD(TextGenerationSettings, "font", font)),
            NERRA_RECORD(kEngine, "ReferenceData", ReferenceData, NERRA_FIELD(ReferenceData, "instanceId", instanceId),
                NERRA_FIELD(ReferenceData, "cachedPtr", cachedPtr)),
            NERRA_RECORD(kEngine, "RenderBuffer", RenderBuffer,
                NERRA_FIELD(RenderBuffer, "renderTextureInstanceId", renderTextureInstanceId),
                NERRA_FIELD(RenderBuffer, "bufferPtr", bufferPtr)),
            NERRA_RECORD(kEngine, "CacheIndex", CacheIndex, NERRA_FIELD(CacheIndex, "name", name),
                NERRA_FIELD(CacheIndex, "bytesUsed", bytesUsed), NERRA_FIELD(CacheIndex, "expires", expires)),
            NERRA_RECORD(kSocial, "Range", Range, NERRA_FIELD(Range, "from", from), NERRA_FIELD(Range, "count", count)),
            NERRA_RECORD(kGameCenter, "GcScoreData", GcScoreData, NERRA_FIELD(GcScoreData, "category", category),
                NERRA_FIELD(GcScoreData, "valueLow", valueLow), NERRA_FIELD(GcScoreData, "valueHigh", valueHigh),
                NERRA_FIELD(GcScoreData, "date", date), NERRA_FIELD(GcScoreData, "formattedValue", formattedValue),
                NERRA_FIELD(GcScoreData, "playerId", playerId), NERRA_FIELD(GcScoreData, "rank", rank)),
            NERRA_RECORD(kGameCenter, "GcUserProfileData", GcUserProfileData,
                NERRA_FIELD(GcUserProfileData, "userName", userName), NERRA_FIELD(GcUserProfileData, "userId", userId),
                NERRA_FIELD(GcUserProfileData, "isFriend", isFriend), NERRA_FIELD(GcUserProfileData, "image", image)),
            NERRA_RECORD(kGameCenter, "GcAchievementData", GcAchievementData,
                NERRA_FIELD(GcAchievementData, "identifier", identifier),
                NERRA_FIELD(GcAchievementData, "percentCompleted", percentCompleted),
                NERRA_FIELD(GcAchievementData, "completed", completed), NERRA_FIELD(GcAchievementData, "hidden", hidden),
                NERRA_FIELD(GcAchievementData, "lastReportedDate", lastReportedDate)),
            NERRA_RECORD(kGameCenter, "GcAchievementDescriptionData", GcAchievementDescriptionData,
                NERRA_FIELD(GcAchievementDescriptionData, "identifier", identifier),
                NERRA_FIELD(GcAchievementDescriptionData, "title", title),
                NERRA_FIELD(GcAchievementDescriptionData, "image", image),
                NERRA_FIELD(GcAchievementDescriptionData, "achievedDescription", achievedDescription),
                NERRA_FIELD(GcAchievementDescriptionData, "unachievedDescription", unachievedDescription),
                NERRA_FIELD(GcAchievementDescriptionData, "hidden", hidden),
                NERRA_FIELD(GcAchievementDescriptionData, "points", points)),
            NERRA_RECORD(kEngine, "SendMouseEvents/MouseHit", MouseHit, NERRA_FIELD(MouseHit, "target", target),
                NERRA_FIELD(MouseHit, "camera", camera)),
        };
        return layouts;
    }

    // The image that holds the metadata of NerraEngine, or null when the assembly is not loaded.
    // It looks among the assemblies already loaded and does not load one itself.
    MonoImage* EngineImage()
    {
        MonoAssemblyName* name = mono_assembly_name_new("NerraEngine");
        MonoAssembly* assembly = mono_assembly_loaded(name);
        // The name object was made for this one lookup and is freed before the result is tested,
        // so both outcomes release it.
        mono_assembly_name_free(name);
        return assembly ? mono_assembly_get_image(assembly) : nullptr;
    }

    // Finds the managed class of a row, or null. A plain name is looked up directly. For a nested
    // one the outer class is looked up first and its nested types are then searched by name, which
    // keeps "ParticleSystem/Particle" apart from the top-level "Particle" that has its own row.
    MonoClass* FindRecordClass(MonoImage* image, const RecordLayout& record)
    {
        std::string name = record.className;
        // For "ParticleSystem/Particle" the slash is at 14, so the outer name is the first 14
        // characters and the inner one is "Particle".
        const size_t slash = name.find('/');
        if (slash == std::string::npos)
            return mono_class_from_name(image, record.namespaceName, name.c_str());
        MonoClass* outer = mono_class_from_name(image, record.namespaceName, name.substr(0, slash).c_str());
        const std::string inner = name.substr(slash + 1);
        // Mono keeps its place in the enumeration here. It must start as null and be passed back
        // unchanged between calls.
        void* iterator = nullptr;
        // The test on outer sits inside the loop condition, so a missing outer class ends the loop
        // at once and falls through to the null result below. Otherwise the loop ends when Mono
        // returns null after the last nested type.
        while (MonoClass* nested = outer ? mono_class_get_nested_types(outer, &iterator) : nullptr)
        {
            if (inner == mono_class_get_name(nested))
                return nested;
        }
        return nullptr;
    }

    // One line per disagreement between a managed record and its native form; none when all agree.
    void CompareRecord(MonoImage* image, const RecordLayout& record, std::vector<std::string>& problems)
    {
        // Starts each line about this record, in the same form that Host_ComparedRecordNames
        // returns, so a line can be traced back to its row.
        const std::string label = std::string(record.namespaceName) + "." + record.className;
        MonoClass* klass = FindRecordClass(image, record);
        // A class of the right name that is a reference type counts as missing too, since its
        // instances are not laid out in place as a struct is. Nothing further can be compared, so
        // this is the one early way out.
        if (klass == nullptr || !mono_class_is_valuetype(klass))
        {
            problems.push_back(label + ": no such record");
            return;
        }
        // The size of the unboxed value, without an object header, which is what sizeof gives on
        // the native side. The null says that the alignment is not wanted.
        const size_t managedSize = size_t(mono_class_value_size(klass, nullptr));
        // A difference in size does not end the comparison. The lines for single fields that
        // follow usually show where the layouts part.
        if (managedSize != record.size)
            problems.push_back(label + ": size " + std::to_string(managedSize) + ", native " + std::to_string(record.size));
        // The loop over the expected fields further down cannot notice a managed field that the
        // table lacks. This count does: a field added on the managed side alone shows up as one
        // more than the native number.
        size_t instanceFields = 0;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            // Static fields, constants among them, take no room in an instance and are not in the
            // table, so counting them would report a difference that is not there.
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
                ++instanceFields;
        }
        if (instanceFields != record.fields.size())
            problems.push_back(label + ": " + std::to_string(instanceFields) + " fields, native " +
                std::to_string(record.fields.size()));
        // Driven by the table, not by the managed class, so each line names a field the native
        // side relies on.
        for (const FieldLayout& expected : record.fields)
        {
            MonoClassField* field = mono_class_get_field_from_name(klass, expected.name);
            if (field == nullptr)
            {
                problems.push_back(label + "." + expected.name + ": no such field");
                // Without a field there is no offset or type to ask for. The remaining fields are
                // still checked, so a single renamed field does not hide other differences.
                continue;
            }
            // Mono gives the offset within a boxed object, header included, for value types as
            // well. The header is two pointers, 16 bytes on a 64-bit platform, so a first field
            // reported at 16 becomes 0 and can be compared with offsetof.
            const size_t offset = size_t(mono_field_get_offset(field)) - sizeof(MonoObject);
            // mono_type_size writes the alignment through this pointer. The value itself is not
            // compared.
            int alignment = 0;
            // The room the field takes inside the struct. For a reference such as a string or an
            // object this is the size of a pointer, not of the thing it points to, so the native
            // member has to be pointer-sized as well.
            const size_t size = size_t(mono_type_size(mono_field_get_type(field), &alignment));
            // Offset and width decide, not the type. Suppose m_Data starts its struct and the
            // managed matrix were stored row by row: m21 would then be at (2 * 4 + 1) * 4 = 36
            // instead of 24 and get a line with both pairs of numbers, though the total size still
            // agreed.
            if (offset != expected.offset || size != expected.size)
                problems.push_back(label + "." + expected.name + ": offset " + std::to_string(offset) + " size " +
                    std::to_string(size) + ", native offset " + std::to_string(expected.offset) + " size " +
                    std::to_string(expected.size));
        }
    }

    // Runs the whole table against the loaded assembly and hands all differences to the script as
    // one array of strings. An empty array means that all the records agree.
    MonoArray* Host_RecordLayoutProblems()
    {
        std::vector<std::string> problems;
        MonoImage* image = EngineImage();
        // A missing assembly becomes a problem line of its own. Otherwise the array would be empty
        // and read as full agreement.
        if (image == nullptr)
            problems.push_back("NerraEngine.dll is not loaded");
        else
        {
            // All records add to the same list and none stops the loop, so one call reports
            // everything that differs.
            for (const RecordLayout& record : RecordLayouts())
                CompareRecord(image, record, problems);
        }
        return CreateStringArray(problems);
    }

    // The records the comparison covers, as "Namespace.Name" (nested ones as "Namespace.Outer/Inner").
    MonoArray* Host_ComparedRecordNames()
    {
        // Taken from the table alone, so this works whether or not the engine assembly is loaded,
        // and a name listed here says nothing about whether the managed class exists.
        std::vector<std::string> names;
        for (const RecordLayout& record : RecordLayouts())
            names.push_back(std::string(record.namespaceName) + "." + record.className);
        return CreateStringArray(names);
    }

    // Whether the start-up look-up table holds the class of that name, found.
    MonoBoolean Host_CommonClassFound(MonoString* namespaceName, MonoString* className)
    {
        // Converted to std::string first so that the comparisons in the macro below compare text
        // and not pointers.
        const std::string space = ScriptingStringToCpp(namespaceName);
        const std::string name = ScriptingStringToCpp(className);
        const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
        // Stays false for a name that the included list does not have, so an unknown class and one
        // that was not found at start-up give the same answer.
        bool found = false;
// Each class entry of the included list becomes one if statement. The entry's names must equal the
// ones asked for, its member must not be null, and the class it points to must carry that same
// name and namespace, so a pointer to some other class does not count. The null test has to stay
// ahead of the two Mono calls, which read the class. The lookup and assembly arguments are not
// used here.
#define NERRA_COMMON_CLASS(member, lookup, assembly, classNamespace, commonClassName) \
    if (space == classNamespace && name == commonClassName && common.member != nullptr && \
        name == mono_class_get_name(common.member) && space == mono_class_get_namespace(common.member)) \
        found = true;
// Expands to nothing, so method entries in the same list add no code here. Both macros are
// undefined again after the include, which leaves the names free for another expansion of the
// list.
#define NERRA_COMMON_METHOD(member, lookup, assembly, methodNamespace, methodClassName, methodName)
#include "Runtime/Mono/CommonScriptingClasses.inc"
#undef NERRA_COMMON_CLASS
#undef NERRA_COMMON_METHOD
        // MonoBoolean is a byte-sized integer type, so the answer is written out as 1 or 0.
        return found ? 1 : 0;
    }

    // Pairs the full name of a managed method with the function that runs for it. Mono does not
    // check the native signature against the managed declaration, so the parameters and return
    // type on both sides must be changed together.
    const InternalCallEntry kRecordCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::RecordLayoutProblems", Host_RecordLayoutProblems),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::ComparedRecordNames", Host_ComparedRecordNames),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::CommonClassFound", Host_CommonClassFound),
    };
    NERRA_INTERNAL_CALL_TABLE(kRecordTable, kRecordCalls);
}

// Sits outside the unnamed namespace so that other code of the host can call it; the functions and
// the table above are private to this file. It has to run before a script first calls one of these
// methods, because Mono raises an exception for an internal call it cannot resolve.
void RegisterRecordLayoutCalls()
{
    RegisterInternalCallTable(kRecordTable);
}
