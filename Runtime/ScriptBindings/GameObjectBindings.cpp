// NerraEngine.Component and NerraEngine.GameObject: component lookup and creation, activity, layers,
// tags and messages.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Physics/CreatePrimitive.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // The raising conversions used below, ManagedWrapperToComponentOrRaise and
    // ManagedWrapperToGameObjectOrRaise, come from these two lines.
    NERRA_BINDING_CONVERSIONS(Component, Nerra::Component)
    NERRA_BINDING_CONVERSIONS(GameObject, Nerra::GameObject)

    // The component's game object; a component without one raises the engine exception.
    Nerra::GameObject* GameObjectOfComponentOrRaise(MonoObject* self)
    {
        // There are two ways to fail: the wrapper has no native component, which the conversion
        // reports, or the component has no game object, which is reported further down. Both
        // answer null, so callers need a single test and must not raise again.
        Nerra::Component* component = ManagedWrapperToComponentOrRaise(self);
        if (component == nullptr)
            return nullptr;
        Nerra::GameObject* gameObject = component->GetGameObjectPtr();
        // The raise is followed by the common return, which then answers the null pointer.
        if (gameObject == nullptr)
            RaiseNerraException("The component is not attached to any game object!");
        return gameObject;
    }

    // The typed getters: the first component of exactly the class, or of the class or a derived one.
    enum Match
    {
        // Selects GetComponentExact; use it where a derived class must not match.
        kExact,
        // Selects GetComponentDerived, needed for base classes such as Renderer or Collider, where
        // the object holds a component of a class derived from them.
        kDerived,
    };

    // The shared body of the typed getters. Class and match are template arguments, so each pair
    // yields a plain function that can stand in a call table.
    template<int ClassID, Match Kind>
    MonoObject* TypedComponent(Nerra::GameObject* gameObject)
    {
        // Null means that resolving the receiver has already failed; it is passed through so that
        // the getters can nest the two calls without a test between them.
        if (gameObject == nullptr)
            return nullptr;
        return GetOrCreateManagedWrapper(
            Kind == kExact ? gameObject->GetComponentExact(ClassID) : gameObject->GetComponentDerived(ClassID));
    }

    // For a component's shortcut properties: first the owning game object, then the search on it.
    // The camera getter, for example, finds a Camera beside the component and not only the
    // component itself.
    template<int ClassID, Match Kind>
    MonoObject* Component_TypedGetter(MonoObject* self)
    {
        return TypedComponent<ClassID, Kind>(GameObjectOfComponentOrRaise(self));
    }

    // The same search with the game object as receiver; the "not attached" exception of the
    // component version cannot arise here.
    template<int ClassID, Match Kind>
    MonoObject* GameObject_TypedGetter(MonoObject* self)
    {
        return TypedComponent<ClassID, Kind>(ManagedWrapperToGameObjectOrRaise(self));
    }

    // Classes this system does not have: the getter converts its receiver and answers null.
    MonoObject* GameObject_AbsentClassGetter(MonoObject* self)
    {
        // Called only for its exception on a bad receiver; the converted object is not needed.
        ManagedWrapperToGameObjectOrRaise(self);
        return nullptr;
    }

    // Each getter needs a native function of its own.
    template<int Tag>
    MonoObject* GameObject_AbsentGetter(MonoObject* self)
    {
        // Tag is never read. It only makes the instantiations distinct, so
        // GameObject_AbsentGetter<131> and GameObject_AbsentGetter<132> do the same thing as two
        // functions.
        return GameObject_AbsentClassGetter(self);
    }

    // Tag names to ids: an unknown name raises; the caller returns at once on -1.
    int TagOfNameOrRaise(MonoString* name)
    {
        // Raising is done inside the conversion; -1 can never be taken for a tag by the callers
        // here, since each tests for it.
        return ScriptingStringToTag(name);
    }

    // Serves the tag getters of both classes. A null game object means the receiver's failure was
    // already raised, so nothing more is reported.
    MonoString* TagNameOrRaise(Nerra::GameObject* gameObject)
    {
        if (gameObject == nullptr)
            return nullptr;
        const std::string& name = TagToString(gameObject->GetTag());
        // An empty name marks a tag id that has no name. It is turned into an exception so that
        // scripts do not receive an empty string as if it were a tag.
        if (name.empty())
        {
            RaiseNerraException("GameObject has undefined tag!");
            return nullptr;
        }
        return StdStringToScriptingString(name);
    }

    // Serves both tag setters. The receiver is tested first, so a bad receiver raises its own
    // exception and the name is not looked up at all.
    void SetTagOrRaise(Nerra::GameObject* gameObject, MonoString* name)
    {
        if (gameObject == nullptr)
            return;
        const int tag = TagOfNameOrRaise(name);
        // Without this test -1 would be narrowed to 65535 and stored as a tag. With it, an unknown
        // name leaves the old tag in place.
        if (tag != -1)
            gameObject->SetTag(uint16_t(tag));
    }

    // Component.

    MonoObject* Component_InternalGetTransform(MonoObject* self)
    {
        // The same expression as the body of Component_TypedGetter for Transform with kExact,
        // written out under a name of its own.
        return TypedComponent<ClassID::Transform, kExact>(GameObjectOfComponentOrRaise(self));
    }

    // Resolves the component directly and not through GameObjectOfComponentOrRaise, so a component
    // without a game object does not raise the "not attached" exception here.
    MonoObject* Component_InternalGetGameObject(MonoObject* self)
    {
        Nerra::Component* component = ManagedWrapperToComponentOrRaise(self);
        return component ? GetOrCreateManagedWrapper(component->GetGameObjectPtr()) : nullptr;
    }

    MonoObject* Component_GetComponent(MonoObject* self, MonoObject* type)
    {
        Nerra::GameObject* gameObject = GameObjectOfComponentOrRaise(self);
        // The search runs on the whole game object, so the answer may be another component than
        // the receiver.
        return gameObject ? GetComponentOfType(*gameObject, type) : nullptr;
    }

    MonoArray* Component_GetComponentsWithCorrectReturnType(MonoObject* self, MonoObject* type)
    {
        Nerra::GameObject* gameObject = GameObjectOfComponentOrRaise(self);
        // The flags follow the order seen in GameObject_GetComponentsInternal: the array takes the
        // searched type, children are not searched, inactive objects count, and the order is not
        // reversed.
        return gameObject ? GetComponentsOfType(*gameObject, type, true, false, true, false) : nullptr;
    }

    MonoString* Component_get_tag(MonoObject* self)
    {
        // The nested call is allowed to give null; TagNameOrRaise passes it on quietly.
        return TagNameOrRaise(GameObjectOfComponentOrRaise(self));
    }

    void Component_set_tag(MonoObject* self, MonoString* name)
    {
        SetTagOrRaise(GameObjectOfComponentOrRaise(self), name);
    }

    // The options are not used.
    void Component_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
    {
        // The converted name is a temporary that lives until the end of the full expression, so
        // the pointer from c_str stays valid throughout the broadcast. It must not be kept beyond
        // the call.
        if (Nerra::GameObject* gameObject = GameObjectOfComponentOrRaise(self))
            BroadcastMessageToGameObject(*gameObject, ScriptingStringToCpp(methodName).c_str(), value);
    }

    // The extra parentheses around the typed getters are required: without them the preprocessor
    // would split the two template arguments at their comma and see three macro arguments. The
    // choice of kExact or kDerived in a row decides whether derived classes are found, as for
    // rigidbody (derived) against rigidbody2D (exact).
    const InternalCallEntry kComponentCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Component::InternalGetTransform", Component_InternalGetTransform),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_rigidbody", (Component_TypedGetter<ClassID::Rigidbody, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_rigidbody2D",
            (Component_TypedGetter<ClassID::Rigidbody2D, kExact>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_camera", (Component_TypedGetter<ClassID::Camera, kExact>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_light", (Component_TypedGetter<ClassID::Light, kExact>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_animation", (Component_TypedGetter<ClassID::Animation, kExact>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_renderer", (Component_TypedGetter<ClassID::Renderer, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_audio", (Component_TypedGetter<ClassID::AudioSource, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_collider", (Component_TypedGetter<ClassID::Collider, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_collider2D",
            (Component_TypedGetter<ClassID::Collider2D, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_particleSystem",
            (Component_TypedGetter<ClassID::ParticleSystem, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.Component::InternalGetGameObject", Component_InternalGetGameObject),
        NERRA_INTERNAL_CALL("NerraEngine.Component::GetComponent", Component_GetComponent),
        NERRA_INTERNAL_CALL("NerraEngine.Component::GetComponentsWithCorrectReturnType",
            Component_GetComponentsWithCorrectReturnType),
        NERRA_INTERNAL_CALL("NerraEngine.Component::get_tag", Component_get_tag),
        NERRA_INTERNAL_CALL("NerraEngine.Component::set_tag", Component_set_tag),
        NERRA_INTERNAL_CALL("NerraEngine.Component::BroadcastMessage", Component_BroadcastMessage),
    };

    // GameObject.

    MonoObject* GameObject_CreatePrimitive(int type)
    {
        // There is no receiver. The number goes on to the native function unchecked.
        return GetOrCreateManagedWrapper(CreatePrimitive(type));
    }

    MonoObject* GameObject_GetComponent(MonoObject* self, MonoObject* type)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        return gameObject ? GetComponentOfType(*gameObject, type) : nullptr;
    }

    // Takes the type as text, where GameObject_GetComponent takes a managed type object; the name
    // is resolved by the native search.
    MonoObject* GameObject_GetComponentByName(MonoObject* self, MonoString* type)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        return gameObject ? GetComponentByName(*gameObject, ScriptingStringToCpp(type).c_str()) : nullptr;
    }

    // Static batching is not part of this player: nothing is static.
    MonoBoolean GameObject_get_isStatic(MonoObject* self)
    {
        // The receiver is still converted so that a bad one raises as it does for other
        // properties; only the answer is fixed.
        ManagedWrapperToGameObjectOrRaise(self);
        return 0;
    }

    // The value is dropped, so reading the property after setting it to true still gives false.
    void GameObject_set_isStatic(MonoObject* self, MonoBoolean)
    {
        ManagedWrapperToGameObjectOrRaise(self);
    }

    MonoBoolean GameObject_get_isStaticBatchable(MonoObject* self)
    {
        // As for isStatic, the conversion serves only to report a bad receiver.
        ManagedWrapperToGameObjectOrRaise(self);
        return 0;
    }

    // The general form of the component search. All four managed switches are handed on, whereas
    // Component_GetComponentsWithCorrectReturnType fixes them.
    MonoArray* GameObject_GetComponentsInternal(MonoObject* self, MonoObject* type, MonoBoolean useSearchTypeAsArrayReturnType,
        MonoBoolean recursive, MonoBoolean includeInactive, MonoBoolean reverse)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        return gameObject ? GetComponentsOfType(*gameObject, type, useSearchTypeAsArrayReturnType != 0, recursive != 0,
                                includeInactive != 0, reverse != 0)
                          : nullptr;
    }

    int GameObject_get_layer(MonoObject* self)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        // The fallback 0 is also a valid layer, so only the raised exception marks a failure.
        return gameObject ? int(gameObject->GetLayer()) : 0;
    }

    // A negative layer is outside 0..31 too: refused with the layer's logged error.
    void GameObject_set_layer(MonoObject* self, int layer)
    {
        // The cast turns a negative number into a very large one: -1 becomes 4294967295. One upper
        // bound in SetLayer is then enough to refuse both ends of the range.
        if (Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self))
            gameObject->SetLayer(uint32_t(layer));
    }

    // Reads the same state as activeInHierarchy, not the object's own flag. It is therefore no
    // exact mirror of GameObject_set_active: an object can be switched on and still read as
    // inactive here.
    MonoBoolean GameObject_get_active(MonoObject* self)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        return gameObject && gameObject->IsActive() ? 1 : 0;
    }

    void GameObject_set_active(MonoObject* self, MonoBoolean value)
    {
        if (Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self))
            gameObject->SetActive(value != 0);
    }

    // Does the same as the property setter above; the managed class has both a property and a
    // method, and each needs its entry.
    void GameObject_SetActive(MonoObject* self, MonoBoolean value)
    {
        if (Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self))
            gameObject->SetActive(value != 0);
    }

    MonoBoolean GameObject_get_activeSelf(MonoObject* self)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        // The object's own flag, as opposed to the state reported by get_active and
        // activeInHierarchy.
        return gameObject && gameObject->IsSelfActive() ? 1 : 0;
    }

    MonoBoolean GameObject_get_activeInHierarchy(MonoObject* self)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        return gameObject && gameObject->IsActive() ? 1 : 0;
    }

    // Uses a native call of its own, where GameObject_SetActive goes through SetActive on the one
    // object.
    void GameObject_SetActiveRecursively(MonoObject* self, MonoBoolean state)
    {
        if (Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self))
            gameObject->SetActiveRecursively(state != 0);
    }

    MonoString* GameObject_get_tag(MonoObject* self)
    {
        return TagNameOrRaise(ManagedWrapperToGameObjectOrRaise(self));
    }

    void GameObject_set_tag(MonoObject* self, MonoString* name)
    {
        // The failure rules are those of Component_set_tag, as both end in SetTagOrRaise.
        SetTagOrRaise(ManagedWrapperToGameObjectOrRaise(self), name);
    }

    // Compares ids and not text: the name is turned into an id once and matched with the object's.
    // An unknown name is an error and not just a mismatch, so the call raises as well as answering
    // false.
    MonoBoolean GameObject_CompareTag(MonoObject* self, MonoString* name)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        if (gameObject == nullptr)
            return 0;
        const int tag = TagOfNameOrRaise(name);
        // The stored tag is widened to int for the comparison. The test for -1 keeps a failed
        // lookup from taking part.
        return tag != -1 && tag == int(gameObject->GetTag()) ? 1 : 0;
    }

    MonoObject* GameObject_FindGameObjectWithTag(MonoString* name)
    {
        const int tag = TagOfNameOrRaise(name);
        // The test comes before the cast, since -1 as uint32_t would be 4294967295 and would be
        // searched for as a real id.
        return tag != -1 ? GetOrCreateManagedWrapper(FindGameObjectWithTag(uint32_t(tag))) : nullptr;
    }

    MonoArray* GameObject_FindGameObjectsWithTag(MonoString* name)
    {
        const int tag = TagOfNameOrRaise(name);
        // Null belongs to the unknown name, whose exception is already raised. A known tag without
        // objects takes the normal path with an empty list.
        if (tag == -1)
            return nullptr;
        std::vector<Nerra::GameObject*> found;
        FindGameObjectsWithTag(uint32_t(tag), found);
        // A vector of GameObject pointers does not convert to a vector of Object pointers, so the
        // elements are copied one by one into a new one. The class ID gives the element type,
        // which an empty list could not supply.
        return CreateEngineObjectArray(std::vector<Object*>(found.begin(), found.end()), ClassID::GameObject);
    }

    // The options of the three senders are not used.
    void GameObject_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int)
    {
        // The three senders differ only in the native function that picks the receivers. Each
        // builds the name as a temporary that lasts for the whole call.
        if (Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self))
            SendMessageUpwardsFromGameObject(*gameObject, ScriptingStringToCpp(methodName).c_str(), value);
    }

    void GameObject_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
    {
        if (Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self))
            SendMessageToGameObject(*gameObject, ScriptingStringToCpp(methodName).c_str(), value);
    }

    void GameObject_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
    {
        // Ends in the same native function as Component_BroadcastMessage, so both broadcasts
        // behave alike once the game object is known.
        if (Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self))
            BroadcastMessageToGameObject(*gameObject, ScriptingStringToCpp(methodName).c_str(), value);
    }

    // Adds by class name. No class check is made here, in contrast to
    // GameObject_Internal_AddComponentWithType; the native function decides what the name stands
    // for.
    MonoObject* GameObject_AddComponent(MonoObject* self, MonoString* className)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        if (gameObject == nullptr)
            return nullptr;
        return GetOrCreateManagedWrapper(AddComponentForScriptByName(*gameObject, ScriptingStringToCpp(className).c_str()));
    }

    // A script class gets a script of its own when none was loaded for it; a type that is neither a
    // script class nor an engine class adds nothing, silently.
    MonoObject* GameObject_Internal_AddComponentWithType(MonoObject* self, MonoObject* componentType)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(self);
        if (gameObject == nullptr)
            return nullptr;
        // The managed type object is first reduced to its class; without one there is nothing to
        // add and the call ends quietly.
        MonoClass* klass = GetScriptingClassFromSystemType(componentType);
        if (klass == nullptr)
            return nullptr;
        MonoClass* behaviourClass = GetScriptingManager().GetCommonClasses().monoBehaviour;
        // Splits script classes from engine classes. If the base class is not available, the
        // subclass test is skipped and the type is judged by its name alone.
        if (behaviourClass != nullptr && ScriptingClassIsSubclassOf(klass, behaviourClass))
        {
            // The short circuit makes a script only when none is found, so adding the same class
            // twice does not create a second one. If creation fails as well, the call stops,
            // because the component could not be tied to a script.
            if (GetMonoManager().FindMonoScriptForClass(klass) == nullptr && CreateMonoScriptForClass(klass) == nullptr)
                return nullptr;
        }
        else if (Object::FindClassIDByName(mono_class_get_name(klass)) == -1)
            return nullptr;
        // Reached by a script class that now has a script, or by a class whose name belongs to an
        // engine class. That name comes from mono_class_get_name, which leaves out the namespace.
        return GetOrCreateManagedWrapper(AddComponentForScriptByClass(*gameObject, klass));
    }

    // Runs for a managed object that already exists: the native object is created and bound to
    // that one, where other calls ask for a wrapper through GetOrCreateManagedWrapper.
    void GameObject_Internal_CreateGameObject(MonoObject* mono, MonoString* name)
    {
        // Held in a local so that the pointer taken on the next line remains valid during
        // creation.
        const std::string text = ScriptingStringToCpp(name);
        // A null name is passed on as null and not as an empty string, so the native side can tell
        // "no name given" from an empty name.
        Nerra::GameObject* gameObject = CreateGameObjectForScript(name ? text.c_str() : nullptr);
        // Both sides must exist before they are bound; if creation fails, the managed object stays
        // without a native one.
        if (gameObject != nullptr && mono != nullptr)
            BindManagedWrapper(mono, gameObject);
    }

    void GameObject_PlayAnimation(MonoObject*, MonoObject*)
    {
        // The call only logs; it raises no exception, so the script carries on after it. Receiver
        // and argument are not even converted.
        ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();");
    }

    void GameObject_StopAnimation(MonoObject*)
    {
        ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
    }

    MonoObject* GameObject_Find(MonoString* name)
    {
        // The search answers a transform, not a game object, hence the extra step to its owner. A
        // path that matches nothing gives null without an exception from here.
        Transform* transform = FindGameObjectByPath(ScriptingStringToCpp(name).c_str());
        return transform ? GetOrCreateManagedWrapper(transform->GetGameObjectPtr()) : nullptr;
    }

    // Pairs each managed name with its native function by text, so both must be kept in step by
    // hand. Getters with two template arguments need the extra parentheses;
    // GameObject_AbsentGetter has one argument and does without.
    const InternalCallEntry kGameObjectCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::CreatePrimitive", GameObject_CreatePrimitive),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::GetComponent", GameObject_GetComponent),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::GetComponentByName", GameObject_GetComponentByName),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_isStatic", GameObject_get_isStatic),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::set_isStatic", GameObject_set_isStatic),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_isStaticBatchable", GameObject_get_isStaticBatchable),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::GetComponentsInternal", GameObject_GetComponentsInternal),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_transform", (GameObject_TypedGetter<ClassID::Transform, kExact>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_rigidbody",
            (GameObject_TypedGetter<ClassID::Rigidbody, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_rigidbody2D",
            (GameObject_TypedGetter<ClassID::Rigidbody2D, kExact>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_camera", (GameObject_TypedGetter<ClassID::Camera, kExact>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_light", (GameObject_TypedGetter<ClassID::Light, kExact>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_animation", (GameObject_TypedGetter<ClassID::Animation, kExact>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_constantForce",
            (GameObject_TypedGetter<ClassID::ConstantForce, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_renderer", (GameObject_TypedGetter<ClassID::Renderer, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_audio", (GameObject_TypedGetter<ClassID::AudioSource, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_guiText", GameObject_AbsentGetter<132>),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_networkView", GameObject_AbsentGetter<148>),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_guiElement", GameObject_AbsentGetter<133>),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_guiTexture", GameObject_AbsentGetter<131>),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_collider", (GameObject_TypedGetter<ClassID::Collider, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_collider2D",
            (GameObject_TypedGetter<ClassID::Collider2D, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_hingeJoint",
            (GameObject_TypedGetter<ClassID::HingeJoint, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_particleEmitter", GameObject_AbsentGetter<88>),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_particleSystem",
            (GameObject_TypedGetter<ClassID::ParticleSystem, kDerived>)),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_layer", GameObject_get_layer),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::set_layer", GameObject_set_layer),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_active", GameObject_get_active),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::set_active", GameObject_set_active),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::SetActive", GameObject_SetActive),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_activeSelf", GameObject_get_activeSelf),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_activeInHierarchy", GameObject_get_activeInHierarchy),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::SetActiveRecursively", GameObject_SetActiveRecursively),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::get_tag", GameObject_get_tag),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::set_tag", GameObject_set_tag),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::CompareTag", GameObject_CompareTag),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::FindGameObjectWithTag", GameObject_FindGameObjectWithTag),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::FindGameObjectsWithTag", GameObject_FindGameObjectsWithTag),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::SendMessageUpwards", GameObject_SendMessageUpwards),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::SendMessage", GameObject_SendMessage),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::BroadcastMessage", GameObject_BroadcastMessage),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::AddComponent", GameObject_AddComponent),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::Internal_AddComponentWithType",
            GameObject_Internal_AddComponentWithType),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::Internal_CreateGameObject", GameObject_Internal_CreateGameObject),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::PlayAnimation", GameObject_PlayAnimation),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::StopAnimation", GameObject_StopAnimation),
        NERRA_INTERNAL_CALL("NerraEngine.GameObject::Find", GameObject_Find),
    };
}

// The two classes keep separate tables, so each can be registered on its own under its exported
// name.
NERRA_INTERNAL_CALL_TABLE(kComponentBindings, kComponentCalls);
NERRA_INTERNAL_CALL_TABLE(kGameObjectBindings, kGameObjectCalls);
