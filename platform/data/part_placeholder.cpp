// Keeps the data part buildable while it is empty.
namespace platform { }
