// NerraEngine.Event: the script wrapper of a native input event record. Records made by Init and
// InitCopy belong to their wrapper; a wrapper made by InitPtr refers to a record it does not own.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEventQueue.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // The registry kind of records owned by a script wrapper.
    const char kOwnedEventRecord = 0;

    // An owned record whose wrapper was never finalised: the GUI state stops pointing at it first.
    void DeleteOwnedRecord(void* pointer)
    {
        // The deleter type takes an untyped pointer. The cast holds because this function is set
        // for kOwnedEventRecord alone, and only NewOwnedRecord registers records under that kind.
        InputEvent* record = static_cast<InputEvent*>(pointer);
        // The pointer form is used because there may be no GUI state when this runs; then nothing
        // has to be forgotten.
        if (GUIState* state = GetGUIStatePtr())
            state->ForgetEvent(record);
        delete record;
    }

    // Makes a default record for a null source, else a copy, and registers it as owned. The caller
    // has to store the result in a wrapper, through which Event_Cleanup later finds it.
    InputEvent* NewOwnedRecord(const InputEvent* source)
    {
        // A local static is initialised once, even with several threads, and before the first
        // record is registered. So no record of this kind exists without a deleter for shutdown.
        static const bool deleterSet = (SetLiveRecordDeleter(&kOwnedEventRecord, &DeleteOwnedRecord), true);
        (void)deleterSet;
        InputEvent* record = source != nullptr ? new InputEvent(*source) : new InputEvent();
        // Registered before any wrapper holds the address, so Cleanup and IsLiveEventRecord
        // recognise it from the start.
        RegisterLiveRecord(record, &kOwnedEventRecord);
        return record;
    }

    // A record the engine made: one a wrapper owns, or the GUI state's own event.
    bool IsLiveEventRecord(const void* record)
    {
        // The GUI state's own event is not in the registry and so is compared by address; without
        // a GUI state only the registry counts.
        GUIState* state = GetGUIStatePtr();
        return record != nullptr
            && ((state != nullptr && record == state->GetOwnEvent()) || IsLiveRecord(record, &kOwnedEventRecord));
    }

    // The common entry of the instance calls: gives the wrapper's record, or raises and returns
    // null. A null wrapper and a wrapper without an address, such as one already cleaned up, raise
    // the same message.
    InputEvent* Record(MonoObject* self)
    {
        if (self == nullptr)
        {
            RaiseNullException("GetRef");
            return nullptr;
        }
        return HandleObjectToNativeOrRaise<InputEvent>(self);
    }

    void Event_Init(MonoObject* self)
    {
        if (self == nullptr)
            return RaiseNullException("GetRef");
        // Meant for a wrapper that holds no record yet, as the new address is set without looking
        // at an earlier one.
        SetHandleObjectAddress(self, NewOwnedRecord(nullptr));
    }

    // Takes the address out of the wrapper (a second call finds none) and frees only an owned record;
    // the GUI state stops pointing at it first.
    void Event_Cleanup(MonoObject* self)
    {
        // Releasing nothing is no error, so a null wrapper is ignored here where the other calls
        // raise.
        if (self == nullptr)
            return;
        InputEvent* record = static_cast<InputEvent*>(TakeHandleObjectAddress(self));
        // Unregistering doubles as the ownership test: the GUI state's own event was never
        // registered, so its wrapper lets go of the address and the event lives on. A record
        // already freed at shutdown is no longer registered either.
        if (record == nullptr || !UnregisterLiveRecord(record, &kOwnedEventRecord))
            return;
        if (GUIState* state = GetGUIStatePtr())
            state->ForgetEvent(record);
        delete record;
    }

    void Event_InitCopy(MonoObject* self, MonoObject* other)
    {
        if (self == nullptr)
            return RaiseNullException("GetRef");
        // The source is checked before anything is made; if it raises, self keeps the address it
        // had.
        InputEvent* source = Record(other);
        if (source == nullptr)
            return;
        // The copy belongs to self, so cleaning up the other wrapper does not affect it.
        SetHandleObjectAddress(self, NewOwnedRecord(source));
    }

    void Event_InitPtr(MonoObject* self, void* address)
    {
        // The address is looked up, not read, before it is accepted. Null and unknown addresses
        // raise and leave the wrapper unchanged.
        if (self == nullptr || !IsLiveEventRecord(address))
            return RaiseNullException("GetRef");
        // Nothing is registered here: the wrapper only borrows the record.
        SetHandleObjectAddress(self, address);
    }

    // Gives the type as stored, while get_type below lets the GUI state interpret the event, so
    // the two may differ for one record.
    int Event_get_rawType(MonoObject* self)
    {
        InputEvent* record = Record(self);
        return record != nullptr ? record->type : 0;
    }

    int Event_get_type(MonoObject* self)
    {
        InputEvent* record = Record(self);
        return record != nullptr ? GetGUIState().GetEventType(*record) : 0;
    }

    void Event_set_type(MonoObject* self, int type)
    {
        // Changes the stored type, the one get_rawType reads back.
        if (InputEvent* record = Record(self))
            record->type = type;
    }

    int Event_GetTypeForControl(MonoObject* self, int controlID)
    {
        InputEvent* record = Record(self);
        // The GUI state's answer depends on the control too, so one event can have different types
        // for different controls.
        return record != nullptr ? GetGUIState().GetEventTypeForControl(*record, controlID) : 0;
    }

    void Event_SetMousePosition(MonoObject* self, const Vector2f* value)
    {
        if (InputEvent* record = Record(self))
            record->mousePosition = *value;
    }

    void Event_GetMousePosition(MonoObject* self, Vector2f* value)
    {
        // Without a record the caller's vector keeps its value.
        if (InputEvent* record = Record(self))
            *value = record->mousePosition;
    }

    void Event_SetMouseDelta(MonoObject* self, const Vector2f* value)
    {
        if (InputEvent* record = Record(self))
            record->delta = *value;
    }

    void Event_GetMouseDelta(MonoObject* self, Vector2f* value)
    {
        if (InputEvent* record = Record(self))
            *value = record->delta;
    }

// Defines a getter and setter for one plain field. The getter converts to the script's type and
// gives a zero value after a raise; the setter assigns without a range check.
#define NERRA_EVENT_FIELD(name, Type, field)                                                                          \
    Type Event_get_##name(MonoObject* self)                                                                            \
    {                                                                                                                  \
        InputEvent* record = Record(self);                                                                             \
        return record != nullptr ? Type(record->field) : Type();                                                       \
    }                                                                                                                  \
    void Event_set_##name(MonoObject* self, Type value)                                                                \
    {                                                                                                                  \
        if (InputEvent* record = Record(self))                                                                         \
            record->field = value;                                                                                     \
    }

    // The name forms the function names used in kCalls, the last argument is the InputEvent
    // member. The character is 16 bits wide because a managed char is one UTF-16 unit.
    NERRA_EVENT_FIELD(button, int, button)
    NERRA_EVENT_FIELD(modifiers, int, modifiers)
    NERRA_EVENT_FIELD(pressure, float, pressure)
    NERRA_EVENT_FIELD(clickCount, int, clickCount)
    NERRA_EVENT_FIELD(character, uint16_t, character)
#undef NERRA_EVENT_FIELD

    int Event_get_keyCode(MonoObject* self)
    {
        InputEvent* record = Record(self);
        return record != nullptr ? int(record->keyCode) : 0;
    }

    void Event_set_keyCode(MonoObject* self, int keyCode)
    {
        // Only the low 16 bits are kept: 0x10041 is stored as 0x0041, and -1 as 0xFFFF.
        if (InputEvent* record = Record(self))
            record->keyCode = uint16_t(keyCode & 0xFFFF);
    }

    MonoString* Event_get_commandName(MonoObject* self)
    {
        InputEvent* record = Record(self);
        if (record == nullptr)
            return nullptr;
        // A record without a command name still gives a string object, so a null result occurs
        // here only after a raise or if the string creation itself gives null.
        return ScriptingStringNew(record->commandName != nullptr ? record->commandName : "");
    }

    // A null name clears the command name.
    void Event_set_commandName(MonoObject* self, MonoString* name)
    {
        InputEvent* record = Record(self);
        if (record == nullptr)
            return;
        if (name == nullptr)
            return record->SetCommandName(nullptr);
        // The temporary string lives until the call ends, so the pointer is valid only during
        // SetCommandName.
        record->SetCommandName(ScriptingStringToStdString(name).c_str());
    }

    void Event_Internal_SetNativeEvent(void* address)
    {
        if (!IsLiveEventRecord(address))
            return RaiseNullException("GetRef");
        // The GUI state borrows this pointer, which is why both places that delete an owned record
        // call ForgetEvent first.
        GetGUIState().event = static_cast<InputEvent*>(address);
    }

    void Event_Use(MonoObject* self)
    {
        // The event is only marked: the record stays with its wrapper, and get_rawType then gives
        // kGUIUsed.
        if (InputEvent* record = Record(self))
            record->type = kGUIUsed;
    }

    MonoBoolean Event_PopEvent(MonoObject* event)
    {
        InputEvent* record = Record(event);
        // The queue writes into the record of the event passed in. Without a record Pop is not
        // called, so no event is lost from the queue.
        return record != nullptr && GetInputEventQueue().Pop(*record);
    }

    // Some managed names differ from the functions: the mouse setters carry the INTERNAL_CALL_
    // prefix and the mouse getters do not, so both sides need checking when one is renamed.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Event::Init", Event_Init),
        NERRA_INTERNAL_CALL("NerraEngine.Event::Cleanup", Event_Cleanup),
        NERRA_INTERNAL_CALL("NerraEngine.Event::InitCopy", Event_InitCopy),
        NERRA_INTERNAL_CALL("NerraEngine.Event::InitPtr", Event_InitPtr),
        NERRA_INTERNAL_CALL("NerraEngine.Event::get_rawType", Event_get_rawType),
        NERRA_INTERNAL_CALL("NerraEngine.Event::get_type", Event_get_type),
        NERRA_INTERNAL_CALL("NerraEngine.Event::set_type", Event_set_type),
        NERRA_INTERNAL_CALL("NerraEngine.Event::GetTypeForControl", Event_GetTypeForControl),
        NERRA_INTERNAL_CALL("NerraEngine.Event::INTERNAL_CALL_Internal_SetMousePosition", Event_SetMousePosition),
        NERRA_INTERNAL_CALL("NerraEngine.Event::Internal_GetMousePosition", Event_GetMousePosition),
        NERRA_INTERNAL_CALL("NerraEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta", Event_SetMouseDelta),
        NERRA_INTERNAL_CALL("NerraEngine.Event::Internal_GetMouseDelta", Event_GetMouseDelta),
        NERRA_INTERNAL_CALL("NerraEngine.Event::get_button", Event_get_button),
        NERRA_INTERNAL_CALL("NerraEngine.Event::set_button", Event_set_button),
        NERRA_INTERNAL_CALL("NerraEngine.Event::get_modifiers", Event_get_modifiers),
        NERRA_INTERNAL_CALL("NerraEngine.Event::set_modifiers", Event_set_modifiers),
        NERRA_INTERNAL_CALL("NerraEngine.Event::get_pressure", Event_get_pressure),
        NERRA_INTERNAL_CALL("NerraEngine.Event::set_pressure", Event_set_pressure),
        NERRA_INTERNAL_CALL("NerraEngine.Event::get_clickCount", Event_get_clickCount),
        NERRA_INTERNAL_CALL("NerraEngine.Event::set_clickCount", Event_set_clickCount),
        NERRA_INTERNAL_CALL("NerraEngine.Event::get_character", Event_get_character),
        NERRA_INTERNAL_CALL("NerraEngine.Event::set_character", Event_set_character),
        NERRA_INTERNAL_CALL("NerraEngine.Event::get_commandName", Event_get_commandName),
        NERRA_INTERNAL_CALL("NerraEngine.Event::set_commandName", Event_set_commandName),
        NERRA_INTERNAL_CALL("NerraEngine.Event::get_keyCode", Event_get_keyCode),
        NERRA_INTERNAL_CALL("NerraEngine.Event::set_keyCode", Event_set_keyCode),
        NERRA_INTERNAL_CALL("NerraEngine.Event::Internal_SetNativeEvent", Event_Internal_SetNativeEvent),
        NERRA_INTERNAL_CALL("NerraEngine.Event::Use", Event_Use),
        NERRA_INTERNAL_CALL("NerraEngine.Event::PopEvent", Event_PopEvent),
    };
}

// Publishes the table; the functions themselves are local to this file and are reached only
// through it.
NERRA_INTERNAL_CALL_TABLE(kEventBindings, kCalls);
