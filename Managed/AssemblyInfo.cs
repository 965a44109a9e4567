using System.Reflection;

[assembly: AssemblyTitle("NerraEngine")]
[assembly: AssemblyProduct("Nerra")]
// The layout tests build item trees of the engine's own layout classes.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("GUILayoutTests")]
