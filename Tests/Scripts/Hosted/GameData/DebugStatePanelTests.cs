using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    [TestFixture]
    public class DebugStatePanelTests
    {
        DownloadResult savedResult;
        ErrorCode savedError;
        DebugStatePanel panel;
        int width, height;

        // A screen of the host's own size: the buttons' rectangles follow it.
        [SetUp]
        public void Place()
        {
            width = Screen.width;
            height = Screen.height;
            TestGraphics.ResizeMainSurface(640, 960);
            savedResult = DownloadResultHandler.SimulatedResult;
            savedError = DownloadResultHandler.SimulatedError;
            GUIUtility.hotControl = 0;
            panel = (DebugStatePanel)TestHost.AddScriptObject("Panel", typeof(DebugStatePanel))
                .GetComponent(typeof(DebugStatePanel));
        }

        [TearDown]
        public void Remove()
        {
            NerraEngine.Object.DestroyImmediate(panel.gameObject);
            DownloadResultHandler.SimulatedResult = savedResult;
            DownloadResultHandler.SimulatedError = savedError;
            TestGraphics.ResizeMainSurface(width, height);
        }

        // A press and release at the point, as the GUI sees a tap.
        static void Click(float x, float y)
        {
            TestHost.GUIEvent(0, x, y, 0);
            TestHost.GUIEvent(1, x, y, 0);
        }

        static void ClickResult()
        {
            Click(65, 0.77f * Screen.height);
        }

        static void ClickError()
        {
            Click(65, 0.92f * Screen.height);
        }

        static void ClickReset()
        {
            Click(130 + 0.05f * Screen.width, 0.95f * Screen.height);
        }

        [Test]
        public void PreparedTheSimulationIsCopiesOfSuccessAndCodeZero()
        {
            DownloadResult prepared = DownloadResultHandler.SimulatedResult;
            Assert.IsTrue(prepared == DownloadResult.Success);
            Assert.IsFalse(ReferenceEquals(prepared, DownloadResult.Success), "a copy");
            Assert.AreEqual(0, DownloadResultHandler.SimulatedError.Code);
            Assert.IsFalse(ReferenceEquals(DownloadResultHandler.SimulatedError, ErrorCode.Predefined[0]));

            // Without its buttons shown nothing reacts.
            ClickResult();
            ClickError();
            Assert.AreSame(prepared, DownloadResultHandler.SimulatedResult);
            Assert.AreEqual(0, panel.resultIndex);
        }

        [Test]
        public void TheButtonsWalkThePredefinedListsAndResetGoesBack()
        {
            panel.showButtons = true;
            ClickResult();
            Assert.AreEqual(1, panel.resultIndex);
            Assert.AreSame(DownloadResult.Predefined[1], DownloadResultHandler.SimulatedResult, "the predefined one itself");
            for (int i = 1; i < DownloadResult.Predefined.Count; ++i)
                ClickResult();
            Assert.AreEqual(0, panel.resultIndex, "once round: back to success");
            Assert.AreSame(DownloadResult.Success, DownloadResultHandler.SimulatedResult);

            ClickError();
            ClickError();
            Assert.AreEqual(2, panel.errorIndex);
            Assert.AreSame(ErrorCode.Predefined[2], DownloadResultHandler.SimulatedError);
            ClickResult();
            ClickReset();
            Assert.AreEqual(0, panel.resultIndex);
            Assert.AreEqual(0, panel.errorIndex);
            Assert.IsTrue(DownloadResultHandler.SimulatedResult == DownloadResult.Success);
            Assert.IsFalse(ReferenceEquals(DownloadResultHandler.SimulatedResult, DownloadResult.Success));
            Assert.AreEqual(0, DownloadResultHandler.SimulatedError.Code);
        }

        [Test]
        public void AForcedResultAnswersCallsUnsent()
        {
            panel.showButtons = true;
            ClickResult();
            ClickResult();
            Assert.AreSame(DownloadResult.Failed, DownloadResultHandler.SimulatedResult);
            using (ScriptedServer server = new ScriptedServer((n, r) =>
                       ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")))
            {
                List<DownloadResult> answers = new List<DownloadResult>();
                DownloadResultHandler.Send(ServerRequests.CreateGet(new Uri("http://127.0.0.1:" + server.Port + "/x")),
                    (text, result) => answers.Add(result));
                // The forced answer comes after its simulated delay.
                TestHost.DrivenFrameLoop(25, 0.1f);
                Assert.AreEqual(1, answers.Count);
                Assert.IsTrue(answers[0] == DownloadResult.Failed);
                Assert.IsEmpty(server.Requests);
            }
        }

        [Test]
        public void RefreshKeepsTheChildCountAndMirrorsTheUser()
        {
            UserInformation saved = UserManager.CurrentUser;
            try
            {
                UserManager.CurrentUser = new UserInformation("u-7", "", "", 0, new List<CharacterInformation>(),
                    new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 0, new List<ExtendedTutorialManager.Tips>(), false);
                panel.childCount = 3;
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.AreEqual("u-7", panel.currentUserId);
                Assert.AreEqual(3, panel.transform.childCount);
                for (int i = 0; i < 3; ++i)
                {
                    Transform child = panel.transform.GetChild(i);
                    Assert.AreEqual(DebugStatePanel.ChildName, child.name);
                    Assert.That(child.localPosition.x, Is.InRange(-0.5f, 1.0f));
                    Assert.AreEqual(0f, child.localPosition.y);
                }
                panel.childCount = 1;
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.AreEqual(1, panel.transform.childCount);
                panel.childCount = 0;
                UserManager.CurrentUser = null;
                TestHost.DrivenFrameLoop(2, 0.02f);
                Assert.AreEqual(0, panel.transform.childCount);
                Assert.IsEmpty(panel.children);
                Assert.AreEqual("", panel.currentUserId);
                Assert.IsNull(panel.currentUser);
            }
            finally
            {
                UserManager.CurrentUser = saved;
            }
        }
    }
}
