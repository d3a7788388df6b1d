// Placeholder translation unit until the item-details panel lands.
namespace goodspane {
int libraryVersion()
{
    return 1;
}
} // namespace goodspane
