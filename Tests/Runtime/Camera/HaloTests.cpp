// Halos without a device: the Halo component's defaults and stored colour record, the halo manager's
// handles, and the entries that Halo components and lights with their halo on keep in it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;
    using ScopedHaloManager = NerraTest::ScopedSettingsManager<HaloManager, ManagerContext::kHaloManager>;

    // Reduces the entries to their handles in stored order, so a single comparison checks both
    // which entries are left and how they are ordered.
    std::vector<int> Handles(const HaloManager& manager)
    {
        std::vector<int> handles;
        for (const HaloEntry& entry : manager.GetEntries())
            handles.push_back(entry.handle);
        return handles;
    }

    class HaloTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }
        void TearDown() override
        {
            // A test's scoped managers are locals and are already gone when this runs, so halos
            // and lights are destroyed here without a halo manager. Game objects go before the
            // loose objects because a light may still refer to a flare in the second list.
            for (Nerra::GameObject* gameObject : m_Made)
                DestroyObjectChecked(gameObject);
            for (Object* object : m_Objects)
                DeleteObject(object);
            CleanupFlareManager();
        }
        // The object is recorded as soon as it exists, so TearDown destroys it together with the
        // components a test adds later. A test must not destroy it by itself.
        Nerra::GameObject& NewObject(const char* name, const Vector3f& position)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            m_Made.push_back(gameObject);
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            return *gameObject;
        }

        std::vector<Nerra::GameObject*> m_Made;
        // Objects that belong to no game object. They are freed with DeleteObject, while those in
        // m_Made go through DestroyObjectChecked, so an object belongs in one list only.
        std::vector<Object*> m_Objects;
    };
}

TEST_F(HaloTest, ANewHaloIsGreyWithRadiusFiveAndStoresItsColourAsOneWord)
{
    // This halo is on no game object and there is no manager, so its handle stays 0, the value for
    // having no entry.
    Halo* halo = NerraTest::NewObject<Halo>();
    m_Objects.push_back(halo);
    EXPECT_EQ(halo->GetColor(), ColorRGBA32(128, 128, 128, 255));
    EXPECT_EQ(halo->GetSize(), 5.0f);
    EXPECT_EQ(halo->GetHandle(), 0);

    TypeTree tree;
    GenerateTypeTree(*halo, tree);
    EXPECT_EQ(tree.typeName, "Halo");
    ASSERT_EQ(tree.children.size(), 4u);
    const TypeTree* color = FindFieldByPath(tree, "m_Color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->typeName, "ColorRGBA");
    EXPECT_EQ(color->version, 2);
    // Masking with 0x800 checks that one flag and lets the field carry others.
    EXPECT_EQ(color->metaFlags & 0x800, 0x800u);
    // The colour is stored as one four-byte child and not as a field per channel. The byte checks
    // further down rely on this.
    ASSERT_EQ(color->children.size(), 1u);
    EXPECT_EQ(color->children.front().fieldName, "rgba");
    EXPECT_EQ(color->children.front().typeName, "unsigned int");
    EXPECT_EQ(color->children.front().byteSize, 4);
    const TypeTree* size = FindFieldByPath(tree, "m_Size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->typeName, "float");
    EXPECT_EQ(size->metaFlags & 0x800, 0x800u);

    // r, g, b, a in that order, then the radius.
    halo->SetColor(ColorRGBA32(1, 2, 3, 4));
    halo->SetSize(2.5f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*halo, bytes);
    // Without this check a shorter buffer would make the unsigned subtraction below wrap round and
    // point far outside the data.
    ASSERT_GE(bytes.size(), 8u);
    // Colour and radius are the last two fields, four bytes each. Counting back from the end keeps
    // the test independent of the size of whatever is written before them.
    const uint8_t* tail = bytes.data() + bytes.size() - 8;
    EXPECT_EQ(tail[0], 1);
    EXPECT_EQ(tail[1], 2);
    EXPECT_EQ(tail[2], 3);
    EXPECT_EQ(tail[3], 4);
    float radius;
    // The bytes are copied because nothing promises that this place in the buffer is aligned for a
    // float.
    std::memcpy(&radius, tail + 4, 4);
    EXPECT_EQ(radius, 2.5f);
    // Reading into a second halo, which starts with the grey and 5 defaults, shows that both
    // values really come from the buffer.
    Halo* copy = NerraTest::NewObject<Halo>();
    m_Objects.push_back(copy);
    ReadObjectFromBuffer(*copy, bytes);
    EXPECT_EQ(copy->GetColor(), ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(copy->GetSize(), 2.5f);
}

TEST_F(HaloTest, HandlesFollowTheLastEntryAndRemovalKeepsTheOrder)
{
    ScopedHaloManager manager;
    // Handles start at 1, which leaves 0 free for components to report that they have no entry.
    EXPECT_EQ(manager->AddHalo(), 1);
    // The reference is read only before the next AddHalo, so the test does not depend on entries
    // staying at the same address.
    const HaloEntry& fresh = manager->GetEntries()[0];
    EXPECT_EQ(fresh.position, Vector3f(0, 0, 0));
    EXPECT_EQ(fresh.color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);
    EXPECT_EQ(manager->AddHalo(), 2);
    EXPECT_EQ(manager->AddHalo(), 3);
    // The handle is looked up and is not an index: handle 3 is at index 2 here and at index 1 once
    // handle 2 has been removed.
    manager->UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(9, 8, 7, 6), 4.0f, 1u << 5);
    manager->RemoveHalo(2);
    EXPECT_EQ(Handles(*manager), (std::vector<int>{ 1, 3 }));
    EXPECT_EQ(manager->GetEntries()[1].position, Vector3f(1, 2, 3));
    EXPECT_EQ(manager->GetEntries()[1].color, ColorRGBA32(9, 8, 7, 6));
    EXPECT_EQ(manager->GetEntries()[1].size, 4.0f);
    EXPECT_EQ(manager->GetEntries()[1].layerMask, 1u << 5);
    // A new handle is the last entry's plus one, here 3 + 1 = 4. The gap left by 2 is not filled,
    // so handles stay in ascending order.
    EXPECT_EQ(manager->AddHalo(), 4);
    // Unknown handles change nothing.
    manager->RemoveHalo(2);
    manager->UpdateHalo(7, Vector3f(5, 5, 5), ColorRGBA32(), 9, 1);
    EXPECT_EQ(Handles(*manager), (std::vector<int>{ 1, 3, 4 }));
    // Once the last is gone its handle comes back.
    manager->RemoveHalo(4);
    // With 4 gone the last entry is 3, so 3 + 1 gives 4 again. A handle kept after its removal can
    // therefore come to name a different halo.
    EXPECT_EQ(manager->AddHalo(), 4);
    for (int handle : { 1, 3, 4 })
        manager->RemoveHalo(handle);
    // With no entry to count on from, numbering starts again at 1.
    EXPECT_EQ(manager->AddHalo(), 1);
}

TEST_F(HaloTest, AHaloManagerDrawsFromTheRegistryAtQueue3000UntilItGoes)
{
    HaloManager* manager = NerraTest::NewObject<HaloManager>();
    // Counts only entries that match both the manager and its queue, so a registration under
    // another queue would show up as 0.
    const auto registered = [manager] {
        int count = 0;
        for (const auto& entry : GetCameraRegistry().GetRenderObjects())
            count += entry.second == manager && entry.first == HaloManager::kRenderQueue ? 1 : 0;
        return count;
    };
    // Creating the manager does not register it. That happens in AwakeAfterLoad.
    EXPECT_EQ(registered(), 0);
    manager->AwakeAfterLoad(0);
    // Waking a second time must not add a second registration, or the manager would be listed
    // twice for drawing.
    manager->AwakeAfterLoad(0);
    EXPECT_EQ(registered(), 1);
    DeleteObject(manager);
    // The manager no longer exists, so its address is only compared with the registered ones and
    // nothing is read through it.
    for (const auto& entry : GetCameraRegistry().GetRenderObjects())
        EXPECT_NE(entry.second, static_cast<CustomRenderObject*>(manager));
}

TEST_F(HaloTest, AHaloComponentKeepsItsEntryInStepWithItsGameObject)
{
    {
        // Without a halo manager a halo has no entry.
        Nerra::GameObject& lonely = NewObject("Lonely", Vector3f(0, 0, 0));
        // This halo lives on until TearDown. It does not claim an entry when a manager appears
        // below, which is why the next halo gets handle 1 and index 0.
        Halo& halo = *static_cast<Halo*>(AddComponentUnchecked(lonely, ClassID::Halo, nullptr, nullptr));
        EXPECT_EQ(halo.GetHandle(), 0);
    }
    ScopedHaloManager manager;
    Nerra::GameObject& glow = NewObject("Glow", Vector3f(1, 2, 3));
    // The layer is set before the component is added, so the new entry must pick it up at once:
    // layer 3 becomes the mask 1 << 3 = 8.
    glow.SetLayer(3);
    Halo& halo = *static_cast<Halo*>(AddComponentUnchecked(glow, ClassID::Halo, nullptr, nullptr));
    ASSERT_EQ(halo.GetHandle(), 1);
    const HaloEntry& entry = manager->GetEntries()[0];
    EXPECT_EQ(entry.position, Vector3f(1, 2, 3));
    EXPECT_EQ(entry.color, ColorRGBA32(128, 128, 128, 255));
    EXPECT_EQ(entry.size, 5.0f);
    EXPECT_EQ(entry.layerMask, 1u << 3);
    // Only the transform is touched. The halo has to hear of the move and pass the new position on
    // to its entry.
    NerraTest::TransformOf(glow).SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(manager->GetEntries()[0].position, Vector3f(4, 5, 6));
    halo.SetSize(2.0f);
    EXPECT_EQ(manager->GetEntries()[0].size, 2.0f);
    // Disabling removes the entry and also resets the handle, so the component cannot go on
    // updating a handle that may be given out again.
    halo.SetEnabled(false);
    EXPECT_EQ(halo.GetHandle(), 0);
    EXPECT_TRUE(manager->GetEntries().empty());
}

TEST_F(HaloTest, ALightsHaloTakesItsColourAndRangeByTheHaloStrengthAndGoesWithTheLight)
{
    ScopedHaloManager manager;
    ScopedRenderSettings settings;
    // The expected colour and size below are worked out from a strength of 0.5, so the test stops
    // here if the default differs.
    ASSERT_EQ(settings->GetHaloStrength(), 0.5f);
    Flare* flare = NerraTest::NewObject<Flare>();
    m_Objects.push_back(flare);
    Nerra::GameObject& lamp = NewObject("Lamp", Vector3f(1, 0, 2));
    lamp.SetLayer(6);
    Light& light = *static_cast<Light*>(AddComponentUnchecked(lamp, ClassID::Light, nullptr, nullptr));
    light.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 0.8f));
    light.SetIntensity(1.5f);
    light.SetRange(4);
    EXPECT_EQ(light.GetHaloID(), 0);
    light.SetDrawHalo(true);
    light.SetFlare(flare);
    ASSERT_EQ(light.GetHaloID(), 1);
    // A light without a flare reports -1, while one without a halo reports 0, because the two
    // managers number their entries differently.
    ASSERT_NE(light.GetFlareID(), -1);
    // Strength, intensity and the colour's alpha multiply to 0.5 * 1.5 * 0.8 = 0.6. The entry's
    // colour is then (0.6, 0.3, 0.15, 0.48), so alpha also scales itself.
    const float s = 0.5f * 1.5f * 0.8f;
    const HaloEntry& entry = manager->GetEntries()[0];
    EXPECT_EQ(entry.color, ToColorRGBA32(ColorRGBAf(s, 0.5f * s, 0.25f * s, 0.8f * s)));
    // Range times strength, 4 * 0.5 = 2. Intensity has no part in the size.
    EXPECT_EQ(entry.size, 2.0f);
    EXPECT_EQ(entry.position, Vector3f(1, 0, 2));
    EXPECT_EQ(entry.layerMask, 1u << 6);
    NerraTest::TransformOf(lamp).SetPosition(Vector3f(3, 3, 3));
    EXPECT_EQ(manager->GetEntries()[0].position, Vector3f(3, 3, 3));

    // Saved before disabling, because the light then resets its own ID to -1 and the freed entry
    // could no longer be looked up.
    const int flareHandle = light.GetFlareID();
    light.SetEnabled(false);
    EXPECT_EQ(light.GetHaloID(), 0);
    EXPECT_EQ(light.GetFlareID(), -1);
    EXPECT_TRUE(manager->GetEntries().empty());
    EXPECT_FALSE(GetFlareManager().GetEntry(flareHandle).used);
    // The wish for a halo outlasts being disabled, so enabling adds an entry again. The list was
    // empty, which makes its handle 1 once more.
    light.SetEnabled(true);
    EXPECT_EQ(light.GetHaloID(), 1);
    // The light stays enabled here, so clearing the flag is enough by itself to remove the entry.
    light.SetDrawHalo(false);
    EXPECT_EQ(light.GetHaloID(), 0);
    EXPECT_TRUE(manager->GetEntries().empty());
}
