using System.Collections.Generic;
using System.IO;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Sample
{
    // The service settings file as the start-up reads it.
    [TestFixture]
    public class SampleServicesTests
    {
        static Dictionary<string, string> Read(string text)
        {
            string path = Path.GetTempFileName();
            try
            {
                File.WriteAllText(path, text);
                return SampleServices.ReadSettings(path);
            }
            finally
            {
                File.Delete(path);
            }
        }

        [Test]
        public void KeysAndValuesAreTrimmedAndCommentsBlankAndMalformedLinesSkipped()
        {
            Dictionary<string, string> settings = Read(
                "# outside services\n\n  FlurryApiKey = abc=def  \r\nChartboostAppId=\n=orphan\nno separator\n\u0000\u00ff\nInmobiAppId=im-1\nInmobiAppId=im-2\n");
            CollectionAssert.AreEquivalent(new Dictionary<string, string> {
                { "FlurryApiKey", "abc=def" }, { "ChartboostAppId", "" }, { "InmobiAppId", "im-2" } }, settings);
        }

        [Test]
        public void AMissingFileGivesNoSettings()
        {
            Assert.AreEqual(0, SampleServices.ReadSettings(Path.Combine(Path.GetTempPath(), "no-such-settings-file.txt")).Count);
        }
    }
}
