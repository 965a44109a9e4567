/*
 * Checks how push notification payloads turn into native records, how a record's user info reaches
 * managed code, and how the registration state and notification lists behave. Payloads are built
 * with the kit's Make functions, parsed into a record, read through its getters and, for user
 * info, converted into Mono objects that small helpers inspect by invoking managed methods. Tests
 * that touch managed objects first require the script runtime, which starts once and is then
 * shared. Registration state and the lists outlive a single call, so the tests using them depend
 * on the order of their steps.
 */
#include "Classes/Services/Notifications.h"

#include "Kits/UIKit/UIKit.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <memory>
#include <string>

using namespace Nerra;
using namespace Kit;

namespace
{
    MonoDomain* Domain()
    {
        // The static initialiser runs on the first call, and its result is kept. A failed start is
        // therefore remembered as null and not retried, which is why callers assert on the result
        // before creating managed objects.
        static MonoDomain* domain = [] {
            const std::string managed = NerraTest::ManagedDirectory();
            return InitializeScriptRuntime({managed}, managed) ? mono_get_root_domain() : nullptr;
        }();
        return domain;
    }

    typedef std::vector<std::pair<NSObjectRef, NSObjectRef>> Entries;
    NSObjectRef S(const char* text) { return MakeString(text); }

    // Finds the method by name and argument count on the target's own class, then on its direct
    // parent. A managed exception fails the running test with the method's name.
    MonoObject* Call(MonoObject* target, const char* method, int count, void** args)
    {
        MonoMethod* m = mono_class_get_method_from_name(mono_object_get_class(target), method, count);
        if (!m)
            m = mono_class_get_method_from_name(mono_class_get_parent(mono_object_get_class(target)), method, count);
        MonoObject* exception = nullptr;
        // Mono expects a value type's instance methods to receive a pointer to the raw value, not
        // to the boxed object. DateTime's get_Ticks depends on this; Hashtable and ArrayList are
        // passed as they are.
        void* self = mono_class_is_valuetype(mono_object_get_class(target)) ? mono_object_unbox(target) : target;
        MonoObject* result = mono_runtime_invoke(m, self, args, &exception);
        EXPECT_EQ(exception, nullptr) << method;
        return result;
    }
    int Count(MonoObject* collection) { return *static_cast<int*>(mono_object_unbox(Call(collection, "get_Count", 0, nullptr))); }
    MonoObject* Lookup(MonoObject* table, const char* key)
    {
        void* args[1] = {mono_string_new(mono_domain_get(), key)};
        return Call(table, "get_Item", 1, args);
    }
    MonoObject* Element(MonoObject* list, int index)
    {
        // Value type arguments are passed to Mono by address, while a reference argument, such as
        // the string key in Lookup, is the object pointer itself.
        void* args[1] = {&index};
        return Call(list, "get_Item", 1, args);
    }
    std::string ClassName(MonoObject* o) { return o ? mono_class_get_name(mono_object_get_class(o)) : "null"; }
    std::string Text(MonoObject* o)
    {
        // Mono allocates this buffer for the caller, so the text is copied before mono_free
        // releases it.
        char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(o));
        std::string text = utf8;
        mono_free(utf8);
        return text;
    }
}

TEST(RemoteNotificationRecord, PayloadsBecomeRecords)
{
    struct Case
    {
        const char* name;
        NSObjectRef payload;
        const char* body;
        bool showView;
        int badge;
        const char* sound;
        // Number of top-level payload keys expected in the user info, without "aps". The
        // "dictionary alert" case keeps "match" and "round", hence 2. "aps" is left out even when
        // its value is a plain string, hence 1 in that case.
        size_t userKeys;
    } cases[] = {
        {"string alert", MakeDictionary({{S("aps"), MakeDictionary({{S("alert"), S("Hello")}, {S("badge"), MakeNumber("i", 3)}, {S("sound"), S("ding.caf")}})}}),
         "Hello", true, 3, "ding.caf", 0},
        {"dictionary alert", MakeDictionary({{S("aps"), MakeDictionary({{S("alert"), MakeDictionary({{S("body"), S("Fight!")}, {S("show-view"), MakeNumber("c", 0)}})}})},
                                             {S("match"), S("42")}, {S("round"), MakeNumber("i", 2)}}),
         "Fight!", false, 0, "", 2},
        // Malformed entries keep the defaults.
        {"malformed", MakeDictionary({{S("aps"), MakeDictionary({{S("alert"), MakeNumber("i", 7)}, {S("sound"), MakeNumber("i", 1)}, {S("badge"), MakeOther()}})}}),
         "", true, 0, "", 0},
        {"aps not a dictionary", MakeDictionary({{S("aps"), S("x")}, {S("k"), S("v")}}), "", true, 0, "", 1},
        {"dictionary alert without body", MakeDictionary({{S("aps"), MakeDictionary({{S("alert"), MakeDictionary({{S("body"), MakeArray({})}})}})}}),
         "", true, 0, "", 0},
        {"not a dictionary", MakeArray({S("aps")}), "", true, 0, "", 0},
        {"null", nullptr, "", true, 0, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RemoteNotificationRecord record;
        MakeRemoteNotificationRecord(record, c.payload);
        EXPECT_STREQ(GetRemoteNotificationAlertBody(record), c.body);
        EXPECT_EQ(record.showView, c.showView);
        EXPECT_EQ(GetRemoteNotificationBadge(record), c.badge);
        EXPECT_STREQ(GetRemoteNotificationSoundName(record), c.sound);
        // A record may have no user info at all, which counts as zero here.
        EXPECT_EQ(record.userInfo ? record.userInfo->entries.size() : 0u, c.userKeys);
        RemoteNotificationRecord copy;
        CopyRemoteNotificationRecord(copy, record);
        EXPECT_EQ(copy.alertBody, record.alertBody);
        EXPECT_EQ(copy.badge, record.badge);
        if (record.userInfo)
        {
            // The copy must own a separate user info object, because the source record is
            // destroyed right after.
            EXPECT_NE(copy.userInfo.get(), record.userInfo.get());
        }
        DestroyRemoteNotificationRecord(record);
        EXPECT_EQ(record.userInfo, nullptr);
    }
}

// A payload becomes a record, and its user info the Hashtable scripts read, values typed per class.
TEST(RemoteNotificationRecord, UserInfoReachesScriptsAsHashtable)
{
    ASSERT_NE(Domain(), nullptr);
    // The letter given to MakeNumber selects the managed type: "c" gives Boolean, "d" double, "f"
    // float, "i" Int32 and "q" Int64. The value under "big" does not fit in 32 bits, so a
    // narrowing conversion would show.
    NSObjectRef payload = MakeDictionary({
        {S("aps"), MakeDictionary({{S("alert"), S("x")}})},
        {S("name"), S("Kazu")},
        {S("flag"), MakeNumber("c", 1)},
        {S("ratio"), MakeNumber("d", 0.25)},
        {S("scale"), MakeNumber("f", 1.5)},
        {S("count"), MakeNumber("i", -7)},
        {S("big"), MakeNumber("q", -5000000000.0)},
        {S("skipped"), MakeNumber("s", 1)},
        {S("when"), MakeDate(0.5)},
        {S("blob"), MakeData({1, 2, 255})},
        {S("list"), MakeArray({S("a"), MakeNumber("Q", 1), MakeNumber("i", 9)})},
    });
    RemoteNotificationRecord record;
    MakeRemoteNotificationRecord(record, payload);
    // Starts as true so that the assertion proves the call itself clears the flag.
    bool invalid = true;
    MonoObject* table = GetRemoteNotificationUserInfo(record, invalid);
    ASSERT_FALSE(invalid);
    ASSERT_EQ(ClassName(table), "Hashtable");
    EXPECT_EQ(Count(table), 9); // "aps" and the unsupported number are left out
    EXPECT_EQ(Text(Lookup(table, "name")), "Kazu");
    EXPECT_EQ(ClassName(Lookup(table, "flag")), "Boolean");
    EXPECT_TRUE(*static_cast<MonoBoolean*>(mono_object_unbox(Lookup(table, "flag"))));
    EXPECT_EQ(*static_cast<double*>(mono_object_unbox(Lookup(table, "ratio"))), 0.25);
    EXPECT_EQ(*static_cast<float*>(mono_object_unbox(Lookup(table, "scale"))), 1.5f);
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(Lookup(table, "count"))), -7);
    EXPECT_EQ(ClassName(Lookup(table, "big")), "Int64");
    EXPECT_EQ(*static_cast<int64_t*>(mono_object_unbox(Lookup(table, "big"))), -5000000000LL);
    // A Hashtable returns null for an absent key, so the entry was dropped without making the
    // whole conversion invalid.
    EXPECT_EQ(Lookup(table, "skipped"), nullptr);
    MonoObject* when = Lookup(table, "when");
    ASSERT_EQ(ClassName(when), "DateTime");
    // A tick is 100 ns, so half a second after the reference date adds 0.5 * 10000000 = 5000000
    // ticks.
    EXPECT_EQ(*static_cast<int64_t*>(mono_object_unbox(Call(when, "get_Ticks", 0, nullptr))), kReferenceDateTicks + 5000000);
    MonoObject* blob = Lookup(table, "blob");
    ASSERT_EQ(ClassName(blob), "ArrayList");
    ASSERT_EQ(Count(blob), 3);
    EXPECT_EQ(ClassName(Element(blob, 2)), "Byte");
    EXPECT_EQ(*static_cast<uint8_t*>(mono_object_unbox(Element(blob, 2))), 255);
    MonoObject* list = Lookup(table, "list");
    // Three elements went in and two come out: an unsupported number inside an array is dropped
    // too, which shifts later elements down.
    ASSERT_EQ(Count(list), 2);
    EXPECT_EQ(Text(Element(list, 0)), "a");

    // Only "aps": an empty table.
    RemoteNotificationRecord plain;
    MakeRemoteNotificationRecord(plain, MakeDictionary({{S("aps"), MakeDictionary({})}}));
    MonoObject* empty = GetRemoteNotificationUserInfo(plain, invalid);
    EXPECT_FALSE(invalid);
    EXPECT_EQ(ClassName(empty), "Hashtable");
    EXPECT_EQ(Count(empty), 0);
}

TEST(ConvertObjectToScripting, DatesAndInvalidValues)
{
    ASSERT_NE(Domain(), nullptr);
    struct Case
    {
        // Seconds from the reference date, possibly negative. -1.00000005 s is about -10000000.5
        // ticks and must give -10000000, where rounding down would give one tick less. 86400 s is
        // one day, 864000000000 ticks.
        double interval;
        int64_t ticks;
    } dates[] = {{0, kReferenceDateTicks}, {-1.00000005, kReferenceDateTicks - 10000000}, {86400, kReferenceDateTicks + 864000000000LL}};
    for (const Case& c : dates)
    {
        bool invalid = false;
        MonoObject* date = ConvertObjectToScripting(MakeDate(c.interval), invalid);
        ASSERT_FALSE(invalid);
        EXPECT_EQ(*static_cast<int64_t*>(mono_object_unbox(Call(date, "get_Ticks", 0, nullptr))), c.ticks) << c.interval;
    }
    // Unlike an unsupported number, an unknown object or a dictionary key that is not a string
    // invalidates the whole result, even when nested several levels down.
    NSObjectRef bad[] = {MakeOther(), MakeDictionary({{MakeNumber("i", 1), S("v")}}), MakeArray({MakeOther()}),
                         MakeDictionary({{S("deep"), MakeArray({MakeDictionary({{S("x"), MakeOther()}})})}})};
    for (const NSObjectRef& object : bad)
    {
        bool invalid = false;
        EXPECT_EQ(ConvertObjectToScripting(object, invalid), nullptr);
        EXPECT_TRUE(invalid);
    }
}

TEST(RemoteNotificationRegistration, TokenAndError)
{
    RegisterForRemoteNotifications(7);
    EXPECT_EQ(Kit::UIApplication::sharedApplication().registeredNotificationTypes, 7);
    // A non-zero start shows that the length is written as 0 when there is no token.
    size_t length = 99;
    EXPECT_EQ(GetRemoteNotificationDeviceToken(length), nullptr);
    EXPECT_EQ(length, 0u);
    SetRemoteNotificationDeviceToken({0xAB, 0xCD});
    const uint8_t* token = GetRemoteNotificationDeviceToken(length);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(token[1], 0xCD);
    // An empty message is replaced by a fixed text, so a failure can still be told from the null
    // that means no error.
    SetRemoteNotificationRegistrationError("");
    EXPECT_STREQ(GetRemoteNotificationRegistrationError(), "unknown error");
    // Registering again discards both the earlier error and the earlier token.
    RegisterForRemoteNotifications(1);
    EXPECT_EQ(GetRemoteNotificationRegistrationError(), nullptr);
    EXPECT_EQ(GetRemoteNotificationDeviceToken(length), nullptr);
    SetRemoteNotificationRegistrationError("no network");
    EXPECT_STREQ(GetRemoteNotificationRegistrationError(), "no network");
    UnregisterForRemoteNotifications();
    EXPECT_EQ(GetRemoteNotificationRegistrationError(), nullptr);
}

TEST(NotificationLists, RemoteRecordsAreKeptCopiedAndCleared)
{
    // The list is shared by the process, so it is emptied first to make the exact count and the
    // indices below hold.
    ClearRemoteNotifications();
    // The local list is not emptied here, so its count is compared with the value before the
    // append.
    const int localBefore = GetLocalNotificationCount();
    AppendLocalNotification(MakeDictionary({{S("alertBody"), S("Round two")}}));
    EXPECT_EQ(GetLocalNotificationCount(), localBefore + 1);

    AppendRemoteNotification(MakeDictionary({{S("aps"), MakeDictionary({{S("alert"), S("First")}, {S("badge"), MakeNumber("i", 1)}})},
                                             {S("match"), S("7")}}));
    AppendRemoteNotification(MakeDictionary({{S("aps"), MakeDictionary({{S("alert"), S("Second")}})}}));
    ASSERT_EQ(GetRemoteNotificationCount(), 2);

    // Each copy is a heap record that the caller must delete, hence the unique_ptr. Indices follow
    // the order of appending.
    std::unique_ptr<RemoteNotificationRecord> first(CopyRemoteNotification(0));
    std::unique_ptr<RemoteNotificationRecord> second(CopyRemoteNotification(1));
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(GetRemoteNotificationAlertBody(*first), "First");
    EXPECT_EQ(GetRemoteNotificationBadge(*first), 1);
    ASSERT_TRUE(first->userInfo);
    EXPECT_EQ(first->userInfo->entries.size(), 1u);
    EXPECT_STREQ(GetRemoteNotificationAlertBody(*second), "Second");
    // With two records the valid indices are 0 and 1; one past the end and a negative index both
    // give null.
    EXPECT_EQ(CopyRemoteNotification(2), nullptr);
    EXPECT_EQ(CopyRemoteNotification(-1), nullptr);

    // The copies belong to the caller: clearing the list leaves them intact.
    ClearRemoteNotifications();
    EXPECT_EQ(GetRemoteNotificationCount(), 0);
    EXPECT_STREQ(GetRemoteNotificationAlertBody(*first), "First");
    DestroyRemoteNotificationRecord(*first);
    EXPECT_EQ(first->userInfo, nullptr);
}
