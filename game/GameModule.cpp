// The game library: its component and asset types register themselves with the engine's registry.
namespace Tarrow {
int GameModuleLinked() { return 1; }
}  // namespace Tarrow
