/*
 * Checks how animation curves find their targets and how values then travel through the bound
 * records. Two probe colliders with known fields replace the engine's factories, and the fixture
 * hangs one on a root object with a child below it. Tests describe a curve as a GenericBinding,
 * let the cache turn it into a BoundProperty for a given transform, and then read or write through
 * that record and look at the probe. Active state, controller parameters and plug-ins on custom
 * slots take their own routes through the same call. The last two tests cover the life of the
 * cache itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRecord.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Animation/RendererAnimationBinding.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"

namespace
{
    // A nested record, whose fields bind by dotted names such as "m_Inner.weight". Neither the
    // record's name alone nor "weight" alone binds.
    struct Inner
    {
        float weight = 0.0f;
        uint8_t shown = 0;
        static const char* GetTypeString() { return "Inner"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(weight, "weight");
            transfer.Transfer(shown, "shown", 0x100);
        }
    };

    // Stand-ins for two collider classes (no physics here): both derive from the collider id and lay
    // their fields out differently. They are the engine's collider classes underneath, as the colliders'
    // message handlers (transform changes, activation) take every object of these ids for one.
    class BoxProbe : public BoxCollider
    {
    public:
        NERRA_TEST_INLINE_TRANSFERS("BoxProbe")
        static constexpr int kClassID = ClassID::BoxCollider;
        explicit BoxProbe(MemoryLabel label) : BoxCollider(label) {}
        int GetClassID() const override { return kClassID; }
        // Calls the Component version directly and passes over BoxCollider's, then keeps the mode
        // so a test can see which notification arrived.
        void AwakeAfterLoad(int mode) override
        {
            Nerra::Component::AwakeAfterLoad(mode);
            lastAwakeMode = mode;
        }
        // This is the list of fields that the binding tests look up by name. Type and flag
        // together decide the outcome: a float or a bool binds as it is, a byte binds only with
        // 0x100, and a field with 0x800000 does not bind even when its type would fit.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Nerra::Component::Transfer(transfer);
            transfer.Transfer(m_Speed, "m_Speed");
            transfer.Transfer(m_On, "m_On");
            transfer.Align();
            transfer.Transfer(m_Flag, "m_Flag", 0x100);
            transfer.Transfer(m_Count, "m_Count");
            transfer.Align();
            transfer.Transfer(m_Hidden, "m_Hidden", 0x800000);
            transfer.Transfer(m_HiddenSwitch, "m_HiddenSwitch", 0x800000);
            transfer.Align();
            transfer.Transfer(m_Number, "m_Number");
            transfer.Transfer(m_Inner, "m_Inner");
            transfer.Transfer(m_Radius, "m_Radius");
        }
        float m_Speed = 1.0f;
        bool m_On = false;
        uint8_t m_Flag = 0;
        // The same type as m_Flag but transferred without 0x100, so the pair shows that the flag
        // and not the type makes a byte a switch.
        uint8_t m_Count = 0;
        float m_Hidden = 0.0f;
        bool m_HiddenSwitch = false;
        int32_t m_Number = 0;
        Inner m_Inner;
        float m_Radius = 0.0f;
        // Starts at -1, a value that stands for no call so far.
        int lastAwakeMode = -1;
    };

    // Shares the name m_Radius with BoxProbe but has it at another place, and has an m_Centre that
    // BoxProbe lacks. A table of offsets made for one class would therefore give wrong results for
    // the other.
    class SphereProbe : public SphereCollider
    {
    public:
        NERRA_TEST_INLINE_TRANSFERS("SphereProbe")
        static constexpr int kClassID = ClassID::SphereCollider;
        explicit SphereProbe(MemoryLabel label) : SphereCollider(label) {}
        int GetClassID() const override { return kClassID; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Nerra::Component::Transfer(transfer);
            transfer.Transfer(m_Radius, "m_Radius");
            transfer.Transfer(m_Centre, "m_Centre");
        }
        float m_Radius = 0.0f;
        float m_Centre = 0.0f;
    };

    // Changes the registered class record itself, so later objects of this class id come from the
    // given factory. Factory and size have to describe the same type and are replaced together.
    void GiveFactory(int classID, Object::FactoryFunction factory, int size)
    {
        ClassRecord* record = const_cast<ClassRecord*>(Object::FindClassRecord(classID));
        ASSERT_NE(record, nullptr);
        record->factory = factory;
        record->size = size;
    }

    // A plug-in on a custom slot no engine class uses.
    class CountingBinding : public IAnimationBinding
    {
    public:
        static constexpr int kCustomType = 19;
        float GetFloat(const BoundProperty&) const override { return stored; }
        // The interface's methods are const, so what the plug-in records has to be mutable. It
        // keeps one value and one reference for all properties, which is enough for one bound
        // curve at a time.
        void SetFloat(const BoundProperty&, float value) const override { stored = value; }
        void SetReference(const BoundProperty&, int instanceID) const override { reference = instanceID; }
        int GetReference(const BoundProperty&) const override { return reference; }
        bool MatchAttribute(const std::string&, bool, GenericBinding&) const override { return false; }
        int Bind(Object& target, const GenericBinding& binding, BoundProperty& bound) const override
        {
            // The target is noted before the attribute is judged, so boundTarget tells whether
            // Bind was reached at all, even when it refuses.
            boundTarget = &target;
            if (binding.attribute == 0)
                return kBindFailed;
            bound.customIndex = binding.attribute;
            // The result of a successful bind comes back unchanged from BindGenericBinding, so a
            // class id here lets the test recognise it.
            return ClassID::Material;
        }
        mutable float stored = 0.0f;
        mutable int reference = 0;
        mutable Object* boundTarget = nullptr;
    };

    uint32_t Hash(const char* name)
    {
        return ComputeCRC32(name);
    }

    // The cache member is initialised while the fixture is constructed, which is before SetUp.
    // That is why its initialiser sets up the model itself instead of relying on the call in
    // SetUp.
    class GenericBindingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // Both factories must be in place before the component is added below, because the
            // cast to BoxProbe is unchecked and holds only if the probe's factory made the object.
            GiveFactory(BoxProbe::kClassID, &ProduceObjectOfClass<BoxProbe>, int(sizeof(BoxProbe)));
            GiveFactory(SphereProbe::kClassID, &ProduceObjectOfClass<SphereProbe>, int(sizeof(SphereProbe)));
            root = NerraTest::NewGameObject("root");
            child = NerraTest::NewGameObject("child");
            child->GetTransformPtr()->SetParent(root->GetTransformPtr());
            box = static_cast<BoxProbe*>(AddComponentUnchecked(*root, BoxProbe::kClassID, nullptr, nullptr));
            ASSERT_NE(box, nullptr);
        }
        void TearDown() override
        {
            // Only the root is destroyed by name; the child is parented under it and the box was
            // added to it.
            DestroyObjectChecked(root);
        }
        Transform& RootTransform() { return *root->GetTransformPtr(); }
        // Where a field of the box lies in it.
        size_t FieldOffset(const void* field) const
        {
            // The distance in bytes from the start of the object, the same measure by which the
            // field test compares a bound targetPtr with the box.
            return size_t(static_cast<const char*>(field) - reinterpret_cast<const char*>(box));
        }
        Transform& ChildTransform() { return *child->GetTransformPtr(); }

        // Names the attribute by its CRC32, as a curve does. The path is only carried along: the
        // tests pass the transform to search separately, so numbers such as 5 and 77 need not be
        // the hash of a real path.
        GenericBinding Field(int classID, const char* attribute, uint32_t path = 0)
        {
            GenericBinding binding;
            binding.path = path;
            binding.attribute = Hash(attribute);
            binding.classID = uint16_t(classID);
            return binding;
        }

        // The model is set up first: the run-time initialisation makes the cache.
        GenericAnimationBindingCache& cache = (NerraTest::EnsureGameObjectModel(), *GetGenericAnimationBindingCache());
        Nerra::GameObject* root = nullptr;
        Nerra::GameObject* child = nullptr;
        BoxProbe* box = nullptr;
    };
}

// The curves ask for the Collider id while the component has the BoxCollider id, so each row that
// binds also shows that a component is found through its base class.
TEST_F(GenericBindingTest, FieldsBindByTypeAndFlags)
{
    struct Case
    {
        const char* attribute;
        int result;
        int kind;
        size_t offset;
    };
    const Case cases[] = {
        { "m_Speed", kBindFloatValue, kBoundFloatField, FieldOffset(&box->m_Speed) },
        { "m_On", kBindBooleanValue, kBoundBoolField, FieldOffset(&box->m_On) },
        { "m_Flag", kBindBooleanValue, kBoundBoolField, FieldOffset(&box->m_Flag) },
        { "m_Inner.weight", kBindFloatValue, kBoundFloatField, FieldOffset(&box->m_Inner.weight) },
        { "m_Inner.shown", kBindBooleanValue, kBoundBoolField, FieldOffset(&box->m_Inner.shown) },
        { "m_Count", kBindFailed, kUnbound, 0 },        // UInt8 without the boolean flag
        { "m_Hidden", kBindFailed, kUnbound, 0 },       // not animatable
        { "m_HiddenSwitch", kBindFailed, kUnbound, 0 }, // not animatable
        { "m_Number", kBindFailed, kUnbound, 0 },       // int
        { "m_Inner", kBindFailed, kUnbound, 0 },        // a record
        { "weight", kBindFailed, kUnbound, 0 },         // the inner name alone
        { "m_Missing", kBindFailed, kUnbound, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        BoundProperty bound;
        // Starts from a kind that no row expects. A failed row must therefore have been reset to
        // kUnbound by the call and cannot pass on a default.
        bound.customType = 99;
        EXPECT_EQ(cache.BindGenericBinding(Field(ClassID::Collider, c.attribute), RootTransform(), bound), c.result);
        EXPECT_EQ(bound.customType, c.kind);
        EXPECT_EQ(IsBoundField(bound), c.kind != kUnbound);
        if (c.kind == kUnbound)
            continue;
        EXPECT_EQ(bound.targetObject, box);
        // The bound pointer is the object's address plus the field's offset, so writing through it
        // needs no further lookup.
        EXPECT_EQ(static_cast<char*>(bound.targetPtr) - reinterpret_cast<char*>(box), ptrdiff_t(c.offset));
    }
}

TEST_F(GenericBindingTest, ValuesGoThroughTheBoundRecords)
{
    BoundProperty speed, on, flag, weight;
    ASSERT_EQ(cache.BindGenericBinding(Field(ClassID::Collider, "m_Speed"), RootTransform(), speed), kBindFloatValue);
    ASSERT_EQ(cache.BindGenericBinding(Field(ClassID::BoxCollider, "m_On"), RootTransform(), on), kBindBooleanValue);
    ASSERT_EQ(cache.BindGenericBinding(Field(ClassID::Collider, "m_Flag"), RootTransform(), flag), kBindBooleanValue);
    ASSERT_EQ(cache.BindGenericBinding(Field(ClassID::Collider, "m_Inner.weight"), RootTransform(), weight),
        kBindFloatValue);

    // The two floats lie in different places, one of them inside the nested record, so a wrong
    // offset would show in at least one of the checks.
    SetBoundFloat(speed, -2.5f);
    SetBoundFloat(weight, 0.25f);
    EXPECT_EQ(box->m_Speed, -2.5f);
    EXPECT_EQ(box->m_Inner.weight, 0.25f);
    EXPECT_EQ(GetBoundFloat(speed), -2.5f);

    struct Switch
    {
        float value;
        uint8_t byte;
    };
    // A switch is on when the value's distance from zero is greater than 0.001. So 0.001 and
    // -0.001 give 0, while 0.0011 and -0.0011 give 1. The stored byte is 0 or 1, not the float cut
    // down to an integer, which would turn 0.5 into 0.
    for (const Switch s : { Switch{ 0.5f, 1 }, Switch{ 0.001f, 0 }, Switch{ 0.0011f, 1 }, Switch{ -0.001f, 0 },
             Switch{ -0.0011f, 1 }, Switch{ 0.0f, 0 } })
    {
        SCOPED_TRACE(s.value);
        SetBoundFloat(on, s.value);
        SetBoundFloat(flag, s.value);
        EXPECT_EQ(uint8_t(box->m_On), s.byte);
        EXPECT_EQ(box->m_Flag, s.byte);
        EXPECT_EQ(GetBoundFloat(flag), s.byte ? 1.0f : 0.0f);
    }
    // Reading maps any non-zero byte such as 7 to exactly 1.
    box->m_Flag = 7;
    EXPECT_EQ(GetBoundFloat(flag), 1.0f);

    // The notification reaches the component as AwakeAfterLoad with mode 16, which the probe has
    // recorded.
    NotifyBoundTarget(*box);
    EXPECT_EQ(box->lastAwakeMode, 16);
}

TEST_F(GenericBindingTest, ActiveStateBindsBelowTheRootOnly)
{
    // Unlike a failed field bind, which resets the record to kUnbound, a refused GameObject curve
    // leaves it alone, so the 42 must survive both calls. The first is refused for the root with
    // path 0, the second because m_Enabled is not the active state, although its path is not 0.
    BoundProperty untouched;
    untouched.customType = 42;
    EXPECT_EQ(cache.BindGenericBinding(Field(ClassID::GameObject, "m_IsActive", 0), RootTransform(), untouched),
        kBindFailed);
    EXPECT_EQ(untouched.customType, 42);
    EXPECT_EQ(cache.BindGenericBinding(Field(ClassID::GameObject, "m_Enabled", 77), ChildTransform(), untouched),
        kBindFailed);
    EXPECT_EQ(untouched.customType, 42);

    BoundProperty active;
    EXPECT_EQ(cache.BindGenericBinding(Field(ClassID::GameObject, "m_IsActive", 77), ChildTransform(), active),
        kBindBooleanValue);
    EXPECT_EQ(active.customType, kBoundGameObjectActive);
    EXPECT_EQ(active.targetObject, child);
    // There is no memory address to write to: the active state is changed through the object, so
    // the record holds the child but no pointer and does not count as a bound field.
    EXPECT_EQ(active.targetPtr, nullptr);
    EXPECT_FALSE(IsBoundField(active));

    struct Step
    {
        float value;
        bool active;
    };
    // The same 0.001 limit as for switches. From the second step on, each value reverses the state
    // left by the one before, so a write that did nothing would be noticed. The last step leaves
    // the child active, which the check on the hierarchy below needs.
    for (const Step s : { Step{ 0.001f, false }, Step{ 0.0011f, true }, Step{ -0.0005f, false }, Step{ -1.0f, true } })
    {
        SCOPED_TRACE(s.value);
        SetBoundFloat(active, s.value);
        EXPECT_EQ(child->IsSelfActive(), s.active);
        EXPECT_EQ(GetBoundFloat(active), s.active ? 1.0f : 0.0f);
    }
    // The own flag counts, not the hierarchy's.
    root->SetActive(false);
    EXPECT_FALSE(child->IsActive());
    EXPECT_EQ(GetBoundFloat(active), 1.0f);
    // Brings the root back to the state in which the test found it.
    root->SetActive(true);
}

TEST_F(GenericBindingTest, ControllerCurvesAnswerFloatWithoutBinding)
{
    // The fixture adds no Animator to the root, yet the curve is answered as a float. The value
    // type is known without a target, so the record stays empty and the caller cannot take
    // kBindFloatValue to mean that there is something to write to.
    BoundProperty bound;
    GenericBinding parameter = Field(ClassID::Animator, "Speed");
    EXPECT_EQ(cache.BindGenericBinding(parameter, RootTransform(), bound), kBindFloatValue);
    EXPECT_EQ(bound.customType, kUnbound);
    EXPECT_EQ(bound.targetObject, nullptr);
    EXPECT_EQ(bound.targetPtr, nullptr);
}

TEST_F(GenericBindingTest, MissingComponentsDoNotBind)
{
    BoundProperty bound;
    // The child has no collider, and the search does not climb to the box on its parent. The next
    // call fails for the opposite reason: the root has a collider, but not one of the class asked
    // for.
    EXPECT_EQ(cache.BindGenericBinding(Field(ClassID::Collider, "m_Speed"), ChildTransform(), bound), kBindFailed);
    EXPECT_EQ(cache.BindGenericBinding(Field(ClassID::SphereCollider, "m_Radius"), RootTransform(), bound),
        kBindFailed);
    EXPECT_EQ(bound.customType, kUnbound);
    // Values through an unbound record go nowhere.
    SetBoundFloat(bound, 1.0f);
    SetBoundReference(bound, 5);
    EXPECT_EQ(GetBoundFloat(bound), 0.0f);
    EXPECT_EQ(GetBoundReference(bound), 0);
    // Still the initial value, so the write of 1.0 and the reference 5 did not arrive at some
    // earlier target. The reads above give 0 in both cases.
    EXPECT_EQ(box->m_Speed, 1.0f);
}

// A table is per exact class: a sphere found through the collider id writes its own radius, not the byte
// offset of the box's.
TEST_F(GenericBindingTest, ClassesDerivedFromOneIdWriteTheirOwnFields)
{
    SphereProbe* sphere =
        static_cast<SphereProbe*>(AddComponentUnchecked(*child, SphereProbe::kClassID, nullptr, nullptr));
    ASSERT_NE(sphere, nullptr);
    // Box and sphere are bound in turn through the same base id, so each lookup could meet a table
    // made for the other class. The last one asks the box for m_Centre after the sphere has bound
    // it, and must still fail.
    BoundProperty boxRadius, sphereRadius, sphereCentre;
    ASSERT_EQ(cache.BindGenericBinding(Field(ClassID::Collider, "m_Radius"), RootTransform(), boxRadius),
        kBindFloatValue);
    ASSERT_EQ(cache.BindGenericBinding(Field(ClassID::Collider, "m_Radius", 5), ChildTransform(), sphereRadius),
        kBindFloatValue);
    // The box has no centre: its table must not answer for the sphere's.
    ASSERT_EQ(cache.BindGenericBinding(Field(ClassID::Collider, "m_Centre", 5), ChildTransform(), sphereCentre),
        kBindFloatValue);
    BoundProperty none;
    EXPECT_EQ(cache.BindGenericBinding(Field(ClassID::Collider, "m_Centre"), RootTransform(), none), kBindFailed);

    SetBoundFloat(boxRadius, 1.5f);
    SetBoundFloat(sphereRadius, 3.0f);
    SetBoundFloat(sphereCentre, 4.0f);
    EXPECT_EQ(box->m_Radius, 1.5f);
    EXPECT_EQ(sphere->m_Radius, 3.0f);
    EXPECT_EQ(sphere->m_Centre, 4.0f);
    // Neighbouring fields of the box keep their initial values, which a write at the wrong offset
    // could have changed.
    EXPECT_EQ(box->m_Speed, 1.0f);
    EXPECT_EQ(box->m_Inner.weight, 0.0f);
    EXPECT_EQ(sphereRadius.targetObject, sphere);
}

TEST_F(GenericBindingTest, PlugInsBindThroughTheirCustomSlot)
{
    // The plug-in lives on the stack while the cache keeps a pointer to it, so it must be
    // unregistered before the test ends. For that reason the test uses EXPECT throughout: a
    // failing ASSERT would return early and leave the pointer behind.
    CountingBinding plugin;
    cache.RegisterIAnimationBinding(ClassID::Collider, CountingBinding::kCustomType, &plugin);

    GenericBinding curve;
    curve.classID = ClassID::Collider;
    curve.customType = CountingBinding::kCustomType;
    curve.attribute = 12;
    curve.isPPtrCurve = 1;
    BoundProperty bound;
    // Registered for Collider and found for a component with the BoxCollider id, so slots too are
    // searched through the base classes.
    EXPECT_EQ(cache.BindGenericBinding(curve, RootTransform(), bound), ClassID::Material);
    EXPECT_EQ(bound.customType, CountingBinding::kCustomType);
    EXPECT_EQ(bound.customBinding, &plugin);
    EXPECT_EQ(bound.targetObject, box);
    EXPECT_EQ(bound.customIndex, 12u);
    SetBoundFloat(bound, 2.0f);
    EXPECT_EQ(GetBoundFloat(bound), 2.0f);
    SetBoundReference(bound, 321);
    EXPECT_EQ(GetBoundReference(bound), 321);
    // Values go through the plug-in's own methods, not through a field address.
    EXPECT_FALSE(IsBoundField(bound));

    // A refused bind leaves the caller's record as it was.
    BoundProperty refused;
    refused.customIndex = 5;
    // Attribute 0 is the one that CountingBinding::Bind refuses, so this failure comes from the
    // plug-in after it was found.
    curve.attribute = 0;
    EXPECT_EQ(cache.BindCustomBinding(curve, RootTransform(), refused), kBindFailed);
    EXPECT_EQ(refused.customIndex, 5u);
    EXPECT_EQ(refused.customType, kUnbound);

    struct Case
    {
        int customType;
        int classID;
        const char* why;
    };
    for (const Case c : { Case{ 0, ClassID::Collider, "no custom type" },
             Case{ 18, ClassID::Collider, "an empty slot" },
             Case{ 25, ClassID::Collider, "past the slots" },
             Case{ 255, ClassID::Collider, "far past the slots" },
             Case{ CountingBinding::kCustomType, ClassID::Camera, "no such component" } })
    {
        SCOPED_TRACE(c.why);
        GenericBinding other = curve;
        // The copied curve still has attribute 0, which the plug-in would refuse by itself. With 3
        // it would accept, so a failure can only come from the search for the slot or the
        // component. The null boundTarget then confirms that Bind was not called.
        other.attribute = 3;
        other.customType = uint8_t(c.customType);
        other.classID = uint16_t(c.classID);
        plugin.boundTarget = nullptr;
        BoundProperty unbound;
        EXPECT_EQ(cache.BindCustomBinding(other, RootTransform(), unbound), kBindFailed);
        EXPECT_EQ(unbound.customType, kUnbound);
        EXPECT_EQ(plugin.boundTarget, nullptr);
    }
    cache.UnregisterIAnimationBinding(ClassID::Collider, CountingBinding::kCustomType);
    EXPECT_EQ(cache.FindBinding(ClassID::BoxCollider, CountingBinding::kCustomType), nullptr);
}

TEST(GenericBindingCache, IsMadeOnceWithItsPurgeHook)
{
    NerraTest::EnsureGameObjectModel();
    ASSERT_NE(GetGenericAnimationBindingCache(), nullptr);
    GenericAnimationBindingCache& cache = *GetGenericAnimationBindingCache();
    EXPECT_EQ(GetGenericAnimationBindingCache(), &cache);
    EXPECT_EQ(cache.GetIsActiveHash(), 0x7c5a22f6u);
    bool hooked = false;
    // The hook's position among the callbacks is not fixed, so all slots are searched.
    for (int i = 0; i < CallbackArray::kMaxCallbacks; ++i)
        hooked |= GetGlobalCallbacks().purgeScriptTables.GetCallback(i) == &GenericAnimationBindingCache::PurgeScriptTables;
    EXPECT_TRUE(hooked);
    // The renderers' plug-ins come with the cache; script behaviours register theirs at class initialisation.
    EXPECT_NE(cache.FindBinding(ClassID::MeshRenderer, 21), nullptr);
    EXPECT_NE(cache.FindBinding(ClassID::MeshRenderer, 22), nullptr);
    EXPECT_NE(cache.FindBinding(ClassID::SpriteRenderer, 23), nullptr);
    EXPECT_NE(cache.FindBinding(ClassID::SkinnedMeshRenderer, 20), nullptr);
}

// The run-time clean-up ends the cache: asking for it afterwards, or registering a class's binding, makes
// none; the next run-time start makes it again, with the renderers' bindings. (In a child process: the clean-up ends every service.)
TEST(GenericBindingCacheDeathTest, AfterTheRunTimeCleanUpThereIsNoCache)
{
    NerraTest::EnsureGameObjectModel();
    ASSERT_NE(GetGenericAnimationBindingCache(), nullptr);
    // Each check has its own bit in the exit code: 1 if the cache outlived the clean-up, 2 if
    // there is one after the late registration, 4 if the new start made none, 8 if a renderer's
    // plug-in is missing. A cache that was never removed would give 1 + 2 = 3. The child process
    // leaves through _Exit, so no static destructors run after the services have been ended and
    // restarted. Commas in this block have to stay inside parentheses, or the macro would split
    // its argument there.
    EXPECT_EXIT(
        {
            RunRuntimeCleanupCallbacks();
            int status = GetGenericAnimationBindingCache() == nullptr ? 0 : 1;
            // A class registering its bindings late does not bring it back.
            RegisterRendererAnimationBindings();
            status |= GetGenericAnimationBindingCache() == nullptr ? 0 : 2;
            RunRuntimeInitCallbacks();
            GenericAnimationBindingCache* remade = GetGenericAnimationBindingCache();
            status |= remade != nullptr ? 0 : 4;
            // The new cache holds the renderers' plug-ins again without any class initialising.
            if (remade != nullptr)
                for (const auto& [classID, customType] : {std::pair{ClassID::MeshRenderer, 21},
                         std::pair{ClassID::SkinnedMeshRenderer, 22}, std::pair{ClassID::SpriteRenderer, 23},
                         std::pair{ClassID::SkinnedMeshRenderer, 20}})
                    status |= remade->FindBinding(classID, customType) != nullptr ? 0 : 8;
            std::_Exit(status);
        },
        ::testing::ExitedWithCode(0), "");
}
