using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The source of the challenge list view: its entries and one row cell per visible entry, made from the cell
// template (also the rows' own template for the temporary row of a removal). The list view that takes it as
// its source hears Refresh.
public class ChallengeListAdapter : ListItemSource<GameSelectionChallenges.ChallengeObject>
{
    public const string NameSeparator = "_";

    public readonly GameObject cellTemplate;
    public readonly RecyclingList listView;
    // The list view's scroll area, which the rows' presses and drags move.
    public readonly UIScrollArea listViewPart;
    public readonly object viewOwner;

    public ChallengeListAdapter(List<GameSelectionChallenges.ChallengeObject> items, GameObject cellTemplate,
        RecyclingList listView, object viewOwner)
        : base(items ?? new List<GameSelectionChallenges.ChallengeObject>())
    {
        this.cellTemplate = cellTemplate;
        GameSelectionChallengeRow.rowPrefab = cellTemplate;
        this.listView = listView;
        // Compared as a reference: the adapter is made without an engine too.
        listViewPart = (object)listView != null ? listView.GetComponent<UIScrollArea>() : null;
        this.viewOwner = viewOwner;
    }

    public List<GameSelectionChallenges.ChallengeObject> items
    {
        get { return list; }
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
        return FillCell(reuse as ChallengeCell, index);
    }

    public ChallengeCell FillCell(ChallengeCell cell, int index)
    {
        if (cell == null)
        {
            cell = new ChallengeCell(cellTemplate);
            // A template kept inactive in the scene makes inactive clones.
            if (cell.Item != null)
                cell.Item.SetActive(true);
            GameSelectionChallengeRow made = cell.Item.GetComponent<GameSelectionChallengeRow>();
            cell.View = made;
            made.Init();
            made.Bind(listView, listViewPart);
            // The owner hears the rows' button actions.
            made.onAction = viewOwner as System.Action<Challenge, int>;
            cell.Measure(false);
            cell.SizeKnown = true;
        }
        GameSelectionChallengeRow row = (GameSelectionChallengeRow)cell.View;
        GameSelectionChallenges.ChallengeObject entry = list[index];
        cell.SizeKnown = row.Show(entry);
        Challenge challenge = entry.GetChallenge();
        // Asked before the marking, which would make every challenge seen.
        bool seen = ChallengeBadges.IsSeen(challenge);
        ChallengeBadges.MarkSeen(challenge);
        row.SetMarkerHidden(seen);
        row.SetRowIndex(index, index == Count() - 1);
        cell.Item.name = index + NameSeparator + challenge.Status;
        return cell;
    }

    // Lays the list out again so that the first visible entry still listed keeps its place on screen.
    public void Refresh()
    {
        int index = 0;
        float offset = 0;
        if ((object)listView == null || listView == null)
        {
            NotifyChanged();
            return;
        }
        float listY = listView.transform.localPosition.y;
        List<Container> visible = listView.VisibleSlots();
        Container first = visible != null && visible.Count > 0 ? listView.GetFirstEntry() : null;
        if (first != null)
        {
            index = first.DataIndex - 1;
            offset = first.StartY - listY;
        }
        if (visible != null)
        {
            foreach (Container cell in visible)
            {
                GameSelectionChallengeRow row = cell.View as GameSelectionChallengeRow;
                GameSelectionChallenges.ChallengeObject shown = row != null ? row.GetChallengeObject() : null;
                if (shown == null)
                    continue;
                int at = list.FindIndex(new ListEntryMatch(shown).SameOpponent);
                if (at >= 0)
                {
                    index = at;
                    offset = cell.StartY - listY;
                    break;
                }
            }
        }
        listView.ScrollToOffset(index, offset);
    }

    // Whether an entry is the one with the opponent of the given entry.
    sealed class ListEntryMatch
    {
        readonly string opponentId;

        public ListEntryMatch(GameSelectionChallenges.ChallengeObject shown)
        {
            Challenge challenge = shown.GetChallenge();
            opponentId = challenge != null ? challenge.Participant.UserId : null;
        }

        public bool SameOpponent(GameSelectionChallenges.ChallengeObject entry)
        {
            Challenge challenge = entry != null ? entry.GetChallenge() : null;
            return challenge != null && challenge.Participant.UserId == opponentId;
        }
    }
}

// A cell of the challenge list: its size is the row background's, measured again only after a binding
// that changed it.
public class ChallengeCell : Container
{
    public ChallengeCell(GameObject template) : base(template)
    {
    }

    public void Measure(bool ignored)
    {
        if (SizeKnown)
            return;
        GameSelectionChallengeRow row = View as GameSelectionChallengeRow;
        if (row == null)
        {
            base.CalculateSize(true);
            return;
        }
        LocalBounds = row.GetBounds();
        Width = LocalBounds.extents.x * 2;
        Height = LocalBounds.extents.y * 2;
        SizeKnown = true;
    }

    public override void CalculateSize(bool includeInactive)
    {
        Measure(includeInactive);
    }
}
