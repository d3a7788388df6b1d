// Keeps the ui part buildable while it is empty.
namespace platform { }
