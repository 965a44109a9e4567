using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using Nerra.Tests.Host;
using Vintar.Common;

namespace Nerra.Tests.GameScripts.GenericInstances
{
    // Three keys: a flag, a name and a time stamp.
    public enum TriKey { Flag, Name, Stamp }

    // An enumeration the game's assemblies declare, so records may hold its values.
    public enum Shade { Red, Green, Blue }

    // One key per record type code.
    public enum AllKey { Bool, Bools, Single, Singles, Shade, Shades, Int, Ints, Text, Texts, Stamp }

    // The player data's shape: six strings, five Booleans, six integers, two floats, four date-times.
    public enum PlayerKey
    {
        PlayerId, Nickname, LastGameData, Language, Country, Token,
        Music, Effects, Tutorial, Rated, Registered,
        Coins, Gems, Level, Wins, Losses, DataVersion,
        MusicVolume, EffectsVolume,
        FirstLaunch, LastLaunch, LastReward, NextReward,
    }

    public enum ByteKey : byte { Only }

    // A record built by hand, byte by byte.
    public sealed class Bytes
    {
        readonly List<byte> bytes = new List<byte>();

        public Bytes Byte(params int[] values)
        {
            foreach (int value in values)
                bytes.Add((byte)value);
            return this;
        }

        // Short texts only: a one-byte length prefix.
        public Bytes Text(string text)
        {
            byte[] utf8 = Encoding.UTF8.GetBytes(text);
            if (utf8.Length > 127)
                throw new ArgumentException("long text");
            bytes.Add((byte)utf8.Length);
            bytes.AddRange(utf8);
            return this;
        }

        public Bytes Int(int value)
        {
            return Byte(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, (value >> 24) & 0xFF);
        }

        public Bytes Long(long value)
        {
            for (int i = 0; i < 8; ++i)
                bytes.Add((byte)(value >> (8 * i)));
            return this;
        }

        public Bytes Append(byte[] more)
        {
            bytes.AddRange(more);
            return this;
        }

        public byte[] ToArray()
        {
            return bytes.ToArray();
        }
    }

    // A stream read front to back only, as a network or a decompressing stream is.
    public sealed class ForwardOnlyStream : Stream
    {
        readonly MemoryStream inner;

        public ForwardOnlyStream(byte[] bytes)
        {
            inner = new MemoryStream(bytes);
        }

        public override bool CanRead { get { return true; } }
        public override bool CanSeek { get { return false; } }
        public override bool CanWrite { get { return false; } }
        public override long Length { get { throw new NotSupportedException(); } }
        public override long Position { get { throw new NotSupportedException(); } set { throw new NotSupportedException(); } }
        public override void Flush() { }
        public override int Read(byte[] buffer, int offset, int count) { return inner.Read(buffer, offset, count); }
        public override long Seek(long offset, SeekOrigin origin) { throw new NotSupportedException(); }
        public override void SetLength(long value) { throw new NotSupportedException(); }
        public override void Write(byte[] buffer, int offset, int count) { throw new NotSupportedException(); }
    }

    public static class StoreFixtures
    {
        public static readonly DateTime Stamp = new DateTime(0x08D7654321ABCDEFL, DateTimeKind.Utc);

        public static DataEntry<TriKey>[] TriDefaults()
        {
            return new DataEntry<TriKey>[]
            {
                new TypedDataEntry<TriKey, bool>(TriKey.Flag, true),
                new TypedDataEntry<TriKey, string>(TriKey.Name, "H\u00e9"),
                new TypedDataEntry<TriKey, DateTime>(TriKey.Stamp, Stamp),
            };
        }

        public static DataEntry<AllKey>[] AllDefaults()
        {
            return new DataEntry<AllKey>[]
            {
                new TypedDataEntry<AllKey, bool>(AllKey.Bool, false),
                new TypedDataEntry<AllKey, bool[]>(AllKey.Bools, new[] { false, false }),
                new TypedDataEntry<AllKey, float>(AllKey.Single, 1f),
                new TypedDataEntry<AllKey, float[]>(AllKey.Singles, new[] { 1f, 2f }),
                new TypedDataEntry<AllKey, Shade>(AllKey.Shade, Shade.Red),
                new TypedDataEntry<AllKey, Shade[]>(AllKey.Shades, new[] { Shade.Red, Shade.Red }),
                new TypedDataEntry<AllKey, int>(AllKey.Int, 0),
                new TypedDataEntry<AllKey, int[]>(AllKey.Ints, new[] { 0, 0, 0 }),
                new TypedDataEntry<AllKey, string>(AllKey.Text, ""),
                new TypedDataEntry<AllKey, string[]>(AllKey.Texts, new[] { "", "" }),
                new TypedDataEntry<AllKey, DateTime>(AllKey.Stamp, new DateTime(0)),
            };
        }

        public static DataEntry<PlayerKey>[] PlayerDefaults()
        {
            List<DataEntry<PlayerKey>> defaults = new List<DataEntry<PlayerKey>>();
            for (PlayerKey key = PlayerKey.PlayerId; key <= PlayerKey.Token; ++key)
                defaults.Add(new TypedDataEntry<PlayerKey, string>(key, ""));
            for (PlayerKey key = PlayerKey.Music; key <= PlayerKey.Registered; ++key)
                defaults.Add(new TypedDataEntry<PlayerKey, bool>(key, false));
            for (PlayerKey key = PlayerKey.Coins; key <= PlayerKey.DataVersion; ++key)
                defaults.Add(new TypedDataEntry<PlayerKey, int>(key, 0));
            for (PlayerKey key = PlayerKey.MusicVolume; key <= PlayerKey.EffectsVolume; ++key)
                defaults.Add(new TypedDataEntry<PlayerKey, float>(key, 1f));
            for (PlayerKey key = PlayerKey.FirstLaunch; key <= PlayerKey.NextReward; ++key)
                defaults.Add(new TypedDataEntry<PlayerKey, DateTime>(key, DateTime.MinValue));
            return defaults.ToArray();
        }

        // The store's records of the entries, with the store's header and count.
        public static byte[] StoreFile<TKey>(params DataEntry<TKey>[] records) where TKey : struct
        {
            MemoryStream stream = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(stream);
            writer.Write(DataStore<TKey>.FileHeader);
            writer.Write(records.Length);
            foreach (DataEntry<TKey> record in records)
                record.Write(writer);
            return stream.ToArray();
        }

        public static byte[] Saved<TKey>(DataStore<TKey> store) where TKey : struct
        {
            MemoryStream stream = new MemoryStream();
            store.Save(stream);
            return stream.ToArray();
        }

        // Every key's value as text, in key order, and the dirty flag.
        public static string Describe<TKey>(DataStore<TKey> store) where TKey : struct
        {
            StringBuilder text = new StringBuilder(store.IsDirty() ? "dirty" : "clean");
            MemoryStream stream = new MemoryStream(Saved(store));
            BinaryReader reader = new BinaryReader(stream);
            reader.ReadString();
            int count = reader.ReadInt32();
            for (int i = 0; i < count; ++i)
                text.Append(' ').Append(Describe(DataEntry<TKey>.Read(reader)));
            return text.ToString();
        }

        // "key=value": date-times by ticks, arrays as {elements}; "none" for no entry.
        public static string Describe<TKey>(DataEntry<TKey> entry) where TKey : struct
        {
            return entry == null ? "none" : entry.key + "=" + Value(entry.GetBoxedValue());
        }

        public static string Value(object value)
        {
            if (value is DateTime)
                return "t" + ((DateTime)value).Ticks;
            Array array = value as Array;
            if (array != null)
                return "{" + string.Join(",", array.Cast<object>().Select(Value).ToArray()) + "}";
            if (value is float)
                return ((float)value).ToString("R", System.Globalization.CultureInfo.InvariantCulture);
            return value == null ? "null" : value.ToString();
        }

        // Runs the action with the engine's log captured; answers the lines logged.
        public static string[] Logged(Action action)
        {
            TestHost.BeginLogCapture();
            try
            {
                action();
            }
            finally
            {
                Captured = TestHost.EndLogCapture();
            }
            return Captured;
        }

        public static string[] Captured = new string[0];

        // Which keys were notified, in order.
        public static List<TKey> Watch<TKey>(DataStore<TKey> store) where TKey : struct
        {
            List<TKey> notified = new List<TKey>();
            foreach (TKey key in Enum.GetValues(typeof(TKey)))
                store.AddChangedHandler(key, notified.Add);
            return notified;
        }
    }
}
