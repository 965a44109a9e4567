// The 2D settings and the 2D physics material: defaults, clamps, the layer matrix, the published tunables,
// waking on a new gravity, and their binary form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "box2d/b2_body.h"
#include "box2d/b2_circle_shape.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_world.h"

using NerraTest::LogCapture;

namespace
{
    // Byte offsets of the settings' binary form.
    constexpr size_t kVelocityIterations = 16;
    // The offsets follow the field order of the type tree. Gravity takes bytes 0 to 7 and the
    // material reference 8 to 15, the two iteration counts sit at 16 and 20, and the floats start
    // here. A field added before one of these shifts every offset after it.
    constexpr size_t kVelocityThreshold = 24;
    constexpr size_t kMaxAngularCorrection = 32;
    constexpr size_t kAngularSleepTolerance = 60;
    // The two bools occupy bytes 64 and 65. Two bytes of padding follow, so the element count of
    // the matrix starts at 68 and not at 66.
    constexpr size_t kMatrixCount = 68;
    constexpr size_t kMatrixWords = 72;
    // The count is followed by 32 words of four bytes, so the whole form is 72 + 128 = 200 bytes.
    constexpr size_t kSettingsBytes = kMatrixWords + 32 * 4;

    using NerraTest::Peek;
    using NerraTest::Poke;

    // Made by the class's factory, which applies the defaults.
    NerraTest::ObjectPtr<Physics2DSettings> NewSettings()
    {
        // The object is produced with instance ID 0 and gets a real one on the next line, before
        // the smart pointer takes ownership of it.
        auto* settings = static_cast<Physics2DSettings*>(Physics2DSettings::Produce(kMemBaseObject, 0));
        settings->AssignNewInstanceID();
        return NerraTest::ObjectPtr<Physics2DSettings>(settings);
    }

    class Physics2DSettingsTest : public ::testing::Test
    {
    protected:
        // The object model has to be in place before the module starts, and the module before the
        // settings are made, because making settings also publishes tunables.
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            InitializePhysics2D();
            settings = NewSettings();
        }
        // The tunables are global, and several tests publish unusual ones, such as a translation
        // limit of 3. They are put back after the settings are gone and before the module closes,
        // so the next test starts from the defaults.
        void TearDown() override
        {
            settings.reset();
            SetPhysics2DTunables(Physics2DTunables());
            CleanupPhysics2D();
        }

        // Makes a dynamic ball that is already asleep, so that a later IsAwake() shows whether
        // something woke it. The world owns the body. Putting it to sleep is the last step, once
        // the fixture has given it its mass.
        b2Body* SleepingBall(float gravityScale)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.gravityScale = gravityScale;
            b2Body* body = GetPhysics2DWorld()->CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = 0.5f;
            body->CreateFixture(&circle, 1);
            body->SetAwake(false);
            return body;
        }

        NerraTest::ObjectPtr<Physics2DSettings> settings;
    };
}

TEST_F(Physics2DSettingsTest, TheFactoryGivesTheDefaultsAndPublishesThem)
{
    // All twelve tunables are first set to 5, a value none of the checks below expects. A tunable
    // that the factory failed to publish would therefore show up as 5 instead of passing on a
    // leftover default.
    SetPhysics2DTunables(Physics2DTunables{ 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5 });
    settings = NewSettings();
    const Physics2DSettings& s = *settings;
    EXPECT_EQ(s.m_Gravity.x, 0);
    EXPECT_EQ(s.m_Gravity.y, -9.81f);
    EXPECT_EQ(s.m_VelocityIterations, 8);
    EXPECT_EQ(s.m_PositionIterations, 3);
    EXPECT_TRUE(s.m_RaycastsHitTriggers);
    EXPECT_TRUE(s.m_DeleteStopsCallbacks);
    // One word per layer and one bit per other layer. All bits set means that all pairs collide,
    // since a clear bit is what marks a pair as ignored.
    EXPECT_EQ(s.m_LayerCollisionMatrix, std::vector<uint32_t>(32, 0xFFFFFFFFu));
    const Physics2DTunables& t = GetPhysics2DTunables();
    EXPECT_EQ(t.velocityThreshold, 1.0f);
    EXPECT_EQ(t.maxLinearCorrection, 0.2f);
    // The settings hold angles in degrees and the tunables hold radians: 8 degrees * 0.017453292
    // gives 0.13962634. The rotation limit of 360 and the angular sleep tolerance of 2 below are
    // converted in the same way.
    EXPECT_EQ(t.maxAngularCorrection, 0.13962634f);
    EXPECT_EQ(t.maxTranslation, 100.0f);
    // The squares are published as tunables of their own, so they have to change together with the
    // plain limits: 100 gives 10000.
    EXPECT_EQ(t.maxTranslationSquared, 10000.0f);
    EXPECT_EQ(t.maxRotation, 360 * 0.017453292f);
    EXPECT_EQ(t.maxRotationSquared, t.maxRotation * t.maxRotation);
    EXPECT_EQ(t.baumgarte, 0.2f);
    EXPECT_EQ(t.toiBaumgarte, 0.75f);
    EXPECT_EQ(t.timeToSleep, 0.5f);
    EXPECT_EQ(t.linearSleepTolerance, 0.01f);
    EXPECT_EQ(t.angularSleepTolerance, 2 * 0.017453292f);
}

TEST_F(Physics2DSettingsTest, TheLayerMatrixIsReadByWordThenBitAndRefusesLayersOutsideTheRange)
{
    // Clears one direction of the pair and leaves word 9 alone. The matrix is lopsided on purpose
    // here: swapping word and bit in the lookup would exchange the results of the (8, 9) and (9,
    // 8) cases.
    settings->m_LayerCollisionMatrix[8] &= ~(1u << 9);
    struct Case
    {
        int a;
        int b;
        bool ignored;
        bool error;
    };
    // The last three cases put a bad layer in the first place, in the second place, and below
    // zero. Each is answered with "not ignored" and exactly one error, while the valid pairs must
    // log nothing.
    const Case cases[] = {
        { 0, 0, false, false },
        { 8, 9, true, false },  // bit 9 of word 8 is clear
        { 9, 8, false, false }, // bit 8 of word 9 is not
        { 31, 31, false, false },
        { 32, 0, false, true },
        { 0, 32, false, true },
        { -1, 3, false, true },
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps the count from including errors logged by earlier
        // cases.
        LogCapture log;
        EXPECT_EQ(settings->GetIgnoreLayerCollision(c.a, c.b), c.ignored) << c.a << " " << c.b;
        EXPECT_EQ(log.Count(), c.error ? 1u : 0u) << c.a << " " << c.b;
        if (c.error)
        {
            EXPECT_TRUE(log.HasError("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"));
        }
    }
}

// Builds a file whose matrix is shorter than 32 words from the bytes of a full one. The loaded
// vector keeps its three words, so the lookup has to cope with a layer that has no word.
TEST_F(Physics2DSettingsTest, AFileMatrixOfThreeWordsLetsTheMissingWordsCollide)
{
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*settings, bytes);
    dynamic_array<uint8_t> shortFile;
    // 72 + 3 * 4 = 84 bytes. The buffer starts uninitialized, so the copy and the pokes below
    // together have to fill all of it.
    shortFile.resize_uninitialized(kMatrixWords + 3 * 4);
    std::memcpy(shortFile.data(), bytes.data(), kMatrixWords);
    // This must come after the copy, which brings along the old count of 32. With that count the
    // reader would expect 128 bytes of words where 12 are present.
    Poke<int32_t>(shortFile, kMatrixCount, 3);
    Poke<uint32_t>(shortFile, kMatrixWords + 0, 0xFFFFFFFFu);
    // Word 1 has just bit 2 clear, so layer 1 ignores layer 2. Word 2 is all zero, so layer 2
    // ignores every layer.
    Poke<uint32_t>(shortFile, kMatrixWords + 4, ~(1u << 2));
    Poke<uint32_t>(shortFile, kMatrixWords + 8, 0);
    ReadObjectFromBuffer(*settings, shortFile);
    ASSERT_EQ(settings->m_LayerCollisionMatrix.size(), 3u);
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(1, 2));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, 5));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(2, 30));
    // Word 2 has bit 3 clear, yet asking from layer 3 gives "collides": the lookup uses the word
    // of the first layer and does not fall back to the mirrored bit.
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 2));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(31, 31));
}

TEST_F(Physics2DSettingsTest, LoadedValuesAreBroughtIntoRange)
{
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*settings, bytes);
    // Guards the offsets. If the layout changed size, the pokes below could land in the wrong
    // fields and the results would mean nothing.
    ASSERT_EQ(bytes.size(), kSettingsBytes);
    struct Case
    {
        size_t at;
        float stored;
        float expected;
    };
    // The velocity threshold and the angular sleep tolerance have a lower bound of 0.0001, and the
    // angular correction has an upper bound of 1e6. The 0.5 case shows that a value within range
    // passes through unchanged.
    const Case floats[] = {
        { kVelocityThreshold, 0, 0.0001f },
        { kVelocityThreshold, -5, 0.0001f },
        { kVelocityThreshold, 0.5f, 0.5f },
        { kMaxAngularCorrection, 2e6f, 1e6f },
        { kAngularSleepTolerance, 0.00005f, 0.0001f },
    };
    for (const Case& c : floats)
    {
        // Each case pokes its own copy of the default bytes, so a value from one case cannot leak
        // into the next.
        dynamic_array<uint8_t> changed = bytes;
        Poke<float>(changed, c.at, c.stored);
        ReadObjectFromBuffer(*settings, changed);
        settings->CheckConsistency();
        dynamic_array<uint8_t> after;
        // The result is read from a newly written buffer at the same offset that was poked, so one
        // table entry serves both for storing the value and for checking it.
        WriteObjectToBuffer(*settings, after);
        EXPECT_EQ(Peek<float>(after, c.at), c.expected) << c.at << " " << c.stored;
    }
    for (int32_t iterations : { 0, -3 })
    {
        dynamic_array<uint8_t> changed = bytes;
        Poke<int32_t>(changed, kVelocityIterations, iterations);
        // The position iterations lie four bytes after the velocity iterations, at 20. Both counts
        // have a minimum of 1.
        Poke<int32_t>(changed, kVelocityIterations + 4, iterations);
        ReadObjectFromBuffer(*settings, changed);
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_VelocityIterations, 1) << iterations;
        EXPECT_EQ(settings->m_PositionIterations, 1) << iterations;
    }
}

TEST_F(Physics2DSettingsTest, AwakeAfterLoadGivesTheWorldItsGravityWakesWhoFeelsItAndPublishes)
{
    b2World& world = *GetPhysics2DWorld();
    // The world starts with a gravity of its own, so it is brought to zero before the balls exist.
    // The later change to -9.81 is then a real change from zero.
    settings->m_Gravity = Vector2f(0, 0);
    settings->AwakeAfterLoad(0);
    b2Body* felt = SleepingBall(1);
    b2Body* floating = SleepingBall(0);
    settings->AwakeAfterLoad(0);
    EXPECT_FALSE(felt->IsAwake()) << "a zero gravity wakes nobody";

    // From here the gravity is new to the world. The ball with scale 1 feels it and has to wake,
    // while the ball with scale 0 would not be moved by it and stays asleep.
    settings->m_Gravity = Vector2f(0, -9.81f);
    settings->m_MaxAngularCorrection = 8;
    settings->m_MaxTranslationSpeed = 3;
    // 90 degrees is published as about 1.5708 radians. The translation limit of 3 is a distance,
    // so it is published unconverted, together with its square of 9.
    settings->m_AngularSleepTolerance = 90;
    settings->AwakeAfterLoad(0);
    EXPECT_EQ(world.GetGravity().y, -9.81f);
    EXPECT_TRUE(felt->IsAwake());
    EXPECT_FALSE(floating->IsAwake());
    EXPECT_EQ(GetPhysics2DTunables().maxAngularCorrection, 0.13962634f);
    EXPECT_EQ(GetPhysics2DTunables().maxTranslation, 3.0f);
    EXPECT_EQ(GetPhysics2DTunables().maxTranslationSquared, 9.0f);
    EXPECT_EQ(GetPhysics2DTunables().angularSleepTolerance, 90 * 0.017453292f);
}

TEST_F(Physics2DSettingsTest, WriteReadWriteGivesTheSameBytesAndTheTypeTreeCarriesTheFlags)
{
    // Each of these values differs from its default (8, 0.5, true and all bits set), so the second
    // object can hold them only if they were really read from the buffer.
    settings->m_VelocityIterations = 12;
    settings->m_TimeToSleep = 0.25f;
    settings->m_RaycastsHitTriggers = false;
    settings->m_LayerCollisionMatrix[4] = 0x12345678u;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*settings, bytes);
    auto other = NewSettings();
    ReadObjectFromBuffer(*other, bytes);
    EXPECT_EQ(other->m_VelocityIterations, 12);
    EXPECT_EQ(other->m_TimeToSleep, 0.25f);
    EXPECT_FALSE(other->m_RaycastsHitTriggers);
    EXPECT_EQ(other->m_LayerCollisionMatrix[4], 0x12345678u);
    dynamic_array<uint8_t> again;
    WriteObjectToBuffer(*other, again);
    // The size is asserted first because memcmp reads bytes.size() bytes from both buffers.
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(0, std::memcmp(again.data(), bytes.data(), bytes.size()));

    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    // The comparison is exact, so renaming, reordering, retyping or reflagging a field fails here.
    // Indentation shows the nesting, Index counts the nodes from top to bottom, and a ByteSize of
    // -1 marks the nodes that contain the array and so have no fixed size.
    const std::string golden =
        "Physics2DSettings Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "  Vector2f m_Gravity // ByteSize{8}, Index{1}, IsArray{0}, Version{1}, MetaFlag{200000}\n"
        "    float x // ByteSize{4}, Index{2}, IsArray{0}, Version{1}, MetaFlag{200000}\n"
        "    float y // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlag{200000}\n"
        "  PPtr<PhysicsMaterial2D> m_DefaultMaterial // ByteSize{8}, Index{4}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "    int m_FileID // ByteSize{4}, Index{5}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "    int m_PathID // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  int m_VelocityIterations // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  int m_PositionIterations // ByteSize{4}, Index{8}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_VelocityThreshold // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_MaxLinearCorrection // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_MaxAngularCorrection // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_MaxTranslationSpeed // ByteSize{4}, Index{12}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_MaxRotationSpeed // ByteSize{4}, Index{13}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_BaumgarteScale // ByteSize{4}, Index{14}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_BaumgarteTimeOfImpactScale // ByteSize{4}, Index{15}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_TimeToSleep // ByteSize{4}, Index{16}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_LinearSleepTolerance // ByteSize{4}, Index{17}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_AngularSleepTolerance // ByteSize{4}, Index{18}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  bool m_RaycastsHitTriggers // ByteSize{1}, Index{19}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  bool m_DeleteStopsCallbacks // ByteSize{1}, Index{20}, IsArray{0}, Version{1}, MetaFlag{4000}\n"
        "  vector m_LayerCollisionMatrix // ByteSize{-1}, Index{21}, IsArray{0}, Version{1}, MetaFlag{1}\n"
        "    Array Array // ByteSize{-1}, Index{22}, IsArray{1}, Version{1}, MetaFlag{1}\n"
        "      int size // ByteSize{4}, Index{23}, IsArray{0}, Version{1}, MetaFlag{1}\n"
        "      unsigned int data // ByteSize{4}, Index{24}, IsArray{0}, Version{1}, MetaFlag{1}\n";
    EXPECT_EQ(TypeTreeToString(tree), golden);
}

TEST(PhysicsMaterial2D, DefaultsClampsAndBinaryForm)
{
    auto material = NerraTest::MakeObject<PhysicsMaterial2D>();
    material->Reset();
    EXPECT_EQ(material->friction, 0.4f);
    EXPECT_EQ(material->bounciness, 0);
    struct Case
    {
        float friction, bounciness, expectedFriction, expectedBounciness;
    };
    // Friction is held to 0..100000 and bounciness to 0..1. The first two cases cross a bound in
    // each field, in opposite directions, the third lies inside, and the last sits exactly on both
    // upper bounds and must stay there.
    const Case cases[] = {
        { -1, 2, 0, 1 },
        { 2e5f, -0.5f, 100000, 0 },
        { 0.9f, 0.5f, 0.9f, 0.5f },
        { 100000, 1, 100000, 1 },
    };
    for (const Case& c : cases)
    {
        material->friction = c.friction;
        material->bounciness = c.bounciness;
        material->CheckConsistency();
        EXPECT_EQ(material->friction, c.expectedFriction) << c.friction;
        EXPECT_EQ(material->bounciness, c.expectedBounciness) << c.bounciness;
    }
    material->SetName("Ice");
    // The bounciness is still 1 from the last case. It has no check of its own after the read, but
    // the byte comparison below covers it.
    material->friction = 0.05f;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*material, bytes);
    auto other = NerraTest::MakeObject<PhysicsMaterial2D>();
    ReadObjectFromBuffer(*other, bytes);
    EXPECT_STREQ(other->GetName(), "Ice");
    EXPECT_EQ(other->friction, 0.05f);
    dynamic_array<uint8_t> again;
    WriteObjectToBuffer(*other, again);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(0, std::memcmp(again.data(), bytes.data(), bytes.size()));
    TypeTree tree;
    GenerateTypeTree(*material, tree);
    const std::string text = TypeTreeToString(tree);
    // A search for a fragment is enough here. The index still pins the position: five nodes, 0 to
    // 4, must come before the friction, and the bounciness must follow directly.
    EXPECT_NE(text.find("float friction // ByteSize{4}, Index{5}, IsArray{0}, Version{1}, MetaFlag{800}"),
        std::string::npos) << text;
    EXPECT_NE(text.find("float bounciness // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlag{800}"),
        std::string::npos) << text;
}
