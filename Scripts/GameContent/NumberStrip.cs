using System;
using NerraEngine;

// An endless horizontal tape of numbered cells in a panel that rolls by a value: it speeds up and slows
// down along a curve, passes cell after cell under the pointer, settles back onto a cell boundary, plays a
// stop sound and calls back. A fixed ring of cells is recycled from one side to the other.
public class NumberStrip : MonoBehaviour
{
    public StripPointer pointer;

    // Tinted once with the cell colour of index 1.
    public UIWidget frameWidget;

    public AudioClip stopSound;

    // Panel units a second over the roll's progress 0..1.
    public AnimationCurve speedCurve;

    public GameObject cellPrefab;

    // The running roll's step; null while idle.
    [NonSerialized]
    public Action stepAction;

    [NonSerialized]
    public Action onFinished;

    [NonSerialized]
    public UIPanel panel;

    [NonSerialized]
    public NumberStripCell[] cells;

    // The value between neighbouring cells.
    public int valueStep = 1;

    // Distances along the tape in double precision: a float stops moving by a frame's step past a few
    // hundred million units.
    [NonSerialized]
    public double position;
    [NonSerialized]
    public double lastDelta;
    [NonSerialized]
    public double target;
    // The ring slot of the leftmost cell and its position along the tape.
    [NonSerialized]
    public int headSlot;
    [NonSerialized]
    public int headIndex;
    [NonSerialized]
    public double animationStart;

    // Longer rolls jump at once to this distance before their target.
    const float AnimatedLength = 2000;
    static readonly Vector3 SpawnOffset = new Vector3(0, 200, 0);

    void Awake()
    {
        Build();
    }

    void Start()
    {
        ResetStrip();
    }

    void Update()
    {
        GameUtils.InvokeIfSet(stepAction);
    }

    public void Build()
    {
        pointer.Initialize();
        Vector3 spawnPoint = transform.position + SpawnOffset;
        panel = GetComponent<UIPanel>();
        NumberStripCell first = MakeCell(spawnPoint);
        frameWidget.SetColor(first.GetColor(1));
        int n = (int)(panel.GetWidth() / first.GetWidth()) + 2;
        cells = new NumberStripCell[n];
        cells[0] = first;
        for (int i = 1; i < n; ++i)
            cells[i] = MakeCell(spawnPoint);
    }

    NumberStripCell MakeCell(Vector3 spawnPoint)
    {
        GameObject go = (GameObject)NerraEngine.Object.Instantiate(cellPrefab, spawnPoint, Quaternion.identity);
        NumberStripCell cell = go.GetComponent<NumberStripCell>();
        cell.transform.parent = transform;
        cell.transform.localScale = Vector3.one;
        return cell;
    }

    public void ResetStrip()
    {
        pointer.Reset();
        stepAction = null;
        headIndex = 0;
        headSlot = 0;
        position = 0;
        for (int i = 0; i < cells.Length; ++i)
        {
            NumberStripCell cell = cells[i];
            cell.SetValue(valueStep * i, i);
            cell.transform.localPosition = new Vector3(i * cell.GetWidth() - cell.GetCenterOffset(), 0, 0);
        }
    }

    public void ScrollBy(float value, Action finished)
    {
        if (stepAction != null)
            return;
        if (value < 0)
        {
            value = Math.Abs(value);
            Debug.LogWarning("NumberStrip: a negative roll is taken as its size: " + value);
        }
        // The numbers shown must stay integers.
        if (valueStep < 1 || float.IsNaN(value) || (double)value + (double)valueStep * (cells.Length + 1) > int.MaxValue)
        {
            Debug.LogError("NumberStrip: cannot roll by " + value + " in steps of " + valueStep);
            return;
        }
        double width = cells[0].GetWidth();
        target = width * ((double)value / valueStep);
        if (target > AnimatedLength)
        {
            position = target - AnimatedLength;
            MoveCells(-position);
            animationStart = position;
        }
        else
        {
            animationStart = 0;
        }
        onFinished = finished;
        // Nothing to roll: done at once rather than dividing 0 by 0 on the first step.
        if (target <= animationStart)
        {
            stepAction = SettleStep;
            return;
        }
        stepAction = ScrollStep;
    }

    void ScrollStep()
    {
        float t = (float)((position - animationStart) / (target - animationStart));
        float speed = speedCurve.Evaluate(t);
        lastDelta = speed * GameSpeed.DeltaTime;
        position += lastDelta;
        if (position < target)
        {
            MoveCells(-lastDelta);
        }
        else
        {
            MoveCells(-(lastDelta - (position - target)));
            position = target;
            stepAction = SettleStep;
        }
        double spacing = cells[0].GetSpacing();
        pointer.SetProgress((float)(Fmod(position, spacing) / spacing), speed, false);
    }

    void SettleStep()
    {
        double spacing = cells[0].GetSpacing();
        double rest = Fmod(position, spacing);
        float speed = speedCurve.Evaluate(1.0f);
        double step = speed * GameSpeed.DeltaTime;
        if (step < rest)
        {
            position -= step;
        }
        else
        {
            step = rest;
            position -= rest;
            stepAction = null;
            Action finished = onFinished;
            onFinished = null;
            GameUtils.InvokeIfSet(finished);
            if (SoundSettings.EffectsVolume > 0 && stopSound != null)
                SoundsManager.PlayEffect(stopSound);
        }
        MoveCells(step);
        pointer.SetProgress((float)(Fmod(position, spacing) / spacing), speed, true);
    }

    // The remainder with the dividend's sign, as C's fmod.
    static double Fmod(double a, double b)
    {
        return a % b;
    }

    void MoveCells(double dx)
    {
        int n = cells.Length;
        // Before the move: a long jump's float positions would lose the units the numbers depend on.
        double movedHeadX = cells[headSlot].transform.localPosition.x + dx;
        foreach (NumberStripCell cell in cells)
        {
            Vector3 p = cell.transform.localPosition;
            cell.transform.localPosition = new Vector3((float)(p.x + dx), 0, 0);
        }
        float leftEdge = -panel.GetWidth() / 2;
        float x = cells[headSlot].transform.localPosition.x - leftEdge;
        if (dx < 0)
        {
            // The cells wholly left of the panel go round to the right end one after the other; the ring is
            // contiguous, so the number of moves is known at once and a long jump costs no more than a step.
            float w = cells[headSlot].GetWidth();
            double headLeft = movedHeadX - leftEdge;
            if (headLeft >= -w)
                return;
            long moves = (long)Math.Ceiling((-w - headLeft) / w);
            double headX = movedHeadX + (double)moves * w;
            int oldIndex = headIndex;
            int oldSlot = headSlot;
            headIndex += (int)moves;
            headSlot = (int)((headSlot + moves) % n);
            for (int j = 0; j < n; ++j)
            {
                int slot = (headSlot + j) % n;
                NumberStripCell cell = cells[slot];
                cell.transform.localPosition = new Vector3((float)(headX + (double)j * w), 0, 0);
                // Only a cell that went round shows a new number.
                if (oldIndex + (slot - oldSlot + n) % n < headIndex)
                    cell.SetValue((headIndex + j) * valueStep, headIndex + j);
            }
        }
        else
        {
            while (x > 0 && headIndex > 0)
            {
                headIndex -= 1;
                headSlot = ((headSlot - 1) % n + n) % n;
                NumberStripCell cell = cells[headSlot];
                float w = cell.GetWidth();
                cell.transform.localPosition = new Vector3(cell.transform.localPosition.x - w * n, 0, 0);
                cell.SetValue(headIndex * valueStep, headIndex);
                x = cell.transform.localPosition.x - leftEdge;
            }
        }
    }
}
