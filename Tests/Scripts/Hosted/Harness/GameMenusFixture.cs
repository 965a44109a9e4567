using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // A fixture over the game's menus: the rig started once for the fixture at time scale 1 (with the main
    // camera rig when the fixture's screens move its scenes), the shell's surface put back after it.
    public abstract class GameMenusFixture
    {
        protected MenuScreenManager menus;

        protected virtual bool WithCameraRig
        {
            get { return false; }
        }

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            if (WithCameraRig)
            {
                menus = GameRig.StartWithCameraRig();
                return;
            }
            Time.timeScale = 1;
            menus = GameRig.Start();
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }
    }
}
