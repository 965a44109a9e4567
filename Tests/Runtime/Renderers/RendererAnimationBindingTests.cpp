/*
 * Checks how animation curves drive a renderer through two bindings taken from the shared cache:
 * one swaps the materials in its slots by object reference, the other writes colour, vector and
 * float values into the renderer's property block. An attribute string becomes a bound record
 * through MatchAttribute and then Bind, and reads and writes afterwards go through that record.
 * The fixture holds one quad with its renderer, plus the materials and shaders a test asks for,
 * and takes them down before the device. Two tests also draw the quad and read its centre pixel.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Animation/RendererAnimationBinding.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    // These two numbers pick the binding when the cache is asked: with a renderer class, 21 gives
    // the one for material slots and 22 the one for material properties.
    constexpr int kSlotType = 21;
    constexpr int kPropertyType = 22;

    // Draws its _Color uniform (where the renderer's block reaches it at the draw); declares a colour, a
    // vector and a float.
    std::string TintShader(const char* name, bool withStrength)
    {
        // The vertex stage passes positions through untouched, so mesh coordinates are already
        // clip space and no camera or object matrix affects the picture. The same shader is
        // written twice because the older language uses attribute and gl_FragColor where version
        // 300 es needs in and a declared output.
        const std::string stages = "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                   "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                   "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\n"
                                   "void main() { gl_FragColor = _Color; }\n#endif\n";
        const std::string stages3 = "#ifdef VERTEX\nin vec4 _glesVertex;\n"
                                    "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                    "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nout lowp vec4 color;\n"
                                    "void main() { color = _Color; }\n#endif\n";
        // Leaving _Strength out of some materials lets a test see which material in the list
        // answered a read.
        const std::string strength = withStrength ? " _Strength (\"Strength\", Float) = 0.75" : "";
        return std::string("Shader \"") + name + "\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) "
               "_Offset (\"Offset\", Vector) = (1,2,3,4)" + strength + " }\n"
               "SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {\n"
               "SubProgram \"gles \" { \"!!GLES\n" + stages + "\" }\n"
               "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + stages3 + "\" }\n} } }\nFallback Off\n}\n";
    }

    // One quad from -0.5 to 0.5: the middle of the 16x16 target.
    void MakeQuad(Mesh& mesh)
    {
        // With positions used as clip space, -0.5 to 0.5 covers pixels 4 to 12 of 16 on both axes,
        // so pixel (8, 8) lies well inside. The shader culls nothing, so the winding of the two
        // triangles does not matter.
        const float positions[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0};
        const uint16_t indices[] = {0, 1, 3, 0, 3, 2};
        NerraTest::SetMeshVertices(mesh, 1u << kVertexChannelPosition, 4, positions);
        NerraTest::SetMeshIndices(mesh, indices, 6);
        NerraTest::AddMeshSubMesh(mesh, 0, 6, kPrimitiveTriangles, 0, 4);
        mesh.RecalculateBounds();
    }

    int Name(const char* name) { return InternPropertyName(name); }

    // The bool parameter chooses the device: true runs a test on ES3, false on ES2.
    class RendererAnimationBindingTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ES2ProgramTest::SetUp();
            // A fatal assertion in the base SetUp returns only from that function, so the failure
            // has to be looked for here before anything is built on a device that may not exist.
            if (HasFatalFailure())
                return;
            Material::InitializeClass();
            mesh = NerraTest::MakeMesh();
            MakeQuad(*mesh);
            gameObject = NerraTest::NewGameObject("animated");
            static_cast<MeshFilter*>(AddComponentUnchecked(*gameObject, ClassID::MeshFilter, nullptr, nullptr))
                ->SetSharedMesh(mesh.get());
            renderer = static_cast<MeshRenderer*>(
                AddComponentUnchecked(*gameObject, ClassID::MeshRenderer, nullptr, nullptr));
            // The bindings belong to the cache; the fixture only borrows the pointers, and
            // TearDown leaves them alone.
            slots = GetGenericAnimationBindingCache()->FindBinding(ClassID::MeshRenderer, kSlotType);
            properties = GetGenericAnimationBindingCache()->FindBinding(ClassID::MeshRenderer, kPropertyType);
            ASSERT_NE(slots, nullptr);
            ASSERT_NE(properties, nullptr);
        }
        void TearDown() override
        {
            // The object is still null if SetUp gave up early. The order then runs from user to
            // used: the renderer goes before its mesh and materials, the materials before their
            // shaders, and the device last.
            if (gameObject != nullptr)
                DestroyObjectChecked(gameObject);
            UpdateRenderersInUpdateList();
            mesh.reset();
            for (Material* material : materials)
                DeleteObject(material);
            shaders.clear();
            ES2ProgramTest::TearDown();
        }
        Material& NewMaterial(bool withStrength, const ColorRGBAf& colour)
        {
            shaders.push_back(NerraTest::MakeObject<Shader>());
            // EXPECT is used because the ASSERT macros return without a value and cannot stand in
            // a function that returns a reference.
            EXPECT_TRUE(shaders.back()->SetScriptText(TintShader("Test/Tint", withStrength)));
            materials.push_back(Material::CreateMaterial(shaders.back().get(), 0));
            materials.back()->SetColor(Name("_Color"), colour);
            return *materials.back();
        }
        void SetSlots(std::initializer_list<Material*> list)
        {
            // The count is set first so that each index written below exists. A null entry in the
            // list leaves its slot empty, which the read test relies on.
            renderer->SetMaterialCount(int(list.size()));
            int i = 0;
            for (Material* material : list)
                renderer->SetMaterial(PPtr<Material>(material), i++);
        }
        // Matches and binds as the cache's caller does: the bound record starts with the plug-in and target.
        BoundProperty BindCurve(const IAnimationBinding& binding, const char* attribute, bool reference, int& valueClass)
        {
            // A failed match is only recorded, and the bind still runs on whatever the match left
            // in the record, so later failures in the same test may merely follow from this one.
            GenericBinding generic;
            EXPECT_TRUE(binding.MatchAttribute(attribute, reference, generic)) << attribute;
            BoundProperty bound;
            bound.customBinding = const_cast<IAnimationBinding*>(&binding);
            // Reads and writes are given nothing but the bound record, so the renderer they act on
            // has to be stored in it.
            bound.targetObject = renderer;
            valueClass = binding.Bind(*renderer, generic, bound);
            return bound;
        }
        // The centre pixel after drawing the material's pass with the renderer and its block.
        std::vector<uint8_t> DrawCentre(Material& material)
        {
            StartPlainFrame();
            const ChannelBindings* bindings = material.SetPass(0);
            // Without a usable pass the result is transparent black, which fails the callers'
            // colour checks instead of dereferencing null.
            EXPECT_NE(bindings, nullptr);
            if (bindings == nullptr)
                return {0, 0, 0, 0};
            // The box itself is dropped; asking for it brings the renderer's transform info up to
            // date before the matrix and transform type are read from it.
            renderer->GetWorldAABB();
            const TransformInfo& info = renderer->GetTransformInfo();
            DrawBatchItem({info.worldMatrix, renderer, 0, info.transformType}, *bindings);
            return Pixel(8, 8);
        }

        // The smart pointer owns the mesh while the filter on the game object merely refers to it,
        // so the mesh has to outlive the object.
        NerraTest::ObjectPtr<Mesh> mesh;
        Nerra::GameObject* gameObject = nullptr;
        MeshRenderer* renderer = nullptr;
        IAnimationBinding* slots = nullptr;
        IAnimationBinding* properties = nullptr;
        std::vector<NerraTest::ObjectPtr<Shader>> shaders;
        std::vector<Material*> materials;
    };
}

// Bool() supplies false and true, so each TEST_P of this fixture runs once per device.
INSTANTIATE_TEST_SUITE_P(Devices, RendererAnimationBindingTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(RendererAnimationBindingTest, TheCacheServesBothTypesToRenderersOnly)
{
    GenericAnimationBindingCache& cache = *GetGenericAnimationBindingCache();
    // Asking for the base Renderer class gives the very same binding objects as asking for
    // MeshRenderer, while classes that are no renderers get null even for a known type number.
    EXPECT_EQ(cache.FindBinding(ClassID::Renderer, kSlotType), slots);
    EXPECT_EQ(cache.FindBinding(ClassID::Renderer, kPropertyType), properties);
    EXPECT_NE(slots, properties);
    EXPECT_NE(dynamic_cast<RendererAnimationBinding*>(slots), nullptr);
    EXPECT_NE(dynamic_cast<RendererMaterialAnimationBinding*>(properties), nullptr);
    EXPECT_EQ(cache.FindBinding(ClassID::Transform, kSlotType), nullptr);
    EXPECT_EQ(cache.FindBinding(ClassID::MonoBehaviour, kPropertyType), nullptr);
    // Neither names anything for tools.
    std::string text = "x";
    // The text starts as "x" so that an empty result shows the call cleared it, not that it left
    // it alone.
    slots->PropertyPathToAttribute(*renderer, "path", text);
    EXPECT_EQ(text, "");
    text = "x";
    properties->AttributeToPropertyPath(BoundProperty(), text);
    EXPECT_EQ(text, "");
}

TEST_P(RendererAnimationBindingTest, SlotAttributesBindOnReferenceCurvesOnly)
{
    struct Case
    {
        const char* attribute;
        bool reference;
        bool binds;
        uint32_t slot;
    };
    // The index has to be a complete, non-negative number between the brackets: "[12]" reads both
    // digits, "[2x]" fails on the trailing letter, and 99999999999 is refused because it does not
    // fit in 32 bits. The prefix must also start the string, so "x m_Materials" does not match.
    const Case cases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},
        {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[12]", true, true, 12},
        {"m_Materials.Array.data[2]", false, false, 0},
        {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[", true, false, 0},
        {"m_Materials.Array.data", true, false, 0},
        {"m_Materials.Array.data[]", true, false, 0},
        {"m_Materials.Array.data[two]", true, false, 0},
        {"m_Materials.Array.data[2x]", true, false, 0},
        {"m_Materials.Array.data[99999999999]", true, false, 0},
        {"m_Other.Array.data[2]", true, false, 0},
        {"x m_Materials.Array.data[2]", true, false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        // The junk value proves that the match writes the slot. With a cleared field, the case of
        // slot 0 would pass even if nothing had been stored.
        generic.attribute = 0xDEADBEEF;
        EXPECT_EQ(slots->MatchAttribute(c.attribute, c.reference, generic), c.binds) << c.attribute;
        if (!c.binds)
            continue;
        EXPECT_EQ(generic.attribute, c.slot) << c.attribute;
        BoundProperty bound;
        // Starts at 77 for the same reason: slot 0 must be seen to overwrite something.
        bound.customIndex = 77;
        EXPECT_EQ(slots->Bind(*renderer, generic, bound), ClassID::Material) << c.attribute;
        EXPECT_EQ(bound.customIndex, c.slot) << c.attribute;
    }
}

TEST_P(RendererAnimationBindingTest, ASlotCurveSwapsTheMaterialOfItsSlotWithinTheCount)
{
    Material& a = NewMaterial(false, ColorRGBAf(1, 0, 0, 1));
    Material& b = NewMaterial(false, ColorRGBAf(0, 1, 0, 1));
    Material& c = NewMaterial(false, ColorRGBAf(0, 0, 1, 1));
    SetSlots({&a, &b, &c});
    int valueClass = 0;
    // No range check happens at binding time, as the later bind of slot 5 shows; the slot is
    // compared with the material count when the curve is read or written.
    BoundProperty second = BindCurve(*slots, "m_Materials.Array.data[2]", true, valueClass);
    EXPECT_EQ(valueClass, ClassID::Material);
    EXPECT_EQ(slots->GetReference(second), c.GetInstanceID());
    // The slots now hold a, b, a. Checking the other two shows that the write touched its own slot
    // and that one material may fill several.
    slots->SetReference(second, a.GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(2).GetInstanceID(), a.GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), a.GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(1).GetInstanceID(), b.GetInstanceID());

    // Slot 5 of three: nothing changes, nothing is read.
    BoundProperty fifth = BindCurve(*slots, "m_Materials.Array.data[5]", true, valueClass);
    // A write past the end must not grow the list, so the count stays 3, and a read there gives 0,
    // meaning no object.
    slots->SetReference(fifth, b.GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialCount(), 3);
    EXPECT_EQ(slots->GetReference(fifth), 0);
    // Floats mean nothing to it.
    EXPECT_EQ(slots->GetFloat(second), 0.0f);
    slots->SetFloat(second, 3.0f);
    EXPECT_EQ(renderer->GetMaterial(2).GetInstanceID(), a.GetInstanceID());

    // The first slot's swap shows in the draw.
    BoundProperty first = BindCurve(*slots, "m_Materials.Array.data[0]", true, valueClass);
    // Slot 0 held the red material; after the swap the draw uses b, whose colour (0, 1, 0, 1)
    // comes out as 0, 255, 0, 255.
    slots->SetReference(first, b.GetInstanceID());
    ASSERT_FALSE(renderer->GetMaterial(0).IsNull());
    EXPECT_TRUE(NerraTest::NearRGBA(DrawCentre(*renderer->GetMaterial(0)), 0, 255, 0, 255));
}

TEST_P(RendererAnimationBindingTest, PropertyAttributesGiveComponentAndKindOverTheNameHash)
{
    struct Case
    {
        const char* attribute;
        bool reference;
        bool binds;
        const char* name;
        uint32_t component;
        uint32_t kind;
    };
    // The suffix decides the kind: r, g, b, a give a colour (1), x, y, z, w a vector (0), and no
    // suffix a float (2). A suffix must be exactly one known letter, so ".rg" and a bare "." are
    // refused, and so is every attribute of a reference curve.
    const Case cases[] = {
        {"material._Color.r", false, true, "_Color", 0, 1},
        {"material._Color.g", false, true, "_Color", 1, 1},
        {"material._Color.b", false, true, "_Color", 2, 1},
        {"material._Color.a", false, true, "_Color", 3, 1},
        {"material._Offset.x", false, true, "_Offset", 0, 0},
        {"material._Offset.y", false, true, "_Offset", 1, 0},
        {"material._Offset.z", false, true, "_Offset", 2, 0},
        {"material._Offset.w", false, true, "_Offset", 3, 0},
        {"material._Strength", false, true, "_Strength", 0, 2},
        {"material._Color.q", false, false, "", 0, 0},
        {"material._Color.rg", false, false, "", 0, 0},
        {"material._Color.", false, false, "", 0, 0},
        {"material._Color.r", true, false, "", 0, 0},
        {"materials._Color.r", false, false, "", 0, 0},
        {"_Color.r", false, false, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(properties->MatchAttribute(c.attribute, c.reference, generic), c.binds) << c.attribute;
        if (!c.binds)
            continue;
        // The hash fills bits 0 to 27, the component bits 28 and 29, the kind bits 30 and 31. For
        // "_Color.g" that adds 0x10000000 and 0x40000000, so 0x50000000 on top of the hash. The
        // hash is not masked here, so PropertyNameHash itself has to stay within 28 bits.
        const uint32_t expected = uint32_t(PropertyNameHash(c.name)) | (c.component << 28) | (c.kind << 30);
        EXPECT_EQ(generic.attribute, expected) << c.attribute;
        // Binding replaces the hash with the interned name's id and keeps component and kind.
        const int id = Name(c.name);
        BoundProperty bound;
        EXPECT_EQ(properties->Bind(*renderer, generic, bound), 100002) << c.attribute;
        EXPECT_EQ(bound.customIndex, (uint32_t(id) & 0x0FFFFFFFu) | (c.component << 28) | (c.kind << 30)) << c.attribute;
    }
    // The hash is the standard CRC-32 of the name, low 28 bits.
    GenericBinding generic;
    ASSERT_TRUE(properties->MatchAttribute("material._Color.a", false, generic));
    // Worked out, 0x2DAF8B71 loses its top four bits and becomes 0x0DAF8B71; component 3 and kind
    // 1 then make it 0x7DAF8B71.
    EXPECT_EQ(generic.attribute, (0x2DAF8B71u & 0x0FFFFFFFu) | (3u << 28) | (1u << 30));
    // This depends on the name staying unknown: if anything in the same process interned it, Bind
    // would find an id and the last check would fail.
    ASSERT_TRUE(properties->MatchAttribute("material._NeverInterned", false, generic));
    EXPECT_EQ(generic.attribute, (0x55A2D172u & 0x0FFFFFFFu) | 0x80000000u);
    // A name no shader property has resolves to no id.
    BoundProperty bound;
    properties->Bind(*renderer, generic, bound);
    // An id of -1 cut to 28 bits is 0x0FFFFFFF; with the float kind on top the record holds
    // 0x8FFFFFFF.
    EXPECT_EQ(bound.customIndex, 0x0FFFFFFFu | 0x80000000u);
}

TEST_P(RendererAnimationBindingTest, ReadsComeFromTheFirstMaterialWithThePropertyUntilTheRendererHoldsItsOwn)
{
    Material& plain = NewMaterial(false, ColorRGBAf(1, 0, 0, 1));
    Material& strong = NewMaterial(true, ColorRGBAf(0, 0, 1, 1));
    // Differs from the shader's default of 0.75, so a read of 0.25 can only be the value set on
    // this material.
    strong.SetFloat(Name("_Strength"), 0.25f);
    SetSlots({nullptr, &plain, &strong});
    int valueClass = 0;
    BoundProperty green = BindCurve(*properties, "material._Color.g", false, valueClass);
    BoundProperty red = BindCurve(*properties, "material._Color.r", false, valueClass);
    BoundProperty strength = BindCurve(*properties, "material._Strength", false, valueClass);
    BoundProperty offsetZ = BindCurve(*properties, "material._Offset.z", false, valueClass);
    EXPECT_EQ(valueClass, 100002);

    // Before any write: the empty slot is passed over, _Color from the first material, _Strength from the
    // only material that has it, the vector read as a colour.
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
    // Red tells the two materials apart: the first is red and gives 1, the second is blue and
    // would give 0.
    EXPECT_EQ(properties->GetFloat(red), 1.0f);
    EXPECT_EQ(properties->GetFloat(green), 0.0f);
    EXPECT_EQ(properties->GetFloat(strength), 0.25f);
    // Nothing set _Offset, so this is the third component of the shader's default (1, 2, 3, 4).
    EXPECT_EQ(properties->GetFloat(offsetZ), 3.0f);
    BoundProperty missing = BindCurve(*properties, "material._Missing", false, valueClass);
    // A property that no material has reads as 0 and raises no failure.
    EXPECT_EQ(properties->GetFloat(missing), 0.0f);

    // A write goes to the renderer's block (zeros elsewhere) and its hash; the shared material keeps its value.
    properties->SetFloat(green, 0.5f);
    MaterialPropertyBlock* block = renderer->GetCustomProperties();
    ASSERT_NE(block, nullptr);
    const float* colour = block->FindVector(Name("_Color"));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(colour[3], 0.0f);
    // The write refreshes the stored hash along with the block; a hash left at its old value would
    // no longer describe what the renderer holds.
    EXPECT_EQ(renderer->GetCustomPropertiesHash(), renderer->ComputeCustomPropertiesHash());
    EXPECT_NE(renderer->GetCustomPropertiesHash(), 0u);
    EXPECT_EQ(properties->GetFloat(green), 0.5f);
    // Red was 1 while the material answered. Once the block has an entry for _Color, all its
    // components are read from there, including those no curve has written.
    EXPECT_EQ(properties->GetFloat(red), 0.0f);
    EXPECT_EQ(plain.GetColor(Name("_Color")), ColorRGBAf(1, 0, 0, 1));
    // The block's alpha is still 0 and would reach the pixel as such, so it is set before drawing.
    // The block is then (0, 0.5, 0, 1), and 0.5 of 255 rounds to 128, although the material itself
    // is red.
    properties->SetFloat(BindCurve(*properties, "material._Color.a", false, valueClass), 1.0f);
    EXPECT_TRUE(NerraTest::NearRGBA(DrawCentre(plain), 0, 128, 0, 255)) << NerraTest::RGBAText(Pixel(8, 8));

    properties->SetFloat(strength, 2.0f);
    EXPECT_EQ(properties->GetFloat(strength), 2.0f);
    EXPECT_EQ(strong.GetFloat(Name("_Strength")), 0.25f);
    // Components of a vector still unset in the block come from the block (zeros), not the material.
    properties->SetFloat(offsetZ, 9.0f);
    EXPECT_EQ(properties->GetFloat(offsetZ), 9.0f);
    // The material's own x is 1, so the 0 shows that the block answered.
    EXPECT_EQ(properties->GetFloat(BindCurve(*properties, "material._Offset.x", false, valueClass)), 0.0f);
}

TEST_P(RendererAnimationBindingTest, AWriteOfAnotherShapeIsRefusedWithTheMessage)
{
    Material& plain = NewMaterial(false, ColorRGBAf(1, 0, 0, 1));
    SetSlots({&plain});
    int valueClass = 0;
    BoundProperty asColour = BindCurve(*properties, "material._Color.r", false, valueClass);
    // Without a suffix the same name binds as a float, so both records point at one property but
    // disagree on its shape.
    BoundProperty asFloat = BindCurve(*properties, "material._Color", false, valueClass);
    properties->SetFloat(asColour, 0.25f);
    NerraTest::LogCapture log;
    properties->SetFloat(asFloat, 7.0f);
    EXPECT_TRUE(log.HasError("The material property is different from already stored property."));
    // The refused write must neither replace the vector nor add a second entry under the same
    // name.
    EXPECT_EQ(renderer->GetCustomProperties()->GetProperties().size(), 1u);
    EXPECT_EQ(properties->GetFloat(asColour), 0.25f);
    // The float finds no float entry in the block, so the material answers.
    EXPECT_EQ(properties->GetFloat(asFloat), 0.0f);
}

TEST_P(RendererAnimationBindingTest, InLinearSpaceColourWritesAreStoredLinearAndReadBackInGamma)
{
    Material& plain = NewMaterial(false, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    SetSlots({&plain});
    NerraTest::ScopedPlayerSettings settings;
    PlayerSettings::InitializeClass();
    // The member initialiser saves the old value before the constructor body changes it, and the
    // destructor puts it back even when a fatal assertion leaves the test early. The flag is
    // global, so later tests would otherwise inherit it.
    struct LinearCaps
    {
        bool before = Nerra::GetGraphicsCaps().hasLinearColor;
        LinearCaps() { Nerra::GetGraphicsCaps().hasLinearColor = true; }
        ~LinearCaps() { Nerra::GetGraphicsCaps().hasLinearColor = before; }
    } linearCaps;
    settings->m_ActiveColorSpace = 1;
    int valueClass = 0;
    BoundProperty red = BindCurve(*properties, "material._Color.r", false, valueClass);
    BoundProperty alpha = BindCurve(*properties, "material._Color.a", false, valueClass);
    BoundProperty offsetX = BindCurve(*properties, "material._Offset.x", false, valueClass);
    properties->SetFloat(red, 0.5f);
    properties->SetFloat(alpha, 0.5f);
    properties->SetFloat(offsetX, 0.5f);
    const float* colour = renderer->GetCustomProperties()->FindVector(Name("_Color"));
    ASSERT_NE(colour, nullptr);
    // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214. Alpha is not a
    // colour channel and stays at 0.5.
    EXPECT_NEAR(colour[0], 0.214f, 1e-3f);
    EXPECT_EQ(colour[3], 0.5f);
    // Reading converts back to gamma, so the curve sees the value it wrote, up to rounding; alpha
    // goes through no conversion and can be compared exactly.
    EXPECT_NEAR(properties->GetFloat(red), 0.5f, 1e-5f);
    EXPECT_EQ(properties->GetFloat(alpha), 0.5f);
    // A vector is no colour: stored and read as it is.
    EXPECT_EQ(renderer->GetCustomProperties()->FindVector(Name("_Offset"))[0], 0.5f);
    EXPECT_EQ(properties->GetFloat(offsetX), 0.5f);
}

TEST_P(RendererAnimationBindingTest, TheFourthKindReadsAndWritesNothing)
{
    Material& strong = NewMaterial(true, ColorRGBAf(1, 1, 1, 1));
    SetSlots({&strong});
    int valueClass = 0;
    BoundProperty strength = BindCurve(*properties, "material._Strength", false, valueClass);
    properties->SetFloat(strength, 3.0f);
    BoundProperty fourth = strength;
    // The mask keeps the property id and clears component and kind; 0xC0000000 then sets both kind
    // bits, giving 3, a kind that no attribute string in these tests produces.
    fourth.customIndex = (strength.customIndex & 0x0FFFFFFFu) | 0xC0000000u;
    EXPECT_EQ(properties->GetFloat(fourth), 0.0f);
    properties->SetFloat(fourth, 9.0f);
    // The ignored write was aimed at the same property id, so the 3 left by the valid record shows
    // that nothing leaked through.
    EXPECT_EQ(properties->GetFloat(strength), 3.0f);
    EXPECT_EQ(renderer->GetCustomProperties()->GetProperties().size(), 1u);
    // Object references mean nothing to it.
    properties->SetReference(strength, strong.GetInstanceID());
    EXPECT_EQ(properties->GetReference(strength), 0);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), strong.GetInstanceID());
}
