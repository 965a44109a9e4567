using System;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Player
{
    [TestFixture]
    public class DisplayListTests
    {
        static readonly FieldInfo s_Native =
            typeof(Display).GetField("nativeDisplay", BindingFlags.NonPublic | BindingFlags.Instance);

        static long Address(Display display)
        {
            return ((IntPtr)s_Native.GetValue(display)).ToInt64();
        }

        static long[] Addresses()
        {
            long[] addresses = new long[Display.displays.Length];
            for (int i = 0; i < addresses.Length; ++i)
                addresses[i] = Address(Display.displays[i]);
            return addresses;
        }

        int updates;

        void OnUpdated()
        {
            ++updates;
        }

        [Test]
        public void PluggedScreensRebuildTheListAndTheEventComesOnceInTheNextFrame()
        {
            long main = TestHost.MainScreen();
            TestHost.DrivenFrameLoop(1, 0.02f);
            Display.onDisplaysUpdated += OnUpdated;
            try
            {
                long first = TestHost.ConnectScreen(640, 480);
                long second = TestHost.ConnectScreen(800, 600);
                // The list changes at once, in the order of the screen list; the event waits for the frame.
                Assert.AreEqual(new long[] { main, first, second }, Addresses());
                Assert.AreSame(Display.displays[0], Display.main);
                Assert.AreEqual(0, updates);
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.AreEqual(1, updates);
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.AreEqual(1, updates);

                TestHost.DisconnectScreen(first);
                Assert.AreEqual(new long[] { main, second }, Addresses());
                TestHost.DisconnectScreen(second);
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.AreEqual(new long[] { main }, Addresses());
                Assert.AreEqual(main, Address(Display.main));
                Assert.AreEqual(2, updates);
            }
            finally
            {
                Display.onDisplaysUpdated -= OnUpdated;
            }
        }
    }
}
