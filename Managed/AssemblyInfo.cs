using System.Reflection;

[assembly: AssemblyTitle("NerraEngine")]
[assembly: AssemblyProduct("Nerra")]
// The immediate-mode GUI tests build layout trees and slider handlers of the engine's own classes.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("ImmediateGUITests")]
