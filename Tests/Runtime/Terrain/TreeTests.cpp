// Trees: the tree component feeding the wind into its mesh renderer, and the consistency check of placed trees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/Wind.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // Renders a tree object by message and compares the wind vector left in its mesh renderer's
    // property block with one summed directly from the wind sources, then runs a terrain's
    // consistency check over good and bad tree instances. SteadyWind gives a fixed position and
    // direction, while TreeScene builds the time manager, object and tree and removes them again.
    // The tests attach the renderers themselves. The wind source list and the manager context are
    // global, so whatever is put in has to be taken out before its owner goes.
    class SteadyWind : public WindSource
    {
    public:
        Vector3f GetWorldPosition() const override { return Vector3f(0, 0, 0); }
        Vector3f GetWorldForward() const override { return Vector3f(1, 0, 0); }
    };

    struct TreeScene
    {
        TreeScene()
        {
            NerraTest::EnsureGameObjectModel();
            // Start-up interns the property name; other tests of this binary clean the names table.
            Tree::InitializeClass();
            time = NerraTest::NewObject<TimeManager>(kMemManager);
            SetManagerInContext(ManagerContext::kTimeManager, time);
            object = NerraTest::NewGameObject("tree");
            tree = NerraTest::NewObject<Tree>();
            object->AttachComponent(*tree);
        }
        // The tree goes with its object's hierarchy. The context entry is cleared before the time
        // manager is deleted, so it does not point at a dead object.
        ~TreeScene()
        {
            NerraTest::DeleteHierarchy(object);
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(time);
        }
        void Render()
        {
            // As a renderer does before it is drawn for a camera.
            MessageData data;
            object->SendMessage(Messages::kOnWillRenderObject, data);
        }

        TimeManager* time = nullptr;
        Nerra::GameObject* object = nullptr;
        Tree* tree = nullptr;
    };
}

TEST(TreeTest, TheWindAtTheRenderersBoundsReachesItsBlockInLocalSpaceReplacingWhatWasThere)
{
    TreeScene scene;
    MeshRenderer* renderer = NerraTest::NewObject<MeshRenderer>();
    scene.object->AttachComponent(*renderer);
    // A quarter turn about y: the world's x is the tree's z.
    NerraTest::TransformOf(*scene.object).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    SteadyWind wind;
    wind.GetValues().m_Strength = 2.0f;
    wind.GetValues().m_Turbulence = 0.5f;
    // The list links a node inside the wind itself, so the local has to outlive its stay there.
    GetWindSourceList().PushBack(wind.GetListNode());

    const int other = InternPropertyName("_TreeTestOther");
    const float stale[4] = { 9, 9, 9, 9 };
    // Written under another name before rendering. Its absence afterwards shows that the block is
    // replaced, not merged into.
    renderer->GetOrCreateCustomProperties().AddVector(other, stale);
    scene.Render();

    // The expected value comes from the same summing function, so what is tested is the bounds
    // used, the rotation and the delivery, not the wind formula.
    const Vector4f world = ComputeWindForceSum(GetWindSourceList(), renderer->GetWorldAABB());
    // Without a clearly non-zero x, the comparisons below could pass on a vector of zeros.
    ASSERT_GT(std::fabs(world.x), 0.1f);
    const MaterialPropertyBlock& block = renderer->GetOrCreateCustomProperties();
    const float* value = block.FindVector(InternPropertyName("_Wind"));
    ASSERT_NE(value, nullptr);
    // The inverse of the quarter turn takes a world (x, y, 0) to a local (0, y, x). The fourth
    // component is no part of the direction and stays as it is.
    EXPECT_NEAR(value[0], 0, 1e-5f);
    EXPECT_NEAR(value[1], world.y, 1e-5f);
    EXPECT_NEAR(value[2], world.x, 1e-5f);
    EXPECT_FLOAT_EQ(value[3], world.w);
    EXPECT_EQ(block.FindVector(other), nullptr);
    EXPECT_NE(renderer->GetCustomPropertiesHash(), 0u);
    WindSourceList::Remove(wind.GetListNode());
}

TEST(TreeTest, ATreeWithoutAMeshRendererDoesNothing)
{
    TreeScene scene;
    scene.Render();
    EXPECT_EQ(scene.tree->GetClassID(), 193);
    EXPECT_STREQ(Object::ClassIDToName(193), "Tree");
    // A skinned renderer is not a mesh renderer.
    SkinnedMeshRenderer* skinned = NerraTest::NewObject<SkinnedMeshRenderer>();
    scene.object->AttachComponent(*skinned);
    scene.Render();
    // Asking creates a missing block, so the test looks for the property and not for the block.
    EXPECT_EQ(skinned->GetOrCreateCustomProperties().FindVector(InternPropertyName("_Wind")), nullptr);
    // The whole mask is compared, so handling one more message would fail here.
    EXPECT_EQ(scene.tree->GetSupportedMessages(), 16u);
}

TEST(TreeDatabaseTest, ValidationClampsPositionsAndDropsTreesOfMissingPrototypesReportingEachIndexOnce)
{
    NerraTest::EnsureGameObjectModel();
    auto data = NerraTest::MakeObject<TerrainData>();
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.m_TreePrototypes.resize(2);
    auto add = [&](float x, float y, float z, int index) {
        TreeInstance tree;
        tree.position = Vector3f(x, y, z);
        tree.index = index;
        // Tags each instance with its place in the input, so survivors can be recognised after the
        // removal.
        tree.widthScale = float(trees.m_TreeInstances.size());
        trees.m_TreeInstances.push_back(tree);
    };
    add(-0.5f, 0.25f, 1.5f, 0);
    // With two prototypes the valid indices are 0 and 1, so 2 is the first one past the end. It
    // comes again below to show that it is reported once.
    add(0.5f, 0.5f, 0.5f, 2);
    add(0.1f, NAN, 0.2f, 1);
    add(0.5f, 0.5f, 0.5f, -1);
    add(0.5f, 0.5f, 0.5f, 2);
    add(0.75f, 0.75f, 0.75f, 1);

    NerraTest::LogCapture log;
    data->CheckConsistency();
    ASSERT_EQ(trees.m_TreeInstances.size(), 3u);
    // Out-of-range coordinates move to the nearest end of 0 to 1: -0.5 becomes 0 and 1.5 becomes
    // 1, while 0.25 stays. The NaN of the next survivor becomes 0.
    EXPECT_EQ(trees.m_TreeInstances[0].position, Vector3f(0, 0.25f, 1));
    EXPECT_EQ(trees.m_TreeInstances[1].position, Vector3f(0.1f, 0, 0.2f));
    // Tag 5 is the last instance added, so the survivors keep their order.
    EXPECT_EQ(trees.m_TreeInstances[2].widthScale, 5);
    std::vector<std::string> errors;
    for (const auto& message : log.Messages())
        if (message.type == LogType_Error)
            errors.push_back(message.text);
    // Ascending by index, not in order of appearance: 2 was met before -1.
    EXPECT_EQ(errors, (std::vector<std::string>{ "Tree removed: invalid prototype index -1",
                          "Tree removed: invalid prototype index 2" }));
}
