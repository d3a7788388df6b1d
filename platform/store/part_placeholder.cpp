// Keeps the store part buildable while it is empty.
namespace platform { }
