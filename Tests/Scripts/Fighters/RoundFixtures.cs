using System;
using System.Collections.Generic;
using System.Runtime.Serialization;

namespace Nerra.Tests.Scripts.Fighters
{
    // A generator that answers the fight's draws from a script (a range of width up to 1 gives its
    // minimum without a script entry, as SafeRandom does) or from SafeRandom, and records every call.
    public class RecordingRange
    {
        public readonly List<int[]> Calls = new List<int[]>();
        readonly Queue<int> script;

        public RecordingRange(params int[] results)
        {
            script = results == null ? null : new Queue<int>(results);
        }

        public static RecordingRange Seeded()
        {
            return new RecordingRange(null);
        }

        // When set, draws past the script's end come from SafeRandom.
        public bool ThenSeeded;

        public int Draw(int min, int max)
        {
            int result;
            if (script == null || (ThenSeeded && script.Count == 0 && max - min > 1))
                result = SafeRandom.Range(min, max);
            else if (max - min <= 1)
                result = min;
            else
            {
                if (script.Count == 0)
                    throw new InvalidOperationException("unscripted draw Range(" + min + ", " + max + ")");
                result = script.Dequeue();
                if (result < min || result >= max)
                    throw new InvalidOperationException("scripted " + result + " outside Range(" + min + ", " + max + ")");
            }
            Calls.Add(new[] { min, max, result });
            return result;
        }

        public int Left
        {
            get { return script == null ? 0 : script.Count; }
        }
    }

    // The balance values, the character table and the draw, kept and put back around a test.
    public class RoundState : IDisposable
    {
        readonly int[] balance;
        readonly Dictionary<CharacterType, CharacterData> characters;

        public RoundState()
        {
            balance = new[]
            {
                CharacterDatabase.MinMovesPerSide, CharacterDatabase.MaxMovesPerSide, CharacterDatabase.MinHitsPerSide,
                CharacterDatabase.MaxHitsPerSide, CharacterDatabase.MinHitsPerMove, CharacterDatabase.MaxHitsPerMove,
            };
            characters = CharacterDatabase.Characters;
        }

        public static void SetBalance(int minMoves, int maxMoves, int minSide, int maxSide, int minMove, int maxMove)
        {
            CharacterDatabase.MinMovesPerSide = minMoves;
            CharacterDatabase.MaxMovesPerSide = maxMoves;
            CharacterDatabase.MinHitsPerSide = minSide;
            CharacterDatabase.MaxHitsPerSide = maxSide;
            CharacterDatabase.MinHitsPerMove = minMove;
            CharacterDatabase.MaxHitsPerMove = maxMove;
        }

        public void Dispose()
        {
            SetBalance(balance[0], balance[1], balance[2], balance[3], balance[4], balance[5]);
            CharacterDatabase.Characters = characters;
            CharacterRoundLogic.Range = SafeRandom.Range;
        }

        // A style record without its localized name.
        public static RockPaperScissorsData Style()
        {
            return (RockPaperScissorsData)FormatterServices.GetUninitializedObject(typeof(RockPaperScissorsData));
        }

        public static CharacterInformation Fighter(CharacterType type, string scene, RockPaperScissorsData style)
        {
            CharacterInformation information = new CharacterInformation();
            information.characterData = new CharacterData();
            information.characterData.Type = type;
            information.characterData.SceneName = scene;
            information.characterData.Style = style;
            return information;
        }

        // A table of count characters whose scenes are "Arena1" up.
        public static void SetCharacters(int count)
        {
            Dictionary<CharacterType, CharacterData> table = new Dictionary<CharacterType, CharacterData>();
            for (int t = 1; t <= count; ++t)
                table.Add((CharacterType)t, Fighter((CharacterType)t, "Arena" + t, null).characterData);
            CharacterDatabase.Characters = table;
        }

        public static string Kinds(List<List<RoundHit>> moves)
        {
            List<string> parts = new List<string>();
            foreach (List<RoundHit> move in moves)
            {
                string text = "";
                foreach (RoundHit hit in move)
                    text += KindLetter(hit.Kind);
                parts.Add(text);
            }
            return string.Join(" ", parts.ToArray());
        }

        // N normal, P special, S super move, C countered, O show-off.
        static string KindLetter(RoundHitKind kind)
        {
            switch (kind)
            {
                case RoundHitKind.Normal: return "N";
                case RoundHitKind.Special: return "P";
                case RoundHitKind.SuperMove: return "S";
                case RoundHitKind.Countered: return "C";
                case RoundHitKind.ShowOff: return "O";
                default: return "?";
            }
        }

        public static uint Bits(float value)
        {
            return BitConverter.ToUInt32(BitConverter.GetBytes(value), 0);
        }
    }
}
