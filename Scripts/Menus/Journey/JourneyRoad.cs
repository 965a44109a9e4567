using System;
using NerraEngine;

// One piece of the journey road in the road list: it may carry a journey item taken from the item pool, keeps
// the item over its 2D anchor while the list scrolls, and shows the current-step marker, a rank title, a
// caption and the end-of-road marker.
public class JourneyRoad : MonoBehaviour
{
    public const float MoveSeconds = 1.0f;

    public Transform itemAnchor;
    public Component itemHolder;
    public GameObject tapTarget;
    public GameObject currentMarker;
    public GameObject rankPanel;
    public UITextWidget rankLabel;
    public UITextWidget caption;
    public GameObject itemBase;
    public GameObject endMarker;
    public GameObject cachedGameObject;
    public Transform cachedTransform;
    public UIWidget frame;
    public JourneyItem item;
    public Action<JourneyRoad> onTapped;
    public RecyclingList listView;
    public ObjectPool<JourneyItem> itemPool;
    bool subscribed;

    public void Init(RecyclingList list, ObjectPool<JourneyItem> pool)
    {
        listView = list;
        itemPool = pool;
        frame = GetComponent<UIWidget>();
        cachedGameObject = gameObject;
        cachedTransform = transform;
        SetCurrent(false, null);
        SetActive(rankPanel, false);
        SetActive(itemBase, false);
        SetActive(endMarker, false);
        if (caption != null)
            caption.SetText(LocalizedText.Get(TextId.JourneyCaption));
        if (tapTarget != null)
            UIInputHooks.FindOrAdd(tapTarget).onSignal2 = OnTapTargetClicked;
    }

    static void SetActive(GameObject go, bool active)
    {
        if (go != null)
            go.SetActive(active);
    }

    UIPanel ListPanel
    {
        get { return listView != null ? listView.Panel : null; }
    }

    public void SetItem(JourneyItemSpec spec)
    {
        if (spec == null || spec.prefab == null)
            return;
        GameObject parent = itemHolder != null ? itemHolder.gameObject : gameObject;
        JourneyItem spawned = itemPool.Spawn(spec.prefab.name, parent);
        spawned.OnSpawned();
        SetActive(itemBase, true);
        spawned.sceneCamera = spec.sceneCamera;
        spawned.uiCamera = spec.uiCamera;
        UIPanel panel = ListPanel;
        if (panel != null && !subscribed)
        {
            panel.onClipMove += Reposition;
            subscribed = true;
        }
        spawned.PlayIdleAnimation(null);
        SetActive(endMarker, false);
        item = spawned;
    }

    public void Reposition(UIPanel panel)
    {
        if (item != null)
            item.AttachToAnchor(item.transform.parent);
    }

    public void ShowRank(string title)
    {
        SetActive(rankPanel, true);
        if (rankLabel != null)
            rankLabel.SetText(title);
    }

    public void ShowEnd()
    {
        SetActive(endMarker, true);
    }

    public void SetCurrent(bool show, Action<JourneyRoad> tapped)
    {
        onTapped = tapped;
        if (currentMarker != null)
            currentMarker.SetActive(show && item != null);
    }

    // The piece keeps its item; the caller moves the reference when the flight ends.
    public void MoveItemTo(JourneyRoad target, Action onArrived)
    {
        if (item != null && target != null)
            item.FlyTo(target.itemAnchor, onArrived, MoveSeconds);
    }

    public Bounds GetBounds()
    {
        if (frame == null)
            return new Bounds(Vector3.zero, Vector3.zero);
        Vector2 size = frame.localSize;
        return new Bounds(frame.localCenter, new Vector3(size.x, size.y, 0));
    }

    public void Clear()
    {
        UIPanel panel = ListPanel;
        if (panel != null && subscribed)
            panel.onClipMove -= Reposition;
        subscribed = false;
        if (item != null)
        {
            itemPool.Despawn(item);
            item = null;
            SetActive(itemBase, false);
        }
        SetCurrent(false, null);
        SetActive(rankPanel, false);
        SetActive(endMarker, false);
    }

    public void Recycle()
    {
        Clear();
    }

    public void OnTapTargetClicked(GameObject clicked)
    {
        GameUtils.InvokeIfSet(onTapped, this);
    }
}
