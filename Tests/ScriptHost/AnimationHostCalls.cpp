/*
 * Gives managed test scripts native entry points into the animation runtime, so that a test can
 * build clips, legacy states and Animators, move them through time and read back the outcome.
 * Calls that take managed wrappers convert them first and give back null, 0 or nothing when a
 * conversion fails. On the legacy side PlayLegacy adds a state to the target's Animation
 * component, and the time and speed calls then find it again as the last in that list. On the
 * Animator side the sample fillers fill fresh assets, the controller is woken, and an Animator is
 * put on a new hierarchy. RegisterAnimationHostCalls publishes the table that ties these functions
 * to their managed names.
 */
#include "Tests/ScriptHost/HostCalls.h"

#include <mono/metadata/class.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"
#include "Tools/SampleHumanoid/SampleHumanoid.h"

namespace
{
    // The first argument names the conversion and the second is the native type, so these two
    // lines yield ManagedWrapperToAnimationClipOrRaise and ManagedWrapperToGameObjectOrRaise.
    // Callers still test the result for null, since the native code goes on running after a failed
    // conversion.
    NERRA_BINDING_CONVERSIONS(AnimationClip, AnimationClip)
    NERRA_BINDING_CONVERSIONS(GameObject, Nerra::GameObject)

    // Scripts cannot make event records: the host adds one to the clip as a loaded clip has it.
    void Animation_AddEvent(MonoObject* clipObject, float time, MonoString* functionName, MonoString* data,
        float floatParameter, int intParameter, MonoObject* objectParameter)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject);
        if (clip == nullptr)
            return;
        AnimationEvent event;
        event.time = time;
        // The event takes native text instead of the managed strings, which the garbage collector
        // may move or free once the call is over.
        event.functionName = ScriptingStringToCpp(functionName);
        event.data = ScriptingStringToCpp(data);
        event.floatParameter = floatParameter;
        event.intParameter = intParameter;
        // The event holds its object through a PPtr, and the conversion used is the one without
        // OrRaise, unlike the clip's above.
        event.objectReferenceParameter = PPtr<Object>(ManagedWrapperToObject(objectParameter));
        clip->AddEvent(event);
    }

    // As the animator fires the events of a clip it played from one time to another.
    void Animation_FireEvents(MonoObject* clipObject, float from, float to, MonoObject* target)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject);
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(target);
        // Both wrappers are converted before either is tested. FireAnimationEvents takes a
        // component and not a game object, so the component at index 0 stands for the target.
        if (clip != nullptr && gameObject != nullptr)
            clip->FireAnimationEvents(from, to, gameObject->GetComponentAtIndex(0));
    }

    void Animation_SetAnimationType(MonoObject* clipObject, int type)
    {
        if (AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject))
            clip->SetAnimationType(type);
    }

    // Works for whatever type has operator[], which lets quaternions (count 4) and vectors (count
    // 3) share it. The comma belongs to the format of each element but the first: 1, 2.5, 3
    // becomes "(1,2.5,3)". The caller must keep count within the size of the value, as nothing
    // here can check it.
    template<class T>
    std::string Values(const T& value, int count)
    {
        std::string text = "(";
        for (int i = 0; i < count; ++i)
            text += FormatString(i ? ",%g" : "%g", double(value[i]));
        return text + ")";
    }

    // One line per record: kind, path, then each key as time=value.
    MonoArray* Animation_Describe(MonoObject* clipObject)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject);
        if (clip == nullptr)
            return nullptr;
        // The order of the lines is fixed by kind: rotations, positions, scales, floats, then
        // events, each in the clip's own order. Tests that compare the text depend on that order.
        std::vector<std::string> lines;
        for (const QuaternionCurve& record : clip->GetRotationCurves())
        {
            // A record on "Body" with keys at 0 and 0.5 reads: rotation 'Body' 0=(0,0,0,1)
            // 0.5=(0,1,0,0). Numbers go through %g, so differences beyond six significant digits
            // do not show.
            std::string line = "rotation '" + record.path + "'";
            for (const auto& key : record.curve.GetKeys())
                line += FormatString(" %g=", double(key.time)) + Values(key.value, 4);
            lines.push_back(line);
        }
        // Position and scale curves have the same record type, so one lambda writes both and only
        // the label differs. It appends to `lines` by reference, so the order of the two calls
        // below is the order in the result.
        auto vectors = [&](const char* kind, const std::vector<Vector3Curve>& records) {
            for (const Vector3Curve& record : records)
            {
                std::string line = std::string(kind) + " '" + record.path + "'";
                for (const auto& key : record.curve.GetKeys())
                    line += FormatString(" %g=", double(key.time)) + Values(key.value, 3);
                lines.push_back(line);
            }
        };
        vectors("position", clip->GetPositionCurves());
        vectors("scale", clip->GetScaleCurves());
        for (const FloatCurve& record : clip->GetFloatCurves())
        {
            // The script appears as set or none instead of by its instance id, which keeps a
            // number that has meaning only inside this process out of the text.
            std::string line = FormatString("float '%s' %s class %d script %s", record.path.c_str(),
                record.attribute.c_str(), int(record.classID), record.script.instanceID != 0 ? "set" : "none");
            // Float keys are single numbers and have no parentheses: a key of value 3 at time 0.5
            // adds " 0.5=3".
            for (const auto& key : record.curve.GetKeys())
                line += FormatString(" %g=%g", double(key.time), double(key.value));
            lines.push_back(line);
        }
        for (const AnimationEvent& event : clip->GetEvents())
            lines.push_back(FormatString("event %g %s", double(event.time), event.functionName.c_str()));
        // A clip without records gives an empty array; null is kept for a wrapper that did not
        // convert.
        return CreateStringArray(lines);
    }

    // Legacy states on a game object's Animation component (added when missing); the last state added
    // is the one the calls below act on.
    AnimationState* LastLegacyState(MonoObject* target)
    {
        // A missing component and a component without states both give null, so the callers need a
        // single test. The component is only looked up here; PlayLegacy is what adds one.
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(target);
        if (gameObject == nullptr)
            return nullptr;
        Animation* animation = static_cast<Animation*>(gameObject->GetComponentDerived(ClassID::Animation));
        if (animation == nullptr || animation->GetStates().empty())
            return nullptr;
        // "Last" is the end of the component's state list at the time of the call, so it can
        // change whenever the list does. The list was tested for emptiness above because back() on
        // an empty one is undefined.
        return animation->GetStates().back();
    }

    double Animation_PlayLegacy(MonoObject* target, MonoObject* clipObject, int wrapMode)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(target);
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject);
        if (gameObject == nullptr || clip == nullptr)
            return 0.0;
        Animation* animation = static_cast<Animation*>(gameObject->GetComponentDerived(ClassID::Animation));
        // Repeated calls reuse the component, so several clips can be played side by side on one
        // target.
        if (animation == nullptr)
            animation = static_cast<Animation*>(AddComponentUnchecked(*gameObject, ClassID::Animation, nullptr, nullptr));
        // The state is named after the clip, and that is the name SetStateLayer looks it up by.
        AnimationState* state = animation->AddState(clip->GetName(), clip, wrapMode);
        // UpdateLegacy passes over disabled states, so the state is enabled here; the full weight
        // is set at once, with no fade for a test to wait out.
        state->SetEnabled(true);
        state->SetWeightImmediate(1.0f, false);
        // The caller gets the time the state was last updated, as a base for the absolute times
        // UpdateLegacy takes. With 10 returned, passing 10.5 as `now` asks for half a second of
        // progress.
        return state->GetLastUpdateTime();
    }

    // Every enabled state advances to now.
    void Animation_UpdateLegacy(MonoObject* target, double now)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(target);
        Animation* animation =
            gameObject != nullptr ? static_cast<Animation*>(gameObject->GetComponentDerived(ClassID::Animation)) : nullptr;
        if (animation == nullptr)
            return;
        // The list and its size are read again on each pass, so no iterator or reference into it
        // is held while a state updates with access to the component.
        for (size_t i = 0; i < animation->GetStates().size(); ++i)
        {
            AnimationState* state = animation->GetStates()[i];
            if (state->GetEnabled())
                state->UpdateAnimationState(now, *animation);
        }
    }

    // Without a state this does nothing and raises nothing more, so a test that forgot PlayLegacy
    // sees it only in what it reads back.
    void Animation_SetLegacyTime(MonoObject* target, double time)
    {
        if (AnimationState* state = LastLegacyState(target))
            state->SetTime(time);
    }

    void Animation_SetLegacySpeed(MonoObject* target, float speed)
    {
        if (AnimationState* state = LastLegacyState(target))
            state->SetSpeed(speed);
    }

    double Animation_GetLegacyTime(MonoObject* target)
    {
        // A result of 0 has two meanings: a state standing at time 0, or no state at all.
        AnimationState* state = LastLegacyState(target);
        return state != nullptr ? state->GetTime() : 0.0;
    }

    // Binds one script-field curve below root (the behaviour names the script) and writes the value
    // through it; the bound kind, 0 when nothing bound.
    int Animation_SetBoundScriptFloat(MonoObject* rootObject, MonoString* path, MonoObject* behaviourObject,
        MonoString* attribute, float value)
    {
        Nerra::GameObject* root = ManagedWrapperToGameObjectOrRaise(rootObject);
        MonoBehaviour* behaviour = ManagedWrapperTo<MonoBehaviour>(behaviourObject);
        // The binder is a singleton that may not exist yet, so it is tested along with the two
        // objects before anything is built.
        if (root == nullptr || behaviour == nullptr || AnimationBinder::Get() == nullptr)
            return 0;
        // The texts are named locals because the curve is given pointers from c_str(), which must
        // stay valid until the binding below is done.
        const std::string pathText = ScriptingStringToCpp(path);
        const std::string attributeText = ScriptingStringToCpp(attribute);
        MonoScript* script = behaviour->GetScript();
        // The hash is computed from the same path and attribute the curve carries. Change one
        // without the other and the curve would be filed under a key that does not belong to it.
        const CurveID curve(pathText.c_str(), ClassID::MonoBehaviour, attributeText.c_str(), script,
            CurveID::CalculateHash(pathText.c_str(), attributeText.c_str()));
        Transform* transform = static_cast<Transform*>(root->GetComponentDerived(ClassID::Transform));
        BoundLegacyCurve bound;
        // The path is resolved from the root's Transform, so it is relative to the root and does
        // not contain the root's name. `bound` is read only after BindCurve succeeded.
        if (transform == nullptr || !AnimationBinder::BindCurve(*AnimationBinder::Get(), curve, *transform, bound))
            return 0;
        // The value is written first and the target told afterwards, so whatever the target does
        // on the notice sees the new value.
        AnimationBinder::SetFloatValue(bound, value);
        AnimationBinder::NotifyTarget(bound);
        return bound.kind;
    }

    // The component's states as scripts cannot reach them: the layer of a state, and the update list
    // the component is in (0 none, 1 the frame's, 2 the fixed step's).
    NERRA_BINDING_CONVERSIONS(AnimationComponent, Animation)

    void Animation_SetStateLayer(MonoObject* animationObject, MonoString* name, int layer)
    {
        Animation* animation = ManagedWrapperToAnimationComponentOrRaise(animationObject);
        if (animation == nullptr)
            return;
        // A name that matches no state is ignored without an exception.
        if (AnimationState* state = animation->GetState(ScriptingStringToCpp(name)))
            state->SetLayer(layer);
    }

    int Animation_UpdateListOf(MonoObject* animationObject)
    {
        Animation* animation = ManagedWrapperToAnimationComponentOrRaise(animationObject);
        LegacyAnimationManager* manager = GetLegacyAnimationManagerPtr();
        // IsInUpdateList comes first because the 1 at the end is reached by elimination: without
        // this test a component in neither list would be reported as being in the frame's.
        if (animation == nullptr || manager == nullptr || !animation->IsInUpdateList())
            return 0;
        // The list is circular and its head is a sentinel: the walk starts after the head and ends
        // on returning to it, so an empty list runs no pass. Nodes are compared by address, since
        // the component's own node is what is linked in.
        for (ListElement* node = manager->GetPhysicsList().GetNext(); node != &manager->GetPhysicsList();
             node = node->GetNext())
            if (node == &animation->GetUpdateNode())
                return 2;
        return 1;
    }

    // As the camera's culling reports a renderer that came into view.
    void Animation_RendererBecameVisible(MonoObject* rendererObject)
    {
        if (Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(rendererObject))
            renderer->RendererBecameVisible();
    }

    // The walking character's assets, made once and kept for the process.
    struct WalkerAssets
    {
        // These are shared by every walker MakeWalker builds, so a change to one asset reaches all
        // of them. Tests that change assets use MakeOwnWalker.
        Avatar* avatar = nullptr;
        AnimatorController* controller = nullptr;
        AnimationClip* idle = nullptr;
        AnimationClip* walk = nullptr;
    };

    // The cast is unchecked and rests on T::kClassID being the class id of T itself. Reset runs
    // before the asset is handed out, so the fillers start from default values.
    template<class T>
    T* ProduceAsset()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return object;
    }

    // Builds the shared assets on the first call and returns the same set from then on. The
    // controller pointer doubles as the "already made" mark, so a caller gets all four assets or
    // none are made yet.
    const WalkerAssets& Walker()
    {
        static WalkerAssets assets;
        if (assets.controller != nullptr)
            return assets;
        assets.avatar = ProduceAsset<Avatar>();
        assets.controller = ProduceAsset<AnimatorController>();
        assets.idle = ProduceAsset<AnimationClip>();
        assets.walk = ProduceAsset<AnimationClip>();
        SampleAnimators::FillGenericAvatar(*assets.avatar);
        SampleAnimators::FillWalkController(*assets.controller);
        SampleAnimators::FillWalkClips(*assets.idle, *assets.walk);
        // The clips go in as Idle, then Walk, the order ControllerClips reports. The list must be
        // set before the controller is woken on the next line, so that the wake-up finds it
        // filled.
        assets.controller->GetAnimationClips() = {PPtr<AnimationClip>(assets.idle), PPtr<AnimationClip>(assets.walk)};
        assets.controller->AwakeAfterLoad(0);
        return assets;
    }

    // A null parent makes a root. Otherwise only the transform is linked, since the hierarchy
    // lives in transforms and not in game objects.
    Nerra::GameObject* MakeChild(const char* objectName, Nerra::GameObject* parent)
    {
        Nerra::GameObject* gameObject = CreateGameObjectForScript(objectName);
        if (parent != nullptr)
            gameObject->GetTransformPtr()->SetParent(parent->GetTransformPtr());
        return gameObject;
    }

    // The generic avatar's hierarchy below a new root.
    Nerra::GameObject* MakeGenericHierarchy(const std::string& name)
    {
        Nerra::GameObject* root = MakeChild(name.c_str(), nullptr);
        // Names and nesting are part of the contract with the avatar and the clips, which address
        // bones by path. SwitchHeadOffInIdle, for one, hashes "Body/Arm" and "Body/Head", so
        // renaming a node here would leave those bindings without a target.
        Nerra::GameObject* body = MakeChild("Body", root);
        Nerra::GameObject* arm = MakeChild("Arm", body);
        MakeChild("Hand", arm);
        MakeChild("Head", body);
        return root;
    }

    // The sample humanoid's bones below a new root, one game object per node path.
    Nerra::GameObject* MakeHumanoidHierarchy(const std::string& name)
    {
        Nerra::GameObject* root = MakeChild(name.c_str(), nullptr);
        // The root is filed under the empty path, so top-level bones find their parent the same
        // way as the others. The loop starts at 1 because the root already exists.
        std::map<std::string, Nerra::GameObject*> made = {{"", root}};
        for (int node = 1; node < SampleHumanoid::kNodeCount; ++node)
        {
            // The path is cut at its last slash: "A/B/C" gives parent "A/B" and leaf "C", while a
            // plain "A" gives the empty parent, meaning the root.
            const std::string path = SampleHumanoid::NodePath(node);
            const size_t slash = path.rfind('/');
            const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
            const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
            // Nodes must be numbered with parents before children: at() throws std::out_of_range
            // when the parent's path has not been made yet.
            made[path] = MakeChild(leaf.c_str(), made.at(parent));
        }
        return root;
    }

    // The avatar and controller are set before the component is woken, so the wake-up sees both.
    // Returns the root it was given so that calls can be nested.
    Nerra::GameObject* AddAnimator(Nerra::GameObject* root, Avatar* avatar, AnimatorController* controller)
    {
        Animator* animator = static_cast<Animator*>(AddComponentUnchecked(*root, ClassID::Animator, nullptr, nullptr));
        animator->SetAvatar(avatar);
        animator->SetController(controller);
        animator->AwakeAfterLoad(0);
        return root;
    }

    // A root with the generic avatar's hierarchy and an Animator playing the walk controller.
    MonoObject* Animation_MakeWalker(MonoString* name)
    {
        const WalkerAssets& assets = Walker();
        return GetOrCreateManagedWrapper(
            AddAnimator(MakeGenericHierarchy(ScriptingStringToCpp(name)), assets.avatar, assets.controller));
    }

    // The walk's Idle (the arm from x 0 to 2 over a second), with "Body/Head" active until the half
    // and inactive from there.
    void SwitchHeadOffInIdle(AnimationClip& idle)
    {
        GenericBinding arm;
        // Bindings hold the CRC32 of the path and not its text, so the string must match the
        // hierarchy exactly, case included.
        arm.path = ComputeCRC32("Body/Arm");
        arm.attribute = 1;
        arm.classID = ClassID::Transform;
        GenericBinding head;
        head.path = ComputeCRC32("Body/Head");
        // The active flag belongs to the game object and not to its transform, hence the other
        // class id below, and it is found by the hash of its field name.
        head.attribute = ComputeCRC32("m_IsActive");
        head.classID = ClassID::GameObject;
        SampleClips::ClipCurves curves;
        // At 2 samples a second the three frames below lie at 0, 0.5 and 1 second.
        curves.dense.sampleRate = 2.0f;
        curves.dense.curveCount = 4;
        // Each row of four is one frame: x, y, z of the arm, then the head's flag. The frames read
        // (0, 1, 0.2) on, (1, 1, 0.2) off, (2, 1, 0.2) off, so x grows by 1 each half second and
        // the flag drops at 0.5.
        curves.dense.samples = {0.0f, 1.0f, 0.2f, 1.0f, 1.0f, 1.0f, 0.2f, 0.0f, 2.0f, 1.0f, 0.2f, 0.0f};
        // The order of the bindings must follow the columns: the arm takes the first three and the
        // head the fourth.
        curves.bindings = {arm, head};
        SampleClips::BuildClipBlob(idle, curves);
    }

    // A walker with assets of its own, which a test may change: kind 0 as MakeWalker, 1 with its Idle
    // state played backwards, 2 over the sample humanoid's avatar and bones, 3 as 2 with layer 1
    // left out of the IK pass, 4 as 0 with an Idle that also switches "Body/Head" off from its half.
    MonoObject* Animation_MakeOwnWalker(MonoString* name, int kind)
    {
        // The kind is tested before anything is produced, so a refused call leaves no assets or
        // game objects behind.
        if (kind < 0 || kind > 4)
        {
            RaiseArgumentException("no walker of kind %d", kind);
            return nullptr;
        }
        // New assets on each call, where Walker() hands out one shared set; edits below therefore
        // stay with this walker.
        Avatar* avatar = ProduceAsset<Avatar>();
        AnimatorController* controller = ProduceAsset<AnimatorController>();
        AnimationClip* idle = ProduceAsset<AnimationClip>();
        AnimationClip* walk = ProduceAsset<AnimationClip>();
        const bool humanoid = kind == 2 || kind == 3;
        if (humanoid)
            SampleAnimators::FillHumanoidAvatar(*avatar);
        else
            SampleAnimators::FillGenericAvatar(*avatar);
        SampleAnimators::FillWalkController(*controller);
        SampleAnimators::FillWalkClips(*idle, *walk);
        // Comes after FillWalkClips, as it replaces the Idle content which that call has just
        // written. Walk stays as it was.
        if (kind == 4)
            SwitchHeadOffInIdle(*idle);
        // The constant is edited in place, and before AwakeAfterLoad, so the controller wakes with
        // the changed speed or IK flag already there.
        kintra::animation::ControllerConstant* constant = controller->GetControllerConstant();
        if (kind == 1)
            constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_Speed = -1.0f;
        if (kind == 3)
            constant->m_LayerArray[1]->m_IKPass = false;
        controller->GetAnimationClips() = {PPtr<AnimationClip>(idle), PPtr<AnimationClip>(walk)};
        controller->AwakeAfterLoad(0);
        const std::string rootName = ScriptingStringToCpp(name);
        // The hierarchy has to match the avatar chosen above, so the same flag picks both.
        Nerra::GameObject* root = humanoid ? MakeHumanoidHierarchy(rootName) : MakeGenericHierarchy(rootName);
        return GetOrCreateManagedWrapper(AddAnimator(root, avatar, controller));
    }

    // The clips of the Animator's controller, in its clip list's order.
    MonoArray* Animation_ControllerClips(MonoObject* animatorObject)
    {
        Animator* animator = ManagedWrapperToOrRaise<Animator>(animatorObject);
        if (animator == nullptr)
            return nullptr;
        std::vector<Object*> clips;
        // Entries that resolve to no clip are dropped, so the result can be shorter than the
        // controller's list and later positions move up: a list of A, missing, B comes back as A,
        // B.
        if (RuntimeAnimatorController* controller = animator->GetControllerReference())
            for (const PPtr<AnimationClip>& clip : controller->GetControllerClips())
                if (AnimationClip* resolved = clip)
                    clips.push_back(resolved);
        return CreateEngineObjectArray(clips, ClassID::AnimationClip);
    }

    // The avatar transform the evaluation starts from: position x, y, z, rotation x, y, z, w; empty
    // while unbound.
    MonoArray* Animation_AvatarX(MonoObject* animatorObject)
    {
        Animator* animator = ManagedWrapperToOrRaise<Animator>(animatorObject);
        if (animator == nullptr)
            return nullptr;
        // The avatar memory exists only while the Animator is bound. That case gives an empty
        // array, which a test can tell from the null of a failed conversion.
        const kintra::AvatarMemory* memory = animator->GetRuntime().m_AvatarMemory;
        if (memory == nullptr)
            return CreateScriptingArray(mono_get_single_class(), 0);
        const kintra::xform& x = memory->m_AvatarX;
        // The order of this list is what the managed side indexes by: 0 to 2 position, 3 to 6
        // rotation with w last.
        const float fields[] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
        MonoArray* array = CreateScriptingArray(mono_get_single_class(), int(std::size(fields)));
        for (size_t i = 0; i < std::size(fields); ++i)
            GetScriptingArrayElement<float>(array, int(i)) = fields[i];
        return array;
    }

    // The modes as stored data sets them, then the wake-up that follows a load.
    void Animation_WakeWithModes(MonoObject* animatorObject, int cullingMode, int updateMode)
    {
        if (Animator* animator = ManagedWrapperToOrRaise<Animator>(animatorObject))
        {
            // Both modes go in before the wake-up, so that it runs with them as it would with
            // values read from storage.
            animator->SetCullingMode(cullingMode);
            animator->SetUpdateMode(updateMode);
            animator->AwakeAfterLoad(0);
        }
    }

    // The manager list the Animator is in: 0 none, 1 the frame's, 2 the fixed step's.
    int Animation_AnimatorListOf(MonoObject* animatorObject)
    {
        Animator* animator = ManagedWrapperToOrRaise<Animator>(animatorObject);
        const AnimatorManager* manager = GetAnimatorManager();
        if (animator == nullptr || manager == nullptr)
            return 0;
        // An Animator counts as listed only when the slot its index names holds that same
        // Animator; a leftover index is not enough. The negative test must precede the cast, which
        // would turn -1 into a huge number. Index 3 in a list of three is refused by the size
        // test.
        const auto listed = [animator](const dynamic_array<Animator*>& list, int index) {
            return index >= 0 && size_t(index) < list.size() && list[size_t(index)] == animator;
        };
        // Each list has an index field of its own on the Animator, so the list and the field must
        // be paired as here.
        if (listed(manager->GetAnimators(), animator->m_ManagerIndex))
            return 1;
        if (listed(manager->GetPhysicsAnimators(), animator->m_PhysicsManagerIndex))
            return 2;
        return 0;
    }

    // "Idle" or "Walk".
    MonoObject* Animation_WalkerClip(MonoString* name)
    {
        // Any name other than "Walk" gives Idle, a misspelt one included. The call builds the
        // shared assets when no walker has been made yet.
        const WalkerAssets& assets = Walker();
        return GetOrCreateManagedWrapper(ScriptingStringToCpp(name) == "Walk" ? assets.walk : assets.idle);
    }

    // The layer's goto-state request: state id, normalized time; and whether its machine has one pending.
    MonoArray* Animation_GotoRequest(MonoObject* animatorObject, int layer)
    {
        Animator* animator = ManagedWrapperToOrRaise<Animator>(animatorObject);
        if (animator == nullptr)
            return nullptr;
        const AnimatorRuntime& runtime = animator->GetRuntime();
        std::vector<std::string> fields;
        // Without the avatar's input or its request array the result is an empty array, not null.
        if (runtime.m_AvatarInput != nullptr && runtime.m_AvatarInput->m_GotoStateRequests != nullptr)
        {
            const kintra::GotoStateRequest& request = runtime.m_AvatarInput->m_GotoStateRequests[layer];
            // The id is printed as a signed 32-bit number, so one with its top bit set reads as
            // negative, just as a managed int holding the same bits would.
            fields.push_back(FormatString("%d", int32_t(request.m_StateID)));
            fields.push_back(FormatString("%g", double(request.m_NormalizedTime)));
        }
        return CreateStringArray(fields);
    }

    // Each string is the full managed name of a method and must match its declaration in the test
    // assembly. The parameter types must agree too, as Mono calls the function through the managed
    // signature: a double on one side and a float on the other would pass garbage.
    const InternalCallEntry kAnimationCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::AddEvent", Animation_AddEvent),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::FireEvents", Animation_FireEvents),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetAnimationType", Animation_SetAnimationType),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::Describe", Animation_Describe),

        // Legacy states
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::PlayLegacy", Animation_PlayLegacy),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::UpdateLegacy", Animation_UpdateLegacy),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetLegacyTime", Animation_SetLegacyTime),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetLegacySpeed", Animation_SetLegacySpeed),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::GetLegacyTime", Animation_GetLegacyTime),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetBoundScriptFloat", Animation_SetBoundScriptFloat),

        // Legacy Animation components
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetStateLayer", Animation_SetStateLayer),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::UpdateListOf", Animation_UpdateListOf),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::RendererBecameVisible", Animation_RendererBecameVisible),

        // Animators
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::MakeWalker", Animation_MakeWalker),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::WalkerClip", Animation_WalkerClip),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::GotoRequest", Animation_GotoRequest),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::MakeOwnWalker", Animation_MakeOwnWalker),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::ControllerClips", Animation_ControllerClips),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::AvatarX", Animation_AvatarX),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::WakeWithModes", Animation_WakeWithModes),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::AnimatorListOf", Animation_AnimatorListOf),
    };
    NERRA_INTERNAL_CALL_TABLE(kAnimationTable, kAnimationCalls);
}

// Has to run before a script first calls one of these methods, since the table is what links their
// names to native code.
void RegisterAnimationHostCalls()
{
    RegisterInternalCallTable(kAnimationTable);
}
