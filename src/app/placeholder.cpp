// Keeps the game library non-empty while its folders fill up.
namespace torvy {
int GameLibraryVersion() { return 1; }
}  // namespace torvy
