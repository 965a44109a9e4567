/*
 * Checks the link between a native object and its managed wrapper, from creation to destruction. A
 * wrapper holds an instance ID and a cached native pointer, while the native side holds a handle
 * to the wrapper, so each can be found from the other. The tests make native TextAssets, compare
 * wrappers from C++ and through static methods of the script class ScriptProbe, and look again
 * after the asset is deleted. Equality between wrappers follows the native objects they stand for,
 * not the managed references.
 */
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    TextAsset* NewTextAsset()
    {
        // Starting the runtime here spares the tests that call this a fixture. It is an EXPECT
        // because gtest allows ASSERT only in functions returning void.
        EXPECT_TRUE(NerraTest::StartScriptingRuntime().started);
        return static_cast<TextAsset*>(Object::Produce(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    }

    bool CallProbe(const char* name, std::initializer_list<MonoObject*> objects)
    {
        ScriptingInvocation invocation(NerraTest::TestScriptMethod("ScriptProbe", name));
        for (MonoObject* object : objects)
            invocation.AddObject(object);
        EXPECT_TRUE(invocation.Check()) << name;
        MonoObject* result = invocation.Invoke();
        // The script method returns a bool, which arrives from the invocation as a boxed object.
        return IsBoxedBooleanTrue(result);
    }
}

TEST(ManagedWrappers, AnObjectGetsOneWrapperHoldingItsIdAndPointer)
{
    TextAsset* asset = NewTextAsset();
    EXPECT_EQ(GetOrCreateManagedWrapper(nullptr), nullptr);
    MonoObject* wrapper = GetOrCreateManagedWrapper(asset);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(mono_object_get_class(wrapper), GetMonoManager().GetEngineClass("TextAsset", false));
    EXPECT_EQ(ManagedWrapperGetInstanceID(wrapper), asset->GetInstanceID());
    EXPECT_EQ(ManagedWrapperGetCachedPtr(wrapper), asset);
    EXPECT_EQ(GetOrCreateManagedWrapper(asset), wrapper);
    // The lookup by ID has to find the very same wrapper; ID 0 stands for no object and gives
    // null.
    EXPECT_EQ(InstanceIDToManagedWrapper(asset->GetInstanceID()), wrapper);
    EXPECT_EQ(InstanceIDToManagedWrapper(0), nullptr);
    EXPECT_EQ(asset->GetManagedWrapper(), wrapper);
    EXPECT_NE(asset->GetManagedWrapperHandle(), 0);

    // Managed code reads the same id.
    MonoMethod* getID = mono_class_get_method_from_name(GetMonoManager().GetCommonClasses().engineObject,
        "GetInstanceID", 0);
    MonoObject* exception = nullptr;
    MonoObject* id = mono_runtime_invoke(getID, wrapper, nullptr, &exception);
    ASSERT_NE(id, nullptr);
    // Unboxing yields a pointer to the int inside the box, hence the dereference.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(id)), asset->GetInstanceID());

    // A bound wrapper is kept; a second one is not taken.
    MonoObject* other = NewManagedWrapperForClassID(ClassID::TextAsset);
    // Binding returns the wrapper that is in force, so callers must go on with the result and not
    // with the one they passed in. The refused wrapper keeps a null cached pointer.
    EXPECT_EQ(BindManagedWrapper(other, asset), wrapper);
    EXPECT_EQ(ManagedWrapperGetCachedPtr(other), nullptr);
    DeleteObject(asset);
}

TEST(ManagedWrappers, TwoThreadsAskingForOneObjectGetTheSameWrapper)
{
    // The outcome depends on timing, so the race is run 20 times, each with a new asset that has
    // no wrapper yet.
    for (int round = 0; round < 20; ++round)
    {
        TextAsset* asset = NewTextAsset();
        MonoObject* seen[2] = { nullptr, nullptr };
        std::atomic<int> ready{ 0 };
        auto ask = [&](int index) {
            // A thread has to be attached to Mono before it creates or touches managed objects.
            AttachCurrentThreadToScripting(mono_get_root_domain());
            ready.fetch_add(1);
            // Both threads spin until the other is attached as well, so that the two bind calls
            // fall close together.
            while (ready.load() < 2)
            {
            }
            MonoObject* wrapper = NewManagedWrapperForClassID(ClassID::TextAsset);
            // Each thread brings a wrapper of its own, but both must get the winner's back. The
            // slots are separate and read only after the joins, so seen needs no lock.
            seen[index] = BindManagedWrapper(wrapper, asset);
            DetachCurrentThreadFromScripting();
        };
        std::thread first(ask, 0);
        std::thread second(ask, 1);
        first.join();
        second.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(asset->GetManagedWrapper(), seen[0]);
        EXPECT_EQ(ManagedWrapperGetCachedPtr(seen[0]), asset);
        DeleteObject(asset);
    }
}

TEST(ManagedWrappers, ADestroyedObjectsWrapperEqualsNullInScripts)
{
    TextAsset* asset = NewTextAsset();
    TextAsset* other = NewTextAsset();
    MonoObject* wrapper = GetOrCreateManagedWrapper(asset);
    MonoObject* otherWrapper = GetOrCreateManagedWrapper(other);
    EXPECT_FALSE(CallProbe("IsNull", { wrapper }));
    EXPECT_TRUE(CallProbe("AreEqual", { wrapper, wrapper }));
    EXPECT_FALSE(CallProbe("AreEqual", { wrapper, otherWrapper }));
    EXPECT_TRUE(IsNativeObjectAlive(wrapper));

    DeleteObject(asset);
    // The wrapper outlives its native object; deletion only clears the cached pointer, which is
    // what makes scripts see it as null.
    EXPECT_EQ(ManagedWrapperGetCachedPtr(wrapper), nullptr);
    EXPECT_FALSE(IsNativeObjectAlive(wrapper));
    EXPECT_TRUE(CallProbe("IsNull", { wrapper }));
    EXPECT_FALSE(CallProbe("AreEqual", { wrapper, otherWrapper }));
    EXPECT_TRUE(CompareBaseObjects(wrapper, nullptr));
    EXPECT_TRUE(CompareBaseObjects(wrapper, wrapper));

    // Destroyed from script.
    ScriptingInvocation destroy(NerraTest::TestScriptMethod("ScriptProbe", "DestroyNow"));
    destroy.AddObject(otherWrapper);
    destroy.Invoke();
    // The ID can still be read from the wrapper after the destruction, but no loaded object
    // answers to it any more.
    EXPECT_EQ(Object::FindLoadedObject(ManagedWrapperGetInstanceID(otherWrapper)), nullptr);
    EXPECT_TRUE(CallProbe("IsNull", { otherWrapper }));
    // Two wrappers of different destroyed assets are equal, since both count as null.
    EXPECT_TRUE(CompareBaseObjects(otherWrapper, wrapper));
}

TEST(ManagedWrappers, EqualityTreatsMissingAndDeadObjectsAlike)
{
    TextAsset* asset = NewTextAsset();
    MonoObject* wrapper = GetOrCreateManagedWrapper(asset);
    // A wrapper without a cached pointer whose id still resolves is alive.
    MonoObject* byID = NewManagedWrapperForClassID(ClassID::TextAsset);
    ManagedWrapperSetInstanceID(byID, asset->GetInstanceID());
    MonoObject* dead = NewManagedWrapperForClassID(ClassID::TextAsset);
    // No loaded object has this ID and the cached pointer was never set, so neither way leads to a
    // native object.
    ManagedWrapperSetInstanceID(dead, -999999);

    struct Case
    {
        MonoObject* left;
        MonoObject* right;
        bool equal;
    };
    // Null and dead are interchangeable on either side: dead against nullptr is true, dead against
    // a live wrapper false. wrapper and byID are different managed objects but share one ID, so
    // they are equal in both orders.
    const Case cases[] = {
        { nullptr, nullptr, true },
        { wrapper, nullptr, false },
        { nullptr, wrapper, false },
        { dead, nullptr, true },
        { nullptr, dead, true },
        { dead, wrapper, false },
        { wrapper, byID, true },
        { byID, wrapper, true },
        { dead, dead, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareBaseObjects(c.left, c.right), c.equal);
    EXPECT_TRUE(IsNativeObjectAlive(byID));
    EXPECT_FALSE(IsNativeObjectAlive(dead));
    EXPECT_FALSE(IsNativeObjectAlive(nullptr));
    DeleteObject(asset);
}

TEST(ManagedWrappers, TrackedReferencesKeepOneWrapperPerRecord)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    struct Record
    {
        // The call below writes its GC handle here through the record's address, so the handle is
        // the first member; 0 means that no wrapper was made yet.
        int handle = 0;
        int payload = 5;
    } record;
    MonoClass* klass = NerraTest::TestScriptClass("ScriptProbe");
    EXPECT_EQ(GetOrCreateTrackedReference(nullptr, klass), nullptr);
    MonoObject* wrapper = GetOrCreateTrackedReference(&record, klass);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_NE(record.handle, 0);
    EXPECT_EQ(GetOrCreateTrackedReference(&record, klass), wrapper);
    // The record is a local without a destructor, so its handle has to be freed by hand.
    ScriptingGCHandleFree(record.handle);
}

TEST(ManagedWrappers, AScriptableObjectMadeWithNewIsWarnedAbout)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    NerraTest::LogCapture capture;
    ScriptingInvocation made(NerraTest::TestScriptMethod("ScriptProbe", "NewScriptable"));
    EXPECT_NE(made.Invoke(), nullptr);
    EXPECT_TRUE(capture.Has(LogType_Warning, "Nerra.Tests.ScriptableSettings must be instantiated using the "
                                             "ScriptableObject.CreateInstance method instead of new ScriptableSettings."));
}
