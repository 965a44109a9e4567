using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// What a road piece shows: the item prefab drawn for its position (or none) and the cameras for the item.
public class JourneyItemSpec
{
    public Camera sceneCamera;
    public Camera uiCamera;
    public JourneyItem prefab;

    // The same position always draws the same choice: the generator is reseeded with it before each draw.
    public JourneyItemSpec(int position, Camera sceneCamera, Camera uiCamera, JourneyItem[][] choices)
    {
        this.sceneCamera = sceneCamera;
        this.uiCamera = uiCamera;
        if (choices == null || choices.Length == 0)
            return;
        NerraEngine.Random.seed = position;
        JourneyItem[] chosen = choices[NerraEngine.Random.Range(0, choices.Length)];
        NerraEngine.Random.seed = position;
        if (chosen != null && chosen.Length > 0)
            prefab = chosen[NerraEngine.Random.Range(0, chosen.Length)];
    }
}

// The journey road's data: for every position the piece prefab, its item, the player's figure, milestones,
// rank titles and the road's end, each a pure function of the position; and the figure's one-step flight.
public class JourneyRoadAdapter : ItemSource
{
    public const int Unbounded = 2147483647;
    // The road ends this many positions after the last piece laid out, plus one.
    public const int RoadTail = 42;
    public const int AnimateStep = 0;
    public const int ShowOnly = 1;
    public const int TapFirst = 2;
    public const int StartViewType = -1;

    public GameObject startPiece;
    public List<GameObject> oddPieces;
    public List<GameObject> evenPieces;
    public ObjectPool<JourneyItem> itemPool;
    public JourneyItem[] stepItems;
    public JourneyItem[] milestoneItems;
    public JourneyItem[] playerItems;
    public Camera sceneCamera;
    public Camera uiCamera;
    public RecyclingList listView;
    public Collider blocker;
    public Action<JourneyRoad> onRoadTapped;
    public int count;
    public int previousPosition;
    public int currentPosition;
    public int mode;

    public JourneyRoadAdapter(GameObject startPiece, Camera sceneCamera, Camera uiCamera, Collider blocker,
        Action<JourneyRoad> onRoadTapped, List<GameObject> oddPieces, List<GameObject> evenPieces,
        ObjectPool<JourneyItem> itemPool, JourneyItem[] stepItems, JourneyItem[] milestoneItems,
        JourneyItem[] playerItems, RecyclingList listView)
    {
        this.startPiece = startPiece;
        this.sceneCamera = sceneCamera;
        this.uiCamera = uiCamera;
        this.blocker = blocker;
        this.onRoadTapped = onRoadTapped;
        this.oddPieces = oddPieces ?? new List<GameObject>();
        this.evenPieces = evenPieces ?? new List<GameObject>();
        this.itemPool = itemPool;
        this.stepItems = stepItems ?? new JourneyItem[0];
        this.milestoneItems = milestoneItems ?? new JourneyItem[0];
        this.playerItems = playerItems ?? new JourneyItem[0];
        this.listView = listView;
        count = Unbounded;
    }

    // Positions between milestones; the game data sets it.
    public static int StepLength
    {
        get { return Math.Max(1, CharacterDatabase.PointsPerStep); }
    }

    // Milestones per rank.
    public static int MilestonesPerRank
    {
        get { return Math.Max(1, CharacterDatabase.StepsPerTier); }
    }

    public override int Count()
    {
        return count;
    }

    // The view type names the piece prefab, so a recycled cell is reused only for the same prefab.
    public override object GetItem(int position)
    {
        if (position == 0)
            return StartViewType;
        NerraEngine.Random.seed = position;
        if (position % 2 != 0)
            return NerraEngine.Random.Range(0, oddPieces.Count);
        return oddPieces.Count + NerraEngine.Random.Range(0, evenPieces.Count);
    }

    public GameObject PiecePrefab(int position)
    {
        if (position == 0)
            return startPiece;
        NerraEngine.Random.seed = position;
        List<GameObject> pieces = position % 2 != 0 ? oddPieces : evenPieces;
        return pieces.Count > 0 ? pieces[NerraEngine.Random.Range(0, pieces.Count)] : null;
    }

    public override object CreateView(object reuse, int position)
    {
        JourneyRoadCell cell = reuse as JourneyRoadCell;
        if (cell == null)
        {
            cell = new JourneyRoadCell(PiecePrefab(position));
            if (cell.Road == null)
            {
                Debug.LogError("JourneyRoadAdapter: the piece for position " + position + " has no road component");
                return cell;
            }
            cell.Road.Init(listView, itemPool);
        }
        Bind(cell.Road, position);
        return cell;
    }

    JourneyItemSpec Spec(int position, params JourneyItem[][] choices)
    {
        return new JourneyItemSpec(position, sceneCamera, uiCamera, choices);
    }

    void Bind(JourneyRoad road, int position)
    {
        if (road == null)
            return;
        if (position == currentPosition)
            road.SetItem(Spec(position, playerItems));
        else if (position < previousPosition || position == count - 1)
        {
            road.SetItem(Spec(position));
            if (position == count - 1)
                road.ShowEnd();
        }
        else if (position < currentPosition)
        {
            road.SetItem(Spec(position, stepItems));
            if (mode == TapFirst && position == previousPosition)
                road.SetCurrent(true, onRoadTapped);
        }
        else if (position % StepLength != 0 || milestoneItems.Length == 0)
            road.SetItem(Spec(position, stepItems));
        else
        {
            int milestone = position / StepLength;
            int index = milestone % milestoneItems.Length;
            road.SetItem(Spec(position, new[] { milestoneItems[index] }));
            if (index == 0)
                road.ShowRank(RankTable.GetRankTitle(milestone / MilestonesPerRank));
        }
    }

    // The road piece shown at the position, when it is laid out.
    public JourneyRoad FindRoad(int position)
    {
        List<Container> slots = listView != null ? listView.VisibleSlots() : null;
        if (slots == null)
            return null;
        foreach (Container slot in slots)
        {
            if (slot != null && slot.DataIndex == position)
                return slot.View as JourneyRoad;
        }
        return null;
    }

    public void ShowProgress(int advance, int completed, int requestedMode)
    {
        mode = advance > 0 ? requestedMode : ShowOnly;
        previousPosition = completed - advance;
        currentPosition = mode == AnimateStep ? completed - 1 : completed;
        if (blocker != null)
            blocker.enabled = mode == AnimateStep;
        count = Unbounded;
        if (listView == null)
            return;
        listView.ScrollToAligned(currentPosition, ListAlignment.Center);
        Container first = listView.GetFirstEntry();
        if (first != null && first.DataIndex == 0)
            listView.ScrollToAligned(0, ListAlignment.Start);
        JourneyRoad source = FindRoad(currentPosition);
        JourneyRoad destination = FindRoad(currentPosition + 1);
        UIPanel panel = listView.Panel;
        if (panel != null && panel.onClipMove != null)
            panel.onClipMove(panel);
        Container last = listView.GetLastEntry();
        if (last != null)
            count = last.DataIndex + RoadTail;
        if (mode != AnimateStep)
            return;
        VolumeSettings.SoundScale = 0;
        if (source == null || destination == null || source.item == null)
        {
            Debug.LogWarning("JourneyRoadAdapter: no figure to move from position " + currentPosition);
            return;
        }
        int gained = advance;
        source.MoveItemTo(destination, () =>
        {
            mode = ShowOnly;
            currentPosition += 1;
            previousPosition = currentPosition - gained;
            GameUtils.InvokeIfSet(onRoadTapped, destination);
            destination.item = source.item;
            source.item = null;
        });
    }
}

// A road list cell: the instantiated piece and its road component.
public class JourneyRoadCell : Container
{
    public JourneyRoad Road;

    public JourneyRoadCell(GameObject piece) : base(piece)
    {
        Road = Item != null ? Item.GetComponent<JourneyRoad>() : null;
        View = Road;
        if (Item != null)
            Item.SetActive(true);
        if (Road != null)
        {
            OnRecycled = Road.Clear;
            OnPositioned = () => Road.Reposition(null);
        }
    }

    public override void CalculateSize(bool includeInactive)
    {
        if (SizeKnown || Road == null)
        {
            base.CalculateSize(includeInactive);
            return;
        }
        LocalBounds = Road.GetBounds();
        Width = LocalBounds.size.x;
        Height = LocalBounds.size.y;
        SizeKnown = true;
    }
}

// The decoration strip behind the road: one seeded random piece per position, endless.
public class RandomPieceAdapter : ItemSource
{
    public List<GameObject> pieces;

    public RandomPieceAdapter(List<GameObject> pieces)
    {
        this.pieces = pieces ?? new List<GameObject>();
    }

    public override int Count()
    {
        return JourneyRoadAdapter.Unbounded;
    }

    public override object GetItem(int position)
    {
        NerraEngine.Random.seed = position;
        return pieces.Count > 0 ? NerraEngine.Random.Range(0, pieces.Count) : 0;
    }

    public override object CreateView(object reuse, int position)
    {
        Container cell = reuse as Container;
        if (cell != null)
            return cell;
        int index = (int)GetItem(position);
        return new RandomPieceCell(pieces.Count > 0 ? pieces[index] : null);
    }

    public void NotifyDataChanged()
    {
        GameUtils.InvokeIfSet(Changed);
    }
}

public class RandomPieceCell : Container
{
    public JourneyDecorationPiece Piece;

    public RandomPieceCell(GameObject prefab) : base(prefab)
    {
        Piece = Item != null ? Item.GetComponent<JourneyDecorationPiece>() : null;
        View = Piece;
        if (Item != null)
            Item.SetActive(true);
    }

    public override void CalculateSize(bool includeInactive)
    {
        if (SizeKnown || Piece == null)
        {
            base.CalculateSize(includeInactive);
            return;
        }
        LocalBounds = Piece.GetBounds();
        Width = LocalBounds.size.x;
        Height = LocalBounds.size.y;
        SizeKnown = true;
    }
}
