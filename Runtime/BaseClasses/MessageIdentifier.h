#pragma once
// Native messages between engine objects: the message record and what a send carries.

#include <cstdint>
#include <vector>

class Object;

struct MessageIdentifier
{
    enum Options
    {
        kDontSendToScripts = 0,
        kSendToScripts = 1,
        kNoNumbering = 2,
        kNotDeliveredToDisabledScripts = 4,
    };

    // Parameter class ids that are not engine classes.
    enum
    {
        kNoParameter = 0,
        kIntParameter = 100000,
        kBoolParameter = 100001,
        kFloatParameter = 100002,
        kScriptObjectParameter = 100003,
        kCollisionParameter = 100004,
        kNativeDataParameter = 100005,
        kNativeDataParameter2 = 100006,
        kCollision2DParameter = 100007,
    };

    // Appends the record to the global identifier list (see GetMessageIdentifiers).
    MessageIdentifier(const char* name, int options, int parameterClassID = 0,
        const char* scriptParameterTypeName = nullptr);
    // A record that stays off the global list (tables built by hand).
    struct Unlisted {};
    MessageIdentifier(Unlisted, const char* name, int options, int parameterClassID = 0,
        const char* scriptParameterTypeName = nullptr);

    const char* messageName;
    const char* scriptParameterTypeName;  // null when scripts may take any parameter
    int32_t messageID;                    // -1 until numbered
    int32_t parameterClassID;
    int32_t options;
};

// Every listed identifier, in construction order; created on first use.
std::vector<MessageIdentifier*>& GetMessageIdentifiers();
// Frees the list at shutdown (the identifiers themselves are static).
void ClearMessageIdentifiers();

struct MessageData
{
    int32_t type = 0;          // the parameter class id of this send; 0 for none
    intptr_t data = 0;         // integer, boolean or pointer payload
    void* scriptObject = nullptr;

    MessageData() = default;
    MessageData(int32_t inType, intptr_t inData, void* inScriptObject = nullptr)
        : type(inType), data(inData), scriptObject(inScriptObject) {}
};

// The dispatch behind Object::HandleMessage, installed by the message registry; answers whether the
// receiver's class handles the message. Without one, no message is delivered.
typedef bool (*ObjectMessageDispatch)(Object& receiver, const MessageIdentifier& message, MessageData& data);
void SetObjectMessageDispatch(ObjectMessageDispatch dispatch);
ObjectMessageDispatch GetObjectMessageDispatch();
