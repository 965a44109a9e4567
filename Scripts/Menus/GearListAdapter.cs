using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The gear of the gear screen's current tab for its list: each cell is made from the row template, its
// GearItem set up once with the screen's state and button callback and kept as the cell's view.
public class GearListAdapter : ListItemSource<GearData>
{
    public readonly GameObject cellTemplate;
    public readonly GearScreenState previewState;
    public readonly Action<Gear, GearItem.ButtonType> onButton;

    public GearListAdapter(List<GearData> items, GameObject cellTemplate, GearScreenState previewState,
        Action<Gear, GearItem.ButtonType> onButton) : base(items)
    {
        this.cellTemplate = cellTemplate;
        this.previewState = previewState;
        this.onButton = onButton;
    }

    public List<GearData> items
    {
        get { return list; }
    }

    // Every cell comes from the one template, so every parked cell may show any gear.
    public override object GetItem(int index)
    {
        return null;
    }

    public override object CreateView(object reuse, int index)
    {
        return FillCell(reuse as Container, index);
    }

    // A view that is not a GearItem is a fault of the cell and raises InvalidCastException.
    public Container FillCell(Container cell, int index)
    {
        if (cell == null)
        {
            cell = new Container(cellTemplate);
            // A template kept inactive in the scene makes inactive clones.
            if (cell.Item != null)
                cell.Item.SetActive(true);
        }
        if (cell.View == null)
        {
            GearItem made = cell.Item.GetComponent<GearItem>();
            made.Init(previewState);
            made.SetCallback(onButton);
            cell.View = made;
        }
        GearItem item = (GearItem)cell.View;
        item.SetGear(list[index]);
        return cell;
    }
}
