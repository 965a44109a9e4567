// Checked destruction of components and game objects, and batch deletion.

#include <string>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/BaseClasses/TransformHierarchy.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    // DestroyObjectChecked refuses objects of this class and of classes derived from it.
    constexpr int kAssetBundleClassID = 142;
    const char* kDestroyedMultipleTimes =
        "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
    const char* kGameObjectBeingActivated = "Cannot destroy GameObject while it is being activated or deactivated.";

    bool IsScriptBehaviour(int classID)
    {
        return IsDerivedFrom(classID, ClassID::MonoBehaviour);
    }

    // Null when the hook is not installed or reports no class, so callers handle both as a
    // behaviour without a script.
    MonoClass* BehaviourClass(Nerra::Component& component)
    {
        const ScriptBehaviourHooks& hooks = GetScriptBehaviourHooks();
        return hooks.getBehaviourClass ? hooks.getBehaviourClass(component) : nullptr;
    }

    // Goes through the transforms, because the parent link is held there. A missing transform, a
    // root and a parent transform without a game object all give null.
    Nerra::GameObject* ParentGameObject(Nerra::GameObject& gameObject)
    {
        Nerra::Component* transform = gameObject.GetComponentExact(ClassID::Transform);
        Nerra::Component* parent = transform ? GetParentTransform(*transform) : nullptr;
        return parent ? parent->GetGameObjectPtr() : nullptr;
    }

    // Runs the refusals first, then tears the component down in a fixed order: deactivate,
    // WillDestroyComponent, detach from the game object, delete. Each refusal logs an error and
    // leaves the component in place. skipRemovalCheck bypasses only CanRemoveComponent, and with
    // it the Transform and dependency rules; the other refusals still apply.
    void DestroyComponentChecked(Nerra::Component& component, bool skipRemovalCheck)
    {
        const ScriptBehaviourHooks& hooks = GetScriptBehaviourHooks();
        // Tested before the game object is looked at, so a behaviour whose own destruction is
        // under way is turned away even if it is no longer attached to one.
        if (IsScriptBehaviour(component.GetClassID()) && hooks.isBeingDestroyed && hooks.isBeingDestroyed(component))
        {
            ErrorString(kDestroyedMultipleTimes);
            return;
        }
        Nerra::GameObject* gameObject = component.GetGameObjectPtr();
        // An unattached component has no list to leave and no dependents to protect, so it skips
        // the remaining checks as well as the deactivation.
        if (gameObject == nullptr)
        {
            component.WillDestroyComponent();
            DeleteObject(&component);
            return;
        }
        if (GetDisallowImmediateDestroy())
        {
            ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                component.GetInstanceID());
            return;
        }
        // Once the owner is being destroyed, its components belong to the batch of
        // DestroyGameObjectHierarchy; deleting one here would leave that batch to delete it a
        // second time.
        if (gameObject->IsDestroying())
        {
            ErrorString(kDestroyedMultipleTimes);
            return;
        }
        if (gameObject->IsActivating())
        {
            ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                gameObject->GetInstanceID());
            return;
        }
        if (!skipRemovalCheck)
        {
            std::string error;
            if (!CanRemoveComponent(component, &error))
            {
                ErrorStringObject(error, component.GetInstanceID());
                return;
            }
        }
        // Taken while the component is known to exist. The checks below look this id up instead of
        // reading from the component, which may be gone by then.
        const int instanceID = component.GetInstanceID();
        if (gameObject->IsActive())
        {
            component.Deactivate(Nerra::kComponentIsBeingDestroyed);
            // Deactivation can run code that destroys this very component. Only the address is
            // compared, so nothing is read from a component that no longer exists; on a mismatch
            // the work is already done.
            if (InstanceIDToObject(instanceID) != &component)
                return;
        }
        component.WillDestroyComponent();
        // The same check again, since WillDestroyComponent is a second point at which the
        // component can disappear.
        if (Object::FindLoadedObject(instanceID) != &component)
            return;
        // Owner and index are fetched afresh, because the calls above may have changed the
        // component list and moved this entry. A missing entry is logged, and the deletion goes
        // ahead either way.
        gameObject = component.GetGameObjectPtr();
        const int index = gameObject ? gameObject->FindComponentIndex(&component) : -1;
        if (index == -1)
            ErrorString("Component Removing internal failure");
        else
            gameObject->DetachComponentAt(index);
        DeleteObject(&component);
    }

    // First walk over the hierarchy, parents before children: BeginDestroy has run on the whole
    // tree before CollectPass gathers anything. It also adds up the size of the batch: an object
    // with 3 components and one child with 2 gives (3 + 1) + (2 + 1) = 7.
    void BeginDestroyPass(Nerra::GameObject& gameObject, size_t& batchSize)
    {
        // Returning here leaves out the whole subtree, matching CollectPass, which keeps an
        // activating object and its children alive.
        if (gameObject.IsActivating())
        {
            ErrorStringObject(kGameObjectBeingActivated, gameObject.GetInstanceID());
            return;
        }
        gameObject.BeginDestroy();
        batchSize += size_t(gameObject.GetComponentCount()) + 1;
        if (Nerra::Component* transform = gameObject.GetComponentExact(ClassID::Transform))
        {
            for (int i = 0; i < GetChildTransformCount(*transform); ++i)
            {
                Nerra::Component* child = GetChildTransform(*transform, i);
                if (Nerra::GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr)
                    BeginDestroyPass(*childObject, batchSize);
            }
        }
    }

    // A persistent object is first unregistered with kDestroyFromFile, while its instance id can
    // still be read. Without a persistence manager that step is skipped, and the object still
    // joins the batch.
    void AddToBatch(Object& object, dynamic_array<Object*>& batch)
    {
        if (object.IsPersistent())
        {
            if (ObjectPersistence* manager = GetObjectPersistence())
                manager->MakeObjectUnpersistent(object.GetInstanceID(), ObjectPersistence::kDestroyFromFile);
        }
        batch.push_back(&object);
    }

    // Second walk, which fills the batch depth first: the children's objects, then this object's
    // components, then the object itself. DeleteBatch keeps that order, so a game object is
    // deleted after its own components and after its collected descendants.
    void CollectPass(Nerra::GameObject& gameObject, dynamic_array<Object*>& batch)
    {
        Nerra::Component* transform = gameObject.GetComponentExact(ClassID::Transform);
        if (gameObject.IsActivating())
        {
            // It survives with its subtree: out of the dying parent's list, and a root from now on.
            if (transform != nullptr)
                DetachTransformFromParent(*transform);
            ErrorStringObject(kGameObjectBeingActivated, gameObject.GetInstanceID());
            return;
        }
        if (transform != nullptr)
        {
            // The index has no increment in the header because CollectPass on a child can shorten
            // this list. With children A, B, C and B surviving, B leaves at index 1 and C takes
            // its place, so index 1 must be visited again.
            for (int i = 0; i < GetChildTransformCount(*transform);)
            {
                Nerra::Component* child = GetChildTransform(*transform, i);
                Nerra::GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr;
                const int before = GetChildTransformCount(*transform);
                if (childObject != nullptr)
                    CollectPass(*childObject, batch);
                // A surviving child left the list: the next one moved to its index.
                if (GetChildTransformCount(*transform) == before)
                    ++i;
            }
        }
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (Nerra::Component* component = gameObject.GetComponentPtrAtIndex(i))
                AddToBatch(*component, batch);
        }
        AddToBatch(gameObject, batch);
    }

    // Holds the object mutex across the whole batch. Null entries are skipped, which lets
    // DeleteObjectsByInstanceIDs pass on ids that are not loaded.
    void DeleteBatch(dynamic_array<Object*>& batch)
    {
        ObjectMutexLock lock;
        for (Object* object : batch)
        {
            if (object == nullptr)
                continue;
            // Preparation has to come first, since DeleteWithoutPrepare leaves it out.
            object->PrepareForDelete();
            object->DeleteWithoutPrepare();
        }
    }
}

// A behaviour whose script class is Door gives "Door (Script)". One without a script class falls
// back to its engine class name, like any other component.
std::string ComponentDisplayName(Nerra::Component& component)
{
    if (IsScriptBehaviour(component.GetClassID()))
    {
        if (MonoClass* klass = BehaviourClass(component))
            return std::string(GetScriptingHost()->className(klass)) + " (Script)";
    }
    return Object::ClassIDToName(component.GetClassID());
}

// Answers whether the game object's other components can do without this one, and changes nothing
// itself. A component that is unattached or not in its owner's list gives false with error left
// untouched; the other refusals fill error, and acceptance clears it. error may be null.
bool CanRemoveComponent(Nerra::Component& component, std::string* error)
{
    Nerra::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->FindComponentIndex(&component) == -1)
        return false;
    if (component.GetClassID() == ClassID::Transform)
    {
        if (error)
            *error = FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                gameObject->GetName());
        return false;
    }

    const int classID = component.GetClassID();
    const bool isScript = IsScriptBehaviour(classID);
    MonoClass* ownScript = isScript ? BehaviourClass(component) : nullptr;
    const ScriptBehaviourHooks& hooks = GetScriptBehaviourHooks();
    std::string dependents;
    // Counts the component itself too, so a value above 1 means that another of its kind remains
    // after the removal.
    int sameKind = 0;
    auto addDependent = [&](const std::string& name) {
        if (!dependents.empty())
            dependents += ", ";
        dependents += name;
    };

    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int entryClass = gameObject->GetComponentClassIDAtIndex(i);
        Nerra::Component* entry = gameObject->GetComponentPtrAtIndex(i);
        if (entry == nullptr)
            continue;
        if (IsScriptBehaviour(entryClass))
        {
            MonoClass* entryScript = BehaviourClass(*entry);
            if (entryScript == nullptr)
                continue;
            // Scripts count as the same kind only when their script class is identical; sharing
            // the MonoBehaviour class id is not enough. The count comes before the hook test, so
            // it works without getRequiredClasses.
            if (isScript && entryScript == ownScript)
                ++sameKind;
            if (hooks.getRequiredClasses == nullptr || entry == &component)
                continue;
            std::vector<MonoClass*> required;
            hooks.getRequiredClasses(entryScript, required);
            MonoClass* componentClass = GetManagedClassOfComponent(component);
            for (MonoClass* type : required)
            {
                // The requirement matters only if the component being removed fulfils it, either
                // directly or through a base class.
                if (componentClass == nullptr || type == nullptr ||
                    !GetScriptingHost()->isSubclassOf(componentClass, type))
                    continue;
                bool otherSatisfies = false;
                for (int j = 0; j < gameObject->GetComponentCount() && !otherSatisfies; ++j)
                {
                    Nerra::Component* other = gameObject->GetComponentPtrAtIndex(j);
                    // Neither the component leaving nor the one that states the requirement may
                    // count as the substitute.
                    if (other == nullptr || other == &component || other == entry)
                        continue;
                    MonoClass* otherClass = GetManagedClassOfComponent(*other);
                    otherSatisfies = otherClass != nullptr && GetScriptingHost()->isSubclassOf(otherClass, type);
                }
                if (!otherSatisfies)
                {
                    addDependent(std::string(GetScriptingHost()->className(entryScript)) + " (Script)");
                    // One unmet requirement is enough; stopping here lists the dependent once,
                    // however many of its requirements would break.
                    break;
                }
            }
            continue;
        }
        if (!isScript && entryClass == classID)
            ++sameKind;
        const dynamic_array<int>& required = RequiredComponentsOf(entryClass);
        // binary_search needs the list from RequiredComponentsOf in ascending order. The match is
        // on the exact class id, unlike the subclass test used for scripts.
        if (std::binary_search(required.begin(), required.end(), classID))
            addDependent(Object::ClassIDToName(entryClass));
    }

    // A second instance of the same kind outweighs any dependents found: with two equal components
    // and one dependent, sameKind is 2 and either of the two may go.
    if (sameKind > 1 || dependents.empty())
    {
        if (error)
            error->clear();
        return true;
    }
    if (error)
        *error = FormatString("Can't remove %s because %s depends on it", ComponentDisplayName(component).c_str(),
            dependents.c_str());
    return false;
}

// Entry point that picks the rules by class: components go to DestroyComponentChecked, game
// objects to DestroyGameObjectHierarchy after the checks here, and other objects straight to
// DeleteObject. Null is ignored.
void DestroyObjectChecked(Object* object, bool skipRemovalCheck)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();
    if (IsDerivedFrom(classID, ClassID::Component))
    {
        DestroyComponentChecked(*static_cast<Nerra::Component*>(object), skipRemovalCheck);
        return;
    }
    if (classID == ClassID::GameObject)
    {
        Nerra::GameObject& gameObject = *static_cast<Nerra::GameObject*>(object);
        if (GetDisallowImmediateDestroy())
        {
            ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                gameObject.GetInstanceID());
            return;
        }
        if (gameObject.IsDestroying())
        {
            ErrorString(kDestroyedMultipleTimes);
            return;
        }
        // The parent is tested as well because destruction takes this object out of the parent's
        // child list, which must not change while the parent is switching state.
        Nerra::GameObject* parent = ParentGameObject(gameObject);
        if (gameObject.IsActivating() || (parent != nullptr && parent->IsActivating()))
        {
            ErrorStringObject(kGameObjectBeingActivated, gameObject.GetInstanceID());
            return;
        }
        DestroyGameObjectHierarchy(gameObject);
        return;
    }
    if (IsDerivedFrom(classID, kAssetBundleClassID))
    {
        ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.",
            object->GetInstanceID());
        return;
    }
    DeleteObject(object);
}

// Performs no checks of its own; DestroyObjectChecked makes them before calling. The order
// matters: deactivation happens while the hierarchy is still whole, the begin pass precedes any
// collecting, and the root leaves its parent before the batch is built, so the parent keeps no
// link to a deleted child.
void DestroyGameObjectHierarchy(Nerra::GameObject& gameObject)
{
    gameObject.Deactivate(Nerra::kGameObjectIsBeingDestroyed);
    size_t batchSize = 0;
    BeginDestroyPass(gameObject, batchSize);
    if (Nerra::Component* transform = gameObject.GetComponentExact(ClassID::Transform))
        DetachTransformFromParent(*transform);
    dynamic_array<Object*> batch(kMemGarbageCollector);
    batch.reserve(batchSize);
    CollectPass(gameObject, batch);
    DeleteBatch(batch);
}

// Resolves the ids first and deletes afterwards, without the removal rules or the hierarchy walk:
// components and children of a listed game object are not added to the batch. An id that is not
// loaded becomes a null entry.
void DeleteObjectsByInstanceIDs(const int* instanceIDs, int count)
{
    dynamic_array<Object*> batch(kMemGarbageCollector);
    batch.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        batch.push_back(Object::FindLoadedObject(instanceIDs[i]));
    DeleteBatch(batch);
}
