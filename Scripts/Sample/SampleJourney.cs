using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;

// The journey demo (--script-class SampleJourney): the game's menus, the game server of the service
// settings and user "u-1" with 500 coins; a journey screen of white-sprite pieces and figures on layer 27
// under an orthographic input camera whose units are the screen's pixels, shown with completed 5 and the
// step at 4 to claim (its figure a chest, so the claim is a milestone's, from the server). It logs where the
// pieces, the blocker and the prompt are on the screen (from the top left), the screen's states and the
// coins. Frames are 0.05 s.
public class SampleJourney : MonoBehaviour
{
    public const string LogPrefix = "SampleJourney: ";
    public const int Layer = 27;
    public const int FrontLayer = 28;

    public JourneyScreen screen;
    Camera eye;
    UISpriteAtlas atlas;
    Transform templates;
    int frames;
    bool shown;
    bool revealLogged;
    bool promptLogged;
    int coins = -1;
    MessagePopup shownBox;

    void Start()
    {
        Time.captureFramerate = 20;
        SampleDemoParts.UseSettingsServer();
        if (ServiceObjectStartup.Instance == null)
            ServiceObjectStartup.Initialize();
        UserManager.CurrentUser = new UserInformation("u-1", null, "Kai", 500, new List<CharacterInformation>(), null,
            new RankData(0, 1), 0, new List<ExtendedTutorialManager.Tips>(), false);
        CharacterDatabase.PointsPerStep = 5;
        Build();
    }

    static string At(Vector3 screenPoint)
    {
        return string.Format(CultureInfo.InvariantCulture, "({0:F0}, {1:F0})", screenPoint.x, Screen.height - screenPoint.y);
    }

    void Log(string line)
    {
        Debug.Log(LogPrefix + line);
    }

    GameObject Child(string name, Transform parent, int layer = Layer)
    {
        GameObject go = new GameObject(name);
        go.layer = layer;
        go.transform.parent = parent;
        go.transform.localPosition = Vector3.zero;
        go.transform.localScale = Vector3.one;
        return go;
    }

    UISpriteWidget Sprite(GameObject go, int width, int height, Color colour, int depth)
    {
        UISpriteWidget sprite = go.AddComponent<UISpriteWidget>();
        sprite.atlas = atlas;
        sprite.spriteName = "white";
        sprite.SetSize(width, height);
        sprite.color = colour;
        sprite.depth = depth;
        return sprite;
    }

    GameObject Piece(string name, Color colour)
    {
        GameObject go = Child(name, templates);
        go.SetActive(false);
        Sprite(go, 100, 100, colour, 1);
        JourneyRoad road = go.AddComponent<JourneyRoad>();
        road.itemAnchor = Child("anchor", go.transform).transform;
        road.itemHolder = Child("holder", go.transform).transform;
        road.tapTarget = Child("tap target", go.transform);
        road.tapTarget.AddComponent<BoxCollider>().size = new Vector3(100, 100, 1);
        road.currentMarker = Child("current marker", go.transform);
        road.currentMarker.transform.localPosition = new Vector3(0, -45, 0);
        Sprite(road.currentMarker, 90, 8, Color.red, 3);
        road.endMarker = Child("end marker", go.transform);
        Sprite(road.endMarker, 20, 100, Color.black, 2);
        return go;
    }

    T Figure<T>(string name, Color colour) where T : JourneyItem
    {
        GameObject go = Child(name, templates);
        go.SetActive(false);
        Sprite(go, 40, 40, colour, 5);
        go.AddComponent<UITransformTween>().enabled = false;
        return go.AddComponent<T>();
    }

    static T Tween<T>(GameObject go) where T : UITweenBase
    {
        T tween = go.AddComponent<T>();
        tween.duration = 0.3f;
        tween.useRealTime = false;
        tween.enabled = false;
        return tween;
    }

    void Build()
    {
        GameObject root = Child("Journey demo", transform);
        root.AddComponent<UIPanel>();
        GameObject eyeObject = Child("Eye", root.transform);
        eyeObject.transform.localPosition = new Vector3(0, 0, -10);
        eye = eyeObject.AddComponent<Camera>();
        eye.orthographic = true;
        eye.orthographicSize = Screen.height / 2f;
        eye.nearClipPlane = 0.3f;
        eye.farClipPlane = 100;
        eye.cullingMask = (1 << Layer) | (1 << FrontLayer);
        eye.clearFlags = CameraClearFlags.SolidColor;
        eye.backgroundColor = new Color(0.2f, 0.3f, 0.4f, 1);
        // Below the menus' cameras (depth 10 and up), so that their popups and overlay draw over the road.
        eye.depth = 5;
        eyeObject.AddComponent<UICamera>();
        atlas = SampleListDemo.MakeAtlas(root.transform);
        templates = Child("templates", root.transform).transform;
        GameObject sceneObject = Child("scene camera", root.transform);
        // Draws nothing of its own here: the figures are sprites the input camera draws, placed as it sees them.
        sceneObject.transform.localPosition = new Vector3(0, 0, -10);
        Camera sceneCamera = sceneObject.AddComponent<Camera>();
        sceneCamera.orthographic = true;
        sceneCamera.orthographicSize = Screen.height / 2f;
        sceneCamera.cullingMask = 0;
        sceneCamera.clearFlags = CameraClearFlags.Nothing;

        GameObject go = Child("Journey", root.transform);
        go.SetActive(false);
        go.AddComponent<UIWidget>().SetSize(Screen.width, Screen.height);
        screen = go.AddComponent<JourneyScreen>();
        screen.startPiece = Piece("start piece", new Color(0.9f, 0.9f, 0.9f, 1));
        screen.oddPieces = new List<GameObject> { Piece("odd piece", new Color(0.6f, 0.6f, 0.6f, 1)) };
        screen.evenPieces = new List<GameObject> { Piece("even piece", new Color(0.75f, 0.75f, 0.75f, 1)) };
        screen.decorationPieces = new List<GameObject>();
        screen.stepItems = new JourneyItem[] { Figure<JourneyMilestoneItem>("chest figure", new Color(1, 0.8f, 0, 1)) };
        screen.milestoneItems = new JourneyItem[] { Figure<JourneyMilestoneItem>("milestone figure", new Color(1, 0.4f, 0, 1)) };
        screen.playerItems = new JourneyItem[] { Figure<JourneyPlayerItem>("player figure", new Color(0, 0.4f, 1, 1)) };
        screen.coinRewardItems = new JourneyItem[] { Figure<JourneyItemKindA>("coins figure", new Color(1, 1, 0, 1)) };
        screen.prizeRewardItems = new JourneyItem[] { Figure<JourneyItemKindB>("prize figure", new Color(0.6f, 0, 1, 1)) };
        screen.roadList = SampleListDemo.MakeList("Road", go.transform, Vector3.zero,
            new Vector4(0, 0, Screen.width, 120), 1);
        screen.roadList.BoundsMode = 1;
        screen.decorationList = SampleListDemo.MakeList("Decorations", go.transform, new Vector3(0, 300, 0),
            new Vector4(0, 0, Screen.width, 120), 1);
        screen.decorationList.BoundsMode = 1;
        screen.sceneCamera = sceneCamera;
        screen.frontLayerSource = Child("front", root.transform, FrontLayer).transform;
        GameObject blocker = Child("blocker", go.transform);
        blocker.transform.localPosition = new Vector3(0, 0, -2);
        BoxCollider box = blocker.AddComponent<BoxCollider>();
        box.size = new Vector3(Screen.width, Screen.height, 1);
        box.enabled = false;
        screen.blocker = box;
        screen.rewardStage = Child("stage", root.transform).transform;
        screen.rewardStage.localPosition = new Vector3(0, 250, 0);
        screen.returnTarget = Child("return", root.transform).transform;
        screen.returnTarget.localPosition = new Vector3(0, -Screen.height / 2f, 0);
        screen.fadeOverlay = Child("fade", go.transform);
        Sprite(screen.fadeOverlay, Screen.width, Screen.height, new Color(0, 0, 0, 0.6f), 10);
        GameObject prompt = Child("prompt", go.transform);
        prompt.transform.localPosition = new Vector3(0, -300, 0);
        Sprite(prompt, 300, 60, Color.white, 20);
        screen.prompt = Tween<UIAlphaTween>(prompt);
        screen.promptLabel = Child("prompt label", prompt.transform).AddComponent<UITextWidget>();
        GameObject panel = Child("reward panel", go.transform);
        Sprite(panel, 360, 220, new Color(1, 0.5f, 0, 1), 30);
        screen.rewardPanel = Tween<UIAlphaTween>(panel);
        screen.rewardTitleLabel = Child("title", go.transform).AddComponent<UITextWidget>();
        screen.rewardInfoLabel = Child("info", go.transform).AddComponent<UITextWidget>();
        screen.rewardStageRoot = Child("stage root", go.transform);
        go.SetActive(true);
        screen.Initialize();
        Log("blocker and prompt at " + At(eye.WorldToScreenPoint(prompt.transform.position)));
    }

    void Update()
    {
        ++frames;
        if (!shown && frames == 5)
        {
            shown = true;
            screen.ShowJourney(1, 5, () => Log("the flow ended"), JourneyRoadAdapter.TapFirst);
            Log("the road shows completed 5, the figure at " + screen.roadAdapter.currentPosition);
            foreach (Container slot in screen.roadList.VisibleSlots())
            {
                JourneyRoad road = (JourneyRoad)slot.View;
                Log("piece " + slot.DataIndex + " at " + At(eye.WorldToScreenPoint(road.transform.position)) + " with " +
                    (road.item != null ? road.item.name.Replace("(Clone)", "") : "no figure") +
                    (road.onTapped != null ? ", tappable" : ""));
            }
        }
        if (!shown)
            return;
        if (!revealLogged && screen.rewardPanel.gameObject.activeSelf)
        {
            revealLogged = true;
            Log("the reward panel shows");
        }
        bool prompting = screen.prompt.gameObject.activeSelf;
        if (prompting != promptLogged)
        {
            promptLogged = prompting;
            Log(prompting ? "the prompt shows" : "the prompt is gone");
        }
        UserInformation user = UserManager.CurrentUser;
        if (user != null && user.Coins != coins)
        {
            coins = user.Coins;
            Log("coins " + coins);
        }
        MessagePopup box = (MessagePopup)GameObjectsPopup();
        if (box != shownBox)
        {
            shownBox = box;
            if (box != null)
            {
                Camera boxCamera = UITools.CameraForLayer(box.button.layer);
                Log("a message box titled \"" + box.textLabel.text + "\" shows, its button at " +
                    (boxCamera != null ? At(boxCamera.WorldToScreenPoint(box.button.transform.position)) : "no camera"));
            }
            else
                Log("the message box is closed");
        }
    }

    static ShowHideItem GameObjectsPopup()
    {
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        if (menus == null || menus.Popups == null || menus.Popups.Root == null)
            return null;
        Transform parent = menus.Popups.Root.transform;
        for (int i = 0; i < parent.childCount; ++i)
        {
            MessagePopup popup = parent.GetChild(i).GetComponent<MessagePopup>();
            if (popup != null && popup.name == PopupManager.MessagePopupName && popup.gameObject.activeInHierarchy)
                return popup;
        }
        return null;
    }
}
