using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The player's journey: the endless road of pieces with a parallax strip of decorations behind it, drawn by a
// scene camera confined to the screen's strip, and the reward presentation played when the current piece is
// tapped (fly to the stage, fade, optional press-to-reveal, continue prompt, fly back).
public class JourneyScreen : ShowHideBehaviour
{
    public const string FadeProperty = "_Fade";
    public const string JourneyEvent = "JourneyShown";
    public const int RewardLoopSound = 26;
    public const float ClaimFlightSeconds = 0.5f;
    public const float FadeSeconds = 0.5f;
    public const float ReturnFlightSeconds = 0.2f;
    public const float RevealDelaySeconds = 0.1f;
    public const float MilestoneRevealDelaySeconds = 0.3f;
    public const string FlyingText = "JourneyScreen: the claimed item flies to the stage";
    public const string PressToRevealText = "JourneyScreen: press to reveal";
    public const string ContinueText = "JourneyScreen: tap to continue";
    public const string ReturnedText = "JourneyScreen: back on the road";

    public GameObject startPiece;
    public List<GameObject> oddPieces;
    public List<GameObject> evenPieces;
    public List<GameObject> decorationPieces;
    public GameObject stagePrefab;
    public JourneyItem[] stepItems;
    public JourneyItem[] milestoneItems;
    public JourneyItem[] playerItems;
    public JourneyItem[] coinRewardItems;
    public JourneyItem[] prizeRewardItems;
    public RecyclingList roadList;
    public RecyclingList decorationList;
    public Camera sceneCamera;
    public Component frontLayerSource;
    public Collider blocker;
    public Transform rewardStage;
    public Transform returnTarget;
    public GameObject fadeOverlay;
    public UITweenBase prompt;
    public Renderer fadeRenderer;
    public UITweenBase rewardPanel;
    public UITextWidget promptLabel;
    public UITextWidget rewardTitleLabel;
    public UITextWidget rewardInfoLabel;
    public GameObject rewardStageRoot;
    public GameObject particlesPrefab;
    public AudioClip revealClip;
    public AudioClip claimClip;
    public AudioClip continueClip;
    public AudioClip specialRevealClip;
    public AudioClip prizeRevealClip;
    public UIWidget ownWidget;
    public JourneyRoadAdapter roadAdapter;
    public RandomPieceAdapter decorationAdapter;
    public ObjectPool<JourneyItem> itemPool;
    public Action onFlowEnded;
    public Action onBlockerClicked;
    public Action<bool> onBlockerPressed;
    public ParticleSystem particles;
    public Vector3 lastRoadPosition;
    // The cameras turned off while a reward is presented.
    readonly List<Camera> coveredCameras = new List<Camera>();

    public override void Initialize()
    {
        itemPool = new ObjectPool<JourneyItem>(gameObject,
            new[] { Items(stepItems), Items(milestoneItems), Items(playerItems), Items(coinRewardItems), Items(prizeRewardItems) });
        AnchorToParent anchor = GetComponent<AnchorToParent>();
        if (anchor != null)
            anchor.Apply();
        roadAdapter = new JourneyRoadAdapter(startPiece, sceneCamera, UITools.CameraForLayer(gameObject.layer), blocker,
            OnRoadTapped, oddPieces, evenPieces, itemPool, stepItems, milestoneItems, playerItems, roadList);
        if (roadList != null)
            roadList.SetSource(roadAdapter);
        decorationAdapter = new RandomPieceAdapter(decorationPieces);
        if (decorationList != null)
            decorationList.SetSource(decorationAdapter);
        ownWidget = GetComponent<UIWidget>();
        SetActive(rewardPanel, false);
        if (blocker != null)
        {
            UIInputHooks hooks = UIInputHooks.FindOrAdd(blocker.gameObject);
            hooks.onSignal2 += OnBlockerClicked;
            hooks.onPressed += OnBlockerPressed;
        }
        SetActive(prompt, false);
        if (rewardStageRoot != null)
        {
            if (stagePrefab != null)
                UITools.AddChild(rewardStageRoot, stagePrefab);
            rewardStageRoot.SetActive(false);
        }
        if (fadeOverlay != null)
            fadeOverlay.SetActive(false);
        if (particlesPrefab != null && rewardStage != null)
        {
            GameObject made = UITools.AddChild(rewardStage.gameObject, particlesPrefab);
            particles = made != null ? made.GetComponent<ParticleSystem>() : null;
        }
        SetParticles(false);
    }

    static JourneyItem[] Items(JourneyItem[] items)
    {
        return items ?? new JourneyItem[0];
    }

    static void SetActive(Component component, bool active)
    {
        if (component != null)
            component.gameObject.SetActive(active);
    }

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.Popups : null; }
    }

    public void ShowJourney(int advance, int completed, Action flowEnded, int mode)
    {
        if (mode == JourneyRoadAdapter.TapFirst)
            FlurryPlugin.LogEvent(JourneyEvent);
        Show();
        onFlowEnded = flowEnded;
        if (rewardStage != null)
            rewardStage.localScale = Vector3.one;
        if (sceneCamera != null)
            sceneCamera.enabled = true;
        lastRoadPosition = Vector3.zero;
        if (fadeOverlay != null)
            fadeOverlay.SetActive(false);
        FitSceneCamera();
        roadAdapter.ShowProgress(advance, completed, mode);
        decorationAdapter.NotifyDataChanged();
        UpdateParallax();
    }

    // The scene camera draws only the screen's strip of the UI's width.
    public void FitSceneCamera()
    {
        MenuScreenManager screens = ServiceObjectStartup.ScreenManager;
        if (sceneCamera == null || ownWidget == null || screens == null || screens.uiRoot == null || screens.Camera == null)
            return;
        float height = screens.uiRoot.activeHeight;
        float fullWidth = height * screens.Camera.aspect;
        if (fullWidth <= 0)
            return;
        float width = ownWidget.width;
        float x = (fullWidth - width) / 2 / fullWidth;
        sceneCamera.rect = new Rect(x, 0, (float)Math.Round(width / fullWidth, 2, MidpointRounding.ToEven), 1);
    }

    public void Update()
    {
        UpdateParallax();
    }

    // The decorations move at half the road's speed while their clip region stays put.
    public void UpdateParallax()
    {
        if (decorationList == null || decorationList.Panel == null || roadList == null)
            return;
        Vector3 road = roadList.transform.localPosition;
        if (road == lastRoadPosition)
            return;
        lastRoadPosition = road;
        float x = road.x;
        UIPanel panel = decorationList.Panel;
        panel.SetOffset(-x / 2, panel.clipOffset.y);
        Transform decorations = decorationList.transform;
        Vector3 position = decorations.localPosition;
        decorations.localPosition = new Vector3(x / 2, position.y, position.z);
    }

    public void SetParticles(bool on)
    {
        if (particles == null)
            return;
        if (on)
            particles.Play(true);
        else
        {
            particles.Stop(true);
            particles.Clear(true);
        }
    }

    public void DisableSceneCamera()
    {
        if (sceneCamera != null)
            sceneCamera.enabled = false;
    }

    public void OnBlockerClicked(GameObject clicked)
    {
        GameUtils.InvokeIfSet(onBlockerClicked);
    }

    public void OnBlockerPressed(GameObject pressed, bool state)
    {
        GameUtils.InvokeIfSet(onBlockerPressed, state);
    }

    public IEnumerator FadeOverlay(float duration, bool fadeIn, Action onDone)
    {
        float elapsed = 0;
        if (fadeOverlay != null)
            fadeOverlay.SetActive(true);
        while (elapsed < duration)
        {
            SetFade(Mathf.Lerp(0, 1, fadeIn ? elapsed / duration : 1 - elapsed / duration));
            elapsed += GameSpeedManager.DeltaTime;
            yield return null;
        }
        if (fadeOverlay != null)
            fadeOverlay.SetActive(fadeIn);
        SetFade(fadeIn ? 1 : 0);
        GameUtils.InvokeIfSet(onDone);
    }

    void SetFade(float value)
    {
        if (fadeRenderer != null && fadeRenderer.material != null)
            fadeRenderer.material.SetFloat(FadeProperty, value);
    }

    static void SetLayer(JourneyItem item, int layer)
    {
        if (item != null)
            GameUtils.SetLayerRecursively(item.gameObject, layer);
    }

    int FrontLayer
    {
        get { return frontLayerSource != null ? frontLayerSource.gameObject.layer : gameObject.layer; }
    }

    int SceneLayer
    {
        get { return sceneCamera != null ? sceneCamera.gameObject.layer : gameObject.layer; }
    }

    // The menus' cameras other than the one drawing this screen.
    void SetCoveredCameras(bool on)
    {
        if (!on)
        {
            coveredCameras.Clear();
            MenuScreenManager screens = ServiceObjectStartup.ScreenManager;
            if (screens != null)
            {
                Camera own = UITools.CameraForLayer(gameObject.layer);
                foreach (Camera cam in new[] { screens.cameraA, screens.cameraB, screens.cameraC, screens.cameraD, screens.cameraE })
                {
                    if (cam != null && cam != own && cam.enabled && coveredCameras.Count < 4)
                        coveredCameras.Add(cam);
                }
            }
        }
        foreach (Camera cam in coveredCameras)
        {
            if (cam != null)
                cam.enabled = on;
        }
        if (on)
            coveredCameras.Clear();
    }

    // The current piece was tapped: claim its reward (from the server for a milestone).
    public void OnRoadTapped(JourneyRoad road)
    {
        if (road == null || road.item == null)
            return;
        JourneyItem item = road.item;
        int kind = item is JourneyMilestoneItem ? UserManager.ServerRewardSource : UserManager.LocalRewardSource;
        SetActive(rewardTitleLabel, false);
        SetActive(rewardInfoLabel, false);
        if (Popups != null)
            Popups.ShowBlocker(true, true, true, null);
        SetLayer(item, FrontLayer);
        UserManager.GetJourneyReward(kind, (result, reward) => OnRewardAnswer(road, item, kind, reward, result));
    }

    void OnRewardAnswer(JourneyRoad road, JourneyItem item, int kind, UserManager.IJourneyReward reward, DownloadResult result)
    {
        if (Popups != null)
            Popups.ShowBlocker(false, true, true, null);
        DownloadResultHandler.Dispatch(result, () => StartPresentation(road, item, kind, reward), () => ShowRetry(result),
            null, false);
    }

    void ShowRetry(DownloadResult result)
    {
        if (Popups == null)
            return;
        Popups.ShowMessage(string.Empty, result.ToString(), LocalizedText.Get(TextId.ResultSuccess), close =>
        {
            GameUtils.InvokeIfSet(onFlowEnded);
            GameUtils.InvokeIfSet(close);
        });
    }

    void StartPresentation(JourneyRoad road, JourneyItem item, int kind, UserManager.IJourneyReward reward)
    {
        road.item = null;
        road.SetCurrent(false, null);
        SoundsManager.PlayEffect(claimClip);
        Debug.Log(FlyingText);
        item.FlyTo(rewardStage, () => OnArrived(item, kind, reward), ClaimFlightSeconds);
        StartCoroutine(FadeOverlay(FadeSeconds, true, () =>
        {
            DisableSceneCamera();
            SetCoveredCameras(false);
        }));
        if (blocker != null)
            blocker.enabled = true;
    }

    void OnArrived(JourneyItem item, int kind, UserManager.IJourneyReward reward)
    {
        if (rewardStageRoot != null)
            rewardStageRoot.SetActive(true);
        SoundsManager.PlayLoopById(RewardLoopSound, SoundsManager.LoopSoundChannel.EffectLoop, 1, 0);
        SetParticles(true);
        if (kind == UserManager.ServerRewardSource)
        {
            AwaitPressToReveal(reward, item, kind);
            return;
        }
        UserManager.StepJourneyReward prize = reward as UserManager.StepJourneyReward;
        string title = prize != null ? prize.Title : string.Empty;
        bool special = prize != null && prize.Special;
        bool revealOnPress = prize != null && prize.RevealOnPress;
        if (rewardTitleLabel != null)
            rewardTitleLabel.SetText(title ?? string.Empty);
        SetActive(rewardInfoLabel, true);
        SetActive(rewardTitleLabel, true);
        SetParticles(true);
        if (sceneCamera != null)
        {
            item.AttachToAnchor(sceneCamera.transform);
            item.transform.LookAt(sceneCamera.transform);
        }
        if (special)
            SoundsManager.PlayEffect(specialRevealClip);
        else
            SoundsManager.PlayEffectDelayed(revealClip, RevealDelaySeconds, 1);
        item.PlayIdleAnimation(() =>
        {
            if (revealOnPress)
                AwaitPressToReveal(reward, item, kind);
            else
                ShowContinuePrompt(item, reward);
            if (promptLabel != null)
                promptLabel.SetText(LocalizedText.Get(TextId.TapToContinueHint));
            if (rewardInfoLabel != null)
                rewardInfoLabel.SetText(LocalizedText.Get(special ? TextId.JourneySpecialPrizeInfo : TextId.JourneyPrizeInfo));
        });
    }

    void ShowContinuePrompt(JourneyItem item, UserManager.IJourneyReward reward)
    {
        if (prompt == null)
            return;
        prompt.gameObject.SetActive(true);
        if (promptLabel != null)
            promptLabel.SetText(LocalizedText.Get(TextId.TapToContinueHint));
        UIEventCallback entry = null;
        entry = new UIEventCallback(() =>
        {
            prompt.RemoveFinishedCallback(entry);
            Action next = null;
            next = () =>
            {
                onBlockerClicked -= next;
                Continue(item, reward);
            };
            onBlockerClicked += next;
            Debug.Log(ContinueText);
        });
        prompt.AddFinishedCallback(entry);
        prompt.Rewind();
        prompt.PlayForward();
    }

    void AwaitPressToReveal(UserManager.IJourneyReward reward, JourneyItem item, int kind)
    {
        Action<bool> handler = null;
        handler = pressed =>
        {
            if (pressed)
            {
                item.PlayClaimAnimation(null);
                return;
            }
            onBlockerPressed -= handler;
            item.PlayAlternateAnimation(() => Reveal(reward, item, kind));
        };
        onBlockerPressed += handler;
        if (prompt != null)
        {
            prompt.gameObject.SetActive(true);
            if (promptLabel != null)
                promptLabel.SetText(LocalizedText.Get(TextId.JourneyPressToReveal));
            prompt.Rewind();
            prompt.PlayForward();
        }
        Debug.Log(PressToRevealText);
    }

    void Reveal(UserManager.IJourneyReward reward, JourneyItem item, int kind)
    {
        if (kind == UserManager.ServerRewardSource)
            SoundsManager.PlayEffectDelayed(revealClip, MilestoneRevealDelaySeconds, 1);
        else
            SoundsManager.PlayEffect(prizeRevealClip);
        SetActive(prompt, false);
        if (rewardPanel == null)
        {
            ShowContinuePrompt(item, reward);
            return;
        }
        rewardPanel.gameObject.SetActive(true);
        rewardPanel.ReplaceFinishedCallbacks(() => OnRewardPanelShown(reward, item));
        rewardPanel.PlayForward();
    }

    void OnRewardPanelShown(UserManager.IJourneyReward reward, JourneyItem item)
    {
        SetLayer(item, SceneLayer);
        itemPool.Despawn(item);
        UserManager.JourneyAmountReward coins = reward as UserManager.JourneyAmountReward;
        JourneyItem[] choices = coins != null ? coinRewardItems : prizeRewardItems;
        JourneyItem shown = null;
        if (choices != null && choices.Length > 0 && rewardStage != null)
            shown = itemPool.Spawn(choices[NerraEngine.Random.Range(0, choices.Length)].name, rewardStage.gameObject);
        if (coins != null)
        {
            SetText(rewardTitleLabel, PlaceholderText.Fill(LocalizedText.Get(TextId.JourneyCoinTitle), coins.Amount));
            SetText(rewardInfoLabel, PlaceholderText.Fill(LocalizedText.Get(TextId.JourneyCoinInfo), coins.Amount));
        }
        else
        {
            SetText(rewardTitleLabel, LocalizedText.Get(TextId.JourneyPrizeTitle));
            SetText(rewardInfoLabel, LocalizedText.Get(TextId.JourneyPrizeDetail));
        }
        if (shown != null)
        {
            shown.PlayIdleAnimation(null);
            SetLayer(shown, FrontLayer);
        }
        SetActive(rewardTitleLabel, true);
        SetActive(rewardInfoLabel, true);
        SetParticles(true);
        rewardPanel.ReplaceFinishedCallbacks(() =>
        {
            rewardPanel.gameObject.SetActive(false);
            rewardPanel.onFinished.Clear();
            ShowContinuePrompt(shown, reward);
        });
        rewardPanel.PlayReverse();
    }

    static void SetText(UITextWidget label, string text)
    {
        if (label != null)
            label.SetText(text);
    }

    void Continue(JourneyItem item, UserManager.IJourneyReward reward)
    {
        SoundsManager.PlayEffect(continueClip);
        if (item != null && returnTarget != null)
        {
            item.FlyTo(returnTarget, () =>
            {
                SetLayer(item, SceneLayer);
                itemPool.Despawn(item);
                SetActive(prompt, false);
            }, ReturnFlightSeconds);
        }
        else
            SetActive(prompt, false);
        SetParticles(false);
        if (sceneCamera != null)
            sceneCamera.enabled = true;
        SetCoveredCameras(true);
        StartCoroutine(FadeOverlay(FadeSeconds, false, null));
        VolumeSettings.SoundScale = 1;
        if (rewardStageRoot != null)
            rewardStageRoot.SetActive(false);
        SoundsManager.SetLoopVolume(SoundsManager.LoopSoundChannel.EffectLoop, 0);
        if (blocker != null)
            blocker.enabled = false;
        if (reward != null)
            reward.Claim();
        Debug.Log(ReturnedText);
        GameUtils.InvokeIfSet(onFlowEnded);
    }
}

// A decoration piece of the journey's parallax strip; its widget's rectangle is its bounds in the list.
public class JourneyDecorationPiece : MonoBehaviour
{
    public UIWidget widget;

    public void Awake()
    {
        widget = GetComponent<UIWidget>();
    }

    public Bounds GetBounds()
    {
        if (widget == null)
            return new Bounds(Vector3.zero, Vector3.zero);
        Vector2 size = widget.localSize;
        return new Bounds(widget.localCenter, new Vector3(size.x, size.y, 0));
    }
}
