using System;
using System.Collections.Generic;
using NerraEngine;

// An idle-move candidate: an animation type and its weight (in a character's list, the running sum of the
// weights up to and including this entry).
public class WeightedMove
{
    public int Id;
    public int Weight;

    public WeightedMove(int id, int weight)
    {
        Id = id;
        Weight = weight;
    }
}

// The fighter on stage, on the root of a character model; spawned from the characters pool, which resets it
// when it comes back.
public class Character : MonoBehaviour
{
    public const string MissingClipLog = "Character: no animation state \"";
    public const string MissingClipLogEnd = "\" on the fighter";
    // Effect made under the character at wake-up; its sparkle shows newly equipped gear.
    public GameObject EquipEffectPrefab;
    public List<WeightedMove> Moves;
    // The model's gear item objects of slots 0 to 2, one per model number; set in the prefab.
    public GearItemVisual[] GearSlot0Items;
    public GearItemVisual[] GearSlot1Items;
    public GearItemVisual[] GearSlot2Items;
    public Transform CachedTransform;
    public GameObject CachedGameObject;
    public Collider CachedCollider;
    public Animation CachedAnimation;
    // The per-frame updaters of the plays still running (ended ones until their state has faded out).
    public Action FrameUpdaters;
    // The plays' playbacks, begun again once they no longer run; the idle moves' copies by move id; and the
    // latest combinations of the updaters with a play's updater.
    const int MaxPlaysKept = 4;
    readonly List<AnimPlayback> playbacks = new List<AnimPlayback>(MaxPlaysKept);
    readonly Dictionary<int, List<Anim>> idleCopies = new Dictionary<int, List<Anim>>();
    readonly Action[] keptUpdatersBefore = new Action[4];
    readonly Action[] keptUpdatersAdded = new Action[4];
    readonly Action[] keptUpdaterSums = new Action[4];
    int nextKeptUpdaterSum;
    public AnimationState CurrentState;
    // The model's body transforms, set in the prefab (declared in the order of indexes 0, 1, 6, 2, 3, 4, 5, 7).
    public Transform BodyTransform0;
    public Transform BodyTransform1;
    public Transform BodyTransform6;
    public Transform BodyTransform2;
    public Transform BodyTransform3;
    public Transform BodyTransform4;
    public Transform BodyTransform5;
    public Transform BodyTransform7;
    // Camera and effect anchors that follow the side the character faces.
    public Transform[] Anchors;
    // Two extra objects of the model, switched together; the second always lives on AttachmentLayer.
    public GameObject AttachmentA;
    public GameObject AttachmentB;
    public const int AttachmentLayer = 11;
    // Stops the animation being played; run and cleared by a reset.
    public Action PendingCallback;
    public GearSparkle EquipEffect;
    // Set by the battle replay.
    public Action<float> ValueChanged;
    public Action<CharacterRoundLogic.MoveShowOff> ShowOffShown;
    public Action<Character, Character, CharacterRoundLogic.SuperMoveShowOff> SuperMoveShown;
    // With every animation a play starts.
    public Action<IAnim> AnimationStarted;
    public CharacterInformation Information;
    public Dictionary<Component, Component> ComponentCache = new Dictionary<Component, Component>();
    // The renderers that show the body material.
    public List<Renderer> BodyRenderers = new List<Renderer>();
    public int ResetMarker;
    // The extra moves GetRandomExtraMove picks from.
    public Animations.Type[] ExtraMoveTypes = { Animations.Type.Guard, Animations.Type.VictoryFirst,
        Animations.Type.VictorySecond, Animations.Type.LoopFirst, Animations.Type.LoopSecond };
    public Material BodyMaterial;
    public CharacterData Definition;
    // When set at a reset, the character's layers go back to 0.
    public int LayerOverride;
    // The blend-out of the previous play, in seconds, for the next play's cross-fade.
    public float CrossFadeSeconds;
    // 0 the body's own material, 1 a highlight copy of it.
    public int MaterialMode;
    const float LevelScaleStep = 0.001020408f;
    // The mode-1 body copy on show, destroyed when replaced.
    Material highlightCopy;
    // The bone offsets handed out, by bone.
    readonly Dictionary<Transform, BoneOffset> boneOffsets = new Dictionary<Transform, BoneOffset>();

    // Made once for the whole process: the start of every chain, a spare, and the end check of mode 3.
    static Func<bool> alwaysTrueFirst;
    static Func<bool> alwaysTrueSecond;
    static Func<bool> alwaysTrueThird;

    // An attack of each character type, by a draw of 0 to 3 (the last row for any other type).
    static readonly int[][] AttackTable =
    {
        new[] { 7, 8, 10, 11 },
        new[] { 7, 8, 9, 10 },
        new[] { 7, 8, 10, 7 },
        new[] { 7, 9, 11, 12 },
        new[] { 7, 9, 10, 11 },
        new[] { 8, 9, 10, 11 },
    };

    // From the characters pool, under the parent, gear hidden and the default skin shown, on the layer.
    public static Character Create(CharacterData data, Transform parent, int layer)
    {
        Character character = PoolRegistry.CharacterPool.Spawn(data.PrefabName, parent != null ? parent.gameObject : null);
        character.Definition = data;
        character.InitGear();
        character.SetLayers(layer);
        character.SetContactShadowShown(true);
        return character;
    }

    public static Character CreateForOwner(CharacterInformation information, Transform parent, int layer)
    {
        Character character = Create(information.characterData, parent, layer);
        character.SetInformation(information);
        return character;
    }

    void Awake()
    {
        Rigidbody body = GetComponent<Rigidbody>();
        if (body != null)
        {
            body.isKinematic = true;
            body.useGravity = false;
        }
        CachedGameObject = gameObject;
        CachedTransform = transform;
        CachedCollider = GetComponent<Collider>();
        CachedAnimation = GetComponent<Animation>();
        if (CachedAnimation != null)
            CachedAnimation.Play(Animations.Type.Idle.ToString());
        if (EquipEffectPrefab != null)
            EquipEffect = UITools.AddChild(gameObject, EquipEffectPrefab).GetComponent<GearSparkle>();
        ResetState();
    }

    void Update()
    {
        if (FrameUpdaters != null)
            FrameUpdaters();
    }

    public CharacterInformation GetInformation()
    {
        return Information;
    }

    public CharacterData GetData()
    {
        return Definition;
    }

    public void SetData(CharacterData data)
    {
        Definition = data;
    }

    // Body transforms 0 to 7; 8 and every other index the character's own transform.
    public Transform GetBodyTransform(int index)
    {
        switch (index)
        {
        case 0: return BodyTransform0;
        case 1: return BodyTransform1;
        case 2: return BodyTransform2;
        case 3: return BodyTransform3;
        case 4: return BodyTransform4;
        case 5: return BodyTransform5;
        case 6: return BodyTransform6;
        case 7: return BodyTransform7;
        default: return transform;
        }
    }

    // Stops the animation being played (its Finish and Stop(true)), when one is.
    public void InvokePendingCallback()
    {
        if (PendingCallback != null)
            PendingCallback();
    }

    // Starts the animation's clip by a queued cross-fade (the previous play's blend-out, at most the clip's
    // length) and installs its per-frame updater. A clip the fighter lacks raises and changes nothing.
    // The play is begun on the playback of an earlier play that no longer runs, or on a new one.
    public void PlayAnim(IAnim animation)
    {
        Anim anim = (Anim)animation;
        if (AnimationStarted != null)
            AnimationStarted(animation);
        AnimationState named = CachedAnimation != null ? CachedAnimation[anim.Name] : null;
        if (named == null)
            throw new Exception(MissingClipLog + anim.Name + MissingClipLogEnd);
        if (PendingCallback != null)
            PendingCallback();
        float fade = Mathf.Min(CrossFadeSeconds, named.length);
        AnimationState state = CachedAnimation.CrossFadeQueued(anim.Name, fade, AnimationQueueOption.PlayNow, AnimationPlayOption.StopSameLayer);
        CurrentState = state;
        if (alwaysTrueFirst == null)
        {
            alwaysTrueFirst = () => true;
            alwaysTrueSecond = () => true;
            alwaysTrueThird = () => true;
        }
        AnimPlayback playback = null;
        for (int i = 0; i < playbacks.Count && playback == null; ++i)
        {
            if (!playbacks[i].Running)
                playback = playbacks[i];
        }
        if (playback != null)
        {
            playback.Begin(this, anim, state, alwaysTrueFirst, alwaysTrueThird);
        }
        else
        {
            playback = new AnimPlayback(this, anim, state, alwaysTrueFirst, alwaysTrueThird);
            if (playbacks.Count < MaxPlaysKept)
                playbacks.Add(playback);
        }
        AddFrameUpdater(playback.Updater);
        PendingCallback = playback.StopAction;
    }

    // The updaters with one more: a combination made before is taken again (delegates are immutable, so
    // it is the same chain).
    void AddFrameUpdater(Action updater)
    {
        for (int i = 0; i < keptUpdaterSums.Length; ++i)
        {
            if (keptUpdaterSums[i] != null && ReferenceEquals(keptUpdatersBefore[i], FrameUpdaters)
                && ReferenceEquals(keptUpdatersAdded[i], updater))
            {
                FrameUpdaters = keptUpdaterSums[i];
                return;
            }
        }
        Action sum = FrameUpdaters + updater;
        int slot = nextKeptUpdaterSum;
        nextKeptUpdaterSum = (slot + 1) % keptUpdaterSums.Length;
        keptUpdatersBefore[slot] = FrameUpdaters;
        keptUpdatersAdded[slot] = updater;
        keptUpdaterSums[slot] = sum;
        FrameUpdaters = sum;
    }

    // An idle move: the table's animation copied again into an earlier play's copy of the same move that no
    // running play holds, copied anew when every one is held. A move with timed or every-frame events is
    // always copied anew (its events outlive the play).
    void PlayIdleMove(int id)
    {
        Anim template = Animations.Get((int)Definition.Type, (Animations.Type)id) as Anim;
        if (template == null || template.Events.Count > 0 || template.EveryFrameEvents.Count > 0)
        {
            PlayAnim(GetAnimationForId(id));
            return;
        }
        List<Anim> copies;
        if (!idleCopies.TryGetValue(id, out copies))
        {
            copies = new List<Anim>(2);
            idleCopies.Add(id, copies);
        }
        for (int i = 0; i < copies.Count; ++i)
        {
            if (IsPlaying(copies[i]))
                continue;
            copies[i].RemakeAsCopyOf(template);
            PlayAnim(copies[i]);
            return;
        }
        Anim made = (Anim)template.Clone();
        if (copies.Count < MaxPlaysKept)
            copies.Add(made);
        PlayAnim(made);
    }

    bool IsPlaying(Anim copy)
    {
        for (int i = 0; i < playbacks.Count; ++i)
        {
            if (playbacks[i].Running && ReferenceEquals(playbacks[i].Animation, copy))
                return true;
        }
        return false;
    }

    // One of the idle moves by weight, unless an animation is playing. The draw reseeds the engine's generator
    // with the whole seconds of real time, so calls within one second draw the same move.
    public void PlayRandomWeightedMove()
    {
        if (PendingCallback != null || Moves == null || Moves.Count == 0)
            return;
        NerraEngine.Random.seed = (int)Time.realtimeSinceStartup;
        int draw = NerraEngine.Random.Range(0, Moves[Moves.Count - 1].Weight);
        foreach (WeightedMove move in Moves)
        {
            if (move.Weight > draw)
            {
                PlayIdleMove(move.Id);
                return;
            }
        }
    }

    // A fresh copy of the table's animation of this character's type.
    public IAnim GetAnimationForId(int type)
    {
        return Animations.GetCopy((int)Definition.Type, (Animations.Type)type);
    }

    public IAnim GetRandomExtraMove()
    {
        return GetAnimationForId((int)ExtraMoveTypes[NerraEngine.Random.Range(0, 5)]);
    }

    public IAnim GetRandomAttack(out int type)
    {
        int draw = NerraEngine.Random.Range(0, 4);
        int row = (int)Definition.Type;
        type = AttackTable[row >= 1 && row <= 5 ? row - 1 : 5][draw];
        return GetAnimationForId(type);
    }

    // Back to the state of a fresh character: the one idle move (type 1), no callbacks, no owner (scale 1),
    // no play, the menus' input handlers cleared, the body's own material.
    public void ResetState()
    {
        Moves = new List<WeightedMove> { new WeightedMove(1, 90) };
        if (LayerOverride != 0)
            SetLayers(0);
        AnimationStarted = null;
        SetInformation(null);
        if (PendingCallback != null)
            PendingCallback();
        PendingCallback = null;
        SetAttachmentsActive(true);
        CrossFadeSeconds = 0.0f;
        FrameUpdaters = null;
        // No play is updated any more.
        for (int i = 0; i < playbacks.Count; ++i)
            playbacks[i].Running = false;
        ResetMarker = 0;
        UIInputHooks hooks = UIInputHooks.FindOrAdd(gameObject);
        hooks.onSignal1 = null;
        hooks.onSignal2 = null;
        SetMaterialMode(0);
    }

    // The anchor, its local x mirrored when needed so that it has the sign of the side the character faces.
    public Transform MirrorToFacing(int index)
    {
        Transform anchor = Anchors[index];
        float forwardX = transform.forward.x;
        Vector3 local = anchor.localPosition;
        if ((forwardX < 0.0f && local.x > 0.0f) || (forwardX >= 0.0f && local.x < 0.0f))
            anchor.localPosition = new Vector3(-local.x, local.y, local.z);
        return anchor;
    }

    public Transform GetFacingAnchor(int index, out bool facesNegativeX)
    {
        Transform anchor = MirrorToFacing(index);
        facesNegativeX = transform.forward.x < 0.0f;
        return anchor;
    }

    // The contact shadow on the ground under the fighter (a fighter made anew shows it).
    public void SetContactShadowShown(bool shown)
    {
        BlobShadow shadow = GetComponentInChildren<BlobShadow>();
        if (shadow != null)
            shadow.Hidden = !shown;
    }

    // The whole model on the layer, then the second attachment back on its own, and the shadow shapes back on
    // the shadow layer, the only one the shadow camera draws.
    public void SetLayers(int layer)
    {
        GameUtils.SetLayerRecursively(gameObject, layer);
        if (AttachmentB != null)
            GameUtils.SetLayerRecursively(AttachmentB, AttachmentLayer);
        BlobShadowCaster[] casters = GetComponentsInChildren<BlobShadowCaster>(true);
        if (casters.Length == 0)
            return;
        int shadowLayer = LayerMask.NameToLayer(RTShadows.LayerName);
        for (int i = 0; i < casters.Length; ++i)
        {
            if (shadowLayer >= 0)
                casters[i].gameObject.layer = shadowLayer;
        }
    }

    public void SetAttachmentsActive(bool active)
    {
        if (AttachmentA != null)
            AttachmentA.SetActive(active);
        if (AttachmentB != null)
            AttachmentB.SetActive(active);
    }

    // The key's drift behaviour: one on it is answered as it is; otherwise one is added to the key's object (our
    // choice where none exists) and kept for the key.
    public Component GetCachedComponent(Component key)
    {
        Component cached;
        if (ComponentCache.TryGetValue(key, out cached) && cached != null)
            return cached;
        TransformDrift own = key.GetComponent<TransformDrift>();
        if (own != null)
            return own;
        TransformDrift added = key.gameObject.AddComponent<TransformDrift>();
        ComponentCache[key] = added;
        return added;
    }

    // The bone's offset component, added when it has none; the same one on every later call.
    public BoneOffset GetOrAddBoneOffset(Transform bone)
    {
        return BoneOffset.GetOrAdd(boneOffsets, bone);
    }

    // The owner's state; the fighter grows with the owner's level (1.0 at level 1, 1.1 at level 99), 1.0 without one.
    public void SetInformation(CharacterInformation information)
    {
        Information = information;
        float scale = 1.0f;
        if (information != null && information.levelEntry != null)
        {
            float level = information.levelEntry.Level;
            scale = (float)(1.0 + ((double)level - 1.0) * (double)LevelScaleStep);
        }
        if (information != null)
            ShowAllEquippedGear(information, new GearType[0]);
        transform.localScale = new Vector3(scale, scale, scale);
    }

    // Every gear item hidden, the character's default skin on the body.
    public void InitGear()
    {
        foreach (GearItemVisual[] items in GearSlots())
            HideAll(items);
        SetBodyMaterial(DefaultSkin(Definition));
    }

    // The owner's four slots; the equip effect plays only on the listed slots.
    public void ShowAllEquippedGear(CharacterInformation information, GearType[] effectSlots)
    {
        if (information == null)
            return;
        Gear[] worn = { information.GetGearSlot0(), information.GetGearSlot1(), information.GetGearSlot2() };
        GearItemVisual[][] slots = GearSlots();
        for (int k = 0; k < 3; ++k)
        {
            if (worn[k] == null)
                HideAll(slots[k]);
            else
                ShowItem(slots[k], ModelNumberOf(worn[k]), effectSlots != null && System.Array.IndexOf(effectSlots, (GearType)k) >= 0);
        }
        Gear skin = information.GetGearSlot3();
        SetBodyMaterial(skin != null && skin.Data != null ? skin.Data.Material : DefaultSkin(information.characterData));
    }

    public void ShowEquippedGear(Gear gear, bool withEffect)
    {
        if (gear == null || gear.Data == null || gear.Data.Offer == null)
            return;
        int slot = (int)gear.Data.Offer.Slot;
        if (slot >= 0 && slot <= 2)
            ShowItem(GearSlots()[slot], gear.Data.Offer.ModelNumber, withEffect);
        else if (slot == 3)
            SetBodyMaterial(gear.Data.Material);
    }

    // The body renderers show the material, or in mode 1 a new highlight copy of it (the copy it replaces is
    // destroyed); the items follow the mode. A missing material changes nothing.
    public void SetBodyMaterial(Material material)
    {
        if (material == null)
            return;
        BodyMaterial = material;
        Material use = null;
        if (MaterialMode == 0)
            use = BodyMaterial;
        else if (MaterialMode == 1)
            use = GearItemVisual.MakeHighlightCopy(BodyMaterial);
        foreach (GearItemVisual[] items in GearSlots())
        {
            if (items == null)
                continue;
            foreach (GearItemVisual item in items)
            {
                if (item != null)
                    item.SetMaterialMode(MaterialMode);
            }
        }
        if (highlightCopy != null && highlightCopy != use)
            NerraEngine.Object.Destroy(highlightCopy);
        highlightCopy = MaterialMode == 1 ? use : null;
        foreach (Renderer body in BodyRenderers)
        {
            if (body != null)
                body.material = use;
        }
    }

    public int GetMaterialMode()
    {
        return MaterialMode;
    }

    public void SetMaterialMode(int mode)
    {
        if (mode == MaterialMode)
            return;
        MaterialMode = mode;
        SetBodyMaterial(BodyMaterial);
    }

    GearItemVisual[][] GearSlots()
    {
        return new[] { GearSlot0Items, GearSlot1Items, GearSlot2Items };
    }

    static Material DefaultSkin(CharacterData data)
    {
        if (data == null)
            return null;
        GearData skin = data.GetDefaultGear();
        return skin != null ? skin.Material : null;
    }

    static int ModelNumberOf(Gear gear)
    {
        return gear.Data != null && gear.Data.Offer != null ? gear.Data.Offer.ModelNumber : 0;
    }

    static void HideAll(GearItemVisual[] items)
    {
        if (items == null)
            return;
        foreach (GearItemVisual item in items)
        {
            if (item != null)
                item.SetActive(false);
        }
    }

    // The item of the model number (1-based) shown, the slot's others hidden; the sparkle on the shown one
    // when wanted and both the character and the item are active.
    void ShowItem(GearItemVisual[] items, int modelNumber, bool withEffect)
    {
        if (items == null)
            return;
        for (int i = 0; i < items.Length; ++i)
        {
            GearItemVisual item = items[i];
            if (item == null)
                continue;
            if (i == modelNumber - 1)
            {
                item.SetActive(true);
                if (withEffect && EquipEffect != null && CachedGameObject.activeInHierarchy && item.gameObject.activeSelf)
                    EquipEffect.Play(item);
            }
            else
            {
                item.SetActive(false);
            }
        }
    }

    // The weights become running sums in list order.
    public void SetMoves(WeightedMove[] moves)
    {
        Moves = new List<WeightedMove>(moves.Length);
        int running = 0;
        foreach (WeightedMove move in moves)
        {
            running += move.Weight;
            Moves.Add(new WeightedMove(move.Id, running));
        }
    }
}
