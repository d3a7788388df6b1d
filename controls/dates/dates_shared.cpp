// Placeholder translation unit until the date box lands.
namespace dates {
int libraryVersion() { return 1; }
}  // namespace dates
