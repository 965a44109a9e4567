using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class RecordLayoutTests
    {
        [Test]
        public void EveryRecordHasTheLayoutOfItsNativeForm()
        {
            string[] problems = TestHost.RecordLayoutProblems();
            Assert.IsEmpty(problems, string.Join("\n", problems));
        }

        [Test]
        public void TheComparisonCoversEveryRecordOfTheEngineAssembly()
        {
            // The slider's per-call worker is a value type that never crosses to native code.
            string[] managedOnly = { "NerraEngine.SliderHandler" };
            List<string> records = typeof(Vector3).Assembly.GetTypes()
                .Where(t => t.IsValueType && !t.IsEnum && !t.Name.StartsWith("<") && !managedOnly.Contains(t.FullName))
                .Select(t => t.FullName.Replace('+', '/'))
                .OrderBy(n => n, StringComparer.Ordinal).ToList();
            List<string> compared = TestHost.ComparedRecordNames().OrderBy(n => n, StringComparer.Ordinal).ToList();
            CollectionAssert.AreEqual(records, compared);
        }

        [Test]
        public void TheStartUpLookUpFindsEveryRecordItNames()
        {
            string[] engineRecords = { "Vector2", "Vector3", "Vector4", "Rect", "RectOffset", "Quaternion", "Matrix4x4",
                "Bounds", "Resolution", "Particle", "Color", "Color32", "RaycastHit", "RaycastHit2D", "LayerMask",
                "ContactPoint", "ContactPoint2D", "BoneWeight", "CacheIndex", "GradientColorKey", "GradientAlphaKey",
                "AnimatorStateInfo", "AnimatorTransitionInfo", "AnimationInfo", "SkeletonBone", "HumanBone", "UIVertex",
                "UICharInfo", "UILineInfo" };
            string[] gameCenterRecords = { "GcAchievementData", "GcAchievementDescriptionData", "GcScoreData",
                "GcUserProfileData" };
            Assert.AreEqual(33, engineRecords.Length + gameCenterRecords.Length);
            List<string> missing = new List<string>();
            foreach (string name in engineRecords)
                if (!TestHost.CommonClassFound("NerraEngine", name))
                    missing.Add(name);
            foreach (string name in gameCenterRecords)
                if (!TestHost.CommonClassFound("NerraEngine.SocialPlatforms.GameCenter", name))
                    missing.Add(name);
            Assert.IsEmpty(missing);
            Assert.IsFalse(TestHost.CommonClassFound("NerraEngine", "NoSuchRecord"));
        }
    }

    [TestFixture]
    public class RecordBindingTests
    {
        [Test]
        public void NameToLayerAnswersTheRegisteredIndexOrMinusOne()
        {
            object[][] cases = {
                new object[] { "Default", 0 },
                new object[] { "Ignore Raycast", 2 },
                new object[] { "Water", 4 },
                new object[] { "water", -1 },
                new object[] { "No Such Layer", -1 },
                new object[] { "", -1 },
                new object[] { null, -1 },
            };
            foreach (object[] c in cases)
                Assert.AreEqual((int)c[1], LayerMask.NameToLayer((string)c[0]), (string)c[0]);
        }

        [Test]
        public void ATouchTheShellWroteReadsAsItWasWritten()
        {
            float[] slot = TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 12, 30, 5.0, 2);
            Assert.AreEqual(10, slot.Length);
            Touch touch = Input.GetTouch(0);
            Assert.AreEqual(0, touch.touchId);
            Assert.AreEqual(TouchPhase.Began, touch.phase);
            Assert.AreEqual(2, touch.tapCount);
            // View points doubled into pixels, y from the bottom.
            Assert.AreEqual(new Vector2(24, 900), touch.position);
            Assert.AreEqual(new Vector2(12, 30), Records.Field(touch, "m_RawPosition"));
            float[] read = {
                touch.touchId, touch.position.x, touch.position.y,
                ((Vector2)Records.Field(touch, "m_RawPosition")).x, ((Vector2)Records.Field(touch, "m_RawPosition")).y,
                ((Vector2)Records.Field(touch, "m_PositionDelta")).x, ((Vector2)Records.Field(touch, "m_PositionDelta")).y,
                (float)Records.Field(touch, "m_TimeDelta"), touch.tapCount, (float)touch.phase,
            };
            CollectionAssert.AreEqual(slot, read);

            // The finger moves: the next frame's record carries the move, in screen pixels.
            slot = TestHost.ShellTouchEvent(0, (int)TouchPhase.Moved, 20, 30, 5.25, 2);
            touch = Input.GetTouch(0);
            Assert.AreEqual(TouchPhase.Moved, touch.phase);
            Assert.AreEqual(new Vector2(40, 900), touch.position);
            Assert.AreEqual(new Vector2(slot[1], slot[2]), touch.position);
            Assert.AreEqual(new Vector2(16, 0), Records.Field(touch, "m_PositionDelta"));
            Assert.AreEqual(0.25f, (float)Records.Field(touch, "m_TimeDelta"));

            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 20, 30, 5.5, 2);
            Assert.AreEqual(TouchPhase.Ended, Input.GetTouch(0).phase);
            Assert.AreEqual(0, TestHost.ShellTouchFrame());
            Assert.AreEqual(0, Input.touchCount);
        }

        // Three fingers down at once are three touches; the host has the shell's sixteen and no more.
        [Test]
        public void ThreeFingersDownAreThreeTouches()
        {
            for (int finger = 0; finger < 3; ++finger)
                TestHost.ShellTouchEvent(finger, (int)TouchPhase.Began, 10 + 40 * finger, 30, 7.0, 1);
            Assert.AreEqual(3, Input.touchCount);
            CollectionAssert.AreEquivalent(new[] { 20.0f, 100.0f, 180.0f },
                new[] { Input.GetTouch(0).position.x, Input.GetTouch(1).position.x, Input.GetTouch(2).position.x });
            TestHost.ShellTouchEvent(15, (int)TouchPhase.Began, 1, 1, 7.1, 1);
            Assert.Throws<ArgumentException>(() => TestHost.ShellTouchEvent(16, (int)TouchPhase.Began, 1, 1, 7.1, 1));
            foreach (int finger in new[] { 0, 1, 2, 15 })
                TestHost.ShellTouchEvent(finger, (int)TouchPhase.Ended, 1, 1, 7.2, 1);
            Assert.AreEqual(0, TestHost.ShellTouchFrame());
        }
    }

    [TestFixture]
    public class RecordConstructionTests
    {
        static int Bits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
        }

        [Test]
        public void ZeroFilledRecordsAreAllZeros()
        {
            Quaternion q = new Quaternion();
            Assert.AreEqual(new float[] { 0, 0, 0, 0 }, new[] { q.x, q.y, q.z, q.w });
            Color c = new Color();
            Assert.AreEqual(new float[] { 0, 0, 0, 0 }, new[] { c.r, c.g, c.b, c.a }, "transparent black");
            Keyframe k = new Keyframe();
            Assert.AreEqual(new float[] { 0, 0, 0, 0 }, new[] { k.time, k.value, k.inSlope, k.outSlope });
        }

        [Test]
        public void ConstructorsSetTheFieldsInOrder()
        {
            Color rgb = new Color(0.25f, 0.5f, 0.75f);
            Assert.AreEqual(new[] { 0.25f, 0.5f, 0.75f, 1.0f }, new[] { rgb.r, rgb.g, rgb.b, rgb.a });
            Color rgba = new Color(0.25f, 0.5f, 0.75f, 0.125f);
            Assert.AreEqual(new[] { 0.25f, 0.5f, 0.75f, 0.125f }, new[] { rgba.r, rgba.g, rgba.b, rgba.a });
            Color32 bytes = new Color32(1, 2, 3, 255);
            Assert.AreEqual(new byte[] { 1, 2, 3, 255 }, new[] { bytes.r, bytes.g, bytes.b, bytes.a });

            Keyframe flat = new Keyframe(1.5f, -2.0f);
            Assert.AreEqual(new[] { 1.5f, -2.0f, 0.0f, 0.0f }, new[] { flat.time, flat.value, flat.inSlope, flat.outSlope });
            Keyframe sloped = new Keyframe(1.5f, -2.0f, 3.0f, 4.0f);
            Assert.AreEqual(new[] { 1.5f, -2.0f, 3.0f, 4.0f },
                new[] { sloped.time, sloped.value, sloped.inSlope, sloped.outSlope });

            Rect rect = new Rect(1, 2, 3, 4);
            Assert.AreEqual(new float[] { 1, 2, 3, 4 }, new[] { rect.x, rect.y, rect.width, rect.height });
            Assert.AreEqual(new float[] { 1, 2, 3, 4 }, new[] { (float)Records.Field(rect, "m_XMin"),
                (float)Records.Field(rect, "m_YMin"), (float)Records.Field(rect, "m_Width"),
                (float)Records.Field(rect, "m_Height") });

            Vector2 v2 = new Vector2(1, 2);
            Vector3 v3 = new Vector3(1, 2, 3);
            Vector4 v4 = new Vector4(1, 2, 3, 4);
            Quaternion q = new Quaternion(1, 2, 3, 4);
            Assert.AreEqual(new float[] { 1, 2, 1, 2, 3, 1, 2, 3, 4, 1, 2, 3, 4 },
                new[] { v2.x, v2.y, v3.x, v3.y, v3.z, v4.x, v4.y, v4.z, v4.w, q.x, q.y, q.z, q.w });

            NerraEngine.SocialPlatforms.Range range = new NerraEngine.SocialPlatforms.Range(10, 25);
            Assert.AreEqual(new[] { 10, 25 }, new[] { range.from, range.count });
        }

        [Test]
        public void LayerMaskConvertsToAndFromItsBits()
        {
            foreach (int bits in new[] { 0, 1 << 4, -1, int.MinValue, 0x101 })
            {
                LayerMask mask = bits;
                Assert.AreEqual(bits, mask.value);
                int back = mask;
                Assert.AreEqual(bits, back);
            }
        }

        [Test]
        public void ParticleAnglesAreSetInDegreesAndStoredInRadians()
        {
            object[][] cases = {
                // degrees, the stored float's bits
                new object[] { 180.0f, Bits(3.1415927f) },
                new object[] { 90.0f, Bits(90.0f * 0.0174532924f) },
                new object[] { -360.0f, Bits(-6.28318548f) },
                new object[] { 0.0f, 0 },
            };
            foreach (object[] c in cases)
            {
                ParticleSystem.Particle particle = new ParticleSystem.Particle();
                particle.rotation = (float)c[0];
                particle.angularVelocity = (float)c[0];
                Assert.AreEqual((int)c[1], Bits((float)Records.Field(particle, "m_Rotation")), "rotation " + c[0]);
                Assert.AreEqual((int)c[1], Bits((float)Records.Field(particle, "m_AngularVelocity")), "speed " + c[0]);
            }
            Assert.AreEqual(Bits(3.1415927f), Bits(180.0f * 0.0174532924f));
        }

        [Test]
        public void SettersWriteTheirOwnFields()
        {
            ParticleSystem.Particle particle = new ParticleSystem.Particle();
            particle.position = new Vector3(1, 2, 3);
            particle.velocity = new Vector3(4, 5, 6);
            particle.lifetime = 7;
            particle.startLifetime = 8;
            particle.size = 9;
            particle.color = new Color32(10, 11, 12, 13);
            particle.randomSeed = 14;
            Assert.AreEqual(new Vector3(1, 2, 3), particle.position);
            Assert.AreEqual(new Vector3(4, 5, 6), particle.velocity);
            Assert.AreEqual(7.0f, Records.Field(particle, "m_Lifetime"));
            Assert.AreEqual(8.0f, Records.Field(particle, "m_StartLifetime"));
            Assert.AreEqual(9.0f, Records.Field(particle, "m_Size"));
            Assert.AreEqual(new Color32(10, 11, 12, 13), Records.Field(particle, "m_Color"));
            Assert.AreEqual(14u, Records.Field(particle, "m_RandomSeed"));
            Assert.AreEqual(new Vector3(), Records.Field(particle, "m_AnimatedVelocity"));

            CombineInstance combine = new CombineInstance();
            Matrix4x4 matrix = new Matrix4x4();
            matrix.m03 = 5;
            combine.subMeshIndex = 2;
            combine.transform = matrix;
            Assert.AreEqual(2, Records.Field(combine, "m_SubMeshIndex"));
            Assert.AreEqual(matrix, Records.Field(combine, "m_Transform"));
            Assert.AreEqual(0, Records.Field(combine, "m_MeshInstanceID"));

            HumanBone bone = new HumanBone();
            bone.boneName = "Hips";
            bone.humanName = "Hips Human";
            Assert.AreEqual("Hips", Records.Field(bone, "m_BoneName"));
            Assert.AreEqual("Hips Human", bone.humanName);
            Assert.AreEqual("Hips", bone.boneName);

            Bounds bounds = new Bounds();
            bounds.center = new Vector3(1, 2, 3);
            bounds.extents = new Vector3(4, 5, 6);
            Assert.AreEqual(new Vector3(1, 2, 3), Records.Field(bounds, "m_Center"));
            Assert.AreEqual(new Vector3(4, 5, 6), bounds.extents);
        }

        [Test]
        public void GettersReadTheirOwnFields()
        {
            AnimatorStateInfo state = new AnimatorStateInfo();
            state = Records.With(state, "m_Name", 1);
            state = Records.With(state, "m_Path", 2);
            state = Records.With(state, "m_NormalizedTime", 3.0f);
            state = Records.With(state, "m_Length", 4.0f);
            state = Records.With(state, "m_Tag", 5);
            Assert.AreEqual(new object[] { 2, 3.0f, 4.0f, 5, false },
                new object[] { state.pathHash, state.normalizedTime, state.length, state.tagHash, state.loop });
            foreach (int loop in new[] { 1, 2, -1 })
                Assert.IsTrue(Records.With(state, "m_Loop", loop).loop, "loop " + loop);

            AnimatorTransitionInfo transition = new AnimatorTransitionInfo();
            transition = Records.With(transition, "m_Name", 6);
            transition = Records.With(transition, "m_AlternateName", 7);
            transition = Records.With(transition, "m_NormalizedTime", 0.5f);
            Assert.AreEqual(new object[] { 6, 7, 0.5f },
                new object[] { transition.nameHash, transition.alternateNameHash, transition.normalizedTime });

            AnimationInfo info = Records.With(new AnimationInfo(), "m_Weight", 0.75f);
            Assert.AreEqual(0.75f, info.weight);

            BoneWeight weight = new BoneWeight();
            string[] names = { "m_Weight0", "m_Weight1", "m_Weight2", "m_Weight3" };
            for (int i = 0; i < 4; ++i)
            {
                weight = Records.With(weight, names[i], 0.125f * (i + 1));
                weight = Records.With(weight, "m_BoneIndex" + i, 10 + i);
            }
            Assert.AreEqual(new object[] { 0.125f, 0.25f, 0.375f, 0.5f, 10, 11, 12, 13 },
                new object[] { weight.weight0, weight.weight1, weight.weight2, weight.weight3, weight.boneIndex0,
                    weight.boneIndex1, weight.boneIndex2, weight.boneIndex3 });

            RaycastHit hit = Records.With(new RaycastHit(), "m_Point", new Vector3(1, 2, 3));
            Assert.AreEqual(new Vector3(1, 2, 3), hit.point);
            Assert.IsNull(hit.collider);
            Assert.IsNull(new RaycastHit2D().collider);

            Plane plane = Records.With(Records.With(new Plane(), "m_Normal", new Vector3(0, 1, 0)), "m_Distance", -2.0f);
            Assert.AreEqual(new Vector3(0, 1, 0), plane.normal);
            Assert.AreEqual(-2.0f, plane.distance);
            Ray ray = Records.With(Records.With(new Ray(), "m_Origin", new Vector3(1, 1, 1)), "m_Direction",
                new Vector3(0, 0, 1));
            Assert.AreEqual(new Vector3(1, 1, 1), ray.origin);
            Assert.AreEqual(new Vector3(0, 0, 1), ray.direction);
        }

        [Test]
        public void NativeAddressesAreNotOpenToScripts()
        {
            // The fields that carry addresses are private or internal to the engine assembly.
            Type[] holders = { typeof(RenderBuffer), typeof(NerraEngine.Object), typeof(Coroutine), typeof(GUIStyle),
                typeof(AnimationCurve), typeof(TouchScreenKeyboard) };
            foreach (Type holder in holders)
                foreach (System.Reflection.FieldInfo field in holder.GetFields(System.Reflection.BindingFlags.Instance |
                    System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.NonPublic))
                    if (field.FieldType == typeof(IntPtr))
                        Assert.IsTrue(field.IsPrivate || field.IsAssembly, holder.Name + "." + field.Name);
            string[] bundles = { "NerraEngine.ReferenceData", "NerraEngine.Internal_DrawArguments",
                "NerraEngine.Internal_DrawWithTextSelectionArguments" };
            foreach (string name in bundles)
                Assert.IsFalse(typeof(Vector3).Assembly.GetType(name, true).IsPublic, name);
        }
    }
}
