/*
 * Checks how the curves of legacy clips become slots that point at live objects, and how float
 * values are written through those slots. BindingHierarchy builds the same small scene for both
 * fixtures. A typical test fills clips from NewClip with curves, adds states, calls
 * RebuildBoundCurves on the Animation and then inspects the slots or writes to them with
 * AnimationBinder::SetFloatValue. The curves have to be in the clip before the rebuild, because
 * slots and state pointers are derived from them at that moment. Two tests work without slots: one
 * on the curve hash, one on parsing material attributes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

namespace
{
    // Holds x at the given value while y runs from 0 to 1 over one second. It also serves for
    // scale curves, since both lists take the same record type.
    Vector3Curve PositionCurve(const char* path, float value)
    {
        Vector3Curve record;
        record.path = path;
        record.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(value, 0.0f, 0.0f)));
        record.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(value, 1.0f, 0.0f)));
        return record;
    }

    // A ramp from 0 to 1 over one second. The tests never evaluate these keys; they check the
    // binding and pass their own numbers to SetFloatValue.
    FloatCurve Float(const char* path, int classID, const char* attribute)
    {
        FloatCurve record;
        record.path = path;
        record.classID = classID;
        record.attribute = attribute;
        record.curve.AddKey(Keyframe(0.0f, 0.0f));
        record.curve.AddKey(Keyframe(1.0f, 1.0f));
        return record;
    }

    // A root with an Animation and a child "Arm" with a mesh renderer of two materials; "Arm/Face" has a
    // skinned renderer whose mesh has the blend-shape channels "smile" and "blink".
    struct BindingHierarchy
    {
        // Creates Root, Arm and Face from the top down, so each parent transform exists when its
        // child is attached. With withShader false the materials are created from a null shader,
        // which is enough for tests that don't read or write material values.
        void Build(bool withShader)
        {
            NerraTest::EnsureGameObjectModel();
            // The initialization callbacks run only while there is no binder, so a later test in
            // the same process doesn't repeat them when one already exists.
            if (AnimationBinder::Get() == nullptr)
                RunRuntimeInitCallbacks();
            m_Root = NerraTest::NewGameObject("Root");
            m_Animation = static_cast<Animation*>(AddComponentUnchecked(*m_Root, ClassID::Animation, nullptr, nullptr));
            m_Arm = NerraTest::NewGameObject("Arm");
            NerraTest::TransformOf(*m_Arm).SetParent(&NerraTest::TransformOf(*m_Root));
            m_Renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*m_Arm, ClassID::MeshRenderer, nullptr, nullptr));
            // The count is set before the loop below fills materials 0 and 1. It is also the limit
            // that makes a curve for "[5]" fail on writing.
            m_Renderer->SetMaterialCount(2);
            if (withShader)
            {
                m_Shader = NerraTest::NewObject<Shader>();
                // Declares exactly the two properties whose values the material test writes:
                // _Color for the alpha curves and _MainTex for the offset curve.
                EXPECT_TRUE(m_Shader->SetScriptText("Shader \"Test/Tinted\" {\nProperties { _Color (\"Color\", Color) = "
                                                    "(1,1,1,1) _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                                    "SubShader { Pass { } }\n}\n"));
            }
            for (int i = 0; i < 2; ++i)
            {
                m_Materials[i] = Nerra::Material::CreateMaterial(m_Shader, 0);
                m_Renderer->SetMaterial(PPtr<Nerra::Material>(m_Materials[i]), i);
            }
            m_Face = NerraTest::NewGameObject("Face");
            NerraTest::TransformOf(*m_Face).SetParent(&NerraTest::TransformOf(*m_Arm));
            m_Mesh = NerraTest::NewObject<Mesh>();
            // The push order decides the channel indices: "smile" is 0 and "blink" is 1.
            // BlendShapeChannels depends on both numbers.
            for (const char* name : { "smile", "blink" })
            {
                MeshBlendShapeChannel channel;
                channel.name.Assign(name, kMemGeometry);
                m_Mesh->GetShapes().channels.push_back(channel);
            }
            m_Skin = static_cast<SkinnedMeshRenderer*>(
                AddComponentUnchecked(*m_Face, ClassID::SkinnedMeshRenderer, nullptr, nullptr));
            m_Skin->SetMesh(m_Mesh);
        }
        // Tears down in dependency order: the hierarchy with its components first, then the clips,
        // mesh and materials those components referred to, and the shader after the materials made
        // from it.
        void Destroy()
        {
            // Instances the binder made for the renderer.
            std::vector<Nerra::Material*> instances;
            // This has to happen before the hierarchy is deleted, because the renderer that lists
            // the materials goes with it.
            for (int i = 0; i < m_Renderer->GetMaterialCount(); ++i)
            {
                Nerra::Material* material = m_Renderer->GetMaterial(i);
                // A material that is neither null nor one of the two created in Build must have
                // been put there by a write through the binder, and nothing else in the fixture
                // keeps a pointer to it.
                if (material != nullptr && material != m_Materials[0] && material != m_Materials[1])
                    instances.push_back(material);
            }
            NerraTest::DeleteHierarchy(m_Root);
            for (Nerra::Material* material : instances)
                DeleteObject(material);
            for (AnimationClip* clip : m_Clips)
                DeleteObject(clip);
            DeleteObject(m_Mesh);
            for (Nerra::Material* material : m_Materials)
                DeleteObject(material);
            if (m_Shader != nullptr)
                DeleteObject(m_Shader);
        }

        // The fixture owns the clip through m_Clips and deletes it in Destroy, after the Animation
        // whose states use it. Tests must not delete it themselves.
        AnimationClip* NewClip()
        {
            m_Clips.push_back(NerraTest::NewObject<AnimationClip>());
            return m_Clips.back();
        }
        AnimationState* AddState(AnimationClip* clip) { return m_Animation->AddState(clip->GetName(), clip, 2); }

        // Clears both outputs first, so a rejected attribute can't leave the result of an earlier
        // call behind. The return value says whether the attribute was bound.
        bool Target(int classID, Object& target, const char* attribute, void*& pointer, int& kind)
        {
            pointer = nullptr;
            kind = 0;
            return AnimationBinder::CalculateTargetPtr(*AnimationBinder::Get(), classID, target, attribute, pointer, kind);
        }

        // The three objects form one chain, Root over Arm over Face, so deleting m_Root takes the
        // other two and their components along.
        Nerra::GameObject* m_Root = nullptr;
        Nerra::GameObject* m_Arm = nullptr;
        Nerra::GameObject* m_Face = nullptr;
        Animation* m_Animation = nullptr;
        MeshRenderer* m_Renderer = nullptr;
        // DestroyedTargetDropsTheBindings deletes this component itself and sets the pointer to
        // null. Destroy doesn't use it.
        SkinnedMeshRenderer* m_Skin = nullptr;
        // The shared materials. Destroy compares against them to find the instances, so they must
        // stay the ones Build created.
        Nerra::Material* m_Materials[2] = {};
        Mesh* m_Mesh = nullptr;
        // Stays null when Build is called without a shader, which is why Destroy tests it.
        Shader* m_Shader = nullptr;
        std::vector<AnimationClip*> m_Clips;
    };

    // Runs without a graphics device. Binding a material attribute needs just the text and the
    // renderer, so even the attribute parsing test can use this fixture.
    class AnimationBinderTest : public ::testing::Test, public BindingHierarchy
    {
    protected:
        void SetUp() override { Build(false); }
        void TearDown() override { Destroy(); }
    };

    // Material values need the properties of a parsed shader, so a device.
    class AnimationBinderMaterialTest : public NerraTest::ES2ProgramTest, public BindingHierarchy
    {
    protected:
        // The device has to be up before Build(true) parses the shader, so the base set-up runs in
        // front of it.
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ES2ProgramTest::SetUp();
            if (HasFatalFailure())
                return;
            Build(true);
        }
        void TearDown() override
        {
            // The reverse of SetUp: the materials and the shader are deleted while the device is
            // still there.
            Destroy();
            ES2ProgramTest::TearDown();
        }
    };
}

// The hash is the ELF hash of the path XORed with that of the attribute and with 4. For "\xff" the
// signed byte gives 0xFFFFFFFF; folding the top four bits down leaves 0x0FFFFF0F, and the final 4
// makes it 0x0FFFFF0B.
TEST(AnimationCurveID, HashAndEquality)
{
    // The ELF hash of "a" is 97; of "" is 0.
    EXPECT_EQ(CurveID::CalculateHash("", "a"), 97u ^ 4u);
    // Equal path and attribute cancel each other: 97 ^ 97 ^ 4 = 4.
    EXPECT_EQ(CurveID::CalculateHash("a", "a"), 4u);
    // Results below 2 become 2: "" ^ 4 ^ H("\x05") = 1.
    EXPECT_EQ(CurveID::CalculateHash("", "\x05"), 2u);
    // Characters count as signed bytes.
    EXPECT_EQ(CurveID::CalculateHash("", "\xff"), uint32_t(-1) ^ 0xF0000000u ^ 0xF0u ^ 4u);
    // A second buffer with the same text, so a and b are equal only if the path is compared by its
    // characters and not by its address.
    std::string path = "Arm";
    CurveID a("Arm", 4, "m_LocalPosition", nullptr, CurveID::CalculateHash("Arm", "m_LocalPosition"));
    CurveID b(path.c_str(), 4, "m_LocalPosition", nullptr, a.hash);
    EXPECT_TRUE(a == b);
    // The hash in b is still the one taken from a, so this shows that equal hashes and names
    // aren't enough: the class must match too.
    b.classID = 114;
    EXPECT_FALSE(a == b);
}

// A slot stands for one combination of path, class and attribute, shared by all states of the
// component. Each state has an array parallel to the slots, with a pointer to its own curve or
// null.
TEST_F(AnimationBinderTest, TwoClipsShareASlotAndEachStatePointsAtItsOwnCurve)
{
    AnimationClip* walk = NewClip();
    walk->GetPositionCurves().push_back(PositionCurve("Arm", 1.0f));
    AnimationClip* wave = NewClip();
    QuaternionCurve rotation;
    rotation.path = "Arm";
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
    wave->GetRotationCurves().push_back(rotation);
    wave->GetPositionCurves().push_back(PositionCurve("Arm", 2.0f));
    wave->GetPositionCurves().push_back(PositionCurve("Missing", 3.0f));
    AnimationState* walking = AddState(walk);
    AnimationState* waving = AddState(wave);
    m_Animation->RebuildBoundCurves();

    Animation::BoundCurves& slots = m_Animation->GetBoundCurves();
    // Four curves give three slots, because the position of "Arm" occurs in both clips: slot 0 is
    // that position, slot 1 the rotation of "Arm" and slot 2 the position of "Missing".
    ASSERT_EQ(slots.size(), 3u);
    Transform& arm = NerraTest::TransformOf(*m_Arm);
    EXPECT_EQ(slots[0].kind, AnimationBinder::kBindTransformPosition);
    EXPECT_EQ(slots[0].targetPtr, &arm.GetLocalPosition());
    EXPECT_EQ(slots[0].targetObject, &arm);
    EXPECT_EQ(slots[0].targetInstanceID, arm.GetInstanceID());
    EXPECT_EQ(slots[1].kind, AnimationBinder::kBindTransformRotation);
    // No object has the path "Missing", yet the curve keeps a slot. The arrays of the states
    // thereby stay aligned with the slot numbers.
    EXPECT_EQ(slots[2].kind, AnimationBinder::kUnbound);
    // The pointers lead into the clip's own curve list instead of to copies. Adding curves to that
    // list after a rebuild may move its elements, so a new rebuild is needed before the pointers
    // are used again.
    EXPECT_EQ(walking->GetCurves()[0], &walk->GetPositionCurves()[0].curve);
    EXPECT_EQ(walking->GetCurves()[1], nullptr);
    EXPECT_EQ(waving->GetCurves()[0], &wave->GetPositionCurves()[0].curve);
    EXPECT_EQ(waving->GetCurves()[1], &wave->GetRotationCurves()[0].curve);
    EXPECT_EQ(waving->GetCurves()[2], &wave->GetPositionCurves()[1].curve);
    EXPECT_TRUE(walking->OwnsCurves());
    // Position contributes 1 and rotation 2, so the mask is 1 | 2 = 3.
    EXPECT_EQ(m_Animation->GetTransformChangeMask(), 3);
    ASSERT_EQ(m_Animation->GetAffectedRoots().size(), 1u);
    EXPECT_EQ(m_Animation->GetAffectedRoots()[0], &arm);
    EXPECT_EQ(m_Animation->GetDirtyMask() & Animation::kRebindDirtyMask, 0);
    // Hashes are cached in the records.
    EXPECT_EQ(walk->GetPositionCurves()[0].m_BindingHash, CurveID::CalculateHash("Arm", "m_LocalPosition"));
}

// Face lies below Arm and both are animated. Only Arm is listed, since a change to it already
// reaches everything beneath it.
TEST_F(AnimationBinderTest, AffectedRootsStopAtTheFirstAnimatedTransform)
{
    AnimationClip* clip = NewClip();
    clip->GetScaleCurves().push_back(PositionCurve("Arm/Face", 1.0f));
    clip->GetPositionCurves().push_back(PositionCurve("Arm", 1.0f));
    AddState(clip);
    m_Animation->RebuildBoundCurves();
    ASSERT_EQ(m_Animation->GetAffectedRoots().size(), 1u);
    EXPECT_EQ(m_Animation->GetAffectedRoots()[0], &NerraTest::TransformOf(*m_Arm));
    // Position contributes 1 and scale 8. The mask joins the bits of all animated transforms, not
    // just those of the listed root.
    EXPECT_EQ(m_Animation->GetTransformChangeMask(), 1 | 8);
}

// A single component is addressed as a plain float, so the slot points straight at x inside the
// transform's local position and has a different kind from a whole position curve.
TEST_F(AnimationBinderTest, FloatFieldOfATransformBindsThroughTheTypeTree)
{
    AnimationClip* clip = NewClip();
    clip->GetFloatCurves().push_back(Float("Arm", ClassID::Transform, "m_LocalPosition.x"));
    AddState(clip);
    m_Animation->RebuildBoundCurves();
    const BoundLegacyCurve& slot = m_Animation->GetBoundCurves()[0];
    Transform& arm = NerraTest::TransformOf(*m_Arm);
    EXPECT_EQ(slot.kind, AnimationBinder::kBindFloat);
    EXPECT_EQ(slot.targetPtr, &arm.GetLocalPosition().x);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(slot, 2.5f));
    EXPECT_EQ(arm.GetLocalPosition().x, 2.5f);
    // The transform rule matches only the whole name; the change mask follows the prefix.
    EXPECT_EQ(m_Animation->GetTransformChangeMask(), 1);
}

// An attribute is an optional "[n]." with the material index, a property name and an optional
// component. The binding packs base kind, property and component into one number: "[1]._Color.a"
// gives base 12, the id of _Color and component 3, with index 1 kept apart.
TEST_F(AnimationBinderTest, MaterialAttributes)
{
    const int color = InternPropertyName("_Color");
    const int mainTex = InternPropertyName("_MainTex");
    const int shininess = InternPropertyName("_Shininess");
    // Base 11 is a plain float, 12 a color component and 13 a texture transform. Scale x and y are
    // components 0 and 1, offset x and y are 2 and 3. Colors accept "y" as well as "g"-style
    // letters, but exactly one letter, so "_Color.rgb" is refused. "_Shininess" binds although no
    // shader declares it.
    struct Case { const char* attribute; bool bound; int base, property, component, index; } cases[] = {
        { "[1]._Color.a", true, 12, color, 3, 1 },
        { "_MainTex.offset.x", true, 13, mainTex, 2, 0 },
        { "_MainTex.offset.y", true, 13, mainTex, 3, 0 },
        { "_MainTex.scale.x", true, 13, mainTex, 0, 0 },
        { "[0]._MainTex.scale.y", true, 13, mainTex, 1, 0 },
        { "_Shininess", true, 11, shininess, 0, 0 },
        { "_Color.r", true, 12, color, 0, 0 },
        { "_Color.y", true, 12, color, 1, 0 },
        { "_Color.b", true, 12, color, 2, 0 },
        { "_Color.rgb", false, 0, 0, 0, 0 },
        { "_Color.q", false, 0, 0, 0, 0 },
        { "[x]._Color.a", false, 0, 0, 0, 0 },
        { "[1]", false, 0, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        void* pointer = nullptr;
        int kind = 0;
        // The class is Material, but the object passed in is the renderer that holds the
        // materials.
        EXPECT_EQ(Target(ClassID::Material, *m_Renderer, c.attribute, pointer, kind), c.bound) << c.attribute;
        if (!c.bound)
            continue;
        EXPECT_EQ(AnimationBinder::BaseKind(kind), c.base) << c.attribute;
        EXPECT_EQ(AnimationBinder::PropertyOfKind(kind), c.property) << c.attribute;
        EXPECT_EQ(AnimationBinder::ComponentOfKind(kind), c.component) << c.attribute;
        // For material bindings the pointer isn't an address. It carries the material index and
        // must not be dereferenced.
        EXPECT_EQ(reinterpret_cast<intptr_t>(pointer), c.index) << c.attribute;
    }
}

TEST_F(AnimationBinderMaterialTest, MaterialValuesGoToAnInstanceBelowTheCount)
{
    AnimationClip* clip = NewClip();
    clip->GetFloatCurves().push_back(Float("Arm", ClassID::Material, "[1]._Color.a"));
    clip->GetFloatCurves().push_back(Float("Arm", ClassID::Material, "[5]._Color.a"));
    clip->GetFloatCurves().push_back(Float("Arm", ClassID::Material, "_MainTex.offset.x"));
    AddState(clip);
    m_Animation->RebuildBoundCurves();
    Animation::BoundCurves& slots = m_Animation->GetBoundCurves();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].targetObject, m_Renderer);
    // Read before the write, so the later comparison can show that the shared material kept its
    // alpha.
    const float sharedAlpha = m_Materials[1]->GetColor(InternPropertyName("_Color")).a;
    EXPECT_TRUE(AnimationBinder::SetFloatValue(slots[0], 0.25f));
    // After the write the renderer returns an instance in place of the shared material, so the
    // material has to be fetched again. Destroy finds this instance through the renderer and
    // deletes it.
    Nerra::Material* instance = m_Renderer->GetMaterial(1);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, m_Materials[1]);
    EXPECT_EQ(instance->GetColor(InternPropertyName("_Color")).a, 0.25f);
    EXPECT_EQ(m_Materials[1]->GetColor(InternPropertyName("_Color")).a, sharedAlpha);
    // Index 5 lies beyond the two materials. The write reports failure and doesn't enlarge the
    // material list.
    EXPECT_FALSE(AnimationBinder::SetFloatValue(slots[1], 0.5f));
    EXPECT_EQ(m_Renderer->GetMaterialCount(), 2);
    // Without a "[n]." prefix the curve addresses material 0.
    EXPECT_TRUE(AnimationBinder::SetFloatValue(slots[2], 0.75f));
    EXPECT_EQ(m_Renderer->GetMaterial(0)->GetTextureOffset(InternPropertyName("_MainTex")).x, 0.75f);
}

TEST_F(AnimationBinderTest, BoolAndActiveFlagThresholds)
{
    AnimationClip* clip = NewClip();
    clip->GetFloatCurves().push_back(Float("Arm", ClassID::MeshRenderer, "m_Enabled"));
    clip->GetFloatCurves().push_back(Float("Arm", ClassID::GameObject, "m_IsActive"));
    AddState(clip);
    m_Animation->RebuildBoundCurves();
    Animation::BoundCurves& slots = m_Animation->GetBoundCurves();
    ASSERT_EQ(slots.size(), 2u);
    // Fatal on a mismatch, because the loop below reads the target pointer as a single byte, which
    // holds only for this kind.
    ASSERT_EQ(slots[0].kind, AnimationBinder::kBindBool);
    EXPECT_EQ(slots[1].kind, AnimationBinder::kBindGameObjectActive);
    EXPECT_EQ(slots[1].targetObject, m_Arm);
    struct Case { float value; bool on; } cases[] = {
        { 0.0011f, true }, { -0.0011f, true }, { 0.001f, false }, { -0.001f, false }, { 0.0f, false }, { 1.0f, true },
        { 0.0005f, false },
    };
    for (const Case& c : cases)
    {
        // A write counts as successful even if the flag already has that value, as between the
        // first two cases.
        EXPECT_TRUE(AnimationBinder::SetFloatValue(slots[0], c.value));
        EXPECT_EQ(*static_cast<uint8_t*>(slots[0].targetPtr), c.on ? 1 : 0) << c.value;
        EXPECT_TRUE(AnimationBinder::SetFloatValue(slots[1], c.value));
        EXPECT_EQ(m_Arm->IsSelfActive(), c.on) << c.value;
    }
}

TEST_F(AnimationBinderTest, BlendShapeChannels)
{
    AnimationClip* clip = NewClip();
    clip->GetFloatCurves().push_back(Float("Arm/Face", ClassID::SkinnedMeshRenderer, "blendShape.blink"));
    clip->GetFloatCurves().push_back(Float("Arm/Face", ClassID::SkinnedMeshRenderer, "blendShape.frown"));
    AddState(clip);
    m_Animation->RebuildBoundCurves();
    Animation::BoundCurves& slots = m_Animation->GetBoundCurves();
    ASSERT_EQ(slots.size(), 2u);
    // The kind includes the channel index: "blink" is channel 1 and appears as 16 above the base
    // kind.
    EXPECT_EQ(slots[0].kind, AnimationBinder::kBindBlendShape + 16);
    EXPECT_EQ(slots[0].targetObject, m_Skin);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(slots[0], 40.0f));
    EXPECT_EQ(m_Skin->GetBlendShapeWeight(1), 40.0f);
    // The neighboring channel stays untouched, so the index was decoded correctly and not merely
    // accepted.
    EXPECT_EQ(m_Skin->GetBlendShapeWeight(0), 0.0f);
    // An unknown channel falls through to the type tree, which has no such field.
    EXPECT_EQ(slots[1].kind, AnimationBinder::kUnbound);
}

TEST_F(AnimationBinderTest, DestroyedTargetDropsTheBindings)
{
    AnimationClip* clip = NewClip();
    clip->GetFloatCurves().push_back(Float("Arm/Face", ClassID::SkinnedMeshRenderer, "blendShape.smile"));
    clip->GetPositionCurves().push_back(PositionCurve("Arm", 1.0f));
    AddState(clip);
    m_Animation->RebuildBoundCurves();
    ASSERT_EQ(m_Animation->GetBoundCurves().size(), 2u);
    // With every target alive, validation changes nothing: the slots stay and no rebind is
    // requested.
    m_Animation->ValidateBoundCurves();
    EXPECT_EQ(m_Animation->GetBoundCurves().size(), 2u);
    EXPECT_EQ(m_Animation->GetDirtyMask() & Animation::kRebindDirtyMask, 0);

    // The component is detached before it is deleted, so Face doesn't keep a pointer to it. Face
    // itself and its transform live on.
    m_Face->DetachComponentAt(m_Face->FindComponentIndex(m_Skin));
    DeleteObject(m_Skin);
    m_Skin = nullptr;
    m_Animation->ValidateBoundCurves();
    // One dead target discards all slots, including the healthy position slot of Arm, and sets the
    // rebind bit. The bindings come back only with the next rebuild.
    EXPECT_TRUE(m_Animation->GetBoundCurves().empty());
    EXPECT_NE(m_Animation->GetDirtyMask() & Animation::kRebindDirtyMask, 0);
    m_Animation->RebuildBoundCurves();
    ASSERT_EQ(m_Animation->GetBoundCurves().size(), 2u);
    // The path still exists but the component doesn't, so this curve gets an unbound slot. The
    // position curve comes first in the slots although the float curve was added to the clip
    // before it.
    EXPECT_EQ(m_Animation->GetBoundCurves()[1].kind, AnimationBinder::kUnbound);
    EXPECT_EQ(m_Animation->GetBoundCurves()[0].kind, AnimationBinder::kBindTransformPosition);
}
