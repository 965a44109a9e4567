using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIPushButtonTests : UIControlFixture
    {
        static readonly Color Hover = new Color(225 / 255f, 200 / 255f, 150 / 255f, 1);
        static readonly Color Pressed = new Color(183 / 255f, 163 / 255f, 123 / 255f, 1);
        static readonly Color Grey = new Color(0.5f, 0.5f, 0.5f, 1);

        UIWidget widget;
        UIPushButton button;

        UIPushButton MakeButton(string name, bool solid)
        {
            GameObject go = Make(name, null);
            widget = go.AddComponent<UIWidget>();
            if (solid)
                go.AddComponent<BoxCollider>();
            button = go.AddComponent<UIPushButton>();
            TestHost.DrivenFrameLoop(1, Frame);
            return button;
        }

        [Test]
        public void HoverTintsTowardsTheHoverColourOnRealTime()
        {
            MakeButton("button", true);
            Assert.AreEqual(UIStateColor.State.Normal, button.state);
            Assert.AreEqual(Color.white, button.baseColor, "the widget's colour is the normal one");
            UICamera.currentScheme = UIInputScheme.Mouse;
            Send(button.gameObject, "NotifyHover", true);
            Assert.AreEqual(UIStateColor.State.Hover, button.state);
            // The new tween's start updates it once more in its first frame.
            Frames(0.05f);
            AssertColor(Color.Lerp(Color.white, Hover, 0.5f), widget.color, 0.01f, "half way after the first frame");
            Frames(0.15f);
            AssertColor(Hover, widget.color, 0, "there after 0.2 s");
            Assert.IsFalse(button.GetComponent<UITweenColor>().enabled);

            Send(button.gameObject, "NotifyHover", false);
            Frames(0.25f);
            AssertColor(Color.white, widget.color, 0, "back to normal");
        }

        // scheme, pointer over the button, hovered object is the button → state after the release
        static readonly object[] ReleaseCases =
        {
            new object[] { UIInputScheme.Controller, true, false, UIStateColor.State.Hover },
            new object[] { UIInputScheme.Mouse, true, true, UIStateColor.State.Hover },
            new object[] { UIInputScheme.Mouse, true, false, UIStateColor.State.Normal },
            new object[] { UIInputScheme.Touch, true, true, UIStateColor.State.Normal },
            new object[] { UIInputScheme.Controller, false, false, UIStateColor.State.Normal },
        };

        [TestCaseSource("ReleaseCases")]
        public void ReleaseShowsHoverOnlyWhereThePointerStillHighlights(UIInputScheme scheme, bool over, bool hovered,
            UIStateColor.State expected)
        {
            MakeButton("button", true);
            GameObject go = button.gameObject;
            UICamera.currentScheme = scheme;
            PointAt(over ? go : null, go);
            Send(go, "NotifyPress", true);
            Assert.AreEqual(UIStateColor.State.Pressed, button.state);
            UICamera.hoveredObject = hovered ? go : null;
            Send(go, "NotifyPress", false);
            Assert.AreEqual(expected, button.state);
        }

        [Test]
        public void APressWithoutACurrentPointerIsIgnored()
        {
            MakeButton("button", true);
            Send(button.gameObject, "NotifyPress", true);
            Assert.AreEqual(UIStateColor.State.Normal, button.state);
        }

        [Test]
        public void ADisabledButtonWithABoxColliderShowsDisabledAtOnce()
        {
            GameObject go = Make("button", null);
            widget = go.AddComponent<UIWidget>();
            go.AddComponent<BoxCollider>().enabled = false;
            button = go.AddComponent<UIPushButton>();
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsFalse(button.isEnabled);
            Assert.AreEqual(UIStateColor.State.Disabled, button.state);
            AssertColor(Grey, widget.color, 0, "no tween at the start");

            UICamera.currentScheme = UIInputScheme.Mouse;
            Send(go, "NotifyHover", true);
            Assert.AreEqual(UIStateColor.State.Disabled, button.state, "a disabled button ignores the pointer");

            button.isEnabled = true;
            Assert.IsTrue(go.GetComponent<BoxCollider>().enabled);
            Assert.AreEqual(UIStateColor.State.Normal, button.state);
            Frames(0.25f);
            AssertColor(Color.white, widget.color, 0, "normal again");

            button.isEnabled = false;
            Assert.IsFalse(go.GetComponent<BoxCollider>().enabled);
            Assert.IsTrue(button.enabled, "the collider is what is switched");
            Assert.AreEqual(UIStateColor.State.Disabled, button.state);
        }

        [Test]
        public void A2DColliderIsSwitchedWhenThereIsNo3DOne()
        {
            GameObject go = Make("button", null);
            widget = go.AddComponent<UIWidget>();
            BoxCollider2D flat = go.AddComponent<BoxCollider2D>();
            button = go.AddComponent<UIPushButton>();
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(button.isEnabled);
            button.isEnabled = false;
            Assert.IsFalse(flat.enabled);
            Assert.AreEqual(UIStateColor.State.Disabled, button.state);
            button.isEnabled = true;
            Assert.IsTrue(flat.enabled);
            Assert.AreEqual(UIStateColor.State.Normal, button.state);
        }

        [Test]
        public void WithoutAnyColliderOnlyTheBehaviourIsSwitched()
        {
            MakeButton("button", false);
            Assert.IsTrue(button.isEnabled);
            button.isEnabled = false;
            Assert.IsFalse(button.enabled);
            Assert.IsFalse(button.isEnabled);
            Assert.AreEqual(UIStateColor.State.Normal, button.state, "no state change");
            button.isEnabled = true;
            Assert.IsTrue(button.enabled);
        }

        [Test]
        public void SettingTheCurrentStateStartsNoTween()
        {
            MakeButton("button", true);
            button.state = UIStateColor.State.Pressed;
            Frames(0.25f);
            UITweenColor tween = button.GetComponent<UITweenColor>();
            Assert.IsFalse(tween.enabled);
            widget.color = Color.red;
            button.state = UIStateColor.State.Pressed;
            Assert.IsFalse(tween.enabled);
            Frames(0.1f);
            Assert.AreEqual(Color.red, widget.color);
        }

        [Test]
        public void ANewBaseColourIsAppliedToTheShownState()
        {
            MakeButton("button", true);
            button.baseColor = Color.green;
            Frames(0.25f);
            AssertColor(Color.green, widget.color, 0, "normal shows the new base");
            button.ResetBaseColor();
            Frames(0.25f);
            AssertColor(Color.white, widget.color, 0, "the start colour");
        }

        [Test]
        public void DisablingMidTweenSnapsToTheBaseColour()
        {
            MakeButton("button", true);
            button.state = UIStateColor.State.Pressed;
            Frames(0.1f);
            Assert.AreNotEqual(Color.white, widget.color);
            button.enabled = false;
            Assert.AreEqual(UIStateColor.State.Normal, button.state);
            Assert.AreEqual(Color.white, widget.color);
            Assert.IsFalse(button.GetComponent<UITweenColor>().enabled);
        }

        [Test]
        public void AClickDuringAnotherButtonsClickListIsIgnored()
        {
            UIPushButton first = MakeButton("first", true);
            UIPushButton second = MakeButton("second", true);
            int firstRuns = 0, secondRuns = 0;
            UIPushButton seen = null;
            UIEventCallback.Add(first.onClick, () =>
            {
                ++firstRuns;
                seen = UIPushButton.current;
                second.NotifyClick();
            });
            UIEventCallback.Add(second.onClick, () => ++secondRuns);
            Send(first.gameObject, "NotifyClick", null);
            Assert.AreEqual(1, firstRuns);
            Assert.AreSame(first, seen);
            Assert.AreEqual(0, secondRuns, "nested");
            Assert.IsNull(UIPushButton.current);
            Send(second.gameObject, "NotifyClick", null);
            Assert.AreEqual(1, secondRuns, "on its own it runs");

            second.isEnabled = false;
            Send(second.gameObject, "NotifyClick", null);
            Assert.AreEqual(1, secondRuns, "not while disabled");
        }

        [Test]
        public void ATargetWithNothingToTintStaysUninitialisedAndRetries()
        {
            GameObject go = Make("bare", null);
            UIStateColor tint = go.AddComponent<UIStateColor>();
            UICamera.currentScheme = UIInputScheme.Mouse;
            Send(go, "NotifyHover", true);
            Assert.IsNull(tint.tintTarget);
            Assert.IsNull(go.GetComponent<UITweenColor>(), "nothing tinted");
            Assert.AreEqual(UIStateColor.State.Normal, tint.state);

            UIWidget late = go.AddComponent<UIWidget>();
            late.color = Color.blue;
            Send(go, "NotifyHover", true);
            Assert.AreSame(go, tint.tintTarget, "found on the next notification");
            Assert.AreEqual(Color.blue, tint.baseColor);
            Frames(0.25f);
            AssertColor(Hover, late.color, 0, "tinted");
        }

        [Test]
        public void ALightAndARenderersMaterialAreTintedToo()
        {
            GameObject lit = Make("lit", null);
            Light lamp = lit.AddComponent<Light>();
            lamp.color = Color.red;
            UIStateColor onLight = lit.AddComponent<UIStateColor>();
            GameObject drawn = Make("drawn", null);
            MeshRenderer meshRenderer = drawn.AddComponent<MeshRenderer>();
            meshRenderer.sharedMaterial = new Material(Shader.Find("Diffuse"));
            meshRenderer.sharedMaterial.color = Color.blue;
            UIStateColor onRenderer = drawn.AddComponent<UIStateColor>();
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(Color.red, onLight.baseColor);
            Assert.AreEqual(Color.blue, onRenderer.baseColor);
            onLight.state = UIStateColor.State.Pressed;
            onRenderer.state = UIStateColor.State.Disabled;
            Frames(0.25f);
            AssertColor(Pressed, lamp.color, 0, "light");
            AssertColor(Grey, meshRenderer.material.color, 0, "the renderer's own material");
            NerraEngine.Object.DestroyImmediate(meshRenderer.sharedMaterial);
        }

        [Test]
        public void SelectionCountsAsHoverOnlyForAController()
        {
            UseInputCamera();
            MakeButton("button", true);
            GameObject go = button.gameObject;
            UICamera.SetSelection(go, UIInputScheme.Touch);
            EndFrame();
            Assert.AreEqual(UIStateColor.State.Normal, button.state, "a touch selection does not hover");
            button.state = UIStateColor.State.Hover;
            UICamera.SetSelection(null, UIInputScheme.Touch);
            EndFrame();
            Assert.AreEqual(UIStateColor.State.Normal, button.state, "deselection ends the hover");
            UICamera.SetSelection(go, UIInputScheme.Controller);
            EndFrame();
            Assert.AreEqual(UIStateColor.State.Hover, button.state);
            Assert.AreSame(go, UICamera.selectedObject);
        }

        [Test]
        public void DragsOverAButtonPressItOnlyWhenItWasPressedOrAsked()
        {
            MakeButton("button", true);
            GameObject go = button.gameObject;
            GameObject other = Make("other", null);
            PointAt(go, other);
            Send(go, "NotifyDragOver", other);
            Assert.AreEqual(UIStateColor.State.Normal, button.state, "pressed elsewhere");
            PointAt(go, go);
            Send(go, "NotifyDragOver", other);
            Assert.AreEqual(UIStateColor.State.Pressed, button.state);
            Send(go, "NotifyDragOut", other);
            Assert.AreEqual(UIStateColor.State.Normal, button.state);
            PointAt(go, other);
            button.highlightOnDragOver = true;
            Send(go, "NotifyDragOver", other);
            Assert.AreEqual(UIStateColor.State.Pressed, button.state);
        }
    }

    [TestFixture]
    public class UIPushButtonSpriteTests : UIControlFixture
    {
        GameObject atlasObject;
        UISpriteAtlas atlas;
        Texture2D texture;
        Material material;

        [SetUp]
        public void MakeAtlas()
        {
            atlasObject = Make("atlas", null);
            atlas = atlasObject.AddComponent<UISpriteAtlas>();
            texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            material = new Material(Shader.Find("Diffuse"));
            material.mainTexture = texture;
            atlas.SetMaterial(material);
            string[] names = { "idle", "lit", "down", "off" };
            for (int i = 0; i < names.Length; ++i)
                atlas.GetSpriteList().Add(new UISpriteData { name = names[i], x = i * 16, y = 0, width = 16, height = 8 });
        }

        [TearDown]
        public void DropAtlas()
        {
            NerraEngine.Object.DestroyImmediate(material);
            NerraEngine.Object.DestroyImmediate(texture);
        }

        UIPushButton MakeButton(out UISpriteWidget sprite)
        {
            GameObject go = Make("button", null);
            sprite = go.AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "idle";
            go.AddComponent<BoxCollider>();
            UIPushButton made = go.AddComponent<UIPushButton>();
            made.spriteHover = "lit";
            made.spritePressed = "down";
            made.spriteDisabled = "off";
            TestHost.DrivenFrameLoop(1, Frame);
            return made;
        }

        [Test]
        public void EachStateShowsItsSprite()
        {
            UISpriteWidget sprite;
            UIPushButton made = MakeButton(out sprite);
            Assert.AreEqual("idle", made.spriteIdle);
            string[] shown = new string[4];
            UIStateColor.State[] order =
            {
                UIStateColor.State.Hover, UIStateColor.State.Pressed, UIStateColor.State.Normal, UIStateColor.State.Disabled,
            };
            for (int i = 0; i < order.Length; ++i)
            {
                made.state = order[i];
                shown[i] = sprite.spriteName;
            }
            CollectionAssert.AreEqual(new[] { "lit", "down", "idle", "off" }, shown);

            made.spriteHover = "";
            made.spritePressed = "";
            made.state = UIStateColor.State.Hover;
            Assert.AreEqual("idle", sprite.spriteName, "no hover sprite: the normal one");
            made.state = UIStateColor.State.Disabled;
            made.state = UIStateColor.State.Pressed;
            Assert.AreEqual("off", sprite.spriteName, "no pressed sprite: the shown one stays");
        }

        [Test]
        public void ANewIdleSpriteIsShownAtOnceWhenTheIdleOneIsShowing()
        {
            UISpriteWidget sprite;
            UIPushButton made = MakeButton(out sprite);
            made.spriteIdle = "lit";
            Assert.AreEqual("lit", sprite.spriteName);
            made.state = UIStateColor.State.Pressed;
            made.spriteIdle = "idle";
            Assert.AreEqual("down", sprite.spriteName, "not while pressed");
            made.state = UIStateColor.State.Normal;
            Assert.AreEqual("idle", sprite.spriteName);
        }

        [Test]
        public void EngineSpritesAreSwappedByIdentity()
        {
            GameObject go = Make("engine sprite button", null);
            UIEngineSpriteWidget drawn = go.AddComponent<UIEngineSpriteWidget>();
            Sprite normal = TestSprites.MakeSprite(texture, 0);
            Sprite down = TestSprites.MakeSprite(texture, 0);
            drawn.sprite = normal;
            go.AddComponent<BoxCollider>();
            UIPushButton made = go.AddComponent<UIPushButton>();
            made.pressedSprite2D = down;
            made.snapToPixels = true;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreSame(normal, made.normalSprite2D);
            made.state = UIStateColor.State.Hover;
            Assert.AreSame(normal, drawn.sprite, "no hover sprite: the normal one");
            made.state = UIStateColor.State.Pressed;
            Assert.AreSame(down, drawn.sprite);
            Assert.AreEqual(4, drawn.width, "fitted to its full rectangle: 3 pixels, even");
            made.state = UIStateColor.State.Disabled;
            Assert.AreSame(down, drawn.sprite, "no disabled sprite keeps the shown one");
            made.state = UIStateColor.State.Normal;
            Assert.AreSame(normal, drawn.sprite);
            NerraEngine.Object.DestroyImmediate(normal);
            NerraEngine.Object.DestroyImmediate(down);
        }

        [Test]
        public void AClickActivatesItsTarget()
        {
            GameObject go = Make("clicked", null);
            GameObject target = Make("target", null);
            target.SetActive(false);
            UIClickActivate activate = go.AddComponent<UIClickActivate>();
            activate.target = target;
            Send(go, "NotifyClick", null);
            Assert.IsTrue(target.activeSelf);
            activate.activeState = false;
            Send(go, "NotifyClick", null);
            Assert.IsFalse(target.activeSelf);
            activate.target = null;
            Send(go, "NotifyClick", null);
        }
    }
}
