using System;
using System.Collections.Generic;
using NerraEngine;

namespace Nerra.Tests
{
    public enum PlainEnum { First = 1, Second = 7 }
    public enum ByteEnum : byte { Low, High = 200 }
    public enum LongEnum : long { Wide = 1 }

    [Serializable]
    public struct Pair
    {
        public int a;
        public float b;
    }

    [Serializable]
    public class Leaf
    {
        public int value = 5;
        public string label;
    }

    public class NotSerializableLeaf
    {
        public int value;
    }

    [Serializable]
    public class Tracked : ISerializationCallbackReceiver
    {
        public int value;
        [NonSerialized] public int before;
        [NonSerialized] public int after;

        public void OnBeforeSerialize() { ++before; }
        public void OnAfterDeserialize() { ++after; }
    }

    [Serializable]
    public class Level1
    {
        public int depth = 1;
        public Vector3 point;
        public Level2 next;
        public int[] numbers;
        public List<int> list;
    }
    [Serializable]
    public class Level2
    {
        public int depth = 2;
        public Vector3 point;
        public Level3 next;
        public int[] numbers;
        public List<int> list;
    }
    [Serializable]
    public class Level3
    {
        public int depth = 3;
        public Vector3 point;
        public Level4 next;
        public int[] numbers;
        public List<int> list;
    }
    [Serializable]
    public class Level4
    {
        public int depth = 4;
        public Vector3 point;
        public Level5 next;
        public int[] numbers;
        public List<int> list;
    }
    [Serializable]
    public class Level5
    {
        public int depth = 5;
        public Vector3 point;
        public Level6 next;
        public int[] numbers;
        public List<int> list;
    }
    [Serializable]
    public class Level6
    {
        public int depth = 6;
        public Vector3 point;
        public Level7 next;
        public int[] numbers;
        public List<int> list;
    }
    [Serializable]
    public class Level7
    {
        public int depth = 7;
        public Vector3 point;
        public Level8 next;
        public int[] numbers;
        public List<int> list;
    }
    [Serializable]
    public class Level8
    {
        public int depth = 8;
        public Vector3 point;
        public Level9 next;
        public int[] numbers;
        public List<int> list;
    }
    [Serializable]
    public class Level9
    {
        public int depth = 9;
        public Vector3 point;
        public int[] numbers;
        public List<int> list;
    }

    public class ScriptBase : MonoBehaviour
    {
        public int baseValue;
    }

    // A field of every family, arrays and lists of them, nested classes and fields that are not serialized.
    public class EveryFamily : ScriptBase
    {
        public bool flag;
        public byte small;
        public int count;
        public float ratio;
        public double precise;
        public string title;
        public string missing;
        public Vector2 v2;
        public Vector3 v3;
        public Vector4 v4;
        public Rect rect;
        public Quaternion rotation;
        public Matrix4x4 matrix;
        public Bounds bounds;
        public Color color;
        public Color32 color32;
        public LayerMask mask;
        public PlainEnum plain;
        public ByteEnum tiny;
        public AnimationCurve curve;
        public Gradient gradient;
        public RectOffset offset;
        public GUIStyle style;
        public TextAsset asset;
        public Pair pair;
        public Leaf leaf;
        public NotSerializableLeaf plainLeaf;
        public int[] numbers;
        public List<int> list;
        public string[] names;
        public TextAsset[] assets;
        public Leaf[] leaves;
        public Pair[] pairs;
        public List<Leaf> leafList;
        public byte[] bytes;
        public bool[] flags;
        public Vector3[] points;
        public GUIStyle[] styles;
        public int[] absentNumbers;
        public Level1 deep;
        public Tracked tracked;
        [SerializeField] private int kept;
        private int hidden;
        public static int shared;
        public readonly int fixedValue = 3;
        public const int Constant = 4;
        [NonSerialized] public int transientValue;
        public short shortValue;
        public long longValue;
        public uint unsignedValue;
        public char letter;
        public Action callback;
        public EveryFamily self;
        public int[,] grid;
        public Dictionary<int, int> map;

        public int Kept { get { return kept; } set { kept = value; } }

        public void Fill(TextAsset first, TextAsset second)
        {
            baseValue = 11; flag = true; small = 9; count = -12; ratio = 0.5f; precise = 1e300; title = "h\u00e9llo";
            v2.x = 1; v2.y = 2; v3.x = 3; v3.y = 4; v3.z = 5; v4.x = 6; v4.w = 7;
            rect.x = 8; rect.height = 9; rotation.y = 0.25f; rotation.w = 1;
            matrix.m01 = 2; matrix.m10 = 4; matrix.m33 = 15;
            bounds.center = new Vector3(1, 0, 0); bounds.extents = new Vector3(0, 0, 2); color.r = 0.5f; color.a = 1;
            color32.r = 1; color32.g = 2; color32.b = 3; color32.a = 4; mask = 0x101;
            plain = PlainEnum.Second; tiny = ByteEnum.High;
            Keyframe key = new Keyframe(1, 2);
            curve = new AnimationCurve(key, key);
            gradient = new Gradient(); offset = new RectOffset(); style = new GUIStyle();
            styles = new GUIStyle[] { null, new GUIStyle() };
            asset = first;
            pair.a = 3; pair.b = 4.5f;
            leaf = new Leaf(); leaf.value = 6; leaf.label = "leaf";
            numbers = new int[] { 1, 2, 3 };
            list = new List<int> { 4, 5, 6, 7 };
            names = new string[] { "a", null, "ccc" };
            assets = new TextAsset[] { second, null, first };
            leaves = new Leaf[] { new Leaf(), null };
            pairs = new Pair[2]; pairs[1].a = 8;
            leafList = new List<Leaf> { new Leaf() };
            bytes = new byte[] { 1, 2, 3 };
            flags = new bool[] { true, false, true };
            points = new Vector3[1]; points[0].y = 9;
            deep = new Level1(); deep.next = new Level2(); deep.next.numbers = new int[] { 10 };
            tracked = new Tracked(); tracked.value = 12;
            kept = 13; Hidden = 14;
        }

        static string Join<T>(IEnumerable<T> items)
        {
            if (items == null) return "null";
            List<string> parts = new List<string>();
            foreach (T item in items) parts.Add(item == null ? "null" : item.ToString());
            return "[" + string.Join(",", parts.ToArray()) + "]";
        }

        static string Describe(Leaf leaf) { return leaf == null ? "null" : leaf.value + ":" + (leaf.label ?? "null"); }

        public string Describe()
        {
            List<string> parts = new List<string>();
            parts.Add(baseValue + " " + flag + " " + small + " " + count + " " + ratio + " " + precise.ToString("R"));
            parts.Add((title ?? "null") + "|" + (missing ?? "null"));
            parts.Add(v2.x + "," + v2.y + " " + v3.x + "," + v3.y + "," + v3.z + " " + v4.x + "," + v4.w);
            parts.Add(rect.x + "," + rect.height + " " + rotation.y + "," + rotation.w);
            parts.Add(matrix.m01 + "," + matrix.m10 + "," + matrix.m33 + " " + bounds.center.x + "," + bounds.extents.z);
            parts.Add(color.r + "," + color.a + " " + color32.r + color32.g + color32.b + color32.a + " " + mask.value);
            parts.Add(plain + " " + tiny + " " + (curve == null ? "null" : "curve") + " " + (asset == null ? "null" : asset.GetInstanceID().ToString()));
            parts.Add(pair.a + "," + pair.b + " " + Describe(leaf));
            parts.Add(Join(numbers) + Join(list) + Join(names) + Join(bytes) + Join(flags));
            List<string> ids = new List<string>();
            if (assets != null) foreach (TextAsset a in assets) ids.Add(a == null ? "null" : a.GetInstanceID().ToString());
            parts.Add(Join(ids));
            List<string> leafText = new List<string>();
            if (leaves != null) foreach (Leaf l in leaves) leafText.Add(Describe(l));
            if (leafList != null) foreach (Leaf l in leafList) leafText.Add(Describe(l));
            parts.Add(Join(leafText) + (pairs == null ? "null" : pairs.Length + ":" + pairs[1].a));
            parts.Add(points == null ? "null" : points.Length + ":" + points[0].y);
            parts.Add(deep == null ? "null" : deep.depth + " " + (deep.next == null ? "null" : Join(deep.next.numbers)));
            parts.Add((tracked == null ? "null" : tracked.value.ToString()) + " " + kept + " " + hidden);
            return string.Join("\n", parts.ToArray());
        }
        public int Hidden { get { return hidden; } set { hidden = value; } }

        // Every level of the nested chain, with values that differ from the defaults.
        public void FillDeep()
        {
            deep = new Level1(); deep.next = new Level2(); deep.next.next = new Level3();
            deep.next.next.next = new Level4(); deep.next.next.next.next = new Level5();
            Level5 l5 = deep.next.next.next.next;
            l5.next = new Level6(); l5.next.next = new Level7(); l5.next.next.next = new Level8();
            l5.next.next.next.next = new Level9();
            Level8 l8 = l5.next.next.next;
            SetLevel(ref deep.depth, ref deep.point, ref deep.numbers, ref deep.list, 1);
            SetLevel(ref deep.next.depth, ref deep.next.point, ref deep.next.numbers, ref deep.next.list, 2);
            SetLevel(ref deep.next.next.depth, ref deep.next.next.point, ref deep.next.next.numbers, ref deep.next.next.list, 3);
            Level4 l4 = deep.next.next.next;
            SetLevel(ref l4.depth, ref l4.point, ref l4.numbers, ref l4.list, 4);
            SetLevel(ref l5.depth, ref l5.point, ref l5.numbers, ref l5.list, 5);
            SetLevel(ref l5.next.depth, ref l5.next.point, ref l5.next.numbers, ref l5.next.list, 6);
            SetLevel(ref l5.next.next.depth, ref l5.next.next.point, ref l5.next.next.numbers, ref l5.next.next.list, 7);
            SetLevel(ref l8.depth, ref l8.point, ref l8.numbers, ref l8.list, 8);
            SetLevel(ref l8.next.depth, ref l8.next.point, ref l8.next.numbers, ref l8.next.list, 9);
        }

        static void SetLevel(ref int depth, ref Vector3 point, ref int[] numbers, ref List<int> list, int level)
        {
            depth = level * 11; point.x = level; point.y = level + 0.5f; point.z = -level;
            numbers = new int[] { level, level * 10 }; list = new List<int> { level * 100 };
        }

        static string LevelText(int depth, Vector3 point, int[] numbers, List<int> list)
        {
            return depth + " " + point.x + "," + point.y + "," + point.z + " " + Join(numbers) + Join(list);
        }

        // One line per level of the chain, "null" where it ends.
        public string DescribeDeep()
        {
            List<string> parts = new List<string>();
            Level1 l1 = deep;
            if (l1 == null) return "null";
            parts.Add(LevelText(l1.depth, l1.point, l1.numbers, l1.list));
            Level2 l2 = l1.next;
            if (l2 != null) parts.Add(LevelText(l2.depth, l2.point, l2.numbers, l2.list));
            Level3 l3 = l2 == null ? null : l2.next;
            if (l3 != null) parts.Add(LevelText(l3.depth, l3.point, l3.numbers, l3.list));
            Level4 l4 = l3 == null ? null : l3.next;
            if (l4 != null) parts.Add(LevelText(l4.depth, l4.point, l4.numbers, l4.list));
            Level5 l5 = l4 == null ? null : l4.next;
            if (l5 != null) parts.Add(LevelText(l5.depth, l5.point, l5.numbers, l5.list));
            Level6 l6 = l5 == null ? null : l5.next;
            if (l6 != null) parts.Add(LevelText(l6.depth, l6.point, l6.numbers, l6.list));
            Level7 l7 = l6 == null ? null : l6.next;
            if (l7 != null) parts.Add(LevelText(l7.depth, l7.point, l7.numbers, l7.list));
            Level8 l8 = l7 == null ? null : l7.next;
            if (l8 != null) parts.Add(LevelText(l8.depth, l8.point, l8.numbers, l8.list));
            Level9 l9 = l8 == null ? null : l8.next;
            parts.Add(l9 == null ? "null" : LevelText(l9.depth, l9.point, l9.numbers, l9.list));
            return string.Join("\n", parts.ToArray());
        }

        public int TrackedBefore { get { return tracked == null ? -1 : tracked.before; } }
        public int TrackedAfter { get { return tracked == null ? -1 : tracked.after; } }
    }

    [SerializePrivateVariables]
    public class PrivateFields : MonoBehaviour
    {
        private int secret;
        public int Secret { get { return secret; } }
    }

    public class BadEnum : MonoBehaviour
    {
        public LongEnum wide;
        public int after;
    }

    // Fields whose stream form the tests check byte by byte.
    public class Layouts : MonoBehaviour
    {
        public bool flag;
        public int after;
        public Matrix4x4 matrix;
        public Color32 color32;
        public Color color;
        public string missing;
        public int[] none;
        public byte[] three;
        public int[] numbers;
        public int last;
    }

    public class OnlyValues : MonoBehaviour
    {
        public int a;
        public float b;
        public string c;
    }

    public class SelfReference : TextAsset
    {
        public SelfReference other;
    }

    public class Receiver : MonoBehaviour, ISerializationCallbackReceiver
    {
        public int value;
        public Tracked inner;
        [NonSerialized] public int before;
        [NonSerialized] public int after;

        public void OnBeforeSerialize() { ++before; }
        public void OnAfterDeserialize() { ++after; }
    }

    // Fifty fields of mixed families.
    public class Fifty : MonoBehaviour
    {
        public int f0;
        public float f1;
        public bool f2;
        public Vector3 f3;
        public string f4;
        public int f5;
        public float f6;
        public bool f7;
        public Vector3 f8;
        public string f9;
        public int f10;
        public float f11;
        public bool f12;
        public Vector3 f13;
        public string f14;
        public int f15;
        public float f16;
        public bool f17;
        public Vector3 f18;
        public string f19;
        public int f20;
        public float f21;
        public bool f22;
        public Vector3 f23;
        public string f24;
        public int f25;
        public float f26;
        public bool f27;
        public Vector3 f28;
        public string f29;
        public int f30;
        public float f31;
        public bool f32;
        public Vector3 f33;
        public string f34;
        public int f35;
        public float f36;
        public bool f37;
        public Vector3 f38;
        public string f39;
        public int f40;
        public float f41;
        public bool f42;
        public Vector3 f43;
        public string f44;
        public int f45;
        public float f46;
        public bool f47;
        public Vector3 f48;
        public string f49;
    }
}
