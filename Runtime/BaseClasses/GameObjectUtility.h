#pragma once
// Producing a component and attaching it to a game object.

#include <string>

typedef struct _MonoClass MonoClass;

namespace Nerra
{
    class Component;
    class GameObject;
}

// Produces a component of the class and attaches it without checking the component rules. A script
// class is not supported yet: the result is then null with an error text. Null when production fails.
Nerra::Component* AddComponentUnchecked(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    std::string* error);

// Production of the component (new instance id, memory label BaseObject), Reset, AttachComponent,
// Reset, ResetToContextDefaults and AwakeAfterLoad(4).
Nerra::Component* ProduceAndAttachComponent(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    std::string* error);

class Object;
struct MessageIdentifier;

// The keep mark (hide flag value 4): level loading sets it on the objects that survive an unload.
bool HasKeepMark(const Object& object);
void SetKeepMark(Object& object, bool keep);

// Sends the message to every active game object in ascending instance id order, skipping those that
// became inactive meanwhile. Parameter types: 100000 integer, 100001 boolean, 0 none.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, int parameterType, int value);

// Destroys a game object with its components and its children, or one component, at once.
void DestroyObjectChecked(Object* object);
