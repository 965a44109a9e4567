#pragma once
// Native messages between engine objects: the message record and what a send carries.

#include <cstdint>

class Object;

struct MessageIdentifier
{
    enum Options
    {
        kSendToScripts = 1,
        kDontSendToScripts = 0,
        kNoNumbering = 2,
        kNotDeliveredToDisabledScripts = 4,
    };

    const char* messageName;
    const char* scriptParameterTypeName;  // null when scripts may take any parameter
    int32_t messageID;                    // -1 until numbered
    int32_t parameterClassID;
    int32_t options;
};

struct MessageData
{
    int32_t type = 0;          // the parameter class id of this send; 0 for none
    intptr_t data = 0;         // integer, boolean or pointer payload
    void* scriptObject = nullptr;
};

// The dispatch behind Object::HandleMessage, installed by the message registry; answers whether the
// receiver's class handles the message. Without one, no message is delivered.
typedef bool (*ObjectMessageDispatch)(Object& receiver, const MessageIdentifier& message, MessageData& data);
void SetObjectMessageDispatch(ObjectMessageDispatch dispatch);
ObjectMessageDispatch GetObjectMessageDispatch();
