/*
 * Checks how objects are written to buffers, read back, copied, described as type trees and
 * searched for references. Thing and VariableThing each have one templated Transfer, and the
 * serialize functions run that same method with different transfer types, so its field order fixes
 * the byte layout, the tree and the order in which references are visited. References are stored
 * as instance ids, or as file and path ids when file form is asked for, in which case the
 * installed persistent manager translates them. TablePersistentManager supplies that translation
 * from a table. The fixture creates the objects and deletes those still loaded after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // An asset with plain fields, references of every strength and hierarchy links.
    class Thing : public EditorExtension
    {
        NERRA_DECLARE_OBJECT_TRANSFERS
    public:
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        explicit Thing(MemoryLabel label) : EditorExtension(label) {}
        int GetClassID() const override { return ClassID::Material; }
        void AwakeAfterLoad(int mode) override { awakeModes.push_back(mode); }

        int32_t m_Count = 0;
        std::string m_Label;
        std::vector<float> m_Values;
        PPtr<EditorExtension> m_Weak;
        PPtr<EditorExtension> m_Strong;
        std::vector<PPtr<EditorExtension>> m_Children;
        PPtr<EditorExtension> m_Father;
        // One entry per AwakeAfterLoad call, so a test can tell whether an object was awakened,
        // how often and with which mode.
        std::vector<int> awakeModes;
    };

    template<class TransferFunction>
    void Thing::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Weak, "m_Weak");
        transfer.Transfer(m_Strong, "m_Strong", kStrongPPtrMask);
        // An in-memory copy leaves the hierarchy links out, so a copied object does not claim the
        // children and father of its source. The test on copying and the one on type trees both
        // rely on this.
        if (!transfer.IsInMemoryCopy())
        {
            transfer.Transfer(m_Children, "m_Children", 0x10041);
            transfer.Transfer(m_Father, "m_Father", 0x10001);
        }
    }
    NERRA_IMPLEMENT_OBJECT_TRANSFERS(Thing, "Thing")

    // A class whose layout varies per instance, as script behaviours' does.
    class VariableThing : public EditorExtension
    {
        NERRA_DECLARE_OBJECT_TRANSFERS
    public:
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        explicit VariableThing(MemoryLabel label) : EditorExtension(label) {}
        int GetClassID() const override { return ClassID::MonoBehaviour; }
        bool HasVariableTypeTree() const override { return true; }
        void AwakeAfterLoad(int mode) override { awakeModes.push_back(mode); }

        // Field layout: names and whether the value is a float (else an int).
        std::vector<std::pair<std::string, bool>> layout;
        std::vector<float> values;
        bool alignLast = false;
        std::vector<int> awakeModes;
    };

    template<class TransferFunction>
    void VariableThing::Transfer(TransferFunction& transfer)
    {
        // The layout decides how many values there are, so it has to be set before any transfer.
        // Resizing here keeps values[i] in range on a freshly made object that is about to be read
        // or described.
        values.resize(layout.size());
        for (size_t i = 0; i < layout.size(); ++i)
        {
            if (layout[i].second)
                transfer.Transfer(values[i], layout[i].first.c_str());
            else
            {
                // Integers live in the float vector, so they pass through a local: a write sends
                // the converted value and a read replaces it before it is stored back. The
                // conversion drops fractions, so 3.0 survives while 2.5 would turn into 2 in the
                // object itself, even on a write.
                int32_t v = int32_t(values[i]);
                transfer.Transfer(v, layout[i].first.c_str());
                values[i] = float(v);
            }
        }
        // Alters the type tree without adding or renaming a field, which lets a test make two
        // layouts differ in nothing but alignment.
        if (alignLast)
            transfer.Align();
    }
    NERRA_IMPLEMENT_OBJECT_TRANSFERS(VariableThing, "VariableThing")

    class OtherClass : public EditorExtension
    {
    public:
        explicit OtherClass(MemoryLabel label) : EditorExtension(label) {}
        int GetClassID() const override { return ClassID::Texture2D; }
    };

    // Maps (file, path) ids to instance ids as the persistent manager does for the file being read.
    class TablePersistentManager : public PathNamePersistentManager
    {
    public:
        // Installs itself for its lifetime. The destructor clears the global manager instead of
        // restoring an earlier one, so these must not be nested.
        TablePersistentManager() { SetPersistentManager(this); }
        ~TablePersistentManager() override { SetPersistentManager(nullptr); }
        void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, SerializedObjectID& id) override
        {
            // Resetting first means an instance id missing from the table comes out as the default
            // identifier, (0, 0), and not as whatever the caller passed in. The scan does not stop
            // at a match, so if two keys held the same instance id the last key in map order would
            // win.
            id = SerializedObjectID();
            for (auto& [key, value] : table)
                if (value == instanceID)
                    id.fileID = key.first, id.pathID = key.second;
        }
        void LocalSerializedObjectIdentifierToInstanceID(const SerializedObjectID& id, int& instanceID) override
        {
            auto found = table.find({id.fileID, id.pathID});
            instanceID = found == table.end() ? 0 : found->second;
        }
        // The key is (file id, path id) and the value is the instance id. Tests fill it directly,
        // and the ids need not belong to existing objects.
        std::map<std::pair<int, int>, int> table;
    };

    class ObjectSerializeTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureObjectModel(); }
        void TearDown() override
        {
            for (Object* object : created)
                if (Object::FindLoadedObject(object->GetInstanceID()) == object)
                    DeleteObject(object);
        }
        // Tests make their objects through this so that TearDown knows about them. The pointer
        // stays owned by the fixture.
        template<class T>
        T* Make()
        {
            T* object = NerraTest::NewObject<T>();
            created.push_back(object);
            return object;
        }
        std::vector<Object*> created;
    };
}

TEST_F(ObjectSerializeTest, ObjectRoundTripsThroughABufferWithReferencesAsInstanceIDs)
{
    Thing* a = Make<Thing>();
    Thing* b = Make<Thing>();
    a->m_Count = 42;
    a->m_Label = "label";
    a->m_Values = {1.5f, 2.5f};
    a->m_Weak = PPtr<EditorExtension>(b);
    a->m_Strong = PPtr<EditorExtension>(a);
    a->m_Children = {PPtr<EditorExtension>(b)};
    a->m_Father = PPtr<EditorExtension>(b);

    dynamic_array<uint8_t> buffer;
    WriteObjectToBuffer(*a, buffer);
    Thing* c = Make<Thing>();
    ReadObjectFromBuffer(*c, buffer);
    EXPECT_EQ(42, c->m_Count);
    EXPECT_EQ("label", c->m_Label);
    EXPECT_EQ(a->m_Values, c->m_Values);
    EXPECT_EQ(b->GetInstanceID(), c->m_Weak.GetInstanceID());
    EXPECT_EQ(a->GetInstanceID(), c->m_Strong.GetInstanceID());
    ASSERT_EQ(1u, c->m_Children.size());
    EXPECT_EQ(b->GetInstanceID(), c->m_Children[0].GetInstanceID());
    // Reading from a buffer fills in the fields but does not awaken the object; that is left to
    // the caller.
    EXPECT_TRUE(c->awakeModes.empty());

    // Without file form a reference is (instance id, 0).
    const size_t weakAt = 4 + 4 + 8 + 4 + 8;
    int32_t words[2];
    std::memcpy(words, buffer.data() + weakAt, 8);
    EXPECT_EQ(b->GetInstanceID(), words[0]);
    EXPECT_EQ(0, words[1]);

    // Writing the object that was read must give the same bytes, which also covers fields not
    // compared one by one above.
    dynamic_array<uint8_t> again;
    WriteObjectToBuffer(*c, again);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), std::vector<uint8_t>(again.begin(), again.end()));
}

TEST_F(ObjectSerializeTest, FileFormReferencesGoThroughThePersistentManager)
{
    TablePersistentManager manager;
    Thing* a = Make<Thing>();
    // Instance id 5000 now stands for path id 77 in file 1. No object with that id is created,
    // because the translation works on numbers alone.
    manager.table[{1, 77}] = 5000;
    a->m_Weak = PPtr<EditorExtension>(5000);
    a->m_Strong = PPtr<EditorExtension>(1234); // unknown to the manager: (0, 0)

    dynamic_array<uint8_t> buffer;
    WriteObjectToBuffer(*a, buffer, kReferencesInFileForm);
    const size_t weakAt = 4 + 4 + 4; // m_Count, empty m_Label, empty m_Values
    int32_t words[4];
    // Reads m_Weak and m_Strong together, as each takes two 4-byte words. The expected words are
    // 1, 77 for the known reference and 0, 0 for the unknown one.
    std::memcpy(words, buffer.data() + weakAt, 16);
    EXPECT_EQ(1, words[0]);
    EXPECT_EQ(77, words[1]);
    EXPECT_EQ(0, words[2]);
    EXPECT_EQ(0, words[3]);

    Thing* c = Make<Thing>();
    ReadObjectFromBuffer(*c, buffer, kReferencesInFileForm);
    EXPECT_EQ(5000, c->m_Weak.GetInstanceID());
    // The 1234 was lost when writing: (0, 0) has no entry in the table, so it reads back as a null
    // reference.
    EXPECT_EQ(0, c->m_Strong.GetInstanceID());
}

// The manager uninstalls itself as it goes: the transfers then map no reference, rather than asking a
// deleted manager.
TEST_F(ObjectSerializeTest, FileFormReferencesMapToNothingOnceThePersistentManagerIsGone)
{
    Thing* a = Make<Thing>();
    a->m_Weak = PPtr<EditorExtension>(5000);
    dynamic_array<uint8_t> written;
    {
        // The inner scope ends the manager's life after the write, so the buffer holds a valid (1,
        // 77) that nobody can translate any more.
        TablePersistentManager manager;
        manager.table[{1, 77}] = 5000;
        EXPECT_EQ(GetObjectPersistence(), &manager);
        WriteObjectToBuffer(*a, written, kReferencesInFileForm);
    }
    EXPECT_EQ(GetObjectPersistence(), nullptr);
    EXPECT_EQ(GetSerializedReferenceMapping(), nullptr);

    Thing* c = Make<Thing>();
    // Starts from a non-zero reference, so the 0 expected below shows that the read stored null
    // and did not merely skip the field.
    c->m_Weak = PPtr<EditorExtension>(42);
    ReadObjectFromBuffer(*c, written, kReferencesInFileForm);
    EXPECT_EQ(0, c->m_Weak.GetInstanceID()) << "the file's (1, 77) has no object without a manager";

    dynamic_array<uint8_t> again;
    WriteObjectToBuffer(*a, again, kReferencesInFileForm);
    const size_t weakAt = 4 + 4 + 4;
    int32_t words[2];
    std::memcpy(words, again.data() + weakAt, 8);
    EXPECT_EQ(0, words[0]);
    EXPECT_EQ(0, words[1]);
    // The lookup of an id with no loaded object must also cope with there being no manager to load
    // it from.
    EXPECT_EQ(nullptr, InstanceIDToObject(5000));
}

TEST_F(ObjectSerializeTest, ReadingMoreThanWasWrittenIsReported)
{
    Thing* a = Make<Thing>();
    a->m_Count = 9;
    dynamic_array<uint8_t> buffer;
    WriteObjectToBuffer(*a, buffer);
    buffer.resize_uninitialized(6); // cut inside m_Label's length
    NerraTest::LogCapture log;
    Thing* c = Make<Thing>();
    ReadObjectFromBuffer(*c, buffer);
    // The four bytes of m_Count were complete and are kept. The length of m_Label had two of its
    // four bytes left, so the label stays empty and the error is logged.
    EXPECT_EQ(9, c->m_Count);
    EXPECT_TRUE(c->m_Label.empty());
    EXPECT_TRUE(log.HasError("The file 'MemoryStream' is corrupted!"));
}

TEST_F(ObjectSerializeTest, CopySerializedObjectCopiesFieldsButNotHierarchyLinks)
{
    Thing* source = Make<Thing>();
    Thing* destination = Make<Thing>();
    Thing* other = Make<Thing>();
    source->m_Count = 3;
    source->m_Label = "copied";
    source->m_Strong = PPtr<EditorExtension>(other);
    source->m_Children = {PPtr<EditorExtension>(other)};
    source->m_Father = PPtr<EditorExtension>(other);

    CopySerializedObject(*source, *destination);
    EXPECT_EQ(3, destination->m_Count);
    EXPECT_EQ("copied", destination->m_Label);
    EXPECT_EQ(other->GetInstanceID(), destination->m_Strong.GetInstanceID());
    EXPECT_TRUE(destination->m_Children.empty());
    EXPECT_EQ(0, destination->m_Father.GetInstanceID());
    // Unlike a plain buffer read, a copy awakens the destination, exactly once and with mode 4.
    EXPECT_EQ(std::vector<int>{4}, destination->awakeModes);

    OtherClass* texture = Make<OtherClass>();
    NerraTest::LogCapture log;
    destination->m_Count = 100;
    CopySerializedObject(*texture, *destination);
    EXPECT_TRUE(log.HasError("Source and Destination Types do not match"));
    EXPECT_EQ(100, destination->m_Count);
    // Still the one entry from the first copy: a refused copy neither changes a field nor awakens
    // the object.
    EXPECT_EQ(std::vector<int>{4}, destination->awakeModes);
}

TEST_F(ObjectSerializeTest, VariableLayoutsCopyOnlyWhenTheirTypeTreesAgree)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, bool>> destinationLayout;
        bool destinationAligns;
        bool copies;
    };
    const std::vector<std::pair<std::string, bool>> layout = {{"speed", true}, {"lives", false}};
    // Each row changes one thing against the source layout: a name, a type, the number of fields
    // or the final alignment. Class and class id are the same in all rows, so a mismatch can come
    // only from the generated type trees.
    const Case cases[] = {
        {"same fields", layout, false, true},
        {"renamed field", {{"speed", true}, {"hearts", false}}, false, false},
        {"other type", {{"speed", true}, {"lives", true}}, false, false},
        {"missing field", {{"speed", true}}, false, false},
        {"alignment flag", layout, true, false},
    };
    for (const Case& c : cases)
    {
        VariableThing* source = Make<VariableThing>();
        VariableThing* destination = Make<VariableThing>();
        source->layout = layout;
        source->values = {2.5f, 3.0f};
        destination->layout = c.destinationLayout;
        destination->alignLast = c.destinationAligns;
        NerraTest::LogCapture log;
        CopySerializedObject(*source, *destination);
        // The error and the awakening are checked as a pair, since a copy must either log nothing
        // and awaken once, or log the mismatch and not awaken at all.
        EXPECT_EQ(c.copies, !log.HasError("Source and Destination Types do not match")) << c.name;
        EXPECT_EQ(c.copies ? 1u : 0u, destination->awakeModes.size()) << c.name;
        if (c.copies)
        {
            EXPECT_EQ(2.5f, destination->values[0]);
            EXPECT_EQ(3.0f, destination->values[1]);
        }
    }
}

TEST_F(ObjectSerializeTest, GenerateTypeTreeDescribesTheObject)
{
    Thing* a = Make<Thing>();
    TypeTree tree;
    GenerateTypeTree(*a, tree);
    EXPECT_EQ("Base", tree.fieldName);
    EXPECT_EQ("Thing", tree.typeName);
    const TypeTree* weak = FindFieldByPath(tree, "m_Weak");
    ASSERT_NE(nullptr, weak);
    EXPECT_EQ("PPtr<EditorExtension>", weak->typeName);
    // A reference is described as two children, a file id and a path id, of 4 bytes each.
    EXPECT_EQ(8, weak->byteSize);
    ASSERT_EQ(2u, weak->children.size());
    EXPECT_EQ("m_FileID", weak->children.front().fieldName);
    EXPECT_EQ("m_PathID", weak->children.back().fieldName);
    // The elements of a vector sit two levels down, under an Array node and its data child. The
    // flags passed for m_Children must reach that element description.
    const TypeTree* children = FindFieldByPath(tree, "m_Children.Array.data");
    ASSERT_NE(nullptr, children);
    EXPECT_EQ(0x10041u, children->metaFlags);

    // Under an in-memory copy the hierarchy links are left out of the tree too.
    GenerateTypeTree(*a, tree, kInMemoryCopy);
    EXPECT_EQ(nullptr, FindFieldByPath(tree, "m_Children"));
    // The five left are m_Count, m_Label, m_Values, m_Weak and m_Strong. The same tree object is
    // used again, so this also shows that the earlier contents were replaced.
    EXPECT_EQ(5u, tree.children.size());
}

TEST_F(ObjectSerializeTest, StrongReferencesAreCollectedThroughCyclesButNotWeakOrFatherLinks)
{
    NerraTest::RecordingPersistentManager manager;
    Thing* root = Make<Thing>();
    Thing* strong = Make<Thing>();
    Thing* child = Make<Thing>();
    Thing* grandChild = Make<Thing>();
    Thing* weakOnly = Make<Thing>();
    Thing* parent = Make<Thing>();
    Thing* sharedWeakAndStrong = Make<Thing>();

    root->m_Strong = PPtr<EditorExtension>(strong);
    root->m_Weak = PPtr<EditorExtension>(weakOnly);
    root->m_Father = PPtr<EditorExtension>(parent);
    root->m_Children = {PPtr<EditorExtension>(child), PPtr<EditorExtension>(child), PPtr<EditorExtension>(-999998)}; // repeated and dead ids
    strong->m_Strong = PPtr<EditorExtension>(root); // a cycle
    // This object is referenced weakly here and strongly by grandChild. It must be collected
    // because one strong path is enough, whatever weak references also lead to it.
    strong->m_Weak = PPtr<EditorExtension>(sharedWeakAndStrong);
    child->m_Children = {PPtr<EditorExtension>(grandChild)};
    child->m_Father = PPtr<EditorExtension>(root);
    grandChild->m_Strong = PPtr<EditorExtension>(sharedWeakAndStrong);

    std::set<int32_t> ids;
    CollectStrongReferences(*root, ids);
    // The root itself is included. The walk goes from root to strong and child, from child to
    // grandChild, and from there to the shared object. weakOnly and parent stay out, as does the
    // dead id -999998, and the repeated child counts once.
    const std::set<int32_t> expected = {root->GetInstanceID(), strong->GetInstanceID(), child->GetInstanceID(),
        grandChild->GetInstanceID(), sharedWeakAndStrong->GetInstanceID()};
    EXPECT_EQ(expected, ids);
}

TEST_F(ObjectSerializeTest, RemapVisitsEveryReferenceWithItsMetaFlagsAndStoresAnswersBack)
{
    struct Recorder : GenerateIDFunctor
    {
        int32_t MapInstanceID(int32_t id, uint32_t metaFlags) override
        {
            seen.push_back({id, metaFlags});
            // Null stays null. Any other id moves up by 1000, so 10 becomes 1010 and a stored
            // answer can be told from an untouched reference.
            return id == 0 ? 0 : id + 1000;
        }
        std::vector<std::pair<int32_t, uint32_t>> seen;
    };

    Thing* a = Make<Thing>();
    a->m_Weak = PPtr<EditorExtension>(10);
    a->m_Strong = PPtr<EditorExtension>(20);
    a->m_Children = {PPtr<EditorExtension>(30), PPtr<EditorExtension>(40)};
    a->m_Father = PPtr<EditorExtension>(50);

    // The pass without write-back comes first and must leave the object alone: the second pass
    // expects the same ids 10 to 50, which would be 1010 to 1050 if the first had stored its
    // answers.
    for (bool writeBack : {false, true})
    {
        Recorder recorder;
        PPtrRemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&recorder);
        a->VirtualTransferRemap(transfer);
        // The order is that of the fields in Thing::Transfer. Both elements of m_Children carry
        // the flags given for the whole vector.
        const std::vector<std::pair<int32_t, uint32_t>> expected = {
            {10, 0}, {20, kStrongPPtrMask}, {30, 0x10041}, {40, 0x10041}, {50, 0x10001}};
        EXPECT_EQ(expected, recorder.seen);
        EXPECT_EQ(0u, transfer.GetMetaFlags());
    }
    EXPECT_EQ(1010, a->m_Weak.GetInstanceID());
    EXPECT_EQ(1020, a->m_Strong.GetInstanceID());
    EXPECT_EQ(1030, a->m_Children[0].GetInstanceID());
    EXPECT_EQ(1050, a->m_Father.GetInstanceID());

    // Nested pushes combine; pops return to the enclosing flags and never below the bottom entry.
    PPtrRemapTransfer transfer(0, false);
    transfer.PushMetaFlag(0x40);
    transfer.PushMetaFlag(0x1);
    EXPECT_EQ(0x41u, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    EXPECT_EQ(0x40u, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    // One pop more than there were pushes. It must leave the bottom entry in place, so the flags
    // read 0.
    transfer.PopMetaFlag();
    EXPECT_EQ(0u, transfer.GetMetaFlags());
}

TEST_F(ObjectSerializeTest, LongStrongChainsAreCollectedWithoutNesting)
{
    // Each object strongly references the next; a call per link would overflow the stack.
    const int kLength = 50000;
    std::vector<Thing*> chain;
    for (int i = 0; i < kLength; ++i)
        chain.push_back(Make<Thing>());
    for (int i = 0; i + 1 < kLength; ++i)
        chain[size_t(i)]->m_Strong = PPtr<EditorExtension>(chain[size_t(i) + 1]);
    std::set<int32_t> ids;
    CollectStrongReferences(*chain.front(), ids);
    EXPECT_EQ(size_t(kLength), ids.size());
    // The last object is checked by name, since it can be reached only by following all 49999
    // links.
    EXPECT_EQ(1u, ids.count(chain.back()->GetInstanceID()));
}
