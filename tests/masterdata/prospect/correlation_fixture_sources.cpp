// The subject correlation's shared test fixture and scripted plug-in, built
// into this test program from their one source.
#include "tests/masterdata/correlation/correlation_fixture.cpp"
#include "tests/masterdata/correlation/scripted_plugin.cpp"
