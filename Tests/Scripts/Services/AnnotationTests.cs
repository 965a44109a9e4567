using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using NUnit.Framework;
using Vintar.Common;
using Vintar.Common.Annotations;

namespace Nerra.Tests.Scripts.Services
{
    [TestFixture]
    public class AnnotationTests
    {
        static Type[] Declared()
        {
            return typeof(Depository).Assembly.GetTypes()
                .Where(t => t.Namespace == typeof(StatelessAttribute).Namespace)
                .OrderBy(t => t.MetadataToken).ToArray();
        }

        static Type[] Attributes()
        {
            return Declared().Where(t => typeof(Attribute).IsAssignableFrom(t)).ToArray();
        }

        // The numbered kinds, 1 to 30, by shape.
        static readonly int[] Markers = { 1, 2, 4, 8, 13, 14, 19, 20, 22, 23, 24, 25, 27, 30 };
        static readonly int[] Required = { 3, 9, 29 };
        static readonly int[] Optional = { 5, 12, 15, 16, 18, 28 };
        static readonly int[] PublicField = { 21, 26 };

        static Type Kind(int number)
        {
            return Attributes()[number - 1];
        }

        static object Make(Type type, params object[] arguments)
        {
            return type.GetConstructor(arguments.Select(a => a.GetType()).ToArray()).Invoke(arguments);
        }

        static FieldInfo[] OwnFields(Type type)
        {
            return type.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly);
        }

        static PropertyInfo[] OwnProperties(Type type)
        {
            return type.GetProperties(BindingFlags.Instance | BindingFlags.Public | BindingFlags.DeclaredOnly);
        }

        [Test]
        public void ThirtyAttributeTypesWithTheTwoEnumerationsAfterTheEleventh()
        {
            Type[] declared = Declared();
            Assert.AreEqual(32, declared.Length);
            Assert.AreEqual(30, Attributes().Length);
            Assert.IsTrue(declared[11].IsEnum && declared[12].IsEnum);
            Assert.AreEqual(typeof(int), Enum.GetUnderlyingType(declared[11]));
            Assert.AreEqual(typeof(int), Enum.GetUnderlyingType(declared[12]));
            Assert.IsFalse(declared.Where((t, i) => i != 11 && i != 12).Any(t => t.IsEnum));
        }

        [Test]
        public void MarkersHaveNoFieldsAndOneConstructor()
        {
            foreach (int number in Markers)
            {
                Type type = Kind(number);
                Assert.IsEmpty(OwnFields(type), type.Name);
                ConstructorInfo[] constructors = type.GetConstructors();
                Assert.AreEqual(1, constructors.Length, type.Name);
                Assert.IsEmpty(constructors[0].GetParameters(), type.Name);
            }
        }

        // One reference field and one property over it; required values have only the one-argument constructor.
        [Test]
        public void ValueKindsKeepTheirValue()
        {
            foreach (int number in Required.Concat(Optional))
            {
                Type type = Kind(number);
                FieldInfo[] fields = OwnFields(type);
                Assert.AreEqual(1, fields.Length, type.Name);
                Assert.IsFalse(fields[0].FieldType.IsValueType, type.Name);
                PropertyInfo[] properties = OwnProperties(type);
                Assert.AreEqual(1, properties.Length, type.Name);
                PropertyInfo property = properties[0];
                Assert.IsTrue(property.CanRead && property.CanWrite, type.Name);

                object value = fields[0].FieldType == typeof(Type) ? (object)typeof(AnnotationTests) : "value";
                object made = type.GetConstructor(new[] { fields[0].FieldType }).Invoke(new[] { value });
                Assert.AreSame(value, property.GetValue(made, null), type.Name);
                object replaced = fields[0].FieldType == typeof(Type) ? (object)typeof(int) : "replaced";
                property.SetValue(made, replaced, null);
                Assert.AreSame(replaced, fields[0].GetValue(made), type.Name);

                ConstructorInfo empty = type.GetConstructor(Type.EmptyTypes);
                if (Required.Contains(number))
                    Assert.IsNull(empty, type.Name);
                else
                    Assert.IsNull(property.GetValue(empty.Invoke(null), null), type.Name);
                Assert.AreEqual(Required.Contains(number) ? 1 : 2, type.GetConstructors().Length, type.Name);
            }
        }

        [Test]
        public void PublicFieldKindsStartEmpty()
        {
            foreach (int number in PublicField)
            {
                Type type = Kind(number);
                FieldInfo[] fields = OwnFields(type);
                Assert.AreEqual(1, fields.Length, type.Name);
                Assert.IsTrue(fields[0].IsPublic && !fields[0].FieldType.IsValueType, type.Name);
                Assert.AreEqual(1, type.GetConstructors().Length, type.Name);
                Assert.IsNull(fields[0].GetValue(type.GetConstructor(Type.EmptyTypes).Invoke(null)), type.Name);
                Assert.IsEmpty(OwnProperties(type), type.Name);
            }
        }

        [Test]
        public void TheValueAndFlagKindDefaultsTheFlagToFalse()
        {
            Type type = Kind(6);
            Assert.AreEqual(typeof(ReplacedByAttribute), type);
            ReplacedByAttribute plain = (ReplacedByAttribute)Make(type, "other");
            Assert.AreEqual("other", plain.Replacement);
            Assert.IsFalse(plain.IsError);
            ReplacedByAttribute flagged = (ReplacedByAttribute)Make(type, "other", true);
            Assert.IsTrue(flagged.IsError);
            Assert.IsNull(type.GetConstructor(Type.EmptyTypes));
        }

        [Test]
        public void TheSwitchKindDefaultsToOn()
        {
            Type type = Kind(7);
            Assert.AreEqual(typeof(InspectableAttribute), type);
            Assert.IsTrue(((InspectableAttribute)Make(type)).Visible);
            Assert.IsFalse(((InspectableAttribute)Make(type, false)).Visible);
        }

        // Defaults 7 and 1; the one-argument constructors tell the fields apart by their types.
        [TestCase(10)]
        [TestCase(11)]
        public void PairKindsDefaultToSevenAndOne(int number)
        {
            Type type = Kind(number);
            FieldInfo[] fields = OwnFields(type);
            Assert.AreEqual(2, fields.Length);
            Type first = fields[0].FieldType, second = fields[1].FieldType;
            Assert.AreNotEqual(first, second);
            foreach (Type field in new[] { first, second })
                Assert.IsTrue(field.IsValueType && System.Runtime.InteropServices.Marshal.SizeOf(field) == 4, field.Name);
            object a = Convert.ChangeType(3, first), b = Convert.ChangeType(5, second);
            object seven = Convert.ChangeType(7, first), one = Convert.ChangeType(1, second);
            object[][] cases = {
                new object[] { Make(type), seven, one },
                new object[] { Make(type, a), a, one },
                new object[] { Make(type, b), seven, b },
                new object[] { Make(type, a, b), a, b },
            };
            PropertyInfo[] properties = OwnProperties(type);
            Assert.AreEqual(2, properties.Length);
            foreach (object[] c in cases)
            {
                Assert.AreEqual(c[1], fields[0].GetValue(c[0]));
                Assert.AreEqual(c[2], fields[1].GetValue(c[0]));
                Assert.AreEqual(c[1], properties[0].GetValue(c[0], null));
                Assert.AreEqual(c[2], properties[1].GetValue(c[0], null));
            }
        }

        [Test]
        public void TheExtendedKindLeavesItsInheritedFieldAlone()
        {
            Type type = Kind(17);
            Assert.AreEqual(typeof(HelpSectionAttribute), type);
            Assert.AreNotEqual(typeof(Attribute), type.BaseType);
            HelpSectionAttribute section = new HelpSectionAttribute("intro");
            Assert.AreEqual("intro", section.Section);
            Assert.IsNull(section.Link, "the inherited value");
            Assert.IsNull(new HelpSectionAttribute().Section);
            section.Link = "page";
            Assert.AreEqual("intro", section.Section);
        }
    }
}
