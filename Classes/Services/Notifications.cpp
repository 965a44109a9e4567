/*
 * Holds the process-wide state of push registration and the lists of received notifications, and
 * turns payload values into Mono objects. An arriving payload is flattened into a record when it
 * is appended; a reader takes a copy by index and asks that copy for its fields, or for its user
 * info, which passes through the recursive conversion at the end. Registration answers are kept as
 * a token with a presence flag and as an error text, and both registering and unregistering wipe
 * them. The state is plain globals without locks, so the calls belong on one thread, and the
 * conversion needs a current Mono domain there.
 */
#include "Classes/Services/Notifications.h"

#include "Kits/UIKit/UIKit.h"

#include <cmath>
#include <memory>
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace Nerra
{
    namespace
    {
        // Kept apart from g_Token so that a token of zero bytes still differs from no token.
        bool g_HasToken = false;
        std::vector<uint8_t> g_Token;
        // Empty stands for "no error", which is why the setter does not store an empty
        // description.
        std::string g_RegistrationError;
        std::vector<std::unique_ptr<LocalNotificationRecord>> g_LocalNotifications;
        std::vector<std::unique_ptr<RemoteNotificationRecord>> g_RemoteNotifications;

        // Tests the reference first, so the result of a failed lookup can be passed in directly.
        bool IsKind(const Kit::NSObjectRef& o, Kit::NSObject::Kind kind) { return o && o->kind == kind; }

        MonoClass* CorlibClass(const char* space, const char* name)
        {
            return mono_class_from_name(mono_get_corlib(), space, name);
        }

        // mono_object_new only allocates zeroed memory; the init call runs the default
        // constructor, without which a Hashtable or ArrayList would not be usable.
        MonoObject* NewObject(MonoClass* klass)
        {
            MonoObject* object = mono_object_new(mono_domain_get(), klass);
            mono_runtime_object_init(object);
            return object;
        }

        // Picks the method by name and parameter count. An exception thrown by the call lands in
        // the local and goes no further, so an Add that throws leaves the container as it was.
        void Invoke(MonoClass* klass, const char* method, int count, MonoObject* target, void** args)
        {
            MonoMethod* m = mono_class_get_method_from_name(klass, method, count);
            MonoObject* exception = nullptr;
            mono_runtime_invoke(m, target, args, &exception);
        }
    }

    // For {"aps": {"alert": "Hi", "badge": 3}, "id": 7} the record gets alertBody "Hi", badge 3
    // and a userInfo holding only "id".
    void MakeRemoteNotificationRecord(RemoteNotificationRecord& record, const Kit::NSObjectRef& payload)
    {
        // Resetting first keeps values of an earlier payload out of a reused record, and gives
        // plain defaults when the payload is not a dictionary.
        record = RemoteNotificationRecord();
        if (!IsKind(payload, Kit::NSObject::kDictionary))
            return;
        for (const auto& [key, value] : payload->entries)
        {
            if (IsKind(key, Kit::NSObject::kString) && key->text == "aps")
            {
                // An "aps" of another kind is dropped here; it does not fall through into
                // userInfo.
                if (!IsKind(value, Kit::NSObject::kDictionary))
                    continue;
                // The alert comes in two forms: a plain string, or a dictionary with the text
                // under "body". Only the second can change showView, which otherwise stays true.
                Kit::NSObjectRef alert = value->objectForKey("alert");
                if (IsKind(alert, Kit::NSObject::kString))
                    record.alertBody = alert->text;
                else if (IsKind(alert, Kit::NSObject::kDictionary))
                {
                    Kit::NSObjectRef body = alert->objectForKey("body");
                    if (IsKind(body, Kit::NSObject::kString))
                        record.alertBody = body->text;
                    if (Kit::NSObjectRef show = alert->objectForKey("show-view"))
                        record.showView = show->boolValue();
                }
                if (Kit::NSObjectRef badge = value->objectForKey("badge"))
                    record.badge = badge->intValue();
                Kit::NSObjectRef sound = value->objectForKey("sound");
                if (IsKind(sound, Kit::NSObject::kString))
                    record.soundName = sound->text;
                continue;
            }
            // The dictionary is rebuilt with one more entry for each custom key instead of being
            // changed in place. If "aps" is the only key, this is not reached and userInfo stays
            // null.
            std::vector<std::pair<Kit::NSObjectRef, Kit::NSObjectRef>> entries;
            if (record.userInfo)
                entries = record.userInfo->entries;
            entries.emplace_back(key, value);
            record.userInfo = Kit::MakeDictionary(std::move(entries));
        }
    }

    // The assignment alone would leave both records pointing at one userInfo dictionary.
    // Rebuilding it gives the copy its own top level, while the keys and values inside are still
    // shared references.
    void CopyRemoteNotificationRecord(RemoteNotificationRecord& copy, const RemoteNotificationRecord& record)
    {
        copy = record;
        if (record.userInfo)
            copy.userInfo = Kit::MakeDictionary(record.userInfo->entries);
    }

    // Empties the record and lets go of its userInfo; the memory of the record itself remains its
    // owner's business.
    void DestroyRemoteNotificationRecord(RemoteNotificationRecord& record) { record = RemoteNotificationRecord(); }

    // Copies the notification object, so replacing or changing the caller's top-level object later
    // does not alter the record. A null notification gives a record that holds null.
    void MakeLocalNotificationRecord(LocalNotificationRecord& record, const Kit::NSObjectRef& notification)
    {
        record.notification = notification ? std::make_shared<const Kit::NSObject>(*notification) : nullptr;
    }

    // The pointer refers to the record's own string and is valid only until that record is changed
    // or destroyed.
    const char* GetRemoteNotificationAlertBody(const RemoteNotificationRecord& r) { return r.alertBody.c_str(); }
    int GetRemoteNotificationBadge(const RemoteNotificationRecord& r) { return r.badge; }
    const char* GetRemoteNotificationSoundName(const RemoteNotificationRecord& r) { return r.soundName.c_str(); }

    MonoObject* GetRemoteNotificationUserInfo(const RemoteNotificationRecord& record, bool& invalid)
    {
        // Cleared here because the conversion only ever sets the flag and relies on its caller to
        // start it at false.
        invalid = false;
        if (!record.userInfo)
            return NewObject(CorlibClass("System.Collections", "Hashtable"));
        return ConvertObjectToScripting(record.userInfo, invalid);
    }

    void AppendLocalNotification(const Kit::NSObjectRef& notification)
    {
        auto record = std::make_unique<LocalNotificationRecord>();
        MakeLocalNotificationRecord(*record, notification);
        g_LocalNotifications.push_back(std::move(record));
    }

    // A payload that is not a dictionary still adds a record, with default values, so the count
    // goes up by one for each call.
    void AppendRemoteNotification(const Kit::NSObjectRef& payload)
    {
        auto record = std::make_unique<RemoteNotificationRecord>();
        MakeRemoteNotificationRecord(*record, payload);
        g_RemoteNotifications.push_back(std::move(record));
    }

    int GetLocalNotificationCount() { return int(g_LocalNotifications.size()); }
    int GetRemoteNotificationCount() { return int(g_RemoteNotifications.size()); }

    RemoteNotificationRecord* CopyRemoteNotification(int index)
    {
        if (index < 0 || index >= GetRemoteNotificationCount())
            return nullptr;
        // The copy is independent of the list and outlives ClearRemoteNotifications; the caller
        // must delete it.
        RemoteNotificationRecord* copy = new RemoteNotificationRecord();
        CopyRemoteNotificationRecord(*copy, *g_RemoteNotifications[size_t(index)]);
        return copy;
    }

    void ClearRemoteNotifications()
    {
        while (!g_RemoteNotifications.empty())
        {
            DestroyRemoteNotificationRecord(*g_RemoteNotifications.front());
            g_RemoteNotifications.erase(g_RemoteNotifications.begin());
        }
    }

    // Old answers are wiped before the new request is noted, so a script that polls sees neither
    // token nor error until the next answer comes in.
    void RegisterForRemoteNotifications(int typeMask)
    {
        g_RegistrationError.clear();
        g_HasToken = false;
        g_Token.clear();
        Kit::UIApplication::sharedApplication().registeredNotificationTypes = typeMask;
    }

    void UnregisterForRemoteNotifications()
    {
        g_RegistrationError.clear();
        g_HasToken = false;
        g_Token.clear();
        ++Kit::UIApplication::sharedApplication().unregisterCount;
    }

    // Leaves any error text in place; only registering and unregistering clear it.
    void SetRemoteNotificationDeviceToken(const std::vector<uint8_t>& token)
    {
        g_Token = token;
        g_HasToken = true;
    }

    const uint8_t* GetRemoteNotificationDeviceToken(size_t& length)
    {
        length = g_HasToken ? g_Token.size() : 0;
        if (!g_HasToken)
            return nullptr;
        // data() of an empty vector may be null, which callers would read as "no token". The
        // static byte gives a non-null pointer to go with length 0.
        static const uint8_t kEmpty = 0;
        return g_Token.empty() ? &kEmpty : g_Token.data();
    }

    void SetRemoteNotificationRegistrationError(const std::string& description)
    {
        g_RegistrationError = description.empty() ? "unknown error" : description;
    }

    const char* GetRemoteNotificationRegistrationError()
    {
        return g_RegistrationError.empty() ? nullptr : g_RegistrationError.c_str();
    }

    // Works depth first and has two kinds of null result. With invalid set, the whole conversion
    // is given up at every level; with invalid still false, only this value is left out by the
    // container around it.
    MonoObject* ConvertObjectToScripting(const Kit::NSObjectRef& object, bool& invalid)
    {
        MonoDomain* domain = mono_domain_get();
        if (!object)
        {
            invalid = true;
            return nullptr;
        }
        switch (object->kind)
        {
            case Kit::NSObject::kDictionary:
            {
                MonoClass* klass = CorlibClass("System.Collections", "Hashtable");
                MonoObject* table = NewObject(klass);
                for (const auto& [key, value] : object->entries)
                {
                    // One key that is not a string rejects this dictionary and, through the
                    // recursion, everything that encloses it.
                    if (!IsKind(key, Kit::NSObject::kString))
                    {
                        invalid = true;
                        return nullptr;
                    }
                    MonoObject* converted = ConvertObjectToScripting(value, invalid);
                    if (invalid)
                        return nullptr;
                    // The length counts UTF-8 bytes, not characters: "é" passes 2.
                    MonoString* keyString = mono_string_new_len(domain, key->text.data(), unsigned(key->text.size()));
                    // A value without a script type loses its key too. If a key occurs twice,
                    // Hashtable.Add throws on the second and the first value stays.
                    if (converted)
                    {
                        void* args[2] = {keyString, converted};
                        Invoke(klass, "Add", 2, table, args);
                    }
                }
                return table;
            }
            case Kit::NSObject::kArray:
            {
                MonoClass* klass = CorlibClass("System.Collections", "ArrayList");
                MonoObject* list = NewObject(klass);
                for (const auto& item : object->items)
                {
                    MonoObject* converted = ConvertObjectToScripting(item, invalid);
                    if (invalid)
                        return nullptr;
                    // Skipped items close up: an array of 1, an unsupported number and 3 becomes a
                    // list of two, so script indexes can differ from those in the payload.
                    if (converted)
                    {
                        void* args[1] = {converted};
                        Invoke(klass, "Add", 1, list, args);
                    }
                }
                return list;
            }
            case Kit::NSObject::kString:
                return reinterpret_cast<MonoObject*>(
                    mono_string_new_len(domain, object->text.data(), unsigned(object->text.size())));
            case Kit::NSObject::kData:
            {
                MonoClass* klass = CorlibClass("System.Collections", "ArrayList");
                MonoObject* list = NewObject(klass);
                for (uint8_t byte : object->bytes)
                {
                    // ArrayList.Add takes an object, so each byte has to be boxed; the bare
                    // address of a byte would be taken for an object reference.
                    void* args[1] = {mono_value_box(domain, mono_get_byte_class(), &byte)};
                    Invoke(klass, "Add", 1, list, args);
                }
                return list;
            }
            case Kit::NSObject::kDate:
            {
                MonoClass* klass = CorlibClass("System", "DateTime");
                // A tick is 100 ns, so seconds are scaled by 1e7 and any rest is cut toward zero.
                // 1.5 s after the reference date gives 15000000 ticks to add; dates before it give
                // a negative number.
                const double units = std::trunc(object->timeIntervalSinceReferenceDate * 1e7);
                int64_t ticks = int64_t(units) + kReferenceDateTicks;
                MonoObject* boxed = mono_object_new(domain, klass);
                void* args[1] = {&ticks};
                MonoMethod* ctor = mono_class_get_method_from_name(klass, ".ctor", 1);
                MonoObject* exception = nullptr;
                // A constructor of a value type works on the unboxed data, so it fills in the box
                // allocated above.
                mono_runtime_invoke(ctor, mono_object_unbox(boxed), args, &exception);
                // DateTime throws for ticks outside its range; the null then comes back without
                // invalid, and a container just skips the date.
                return exception ? nullptr : boxed;
            }
            case Kit::NSObject::kNumber:
            {
                const std::string& type = object->objCType;
                if (type.size() != 1)
                    return nullptr;
                switch (type[0])
                {
                    // The type code of a char is delivered as a script bool, not as a small
                    // integer.
                    case 'c':
                    {
                        MonoBoolean value = object->boolValue();
                        return mono_value_box(domain, mono_get_boolean_class(), &value);
                    }
                    case 'd':
                    {
                        double value = object->numberValue;
                        return mono_value_box(domain, mono_get_double_class(), &value);
                    }
                    case 'f':
                    {
                        float value = float(object->numberValue);
                        return mono_value_box(domain, mono_get_single_class(), &value);
                    }
                    case 'i':
                    {
                        int32_t value = object->intValue();
                        return mono_value_box(domain, mono_get_int32_class(), &value);
                    }
                    case 'q':
                    {
                        int64_t value = object->integerValue();
                        return mono_value_box(domain, mono_get_int64_class(), &value);
                    }
                    default:
                        return nullptr;
                }
            }
            // Unlike an unsupported number, an unsupported kind stops the whole conversion.
            default:
                invalid = true;
                return nullptr;
        }
    }
}
