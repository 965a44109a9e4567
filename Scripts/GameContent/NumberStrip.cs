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

    [NonSerialized]
    public float position;
    [NonSerialized]
    public float lastDelta;
    [NonSerialized]
    public float target;
    // The ring slot of the leftmost cell and its position along the tape.
    [NonSerialized]
    public int headSlot;
    [NonSerialized]
    public int headIndex;
    [NonSerialized]
    public float animationStart;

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
        float width = cells[0].GetWidth();
        target = width * (value / valueStep);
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
        float t = (position - animationStart) / (target - animationStart);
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
        float spacing = cells[0].GetSpacing();
        pointer.SetProgress(Fmod(position, spacing) / spacing, speed, false);
    }

    void SettleStep()
    {
        float spacing = cells[0].GetSpacing();
        float rest = Fmod(position, spacing);
        float speed = speedCurve.Evaluate(1.0f);
        float step = speed * GameSpeed.DeltaTime;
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
        pointer.SetProgress(Fmod(position, spacing) / spacing, speed, true);
    }

    // The remainder with the dividend's sign, as C's fmod.
    static float Fmod(float a, float b)
    {
        return a % b;
    }

    void MoveCells(float dx)
    {
        int n = cells.Length;
        foreach (NumberStripCell cell in cells)
        {
            Vector3 p = cell.transform.localPosition;
            cell.transform.localPosition = new Vector3(p.x + dx, 0, 0);
        }
        float leftEdge = -panel.GetWidth() / 2;
        float x = cells[headSlot].transform.localPosition.x - leftEdge;
        if (dx < 0)
        {
            while (x < -cells[headSlot].GetWidth())
            {
                NumberStripCell cell = cells[headSlot];
                float w = cell.GetWidth();
                cell.transform.localPosition = new Vector3(cell.transform.localPosition.x + w * n, 0, 0);
                cell.SetValue((headIndex + n) * valueStep, headIndex + n);
                headIndex += 1;
                headSlot = (headSlot + 1) % n;
                x = cells[headSlot].transform.localPosition.x - leftEdge;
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
