// Compiled as a member of one layer: it sees the include folders of the libraries that layer links
// and nothing else, and includes the one header its build names (QUORVEL_PROBE_HEADER).
#include QUORVEL_PROBE_HEADER
