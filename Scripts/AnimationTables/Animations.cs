using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Reflection;
using NerraEngine;

// The fighters' configured animations by character type and animation type, built once by the static
// constructor: a default pass the same for every row, then each fighter's own from the table's data
// resource. Read-only afterwards; fighters play copies. Main thread only.
public static class Animations
{
    // The animation types; a member's name is the fighter clip's name.
    public enum Type
    {
        None = 0,
        Idle = 1,
        EnterLeft = 2,
        EnterRight = 3,
        StepBack = 4,
        StepForward = 5,
        Guard = 6,
        StrikeJab = 7,
        StrikeCross = 8,
        StrikeHook = 9,
        StrikeUppercut = 10,
        StrikeKick = 11,
        StrikeLowKick = 12,
        StrikeKnee = 13,
        StrikeElbow = 14,
        StrikeSpin = 15,
        HitHead = 16,
        HitBody = 17,
        HitLow = 18,
        HitBack = 19,
        HitHeavy = 20,
        HitBlocked = 21,
        HitStagger = 22,
        HitFall = 23,
        SpecialFirst = 24,
        SpecialSecond = 25,
        SpecialThird = 26,
        Dash = 27,
        Fall = 28,
        GetUp = 29,
        VictoryFirst = 30,
        VictorySecond = 31,
        Defeat = 32,
        Stand = 33,
        Taunt = 34,
        Charge = 35,
        ThrowFirst = 36,
        ThrowSecond = 37,
        Dizzy = 38,
        Celebrate = 39,
        LoopFirst = 40,
        LoopSecond = 41,
    }

    // The resource of the fighters' own animations in this assembly.
    public const string DataResource = "AnimationTable.txt";
    // The order in which the fighters' own animations are applied.
    static readonly int[] CharacterOrder = { 3, 5, 2, 4, 1, 6 };

    public static string contactPointKey;
    public static int characterTypeCount;
    public static int typeCount;
    public static IAnim[][] table;

    static Animations()
    {
        contactPointKey = "contactPoint";
        characterTypeCount = Enum.GetValues(typeof(CharacterType)).Length;
        typeCount = Enum.GetValues(typeof(Type)).Length;
        table = new IAnim[characterTypeCount][];
        for (int r = 0; r < characterTypeCount; ++r)
            BuildDefaults(r);
        string data;
        using (Stream stream = Assembly.GetExecutingAssembly().GetManifestResourceStream(DataResource))
        using (StreamReader reader = new StreamReader(stream))
            data = reader.ReadToEnd();
        AnimationTableLoader.Apply(data, CharacterOrder);
    }

    // Its only effect: the table is built when it returns.
    public static void Init()
    {
    }

    public static IAnim Get(int characterType, Type type)
    {
        return table[characterType - 1][(int)type];
    }

    public static IAnim GetByIndex(int row, Type type)
    {
        return table[row][(int)type];
    }

    // A private copy for a fighter to play.
    public static IAnim GetCopy(int characterType, Type type)
    {
        return (IAnim)Get(characterType, type).Clone();
    }

    static void BuildDefaults(int r)
    {
        table[r] = new IAnim[typeCount];
        Create(r, 2, Type.Idle, Type.VictoryFirst, Type.VictorySecond, Type.LoopFirst, Type.LoopSecond);
        Create(r, 0, Type.EnterLeft, Type.EnterRight);
        Create(r, 1, Type.StepBack, Type.StepForward);
        for (int t = (int)Type.StrikeJab; t <= (int)Type.StrikeSpin; ++t)
            Create(r, 0, (Type)t);
        Create(r, 0, Type.Dash);
        for (int t = (int)Type.HitHead; t <= (int)Type.SpecialThird; ++t)
            Create(r, 0, (Type)t);
        Create(r, 0, Type.Fall, Type.GetUp, Type.Taunt);
        Create(r, 1, Type.Stand);
        Create(r, 0, Type.Defeat, Type.Guard, Type.Charge, Type.ThrowFirst, Type.ThrowSecond);
        Create(r, 3, Type.Dizzy);
        Create(r, 0, Type.Celebrate);

        IAnim dash = GetByIndex(r, Type.Dash);
        MoveForwardEvent step = new MoveForwardEvent();
        step.Distance = 4.0f;
        dash.AddEveryFrameEvent(step, Anim.EventTrigger.None, Anim.EventTrigger.None);
        dash.SetFollowUps(new IAnim[] { Anim.Create(Type.Stand, 1) });
        GetByIndex(r, Type.Fall).SetFollowUps(new IAnim[] { Anim.Create(Type.Stand, 1) });

        foreach (Type type in new[] { Type.Idle, Type.VictoryFirst, Type.VictorySecond, Type.LoopFirst, Type.LoopSecond })
            GetByIndex(r, type).SetBlendOutFrames(7.0f);
        foreach (Type type in new[] { Type.Charge, Type.EnterLeft, Type.EnterRight })
            GetByIndex(r, type).SetBlendOutFrames(5.0f);
    }

    static void Create(int r, int mode, params Type[] types)
    {
        foreach (Type type in types)
            table[r][(int)type] = Anim.Create(type, mode);
    }
}

// Applies the data of the fighters' own animations to the table: cells named by "cell <character type>
// <animation type>", then one operation a line (see the data's head). Anything it cannot read raises,
// naming the line.
public static class AnimationTableLoader
{
    public const string LineMessage = "Animation table, line ";

    public class DataException : Exception
    {
        public DataException(string message)
            : base(message)
        {
        }
    }

    class Cell
    {
        public int character;
        public Animations.Type type;
        public int line;
        public readonly List<Action<IAnim>> operations = new List<Action<IAnim>>();
    }

    // Reads the whole data first, then applies the cells of the characters in the order given (each
    // character's in data order); a cell of a character outside the order is refused.
    public static void Apply(string data, int[] characterOrder)
    {
        List<Cell> cells = new List<Cell>();
        Cell current = null;
        string[] lines = data.Split('\n');
        for (int i = 0; i < lines.Length; ++i)
        {
            string line = lines[i].Trim();
            if (line.Length == 0 || line[0] == '#')
                continue;
            string[] words = line.Split(new[] { ' ', '\t' }, StringSplitOptions.RemoveEmptyEntries);
            if (words[0] == "cell")
            {
                Exactly(words, 3, i);
                int character = Integer(words[1], i);
                int type = Integer(words[2], i);
                if (character < 1 || character > Animations.characterTypeCount || type < 1 || type >= Animations.typeCount)
                    throw Fault(i, "no cell " + character + " " + type + " in the table");
                if (Array.IndexOf(characterOrder, character) < 0)
                    throw Fault(i, "character type " + character + " has no animations of its own");
                current = new Cell { character = character, type = (Animations.Type)type, line = i };
                cells.Add(current);
                continue;
            }
            if (current == null)
                throw Fault(i, "an operation before the first cell");
            current.operations.Add(Operation(words, i));
        }
        foreach (int character in characterOrder)
        {
            foreach (Cell cell in cells)
            {
                if (cell.character != character)
                    continue;
                IAnim anim = Animations.Get(character, cell.type);
                foreach (Action<IAnim> operation in cell.operations)
                    operation(anim);
            }
        }
    }

    // The operation of a line, its values read and checked.
    static Action<IAnim> Operation(string[] w, int line)
    {
        switch (w[0])
        {
        case "event":
        {
            Count(w, 4, line);
            float time = Float(w[1], line);
            Func<AnimEvent> make = EventMaker(w, 2, line);
            Anim.EventGroups[] groups = Groups(w[w.Length - 1], line);
            return delegate(IAnim anim) { anim.AddEventAtFrame(time, make(), groups); };
        }
        case "at":
        {
            Count(w, 4, line);
            Anim.EventTrigger trigger = (Anim.EventTrigger)Integer(w[1], line);
            Func<AnimEvent> make = EventMaker(w, 2, line);
            Anim.EventGroups[] groups = Groups(w[w.Length - 1], line);
            return delegate(IAnim anim) { anim.AddEvent(make(), trigger, groups); };
        }
        case "trigger":
        {
            Exactly(w, 3, line);
            float time = Float(w[1], line);
            Anim.EventTrigger trigger = (Anim.EventTrigger)Integer(w[2], line);
            return delegate(IAnim anim) { anim.AddTriggerFrame(time, trigger); };
        }
        case "contact":
        {
            Exactly(w, 4, line);
            Vector3 point = new Vector3(Float(w[1], line), Float(w[2], line), Float(w[3], line));
            return delegate(IAnim anim) { anim.SetParam(Animations.contactPointKey, point); };
        }
        case "margin":
        {
            Exactly(w, 2, line);
            float margin = Float(w[1], line);
            return delegate(IAnim anim) { anim.SetBlendOutFrames(margin); };
        }
        case "rangehigh":
        {
            Exactly(w, 2, line);
            float high = Float(w[1], line);
            return delegate(IAnim anim) { anim.SetMaxSpeed(high); };
        }
        case "range":
        {
            Exactly(w, 3, line);
            float low = Float(w[1], line);
            float high = Float(w[2], line);
            return delegate(IAnim anim) { anim.SetSpeedRange(low, high); };
        }
        case "catch":
        {
            Exactly(w, 4, line);
            Vector3 offset = new Vector3(Float(w[1], line), Float(w[2], line), Float(w[3], line));
            return delegate(IAnim anim) { anim.CatchOffset = offset; };
        }
        case "frames":
        {
            Exactly(w, 2, line);
            float frames = Float(w[1], line);
            if (!(frames > 0.0f))
                throw Fault(line, "an animation of " + w[1] + " frames");
            return delegate(IAnim anim) { anim.LengthFrames = frames; };
        }
        case "catchframe":
        {
            Exactly(w, 2, line);
            float frame = Float(w[1], line);
            if (frame < 0.0f)
                throw Fault(line, "a catch before the first frame");
            return delegate(IAnim anim) { anim.CatchFrame = frame; };
        }
        case "spacing":
        {
            Exactly(w, 2, line);
            float parameter = Float(w[1], line);
            return delegate(IAnim anim)
            {
                ApproachEvent spacing = new ApproachEvent();
                spacing.Speed = parameter;
                anim.AddEveryFrameEvent(spacing, Anim.EventTrigger.None, Anim.EventTrigger.None);
            };
        }
        default:
            throw Fault(line, "no operation \"" + w[0] + "\"");
        }
    }

    // The maker of the event whose kind is word k; its values follow, then the groups.
    static Func<AnimEvent> EventMaker(string[] w, int k, int line)
    {
        switch (w[k])
        {
        case "spawn":
        {
            Exactly(w, k + 5, line);
            int attach = Integer(w[k + 1], line);
            string prefab = w[k + 2];
            int mode = Integer(w[k + 3], line);
            return delegate { return new EffectAnimEvent(attach, prefab, mode); };
        }
        case "spawnoffset":
        {
            Exactly(w, k + 8, line);
            int attach = Integer(w[k + 1], line);
            string prefab = w[k + 2];
            Vector3 offset = new Vector3(Float(w[k + 3], line), Float(w[k + 4], line), Float(w[k + 5], line));
            int mode = Integer(w[k + 6], line);
            return delegate { return new EffectAnimEvent(attach, prefab, offset, mode); };
        }
        case "timed":
        {
            Exactly(w, k + 5, line);
            int attach = Integer(w[k + 1], line);
            string prefab = w[k + 2];
            float parameter = Float(w[k + 3], line);
            return delegate { return new AttachedEffectAnimEvent(attach, prefab, parameter); };
        }
        default:
            throw Fault(line, "no event \"" + w[k] + "\"");
        }
    }

    static Anim.EventGroups[] Groups(string text, int line)
    {
        if (text == "-")
            return new Anim.EventGroups[0];
        string[] parts = text.Split(',');
        Anim.EventGroups[] groups = new Anim.EventGroups[parts.Length];
        for (int i = 0; i < parts.Length; ++i)
            groups[i] = (Anim.EventGroups)Integer(parts[i], line);
        return groups;
    }

    static void Count(string[] w, int least, int line)
    {
        if (w.Length < least)
            throw Fault(line, "\"" + w[0] + "\" needs more values");
    }

    static void Exactly(string[] w, int count, int line)
    {
        if (w.Length != count)
            throw Fault(line, "\"" + w[0] + "\" takes " + (count - 1) + " values, not " + (w.Length - 1));
    }

    static int Integer(string text, int line)
    {
        int value;
        if (!int.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value))
            throw Fault(line, "\"" + text + "\" is no integer");
        return value;
    }

    static float Float(string text, int line)
    {
        float value;
        if (!float.TryParse(text, NumberStyles.AllowLeadingSign | NumberStyles.AllowDecimalPoint, CultureInfo.InvariantCulture,
                out value))
            throw Fault(line, "\"" + text + "\" is no number");
        return value;
    }

    static DataException Fault(int index, string what)
    {
        return new DataException(LineMessage + (index + 1).ToString(CultureInfo.InvariantCulture) + ": " + what);
    }
}
