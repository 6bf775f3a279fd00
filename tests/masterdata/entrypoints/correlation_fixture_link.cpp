// The subject correlation's fixture and scripted plug-in, shared with the
// correlation tests and compiled into this program as well.
#include "tests/masterdata/correlation/correlation_fixture.cpp"
#include "tests/masterdata/correlation/scripted_plugin.cpp"
