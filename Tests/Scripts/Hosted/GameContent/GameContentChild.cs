using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Text;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // What one host process of its own did with the game's static settings and texts, which load once per
    // process: the reports it logged, the values it read and the notes of its case.
    public class ChildRun
    {
        public int ExitCode;
        public string Output = "";
        public readonly List<string> Reports = new List<string>();
        public readonly Dictionary<string, string> Values = new Dictionary<string, string>();
        public readonly Dictionary<string, string> Notes = new Dictionary<string, string>();

        public const string CaseVariable = "NERRA_GAME_CONTENT_CASE";
        public const string ResultVariable = "NERRA_GAME_CONTENT_RESULT";
        const int TimeoutMilliseconds = 300000;

        // The persistent folder a host on that data home uses: the same folder below it as this host's.
        public static string PersistentFolder(string dataHome)
        {
            string own = Environment.GetEnvironmentVariable("XDG_DATA_HOME");
            string mine = Application.persistentDataPath;
            Assert.IsTrue(mine.StartsWith(own, StringComparison.Ordinal), mine + " is not below " + own);
            return dataHome + mine.Substring(own.Length);
        }

        // Runs the case in a new host on the data home; a host that does not end in time is killed and fails
        // the test.
        public static ChildRun Start(string caseName, string dataHome)
        {
            return Start(caseName, dataHome, typeof(GameContentChild));
        }

        // The same for a case of another fixture, which writes its result as GameContentChild.WriteLine does.
        public static ChildRun Start(string caseName, string dataHome, Type fixture)
        {
            string scratch = Path.Combine(Path.GetTempPath(), "nerra-game-content-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(scratch);
            try
            {
                string result = Path.Combine(scratch, "result");
                ProcessStartInfo start = new ProcessStartInfo(TestHost.HostExecutable());
                start.Arguments = "\"" + typeof(ChildRun).Assembly.Location + "\" -run=" + fixture.FullName +
                    " -noresult -work=\"" + scratch + "\"";
                start.UseShellExecute = false;
                start.RedirectStandardOutput = true;
                start.RedirectStandardError = true;
                start.EnvironmentVariables[CaseVariable] = caseName;
                start.EnvironmentVariables[ResultVariable] = result;
                start.EnvironmentVariables["NERRA_SCRIPT_HOST_DATA_HOME"] = dataHome;
                start.EnvironmentVariables["NERRA_SCRIPT_HOST_CHILD"] = "1";
                ChildRun run = new ChildRun();
                StringBuilder output = new StringBuilder();
                using (Process child = Process.Start(start))
                {
                    child.OutputDataReceived += (sender, line) => { lock (output) output.AppendLine(line.Data); };
                    child.ErrorDataReceived += (sender, line) => { lock (output) output.AppendLine(line.Data); };
                    child.BeginOutputReadLine();
                    child.BeginErrorReadLine();
                    if (!child.WaitForExit(TimeoutMilliseconds))
                    {
                        child.Kill();
                        child.WaitForExit();
                        Assert.Fail("The host of case " + caseName + " did not end");
                    }
                    child.WaitForExit();
                    run.ExitCode = child.ExitCode;
                }
                lock (output)
                    run.Output = output.ToString();
                Assert.IsTrue(File.Exists(result), "case " + caseName + " wrote no result:\n" + run.Output);
                foreach (string line in File.ReadAllText(result).Split(new[] { GameContentChild.Separator },
                    StringSplitOptions.RemoveEmptyEntries))
                {
                    string[] fields = line.Split(new[] { '|' }, 3);
                    if (fields[0] == "report")
                        run.Reports.Add(fields[1] + "|" + fields[2]);
                    else if (fields[0] == "value")
                        run.Values[fields[1]] = fields[2];
                    else
                        run.Notes[fields[1]] = fields[2];
                }
                Assert.AreEqual(0, run.ExitCode, run.Output);
                return run;
            }
            finally
            {
                Directory.Delete(scratch, true);
            }
        }

        public string AllReports()
        {
            return string.Join("\n", Reports.ToArray());
        }
    }

    // Run only in a host started by ChildRun: does nothing in a plain run.
    [TestFixture]
    public class GameContentChild
    {
        public const char Separator = '\u001e';
        static string s_Result;

        static void Write(string kind, string name, string text)
        {
            WriteLine(s_Result, kind, name, text);
        }

        // One line of a case's result: "note", "value" or "report", a name and a text.
        public static void WriteLine(string result, string kind, string name, string text)
        {
            File.AppendAllText(result, kind + "|" + name + "|" + text + Separator);
        }

        static void Note(string name, object value)
        {
            Write("note", name, Convert.ToString(value, CultureInfo.InvariantCulture));
        }

        // A date-time as its ticks, a float in its round-trip form.
        public static string Text(object value)
        {
            if (value is DateTime)
                return ((DateTime)value).Ticks.ToString(CultureInfo.InvariantCulture);
            if (value is float)
                return ((float)value).ToString("R", CultureInfo.InvariantCulture);
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }

        static void WriteValues()
        {
            foreach (Data key in Enum.GetValues(typeof(Data)))
                Write("value", key.ToString(), Text(Boxed(key)));
        }

        // The value of the key, of whichever type its entry holds.
        public static object Boxed(Data key)
        {
            foreach (Func<Data, object> get in new Func<Data, object>[]
                { k => GameSettings.Instance.Get<string>(k), k => GameSettings.Instance.Get<bool>(k),
                  k => GameSettings.Instance.Get<int>(k), k => GameSettings.Instance.Get<float>(k),
                  k => GameSettings.Instance.Get<DateTime>(k) })
            {
                try
                {
                    return get(key);
                }
                catch (InvalidCastException)
                {
                }
            }
            throw new InvalidCastException("No known type holds " + key);
        }

        // The reports of the first touch of the settings: "mode|message".
        static void FirstTouch()
        {
            TestLog.BeginReportCapture();
            object instance = GameSettings.Instance;
            string[] lines = TestLog.EndReportCapture();
            foreach (string line in lines)
            {
                string[] fields = line.Split(new[] { '|' }, 6);
                if (fields[0] == "report")
                    Write("report", fields[1], fields[5]);
            }
            Note("path", GameSettings.FilePath);
            Note("instance", instance != null);
        }

        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable(ChildRun.CaseVariable);
            s_Result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (string.IsNullOrEmpty(caseName) || string.IsNullOrEmpty(s_Result))
                return;
            switch (caseName)
            {
                case "load":
                    FirstTouch();
                    WriteValues();
                    break;
                case "change":
                    FirstTouch();
                    GameSettings.Instance.Set(Data.UserId, "player-7");
                    GameSettings.Instance.Set(Data.MusicVolume, 0.25f);
                    GameSettings.Instance.Set(Data.TipCounter, 5);
                    GameSettings.SaveIfChanged();
                    // Gone before the second call: only a write can bring it back.
                    Note("firstWrote", File.Exists(GameSettings.FilePath));
                    byte[] saved = File.ReadAllBytes(GameSettings.FilePath);
                    File.Delete(GameSettings.FilePath);
                    GameSettings.SaveIfChanged();
                    Note("secondWrote", File.Exists(GameSettings.FilePath));
                    File.WriteAllBytes(GameSettings.FilePath, saved);
                    WriteValues();
                    break;
                case "addReceipt":
                    FirstTouch();
                    string receipts = GameSettings.Instance.Get<string>(Data.PendingReceipts);
                    int number = receipts.Split(new[] { ';' }, StringSplitOptions.RemoveEmptyEntries).Length + 1;
                    GameSettings.Instance.Set(Data.UserId, "player-9");
                    GameSettings.Instance.Set(Data.PendingReceipts, receipts + "r" + number + ";");
                    GameSettings.Save();
                    WriteValues();
                    break;
                case "use":
                    FirstTouch();
                    WriteValues();
                    GameSettings.Instance.Set(Data.UserId, "in-memory");
                    Note("dirty", GameSettings.Instance.IsDirty());
                    try
                    {
                        GameSettings.Save();
                        Note("save", "done");
                    }
                    catch (Exception e)
                    {
                        Note("save", e.GetType().Name);
                    }
                    Note("userId", GameSettings.Instance.Get<string>(Data.UserId));
                    break;
                case "texts":
                    Note("before", LocalizedText.CurrentLanguage ?? "null");
                    Note("first", LocalizedText.Get(TextId.GearEquip));
                    Note("after", LocalizedText.CurrentLanguage);
                    // With no resources left, a second load would fail: the table is not loaded again.
                    TestShell.ClearResources();
                    Note("second", LocalizedText.Get(TextId.GearEquipped));
                    break;
                case "faultyDefault":
                    // The default language's resource with no text for one defined id.
                    TestShell.ClearResources();
                    StringBuilder text = new StringBuilder();
                    foreach (TextId id in Enum.GetValues(typeof(TextId)))
                    {
                        if (id != TextId.None && id != TextId.ChallengeTitle)
                            text.Append('[').Append(id).Append("] text ").Append((int)id).Append('\n');
                    }
                    int asset = TestHost.WriteTextAssetFile("faulty-default.asset", text.ToString());
                    TestShell.AddResource(LocalizedText.ResourcePath(LocalizedText.DefaultLanguage).ToLowerInvariant(), asset);
                    try
                    {
                        LocalizedText.Get(TextId.GearEquip);
                        Note("first", "returned");
                    }
                    catch (Exception e)
                    {
                        Note("first", e.Message);
                    }
                    // The language stays set: the half-filled table answers, the missing text fails.
                    Note("second", LocalizedText.Get(TextId.GearEquip));
                    try
                    {
                        LocalizedText.Get(TextId.ChallengeTitle);
                        Note("missing", "returned");
                    }
                    catch (Exception e)
                    {
                        Note("missing", e.GetType().Name);
                    }
                    break;
                default:
                    Note("unknown", caseName);
                    break;
            }
        }
    }
}
