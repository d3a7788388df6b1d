// Keeps the sys part buildable while it is empty.
namespace platform { }
