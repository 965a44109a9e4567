using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using NerraEngine;

namespace Vintar.Common
{
    // File routines shared by the game's services, around the checked record file: one block of data with
    // its length and a SHA-1 digest (little-endian):
    //
    //   [D = 20: int32][digest: D bytes][N: int32][data: N bytes]
    //
    // The digest covers the key's UTF-8 bytes followed by the data; a null and an empty key both mean no
    // key. The key is never stored. It makes the record an integrity check only, not an authentication:
    // the key ships inside the program, and a digest of key then data can be extended by anyone who knows
    // one record, so a record tells damaged, cut-off and foreign files apart and nothing more.
    //
    // A record can be kept as numbered copies "<path>.0", "<path>.1", ... (the number is the extension) and
    // in a second location; reading takes the newest intact copy. Each file is written to a temporary file
    // beside it and renamed over it, so that a failed or concurrent save never leaves a cut-off record in
    // its place.
    //
    // No mutable state: callers may come from any thread, and nothing coordinates two writers of the same
    // files beyond each rename being whole.
    public static class FileStore
    {
        // Stored names depend on these: the copy number must stay the extension.
        public const string CopySeparator = ".";

        // Wildcards of GetNumberedFiles: the numbered copies only, or the base file as well.
        public const string NumberedSuffix = ".*";
        public const string AnySuffix = "*";

        // "<target>.<32 hex digits>.tmp": never a copy number (the extension is "tmp") nor the base name.
        public const string TemporarySuffix = ".tmp";

        public const string LogPrefix = "FileStore: ";
        public const string SaveFailedText = "Could not write ";
        public const string SaveFailedSeparator = ": ";
        public const string ReadFailedText = "Could not read a record file: ";
        public const string NothingSavedMessage = "No file of the record could be written.";
        public const string NothingLoadedMessage = "No file of the record could be read intact.";
        public const string NoMemberNameMessage = "A map key has no member name in its enumeration.";
        public const string NegativeCountMessage = "A map holds a negative count.";
        public const string BadTextLengthMessage = "A map text has a bad length.";

        // A leftover temporary file older than this is a crashed save's; a younger one may be another
        // writer's that is about to be renamed.
        private static readonly TimeSpan LeftoverAge = TimeSpan.FromMinutes(1);

        // Keys and map texts.
        private static readonly Encoding Utf8 = new UTF8Encoding(false);

        // Saves the record of data[offset .. offset + count - 1] (count -1: to the end) at path, or as copies
        // + 1 numbered copies after the newest one (counting round from numberLimit - 1 to 0) when copies or
        // numberLimit is above 0; the same at altPath when it is set. A target that fails is logged and the
        // others are still written; when none was written, an I/O error.
        public static void Save(string path, byte[] data, string key, int offset, int count, int copies, int numberLimit,
            string altPath, int altCopies, int altNumberLimit)
        {
            Save(path, data, key, offset, count, copies, numberLimit, altPath, altCopies, altNumberLimit, false);
        }

        // The same; with ownerOnly every file written is readable and writable by its owner only, from before
        // its first byte.
        public static void Save(string path, byte[] data, string key, int offset, int count, int copies, int numberLimit,
            string altPath, int altCopies, int altNumberLimit, bool ownerOnly)
        {
            if (data == null)
                throw new ArgumentNullException("data");
            if (count == -1)
                count = offset > 0 ? data.Length - offset : data.Length;
            if (count < 0 || offset < 0)
                throw new ArgumentOutOfRangeException(count < 0 ? "count" : "offset");
            if ((long)offset + count > data.Length)
                throw new IndexOutOfRangeException("The range runs past the end of the data.");

            byte[] digest = Digest.Sha1(Keyed(KeyBytes(key), data, offset, count));

            List<string> targets = new List<string>();
            AddTargets(targets, path, copies, numberLimit);
            if (altPath != null)
                AddTargets(targets, altPath, altCopies, altNumberLimit);

            int written = 0;
            foreach (string target in targets)
            {
                try
                {
                    WriteRecord(target, digest, data, offset, count, ownerOnly);
                    ++written;
                }
                catch (Exception e)
                {
                    LogError(SaveFailedText + target + SaveFailedSeparator + e.Message);
                }
            }
            if (written == 0)
                throw new IOException(NothingSavedMessage);
        }

        private static void AddTargets(List<string> targets, string path, int copies, int numberLimit)
        {
            if (copies > 0 || numberLimit > 0)
            {
                int number = GetLatestNumber(path, true);
                for (int i = 0; i <= copies; ++i)
                {
                    ++number;
                    if (number >= numberLimit)
                        number = 0;
                    targets.Add(path + CopySeparator + number.ToString(CultureInfo.InvariantCulture));
                }
            }
            else
            {
                targets.Add(path);
            }
        }

        private static byte[] KeyBytes(string key)
        {
            return string.IsNullOrEmpty(key) ? null : Utf8.GetBytes(key);
        }

        // The digested bytes: the key's (when there is one) followed by the data range.
        private static byte[] Keyed(byte[] keyBytes, byte[] data, int offset, int count)
        {
            int keyLength = keyBytes == null ? 0 : keyBytes.Length;
            byte[] keyed = new byte[keyLength + count];
            if (keyLength > 0)
                Buffer.BlockCopy(keyBytes, 0, keyed, 0, keyLength);
            Buffer.BlockCopy(data, offset, keyed, keyLength, count);
            return keyed;
        }

        // Into a fresh temporary file beside the target, then renamed over it: the target holds the old
        // record or the new one, never a part. Leftovers of crashed saves of the same set go afterwards.
        private static void WriteRecord(string target, byte[] digest, byte[] data, int offset, int count, bool ownerOnly)
        {
            // A target that could not be opened for writing stays as it is.
            if (File.Exists(target) && (File.GetAttributes(target) & FileAttributes.ReadOnly) != 0)
                throw new UnauthorizedAccessException("The file is read-only.");
            string temporary = target + "." + Guid.NewGuid().ToString("N") + TemporarySuffix;
            try
            {
                using (FileStream stream = new FileStream(temporary, FileMode.CreateNew, FileAccess.Write))
                {
                    // The rename keeps the temporary file's mode.
                    if (ownerOnly)
                        RestrictToOwner(temporary);
                    BinaryWriter writer = new BinaryWriter(stream);
                    writer.Write(digest.Length);
                    writer.Write(digest);
                    writer.Write(count);
                    writer.Write(data, offset, count);
                    writer.Flush();
                    // On the disk before the rename, so that a power loss leaves the old record or the new.
                    stream.Flush(true);
                }
                Rename(temporary, target);
            }
            catch
            {
                DeleteQuietly(temporary);
                throw;
            }
            DeleteLeftovers(target);
        }

        [DllImport("libc", SetLastError = true)]
        private static extern int chmod(string path, uint mode);

        // Owner read and write, nothing for group and others.
        public const uint OwnerOnlyMode = 0x180;

        // Makes the file readable and writable by its owner only; an I/O error when the system refuses.
        public static void RestrictToOwner(string path)
        {
            if (chmod(path, OwnerOnlyMode) != 0)
                throw new IOException("Could not restrict " + path + " to its owner (error " +
                    Marshal.GetLastWin32Error().ToString(CultureInfo.InvariantCulture) + ").");
        }

        private static void Rename(string from, string to)
        {
            if (File.Exists(to))
            {
                File.Replace(from, to, null);
                return;
            }
            try
            {
                File.Move(from, to);
            }
            catch (IOException)
            {
                // Another writer put the target in place meanwhile.
                if (!File.Exists(to))
                    throw;
                File.Replace(from, to, null);
            }
        }

        private static void DeleteQuietly(string path)
        {
            try
            {
                File.Delete(path);
            }
            catch (Exception)
            {
            }
        }

        // Temporary files of the target's set ("<base>[.<n>].<token>.tmp") last written before LeftoverAge.
        private static void DeleteLeftovers(string target)
        {
            string folder = Path.GetDirectoryName(Path.GetFullPath(target));
            string baseName = BaseOfSet(Path.GetFileName(target));
            string[] names;
            try
            {
                names = Directory.GetFiles(folder, baseName + "*" + TemporarySuffix);
            }
            catch (Exception)
            {
                return;
            }
            DateTime before = DateTime.UtcNow - LeftoverAge;
            foreach (string name in names)
            {
                string file = Path.GetFileName(name);
                if (!IsTemporaryOf(file, baseName))
                    continue;
                try
                {
                    if (File.GetLastWriteTimeUtc(name) < before)
                        File.Delete(name);
                }
                catch (Exception)
                {
                }
            }
        }

        // "x.3" belongs to the set of "x"; any other name is its own base.
        private static string BaseOfSet(string fileName)
        {
            return NumberOf(fileName) >= 0 ? Path.GetFileNameWithoutExtension(fileName) : fileName;
        }

        private static bool IsTemporaryOf(string file, string baseName)
        {
            if (!file.EndsWith(TemporarySuffix, StringComparison.Ordinal))
                return false;
            string withoutSuffix = file.Substring(0, file.Length - TemporarySuffix.Length);
            string token = Path.GetExtension(withoutSuffix);
            if (token.Length != 33)
                return false;
            for (int i = 1; i < token.Length; ++i)
            {
                if (Uri.IsHexDigit(token[i]) == false)
                    return false;
            }
            string owner = Path.GetFileNameWithoutExtension(withoutSuffix);
            return string.Equals(owner, baseName, StringComparison.Ordinal) ||
                (NumberOf(owner) >= 0 &&
                    string.Equals(Path.GetFileNameWithoutExtension(owner), baseName, StringComparison.Ordinal));
        }

        // The data of the first intact record among the candidates: the numbered copies of path, then of
        // altPath, each newest first; with numberedFirst (and altPath set) the two base files after them,
        // newest first, otherwise each base file among its own copies by last-write time. An I/O error
        // when every candidate failed, file-not-found when there was none.
        public static byte[] Load(string path, string key, string altPath, bool numberedFirst)
        {
            byte[] keyBytes = key == null ? null : Utf8.GetBytes(key);
            bool numberedOnly = numberedFirst && altPath != null;

            List<FileInfo> candidates = GetNumberedFiles(path, numberedOnly);
            if (altPath != null)
                candidates.AddRange(GetNumberedFiles(altPath, numberedOnly));
            if (numberedOnly)
            {
                List<FileInfo> bases = new List<FileInfo>();
                foreach (string basePath in new[] { path, altPath })
                {
                    FileInfo file = new FileInfo(basePath);
                    if (file.Exists)
                        bases.Add(file);
                }
                SortNewestFirst(bases);
                candidates.AddRange(bases);
            }

            foreach (FileInfo candidate in candidates)
            {
                byte[] data = ReadRecord(candidate.FullName, keyBytes);
                if (data != null)
                    return data;
            }
            if (candidates.Count > 0)
                throw new IOException(NothingLoadedMessage);
            throw new FileNotFoundException(NothingLoadedMessage, path);
        }

        // The record's data, or null when the digest does not match (not logged) or the file cannot be read
        // (logged). Lengths are checked against the bytes left before anything is allocated.
        public static byte[] ReadRecord(string file, byte[] keyBytes)
        {
            try
            {
                byte[] digest;
                byte[] data;
                using (FileStream stream = new FileStream(file, FileMode.Open, FileAccess.Read, FileShare.ReadWrite))
                using (BinaryReader reader = new BinaryReader(stream))
                {
                    digest = reader.ReadBytes(CheckedLength(reader.ReadInt32(), stream));
                    data = reader.ReadBytes(CheckedLength(reader.ReadInt32(), stream));
                }
                byte[] actual = Digest.Sha1(keyBytes == null ? data : Keyed(keyBytes, data, 0, data.Length));
                return ArraysEqual(actual, digest) ? data : null;
            }
            catch (Exception e)
            {
                LogError(ReadFailedText + e);
                return null;
            }
        }

        private static int CheckedLength(int length, Stream stream)
        {
            if (length < 0 || length > stream.Length - stream.Position)
                throw new EndOfStreamException("A record length of " + length + " runs past the end of the file.");
            return length;
        }

        // The numbered copies of path ("<name>.<n>" with n >= 0) and, unless numberedOnly, the base file,
        // newest first. A file of another name that merely starts like the base ("<name>x.3", "<name>.x.3")
        // is no copy of it. Empty when the folder does not exist.
        public static List<FileInfo> GetNumberedFiles(string path, bool numberedOnly)
        {
            List<FileInfo> files = new List<FileInfo>();
            string fullPath = Path.GetFullPath(path);
            string folder = Path.GetDirectoryName(fullPath);
            if (folder == null || !Directory.Exists(folder))
                return files;
            string baseName = Path.GetFileName(fullPath);
            foreach (string name in Directory.GetFiles(folder, baseName + (numberedOnly ? NumberedSuffix : AnySuffix)))
            {
                string file = Path.GetFileName(name);
                bool isBase = !numberedOnly && string.Equals(file, baseName, StringComparison.OrdinalIgnoreCase);
                bool isCopy = NumberOf(file) >= 0 &&
                    string.Equals(Path.GetFileNameWithoutExtension(file), baseName, StringComparison.OrdinalIgnoreCase);
                if (isBase || isCopy)
                    files.Add(new FileInfo(name));
            }
            SortNewestFirst(files);
            return files;
        }

        private static void SortNewestFirst(List<FileInfo> files)
        {
            files.Sort(delegate(FileInfo a, FileInfo b) { return b.LastWriteTimeUtc.CompareTo(a.LastWriteTimeUtc); });
        }

        // The copy number of the newest file of path's set; -1 when there is none or the newest is the
        // base file. With fixFutureTimes a newest file dated after now moves the whole set back, keeping its
        // order, until the newest lies one minute before now.
        public static int GetLatestNumber(string path, bool fixFutureTimes)
        {
            List<FileInfo> files = GetNumberedFiles(path, false);
            if (files.Count == 0)
                return -1;
            FileInfo newest = files[0];
            DateTime now = DateTime.UtcNow;
            if (fixFutureTimes && newest.LastWriteTimeUtc > now)
            {
                TimeSpan shift = newest.LastWriteTimeUtc - now + TimeSpan.FromMinutes(1);
                foreach (FileInfo file in files)
                    SetLastWriteTime(file, file.LastWriteTimeUtc - shift);
            }
            return NumberOf(newest.Name);
        }

        // The extension parsed as a decimal 32-bit integer (white space and a sign allowed); -1 without
        // extension or when it does not parse.
        public static int NumberOf(string fileName)
        {
            string extension = Path.GetExtension(fileName);
            if (string.IsNullOrEmpty(extension))
                return -1;
            int number;
            if (int.TryParse(extension.Substring(1), NumberStyles.Integer, CultureInfo.InvariantCulture, out number))
                return number;
            return -1;
        }

        // A local or unspecified time is taken in the device's zone.
        public static void SetLastWriteTime(FileInfo file, DateTime time)
        {
            file.LastWriteTimeUtc = time.ToUniversalTime();
            file.Refresh();
        }

        // Creates or truncates the file and writes every byte.
        public static void WriteAllBytes(string path, byte[] bytes)
        {
            using (FileStream stream = new FileStream(path, FileMode.Create, FileAccess.Write))
                stream.Write(bytes, 0, bytes.Length);
        }

        // The file's length taken first; one that does not fit a 32-bit count is an overflow error, and a
        // file that shrinks meanwhile an end-of-stream error.
        public static byte[] ReadAllBytes(string path)
        {
            long length = new FileInfo(path).Length;
            if (length > int.MaxValue)
                throw new OverflowException("The file is too long to read whole: " + path);
            byte[] bytes = new byte[length];
            using (FileStream stream = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.ReadWrite))
                ReadFully(stream, bytes);
            return bytes;
        }

        public static void ReadFully(Stream stream, byte[] buffer)
        {
            ReadFully(stream, buffer, buffer.Length);
        }

        // Exactly count bytes into the start of buffer; a read that brings nothing before then is an
        // end-of-stream error.
        public static void ReadFully(Stream stream, byte[] buffer, int count)
        {
            int done = 0;
            while (done < count)
            {
                int read = stream.Read(buffer, done, count - done);
                if (read <= 0)
                    throw new EndOfStreamException("The stream ended after " + done + " of " + count + " bytes.");
                done += read;
            }
        }

        // Both null: true; one null or the lengths differ: false; otherwise each pair of elements by the
        // base library's object equality (boxed), the first unequal pair deciding.
        public static bool ArraysEqual<T>(T[] a, T[] b)
        {
            if (a == null)
                return b == null;
            if (b == null || a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; ++i)
            {
                if (!object.Equals(a[i], b[i]))
                    return false;
            }
            return true;
        }

        // Maps: an int32 count, then the entries; texts as their UTF-8 byte count in 7-bit groups and the
        // bytes, as BinaryWriter writes them. Keys are written by member name.

        public static void WriteEnumIntMap<TEnum>(BinaryWriter writer, IDictionary<TEnum, int> map) where TEnum : struct
        {
            writer.Write(map.Count);
            foreach (KeyValuePair<TEnum, int> entry in map)
            {
                writer.Write(MemberName(entry.Key));
                writer.Write(entry.Value);
            }
        }

        public static void WriteEnumTextMap<TEnum>(BinaryWriter writer, IDictionary<TEnum, string> map)
            where TEnum : struct
        {
            writer.Write(map.Count);
            foreach (KeyValuePair<TEnum, string> entry in map)
            {
                writer.Write(MemberName(entry.Key));
                writer.Write(entry.Value);
            }
        }

        public static void WriteTextMap(BinaryWriter writer, IDictionary<string, string> map)
        {
            writer.Write(map.Count);
            foreach (KeyValuePair<string, string> entry in map)
            {
                writer.Write(entry.Key);
                writer.Write(entry.Value);
            }
        }

        private static string MemberName<TEnum>(TEnum key)
        {
            string name = Enum.GetName(typeof(TEnum), key);
            if (name == null)
                throw new IOException(NoMemberNameMessage);
            return name;
        }

        // Names parsed ignoring case by the platform's enumeration parser; one that names no member is an
        // argument error that ends the read. A key read twice keeps the later value.
        public static Dictionary<TEnum, int> ReadEnumIntMap<TEnum>(BinaryReader reader) where TEnum : struct
        {
            int count = ReadCount(reader);
            Dictionary<TEnum, int> map = new Dictionary<TEnum, int>(Capacity(reader, count, 5));
            for (int i = 0; i < count; ++i)
            {
                string name = ReadText(reader);
                int value = reader.ReadInt32();
                map[ParseMember<TEnum>(name)] = value;
            }
            return map;
        }

        // The platform's parser ignoring case; a number too large for the enumeration is no member either.
        private static TEnum ParseMember<TEnum>(string name)
        {
            try
            {
                return (TEnum)Enum.Parse(typeof(TEnum), name, true);
            }
            catch (OverflowException e)
            {
                throw new ArgumentException("No member of " + typeof(TEnum).Name + ": " + name, e);
            }
        }

        // A name that is not exactly a member name is skipped with its value.
        public static Dictionary<TEnum, string> ReadEnumTextMap<TEnum>(BinaryReader reader) where TEnum : struct
        {
            int count = ReadCount(reader);
            Dictionary<TEnum, string> map = new Dictionary<TEnum, string>(Capacity(reader, count, 2));
            string[] names = Enum.GetNames(typeof(TEnum));
            for (int i = 0; i < count; ++i)
            {
                string name = ReadText(reader);
                string value = ReadText(reader);
                if (Array.IndexOf(names, name) >= 0)
                    map[(TEnum)Enum.Parse(typeof(TEnum), name, false)] = value;
            }
            return map;
        }

        // A key read twice keeps the later value.
        public static Dictionary<string, string> ReadTextMap(BinaryReader reader)
        {
            int count = ReadCount(reader);
            Dictionary<string, string> map = new Dictionary<string, string>(Capacity(reader, count, 2));
            for (int i = 0; i < count; ++i)
            {
                string key = ReadText(reader);
                map[key] = ReadText(reader);
            }
            return map;
        }

        private static int ReadCount(BinaryReader reader)
        {
            int count = reader.ReadInt32();
            if (count < 0)
                throw new IOException(NegativeCountMessage);
            return count;
        }

        // No more entries than the bytes left could hold (each takes at least entryBytes); nothing reserved
        // when the stream cannot tell its length.
        private static int Capacity(BinaryReader reader, int count, int entryBytes)
        {
            Stream stream = reader.BaseStream;
            if (!stream.CanSeek)
                return 0;
            long fits = (stream.Length - stream.Position) / entryBytes;
            return (int)Math.Min(count, Math.Max(fits, 0));
        }

        // A text as BinaryWriter writes it, read without trusting its length: the bytes are taken as they
        // arrive, so a claimed length beyond the input costs no more than the input. A cut-off text is an
        // end-of-stream error, a length of more than five groups or beyond int32 an I/O error.
        public static string ReadText(BinaryReader reader)
        {
            int length = Read7BitLength(reader);
            Stream stream = reader.BaseStream;
            if (stream.CanSeek && length > stream.Length - stream.Position)
                throw new EndOfStreamException(BadTextLengthMessage);
            const int Chunk = 4096;
            if (length <= Chunk)
            {
                byte[] small = reader.ReadBytes(length);
                if (small.Length < length)
                    throw new EndOfStreamException(BadTextLengthMessage);
                return Utf8.GetString(small);
            }
            MemoryStream bytes = new MemoryStream();
            byte[] chunk = new byte[Chunk];
            int left = length;
            while (left > 0)
            {
                int read = reader.Read(chunk, 0, Math.Min(Chunk, left));
                if (read <= 0)
                    throw new EndOfStreamException(BadTextLengthMessage);
                bytes.Write(chunk, 0, read);
                left -= read;
            }
            return Utf8.GetString(bytes.GetBuffer(), 0, (int)bytes.Length);
        }

        private static int Read7BitLength(BinaryReader reader)
        {
            int value = 0;
            for (int shift = 0; shift < 35; shift += 7)
            {
                byte part = reader.ReadByte();
                // The fifth group may hold only the top three bits of a non-negative count.
                if (shift == 28 && (part & 0xF8) != 0)
                    throw new IOException(BadTextLengthMessage);
                value |= (part & 0x7F) << shift;
                if ((part & 0x80) == 0)
                    return value;
            }
            throw new IOException(BadTextLengthMessage);
        }

        public static void LogError(string message)
        {
            Debug.LogError(LogPrefix + message);
        }

        public static void LogWarning(string message)
        {
            Debug.LogWarning(LogPrefix + message);
        }

        public static void LogInfo(string message)
        {
            Debug.Log(LogPrefix + message);
        }
    }
}
