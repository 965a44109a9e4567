using System.Collections.Generic;
using NerraEngine;

// The slots of a recycling list: those on screen in display order, and the parked ones per kind, oldest
// first, waiting to be handed out again. Kinds compare by Equals.
public class ContainerPool
{
    // The kind of a source that answers null.
    public static readonly object DefaultKind = 0;

    public List<Container> Visible = new List<Container>();
    public Dictionary<object, List<Container>> Parked = new Dictionary<object, List<Container>>();

    public static object KindKey(object kind)
    {
        return kind ?? DefaultKind;
    }

    // None for an index outside Visible or an empty entry.
    public Container TakeAt(int index)
    {
        if (index < 0 || index >= Visible.Count)
            return null;
        Container slot = Visible[index];
        if (slot == null)
            return null;
        Visible.RemoveAt(index);
        return slot;
    }

    public void Add(Container slot, bool atEnd)
    {
        if (atEnd)
            Visible.Add(slot);
        else
            Visible.Insert(0, slot);
    }

    // The item stays a child of the list, moved outside every visible area.
    public void Park(Container slot)
    {
        if (slot == null)
            return;
        object kind = KindKey(slot.Kind);
        List<Container> parked;
        if (!Parked.TryGetValue(kind, out parked))
        {
            parked = new List<Container>();
            Parked.Add(kind, parked);
        }
        parked.Add(slot);
        if (slot.ItemTransform != null)
            slot.ItemTransform.localPosition = new Vector3(Screen.width * 2, Screen.height * 2, 0);
    }

    // A kind never parked gets its empty list here.
    public Container TakeParked(object kind)
    {
        if (Parked.Count == 0)
            return null;
        kind = KindKey(kind);
        List<Container> parked;
        if (!Parked.TryGetValue(kind, out parked))
        {
            Parked.Add(kind, new List<Container>());
            return null;
        }
        if (parked.Count == 0)
            return null;
        Container slot = parked[0];
        parked.RemoveAt(0);
        return slot;
    }

    public void ParkAllVisible()
    {
        List<Container> shown = new List<Container>(Visible);
        Visible.Clear();
        for (int i = 0; i < shown.Count; ++i)
            Park(shown[i]);
    }

    // Slots taken out and not returned keep their items.
    public void DestroyAll()
    {
        for (int i = 0; i < Visible.Count; ++i)
            Park(Visible[i]);
        Visible.Clear();
        foreach (List<Container> parked in Parked.Values)
        {
            for (int i = 0; i < parked.Count; ++i)
            {
                if (parked[i] != null && parked[i].Item != null)
                {
                    // Taken out of the panel while still active, its widgets would make a UI root of their own
                    // before the destruction at the frame's end.
                    parked[i].Item.SetActive(false);
                    UITools.DestroySafely(parked[i].Item);
                }
            }
            parked.Clear();
        }
        Parked.Clear();
    }
}
