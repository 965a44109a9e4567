// The component rule tables, the planner and the adding operations.

#include <cstdarg>
#include <cstring>
#include <map>
#include <new>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    // Any hook may be null, so each is tested before it is called. Until SetScriptBehaviourHooks
    // runs, planning works for engine classes only by their own rules.
    ScriptBehaviourHooks s_ScriptHooks;

    // Kept in ascending order without duplicates: InsertSorted is the way in, and Contains relies
    // on the order for its binary search.
    typedef dynamic_array<int> ClassSet;
    typedef std::map<int, ClassSet, std::less<int>, STLAllocator<std::pair<const int, ClassSet>, kMemResourceId>>
        RuleMap;

    // Both maps go from a class id to the ids it needs or excludes. Rules are spread to derived
    // classes when they are stored, so a lookup is one find with no walk up the class tree.
    struct ComponentRules
    {
        RuleMap required;
        RuleMap conflicting;
        ClassSet multipleAllowed{ kMemResource };
        // Handed out by reference for classes without an entry, so nothing may ever be added to
        // it.
        ClassSet empty{ kMemResource };
        // Set by the first call of Rules(). The tables do not change after that, which keeps the
        // references given out by Lookup valid until DestroyComponentRules.
        bool filled = false;
    };
    ComponentRules* s_Rules = nullptr;

    void CreateComponentRules()
    {
        // The null test lets both the start-up callback and Rules() call this, whichever comes
        // first.
        if (s_Rules == nullptr)
            s_Rules = new (AllocateMemory(sizeof(ComponentRules), kMemResource, 16, "", __LINE__)) ComponentRules();
    }

    void DestroyComponentRules()
    {
        if (s_Rules == nullptr)
            return;
        // The object was built with placement new, so its destructor has to be called by hand
        // before the memory goes back under the label it was allocated with.
        s_Rules->~ComponentRules();
        FreeMemory(s_Rules, kMemResource);
        s_Rules = nullptr;
    }

    RuntimeInitCleanupRegistration s_RulesRegistration =
        AddRuntimeInitCleanupCallback(s_RulesRegistration, &CreateComponentRules, &DestroyComponentRules, 0);

    void InsertSorted(ClassSet& set, int classID)
    {
        // lower_bound finds the first id that is not less than classID, so inserting there keeps
        // the order. With 2, 5, 9 in the set, adding 5 changes nothing and adding 7 gives 2, 5, 7,
        // 9.
        int* position = std::lower_bound(set.begin(), set.end(), classID);
        if (position != set.end() && *position == classID)
            return;
        set.insert(position, classID);
    }

    bool Contains(const ClassSet& set, int classID)
    {
        return std::binary_search(set.begin(), set.end(), classID);
    }

    // A requires (or conflicts with) B: B joins the set of A and of every class derived from A.
    void AddRule(RuleMap& map, const char* a, const char* b)
    {
        const int classA = Object::FindClassIDByName(a);
        const int classB = Object::FindClassIDByName(b);
        // A name that is not registered drops the rule silently, so a misspelt class name shows up
        // only as a rule that has no effect.
        if (classA == -1 || classB == -1)
            return;
        std::vector<int> derived;
        Object::FindAllDerivedClasses(classA, derived, false);
        for (int classID : derived)
        {
            auto it = map.find(classID);
            if (it == map.end())
                it = map.emplace(classID, ClassSet(kMemResource)).first;
            // B is stored as the named base id and is not expanded to its derived classes. The
            // planner compares with IsDerivedFrom instead, so a component of a class derived from
            // B counts as B.
            InsertSorted(it->second, classB);
        }
    }

    void AddRules(RuleMap& map, std::initializer_list<const char*> as, std::initializer_list<const char*> bs)
    {
        // Every name on the left is paired with every name on the right: four names against three
        // make twelve rules.
        for (const char* a : as)
            for (const char* b : bs)
                AddRule(map, a, b);
    }

    ComponentRules& Rules()
    {
        // Covers a lookup that arrives before the start-up callback has created the tables.
        CreateComponentRules();
        ComponentRules& rules = *s_Rules;
        if (rules.filled)
            return rules;
        // The names below are resolved this one time, so the classes and their derivation must be
        // registered before the first lookup. A class registered later gets no rules until the
        // tables are destroyed and built again.
        rules.filled = true;
        rules.required.clear();
        rules.conflicting.clear();
        rules.multipleAllowed.clear();

        RuleMap& required = rules.required;
        AddRules(required, { "Renderer", "MeshFilter", "ParticleAnimator", "EllipsoidParticleEmitter",
            "WorldParticleCollider", "ParticleSystem", "ParticleSystemRenderer", "Camera", "Light", "SpriteRenderer" },
            { "Transform" });
        AddRules(required, { "Rigidbody" }, { "Transform" });
        AddRules(required, { "Rigidbody2D", "Collider2D", "Joint2D" }, { "Transform" });
        AddRules(required, { "Joint2D" }, { "Rigidbody2D" });
        AddRules(required, { "GUIElement", "AudioSource", "AudioListener", "AudioReverbZone" }, { "Transform" });
        AddRules(required, { "AudioLowPassFilter", "AudioEchoFilter", "AudioDistortionFilter", "AudioReverbFilter",
            "AudioHighPassFilter", "AudioChorusFilter" }, { "AudioBehaviour" });
        // Only direct needs are listed in these rules. What a required class needs in turn is
        // found when the planner calls itself for that class.
        AddRules(required, { "TextMesh" }, { "Transform", "MeshRenderer" });
        AddRules(required, { "Collider", "Halo", "Cloth" }, { "Transform" });
        AddRules(required, { "Joint", "ConstantForce" }, { "Rigidbody" });
        AddRules(required, { "FlareLayer", "GUILayer" }, { "Camera" });
        AddRules(required, { "Canvas" }, { "RectTransform" });
        AddRules(required, { "ClothRenderer" }, { "InteractiveCloth" });
        AddRules(required, { "SkinnedCloth" }, { "SkinnedMeshRenderer" });

        RuleMap& conflicting = rules.conflicting;
        AddRules(conflicting, { "MeshFilter", "MeshRenderer" }, { "SpriteRenderer" });
        // A conflict rule works in one direction, so each pair is entered from both sides. With
        // one side missing, the result would depend on which component was added first.
        AddRules(conflicting, { "SpriteRenderer" }, { "MeshFilter", "MeshRenderer" });
        AddRules(conflicting, { "Rigidbody", "Collider", "Joint", "ConstantForce" },
            { "Rigidbody2D", "Collider2D", "Joint2D" });
        AddRules(conflicting, { "Rigidbody2D", "Collider2D", "Joint2D" },
            { "Rigidbody", "Collider", "Joint", "ConstantForce" });

        // Unlike the rules above, this list is not spread to derived classes.
        // AllowsMultipleInstances looks for the exact id, so a derived class has to be named here
        // itself.
        for (const char* name : { "SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "SliderJoint2D",
                 "WheelJoint2D", "HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint", "SpringJoint",
                 "AudioSource", "OffMeshLink", "Skybox", "MonoBehaviour", "NetworkView", "BoxCollider",
                 "SphereCollider", "CapsuleCollider", "MeshCollider", "CircleCollider2D", "BoxCollider2D",
                 "EdgeCollider2D", "PolygonCollider2D" })
        {
            const int classID = Object::FindClassIDByName(name);
            if (classID != -1)
                InsertSorted(rules.multipleAllowed, classID);
        }
        return rules;
    }

    const ClassSet& Lookup(const RuleMap& map, int classID)
    {
        auto it = map.find(classID);
        // Reads s_Rules directly, so the tables must exist; callers make sure of that by passing a
        // map obtained from Rules().
        return it == map.end() ? s_Rules->empty : it->second;
    }

    // Offers a conflict set as a plain pointer and count. The memory still belongs to the rule
    // tables, so the receiver must not free it or keep it past their destruction.
    const int* ConflictListOf(int classID, int& count)
    {
        const ClassSet& set = ConflictingComponentsOf(classID);
        count = int(set.size());
        return set.data();
    }

    // The constructor of this static object installs the provider during static initialisation.
    // Only a function pointer is passed, so no class needs to be registered yet; the tables are
    // filled when the function is first called.
    struct ConflictProviderInstaller
    {
        ConflictProviderInstaller() { Nerra::GameObject::SetConflictListProvider(&ConflictListOf); }
    } s_ConflictProviderInstaller;

    // Callers that don't want the message pass null. A later error replaces an earlier one.
    void SetError(std::string* error, const std::string& text)
    {
        if (error != nullptr)
            *error = text;
    }

    // Never returns null, because the result is passed to %s in the messages.
    const char* ClassName(int classID)
    {
        const char* name = Object::ClassIDToName(classID);
        return name ? name : "";
    }

    bool HasComponentDerivedFrom(const Nerra::GameObject& gameObject, int classID)
    {
        for (const Nerra::GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
        {
            // The test runs from the component towards the asked class: a component of a derived
            // class satisfies a base class, but not the other way round.
            if (IsDerivedFrom(pair.classID, classID))
                return true;
        }
        return false;
    }

    // A rule may name an abstract base, and the planner cannot choose one of its derived classes
    // by itself. It then fails and lists the candidates, as in 'A' or 'B', for the user to add one
    // first. A class without a record passes here.
    bool RequiredClassIsConcrete(const Nerra::GameObject& gameObject, int classID, std::string* error)
    {
        const ClassRecord* record = Object::FindClassRecord(classID);
        if (record == nullptr || !record->isAbstract)
            return true;
        std::vector<int> derived;
        Object::FindAllDerivedClasses(classID, derived, true);
        std::string list;
        for (size_t i = 0; i < derived.size(); ++i)
        {
            if (i != 0)
                list += " or ";
            list += FormatString("'%s'", ClassName(derived[i]));
        }
        SetError(error, FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.",
            list.c_str(), gameObject.GetName()));
        return false;
    }

    // The managed class of a planned or existing component: its script class, or its engine class's.
    MonoClass* ManagedClassOfEngineClass(int classID)
    {
        const ScriptingHost* host = GetScriptingHost();
        // Without a scripting host there is no managed class. The null result simply fails to
        // match in IsClassOrSubclass.
        return host != nullptr ? host->classOfEngineClass(classID) : nullptr;
    }

    MonoClass* ManagedClassOfComponent(Nerra::Component& component, int)
    {
        return GetManagedClassOfComponent(component);
    }

    bool IsClassOrSubclass(MonoClass* klass, MonoClass* base)
    {
        // Null on either side means no match, so lookup results can be passed in without a test of
        // their own.
        return klass != nullptr && base != nullptr && GetScriptingHost()->isSubclassOf(klass, base);
    }

    // Finishes the plan for a script behaviour in three steps: the state of its script, the limit
    // to a single instance, then the classes it requires. It returns 1 with the behaviour appended
    // last, or 0 with the error set. PlanComponentAddition has already entered the behaviour in
    // the considered list.
    int PlanScriptBehaviour(Nerra::GameObject& gameObject, MonoClass* scriptClass,
        dynamic_array<PlannedComponent>& addList, dynamic_array<PlannedComponent>& considered, std::string* error)
    {
        const ScriptBehaviourHooks& hooks = s_ScriptHooks;
        MonoScript* script = scriptClass && hooks.findScriptForClass ? hooks.findScriptForClass(scriptClass) : nullptr;
        if (script != nullptr && hooks.getScriptType != nullptr)
        {
            const int type = hooks.getScriptType(script);
            const std::string name = hooks.getScriptName ? hooks.getScriptName(script) : std::string();
            const bool editor = hooks.isEditorScript && hooks.isEditorScript(script);
            const char* text = nullptr;
            // The order of the tests decides which message wins. An editor script of type -4
            // reports the editor folder and not the abstract class, while type -3 is reported even
            // for an editor script. Type 0 passes with or without the editor flag.
            if (type == -3)
                text = "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
            else if (type != 0 && editor)
                text = "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.";
            else if (type == -5)
                text = "Can't add script behaviour %s. The script can't be an interface!";
            else if (type == -4)
                text = "Can't add script behaviour %s. The script class can't be abstract!";
            else if (type == -1)
                text = "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
            else if (type == -6)
                text = "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
            else if (type != 0)
                text = "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
            // A text that is still null means that the script may be used.
            if (text != nullptr)
            {
                SetError(error, FormatString(text, name.c_str()));
                return 0;
            }
        }

        if (scriptClass != nullptr && hooks.getDisallowMultipleClass != nullptr)
        {
            if (MonoClass* single = hooks.getDisallowMultipleClass(scriptClass))
            {
                for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                {
                    const int classID = gameObject.GetComponentClassIDAtIndex(i);
                    Nerra::Component* component = gameObject.GetComponentPtrAtIndex(i);
                    if (component == nullptr || !IsDerivedFrom(classID, ClassID::MonoBehaviour))
                        continue;
                    // Compared with the class the hook returned, not with scriptClass. If that is
                    // a shared base class, two different scripts derived from it exclude each
                    // other as well.
                    if (IsClassOrSubclass(ManagedClassOfComponent(*component, classID), single))
                    {
                        SetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                            GetScriptingHost()->className(scriptClass), gameObject.GetName(),
                            GetScriptingHost()->className(single)));
                        return 0;
                    }
                }
            }
        }

        if (scriptClass != nullptr && hooks.getRequiredClasses != nullptr)
        {
            std::vector<MonoClass*> requiredClasses;
            hooks.getRequiredClasses(scriptClass, requiredClasses);
            for (MonoClass* required : requiredClasses)
            {
                if (required == nullptr)
                    continue;
                bool satisfied = false;
                // Planned components are looked at first. The behaviour being planned is among
                // them, so a class that requires itself, or two that require each other, do not
                // recurse without end.
                for (const PlannedComponent& entry : considered)
                {
                    // An entry planned from an engine rule has no script class, so the managed
                    // class of its engine class stands in for the comparison.
                    MonoClass* klass = entry.scriptClass ? entry.scriptClass : ManagedClassOfEngineClass(entry.classID);
                    if (IsClassOrSubclass(klass, required))
                        satisfied = true;
                }
                for (int i = 0; !satisfied && i < gameObject.GetComponentCount(); ++i)
                {
                    Nerra::Component* component = gameObject.GetComponentPtrAtIndex(i);
                    if (component != nullptr &&
                        IsClassOrSubclass(ManagedClassOfComponent(*component, gameObject.GetComponentClassIDAtIndex(i)), required))
                        satisfied = true;
                }
                if (satisfied)
                    continue;
                int requiredID = -1;
                MonoClass* requiredScript = nullptr;
                const char* ns = GetScriptingHost()->classNamespace(required);
                if (ns != nullptr && strcasecmp(ns, "NerraEngine") == 0)
                {
                    const int engineID = Object::FindClassIDByName(GetScriptingHost()->className(required));
                    // An engine class is used only if it is a component. Otherwise requiredID
                    // stays -1 and the class is tried as a script.
                    if (engineID != -1 && IsDerivedFrom(engineID, ClassID::Component))
                        requiredID = engineID;
                }
                if (requiredID == -1)
                {
                    // A behaviour class without a script asset gets one, as adding it by type does.
                    MonoScript* requiredAsset = hooks.findScriptForClass ? hooks.findScriptForClass(required) : nullptr;
                    if (requiredAsset == nullptr && hooks.createScriptForClass != nullptr)
                        requiredAsset = hooks.createScriptForClass(required);
                    // A class that is neither an engine component nor backed by a script asset is
                    // passed over, and the behaviour is still planned.
                    if (requiredAsset == nullptr)
                        continue;
                    requiredID = ClassID::MonoBehaviour;
                    requiredScript = required;
                }
                // The concrete test comes first because its message names the classes that could
                // be added instead. A failure in either call abandons the whole plan, so the
                // caller must not act on what addList holds by then.
                if (!RequiredClassIsConcrete(gameObject, requiredID, error) ||
                    !PlanComponentAddition(gameObject, requiredID, requiredScript, addList, considered, error))
                    return 0;
            }
        }

        // Appended after the loop, so that everything the behaviour requires is created before it.
        addList.push_back({ ClassID::MonoBehaviour, scriptClass });
        return 1;
    }
}

void SetScriptBehaviourHooks(const ScriptBehaviourHooks& hooks)
{
    s_ScriptHooks = hooks;
}

const ScriptBehaviourHooks& GetScriptBehaviourHooks()
{
    return s_ScriptHooks;
}

MonoClass* GetManagedClassOfComponent(Nerra::Component& component)
{
    // The class id of a behaviour only says that it is a script, so its real class has to come
    // from the hook. Other components are mapped by their class id.
    const int classID = component.GetClassID();
    if (IsDerivedFrom(classID, ClassID::MonoBehaviour))
        return s_ScriptHooks.getBehaviourClass ? s_ScriptHooks.getBehaviourClass(component) : nullptr;
    return ManagedClassOfEngineClass(classID);
}

const dynamic_array<int>& RequiredComponentsOf(int classID)
{
    return Lookup(Rules().required, classID);
}

const dynamic_array<int>& ConflictingComponentsOf(int classID)
{
    return Lookup(Rules().conflicting, classID);
}

bool AllowsMultipleInstances(int classID)
{
    return Contains(Rules().multipleAllowed, classID);
}

bool CanAddAnother(const Nerra::GameObject& gameObject, int classID)
{
    // The first test stops a second component of the same or a derived class, unless the class is
    // on the list that allows several. The conflict test applies in both cases.
    if (HasComponentDerivedFrom(gameObject, classID) && !AllowsMultipleInstances(classID))
        return false;
    return gameObject.FindConflictingComponent(classID) == nullptr;
}

// Works out what to add without changing the game object, calling itself for each requirement.
// addList receives the classes in creation order, requirements first; considered also holds those
// still in progress. For ConstantForce on an object with no components, considered becomes
// ConstantForce, Rigidbody, Transform, and addList becomes Transform, Rigidbody, ConstantForce.
// Returns 1 on success, or 0 with the error set.
int PlanComponentAddition(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    dynamic_array<PlannedComponent>& addList, dynamic_array<PlannedComponent>& considered, std::string* error)
{
    const char* name = ClassName(classID);
    if (!IsDerivedFrom(classID, ClassID::Component))
    {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
        return 0;
    }
    if (Nerra::Component* existing = gameObject.FindConflictingComponent(classID))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
            name, gameObject.GetName(), ClassName(existing->GetClassID())));
        return 0;
    }
    // The test above sees only attached components. This one compares with the classes planned so
    // far, so that two requirements of one request cannot exclude each other. In the outermost
    // call the list is still empty.
    const ClassSet& conflicts = ConflictingComponentsOf(classID);
    for (const PlannedComponent& entry : considered)
    {
        for (int conflict : conflicts)
        {
            if (IsDerivedFrom(entry.classID, conflict))
            {
                SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                    name, gameObject.GetName(), ClassName(conflict)));
                return 0;
            }
        }
    }
    if (!CanAddAnother(gameObject, classID))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because such a component is already added to the game object!",
            name, gameObject.GetName()));
        return 0;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & 8) != 0)
    {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
            name, gameObject.GetName()));
        return 0;
    }
    // Catches an abstract class that was asked for directly; abstract requirements are already
    // stopped by RequiredClassIsConcrete.
    const ClassRecord* record = Object::FindClassRecord(classID);
    if (record != nullptr && record->isAbstract)
    {
        SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
            name, name));
        return 0;
    }

    // Must come before the requirements are planned. Classes that require each other then find the
    // entry and stop, where otherwise the recursion would not end.
    considered.push_back({ classID, scriptClass });

    // Copied: planning a requirement may fill the tables' other entries, never this one.
    const ClassSet& required = RequiredComponentsOf(classID);
    for (int requiredID : required)
    {
        if (HasComponentDerivedFrom(gameObject, requiredID))
            continue;
        // A planned component of a derived class is enough, just as an attached one is.
        bool planned = false;
        for (const PlannedComponent& entry : considered)
            planned = planned || IsDerivedFrom(entry.classID, requiredID);
        if (planned)
            continue;
        if (!RequiredClassIsConcrete(gameObject, requiredID, error) ||
            !PlanComponentAddition(gameObject, requiredID, nullptr, addList, considered, error))
            return 0;
    }

    // An engine class is complete here. A behaviour still has to pass its script checks and is
    // appended by PlanScriptBehaviour.
    if (classID != ClassID::MonoBehaviour)
    {
        addList.push_back({ classID, scriptClass });
        return 1;
    }
    return PlanScriptBehaviour(gameObject, scriptClass, addList, considered, error);
}

Nerra::Component* AddComponentChecked(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    std::string* error)
{
    dynamic_array<PlannedComponent> addList(kMemTempAlloc);
    dynamic_array<PlannedComponent> considered(kMemTempAlloc);
    if (!PlanComponentAddition(gameObject, classID, scriptClass, addList, considered, error))
        return nullptr;
    // Every entry but the last is a requirement. If one cannot be made, the failure is logged and
    // the requested component is still tried; only the last entry reports through the caller's
    // error.
    for (size_t i = 0; i + 1 < addList.size(); ++i)
    {
        std::string requiredError;
        if (AddComponentUnchecked(gameObject, addList[i].classID, addList[i].scriptClass, &requiredError) == nullptr)
            ErrorStringObject(requiredError, gameObject.GetInstanceID());
    }
    // A successful plan ends with the requested component, so the list has at least one entry
    // here.
    const PlannedComponent& last = addList.back();
    return AddComponentUnchecked(gameObject, last.classID, last.scriptClass, error);
}

Nerra::Component* AddComponentUnchecked(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    std::string* error)
{
    MonoScript* script = scriptClass && s_ScriptHooks.findScriptForClass ? s_ScriptHooks.findScriptForClass(scriptClass)
                                                                        : nullptr;
    return ProduceAndAttachComponent(gameObject, classID, scriptClass, script, error);
}

Nerra::Component* ProduceAndAttachComponent(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    MonoScript* script, std::string* error)
{
    // The derivation test also makes the static_cast below valid, since Produce returns a plain
    // Object.
    Object* object = IsDerivedFrom(classID, ClassID::Component)
        ? Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault)
        : nullptr;
    if (object == nullptr)
    {
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.", ClassName(classID)));
        return nullptr;
    }
    Nerra::Component* component = static_cast<Nerra::Component*>(object);
    component->Reset();
    gameObject.AttachComponent(*component);
    if (IsDerivedFrom(classID, ClassID::MonoBehaviour))
    {
        // The id is taken now because the component may be gone after the setup hook. Afterwards
        // the pointer is only compared with the object found under that id, and it is used again
        // only if they match.
        const int instanceID = component->GetInstanceID();
        if (s_ScriptHooks.setupBehaviour != nullptr)
            s_ScriptHooks.setupBehaviour(*component, script, scriptClass);
        if (Object::FindLoadedObject(instanceID) != component)
            return nullptr;
    }
    component->Reset();
    component->ResetToContextDefaults();
    // Comes after the resets, so that waking sees the default values and the owner set by
    // AttachComponent.
    component->AwakeAfterLoad(4);
    return component;
}

Nerra::Component* AddComponentByName(Nerra::GameObject& gameObject, const char* name, std::string* error)
{
    // Gives strncmp and the messages below a string to read when the caller passes null.
    if (name == nullptr)
        name = "";
    // The prefix is 12 characters long, so "NerraEngine.Light" becomes "Light". The shortened name
    // is also used for the script lookup and in the errors.
    if (strncmp(name, "NerraEngine.", 12) == 0)
        name += 12;
    const int classID = Object::FindClassIDByName(name);
    // An engine component wins over a script of the same name. An engine class that is not a
    // component does not end the search, so a script with that name can still be found.
    if (classID != -1 && IsDerivedFrom(classID, ClassID::Component))
        return AddComponentChecked(gameObject, classID, nullptr, error);
    if (s_ScriptHooks.findScriptClassByName != nullptr)
    {
        if (MonoClass* scriptClass = s_ScriptHooks.findScriptClassByName(name))
            return AddComponentChecked(gameObject, ClassID::MonoBehaviour, scriptClass, error);
    }
    if (classID == -1)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

// The arguments must end with a null pointer, as it is the only thing that stops the loop. A name
// that fails is logged, and the names after it are still added.
void AddComponentsByName(Nerra::GameObject& gameObject, const char* firstName, ...)
{
    if (firstName == nullptr)
        return;
    va_list names;
    va_start(names, firstName);
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        std::string error;
        if (AddComponentByName(gameObject, name, &error) == nullptr)
            ErrorStringObject(error, gameObject.GetInstanceID());
    }
    va_end(names);
}
