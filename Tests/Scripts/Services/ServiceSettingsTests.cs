using System.Collections.Generic;
using System.IO;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.GameScripts.Services
{
    // The service settings file of the data folder.
    [TestFixture]
    public class ServiceSettingsTests
    {
        static Dictionary<string, string> Read(string text)
        {
            string path = Path.GetTempFileName();
            try
            {
                File.WriteAllText(path, text);
                return ServiceSettings.Read(path);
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
            Assert.AreEqual(0, ServiceSettings.Read(Path.Combine(Path.GetTempPath(), "no-such-settings-file.txt")).Count);
        }
    }
}
