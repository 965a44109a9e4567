using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The source of the challenge list view: its entries and one cell per visible entry, made from the cell
// template. The list view that takes it as its source hears Refresh.
public class ChallengeListAdapter : ListItemSource<GameSelectionChallenges.ChallengeObject>
{
    public readonly GameObject cellTemplate;
    public readonly RecyclingList listView;
    public readonly object viewOwner;

    public ChallengeListAdapter(List<GameSelectionChallenges.ChallengeObject> items, GameObject cellTemplate,
        RecyclingList listView, object viewOwner)
        : base(items ?? new List<GameSelectionChallenges.ChallengeObject>())
    {
        this.cellTemplate = cellTemplate;
        this.listView = listView;
        this.viewOwner = viewOwner;
    }

    // The list itself, which the entries' removal changes.
    public List<GameSelectionChallenges.ChallengeObject> GetItems()
    {
        return list;
    }

    // Replaces the entries with those of the given list (none: no entries); the caller refreshes.
    public void SetItems(List<GameSelectionChallenges.ChallengeObject> items)
    {
        if (items == list)
            return;
        list.Clear();
        if (items != null)
            list.AddRange(items);
    }

    // Every cell comes from the one template, so any parked cell may show any entry.
    public override object GetItem(int index)
    {
        return null;
    }

    public override object CreateView(object reuse, int index)
    {
        Container cell = reuse as Container;
        if (cell == null)
        {
            cell = new Container(cellTemplate);
            if (cell.Item != null)
                cell.Item.SetActive(true);
        }
        return cell;
    }

    // The list view lays its cells out again from the top.
    public void Refresh()
    {
        NotifyChanged();
    }
}
