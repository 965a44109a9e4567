/*
 * Exercises how a Transform comes back from stored data: value and link transfer, repair by
 * CheckConsistency, parent loops, awakening, and lookup by path. TransformLoadTest builds small
 * hierarchies in memory and can pass one transform through a buffer, while TransformCycleFile
 * writes a whole level to disk with two transforms that are each other's parent and loads it
 * through the manager. The damage is made by writing parent and child links directly, then the
 * tests compare the logged errors with the repaired hierarchy. The component event list and the
 * recorder's class record are shared between tests, so the first is cleared in SetUp and the
 * second is restored by the destructor of TransformCycleFile.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"

using Nerra::GameObject;
using NerraTest::ComponentEvent;
using NerraTest::ComponentEvents;
using NerraTest::RecordingComponent;

namespace
{
    class TransformLoadTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // The event list outlives a test, so entries left by an earlier one would be counted
            // here.
            ComponentEvents().clear();
        }
        void TearDown() override { m_Owned.DeleteAll(); }

        Transform& Make(const char* name, Transform* parent = nullptr, bool active = true)
        {
            GameObject* gameObject = NerraTest::NewGameObject(name, active);
            // Registered with or without a parent, so deletion in TearDown does not depend on
            // links that the tests damage on purpose.
            m_Owned.Add(gameObject);
            Transform& transform = NerraTest::TransformOf(*gameObject);
            // Option 0 leaves out kKeepWorldPose, so the new child keeps its local values instead
            // of being adjusted to the parent.
            if (parent)
                transform.SetParent(parent, 0);
            return transform;
        }

        // Writes the transform and reads it back into itself, as a reload from a stream does: the links
        // come back as unresolved instance ids.
        static void Reload(Transform& transform)
        {
            dynamic_array<uint8_t> buffer(kMemTempAlloc);
            WriteObjectToBuffer(transform, buffer);
            ReadObjectFromBuffer(transform, buffer);
        }

        // Appends an entry to the child list by id alone. The child's own parent link is not
        // touched and duplicates are not looked for, which is how the tests get lists that
        // disagree with the children.
        static void LinkChild(Transform& parent, int childID)
        {
            LazyPPtr<Transform> entry;
            entry.SetInstanceID(childID);
            parent.GetChildrenInternal().push_back(entry);
        }

        NerraTest::OwnedGameObjects m_Owned;
    };
}

TEST_F(TransformLoadTest, TransfersWriteValuesAndLinksAndTheCopyOptionSkipsTheLinks)
{
    Transform& parent = Make("Parent");
    Transform& child = Make("Child", &parent);
    child.SetLocalPosition(Vector3f(1, 2, 3));
    // Already of unit length, as 0.36 + 0.64 = 1.
    child.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    child.SetLocalScale(Vector3f(2, 2, 2));

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(child, buffer);
    // Not registered with m_Owned, so this test has to delete it by hand once the checks are done.
    Transform* read = NerraTest::NewObject<Transform>();
    ReadObjectFromBuffer(*read, buffer);
    EXPECT_EQ(read->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(read->GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(int(read->GetTransformType()), UniformScale);  // recomputed by the read
    // Asked before GetParent, because following the link may resolve it. The parent is then found
    // from the stored id.
    EXPECT_FALSE(read->GetParentPtrInternal().IsResolved());
    EXPECT_EQ(read->GetParent(), &parent);
    EXPECT_EQ(read->GetGameObjectInstanceID(), child.GetGameObjectInstanceID());
    DeleteObject(read);

    // Under the copy option only the values travel; the destination keeps its own links.
    WriteObjectToBuffer(child, buffer, kInMemoryCopy);
    Transform& other = Make("Other");
    ReadObjectFromBuffer(other, buffer, kInMemoryCopy);
    EXPECT_EQ(other.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(other.GetParent(), nullptr);
    EXPECT_STREQ(other.GetGameObject().GetName(), "Other");

    TypeTree tree;
    GenerateTypeTree(child, tree);
    EXPECT_EQ(tree.typeName, "Transform");
    struct Node
    {
        const char* path;
        const char* type;
        uint32_t flags;
    };
    for (const Node& node : { Node{ "m_GameObject", "PPtr<GameObject>", 0x10041 },
             Node{ "m_LocalRotation", "Quaternionf", 0x800 }, Node{ "m_LocalPosition", "Vector3f", 0x800 },
             Node{ "m_LocalScale", "Vector3f", 0x800 }, Node{ "m_Children", "vector", 0x10041 },
             Node{ "m_Children.Array.data", "PPtr<Transform>", 0 }, Node{ "m_Father", "PPtr<Transform>", 0x10001 } })
    {
        const TypeTree* field = FindFieldByPath(tree, node.path);
        // Stops the test on an unknown path, since the next checks dereference the field.
        ASSERT_NE(field, nullptr) << node.path;
        EXPECT_EQ(field->typeName, node.type) << node.path;
        // Compares the listed bits alone: extra bits on the field pass, and a node with flags 0 is
        // tested for its type name only.
        EXPECT_EQ(field->metaFlags & node.flags, node.flags) << node.path;
    }
    GenerateTypeTree(child, tree, kInMemoryCopy);
    EXPECT_EQ(FindFieldByPath(tree, "m_Children"), nullptr);
    EXPECT_EQ(FindFieldByPath(tree, "m_Father"), nullptr);
    EXPECT_EQ(FindFieldByPath(tree, "m_GameObject"), nullptr);
    // The three null results above would also hold for an empty tree; finding a value field shows
    // that the tree was filled and that just the links were left out.
    EXPECT_NE(FindFieldByPath(tree, "m_LocalScale.z"), nullptr);
}

TEST_F(TransformLoadTest, ADamagedStreamLoadsRepairedWithItsTexts)
{
    Transform& parent = Make("Parent");
    Transform& good = Make("Good", &parent);
    Transform& adopted = Make("Adopted");
    Transform& stranger = Make("Stranger");
    Transform& strangersParent = Make("StrangersParent");
    // Gives the stranger a consistent link on both sides, so the entry forged in the other
    // parent's list is the one that has to go.
    stranger.SetParent(&strangersParent, 0);

    // Damage: a child that cannot be loaded, a child with another parent, the good child twice, and a
    // child whose parent does not list it.
    LinkChild(parent, -777776);
    LinkChild(parent, stranger.GetInstanceID());
    LinkChild(parent, good.GetInstanceID());
    LinkChild(parent, good.GetInstanceID());
    adopted.GetParentPtrInternal() = &parent;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    parent.SetLocalScale(Vector3f(nan, 1, 1));
    parent.SetLocalPosition(Vector3f(std::numeric_limits<float>::infinity(), 2, 3));
    Reload(parent);
    // Taken between the read and the checks, to show later that the consistency pass leaves the
    // type as the read set it.
    const TransformType typeAfterRead = parent.GetTransformType();

    // Created after the reload, so the count below covers messages from the consistency checks and
    // not from reading.
    NerraTest::LogCapture log;
    for (Transform* t : { &parent, &good, &adopted, &stranger })
        t->CheckConsistency();

    EXPECT_TRUE(log.HasError("CheckConsistency: Transform child can't be loaded"));
    EXPECT_TRUE(log.HasError("CheckConsistency: Transform child has another parent"));
    EXPECT_TRUE(log.HasError(
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent"));
    // One error for each kind of bad link. The two surplus links to the good child share a
    // message, and adopting the unlisted child logs no error.
    EXPECT_EQ(log.Count(LogType_Error), 3u);
    // Before the repair the list held five links: good from SetParent, the unloadable id, the
    // stranger, and good twice more. One link to good stays in front and the adopted child follows
    // it, which gives two.
    ASSERT_EQ(parent.GetChildrenCount(), 2);
    EXPECT_EQ(parent.GetChild(0), &good);
    EXPECT_EQ(parent.GetChild(1), &adopted);
    EXPECT_EQ(stranger.GetParent(), &strangersParent);
    // A component that is not finite becomes 0 while its neighbours stay: (nan, 1, 1) turns into
    // (0, 1, 1), and the position (infinity, 2, 3) into (0, 2, 3).
    EXPECT_EQ(parent.GetLocalScale(), Vector3f(0, 1, 1));
    EXPECT_EQ(parent.GetLocalPosition(), Vector3f(0, 2, 3));
    EXPECT_EQ(parent.GetTransformType(), typeAfterRead);

    // A rotation reduced to zeros becomes the identity.
    Transform& zero = Make("Zero");
    zero.SetRotationSilently(Quaternionf(nan, 0, 0, 0));
    zero.CheckConsistency();
    EXPECT_EQ(zero.GetLocalRotation(), Quaternionf::identity());
}

TEST_F(TransformLoadTest, AParentCycleFromAStreamIsBrokenWithoutLoadingAndTheClosingTransformBecomesARoot)
{
    // Must exist before the checks run. Its list of read ids has to stay empty, which shows that
    // the repair found its way through objects already in memory.
    NerraTest::RecordingPersistentManager persistent;
    Transform& a = Make("A");
    Transform& b = Make("B");
    Transform& c = Make("C");
    Transform& d = Make("D");
    // A's father B, B's father A; C and D hang below the loop.
    a.GetParentPtrInternal() = &b;
    LinkChild(b, a.GetInstanceID());
    b.GetParentPtrInternal() = &a;
    LinkChild(a, b.GetInstanceID());
    LinkChild(a, c.GetInstanceID());
    c.GetParentPtrInternal() = &a;
    LinkChild(c, d.GetInstanceID());
    d.GetParentPtrInternal() = &c;
    // After this the links are plain ids again, so the checks have to look the other transforms up
    // instead of following pointers.
    for (Transform* t : { &a, &b, &c, &d })
        Reload(*t);

    NerraTest::LogCapture log;
    // The order matters. D and C go first: their way up enters the loop between A and B without
    // returning to its start, so they must neither hang nor be made roots. A is the first whose
    // chain leads back to itself, so A becomes the root and B is left with nothing to repair.
    for (Transform* t : { &d, &c, &a, &b })
        t->CheckConsistency();
    EXPECT_TRUE(persistent.readIDs.empty());
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(log.HasError("CheckConsistency: Transform parent chain loops back to this transform; made it a root"));
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(b.GetParent(), &a);
    // Making A a root has to clear both sides of the link. Were A still in B's list, B would hold
    // a child that names no parent.
    EXPECT_EQ(b.GetChildrenCount(), 0);
    EXPECT_EQ(d.GetRoot(), &a);
    // Two steps up: D to C, then C to A.
    EXPECT_EQ(d.GetParentDepth(), 2);
    d.SetLocalPosition(Vector3f(1, 0, 0));
    // A and C still have their initial pose, so the local position of D is also its world
    // position.
    EXPECT_EQ(d.GetPosition(), Vector3f(1, 0, 0));
}

namespace
{
    // Every walk up from t ends: at the root, within the number of transforms.
    void ExpectWalksEnd(Transform& t, Transform* root)
    {
        EXPECT_EQ(t.GetRoot(), root);
        // The file holds three transforms at most, so even a single chain of them gives a depth of
        // no more than 2.
        EXPECT_LE(t.GetParentDepth(), 2);
        EXPECT_TRUE(t.GetGameObject().IsActive());
        // The world position depends on the parents too, so this makes one more walk through the
        // repaired chain.
        EXPECT_TRUE(std::isfinite(t.GetPosition().x));
    }

    // A level file whose two game objects' transforms are each other's parent, as a damaged scene holds.
    class TransformCycleFile : public NerraTest::PersistentManagerFixture
    {
    public:
        // Locals: 1 the extra part (first in the batch), 2 game object A, 3 its transform, 4 game object B,
        // 5 its transform.
        enum Extra { kUnlistedComponent, kSecondTransform };

        // Builds the objects in memory, forges the loop, writes the file and then forgets the
        // objects, so that Load has to produce them from disk.
        explicit TransformCycleFile(Extra extra)
        {
            NerraTest::EnsureGameObjectModel();
            // The recorder is stored in the file as its class: it needs a factory to load back.
            ClassRecord& record = Record();
            // Saved before they are overwritten, because the class record is shared with other
            // tests and the destructor has to put both values back.
            m_SavedFactory = record.factory;
            m_SavedSize = record.size;
            record.factory = &ProduceObjectOfClass<RecordingComponent>;
            record.size = int(sizeof(RecordingComponent));

            // Set before the first MakeObject call, which reads this member.
            path = folder.Join("level0");
            GameObject* a = MakeObject("A", 2);
            GameObject* b = MakeObject("B", 4);
            Transform* ta = MakeStored<Transform>(path, 3);
            Transform* tb = MakeStored<Transform>(path, 5);
            ta->Reset();
            tb->Reset();
            a->AttachComponentSilently(*ta);
            b->AttachComponentSilently(*tb);
            // Each transform becomes both parent and child of the other. The two sides of each
            // link agree, so comparing them shows nothing wrong; the loop appears only when the
            // chain is followed.
            Link(*ta, *tb);
            Link(*tb, *ta);
            Object* last;
            if (extra == kUnlistedComponent)
            {
                RecordingComponent* unlisted = MakeStored<RecordingComponent>(path, 1);
                // Sets the component's side of the link alone. The component list of game object A
                // does not name it, so the load has to add it.
                unlisted->SetGameObjectInternal(a);
                last = unlisted;
            }
            else
            {
                Transform* second = MakeStored<Transform>(path, 1);
                second->Reset();
                // A position unlike the others, so the test can tell that it survives the move to
                // another game object.
                second->SetLocalPosition(Vector3f(0, 0, 7));
                a->AttachComponentSilently(*second);
                // Hangs the second transform below the loop, so its walk up enters the loop
                // without being part of it.
                Link(*second, *tb);
                last = second;
            }
            // Local id 1 goes to the extra part and Load requests the ids in rising order, which
            // puts it ahead of both looped transforms.
            WriteFile(path, { { 1, last }, { 2, a }, { 3, ta }, { 4, b }, { 5, tb } });
            Forget({ last, tb, ta, b, a });
        }
        ~TransformCycleFile()
        {
            owned.DeleteAll();
            Record().factory = m_SavedFactory;
            Record().size = m_SavedSize;
        }

        // Reads the level with fresh ids and integrates it as the loader does.
        void Load()
        {
            int32_t locals[5] = { 1, 2, 3, 4, 5 };
            // The call answers false on success and fills ids in the order of locals, which At
            // relies on. A failed assertion here returns from Load alone and the caller goes on,
            // so LoadWithOneRoot checks for null itself.
            ASSERT_FALSE(manager->LoadFileCompletelyThreaded(path, locals, ids, 5, true, nullptr));
            manager->AwakeThreadedObjects();
            for (int id : ids)
                Track(id);
            // The loaded game objects are new ones, so they are registered for deletion only now.
            owned.Add(At<GameObject>(2));
            owned.Add(At<GameObject>(4));
        }

        // Loads the file and checks the loop was broken: one of the two transforms is the root and every
        // walk up ends. Answers the root, null when something did not load.
        Transform* LoadWithOneRoot(NerraTest::LogCapture& log)
        {
            Load();
            Transform* ta = At<Transform>(3);
            Transform* tb = At<Transform>(5);
            if (ta == nullptr || tb == nullptr || At<Object>(1) == nullptr)
            {
                // Records the failure without leaving the function, hence the explicit null, which
                // the calling tests assert on.
                ADD_FAILURE() << "the file did not load whole";
                return nullptr;
            }
            EXPECT_TRUE(
                log.HasError("CheckConsistency: Transform parent chain loops back to this transform; made it a root"));
            // Adds two truth values: 0 would mean the loop is still there, 2 that both transforms
            // were cut loose, and 1 that a single link was removed.
            EXPECT_EQ((ta->GetParent() == nullptr) + (tb->GetParent() == nullptr), 1);
            // Which of the two becomes the root is left open, so callers work with the answer and
            // not with a fixed transform.
            Transform* root = ta->GetParent() == nullptr ? ta : tb;
            ExpectWalksEnd(*ta, root);
            ExpectWalksEnd(*tb, root);
            return root;
        }

        // Local ids start at 1 and the array at 0, so local 3 is found through ids[2]. The cast is
        // unchecked: T has to match what the constructor stored under that id. Usable after Load
        // has filled the ids.
        template<class T>
        T* At(int local)
        {
            return static_cast<T*>(Object::FindLoadedObject(ids[local - 1]));
        }

        std::string path;
        int ids[5] = {};
        NerraTest::OwnedGameObjects owned;

    private:
        // The lookup gives a const record; the cast lets this class replace the factory and size
        // in the shared record itself.
        static ClassRecord& Record()
        {
            return const_cast<ClassRecord&>(*Object::FindClassRecord(RecordingComponent::kClassID));
        }
        GameObject* MakeObject(const char* name, int local)
        {
            GameObject* gameObject = MakeStored<GameObject>(path, local);
            gameObject->Reset();
            gameObject->SetName(name);
            // Stored active; activated before it has a transform to walk.
            gameObject->Activate();
            return gameObject;
        }
        // Writes both sides of the link directly, because SetParent refuses to close a loop.
        static void Link(Transform& child, Transform& parent)
        {
            child.GetParentPtrInternal() = &parent;
            parent.GetChildrenInternal().push_back(LazyPPtr<Transform>(&child));
        }

        Object::FactoryFunction m_SavedFactory = nullptr;
        int m_SavedSize = 0;
    };

}

TEST_F(TransformLoadTest, ALoadedCycleIsBrokenBeforeAnUnlistedComponentIsReattached)
{
    TransformCycleFile file(TransformCycleFile::kUnlistedComponent);
    // Has to be alive before the load, since the errors are logged while the objects are
    // integrated.
    NerraTest::LogCapture log;
    Transform* root = file.LoadWithOneRoot(log);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.HasError("CheckConsistency: GameObject does not reference component RecordingComponent. Fixing."));
    // The other transform is the root's child, and the component is listed by its game object.
    EXPECT_EQ(root->GetChildrenCount(), 1);
    // A's transform holds index 0, so the reattached recorder comes second.
    EXPECT_EQ(file.At<GameObject>(2)->FindComponentIndex(file.At<RecordingComponent>(1)), 1);
}

TEST_F(TransformLoadTest, ALoadedCycleIsBrokenBeforeASecondTransformLeavesForAnOrphan)
{
    TransformCycleFile file(TransformCycleFile::kSecondTransform);
    NerraTest::LogCapture log;
    ASSERT_NE(file.LoadWithOneRoot(log), nullptr);
    EXPECT_TRUE(log.HasError(
        "Object has multiple transform components. Created dummy GameObject and added transform to it!"));
    Transform* ta = file.At<Transform>(3);
    Transform* tb = file.At<Transform>(5);
    Transform* second = file.At<Transform>(1);
    // The transform that A was first given stays with it; the extra one is moved away.
    EXPECT_EQ(file.At<GameObject>(2)->GetTransformPtr(), ta);
    GameObject* orphan = second->GetGameObjectPtr();
    ASSERT_NE(orphan, nullptr);
    // This game object was created during the load, so neither Load nor the fixture has registered
    // it for deletion.
    file.owned.Add(orphan);
    EXPECT_STREQ(orphan->GetName(), "!! ORPHAN TRANSFORM !!");
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(second->GetRoot(), second);
    // Its old parent no longer lists it; the kept world position is that of the repaired chain.
    EXPECT_EQ(ta->GetChildrenCount() + tb->GetChildrenCount(), 1);
    // The looped transforms have their initial pose, so leaving their chain with the world
    // position kept gives back the stored (0, 0, 7).
    EXPECT_EQ(second->GetPosition(), Vector3f(0, 0, 7));
}

TEST_F(TransformLoadTest, AwakeAfterLoadSendsTheScaleMaskUnlessModeBitZeroIsSet)
{
    Transform& transform = Make("Woken");
    NerraTest::AddRecorder(transform.GetGameObject());
    struct Case
    {
        int mode;
        size_t messages;
    };
    // Mode 3 has bit zero set and expects silence; 0, 4 and 8 have it clear and expect one
    // message.
    for (Case c : { Case{ 3, 0 }, Case{ 0, 1 }, Case{ 4, 1 }, Case{ 8, 1 } })
    {
        Matrix4x4f matrix;
        // Fills the cache, and the next line clears the changed flag, so both checks after the
        // call show the effect of AwakeAfterLoad. They hold for mode 3 as well, where no message
        // is sent.
        transform.GetLocalToWorldMatrix(matrix);
        transform.SetHasChanged(false);
        ComponentEvents().clear();
        transform.AwakeAfterLoad(c.mode);
        EXPECT_FALSE(transform.IsCachedMatrixValid());
        EXPECT_TRUE(transform.GetHasChanged());
        std::vector<int> masks;
        for (const ComponentEvent& event : ComponentEvents())
            if (event.what == "OnTransformChanged")
                masks.push_back(event.value);
        ASSERT_EQ(masks.size(), c.messages) << c.mode;
        if (!masks.empty())
        {
            // The same mask that SetLocalScale sends: 0x08 together with the rotation bit 0x02 and
            // the position bit 0x01.
            EXPECT_EQ(masks[0], 0x0B);
        }
    }
}

TEST_F(TransformLoadTest, FindFollowsNamesDotsAndSlashes)
{
    Transform& root = Make("Root");
    Transform& firstA = Make("A", &root);
    // Has the same name as firstA but is the one that holds B, so A/B is found only if the search
    // goes on to the next A after the first one fails.
    Transform& secondA = Make("A", &root);
    Transform& b = Make("B", &secondA);
    Transform& hidden = Make(".hidden", &root);
    Transform& sibling = Make("Sibling", &root);
    Transform& dots = Make("..x", &root);
    Transform& cam = Make("Cam");

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // Two dots step up only as a whole path part, so "..x" and ".hidden" are plain names. Names
    // must match in full, which rules out "Sib". An empty part, from a leading or doubled slash,
    // restarts the search among the roots: "A//Cam" reaches Cam, while "A//B" finds nothing.
    // Stepping up from a root gives null.
    const Case cases[] = {
        { &root, "", &root },
        { &root, "..", nullptr },
        { &root, "../A", nullptr },
        { &firstA, "..", &root },
        { &firstA, "../Sibling", &sibling },
        { &b, "../../Sibling", &sibling },
        { &root, "A", &firstA },
        { &root, "A/B", &b },
        { &root, ".hidden", &hidden },
        { &root, "..x", &dots },
        { &root, "Missing", nullptr },
        { &root, "A/Missing", nullptr },
        { &root, "Sib", nullptr },
        { &root, "A//Cam", &cam },
        { &root, "A//B", nullptr },  // B is not a root
        { &root, "/Root/A/B", &b },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from->Find(c.path), c.expected) << c.path;
}

TEST_F(TransformLoadTest, FindStopsBeyondTheNestingLimit)
{
    Transform* node = &Make("Deep");
    Transform& top = *node;
    // Leaves node 2001 levels below top, one level deeper than the longest path that is expected
    // to work.
    for (int i = 0; i < 2001; ++i)
        node = &Make("n", node);
    // One name plus 1999 more makes 2000 parts, which ends at the parent of the deepest node.
    std::string path = "n";
    for (int i = 1; i < 2000; ++i)
        path += "/n";
    EXPECT_EQ(top.Find(path.c_str()), node->GetParent());
    // Part 2001 names a transform that exists, so the null result comes from the limit and not
    // from a failed match.
    path += "/n";
    EXPECT_EQ(top.Find(path.c_str()), nullptr);
}

TEST_F(TransformLoadTest, FindGameObjectByPathSearchesActiveObjectsTaggedFirst)
{
    Transform& untagged = Make("Dup");
    Transform& tagged = Make("Dup");
    // The tagged object was made second, so its being found shows that the tag counts and not the
    // order of creation.
    tagged.GetGameObject().SetTag(5);
    Transform& root = Make("Root");
    Transform& inner = Make("Inner", &root);
    Transform& leaf = Make("Leaf", &inner);
    Transform& sleeper = Make("Sleeper", nullptr, false);
    Transform& sleepingChild = Make("Child", &root);
    // Switched off after creation, while Sleeper starts inactive; the lookup has to skip both.
    sleepingChild.GetGameObject().Deactivate();
    // One name extends "Camera" and the next one is a prefix of it, so a match on part of a name
    // would make the "Camera" case fail.
    Make("Camera2");
    Make("Cam");
    (void)untagged;
    (void)sleeper;

    struct Case
    {
        const char* path;
        Transform* expected;
    };
    // A leading slash demands that the first name is a root, so "/Inner" fails while "Inner" is
    // found below Root. A path without the slash may still start at a root, as "Root/Inner/Leaf"
    // does.
    const Case cases[] = {
        { "/", nullptr },
        { "", nullptr },
        { "Dup", &tagged },
        { "/Root", &root },
        { "Inner", &inner },
        { "/Inner", nullptr },
        { "Root/Inner/Leaf", &leaf },
        { "/Root/Inner/Leaf", &leaf },
        { "Sleeper", nullptr },
        { "Root/Child", nullptr },
        { "Camera", nullptr },
        { "Roo", nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindGameObjectByPath(c.path), c.expected) << c.path;
}
