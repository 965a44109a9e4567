using NerraEngine;
using Vintar.Common;

// Counts from 0: every even index is a tall row (kind 0), every odd one a short row (kind 1). A slot is
// made from its kind's template only when no parked slot is handed in; Created counts those per kind.
public class SampleListSource : ItemSource
{
    static readonly object[] Kinds = { 0, 1 };

    readonly GameObject[] templates;
    readonly int count;
    public readonly int[] Created = new int[2];
    public int Asked;

    public SampleListSource(int count, GameObject tall, GameObject shorter)
    {
        this.count = count;
        templates = new[] { tall, shorter };
    }

    public static int KindOf(int index)
    {
        return index & 1;
    }

    public override int Count()
    {
        return count;
    }

    public override object GetItem(int index)
    {
        return Kinds[KindOf(index)];
    }

    public override object CreateView(object reuse, int index)
    {
        ++Asked;
        Container slot = reuse as Container;
        if (slot == null)
        {
            int kind = KindOf(index);
            ++Created[kind];
            slot = new Container(templates[kind]);
            if (slot.Item == null)
                return null;
            slot.Item.SetActive(true);
            slot.Item.name = kind == 0 ? "tall row" : "short row";
        }
        UIWidget widget = slot.Item.GetComponent<UIWidget>();
        if (widget != null)
            widget.color = ShadeOf(index);
        return slot;
    }

    // Tall rows blue, short rows orange, lighter every step of five.
    public static Color ShadeOf(int index)
    {
        float step = (index % 5) * 0.15f;
        return KindOf(index) == 0 ? new Color(0.1f + step, 0.3f + step, 1, 1) : new Color(1, 0.5f + step, 0.1f, 1);
    }
}
