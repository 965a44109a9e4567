using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The source of a user list: one row per user, made from the row template and handed the context once.
public class UserListAdapter : ListItemSource<ChallengeOpponent>
{
    public readonly GameObject rowPrefab;
    public readonly Action<ChallengeOpponent, int> onRowAction;
    public readonly Component rowContext;

    public UserListAdapter(GameObject rowPrefab, Component rowContext, Action<ChallengeOpponent, int> onRowAction)
        : base(new List<ChallengeOpponent>())
    {
        this.rowPrefab = rowPrefab;
        this.rowContext = rowContext;
        this.onRowAction = onRowAction;
    }

    public List<ChallengeOpponent> items
    {
        get { return list; }
        set
        {
            list.Clear();
            if (value != null)
                list.AddRange(value);
        }
    }

    public override object CreateView(object reuse, int index)
    {
        return GetView(reuse as Container, index);
    }

    public Container GetView(Container cell, int index)
    {
        if (cell == null)
        {
            cell = new Container(rowPrefab);
            if (cell.Item != null)
                cell.Item.SetActive(true);
            UserRow made = cell.Item.GetComponent<UserRow>();
            cell.View = made;
            made.Init(rowContext);
        }
        UserRow row = (UserRow)cell.View;
        row.onAction = onRowAction;
        row.Bind(list[index]);
        return cell;
    }
}
