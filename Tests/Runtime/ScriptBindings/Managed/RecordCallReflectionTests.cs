using System;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The internal calls that answer a record, called through reflection as tools and serialisers call them:
    // the record comes back through the out argument and equals what the member that wraps the call answers.
    [TestFixture]
    public class RecordCallReflectionTests
    {
        const BindingFlags kAny = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static |
                                  BindingFlags.Instance | BindingFlags.DeclaredOnly;

        static readonly Vector3 from = new Vector3(1.0f, 0.5f, -0.25f);
        static readonly Vector3 to = new Vector3(-0.3f, 2.0f, 0.75f);
        static readonly Quaternion a = new Quaternion(0.1f, 0.2f, 0.3f, 0.9f);
        static readonly Quaternion b = new Quaternion(0.7f, -0.1f, 0.2f, 0.4f);

        static MethodInfo Method(Type type, string name)
        {
            MethodInfo method = type.GetMethod(name, kAny);
            Assert.IsNotNull(method, type.Name + "." + name);
            return method;
        }

        // The overload of that name with these parameter types.
        static MethodInfo Method(Type type, string name, params Type[] parameters)
        {
            MethodInfo method = type.GetMethod(name, kAny, null, parameters, null);
            Assert.IsNotNull(method, type.Name + "." + name);
            return method;
        }

        // Invokes an internal call whose record result is the out argument at outIndex, and answers that record.
        static object InvokeForRecord(Type type, string name, object target, int outIndex, params object[] rest)
        {
            return InvokeForRecord(Method(type, name), target, outIndex, rest);
        }

        static object InvokeForRecord(MethodInfo method, object target, int outIndex, params object[] rest)
        {
            string name = method.Name;
            ParameterInfo[] parameters = method.GetParameters();
            Assert.IsTrue(parameters[outIndex].IsOut, name + " answers through an out argument");
            Assert.AreEqual(typeof(void), method.ReturnType, name);
            object[] arguments = new object[rest.Length + 1];
            for (int i = 0, r = 0; i < arguments.Length; ++i)
                arguments[i] = i == outIndex ? null : rest[r++];
            Assert.IsNull(method.Invoke(target, arguments));
            Assert.IsNotNull(arguments[outIndex], name + " wrote no record");
            return arguments[outIndex];
        }

        static object InvokeStatic(Type type, string name, params object[] arguments)
        {
            return InvokeForRecord(type, name, null, 0, arguments);
        }

        static void SameMatrix(Matrix4x4 expected, Matrix4x4 actual, string what)
        {
            for (int i = 0; i < 16; ++i)
                Bits.Same(expected[i], actual[i], what + " [" + i + "]");
        }

        [Test]
        public void EveryVectorAndRotationCallAnswersAsTheDirectCall()
        {
            Type q = typeof(Quaternion);
            Bits.Same(Vector3.Slerp(from, to, 0.3f), (Vector3)InvokeStatic(typeof(Vector3),
                "INTERNAL_CALL_Slerp", from, to, 0.3f));
            Bits.Same(Quaternion.AngleAxis(35.0f, to), (Quaternion)InvokeStatic(q, "INTERNAL_CALL_AngleAxis",
                35.0f, to));
            Bits.Same(Quaternion.AngleAxis(90.0f, Vector3.zero),
                (Quaternion)InvokeStatic(q, "INTERNAL_CALL_AngleAxis", 90.0f, Vector3.zero));
            Bits.Same(Quaternion.FromToRotation(from, to),
                (Quaternion)InvokeStatic(q, "INTERNAL_CALL_FromToRotation", from, to));
            Bits.Same(Quaternion.LookRotation(to, Vector3.up),
                (Quaternion)InvokeStatic(q, "INTERNAL_CALL_LookRotation", to, Vector3.up));
            Bits.Same(Quaternion.Slerp(a, b, 0.4f), (Quaternion)InvokeStatic(q, "INTERNAL_CALL_Slerp", a, b, 0.4f));
            Bits.Same(Quaternion.Lerp(a, b, 0.6f), (Quaternion)InvokeStatic(q, "INTERNAL_CALL_Lerp", a, b, 0.6f));
            Bits.Same(Quaternion.Inverse(a), (Quaternion)InvokeStatic(q, "INTERNAL_CALL_Inverse", a));
            Bits.Same((Vector3)Method(q, "Internal_ToEulerRad").Invoke(null, new object[] { b }),
                (Vector3)InvokeStatic(q, "INTERNAL_CALL_Internal_ToEulerRad", b));
            Bits.Same(a.eulerAngles, (Vector3)InvokeStatic(q, "INTERNAL_CALL_Internal_ToEulerRad", a) * 57.2957802f);
            Bits.Same(Quaternion.Euler(new Vector3(10.0f, 20.0f, 30.0f)),
                (Quaternion)InvokeStatic(q, "INTERNAL_CALL_Internal_FromEulerRad",
                    new Vector3(10.0f, 20.0f, 30.0f) * 0.0174532924f));
        }

        [Test]
        public void TheMatrixCallsAnswerAsTheDirectCalls()
        {
            Matrix4x4 trs = Matrix4x4.TRS(from, a, new Vector3(2.0f, 3.0f, 0.5f));
            SameMatrix(trs, (Matrix4x4)InvokeStatic(typeof(Matrix4x4), "INTERNAL_CALL_TRS", from, a,
                new Vector3(2.0f, 3.0f, 0.5f)), "TRS");
            SameMatrix(Matrix4x4.Inverse(trs), (Matrix4x4)InvokeStatic(typeof(Matrix4x4), "INTERNAL_CALL_Inverse", trs),
                "Inverse");
            // The record written through the pointer is the whole matrix, not part of it.
            Matrix4x4 product = trs * Matrix4x4.Inverse(trs);
            for (int i = 0; i < 16; ++i)
                Assert.AreEqual(i % 5 == 0 ? 1.0f : 0.0f, product[i], 1e-5f, "[" + i + "]");
        }

        [Test]
        public void TheTransformConversionsAnswerAsTheDirectCalls()
        {
            GameObject holder = new GameObject("Reflected");
            try
            {
                Transform t = holder.transform;
                t.position = new Vector3(1.0f, 2.0f, 3.0f);
                t.rotation = Quaternion.AngleAxis(30.0f, Vector3.up);
                t.localScale = new Vector3(2.0f, 2.0f, 2.0f);
                Type type = typeof(Transform);
                Bits.Same(t.TransformPoint(from), (Vector3)InvokeForRecord(type,
                    "INTERNAL_CALL_TransformPoint", null, 1, t, from));
                Bits.Same(t.InverseTransformPoint(from),
                    (Vector3)InvokeForRecord(type, "INTERNAL_CALL_InverseTransformPoint", null, 1, t, from));
                Bits.Same(t.TransformDirection(to),
                    (Vector3)InvokeForRecord(type, "INTERNAL_CALL_TransformDirection", null, 1, t, to));
                Bits.Same(t.InverseTransformDirection(to),
                    (Vector3)InvokeForRecord(type, "INTERNAL_CALL_InverseTransformDirection", null, 1, t, to));

                // A destroyed receiver raises through reflection as it does directly.
                NerraEngine.Object.DestroyImmediate(holder);
                TargetInvocationException raised = Assert.Throws<TargetInvocationException>(() =>
                    InvokeForRecord(type, "INTERNAL_CALL_TransformPoint", null, 1, t, from));
                Assert.IsInstanceOf<NullReferenceException>(raised.InnerException);
            }
            finally
            {
                if (holder != null)
                    NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        // Public members that answer a colour or a vector: reflected through the member and through its call.
        [Test]
        public void ThePublicRecordMembersAnswerThroughReflectionAsDirectly()
        {
            Material material = new Material(TestHost.CreateShader(
                "Shader \"Reflected\" {\n Properties { _Color (\"Main Color\", Color) = (1,1,1,1) }\n" +
                " SubShader { Pass { Color [_Color] } }\n}\n"));
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            Gradient gradient = new Gradient();
            try
            {
                Color colour = new Color(0.25f, 0.5f, 0.75f, 0.5f);
                material.SetColor("_Color", colour);
                Assert.AreEqual(colour, Method(typeof(Material), "GetColor", typeof(string)).Invoke(material,
                    new object[] { "_Color" }));
                int id = Shader.PropertyToID("_Color");
                Assert.AreEqual(colour, Method(typeof(Material), "GetColor", typeof(int)).Invoke(material,
                    new object[] { id }));
                MethodInfo call = Method(typeof(Material), "GetColor", typeof(Material), typeof(int),
                    typeof(Color).MakeByRefType());
                Assert.AreEqual(colour, InvokeForRecord(call, null, 2, material, id));

                texture.SetPixel(2, 1, new Color(1.0f, 0.0f, 0.2f, 1.0f));
                Color pixel = texture.GetPixel(2, 1);
                Assert.AreEqual(pixel, Method(typeof(Texture2D), "GetPixel").Invoke(texture, new object[] { 2, 1 }));
                Assert.AreEqual(pixel, InvokeForRecord(typeof(Texture2D), "INTERNAL_CALL_GetPixel", null, 1,
                    texture, 2, 1));

                GradientColorKey black, white;
                black.color = Color.black;
                black.time = 0.0f;
                white.color = Color.white;
                white.time = 1.0f;
                GradientAlphaKey opaque;
                opaque.alpha = 1.0f;
                opaque.time = 0.0f;
                gradient.SetKeys(new[] { black, white }, new[] { opaque });
                Color middle = gradient.Evaluate(0.5f);
                Assert.AreEqual(middle, Method(typeof(Gradient), "Evaluate").Invoke(gradient, new object[] { 0.5f }));
                Assert.AreEqual(middle, InvokeForRecord(typeof(Gradient), "INTERNAL_CALL_Evaluate", null, 1,
                    gradient, 0.5f));

                TestInput.SetMousePosition(12.5f, 30.0f);
                Assert.AreEqual(new Vector3(12.5f, 30.0f, 0.0f), Input.mousePosition);
                Assert.AreEqual(Input.mousePosition, typeof(Input).GetProperty("mousePosition").GetValue(null, null));
                Assert.AreEqual(Input.mousePosition, InvokeStatic(typeof(Input), "INTERNAL_get_mousePosition"));
            }
            finally
            {
                TestInput.Reset();
                NerraEngine.Object.DestroyImmediate(material);
                NerraEngine.Object.DestroyImmediate(texture);
            }
        }

        [Test]
        public void TheRandomPointsAnswerThroughReflectionAsDirectly()
        {
            foreach (string name in new[] { "onUnitSphere", "insideUnitSphere" })
            {
                PropertyInfo property = typeof(NerraEngine.Random).GetProperty(name);
                NerraEngine.Random.seed = 1234;
                Vector3 direct = name == "onUnitSphere" ? NerraEngine.Random.onUnitSphere
                                                         : NerraEngine.Random.insideUnitSphere;
                NerraEngine.Random.seed = 1234;
                Vector3 reflected = (Vector3)property.GetValue(null, null);
                Bits.Same(direct, reflected, name);
                NerraEngine.Random.seed = 1234;
                Bits.Same(direct, (Vector3)property.GetGetMethod().Invoke(null, null), name);
                NerraEngine.Random.seed = 1234;
                Bits.Same(direct, (Vector3)InvokeStatic(typeof(NerraEngine.Random), "INTERNAL_get_" + name), name);
            }
            Assert.AreEqual(1.0f, NerraEngine.Random.onUnitSphere.magnitude, 1e-6f);
        }
    }
}
