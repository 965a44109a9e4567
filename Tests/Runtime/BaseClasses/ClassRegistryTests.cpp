/*
 * Compares the class registry, the derivation matrix and the manager slots with what the class
 * list text file says, and probes unknown ids, repeated registrations and repeated callbacks. The
 * list is parsed here by separate code, so a mistake in the generated tables cannot also slip into
 * the expected values. The fixture makes sure the object model exists before each test. The
 * registry is shared by the whole process, so classes registered by other tests stay visible, and
 * the exhaustive checks leave out the test support's own component class for that reason.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    // One line of the list without its id, which serves as the map key. A base of -1 marks the
    // root of the hierarchy.
    struct ListedClass
    {
        std::string name;
        int base;
        bool isAbstract;
    };

    // The class list as the source file states it, read independently of the generated code.
    std::map<int, ListedClass> ReadClassList()
    {
        // A file that cannot be opened yields an empty map, which the class count asserted in the
        // first test turns into a failure.
        std::ifstream file(NerraBuild::SourcePath("Runtime/BaseClasses/ClassList/ClassList.txt"));
        std::map<int, ListedClass> classes;
        std::string line;
        while (std::getline(file, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            int id = 0, base = 0, isAbstract = 0;
            ListedClass listed;
            // Fields are separated by whitespace in the order id, name, base id, abstract flag, so
            // a class name cannot contain a space.
            fields >> id >> listed.name >> base >> isAbstract;
            listed.base = base;
            listed.isAbstract = isAbstract != 0;
            // A repeated id overwrites the earlier line, which would leave the map smaller than
            // the expected count.
            classes[id] = listed;
        }
        return classes;
    }

    // Follows base ids upwards until it meets the wanted class or passes the root. A class counts
    // as derived from itself. The starting id and every base on the way must be in the map,
    // because at() throws for a missing key.
    bool DerivesInList(const std::map<int, ListedClass>& classes, int derived, int base)
    {
        for (int id = derived; id != -1; id = classes.at(id).base)
        {
            if (id == base)
                return true;
        }
        return false;
    }

    class ClassRegistryTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureObjectModel(); }
    };
}

TEST_F(ClassRegistryTest, EveryListedClassIsRegisteredWithItsIdNameBaseAndAbstractFlag)
{
    const std::map<int, ListedClass> classes = ReadClassList();
    ASSERT_EQ(classes.size(), 131u);
    for (const auto& [id, listed] : classes)
    {
        const ClassRecord* record = Object::FindClassRecord(id);
        // Asserted rather than expected, because the lines below dereference the record.
        ASSERT_NE(record, nullptr) << id;
        EXPECT_EQ(record->classID, id);
        EXPECT_EQ(record->name, listed.name);
        EXPECT_EQ(record->isAbstract, listed.isAbstract) << listed.name;
        EXPECT_EQ(record->base ? record->base->classID : -1, listed.base) << listed.name;
        EXPECT_EQ(Object::FindClassIDByName(listed.name.c_str()), id);
        EXPECT_EQ(std::string(Object::ClassIDToName(id)), listed.name);
        // The root's missing base reads differently by route: its record has a null base, mapped
        // to -1 above, while this call answers 0.
        EXPECT_EQ(Object::GetSuperClassID(id), listed.base == -1 ? 0 : listed.base);
        // Abstract classes have a factory that answers null, Object none at all.
        if (listed.isAbstract)
        {
            EXPECT_EQ(Object::Produce(id, 0, kMemBaseObject, kCreateObjectDefault), nullptr) << listed.name;
        }
        EXPECT_TRUE(IsClassIDRegisteredInMatrix(id));
    }
    // The reverse check: an id that is not in the list must be absent from both the registry and
    // the matrix.
    for (int id = 0; id < kLargestClassIDCount; ++id)
    {
        // The test support's own component class may be registered by other tests of this program.
        if (classes.count(id) == 0 && id != NerraTest::RecordingComponent::kClassID)
        {
            EXPECT_EQ(Object::FindClassRecord(id), nullptr) << id;
            EXPECT_FALSE(IsClassIDRegisteredInMatrix(id)) << id;
        }
    }
}

TEST_F(ClassRegistryTest, DerivationMatrixMatchesTheClassListForEveryPair)
{
    const std::map<int, ListedClass> classes = ReadClassList();
    int mismatches = 0;
    // Both loops start at -1 and include kLargestClassIDCount itself, so ids just outside the
    // table at either end are checked to give false.
    for (int derived = -1; derived <= kLargestClassIDCount; ++derived)
    {
        for (int base = -1; base <= kLargestClassIDCount; ++base)
        {
            if (derived == NerraTest::RecordingComponent::kClassID || base == NerraTest::RecordingComponent::kClassID)
                continue;
            // The two count() tests come first so that DerivesInList never starts from an id the
            // map lacks.
            const bool listed = classes.count(derived) && classes.count(base) && DerivesInList(classes, derived, base);
            if (IsDerivedFrom(derived, base) != listed)
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);

    struct Case
    {
        int derived;
        int base;
        bool expected;
    };
    // These pairs are written out by hand, so they can catch a mistake that the list and the
    // matrix share. They include a reversed pair and classes with similar names but separate
    // branches, such as WheelJoint2D against Joint.
    const Case cases[] = {
        { ClassID::MonoBehaviour, ClassID::Behaviour, true },
        { ClassID::MonoBehaviour, ClassID::Component, true },
        { ClassID::MonoBehaviour, ClassID::EditorExtension, true },
        { ClassID::MonoBehaviour, ClassID::Object, true },
        { ClassID::Behaviour, ClassID::MonoBehaviour, false },
        { ClassID::Shader, ClassID::TextAsset, true },
        { ClassID::Cubemap, ClassID::Texture, true },
        { ClassID::TimeManager, ClassID::GlobalGameManager, true },
        { ClassID::SceneSettings, ClassID::GlobalGameManager, false },
        { ClassID::WheelJoint2D, ClassID::Joint2D, true },
        { ClassID::WheelJoint2D, ClassID::Joint, false },
        { ClassID::PolygonCollider2D, ClassID::Collider2D, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDerivedFrom(c.derived, c.base), c.expected) << c.derived << " from " << c.base;
}

TEST_F(ClassRegistryTest, FindAllDerivedClassesListsAscendingIds)
{
    std::vector<int> renderers;
    Object::FindAllDerivedClasses(ClassID::Renderer, renderers, true);
    EXPECT_EQ(renderers, (std::vector<int>{ 23, 96, 120, 137, 161, 199, 212 }));

    std::vector<int> withAbstract;
    Object::FindAllDerivedClasses(ClassID::Renderer, withAbstract, false);
    // With abstract classes let in, the result gains only 25, placed in ascending order rather
    // than appended.
    EXPECT_EQ(withAbstract, (std::vector<int>{ 23, 25, 96, 120, 137, 161, 199, 212 }));

    std::vector<int> levelManagers;
    Object::FindAllDerivedClasses(ClassID::LevelGameManager, levelManagers, true);
    EXPECT_EQ(levelManagers, (std::vector<int>{ 29, 104, 127, 157, 196 }));
}

TEST_F(ClassRegistryTest, UnknownClassesAndNames)
{
    EXPECT_EQ(Object::FindClassIDByName("Transform"), 4);
    EXPECT_EQ(Object::FindClassIDByName("NoSuchClass"), -1);
    EXPECT_EQ(Object::FindClassIDByName(""), -1);
    EXPECT_EQ(Object::FindClassRecord(7), nullptr);
    EXPECT_STREQ(Object::ClassIDToName(7), "");
    EXPECT_STREQ(Object::ClassIDToName(-5), "");
    // An unknown id gives 0, the same answer as the root class on the next line, so the result
    // alone cannot tell the two apart.
    EXPECT_EQ(Object::GetSuperClassID(7), 0);
    EXPECT_EQ(Object::GetSuperClassID(ClassID::Object), 0);
    EXPECT_FALSE(IsDerivedFrom(7, ClassID::Object));
}

TEST_F(ClassRegistryTest, SecondRegistrationOfAnIdIsIgnored)
{
    // Name, base and abstract flag all differ from the existing entry, so any part that was
    // overwritten would show. The rejected name must not become searchable either.
    Object::RegisterClass(ClassID::Transform, ClassID::Object, "NotTransform", 4, nullptr, true);
    const ClassRecord* record = Object::FindClassRecord(ClassID::Transform);
    EXPECT_EQ(record->name, "Transform");
    EXPECT_FALSE(record->isAbstract);
    EXPECT_EQ(Object::FindClassIDByName("NotTransform"), -1);
}

namespace
{
    int s_FirstInit = 0;
    int s_SecondInit = 0;
    void FirstInit() { ++s_FirstInit; }
    void SecondInit() { ++s_SecondInit; }
}

TEST_F(ClassRegistryTest, DuplicateClassCallbacksAreReportedAndTheSecondSetWins)
{
    NerraTest::LogCapture log;
    // The class already has callbacks at this point, so even the first call here is reported, and
    // the next one brings the count to 2.
    RegisterClassCallbacks(ClassID::TimeManager, nullptr, &FirstInit, nullptr, nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(log.HasError("ClassID: 5 is already registered. ClassID's have to be unique"));
    RegisterClassCallbacks(ClassID::TimeManager, nullptr, &SecondInit, nullptr, nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 2u);

    // A fresh id is not reported.
    RegisterClassCallbacks(ClassID::Object + 7, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 2u);

    CallInitClassCallbacks();
    // Replacement is complete: the first function never runs, and the last one registered runs
    // once.
    EXPECT_EQ(s_FirstInit, 0);
    EXPECT_EQ(s_SecondInit, 1);
}

TEST_F(ClassRegistryTest, ManagerContextResolvesSlotClassIds)
{
    // Fills in the slots' class ids, so it has to run before they are read below.
    InitializeManagerContextClassIDs();
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(context.classIDs[ManagerContext::kPlayerSettings], ClassID::PlayerSettings);
    EXPECT_EQ(context.classIDs[ManagerContext::kTimeManager], ClassID::TimeManager);
    // This slot resolves to no registered class, which is why the loop below skips it.
    EXPECT_EQ(context.classIDs[ManagerContext::kNetworkManager], -1);
    EXPECT_EQ(context.classIDs[ManagerContext::kNavMeshSettings], ClassID::NavMeshSettings);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (slot == ManagerContext::kNetworkManager)
            continue;
        // Slots up to and including kLastGlobalManagerSlot hold global managers and the rest hold
        // level managers, so a slot placed on the wrong side of that boundary fails here.
        const int expectedBase = slot <= ManagerContext::kLastGlobalManagerSlot ? ClassID::GlobalGameManager
                                                                                  : ClassID::LevelGameManager;
        EXPECT_TRUE(IsDerivedFrom(context.classIDs[slot], expectedBase)) << GetManagerContextSlotClassName(slot);
    }
}
