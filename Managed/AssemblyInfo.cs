using System.Reflection;

[assembly: AssemblyTitle("NerraEngine")]
[assembly: AssemblyProduct("Nerra")]
