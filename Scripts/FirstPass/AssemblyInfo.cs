using System.Reflection;

[assembly: AssemblyTitle("Assembly-CSharp-firstpass")]
